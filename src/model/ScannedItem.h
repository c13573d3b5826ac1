#pragma once

// One file or folder found by a scan.
//
// Layout: a million of these must fit comfortably in memory, so the record
// keeps the absolute path once, as the bytes the file system gave us (valid
// UTF-8 in the common case, anything else when the disk holds names that are
// not UTF-8), and derives name and relative path from offsets into it. Texts
// for display decode those bytes, replacing invalid sequences with U+FFFD;
// every file-system operation uses rawPath().

#include "Enums.h"
#include "FileTime.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <cstdint>
#include <optional>

class ScannedItem
{
public:
    ScannedItem() = default;

    // The scanner's constructor: fullPathBytes is the absolute path without a
    // trailing "/", basePathBytes the path of the scanned folder (relative
    // path rule: strip the base when fullPath begins with it, then one "/";
    // otherwise the relative path is the whole full path).
    // modificationTime: absent when unknown.
    static ScannedItem fromScan(QByteArray fullPathBytes, QByteArrayView basePathBytes,
                                bool isDirectory, bool isHidden, qint64 size,
                                std::optional<FileTime> modificationTime);

    // Convenience for callers holding texts (tests, tools): the same rules
    // as fromScan over the UTF-8 form of the paths.
    static ScannedItem fromPaths(const QString &fullPath, const QString &basePath,
                                 bool isDirectory, bool isHidden, qint64 size,
                                 std::optional<QDateTime> modificationDate);

    bool isNull() const { return m_path.isNull(); }

    // What an entry that is no folder is: the listing counts all of them as
    // files, but exports that name the kind tell links and other entries
    // (FIFOs, devices, sockets) apart. Set by the scanner; records made
    // otherwise are plain files or folders.
    enum class Kind : std::uint8_t { file, folder, symlink, other };
    Kind kind() const
    {
        return isDirectory() ? Kind::folder
            : (m_flags & IsSymlink) ? Kind::symlink
            : (m_flags & IsOther) ? Kind::other
                                  : Kind::file;
    }
    // Marks a non-folder record as a link or another entry.
    void setKind(Kind kind)
    {
        m_flags &= std::uint8_t(~(IsSymlink | IsOther));
        if (kind == Kind::symlink)
            m_flags |= IsSymlink;
        else if (kind == Kind::other)
            m_flags |= IsOther;
    }

    // Stored fields.
    QUuid id() const { return m_id; }
    QUrl url() const;
    QString name() const;
    bool isDirectory() const { return m_flags & IsDirectory; }
    bool isHidden() const { return m_flags & IsHidden; }
    qint64 size() const { return m_size; }
    std::optional<QDateTime> modificationDate() const;
    QString fullPath() const;
    QString relativePath() const;

    // Raw forms, for file-system work and fast paths of the engine.
    const QByteArray &rawPath() const { return m_path; }
    QByteArrayView nameBytes() const { return QByteArrayView(m_path).sliced(m_nameOffset); }
    QByteArrayView relativePathBytes() const { return QByteArrayView(m_path).sliced(m_relOffset); }
    bool isValidUtf8() const { return !(m_flags & InvalidUtf8); }
    bool hasModificationDate() const { return m_flags & HasDate; }
    // The time stamp behind modificationDate(), to the nanosecond; the epoch
    // when absent.
    FileTime modificationTime() const { return {m_mtimeSeconds, m_mtimeNanoseconds}; }

    // Derived texts.
    QString nameWithoutExtension() const;
    QString fileExtension() const;
    QString formattedSize() const;
    QString formattedDate() const;
    QString displayName(PathMode pathMode, ExtensionMode extensionMode) const;

    friend bool operator==(const ScannedItem &a, const ScannedItem &b);
    friend bool operator!=(const ScannedItem &a, const ScannedItem &b) { return !(a == b); }
    friend size_t qHash(const ScannedItem &item, size_t seed) noexcept;

private:
    enum Flag : std::uint8_t {
        IsDirectory = 1,
        IsHidden = 2,
        HasDate = 4,
        InvalidUtf8 = 8,
        IsSymlink = 16,
        IsOther = 32,
    };

    QByteArray m_path;
    QUuid m_id;
    qint64 m_size = 0;
    qint64 m_mtimeSeconds = 0;
    std::uint32_t m_nameOffset = 0;
    std::uint32_t m_relOffset = 0;
    std::int32_t m_mtimeNanoseconds = 0;
    std::uint8_t m_flags = 0;
};

Q_DECLARE_TYPEINFO(ScannedItem, Q_RELOCATABLE_TYPE);
