#include "DirWalker.h"

// POSIX implementation. Every file-system call takes a descriptor of the
// containing folder and one name, so neither the path length nor the depth
// of the tree is limited by PATH_MAX, and names are never decoded.
//
// Each entry's read is independent of the others once its folder is open,
// and on a network share each one is a round trip. So folders are opened
// and read, and attributes read in chunks of a folder's names, by a pool of
// threads working ahead of the caller (see Walk below), as many as the file
// system rewards: at most one beside the caller on a local disk, dozens on
// a share.
// The order of the walk and every call of the visitors stay on the caller's
// thread.

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#endif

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

std::atomic<bool> g_useStatx{true};
std::atomic<bool> g_trustEntryTypes{true};

void readAttributes(int dirFd, const char *name, Attributes &out)
{
#if defined(__linux__) && defined(STATX_TYPE)
    if (g_useStatx.load(std::memory_order_relaxed)) {
        // DONT_SYNC lets a network or FUSE file system answer from what the
        // lookup of the name has just brought back instead of asking its
        // server a second time; a local one answers the same either way.
        struct statx sx{};
        if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC,
                    STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_INO, &sx) == 0) {
            out.error = 0;
            out.mode = sx.stx_mode;
            out.size = qint64(sx.stx_size);
            out.seconds = qint64(sx.stx_mtime.tv_sec);
            out.nanoseconds = long(sx.stx_mtime.tv_nsec);
            out.platformHidden = false;
            out.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
            out.inode = ino_t(sx.stx_ino);
            return;
        }
        if (errno != ENOSYS) {
            out.error = errno;
            return;
        }
        g_useStatx.store(false, std::memory_order_relaxed);
    }
#endif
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

// A folder's names, "." and ".." left out, in directory order, with the
// type the listing gives for each (DT_UNKNOWN where it gives none).
struct Names
{
    std::vector<char> bytes;           // the names, each followed by a NUL
    std::vector<std::uint32_t> starts; // where each name begins in `bytes`
    std::vector<std::uint8_t> types;

    size_t size() const { return starts.size(); }
    const char *name(size_t i) const { return bytes.data() + starts[i]; }
    size_t nameLength(size_t i) const
    {
        const size_t end = i + 1 < starts.size() ? starts[i + 1] : bytes.size();
        return end - starts[i] - 1;
    }
};

// Reads the names of the open folder `fd` into `names`. Returns false
// (errno set) when reading fails; names read before the failure are kept.
// A walk told to stop ends the reading early (on a share each read of a
// large folder's names is a round trip): the names are then partial, and
// nobody visits them.
bool readNames(int fd, Names &names, std::vector<char> &buffer, const std::atomic<bool> *cancel)
{
    auto add = [&names](const char *name, std::uint8_t type) {
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            return;
        names.starts.push_back(std::uint32_t(names.bytes.size()));
        names.bytes.insert(names.bytes.end(), name, name + std::strlen(name) + 1);
        names.types.push_back(type);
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
    while (!cancelled(cancel)) {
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
            add(d->d_name, d->d_type);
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
        while (!cancelled(cancel)) {
            errno = 0;
            const dirent *d = ::readdir(dir);
            if (!d) {
                ok = errno == 0;
                break;
            }
#if defined(DT_DIR)
            add(d->d_name, d->d_type);
#else
            add(d->d_name, 0);
#endif
        }
        const int saved = errno;
        ::closedir(dir);
        errno = saved;
    } else {
        ::close(copy);
        ok = false;
    }
#endif
    return ok;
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

// Whether a round trip to the folder's file system goes through a network
// or a process of its own (FUSE), where it costs a hundred times a local one.
bool remoteFileSystem(int fd)
{
#if defined(__linux__)
    struct statfs fs{};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFUL) {
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x65735546: // FUSE (sshfs, rclone, cloud drives)
    case 0x00C36400: // Ceph
    case 0x01021997: // 9P
    case 0x5346414F: // AFS
    case 0x6B414653: // kAFS
    case 0x73757245: // Coda
    case 0x564C:     // NCP
    case 0x0BD00BD0: // Lustre
    case 0x47504653: // GPFS
    case 0x13661366: // OrangeFS
    case 0x01161970: // GFS2
    case 0x7461636F: // OCFS2
        return true;
    default:
        return false;
    }
#else
    (void)fd;
    return false;
#endif
}

// How many requests a walk keeps in flight unless told: few where a
// request is answered from memory in a microsecond and more threads only
// cost, many where each one waits on a round trip.
constexpr int kRemoteRequests = 64;

// On a local disk a second thread shortens the walk only where a core is
// idle; on a busy machine it takes the same time and costs a fifth more
// processor time (the kernel's per-call costs of a shared descriptor
// table, and each entry's attributes crossing between cores).
bool aCoreIsFree()
{
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores < 2)
        return false;
    double load = 0;
    return ::getloadavg(&load, 1) != 1 || load + 1 <= double(cores);
}
// What the environment asks for, 0 when it says nothing valid.
int requestsFromEnvironment()
{
    const QByteArray value = qgetenv("QUARVO_REQUESTS_IN_FLIGHT");
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    return ok && n >= 1 && n <= 1024 ? n : 0;
}

constexpr std::uint8_t kPending = 0;
constexpr std::uint8_t kDone = 1;
constexpr std::uint8_t kFailed = 2; // a chunk: its folder was lost; a folder: not opened

// In a folder's types: a subfolder the caller's rule prunes, never opened ahead.
constexpr std::uint8_t kPrunedType = 0xFF;

// Read-ahead is bounded: folders are no longer opened ahead of the caller
// once this many entries wait to be visited (the caller's own needs are
// always met), so memory stays that of the records.
constexpr size_t kReadAheadEntries = size_t(1) << 17;
// A chunk slower than this per entry is a round trip, not a memory read.
constexpr std::int64_t kSlowNanosPerRequest = 40'000;
constexpr size_t kWorkerBuffer = 64 * 1024;

// The parallel walk. Folders are opened and read, and their entries'
// attributes read in chunks, by a pool of I/O threads sharing one list of
// tasks kept in the order the caller will need them: each folder's chunks
// in directory order, the opening of each subfolder just before the chunk
// that holds it (so a deep, narrow tree is not bound by its chain of
// opens), and the tasks of a subfolder, once it is read, where the caller
// will reach it. Threads take the first task they can; the caller visits
// in order, runs the task it needs itself when no thread has taken it yet,
// and otherwise waits for it.
//
// Descriptors: a folder keeps one while tasks that need it remain. Threads
// take a task needing a new one only within the budget; the caller, which
// must go on, closes the least recently used idle one instead. A folder
// whose descriptor was closed is re-opened from its nearest open ancestor
// by its name components, refusing links, and checked against the device
// and inode first seen, so a renamed or replaced folder is never read as
// if it were the old one; a folder that cannot be reached again is lost.
class Walk
{
public:
    Walk(const QByteArray &root, const DirWalker::Options &options, const DirWalker::Visitor &visit,
         const DirWalker::FailureVisitor &failed, bool shallow)
        : m_root(root), m_visit(visit), m_failed(failed), m_cancel(options.cancel),
          m_maxDepth(options.maxDepth > 0 ? size_t(options.maxDepth) : 0), m_shallow(shallow),
          m_pruneByName(options.pruneByName),
          m_requested(options.requestsInFlight > 0 ? options.requestsInFlight : requestsFromEnvironment()),
          m_budget(descriptorBudget()), m_buffer(kReadBufferSize)
    {
    }

    ~Walk()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_workCv.notify_all();
        for (std::thread &t : m_threads)
            t.join();
        for (Dir *d : m_holders)
            ::close(d->fd);
        for (Task *t = m_list.next; t != &m_list;) {
            Task *next = t->next;
            delete t;
            t = next;
        }
        // Iteratively, so that a deep chain read ahead is not freed by
        // recursion.
        std::vector<std::shared_ptr<Dir>> rest;
        for (Frame &f : m_frames)
            rest.push_back(std::move(f.dir));
        detachAll(rest);
    }

    Walk(const Walk &) = delete;
    Walk &operator=(const Walk &) = delete;

    std::optional<QString> list()
    {
        const int fd = ::open(m_root.constData(), kOpenRootFlags);
        if (fd < 0)
            return describe(m_root, errno);
        auto root = std::make_shared<Dir>();
        if (!readNames(fd, *root, m_buffer, m_cancel)) {
            const int error = errno;
            ::close(fd);
            return describe(m_root, error);
        }
        start(fd, root);
        m_path = basePath(m_root);
        const size_t baseLength = m_path.size();
        DirEntry entry;
        for (size_t i = 0; i < root->size(); ++i) {
            if (cancelled(m_cancel) || !waitChunk(*root, i / m_chunk))
                break;
            if (root->chunkState[i / m_chunk].load(std::memory_order_relaxed) == kFailed)
                break;
            m_path.resize(baseLength);
            const size_t nameOffset = appendComponent(m_path, root->name(i), root->nameLength(i));
            if (deliver(entry, m_path, nameOffset, root->attributes[i], m_visit, m_failed)
                == DirWalker::Action::stop)
                break;
        }
        m_frames.push_back(Frame{std::move(root), 0, 0, 0});
        return std::nullopt;
    }

    void tree()
    {
        m_path = basePath(m_root);
        // The walked folder itself missing is worth telling, unlike an
        // entry that vanished on the way.
        const int fd = ::open(m_root.constData(), kOpenRootFlags);
        if (fd < 0) {
            reportPath(errno);
            return;
        }
        struct stat st{};
        if (::fstat(fd, &st) != 0) {
            reportPath(errno);
            ::close(fd);
            return;
        }
        auto root = std::make_shared<Dir>();
        root->device = st.st_dev;
        root->inode = st.st_ino;
        root->identityKnown = true;
        // A folder that fails part way keeps the names read before the failure.
        if (!readNames(fd, *root, m_buffer, m_cancel))
            reportPath(errno);
        markPruned(*root);
        start(fd, root);
        m_frames.push_back(Frame{std::move(root), 0, m_path.size(), 0});

        DirEntry entry;
        while (!m_frames.empty()) {
            Frame &frame = m_frames.back();
            Dir &dir = *frame.dir;
            if (frame.next >= dir.size()) {
                pop();
                continue;
            }
            if (cancelled(m_cancel))
                return;
            const size_t index = frame.next++;
            const size_t chunk = index / m_chunk;
            if (!waitChunk(dir, chunk))
                return;
            if (dir.chunkState[chunk].load(std::memory_order_relaxed) == kFailed) {
                // The folder is gone or was replaced: its remaining entries are missing.
                reportLost(frame);
                continue;
            }
            m_path.resize(frame.pathLength);
            const size_t nameOffset = appendComponent(m_path, dir.name(index), dir.nameLength(index));
            const Attributes &attributes = dir.attributes[index];
            if (index + 1 == dir.size() || (index + 1) % m_chunk == 0)
                visited(dir, index % m_chunk + 1);
            const bool folder = attributes.error == 0 && attributes.isFolder();
            std::shared_ptr<Dir> child = folder ? takeChild(frame, index) : nullptr;
            const DirWalker::Action action =
                deliver(entry, m_path, nameOffset, attributes, m_visit, m_failed);
            if (action == DirWalker::Action::stop) {
                abandon(std::move(child));
                return;
            }
            if (!folder || action != DirWalker::Action::proceed || !descends(dir)) {
                abandon(std::move(child));
                continue;
            }
            if (!child)
                child = addChildNow(frame.dir, index);
            if (!waitOpened(*child)) {
                abandon(std::move(child));
                return;
            }
            if (child->openState.load(std::memory_order_relaxed) == kFailed) {
                if (child->parentLost)
                    reportLost(frame);
                else
                    report(m_failed, m_path, child->openError);
                abandon(std::move(child));
                continue;
            }
            if (child->readError != 0)
                report(m_failed, m_path, child->readError);
            m_frames.push_back(Frame{std::move(child), 0, m_path.size(), nameOffset});
        }
    }

private:
    struct Task;

    struct Dir : Names, std::enable_shared_from_this<Dir>
    {
        Dir *parent = nullptr;  // alive while this one is not abandoned
        std::string ownName;    // in its parent
        size_t level = 0;       // the walked folder is 0
        int readError = 0;      // reading its names failed part way
        std::unique_ptr<Attributes[]> attributes;
        std::unique_ptr<std::atomic<std::uint8_t>[]> chunkState;
        std::atomic<std::uint8_t> openState{kPending};
        int openError = 0;      // set before openState turns kFailed
        bool parentLost = false; // ditto: the folder above could not be reached again

        // Guarded by the walk's mutex.
        std::vector<Task *> chunkTasks;  // each until it is taken
        // Subfolders made ready by the walk, by index; the caller takes them in order.
        std::vector<std::pair<std::uint32_t, std::shared_ptr<Dir>>> children;
        size_t nextChild = 0;
        Task *openTask = nullptr; // until taken
        Task *slot = nullptr;     // where its tasks go once it is read
        int fd = -1;
        int pins = 0;             // tasks using `fd` right now
        size_t holder = 0;        // its place in m_holders while `fd` is open
        std::uint64_t lastUse = 0;
        size_t pending = 0;       // tasks that will need `fd`
        bool identityKnown = false;
        dev_t device = 0;
        ino_t inode = 0;
        bool reopening = false;
        bool lost = false;
        int lostError = 0;
        bool lostReported = false; // caller only
        bool abandoned = false;
        size_t readAhead = 0;      // its entries counted in m_readAhead
    };

    struct Task
    {
        enum class Kind : std::uint8_t { chunk, open, slot };
        Kind kind = Kind::slot;
        bool claimed = false;
        std::uint32_t chunk = 0;
        std::shared_ptr<Dir> dir; // a chunk's folder; the folder an open or slot is for
        Task *prev = this;
        Task *next = this;
    };

    struct Frame
    {
        std::shared_ptr<Dir> dir;
        size_t next = 0;       // index of the next name to visit
        size_t pathLength = 0; // length of this folder's path in m_path
        size_t nameOffset = 0; // where its own name begins in m_path (0: the root)
    };

    void reportPath(int error)
    {
        if (m_failed)
            m_failed(QByteArrayView(m_path.data(), qsizetype(m_path.size())), error);
    }

    // The folder of `frame` could not be reached again (ESTALE: another
    // folder stands in its place); its remaining entries are skipped.
    void reportLost(Frame &frame)
    {
        Dir &dir = *frame.dir;
        if (!dir.lostReported) {
            dir.lostReported = true;
            int error = 0;
            {
                const std::lock_guard lock(m_mutex);
                error = dir.lostError;
            }
            report(m_failed, m_path.substr(0, frame.pathLength), error);
        }
        frame.next = dir.size();
    }

    bool descends(const Dir &dir) const
    {
        return !m_shallow && (m_maxDepth == 0 || dir.level + 1 < m_maxDepth);
    }

    // Asks the caller's rule about entry `index` of `dir`, which is a folder
    // or may be one, before anything opens it; a pruned one is marked so.
    // Off the lock: the rule may take a while, and threads ask it at once.
    bool prunedByRule(Dir &dir, size_t index) const
    {
        if (dir.types[index] == kPrunedType)
            return true;
        if (!m_pruneByName || !m_pruneByName(QByteArrayView(dir.name(index), qsizetype(dir.nameLength(index)))))
            return false;
        dir.types[index] = kPrunedType;
        return true;
    }

    // The subfolders of a folder just read that the rule prunes, before its
    // tasks are scheduled.
    void markPruned(Dir &dir) const
    {
        if (!m_pruneByName || !descends(dir))
            return;
        for (size_t i = 0; i < dir.size(); ++i) {
            if (dir.types[i] == DT_DIR)
                prunedByRule(dir, i);
        }
    }

    // Decides how many threads help, then hands out the root's tasks.
    void start(int fd, const std::shared_ptr<Dir> &root)
    {
        const bool remote = remoteFileSystem(fd);
        if (m_requested > 0) {
            m_maxWorkers = size_t(m_requested - 1);
        } else if (remote) {
            m_maxWorkers = kRemoteRequests - 1;
        } else {
            m_maxWorkers = aCoreIsFree() ? 1 : 0;
            m_mayGrow.store(true, std::memory_order_relaxed);
        }
        // Locally a chunk is worth a handover only when it is large; on a
        // share, small ones keep many requests going in one folder.
        m_chunk = m_maxWorkers >= 4 || remote ? 8 : 128;
        m_callerHelps = m_maxWorkers < 4 && !remote;
        prepare(*root);
        const std::lock_guard lock(m_mutex);
        root->fd = fd;
        addHolder(*root);
        schedule(root, &m_list);
        maybeClose(*root);
    }

    // Makes room for the attributes and progress of every name read.
    void prepare(Dir &dir) const
    {
        const size_t n = dir.size();
        dir.attributes = std::make_unique<Attributes[]>(n);
        dir.chunkState = std::make_unique<std::atomic<std::uint8_t>[]>((n + m_chunk - 1) / m_chunk);
    }

    // -- The task list (all under m_mutex) --

    static void insertBefore(Task *position, Task *task)
    {
        task->next = position;
        task->prev = position->prev;
        position->prev->next = task;
        position->prev = task;
    }

    static void unlink(Task *task)
    {
        task->prev->next = task->next;
        task->next->prev = task->prev;
        task->prev = task->next = task;
    }

    static void discard(Task *task)
    {
        unlink(task);
        delete task;
    }

    // A folder's slot, once nothing is to be put before it any more.
    static void discardSlot(Dir &dir)
    {
        if (dir.slot) {
            discard(dir.slot);
            dir.slot = nullptr;
        }
    }

    Task *newTask(Task::Kind kind, std::shared_ptr<Dir> dir, std::uint32_t chunk = 0)
    {
        auto *task = new Task;
        task->kind = kind;
        task->dir = std::move(dir);
        task->chunk = chunk;
        return task;
    }

    std::shared_ptr<Dir> newChild(const std::shared_ptr<Dir> &parent, size_t index)
    {
        auto child = std::make_shared<Dir>();
        child->parent = parent.get();
        child->ownName.assign(parent->name(index), parent->nameLength(index));
        child->level = parent->level + 1;
        child->openTask = newTask(Task::Kind::open, child);
        child->slot = newTask(Task::Kind::slot, child);
        ++parent->pending;
        return child;
    }

    // Puts the tasks of a folder whose names were just read before `before`.
    void schedule(const std::shared_ptr<Dir> &dirPtr, Task *before)
    {
        Dir &dir = *dirPtr;
        const size_t n = dir.size();
        const size_t chunks = (n + m_chunk - 1) / m_chunk;
        dir.chunkTasks.assign(chunks, nullptr);
        const bool descend = descends(dir) && g_trustEntryTypes.load(std::memory_order_relaxed);
        size_t added = 0;
        for (size_t c = 0; c < chunks; ++c) {
            const size_t begin = c * m_chunk;
            const size_t end = std::min(n, begin + m_chunk);
            const size_t firstChild = dir.children.size();
            if (descend) {
                for (size_t i = begin; i < end; ++i) {
                    if (dir.types[i] != DT_DIR)
                        continue;
                    std::shared_ptr<Dir> child = newChild(dirPtr, i);
                    insertBefore(before, child->openTask);
                    dir.children.emplace_back(std::uint32_t(i), std::move(child));
                    ++added;
                }
            }
            Task *task = newTask(Task::Kind::chunk, dirPtr, std::uint32_t(c));
            insertBefore(before, task);
            dir.chunkTasks[c] = task;
            ++dir.pending;
            ++added;
            for (size_t k = firstChild; k < dir.children.size(); ++k)
                insertBefore(before, dir.children[k].second->slot);
        }
        dir.readAhead = n;
        m_readAhead.fetch_add(n, std::memory_order_relaxed);
        wake(added);
    }

    // Starts threads for new work, up to the walk's number, or wakes idle ones.
    void wake(size_t tasks)
    {
        if (tasks == 0 || m_stopping)
            return;
        size_t idle = m_idle;
        for (size_t i = 0; i < tasks && i < idle; ++i)
            m_workCv.notify_one();
        while (tasks > idle && m_threads.size() < m_maxWorkers) {
            try {
                m_threads.emplace_back([this] { work(); });
            } catch (const std::system_error &) {
                m_maxWorkers = m_threads.size();
                break;
            }
            --tasks;
        }
    }

    size_t freeDescriptors() const
    {
        const size_t used = m_open + m_reserved;
        return used < m_budget ? m_budget - used : 0;
    }

    // New descriptors `task` needs: a re-open of its folder, and for an
    // open the folder it opens.
    static size_t descriptorsFor(const Task &task)
    {
        const Dir &dir = task.kind == Task::Kind::open ? *task.dir->parent : *task.dir;
        return (dir.fd < 0 ? 1 : 0) + (task.kind == Task::Kind::open ? 1 : 0);
    }

    // Drops a task nobody needs; its folder may close its descriptor.
    void drop(Task *task)
    {
        Dir &dir = *task->dir;
        if (task->kind == Task::Kind::chunk) {
            dir.chunkTasks[task->chunk] = nullptr;
            dir.chunkState[task->chunk].store(kFailed, std::memory_order_release);
            --dir.pending;
            maybeClose(dir);
        } else if (task->kind == Task::Kind::open) {
            dir.openTask = nullptr;
            --dir.parent->pending;
            maybeClose(*dir.parent);
            discardSlot(dir);
        }
        discard(task);
    }

    // The first task a thread may run now, or none; none once the walk is
    // told to stop, so that it ends with the tasks already running.
    Task *pick()
    {
        if (cancelled(m_cancel))
            return nullptr;
        size_t skipped = 0;
        for (Task *task = m_list.next; task != &m_list && skipped < 256;) {
            Task *next = task->next;
            if (task->claimed || task->kind == Task::Kind::slot) {
                task = next;
                continue;
            }
            const Dir &folder = task->kind == Task::Kind::open ? *task->dir->parent : *task->dir;
            bool fits = !folder.reopening && descriptorsFor(*task) <= freeDescriptors();
            if (fits && task->kind == Task::Kind::open
                && m_readAhead.load(std::memory_order_relaxed) >= kReadAheadEntries) {
                m_aheadFull.store(true, std::memory_order_relaxed);
                fits = false;
            }
            if (fits)
                return task;
            ++skipped;
            task = next;
        }
        return nullptr;
    }

    void work()
    {
        std::vector<char> buffer(kWorkerBuffer);
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            Task *task = pick();
            if (!task) {
                ++m_idle;
                m_workCv.wait(lock);
                --m_idle;
                continue;
            }
            run(task, lock, buffer);
        }
    }

    // Runs `task`, taken by the caller of run(); the lock is let go during I/O.
    void run(Task *task, std::unique_lock<std::mutex> &lock, std::vector<char> &buffer)
    {
        task->claimed = true;
        // Descriptors the task opens count as reserved while it runs, and
        // as open once they are; the allowance ends with the task.
        const size_t allowance = descriptorsFor(*task);
        size_t reserved = allowance;
        m_reserved += allowance;
        if (task->kind == Task::Kind::chunk)
            runChunk(task, lock, reserved);
        else
            runOpen(task, lock, reserved, buffer);
        m_reserved -= allowance;
        if (reserved > 0)
            m_workCv.notify_one();
        if (m_callerWaiting || m_reopenWaiters > 0)
            m_doneCv.notify_all();
    }

    void runChunk(Task *task, std::unique_lock<std::mutex> &lock, size_t &reserved)
    {
        const std::shared_ptr<Dir> dirPtr = task->dir;
        Dir &dir = *dirPtr;
        const size_t chunk = task->chunk;
        dir.chunkTasks[chunk] = nullptr;
        std::uint8_t state = kFailed;
        const int fd = acquire(dir, lock, reserved);
        if (fd >= 0) {
            lock.unlock();
            const size_t begin = chunk * m_chunk;
            const size_t end = std::min(dir.size(), begin + m_chunk);
            const auto started = std::chrono::steady_clock::now();
            for (size_t i = begin; i < end; ++i)
                readAttributes(fd, dir.name(i), dir.attributes[i]);
            noteLatency(started, end - begin);
            // Folders the listing did not call folders: the rule is asked
            // now that their attributes tell.
            const bool trust = g_trustEntryTypes.load(std::memory_order_relaxed);
            if (m_pruneByName && descends(dir)) {
                for (size_t i = begin; i < end; ++i) {
                    const Attributes &a = dir.attributes[i];
                    if (a.error == 0 && a.isFolder() && (dir.types[i] != DT_DIR || !trust))
                        prunedByRule(dir, i);
                }
            }
            lock.lock();
            --dir.pins;
            // Subfolders the listing did not tell apart: now that they are
            // known, open them ahead too.
            if (descends(dir) && !dir.abandoned) {
                Task *after = task->next;
                std::vector<Dir *> found;
                for (size_t i = begin; i < end; ++i) {
                    const Attributes &a = dir.attributes[i];
                    if (a.error != 0 || !a.isFolder() || dir.types[i] == kPrunedType)
                        continue;
                    Dir *known = childAt(dir, i);
                    if (!known && (dir.types[i] != DT_DIR || !trust)) {
                        std::shared_ptr<Dir> child = newChild(dirPtr, i);
                        insertBefore(after, child->openTask);
                        known = child.get();
                        found.push_back(known);
                        insertChild(dir, i, std::move(child));
                    }
                    if (known && !known->identityKnown) {
                        known->device = a.device;
                        known->inode = a.inode;
                        known->identityKnown = true;
                    }
                }
                for (Dir *child : found)
                    insertBefore(after, child->slot);
                wake(found.size());
            }
            state = kDone;
        }
        dir.chunkState[chunk].store(state, std::memory_order_release);
        --dir.pending;
        maybeClose(dir);
        discard(task);
    }

    void runOpen(Task *task, std::unique_lock<std::mutex> &lock, size_t &reserved,
                 std::vector<char> &buffer)
    {
        const std::shared_ptr<Dir> childPtr = task->dir;
        Dir &child = *childPtr;
        // Not abandoned when taken, so its parent is alive now; held, since
        // the caller may pass both while the open runs.
        const std::shared_ptr<Dir> parentPtr = child.parent->shared_from_this();
        Dir &parent = *parentPtr;
        child.openTask = nullptr;
        int fd = -1;
        int error = 0;
        const int parentFd = acquire(parent, lock, reserved);
        if (parentFd < 0) {
            child.parentLost = true;
        } else {
            lock.unlock();
            const auto started = std::chrono::steady_clock::now();
            fd = ::openat(parentFd, child.ownName.c_str(), kOpenChildFlags);
            if (fd < 0 && (errno == EMFILE || errno == ENFILE)) {
                // Another part of the process holds more descriptors than we
                // planned for: give back ours that are not in use.
                lock.lock();
                closeIdle(0);
                lock.unlock();
                fd = ::openat(parentFd, child.ownName.c_str(), kOpenChildFlags);
            }
            error = errno;
            if (fd >= 0) {
                if (!readNames(fd, child, buffer, m_cancel))
                    child.readError = errno;
                prepare(child);
                markPruned(child);
            }
            noteLatency(started, 2);
            lock.lock();
            --parent.pins;
        }
        --parent.pending;
        maybeClose(parent);
        if (fd >= 0) {
            if (child.abandoned) {
                ::close(fd);
            } else {
                child.fd = fd;
                --reserved;
                addHolder(child);
                schedule(childPtr, child.slot);
                maybeClose(child);
            }
            child.openState.store(kDone, std::memory_order_release);
        } else {
            child.openError = error;
            child.openState.store(kFailed, std::memory_order_release);
        }
        discardSlot(child);
        discard(task);
    }

    // After a task's requests: where they are slow, as on a share the walk
    // did not recognise or a disk whose cache is cold, more in flight pay.
    void noteLatency(std::chrono::steady_clock::time_point started, size_t requests)
    {
        if (!m_mayGrow.load(std::memory_order_relaxed) || requests == 0)
            return;
        const auto took = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now() - started).count();
        if (took / std::int64_t(requests) < kSlowNanosPerRequest) {
            m_slowTasks.store(0, std::memory_order_relaxed);
            return;
        }
        if (m_slowTasks.fetch_add(1, std::memory_order_relaxed) + 1 < 4)
            return;
        if (m_mayGrow.exchange(false, std::memory_order_relaxed))
            m_grow.store(true, std::memory_order_relaxed);
    }

    static Dir *childAt(Dir &dir, size_t index)
    {
        const auto it = std::lower_bound(dir.children.begin() + qsizetype(dir.nextChild), dir.children.end(),
                                         std::uint32_t(index),
                                         [](const auto &c, std::uint32_t i) { return c.first < i; });
        return it != dir.children.end() && it->first == index ? it->second.get() : nullptr;
    }

    static void insertChild(Dir &dir, size_t index, std::shared_ptr<Dir> child)
    {
        const auto it = std::lower_bound(dir.children.begin() + qsizetype(dir.nextChild), dir.children.end(),
                                         std::uint32_t(index),
                                         [](const auto &c, std::uint32_t i) { return c.first < i; });
        dir.children.insert(it, {std::uint32_t(index), std::move(child)});
    }

    // -- Descriptors (under m_mutex) --

    void addHolder(Dir &dir)
    {
        dir.holder = m_holders.size();
        dir.lastUse = ++m_tick;
        m_holders.push_back(&dir);
        ++m_open;
    }

    void closeHolder(Dir &dir)
    {
        ::close(dir.fd);
        dir.fd = -1;
        Dir *last = m_holders.back();
        m_holders[dir.holder] = last;
        last->holder = dir.holder;
        m_holders.pop_back();
        --m_open;
        m_workCv.notify_one();
    }

    void maybeClose(Dir &dir)
    {
        if (dir.fd >= 0 && dir.pins == 0 && (dir.pending == 0 || dir.abandoned))
            closeHolder(dir);
    }

    // Closes idle descriptors, the least recently used first, until no
    // more than `keep` are open or none is idle.
    void closeIdle(size_t keep)
    {
        while (m_open > keep) {
            Dir *oldest = nullptr;
            for (Dir *d : m_holders) {
                if (d->pins == 0 && !d->reopening && (!oldest || d->lastUse < oldest->lastUse))
                    oldest = d;
            }
            if (!oldest)
                return;
            if (!oldest->identityKnown) {
                struct stat st{};
                if (::fstat(oldest->fd, &st) == 0) {
                    oldest->device = st.st_dev;
                    oldest->inode = st.st_ino;
                    oldest->identityKnown = true;
                }
            }
            closeHolder(*oldest);
        }
    }

    // The descriptor of `dir`, held until the task lets it go; -1 when the
    // folder is lost. Re-opens it when it was closed; `reserved` is the
    // task's allowance of new descriptors. May let go of the lock.
    int acquire(Dir &dir, std::unique_lock<std::mutex> &lock, size_t &reserved)
    {
        for (;;) {
            if (dir.lost)
                return -1;
            if (dir.fd >= 0) {
                ++dir.pins;
                dir.lastUse = ++m_tick;
                return dir.fd;
            }
            if (!dir.reopening)
                break;
            ++m_reopenWaiters;
            m_doneCv.wait(lock);
            --m_reopenWaiters;
        }
        dir.reopening = true;
        if (!dir.identityKnown) {
            // Closed before its entry was read: never, as closeIdle learns it first.
            dir.lost = true;
            dir.lostError = ESTALE;
            dir.reopening = false;
            return -1;
        }
        // The folders above are alive while `dir` is not abandoned; the one
        // re-opened from is held, since the caller may pass it meanwhile.
        Dir *nearest = dir.parent;
        while (nearest && nearest->fd < 0)
            nearest = nearest->parent;
        const std::shared_ptr<Dir> from = nearest ? nearest->shared_from_this() : nullptr;
        if (from)
            ++from->pins;
        std::vector<const Dir *> chain; // from below `from` (or the root) down to `dir`
        for (const Dir *d = &dir; d != nearest && d->parent; d = d->parent)
            chain.push_back(d);
        std::string relative;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            (relative.empty() ? relative : relative.append(1, '/')).append((*it)->ownName);
        std::string path;
        if (reopenHook()) {
            path = basePath(m_root);
            std::vector<const Dir *> all;
            for (const Dir *d = &dir; d->parent; d = d->parent)
                all.push_back(d);
            for (auto it = all.rbegin(); it != all.rend(); ++it)
                appendComponent(path, (*it)->ownName.data(), (*it)->ownName.size());
        }
        if (m_open + m_reserved > m_budget)
            closeIdle(m_budget > m_reserved ? m_budget - m_reserved : 0);
        lock.unlock();

        if (const auto &hook = reopenHook())
            hook(QByteArrayView(path.data(), qsizetype(path.size())));
        int fd = -1;
        if (from) {
            fd = openBelow(from->fd, relative);
        } else {
            const int rootFd = ::open(m_root.constData(), kOpenRootFlags);
            fd = rootFd >= 0 && !relative.empty() ? openBelow(rootFd, relative) : rootFd;
            if (fd != rootFd)
                closeFd(rootFd);
        }
        int error = errno;
        if (fd >= 0) {
            struct stat st{};
            if (::fstat(fd, &st) != 0 || st.st_dev != dir.device || st.st_ino != dir.inode) {
                ::close(fd);
                fd = -1;
                error = ESTALE;
            }
        }

        lock.lock();
        if (from) {
            --from->pins;
            maybeClose(*from);
        }
        dir.reopening = false;
        if (m_reopenWaiters > 0)
            m_doneCv.notify_all();
        if (fd < 0) {
            dir.lost = true;
            dir.lostError = error;
            return -1;
        }
        dir.fd = fd;
        if (reserved > 0)
            --reserved;
        addHolder(dir);
        ++dir.pins;
        return fd;
    }

    // -- The caller's side --

    // Waits until chunk `chunk` of `dir` is read, reading it here when no
    // thread has taken it. False when the walk was cancelled meanwhile.
    bool waitChunk(Dir &dir, size_t chunk)
    {
        if (dir.chunkState[chunk].load(std::memory_order_acquire) != kPending)
            return true;
        std::unique_lock lock(m_mutex);
        return waitUntil(lock, [&] {
            if (dir.chunkState[chunk].load(std::memory_order_acquire) != kPending)
                return true;
            if (Task *task = dir.chunkTasks[chunk]; task && !task->claimed) {
                callerRuns(task, lock);
                return true;
            }
            return false;
        });
    }

    // The same for the opening of `dir`.
    bool waitOpened(Dir &dir)
    {
        if (dir.openState.load(std::memory_order_acquire) != kPending)
            return true;
        std::unique_lock lock(m_mutex);
        return waitUntil(lock, [&] {
            if (dir.openState.load(std::memory_order_acquire) != kPending)
                return true;
            if (Task *task = dir.openTask; task && !task->claimed) {
                callerRuns(task, lock);
                return true;
            }
            return false;
        });
    }

    template<typename Ready>
    bool waitUntil(std::unique_lock<std::mutex> &lock, Ready ready)
    {
        while (!ready()) {
            if (cancelled(m_cancel))
                return false;
            // Where the threads are few, what the caller needs is most often
            // the task a thread is on: rather than wait, it takes the next.
            if (m_callerHelps) {
                if (Task *other = pick()) {
                    run(other, lock, m_buffer);
                    continue;
                }
            }
            m_callerWaiting = true;
            // Stop is a flag nobody signals: look at it now and then.
            m_doneCv.wait_for(lock, std::chrono::milliseconds(10));
            m_callerWaiting = false;
        }
        if (m_grow.exchange(false, std::memory_order_relaxed)) {
            m_maxWorkers = std::max<size_t>(m_maxWorkers, kRemoteRequests - 1);
            wake(kRemoteRequests);
        }
        return true;
    }

    // The caller runs a task it needs; it must go on, so it closes idle
    // descriptors where threads would wait for one.
    void callerRuns(Task *task, std::unique_lock<std::mutex> &lock)
    {
        const size_t needed = descriptorsFor(*task);
        if (needed > freeDescriptors())
            closeIdle(m_budget > needed + m_reserved ? m_budget - needed - m_reserved : 0);
        run(task, lock, m_buffer);
    }

    // The subfolder made ready for entry `index`, if any. Ones left before
    // it (the listing called them folders, their attributes did not) go.
    std::shared_ptr<Dir> takeChild(Frame &frame, size_t index)
    {
        Dir &dir = *frame.dir;
        std::vector<std::shared_ptr<Dir>> stale;
        std::shared_ptr<Dir> child;
        const std::lock_guard lock(m_mutex);
        while (dir.nextChild < dir.children.size() && dir.children[dir.nextChild].first < index)
            stale.push_back(std::move(dir.children[dir.nextChild++].second));
        if (dir.nextChild < dir.children.size() && dir.children[dir.nextChild].first == index)
            child = std::move(dir.children[dir.nextChild++].second);
        detachAll(stale, true);
        return child;
    }

    // A folder the listing did not show as one, now visited as one: opened
    // by the caller, who needs it now.
    std::shared_ptr<Dir> addChildNow(const std::shared_ptr<Dir> &parent, size_t index)
    {
        const std::lock_guard lock(m_mutex);
        std::shared_ptr<Dir> child = newChild(parent, index);
        const Attributes &a = parent->attributes[index];
        child->device = a.device;
        child->inode = a.inode;
        child->identityKnown = true;
        insertBefore(m_list.next, child->slot);
        insertBefore(child->slot, child->openTask);
        return child;
    }

    // Nobody will visit `dir` or what lies below it.
    void abandon(std::shared_ptr<Dir> dir)
    {
        if (!dir)
            return;
        std::vector<std::shared_ptr<Dir>> rest{std::move(dir)};
        const std::lock_guard lock(m_mutex);
        detachAll(rest, true);
    }

    // Lets go of every folder in `rest` and below without recursion. When
    // `mark`, under the lock while threads run: they are abandoned, and the
    // tasks nobody has taken are dropped while each folder's parent is
    // still alive (the first ones' parents are the caller's).
    void detachAll(std::vector<std::shared_ptr<Dir>> &rest, bool mark = false)
    {
        if (mark) {
            for (const std::shared_ptr<Dir> &d : rest) {
                if (d && d->openTask)
                    drop(d->openTask);
            }
        }
        while (!rest.empty()) {
            std::shared_ptr<Dir> d = std::move(rest.back());
            rest.pop_back();
            if (!d)
                continue;
            if (mark) {
                d->abandoned = true;
                m_readAhead.fetch_sub(d->readAhead, std::memory_order_relaxed);
                d->readAhead = 0;
                for (Task *task : d->chunkTasks) {
                    if (task)
                        drop(task);
                }
            }
            for (size_t k = d->nextChild; k < d->children.size(); ++k) {
                std::shared_ptr<Dir> &child = d->children[k].second;
                if (mark && child && child->openTask)
                    drop(child->openTask);
                rest.push_back(std::move(child));
            }
            d->children.clear();
            d->nextChild = 0;
            if (mark)
                maybeClose(*d);
        }
    }

    void pop()
    {
        std::vector<std::shared_ptr<Dir>> rest{std::move(m_frames.back().dir)};
        m_frames.pop_back();
        const std::lock_guard lock(m_mutex);
        detachAll(rest, true);
        if (m_readAhead.load(std::memory_order_relaxed) < kReadAheadEntries / 2
            && m_aheadFull.exchange(false, std::memory_order_relaxed))
            m_workCv.notify_all();
    }

    // The caller has visited a chunk of `dir`: those entries no longer count
    // as read ahead. Threads that stopped opening folders at the bound start
    // again at half of it, not at every folder visited.
    void visited(Dir &dir, size_t count)
    {
        const size_t n = std::min(count, dir.readAhead);
        dir.readAhead -= n;
        const size_t before = m_readAhead.fetch_sub(n, std::memory_order_relaxed);
        if (before - n < kReadAheadEntries / 2 && m_aheadFull.load(std::memory_order_relaxed)) {
            const std::lock_guard lock(m_mutex);
            m_aheadFull.store(false, std::memory_order_relaxed);
            m_workCv.notify_all();
        }
    }

    const QByteArray &m_root;
    const DirWalker::Visitor &m_visit;
    const DirWalker::FailureVisitor &m_failed;
    const std::atomic<bool> *m_cancel;
    const size_t m_maxDepth; // 0: no limit
    const bool m_shallow;
    const std::function<bool(QByteArrayView)> &m_pruneByName;
    const int m_requested;   // 0: the walk decides
    const size_t m_budget;
    size_t m_chunk = 32;
    bool m_callerHelps = false;
    std::vector<char> m_buffer; // the caller's
    std::vector<Frame> m_frames;
    std::string m_path;

    std::mutex m_mutex;
    std::condition_variable m_workCv; // threads wait for work
    std::condition_variable m_doneCv; // the caller and re-opens wait for tasks
    Task m_list;                      // the tasks, in the order they are needed
    std::vector<std::thread> m_threads;
    size_t m_maxWorkers = 0;
    size_t m_idle = 0;
    bool m_stopping = false;
    bool m_callerWaiting = false;
    size_t m_reopenWaiters = 0;
    size_t m_open = 0;      // descriptors held by folders
    size_t m_reserved = 0;  // allowances of running tasks
    std::vector<Dir *> m_holders;
    std::uint64_t m_tick = 0;
    std::atomic<size_t> m_readAhead{0}; // entries read and not yet visited or skipped
    std::atomic<bool> m_aheadFull{false}; // threads wait for the caller to catch up
    // Growth where requests turn out slow.
    std::atomic<bool> m_mayGrow{false};
    std::atomic<int> m_slowTasks{0};
    std::atomic<bool> m_grow{false};
};

} // namespace

std::optional<QString> DirWalker::listFolder(const QByteArray &folder, const Options &options,
                                             const Visitor &visit, const FailureVisitor &failed)
{
    Walk walk(folder, options, visit, failed, true);
    return walk.list();
}

void DirWalker::walkTree(const QByteArray &folder, const Options &options, const Visitor &visit,
                         const FailureVisitor &failed)
{
    Walk walk(folder, options, visit, failed, false);
    walk.tree();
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

void DirWalker::testing::setTrustEntryTypes(bool trust)
{
    g_trustEntryTypes.store(trust, std::memory_order_relaxed);
}
