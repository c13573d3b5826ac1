#include "DirWalker.h"

// POSIX implementation. Every file-system call takes a descriptor of the
// containing folder and one name, so neither the path length nor the depth
// of the tree is limited by PATH_MAX, and names are never decoded.
//
// Reading attributes is most of a walk's time, and each entry's read is
// independent of the others once its folder is open. So a folder's names
// are read first, and a helper thread reads attributes from the end of the
// folder backwards while the caller reads them from the front and visits
// in order; each entry is read by whichever gets to it first. Opening and
// reading folders, the order of the walk and every call of the visitors
// stay on the caller's thread.

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/syscall.h>
#if __has_include(<linux/openat2.h>) && defined(SYS_openat2)
#include <linux/openat2.h>
#define QUARVO_HAVE_OPENAT2 1
#endif
#endif

using namespace Qt::StringLiterals;

namespace {

// The walked folder itself may be reached through a symbolic link (the
// caller chose it); everything below it is opened without following links.
constexpr int kOpenRootFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;
constexpr int kOpenChildFlags = kOpenRootFlags | O_NOFOLLOW;

constexpr size_t kReadBufferSize = 256 * 1024;

// A folder with fewer entries is read by the caller alone: handing it over
// costs more than the helper would save.
constexpr size_t kMinShared = 8;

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

std::atomic<bool> g_useOpenat2{true};

std::function<void(QByteArrayView)> &reopenHook()
{
    static std::function<void(QByteArrayView)> hook;
    return hook;
}

// `relative` opened from `dirFd` one name at a time, each refusing a link.
int openEachFolder(int dirFd, QByteArrayView relative)
{
    int fd = dirFd;
    qsizetype start = 0;
    for (;;) {
        const qsizetype slash = relative.indexOf('/', start);
        const qsizetype end = slash < 0 ? relative.size() : slash;
        const std::string name(relative.data() + start, size_t(end - start));
        const int next = ::openat(fd, name.c_str(), kOpenChildFlags);
        const int error = errno;
        if (fd != dirFd)
            ::close(fd);
        if (next < 0) {
            errno = error;
            return -1;
        }
        if (slash < 0)
            return next;
        fd = next;
        start = slash + 1;
    }
}

// Opens the folder `relative` (names joined by "/") below the open folder
// `dirFd`, following no symbolic link in any of its components, however
// long it is. Returns a new descriptor, or -1 with errno set (ELOOP or
// ENOTDIR where a link stands). O_NOFOLLOW alone guards only the last name.
int openBelow(int dirFd, QByteArrayView relative)
{
#if defined(QUARVO_HAVE_OPENAT2)
    if (g_useOpenat2.load(std::memory_order_relaxed)) {
        int fd = dirFd;
        qsizetype start = 0;
        while (start < relative.size()) {
            // In pieces of whole names shorter than PATH_MAX.
            qsizetype end = relative.size();
            if (end - start >= PATH_MAX) {
                end = relative.lastIndexOf('/', start + PATH_MAX - 1);
                if (end <= start) {
                    if (fd != dirFd)
                        ::close(fd);
                    errno = ENAMETOOLONG;
                    return -1;
                }
            }
            const std::string piece(relative.data() + start, size_t(end - start));
            open_how how{};
            how.flags = kOpenChildFlags;
            how.resolve = RESOLVE_NO_SYMLINKS;
            const int next = int(::syscall(SYS_openat2, fd, piece.c_str(), &how, sizeof how));
            const int error = errno;
            if (fd != dirFd)
                ::close(fd);
            if (next < 0) {
                // A kernel without it, or a sandbox that forbids it: the
                // same one name at a time, from here on.
                if (error == ENOSYS || error == EPERM || error == E2BIG || error == EINVAL) {
                    g_useOpenat2.store(false, std::memory_order_relaxed);
                    return openEachFolder(dirFd, relative);
                }
                errno = error;
                return -1;
            }
            fd = next;
            start = end + 1;
        }
        return fd == dirFd ? ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0) : fd;
    }
#endif
    if (relative.isEmpty())
        return ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    return openEachFolder(dirFd, relative);
}

// What the walk keeps of an entry's attributes, or why they could not be read.
struct Attributes
{
    int error = 0; // errno of a failed read; 0 when the rest holds
    mode_t mode = 0;
    bool platformHidden = false;
    qint64 size = 0;
    qint64 seconds = 0;
    long nanoseconds = 0;
    dev_t device = 0;
    ino_t inode = 0;

    bool isFolder() const { return S_ISDIR(mode); }
};

void readAttributes(int dirFd, const char *name, Attributes &out)
{
    struct stat st{};
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        out.error = errno;
        return;
    }
    out.error = 0;
    out.mode = st.st_mode;
    out.size = qint64(st.st_size);
#if defined(__APPLE__)
    out.seconds = qint64(st.st_mtimespec.tv_sec);
    out.nanoseconds = st.st_mtimespec.tv_nsec;
#else
    out.seconds = qint64(st.st_mtim.tv_sec);
    out.nanoseconds = st.st_mtim.tv_nsec;
#endif
#if defined(UF_HIDDEN)
    out.platformHidden = (st.st_flags & UF_HIDDEN) != 0;
#else
    out.platformHidden = false;
#endif
    out.device = st.st_dev;
    out.inode = st.st_ino;
}

// One folder's names, "." and ".." left out, in directory order, with the
// attributes of each as they are read. Shared with the helper, which reads
// through its own descriptor `helperFd`; each entry's `state` says who
// reads it: 0 nobody yet, 1 being read, 2 read.
struct Folder
{
    std::vector<char> bytes;           // the names, each followed by a NUL
    std::vector<std::uint32_t> starts; // where each name begins in `bytes`
    std::unique_ptr<Attributes[]> attributes;
    std::unique_ptr<std::atomic<std::uint8_t>[]> state;
    size_t capacity = 0; // of `attributes` and `state`
    size_t back = 0;   // the helper reads downwards from here (helper only)
    int helperFd = -1; // owned by the helper; guarded by its mutex
    bool withdrawn = false; // guarded by the helper's mutex
    std::atomic<bool> stop{false}; // the helper is to leave this folder

    size_t size() const { return starts.size(); }
    const char *name(size_t i) const { return bytes.data() + starts[i]; }
    size_t nameLength(size_t i) const
    {
        const size_t end = i + 1 < starts.size() ? starts[i + 1] : bytes.size();
        return end - starts[i] - 1;
    }

    // Makes room for the attributes of every name read.
    void prepare()
    {
        if (capacity < size()) {
            capacity = std::max(size(), 2 * capacity);
            attributes = std::make_unique<Attributes[]>(capacity);
            state = std::make_unique<std::atomic<std::uint8_t>[]>(capacity);
        } else {
            for (size_t i = 0; i < size(); ++i)
                state[i].store(0, std::memory_order_relaxed);
        }
        back = size();
        stop.store(false, std::memory_order_relaxed);
        withdrawn = false;
    }

    // The attributes of entry `i`, read through `dirFd` unless the helper
    // has read them or is reading them.
    const Attributes &attributesOf(size_t i, int dirFd)
    {
        std::uint8_t s = state[i].load(std::memory_order_acquire);
        if (s == 0 && state[i].compare_exchange_strong(s, 1, std::memory_order_acquire)) {
            readAttributes(dirFd, name(i), attributes[i]);
            return attributes[i];
        }
        // The helper holds it: one call at most.
        for (int spins = 0; state[i].load(std::memory_order_acquire) != 2; ++spins) {
            if (spins > 64)
                std::this_thread::yield();
        }
        return attributes[i];
    }
};

// Reads the names of the open folder `fd` into `folder`. Returns false
// (errno set) when reading fails; names read before the failure are kept.
bool readNames(int fd, Folder &folder, std::vector<char> &buffer)
{
    folder.bytes.clear();
    folder.starts.clear();
    auto add = [&folder](const char *name) {
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            return;
        folder.starts.push_back(std::uint32_t(folder.bytes.size()));
        folder.bytes.insert(folder.bytes.end(), name, name + std::strlen(name) + 1);
    };
    bool ok = true;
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
            ok = false;
            break;
        }
        if (n == 0)
            break;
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
    if (copy < 0) {
        ok = false;
    } else if (DIR *dir = ::fdopendir(copy)) {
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
    } else {
        ::close(copy);
        ok = false;
    }
#endif
    const int saved = errno;
    folder.prepare();
    errno = saved;
    return ok;
}

// The second thread: reads attributes of the folders it is offered, the
// newest first, each from its end backwards until it meets the caller. It
// holds a descriptor of its own per offered folder (a dup), so the caller
// may close and re-open its descriptors as its budget demands; at most
// `limit` folders are on offer at once, the oldest withdrawn first.
class Helper
{
public:
    explicit Helper(size_t limit) : m_limit(std::max<size_t>(limit, 1)) {}

    ~Helper()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            for (const auto &folder : m_offered)
                folder->stop.store(true, std::memory_order_relaxed);
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
        for (const auto &folder : m_offered)
            closeHelperFd(*folder);
    }

    Helper(const Helper &) = delete;
    Helper &operator=(const Helper &) = delete;

    // Offers `folder`, open as `dirFd`, for reading. Does nothing when it is
    // too small to be worth sharing or when no thread can be had.
    void offer(const std::shared_ptr<Folder> &folder, int dirFd)
    {
        if (folder->size() < kMinShared || m_unavailable)
            return;
        if (!m_thread.joinable() && !start())
            return;
        const int fd = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            return;
        {
            const std::lock_guard lock(m_mutex);
            folder->helperFd = fd;
            while (m_offered.size() >= m_limit)
                withdrawLocked(m_offered.front());
            m_offered.push_back(folder);
        }
        m_wake.notify_one();
    }

    // Stops all reading in `folder`; what the helper has read stays valid.
    void withdraw(const std::shared_ptr<Folder> &folder)
    {
        if (!m_thread.joinable())
            return;
        const std::lock_guard lock(m_mutex);
        withdrawLocked(folder);
    }

    // Withdraws every folder and waits until the helper reads none. Used
    // before the caller gives up descriptors to another part of the process.
    void releaseDescriptors()
    {
        std::unique_lock lock(m_mutex);
        while (!m_offered.empty())
            withdrawLocked(m_offered.front());
        m_idle.wait(lock, [this] { return m_current == nullptr; });
    }

private:
    bool start()
    {
        if (std::thread::hardware_concurrency() < 2) {
            m_unavailable = true;
            return false;
        }
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error &) {
            m_unavailable = true;
            return false;
        }
        return true;
    }

    static void closeHelperFd(Folder &folder)
    {
        closeFd(folder.helperFd);
        folder.helperFd = -1;
    }

    void withdrawLocked(const std::shared_ptr<Folder> &folder)
    {
        const auto it = std::find(m_offered.begin(), m_offered.end(), folder);
        if (it == m_offered.end())
            return;
        folder->stop.store(true, std::memory_order_relaxed);
        // The helper closes the descriptor it is reading through itself.
        if (folder.get() != m_current)
            closeHelperFd(*folder);
        else
            folder->withdrawn = true;
        m_offered.erase(it);
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_offered.empty(); });
            if (m_stopping)
                return;
            const std::shared_ptr<Folder> folder = m_offered.back();
            m_current = folder.get();
            const int fd = folder->helperFd;
            lock.unlock();
            readFromBack(*folder, fd);
            lock.lock();
            m_current = nullptr;
            // Withdrawn, or read up to where the caller is: no more help is
            // needed there.
            if (!folder->withdrawn)
                m_offered.erase(std::find(m_offered.begin(), m_offered.end(), folder));
            closeHelperFd(*folder);
            m_idle.notify_all();
        }
    }

    static void readFromBack(Folder &folder, int fd)
    {
        while (folder.back > 0 && !folder.stop.load(std::memory_order_relaxed)) {
            const size_t i = --folder.back;
            std::uint8_t expected = 0;
            if (!folder.state[i].compare_exchange_strong(expected, 1, std::memory_order_acquire))
                return; // the caller got here first: the rest is behind it
            readAttributes(fd, folder.name(i), folder.attributes[i]);
            folder.state[i].store(2, std::memory_order_release);
        }
    }

    const size_t m_limit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::vector<std::shared_ptr<Folder>> m_offered; // oldest first
    Folder *m_current = nullptr; // the folder being read, if any
    bool m_stopping = false;
    bool m_unavailable = false; // caller's thread only
    std::thread m_thread;
};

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

// Calls `visit` for the entry at `path`, its name beginning at `nameOffset`,
// or tells `failed` why its attributes could not be read. Returns what the
// visitor answered; an entry that was not visited is pruned.
DirWalker::Action deliver(DirEntry &entry, const std::string &path, size_t nameOffset,
                          const Attributes &a, const DirWalker::Visitor &visit,
                          const DirWalker::FailureVisitor &failed)
{
    if (a.error != 0) {
        report(failed, path, a.error);
        return DirWalker::Action::prune;
    }
    if (S_ISDIR(a.mode))
        entry.kind = DirEntry::Kind::folder;
    else if (S_ISREG(a.mode))
        entry.kind = DirEntry::Kind::file;
    else if (S_ISLNK(a.mode))
        entry.kind = DirEntry::Kind::symlink;
    else
        entry.kind = DirEntry::Kind::other;
    entry.size = S_ISDIR(a.mode) ? 0 : a.size;
    entry.modificationTime = FileTime::from(a.seconds, a.nanoseconds);
    entry.platformHidden = a.platformHidden;
    entry.path = QByteArrayView(path.data(), qsizetype(path.size()));
    entry.nameOffset = qsizetype(nameOffset);
    return visit(entry);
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

size_t descriptorBudget()
{
    rlimit limit{};
    rlim_t soft = 1024;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        soft = limit.rlim_cur;
    return std::clamp<size_t>(size_t(soft / 4), 2, 256);
}

// The iterative depth-first walk. One frame per folder on the current
// branch holds the folder's names (read whole when the folder is entered)
// and, while the descriptor budget allows, an open descriptor. Frames whose
// descriptor was closed are re-opened from their nearest open ancestor by
// their name components, checked against the device and inode seen first.
// The helper's own descriptors come on top of the budget, a quarter of it.
class TreeWalk
{
public:
    TreeWalk(const QByteArray &folder, const DirWalker::Options &options,
             const DirWalker::Visitor &visit, const DirWalker::FailureVisitor &failed)
        : m_root(folder), m_visit(visit), m_failed(failed), m_cancel(options.cancel),
          m_maxDepth(options.maxDepth > 0 ? size_t(options.maxDepth) : 0), m_buffer(kReadBufferSize),
          m_budget(descriptorBudget()), m_helper(std::max<size_t>(1, m_budget / 4))
    {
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
        push(fd, st.st_dev, st.st_ino, 0);

        DirEntry entry;
        while (m_depth > 0) {
            const size_t top = m_depth - 1;
            if (m_frames[top].next >= m_frames[top].folder->size()) {
                pop();
                continue;
            }
            if (cancelled(m_cancel))
                return;
            if (m_frames[top].fd < 0 && !reopen(top)) {
                // The folder is gone or was replaced: its remaining entries are missing.
                m_frames[top].next = m_frames[top].folder->size();
                continue;
            }
            Frame &frame = m_frames[top];
            Folder &folder = *frame.folder;
            const size_t index = frame.next++;
            const char *name = folder.name(index);

            m_path.resize(frame.pathLength);
            const size_t nameOffset = appendComponent(m_path, name, folder.nameLength(index));
            const Attributes &attributes = folder.attributesOf(index, frame.fd);
            const DirWalker::Action action =
                deliver(entry, m_path, nameOffset, attributes, m_visit, m_failed);
            if (action == DirWalker::Action::stop)
                return;
            if (action == DirWalker::Action::proceed && attributes.isFolder()
                && (m_maxDepth == 0 || m_depth < m_maxDepth)) {
                const int childFd = openChild(frame.fd, name);
                if (childFd >= 0)
                    push(childFd, attributes.device, attributes.inode, nameOffset);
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
        std::shared_ptr<Folder> folder;
        size_t next = 0;       // index of the next name to visit
        size_t pathLength = 0; // length of this folder's path in m_path
        size_t nameOffset = 0; // where its own name begins in m_path (0: the root)
        dev_t device = 0;
        ino_t inode = 0;
    };

    int openChild(int parentFd, const char *name)
    {
        int fd = ::openat(parentFd, name, kOpenChildFlags);
        if (fd < 0 && (errno == EMFILE || errno == ENFILE)) {
            // Another part of the process holds more descriptors than we
            // planned for: give back ours, down to the current folder.
            m_helper.releaseDescriptors();
            while (m_open > 1 && closeShallowest())
                ;
            fd = ::openat(parentFd, name, kOpenChildFlags);
        }
        return fd;
    }

    void push(int fd, dev_t device, ino_t inode, size_t nameOffset)
    {
        if (m_frames.size() <= m_depth)
            m_frames.emplace_back();
        Frame &frame = m_frames[m_depth];
        frame.fd = fd;
        frame.folder = spareFolder();
        frame.next = 0;
        frame.pathLength = m_path.size();
        frame.nameOffset = nameOffset;
        frame.device = device;
        frame.inode = inode;
        // A folder that fails part way keeps the names read before the failure.
        if (!readNames(fd, *frame.folder, m_buffer))
            report(m_failed, m_path, errno);
        m_helper.offer(frame.folder, fd);
        ++m_depth;
        ++m_open;
        while (m_open > m_budget && closeShallowest())
            ;
    }

    void pop()
    {
        const size_t top = m_depth - 1;
        std::shared_ptr<Folder> &folder = m_frames[top].folder;
        m_helper.withdraw(folder);
        // Kept for the next folder unless the helper still holds it.
        if (folder.use_count() == 1 && m_spare.size() < kSpareFolders) {
            std::atomic_thread_fence(std::memory_order_acquire);
            m_spare.push_back(std::move(folder));
        }
        folder.reset();
        closeFrame(top);
        --m_depth;
    }

    std::shared_ptr<Folder> spareFolder()
    {
        if (m_spare.empty())
            return std::make_shared<Folder>();
        std::shared_ptr<Folder> folder = std::move(m_spare.back());
        m_spare.pop_back();
        return folder;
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
    // walked folder's own path). The levels in between are crossed in one
    // call where the kernel allows it, refusing a link in any of them, and
    // only the deepest frames on the way keep descriptors, so walking back
    // up a deep branch costs a few calls per half budget of levels. Each
    // frame that gets a descriptor is checked against the device and inode
    // seen when it was first entered, so a renamed or replaced folder is
    // never walked as if it were the old one. A folder that cannot be
    // reached again is reported, since the rest of its entries go missing.
    bool reopen(size_t target)
    {
        if (const auto &hook = reopenHook())
            hook(QByteArrayView(m_path.data(), qsizetype(m_frames[target].pathLength)));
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
            fd = ::fcntl(m_frames[start - 1].fd, F_DUPFD_CLOEXEC, 0);
            reached = start - 1;
        }
        if (fd >= 0 && reached < keepFrom) {
            const size_t from = m_frames[reached + 1].nameOffset;
            const int nextFd = openBelow(fd, QByteArrayView(m_path).sliced(qsizetype(from),
                                                                          qsizetype(m_frames[keepFrom].pathLength - from)));
            const int error = errno;
            ::close(fd);
            errno = error;
            fd = nextFd;
            reached = keepFrom;
        }
        if (fd < 0 || !matches(fd, m_frames[reached])) {
            reportLost(target, fd < 0 ? errno : ESTALE);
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
                reportLost(target, fd < 0 ? errno : ESTALE);
                closeFd(fd);
                complete = false;
                break;
            }
        }
        while (m_open > m_budget && closeShallowest())
            ;
        return complete;
    }

    // The folder of frame `index` could not be opened again (ESTALE: another
    // folder stands in its place).
    void reportLost(size_t index, int error)
    {
        report(m_failed, m_path.substr(0, m_frames[index].pathLength), error);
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
    // Folders left, reused so that their buffers are not allocated anew for each folder.
    static constexpr size_t kSpareFolders = 16;
    std::vector<std::shared_ptr<Folder>> m_spare;
    std::string m_path;
    size_t m_depth = 0;
    size_t m_open = 0;
    size_t m_budget = 256;
    size_t m_shallowHint = 0;
    // Last, so that it stops before the frames it reads from go.
    Helper m_helper;
};

} // namespace

std::optional<QString> DirWalker::listFolder(const QByteArray &folder, const Options &options,
                                             const Visitor &visit, const FailureVisitor &failed)
{
    const int fd = ::open(folder.constData(), kOpenRootFlags);
    if (fd < 0)
        return describe(folder, errno);
    const auto names = std::make_shared<Folder>();
    {
        std::vector<char> buffer(kReadBufferSize);
        if (!readNames(fd, *names, buffer)) {
            const int error = errno;
            ::close(fd);
            return describe(folder, error);
        }
    }

    std::string path = basePath(folder);
    const size_t baseLength = path.size();
    DirEntry entry;
    {
        Helper helper(1);
        helper.offer(names, fd);
        for (size_t i = 0; i < names->size(); ++i) {
            if (cancelled(options.cancel))
                break;
            path.resize(baseLength);
            const size_t nameOffset = appendComponent(path, names->name(i), names->nameLength(i));
            if (deliver(entry, path, nameOffset, names->attributesOf(i, fd), visit, failed)
                == Action::stop)
                break;
        }
    }
    ::close(fd);
    return std::nullopt;
}

void DirWalker::walkTree(const QByteArray &folder, const Options &options, const Visitor &visit,
                         const FailureVisitor &failed)
{
    TreeWalk walk(folder, options, visit, failed);
    walk.run();
}

DirWalker::LinkReader::~LinkReader()
{
    closeFd(m_parentFd);
    closeFd(m_folderFd);
}

QByteArray DirWalker::LinkReader::target(QByteArrayView folder, QByteArrayView relative)
{
    if (m_folderFd < 0 || folder != m_folder) {
        closeFd(m_parentFd);
        closeFd(m_folderFd);
        m_parentFd = -1;
        m_folder = folder.toByteArray();
        m_folderFd = ::open(m_folder.constData(), kOpenRootFlags);
        if (m_folderFd < 0)
            return {};
    }
    const qsizetype slash = relative.lastIndexOf('/');
    int dirFd = m_folderFd;
    if (slash > 0) {
        const QByteArrayView parent = relative.first(slash);
        if (m_parentFd < 0 || parent != m_parent) {
            closeFd(m_parentFd);
            m_parent = parent.toByteArray();
            m_parentFd = openBelow(m_folderFd, parent);
            if (m_parentFd < 0)
                return {};
        }
        dirFd = m_parentFd;
    }
    const std::string name(relative.data() + slash + 1, size_t(relative.size() - slash - 1));
    QByteArray target(1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::readlinkat(dirFd, name.c_str(), target.data(), size_t(target.size()));
        if (n < 0)
            return {};
        if (n < target.size()) {
            target.resize(n);
            return target.isEmpty() ? QByteArray("", 0) : target;
        }
        target.resize(target.size() * 2);
    }
}

void DirWalker::testing::setReopenHook(std::function<void(QByteArrayView path)> hook)
{
    reopenHook() = std::move(hook);
}

void DirWalker::testing::setUseOpenat2(bool use)
{
    g_useOpenat2.store(use, std::memory_order_relaxed);
}
