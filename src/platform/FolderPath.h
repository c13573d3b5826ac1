#pragma once

// The folder a window or quarvo-list lists, as the file system's bytes.
//
// A folder reaches the program as a drop (a file URL), from a dialog (a
// URL), typed into the path field (a text), or on a command line (raw
// bytes). Its name need not be valid UTF-8, so it is held as bytes from the
// moment it arrives, and every conversion to and from another form lives
// here, once: a URL carries the bytes percent-encoded, and the text shown to
// the user is the bytes decoded the way scanned names are.

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QUrl>

#include <optional>

class FolderPath
{
public:
    FolderPath() = default;

    // Exactly these bytes.
    static FolderPath fromBytes(QByteArray bytes);
    // A path text as the user or a dialog gives it (UTF-8 on disk).
    static FolderPath fromText(const QString &path);
    // A text that may be the shown form of a name that is not valid UTF-8:
    // where a component reads U+FFFD and no such name exists, the one entry
    // of its parent folder that is shown the same way is taken, so a path
    // copied from the window leads back to its folder. Anything else (no
    // such entry, or several alike) stays as fromText gives it.
    static FolderPath fromShownText(const QString &path);
    // A local file URL (no host, or "localhost"); nothing for any other URL.
    // The path's percent-encoded bytes are taken as they are, so a URL from
    // toUrl() or from a file manager's drop gives back every byte.
    static std::optional<FolderPath> fromUrl(const QUrl &url);

    // A file URL whose path is these bytes. Valid UTF-8 gives the same URL
    // as QUrl::fromLocalFile; other bytes stay percent-encoded.
    QUrl toUrl() const;

    const QByteArray &bytes() const { return m_bytes; }
    bool isEmpty() const { return m_bytes.isEmpty(); }
    bool isAbsolute() const { return m_bytes.startsWith('/'); }

    // The path as shown: invalid UTF-8 as U+FFFD, nothing else changed.
    QString displayText() const;
    // The last component ("/" for the root, trailing slashes ignored), as
    // bytes and as shown.
    QByteArray nameBytes() const;
    QString displayName() const;

    friend bool operator==(const FolderPath &a, const FolderPath &b) { return a.m_bytes == b.m_bytes; }
    friend bool operator!=(const FolderPath &a, const FolderPath &b) { return !(a == b); }

private:
    explicit FolderPath(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    QByteArray m_bytes;
};

Q_DECLARE_METATYPE(FolderPath)
