// The reference walk the comparison is scaled by: one thread, getdents64 in
// large batches, one fstatat per entry, output written in large blocks. It
// prints what `find DIR -mindepth 1 -printf '%p\t%s\t%T@\n'` prints (order
// aside), so its time is the floor for "walk, stat and print".
//
//   baseline_walk [--shallow] DIR
//
// Plain C++ and POSIX on purpose: no Qt, no allocation per entry beyond the
// path of each folder still to visit.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct LinuxDirent64
{
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1]; // really as long as the record says
};

class Out
{
public:
    Out() { m_buf.reserve(Capacity); }
    ~Out() { flush(); }

    void put(const char *p, size_t n)
    {
        if (m_buf.size() + n > Capacity)
            flush();
        m_buf.append(p, n);
    }
    void put(char c)
    {
        if (m_buf.size() + 1 > Capacity)
            flush();
        m_buf.push_back(c);
    }
    void flush()
    {
        const char *p = m_buf.data();
        size_t left = m_buf.size();
        while (left > 0) {
            const ssize_t w = ::write(1, p, left);
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                std::perror("baseline_walk: write");
                std::_Exit(1);
            }
            p += w;
            left -= size_t(w);
        }
        m_buf.clear();
    }

private:
    static constexpr size_t Capacity = 1 << 20;
    std::string m_buf;
};

// Decimal digits of v into the end of buf; returns the start.
char *digits(char *end, unsigned long long v, int minWidth = 1)
{
    char *p = end;
    do {
        *--p = char('0' + v % 10);
        v /= 10;
        --minWidth;
    } while (v != 0 || minWidth > 0);
    return p;
}

void printEntry(Out &out, std::string_view dir, const char *name, size_t nameLen,
                const struct stat &st)
{
    out.put(dir.data(), dir.size());
    out.put('/');
    out.put(name, nameLen);
    out.put('\t');
    char buf[64];
    char *end = buf + sizeof buf;
    char *p = digits(end, static_cast<unsigned long long>(st.st_size));
    out.put(p, size_t(end - p));
    out.put('\t');
    // find's %T@: seconds, a dot and ten digits of fraction.
    long long sec = st.st_mtim.tv_sec;
    if (sec < 0) {
        out.put('-');
        sec = -sec;
    }
    p = digits(end, static_cast<unsigned long long>(sec));
    out.put(p, size_t(end - p));
    out.put('.');
    p = digits(end, static_cast<unsigned long long>(st.st_mtim.tv_nsec) * 10ULL, 10);
    out.put(p, size_t(end - p));
    out.put('\n');
}

} // namespace

int main(int argc, char **argv)
{
    bool shallow = false;
    const char *root = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--shallow") == 0)
            shallow = true;
        else if (root == nullptr)
            root = argv[i];
        else
            root = nullptr, i = argc;
    }
    if (root == nullptr) {
        std::fprintf(stderr, "usage: baseline_walk [--shallow] DIR\n");
        return 2;
    }

    std::string top(root);
    while (top.size() > 1 && top.back() == '/')
        top.pop_back();

    Out out;
    std::vector<std::string> pending{top};
    std::vector<char> buf(1 << 16);
    std::vector<std::string> subdirs;
    bool first = true;

    while (!pending.empty()) {
        std::string dir = std::move(pending.back());
        pending.pop_back();
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            if (first) {
                std::perror(root);
                return 1;
            }
            continue;
        }
        first = false;
        subdirs.clear();
        const std::string_view prefix = dir == "/" ? std::string_view() : std::string_view(dir);
        for (;;) {
            const long n = ::syscall(SYS_getdents64, fd, buf.data(), buf.size());
            if (n <= 0)
                break;
            for (long off = 0; off < n;) {
                auto *d = reinterpret_cast<LinuxDirent64 *>(buf.data() + off);
                off += d->d_reclen;
                const char *name = d->d_name;
                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                    continue;
                struct stat st;
                if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                const size_t len = std::strlen(name);
                printEntry(out, prefix, name, len, st);
                if (!shallow && S_ISDIR(st.st_mode)) {
                    std::string sub(prefix);
                    sub += '/';
                    sub.append(name, len);
                    subdirs.push_back(std::move(sub));
                }
            }
        }
        ::close(fd);
        // Reverse, so that folders are visited in the order they were read.
        for (auto it = subdirs.rbegin(); it != subdirs.rend(); ++it)
            pending.push_back(std::move(*it));
    }
    return 0;
}
