#include "FolderPath.h"

#include "Paths.h"
#include "Text.h"

#include <QFile>
#include <QUtf8StringView>

#include <memory>

#include <dirent.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

bool isValidUtf8(const QByteArray &bytes)
{
    return QUtf8StringView(bytes).isValidUtf8();
}

bool exists(const QByteArray &path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

// The one entry of `folder` shown as `shown`, if exactly one is.
std::optional<QByteArray> onlyEntryShownAs(const QByteArray &folder, QStringView shown)
{
    struct Closer
    {
        void operator()(DIR *d) const { ::closedir(d); }
    };
    std::unique_ptr<DIR, Closer> dir(::opendir(folder.constData()));
    if (!dir)
        return std::nullopt;
    std::optional<QByteArray> found;
    while (const dirent *entry = ::readdir(dir.get())) {
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == ".." || text::fromUtf8(name) != shown)
            continue;
        if (found)
            return std::nullopt;
        found = name.toByteArray();
    }
    return found;
}

} // namespace

FolderPath FolderPath::fromBytes(QByteArray bytes)
{
    return FolderPath(std::move(bytes));
}

FolderPath FolderPath::fromText(const QString &path)
{
    return FolderPath(QFile::encodeName(path));
}

FolderPath FolderPath::fromShownText(const QString &path)
{
    FolderPath direct = fromText(path);
    if (!path.contains(QChar::ReplacementCharacter) || exists(direct.m_bytes))
        return direct;
    // Component by component, so that each replaced name is looked up in the
    // folder that really holds it.
    QByteArray resolved;
    const QStringList parts = path.split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QByteArray parent = resolved;
        if (i > 0)
            resolved += '/';
        QByteArray part = QFile::encodeName(parts[i]);
        if (parts[i].contains(QChar::ReplacementCharacter) && !exists(resolved + part)) {
            const QByteArray folder = i == 0 ? QByteArray(".") : parent.isEmpty() ? QByteArray("/") : parent;
            if (const std::optional<QByteArray> entry = onlyEntryShownAs(folder, parts[i]))
                part = *entry;
        }
        resolved += part;
    }
    return FolderPath(resolved);
}

std::optional<FolderPath> FolderPath::fromUrl(const QUrl &url)
{
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    // "file://server/share" names a folder on another machine, not "//server/share".
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(u"localhost"_s, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // The fully encoded path keeps bytes that are not UTF-8 as %XX, where
    // toLocalFile() would have replaced them.
    return FolderPath(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QUrl FolderPath::toUrl() const
{
    if (isValidUtf8(m_bytes) && !m_bytes.startsWith("//"))
        return QUrl::fromLocalFile(QFile::decodeName(m_bytes));
    // "file://" then the path: an empty host, so a leading "//" stays path.
    return QUrl::fromEncoded("file://" + m_bytes.toPercentEncoding("/"), QUrl::StrictMode);
}

QString FolderPath::displayText() const
{
    return text::fromUtf8(m_bytes);
}

QByteArray FolderPath::nameBytes() const
{
    const QByteArray trimmed = paths::withoutTrailingSlashes(m_bytes);
    if (trimmed == "/")
        return trimmed;
    return trimmed.sliced(trimmed.lastIndexOf('/') + 1);
}

QString FolderPath::displayName() const
{
    return text::fromUtf8(nameBytes());
}
