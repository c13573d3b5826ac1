/*
 * Splits, expands, cleans and resolves paths, some functions on QString texts and the others on
 * raw bytes. expandTilde asks homeFolder when nothing follows the tilde, else homeFolderOf.
 * resolved asks the disk first and leaves to cleanLexically what the disk cannot answer. No state
 * is kept between calls.
 */
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace paths {

QString lastComponent(QStringView path)
{
    qsizetype end = path.size();
    while (end > 0 && path[end - 1] == u'/')
        --end;
    if (end == 0)
        return path.isEmpty() ? QString() : u"/"_s;
    // Without a slash lastIndexOf gives -1, so start becomes 0. For "a/b/" end is 3, the slash is
    // found at 1, and one character from 2 is taken: "b".
    const qsizetype start = path.lastIndexOf(u'/', end - 1) + 1;
    return path.sliced(start, end - start).toString();
}

QByteArray withoutTrailingSlashes(QByteArrayView path)
{
    qsizetype end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end;
    if (end == 1 && path.size() > 1 && path[0] == '/')
        return QByteArrayLiteral("/");
    return path.first(end).toByteArray();
}

QString homeFolder()
{
    return QDir::homePath();
}

std::optional<QString> homeFolderOf(const QString &user)
{
    const QByteArray name = QFile::encodeName(user);
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer(static_cast<size_t>(size));
    passwd entry{};
    passwd *found = nullptr;
    for (;;) {
        const int rc = getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the entry did not fit. From 16384 bytes, six doublings reach the limit of 1
        // MiB; a further ERANGE leaves found null.
        if (rc == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        break;
    }
    if (!found || !found->pw_dir)
        return std::nullopt;
    // pw_dir points into buffer, so it must be decoded before the function returns.
    return QFile::decodeName(found->pw_dir);
}

QString expandTilde(const QString &path)
{
    if (!path.startsWith(u'~'))
        return path;
    const qsizetype slash = path.indexOf(u'/');
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    // rest keeps its slash, so it can be joined to the home folder directly: "~bob/x" splits into
    // "bob" and "/x".
    const QString rest = slash < 0 ? QString() : path.mid(slash);
    std::optional<QString> home = user.isEmpty() ? std::optional<QString>(homeFolder())
                                                  : homeFolderOf(user);
    if (!home)
        return path;
    // "~/x" under a home of "/" must not become "//x".
    if (*home == u"/"_s && !rest.isEmpty())
        return rest;
    return *home + rest;
}

QString absolutePath(const QString &path)
{
    if (path.startsWith(u'/'))
        return path;
    const QString cwd = QDir::currentPath();
    if (path.isEmpty())
        return cwd;
    return cwd.endsWith(u'/') ? cwd + path : cwd + u'/' + path;
}

QByteArray cleanLexically(QByteArrayView path)
{
    const bool absolute = path.startsWith('/');
    QList<QByteArrayView> parts;
    qsizetype i = 0;
    // i may equal the size: a trailing slash then yields one last empty part, which is dropped.
    while (i <= path.size()) {
        qsizetype j = path.indexOf('/', i);
        if (j < 0)
            j = path.size();
        const QByteArrayView part = path.sliced(i, j - i);
        if (part.isEmpty() || part == ".") {
            // nothing
        } else if (part == "..") {
            // A ".." cancels the name before it. With none left it is dropped at the root but kept
            // in a relative path: "/../b" gives "/b", "a/../../b" gives "../b".
            if (!parts.isEmpty() && parts.last() != "..")
                parts.removeLast();
            else if (!absolute)
                parts.append(part);
        } else {
            parts.append(part);
        }
        i = j + 1;
    }
    QByteArray out;
    if (absolute)
        out.append('/');
    for (qsizetype k = 0; k < parts.size(); ++k) {
        if (k > 0)
            out.append('/');
        out.append(parts[k]);
    }
    // Only a relative path can end up empty, as "a/.." does.
    if (out.isEmpty())
        out = QByteArrayLiteral(".");
    return out;
}

namespace {

std::optional<QByteArray> realPath(const QByteArray &path)
{
    // Given a null buffer, realpath allocates the result with malloc, hence free as the deleter.
    std::unique_ptr<char, decltype(&std::free)> r(::realpath(path.constData(), nullptr), &std::free);
    if (!r)
        return std::nullopt;
    return QByteArray(r.get());
}

} // namespace

QByteArray resolved(const QByteArray &path)
{
    if (auto whole = realPath(path))
        return *whole;
    // Something along the path is missing: resolve the longest prefix that
    // exists and append the rest, cleaned by text.
    qsizetype cut = path.size();
    // With only "/a" present, "/a/b/c" is tried as "/a/b", then "/a", and "b/c" is appended to
    // what "/a" resolves to.
    while (cut > 0) {
        cut = path.lastIndexOf('/', cut - 1);
        if (cut < 0)
            break;
        const QByteArray prefix = cut == 0 ? QByteArrayLiteral("/") : path.first(cut);
        if (auto head = realPath(prefix)) {
            QByteArray joined = *head;
            joined.append('/');
            joined.append(QByteArrayView(path).sliced(cut + 1));
            // Cleaning also removes the double slash that a head of "/" leaves.
            return cleanLexically(joined);
        }
        if (cut == 0)
            break;
    }
    return cleanLexically(path);
}

bool isFolder(const QByteArray &path)
{
    struct stat st{};
    // Any failure of stat counts as no folder, not just a missing path.
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace paths
