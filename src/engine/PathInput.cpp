#include "Listing.h"

#include "Messages.h"
#include "Paths.h"
#include "Text.h"

#include <QFile>

namespace listing {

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
    FolderCheck check;
    const QByteArray resolved = paths::resolved(QFile::encodeName(paths::absolutePath(path)));
    if (paths::isFolder(resolved)) {
        check.isFolder = true;
        check.resolvedPath = QFile::decodeName(resolved);
        check.resolvedPathBytes = resolved;
    } else {
        check.errorMessage = messages::notAFolder(lang, paths::lastComponent(path));
    }
    return check;
}

} // namespace listing
