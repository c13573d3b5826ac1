#include "Files.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <utility>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace files {

namespace {

constexpr int kMaxLinks = 40; // the kernel's own limit for one path

// An open descriptor that closes itself.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    Fd(Fd &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd &operator=(Fd &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    ~Fd() { reset(); }

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    bool valid() const { return m_fd >= 0; }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

WriteResult systemError(int error)
{
    return {false, qt_error_string(error), {}};
}

// The folder a written file will land in, reached without following any
// link the kernel would not check for us, and the file's name in it.
struct Destination
{
    Fd folder;
    QByteArray name;
    std::optional<struct stat> existing; // the regular file of that name
};

// The rule of the kernel's protected_symlinks, applied to the links this
// code follows itself: a link that sits in a sticky folder anyone may write
// to is followed only when it belongs to the caller or to the folder's
// owner, because anyone else could have planted it there.
bool mayFollow(const struct stat &folder, const struct stat &link)
{
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

QByteArray readLink(int folderFd, const QByteArray &name, int &error)
{
    QByteArray target(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::readlinkat(folderFd, name.constData(), target.data(), size_t(target.size()));
        if (n < 0) {
            error = errno;
            return {};
        }
        if (n < target.size()) {
            target.truncate(n);
            return target;
        }
        target.resize(target.size() * 2);
    }
}

// Walks `path` one component at a time from "/" or the current folder,
// resolving links as the kernel would and applying the link rule at each,
// and ends in the folder that holds the last component. A path that ends in
// "/", "." or ".." names a folder, which is no file to write.
std::variant<Destination, WriteResult> destinationOf(const QByteArray &path)
{
    if (path.isEmpty())
        return systemError(ENOENT);

    // Components still to walk, last first.
    std::vector<QByteArray> pending;
    auto push = [&pending](const QByteArray &text) {
        const QByteArrayList parts = text.split('/');
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            pending.push_back(*it);
    };
    push(path);
    // Where the walk stands, in words, for a refusal message.
    QByteArray where = path.startsWith('/') ? QByteArray("/") : QByteArray();

    Fd folder(::open(path.startsWith('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return systemError(errno);

    int links = 0;
    while (!pending.empty()) {
        const QByteArray name = pending.back();
        pending.pop_back();
        if (name.isEmpty() || name == ".") {
            if (pending.empty())
                return systemError(EISDIR);
            continue;
        }
        const QByteArray shown = where.isEmpty() ? name : where + (where.endsWith('/') ? "" : "/") + name;

        struct stat st{};
        if (::fstatat(folder.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            // The file to create; its folder exists.
            if (error == ENOENT && pending.empty())
                return Destination{std::move(folder), name, std::nullopt};
            return systemError(error);
        }

        if (S_ISLNK(st.st_mode)) {
            if (++links > kMaxLinks)
                return systemError(ELOOP);
            struct stat folderStat{};
            if (::fstat(folder.get(), &folderStat) != 0)
                return systemError(errno);
            if (!mayFollow(folderStat, st))
                return WriteResult{false, u"Refused to follow another user's link in a shared folder: "_s
                                              + QFile::decodeName(shown),
                                   QFile::decodeName(shown)};
            int error = 0;
            const QByteArray target = readLink(folder.get(), name, error);
            if (error != 0)
                return systemError(error);
            if (target.isEmpty())
                return systemError(ENOENT);
            if (target.startsWith('/')) {
                folder = Fd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!folder.valid())
                    return systemError(errno);
                where = "/";
            }
            push(target);
            continue;
        }

        if (pending.empty()) {
            if (S_ISDIR(st.st_mode))
                return systemError(EISDIR);
            // A replace-by-rename would turn a device, FIFO or socket of
            // that name into a regular file.
            if (!S_ISREG(st.st_mode))
                return WriteResult{false, u"Not a regular file"_s, {}};
            return Destination{std::move(folder), name, st};
        }
        if (!S_ISDIR(st.st_mode))
            return systemError(ENOTDIR);
        Fd next(::openat(folder.get(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid())
            return systemError(errno);
        folder = std::move(next);
        const qsizetype slash = where.lastIndexOf('/');
        const bool climbs = name == ".." && !where.isEmpty() && where != "/" && !where.endsWith("..");
        if (!climbs)
            where = shown;
        else
            where = slash > 0 ? where.first(slash) : slash == 0 ? QByteArray("/") : QByteArray();
    }
    return systemError(EISDIR);
}

// Writes whole pieces, retrying short writes; errno tells why it failed.
bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

WriteResult writeFileAtomically(const QString &path, QByteArrayView bytes)
{
    return writeFileAtomically(path, [bytes](const std::function<bool(QByteArrayView)> &write) {
        return write(bytes);
    });
}

WriteResult writeFileAtomically(const QString &path,
                                const std::function<bool(const std::function<bool(QByteArrayView)> &)> &produce)
{
    // The links on the way are resolved here, component by component, so
    // that the temporary file lands next to the file the path finally names
    // (a link survives and its target gets the contents; a dangling link
    // gets its target created) and so that no link another user planted is
    // followed: the kernel's own guard never sees links resolved in user
    // code.
    auto found = destinationOf(QFile::encodeName(path));
    if (auto *failure = std::get_if<WriteResult>(&found))
        return *failure;
    Destination &destination = std::get<Destination>(found);

    // A fresh hidden name next to the target; O_EXCL makes it ours alone.
    QByteArray tempName;
    Fd temp;
    for (int attempt = 0; attempt < 100 && !temp.valid(); ++attempt) {
        tempName = '.' + destination.name.left(200) + '.'
            + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        temp = Fd(::openat(destination.folder.get(), tempName.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!temp.valid() && errno != EEXIST)
            return systemError(errno);
    }
    if (!temp.valid())
        return systemError(EEXIST);
    auto discard = [&](int error) {
        temp.reset();
        ::unlinkat(destination.folder.get(), tempName.constData(), 0);
        return systemError(error);
    };
    // A replaced file keeps its permissions, a new one gets the umask's;
    // set-uid and set-gid are dropped, as cp and install drop them: the
    // new file belongs to whoever saves it, and root saving over another
    // user's program must not leave a set-uid root program behind.
    if (destination.existing
        && ::fchmod(temp.get(), destination.existing->st_mode & 07777 & ~mode_t(S_ISUID | S_ISGID)) != 0)
        return discard(errno);

    // Pieces are gathered so that a listing made of many small pieces costs
    // few system calls.
    std::vector<char> buffer;
    buffer.reserve(256 * 1024);
    int writeError = 0;
    auto flush = [&] {
        if (writeError == 0 && !buffer.empty() && !writeAll(temp.get(), buffer.data(), buffer.size()))
            writeError = errno;
        buffer.clear();
        return writeError == 0;
    };
    const bool produced = produce([&](QByteArrayView piece) {
        if (writeError != 0)
            return false;
        if (buffer.size() + size_t(piece.size()) > buffer.capacity() && !flush())
            return false;
        if (size_t(piece.size()) >= buffer.capacity()) {
            if (!writeAll(temp.get(), piece.data(), size_t(piece.size())))
                writeError = errno;
            return writeError == 0;
        }
        buffer.insert(buffer.end(), piece.data(), piece.data() + piece.size());
        return true;
    });
    if (!flush())
        return discard(writeError);
    if (!produced)
        return discard(ECANCELED);
    // Some file systems report a full disk only when the data reaches it.
    if (::fsync(temp.get()) != 0)
        return discard(errno);
    if (::close(temp.release()) != 0)
        return discard(errno);
    if (::renameat(destination.folder.get(), tempName.constData(), destination.folder.get(),
                   destination.name.constData())
        != 0) {
        const int error = errno;
        ::unlinkat(destination.folder.get(), tempName.constData(), 0);
        return systemError(error);
    }
    return {true, QString(), {}};
}

std::optional<QString> downloadsFolder()
{
    const QString location = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (location.isEmpty() || !QDir().mkpath(location))
        return std::nullopt;
    return location;
}

} // namespace files
