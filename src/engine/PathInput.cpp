#include "PathInput.h"

#include "Messages.h"
#include "Paths.h"
#include "Text.h"

#include <QFile>

namespace pathinput {

std::optional<QString> readTypedPath(const QString &input)
{
    QString path = text::trimmed(input);
    // A path pasted as a terminal quotes it: one pair of quotes goes, and
    // what was inside stays exactly as it is. A lone quote both begins and
    // ends the text, so it goes too and leaves nothing.
    if ((path.startsWith(u'"') && path.endsWith(u'"'))
        || (path.startsWith(u'\'') && path.endsWith(u'\''))) {
        path = path.size() >= 2 ? path.sliced(1, path.size() - 2) : QString();
    }
    if (path.startsWith(u'~'))
        path = paths::expandTilde(path);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

QString absoluteLocation(const QString &path)
{
    return paths::absolutePath(path);
}

FolderCheck checkFolder(const QString &path, AppLanguage lang)
{
    return checkFolder(QFile::encodeName(path), paths::lastComponent(path), lang);
}

FolderCheck checkFolder(const QByteArray &path, const QString &shownName, AppLanguage lang)
{
    FolderCheck check;
    // An empty path names nothing, not the process's current folder, and a
    // NUL would cut the path short and name another folder.
    if (!path.isEmpty() && !path.contains('\0')) {
        QByteArray absolute = path;
        if (!absolute.startsWith('/'))
            absolute = QFile::encodeName(paths::absolutePath(QString())) + '/' + path;
        const QByteArray resolved = paths::resolved(absolute);
        if (paths::isFolder(resolved)) {
            check.isFolder = true;
            check.resolvedPath = QFile::decodeName(resolved);
            check.resolvedPathBytes = resolved;
            return check;
        }
    }
    check.errorMessage = messages::notAFolder(lang, shownName);
    return check;
}

bool isSameFolder(const QByteArray &listed, const QByteArray &resolved)
{
    if (listed == resolved)
        return true;
    const FolderCheck check = checkFolder(listed, QString(), AppLanguage::en);
    return check.isFolder && check.resolvedPathBytes == resolved;
}

} // namespace pathinput
