#include "DirWalker.h"

// POSIX implementation. Every file-system call takes a descriptor of the
// containing folder and one name, so neither the path length nor the depth
// of the tree is limited by PATH_MAX, and names are never decoded.

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/syscall.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// The walked folder itself may be reached through a symbolic link (the
// caller chose it); everything below it is opened without following links.
constexpr int kOpenRootFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;
constexpr int kOpenChildFlags = kOpenRootFlags | O_NOFOLLOW;

constexpr size_t kReadBufferSize = 256 * 1024;

bool cancelled(const std::atomic<bool> *cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

QString describe(const QByteArray &path, int error)
{
    return QFile::decodeName(path) + u": "_s + qt_error_string(error);
}

void closeFd(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

// Appends every name of the open folder `fd` to `names`, each followed by a
// NUL, "." and ".." left out. Returns false (errno set) when reading fails;
// names read before the failure are kept.
bool readNames(int fd, std::vector<char> &names, std::vector<char> &buffer)
{
    names.clear();
    auto add = [&names](const char *name) {
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            return;
        names.insert(names.end(), name, name + std::strlen(name) + 1);
    };
#if defined(__linux__)
    struct LinuxDirent64
    {
        std::uint64_t d_ino;
        std::int64_t d_off;
        unsigned short d_reclen;
        unsigned char d_type;
        char d_name[1];
    };
    for (;;) {
        const long n = ::syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        for (long off = 0; off < n;) {
            const auto *d = reinterpret_cast<const LinuxDirent64 *>(buffer.data() + off);
            add(d->d_name);
            off += d->d_reclen;
        }
    }
#else
    (void)buffer;
    // fdopendir takes ownership of its descriptor; the caller keeps `fd`.
    const int copy = ::dup(fd);
    if (copy < 0)
        return false;
    DIR *dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return false;
    }
    bool ok = true;
    for (;;) {
        errno = 0;
        const dirent *d = ::readdir(dir);
        if (!d) {
            ok = errno == 0;
            break;
        }
        add(d->d_name);
    }
    const int saved = errno;
    ::closedir(dir);
    errno = saved;
    return ok;
#endif
}

bool statEntry(int dirFd, const char *name, struct stat &st)
{
    return ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// An entry removed between reading its folder and reading it was simply
// not there; anything else is a failure worth telling.
bool worthReporting(int error)
{
    return error != ENOENT;
}

void report(const DirWalker::FailureVisitor &failed, const std::string &path, int error)
{
    if (failed && worthReporting(error))
        failed(QByteArrayView(path.data(), qsizetype(path.size())), error);
}

void fillEntry(DirEntry &entry, const struct stat &st)
{
    if (S_ISDIR(st.st_mode))
        entry.kind = DirEntry::Kind::folder;
    else if (S_ISREG(st.st_mode))
        entry.kind = DirEntry::Kind::file;
    else if (S_ISLNK(st.st_mode))
        entry.kind = DirEntry::Kind::symlink;
    else
        entry.kind = DirEntry::Kind::other;
    entry.size = S_ISDIR(st.st_mode) ? 0 : qint64(st.st_size);
#if defined(__APPLE__)
    entry.modificationTime = FileTime::from(qint64(st.st_mtimespec.tv_sec), st.st_mtimespec.tv_nsec);
#else
    entry.modificationTime = FileTime::from(qint64(st.st_mtim.tv_sec), st.st_mtim.tv_nsec);
#endif
#if defined(UF_HIDDEN)
    entry.platformHidden = (st.st_flags & UF_HIDDEN) != 0;
#else
    entry.platformHidden = false;
#endif
}

// Appends "/" (unless `path` is the root "/") and `name`; returns where the
// name begins.
size_t appendComponent(std::string &path, const char *name, size_t length)
{
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    const size_t offset = path.size();
    path.append(name, length);
    return offset;
}

std::string basePath(const QByteArray &folder)
{
    std::string path(folder.constData(), size_t(folder.size()));
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The iterative depth-first walk. One frame per folder on the current
// branch holds the folder's names (read whole when the folder is entered)
// and, while the descriptor budget allows, an open descriptor. Frames whose
// descriptor was closed are re-opened from their nearest open ancestor by
// their name components, checked against the device and inode seen first.
class TreeWalk
{
public:
    TreeWalk(const QByteArray &folder, const DirWalker::Visitor &visit,
             const std::atomic<bool> *cancel, const DirWalker::FailureVisitor &failed, int maxDepth)
        : m_root(folder), m_visit(visit), m_failed(failed), m_cancel(cancel),
          m_maxDepth(maxDepth > 0 ? size_t(maxDepth) : 0), m_buffer(kReadBufferSize)
    {
        rlimit limit{};
        rlim_t soft = 1024;
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            soft = limit.rlim_cur;
        m_budget = std::clamp<size_t>(size_t(soft / 4), 2, 256);
    }

    ~TreeWalk()
    {
        for (size_t i = 0; i < m_depth; ++i)
            closeFrame(i);
    }

    void run()
    {
        m_path = basePath(m_root);
        // The walked folder itself missing is worth telling, unlike an
        // entry that vanished on the way.
        const int fd = ::open(m_root.constData(), kOpenRootFlags);
        if (fd < 0) {
            reportRoot(errno);
            return;
        }
        struct stat st{};
        if (::fstat(fd, &st) != 0) {
            reportRoot(errno);
            ::close(fd);
            return;
        }
        push(fd, st, 0);

        DirEntry entry;
        while (m_depth > 0) {
            const size_t top = m_depth - 1;
            if (m_frames[top].next >= m_frames[top].names.size()) {
                closeFrame(top);
                --m_depth;
                continue;
            }
            if (cancelled(m_cancel))
                return;
            if (m_frames[top].fd < 0 && !reopen(top)) {
                // The folder is gone or was replaced: its remaining entries are missing.
                m_frames[top].next = m_frames[top].names.size();
                continue;
            }
            Frame &frame = m_frames[top];
            const char *name = frame.names.data() + frame.next;
            const size_t length = std::strlen(name);
            frame.next += length + 1;

            struct stat entrySt{};
            m_path.resize(frame.pathLength);
            const size_t nameOffset = appendComponent(m_path, name, length);
            if (!statEntry(frame.fd, name, entrySt)) {
                report(m_failed, m_path, errno);
                continue;
            }
            fillEntry(entry, entrySt);
            entry.path = QByteArrayView(m_path.data(), qsizetype(m_path.size()));
            entry.nameOffset = qsizetype(nameOffset);
            m_visit(entry);

            if (S_ISDIR(entrySt.st_mode) && (m_maxDepth == 0 || m_depth < m_maxDepth)) {
                const int childFd = openChild(frame.fd, name);
                if (childFd >= 0)
                    push(childFd, entrySt, nameOffset);
                else
                    report(m_failed, m_path, errno);
            }
        }
    }

private:
    void reportRoot(int error)
    {
        if (m_failed)
            m_failed(QByteArrayView(m_path.data(), qsizetype(m_path.size())), error);
    }

    struct Frame
    {
        int fd = -1;
        std::vector<char> names; // NUL-terminated names, in directory order
        size_t next = 0;         // offset of the next name to visit
        size_t pathLength = 0;   // length of this folder's path in m_path
        size_t nameOffset = 0;   // where its own name begins in m_path (0: the root)
        dev_t device = 0;
        ino_t inode = 0;
    };

    int openChild(int parentFd, const char *name)
    {
        int fd = ::openat(parentFd, name, kOpenChildFlags);
        if (fd < 0 && (errno == EMFILE || errno == ENFILE)) {
            // Another part of the process holds more descriptors than we
            // planned for: give back ours, down to the current folder.
            while (m_open > 1 && closeShallowest())
                ;
            fd = ::openat(parentFd, name, kOpenChildFlags);
        }
        return fd;
    }

    void push(int fd, const struct stat &st, size_t nameOffset)
    {
        if (m_frames.size() <= m_depth)
            m_frames.emplace_back();
        Frame &frame = m_frames[m_depth];
        frame.fd = fd;
        frame.next = 0;
        frame.pathLength = m_path.size();
        frame.nameOffset = nameOffset;
        frame.device = st.st_dev;
        frame.inode = st.st_ino;
        // A folder that fails part way keeps the names read before the failure.
        if (!readNames(fd, frame.names, m_buffer))
            report(m_failed, m_path, errno);
        ++m_depth;
        ++m_open;
        while (m_open > m_budget && closeShallowest())
            ;
    }

    void closeFrame(size_t index)
    {
        Frame &frame = m_frames[index];
        if (frame.fd >= 0) {
            ::close(frame.fd);
            frame.fd = -1;
            --m_open;
        }
    }

    // Closes the open descriptor nearest the root, never the current
    // folder's. Returns false when there is none to close.
    bool closeShallowest()
    {
        for (size_t i = m_shallowHint; i + 1 < m_depth; ++i) {
            if (m_frames[i].fd >= 0) {
                closeFrame(i);
                m_shallowHint = i + 1;
                return true;
            }
        }
        return false;
    }

    bool matches(int fd, const Frame &frame)
    {
        struct stat st{};
        return ::fstat(fd, &st) == 0 && st.st_dev == frame.device && st.st_ino == frame.inode;
    }

    // Re-opens frame `target` from its nearest open ancestor (or from the
    // walked folder's own path). The levels in between are crossed with
    // multi-component relative paths of less than PATH_MAX bytes, and only
    // the deepest frames on the way keep descriptors, so walking back up a
    // deep branch costs a few calls per half budget of levels. Each frame
    // that gets a descriptor is checked against the device and inode seen
    // when it was first entered, so a renamed or replaced folder (or a link
    // swapped in on the way) is never walked as if it were the old one.
    bool reopen(size_t target)
    {
        size_t start = target;
        while (start > 0 && m_frames[start - 1].fd < 0)
            --start;
        const size_t window = std::max<size_t>(1, m_budget / 2);
        const size_t keepFrom = std::max(start, target + 1 > window ? target + 1 - window : 0);

        int fd = -1;
        size_t reached = 0; // the frame whose folder `fd` is
        if (start == 0) {
            fd = ::open(m_root.constData(), kOpenRootFlags);
            reached = 0;
        } else {
            fd = ::dup(m_frames[start - 1].fd);
            reached = start - 1;
        }
        // Down to the first frame that keeps its descriptor, in long steps.
        while (fd >= 0 && reached < keepFrom) {
            std::string relative;
            size_t next = reached;
            while (next < keepFrom) {
                const std::string name = component(next + 1);
                if (!relative.empty() && relative.size() + 1 + name.size() >= PATH_MAX)
                    break;
                if (!relative.empty())
                    relative.push_back('/');
                relative += name;
                ++next;
            }
            const int nextFd = ::openat(fd, relative.c_str(), kOpenChildFlags);
            ::close(fd);
            fd = nextFd;
            reached = next;
        }
        if (fd < 0 || !matches(fd, m_frames[reached])) {
            closeFd(fd);
            return false;
        }
        m_shallowHint = std::min(m_shallowHint, keepFrom);
        bool complete = true;
        for (size_t i = keepFrom;; ++i) {
            m_frames[i].fd = fd;
            ++m_open;
            if (i == target)
                break;
            fd = ::openat(fd, component(i + 1).c_str(), kOpenChildFlags);
            if (fd < 0 || !matches(fd, m_frames[i + 1])) {
                closeFd(fd);
                complete = false;
                break;
            }
        }
        while (m_open > m_budget && closeShallowest())
            ;
        return complete;
    }

    std::string component(size_t index) const
    {
        const Frame &frame = m_frames[index];
        return m_path.substr(frame.nameOffset, frame.pathLength - frame.nameOffset);
    }

    const QByteArray &m_root;
    const DirWalker::Visitor &m_visit;
    const DirWalker::FailureVisitor &m_failed;
    const std::atomic<bool> *m_cancel;
    size_t m_maxDepth; // 0: no limit
    std::vector<char> m_buffer;
    std::vector<Frame> m_frames;
    std::string m_path;
    size_t m_depth = 0;
    size_t m_open = 0;
    size_t m_budget = 256;
    size_t m_shallowHint = 0;
};

} // namespace

std::optional<QString> DirWalker::listFolder(const QByteArray &folder, const Visitor &visit,
                                             const std::atomic<bool> *cancel,
                                             const FailureVisitor &failed)
{
    const int fd = ::open(folder.constData(), kOpenRootFlags);
    if (fd < 0)
        return describe(folder, errno);
    std::vector<char> names;
    std::vector<char> buffer(kReadBufferSize);
    if (!readNames(fd, names, buffer)) {
        const int error = errno;
        ::close(fd);
        return describe(folder, error);
    }

    std::string path = basePath(folder);
    const size_t baseLength = path.size();
    DirEntry entry;
    for (size_t next = 0; next < names.size();) {
        if (cancelled(cancel))
            break;
        const char *name = names.data() + next;
        const size_t length = std::strlen(name);
        next += length + 1;
        struct stat st{};
        path.resize(baseLength);
        const size_t nameOffset = appendComponent(path, name, length);
        if (!statEntry(fd, name, st)) {
            report(failed, path, errno);
            continue;
        }
        fillEntry(entry, st);
        entry.path = QByteArrayView(path.data(), qsizetype(path.size()));
        entry.nameOffset = qsizetype(nameOffset);
        visit(entry);
    }
    ::close(fd);
    return std::nullopt;
}

void DirWalker::walkTree(const QByteArray &folder, const Visitor &visit,
                         const std::atomic<bool> *cancel, const FailureVisitor &failed,
                         int maxDepth)
{
    TreeWalk walk(folder, visit, cancel, failed, maxDepth);
    walk.run();
}
