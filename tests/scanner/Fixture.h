#pragma once

// Small helpers that build fixture trees with raw POSIX calls, so names and
// depths that Qt's own file classes cannot handle can be made too.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fixture {

inline QByteArray join(const QByteArray &folder, const QByteArray &name)
{
    return folder + '/' + name;
}

inline bool writeFile(const QByteArray &path, const QByteArray &contents)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, contents.constData(), size_t(contents.size())) == contents.size();
    return ::close(fd) == 0 && ok;
}

inline bool makeFolder(const QByteArray &path)
{
    return ::mkdir(path.constData(), 0755) == 0;
}

inline bool makeLink(const QByteArray &target, const QByteArray &path)
{
    return ::symlink(target.constData(), path.constData()) == 0;
}

// Sets the modification (and access) time, without following links.
inline bool setTime(const QByteArray &path, qint64 seconds, long nanoseconds = 0)
{
    const timespec times[2] = {{time_t(seconds), nanoseconds}, {time_t(seconds), nanoseconds}};
    return ::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// A listening Unix socket bound at `path`; returns its descriptor (or -1).
inline int makeSocket(const QByteArray &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof(address.sun_path))
        return -1;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The names in `fd`'s folder, in directory order.
inline QByteArrayList namesIn(int fd)
{
    QByteArrayList names;
    DIR *dir = ::fdopendir(::dup(fd));
    if (!dir)
        return names;
    ::rewinddir(dir); // the duplicate shares its read position with `fd`
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    return names;
}

// Builds a chain of `levels` nested folders below `root`. Each level holds
// two folders, "level-a" and "level-b"; the chain goes on in whichever the
// directory lists first, so at every level the walk still has an entry to
// visit after it comes back up from below. Returns the relative path of the
// deepest folder (empty on failure). Works with descriptors only: the full
// paths grow beyond PATH_MAX.
inline QByteArray makeDeepChain(const QByteArray &root, int levels)
{
    QByteArray relative;
    int fd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; fd >= 0 && i < levels; ++i) {
        if (::mkdirat(fd, "level-a", 0755) != 0 || ::mkdirat(fd, "level-b", 0755) != 0) {
            ::close(fd);
            return {};
        }
        const QByteArray first = namesIn(fd).value(0);
        const int next = ::openat(fd, first.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        relative += (i ? "/" : "") + first;
    }
    if (fd < 0)
        return {};
    ::close(fd);
    return relative;
}

// Empties the folder `root` however deep or locked its contents are: the
// folders below each top-level folder are moved up to the top before it is
// removed, so no path ever gets long (rm -rf takes seconds on a deep chain,
// and QTemporaryDir gives up beyond PATH_MAX).
inline bool removeContents(const QByteArray &root)
{
    const int rootFd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0)
        return false;
    bool ok = true;
    int moved = 0;
    for (QByteArrayList names = namesIn(rootFd); ok && !names.isEmpty(); names = namesIn(rootFd)) {
        for (const QByteArray &name : std::as_const(names)) {
            struct stat st{};
            if (::fstatat(rootFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (!S_ISDIR(st.st_mode)) {
                ok = ok && ::unlinkat(rootFd, name.constData(), 0) == 0;
                continue;
            }
            ::fchmodat(rootFd, name.constData(), 0700, 0);
            const int fd = ::openat(rootFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                return false;
            for (const QByteArray &child : namesIn(fd)) {
                struct stat cst{};
                ::fstatat(fd, child.constData(), &cst, AT_SYMLINK_NOFOLLOW);
                const QByteArray target = "moved-" + QByteArray::number(++moved);
                ok = ok && (S_ISDIR(cst.st_mode)
                            ? ::renameat(fd, child.constData(), rootFd, target.constData()) == 0
                            : ::unlinkat(fd, child.constData(), 0) == 0);
            }
            ::close(fd);
            ok = ok && ::unlinkat(rootFd, name.constData(), AT_REMOVEDIR) == 0;
        }
    }
    ::close(rootFd);
    return ok;
}

inline bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// Tells whether anyone, in this process or another, opened or read the
// folder `path` (or anything in it) while the watch lived. Reading a
// folder's entry from its parent, as a stat does, is neither.
class OpenWatch
{
public:
    explicit OpenWatch(const QByteArray &path)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        m_ok = m_fd >= 0 && ::inotify_add_watch(m_fd, path.constData(), IN_OPEN | IN_ACCESS) >= 0;
    }
    ~OpenWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    bool ok() const { return m_ok; }
    // Whether it was opened or read since the last call; the events are
    // in the queue by the time the call that caused them returned.
    bool touched()
    {
        alignas(inotify_event) char buffer[4096];
        bool any = false;
        while (::read(m_fd, buffer, sizeof buffer) > 0)
            any = true;
        return any;
    }

private:
    int m_fd = -1;
    bool m_ok = false;
};

} // namespace fixture
