#pragma once

// One file or folder found by a scan.
//
// Layout: a million of these must fit comfortably in memory whatever the
// depth of the tree, so a record keeps only its own name and the index of
// its folder in a table shared by every record of one scan (folders as
// {parent, name}, all names in one arena). Paths are put together on demand
// from the bytes the file system gave us (valid UTF-8 in the common case,
// anything else when the disk holds names that are not UTF-8). Texts for
// display decode those bytes, replacing invalid sequences with U+FFFD; every
// file-system operation uses rawPath(). Loops over many records build paths
// through ScannedItem::PathBuilder, which reuses one buffer and the folder
// part of the previous path.

#include "Enums.h"
#include "FileTime.h"
#include "Text.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The folders and names behind the records of one scan. Append-only while
// the scan builds it (on the scan's own thread), read-only once the records
// are handed over, so readers never need a lock.
class ItemTable : public QSharedData
{
public:
    static constexpr std::uint32_t rootFolder = 0;

    // The bytes that stand before the path of every direct child of the
    // root folder ("/base/", "/" or ""), and how many of a full path's
    // leading bytes the relative path drops.
    explicit ItemTable(QByteArray rootPrefix, qsizetype relativeStart, std::uint32_t chunkSize);

    QByteArrayView nameAt(std::uint32_t offset, std::uint32_t length) const
    {
        return QByteArrayView(m_chunks[offset / m_chunkSize].get() + offset % m_chunkSize, length);
    }
    std::uint32_t parentOf(std::uint32_t folder) const { return m_folders[folder].parent; }
    QByteArrayView folderName(std::uint32_t folder) const
    {
        return nameAt(m_folders[folder].name, m_folders[folder].nameLength);
    }
    // Where the folder's name lies in the arena (its record shares it).
    std::uint32_t folderNameOffset(std::uint32_t folder) const { return m_folders[folder].name; }
    std::uint32_t folderCount() const { return std::uint32_t(m_folders.size()); }
    qsizetype relativeStart() const { return m_relativeStart; }
    const QByteArray &rootPrefix() const { return m_rootPrefix; }

    // Appends the bytes before the name of a record held in `folder`: the
    // root's prefix, then each folder's name and "/".
    void appendFolderPrefix(QByteArray &out, std::uint32_t folder) const;
    // Appends the last `maxBytes` bytes of that prefix (all of it when
    // shorter), reading only the folders they come from.
    void appendFolderPrefixTail(QByteArray &out, std::uint32_t folder, qsizetype maxBytes) const;
    // The size of what appendFolderPrefix appends, for every folder at once.
    std::vector<qsizetype> folderPrefixSizes() const;
    // The bytes a folder adds to the prefix of its parent's entries: its
    // name (the root's: the whole root prefix). "/" follows it.
    QByteArrayView folderNameOf(std::uint32_t folder) const
    {
        const Folder &entry = m_folders[folder];
        return folder == rootFolder ? QByteArrayView(m_rootPrefix) : nameAt(entry.name, entry.nameLength);
    }

    // For the builders: the arena offset of a stored copy of `name`, and a
    // new folder whose name was stored so. `hidden`: what lies in it counts
    // as hidden (it or a folder above it does, the root never).
    std::uint32_t storeName(QByteArrayView name);
    std::uint32_t addFolder(std::uint32_t parent, std::uint32_t name, std::uint32_t nameLength,
                            bool nameValidUtf8, bool hidden);
    bool folderValidUtf8(std::uint32_t folder) const { return m_folders[folder].validUtf8; }
    bool folderHidden(std::uint32_t folder) const { return m_folders[folder].hidden; }
    std::uint32_t chunkSize() const { return m_chunkSize; }
    // Whether the arena's 32-bit offsets are close to their end.
    bool nearlyFull() const { return m_used > UINT32_MAX - 2 * m_chunkSize; }

private:
    struct Folder
    {
        std::uint32_t parent;
        std::uint32_t name;
        std::uint32_t nameLength;
        bool validUtf8; // its whole path
        bool hidden;
    };

    QByteArray m_rootPrefix;
    qsizetype m_relativeStart = 0;
    std::uint32_t m_chunkSize;
    std::uint32_t m_used = 0; // bytes of the arena handed out, as a global offset
    std::vector<std::unique_ptr<char[]>> m_chunks;
    std::vector<Folder> m_folders;
};

class ScannedItem
{
public:
    ScannedItem() = default;

    // A record with a table of its own (a scan shares one through Builder):
    // fullPathBytes is the absolute path without a trailing "/",
    // basePathBytes the path of the scanned folder (relative path rule:
    // strip the base when fullPath begins with it, then one "/"; otherwise
    // the relative path is the whole full path).
    // modificationTime: absent when unknown.
    static ScannedItem fromScan(QByteArray fullPathBytes, QByteArrayView basePathBytes,
                                bool isDirectory, bool isHidden, qint64 size,
                                std::optional<FileTime> modificationTime);

    // Convenience for callers holding texts (tests, tools): the same rules
    // as fromScan over the UTF-8 form of the paths.
    static ScannedItem fromPaths(const QString &fullPath, const QString &basePath,
                                 bool isDirectory, bool isHidden, qint64 size,
                                 std::optional<QDateTime> modificationDate);

    // Makes the records of one walk, sharing one table. Entries come each
    // folder before its contents, depth first, every path below `base`
    // (the walked folder without trailing "/"); an entry that breaks that
    // order still gets its right path, only through a folder of its own.
    // `isHidden` is the entry's own verdict; its record counts as hidden
    // when that holds or when a folder between it and `base` counts as
    // hidden, as file managers and `ls -R` leave a hidden folder's contents
    // out with it. `base` itself may be hidden: its entries are not.
    class Builder
    {
    public:
        explicit Builder(QByteArrayView base);
        ScannedItem add(QByteArrayView fullPath, qsizetype nameOffset, bool isDirectory,
                        bool isHidden, qint64 size, std::optional<FileTime> modificationTime);

    private:
        struct Open
        {
            std::uint32_t folder;
            qsizetype pathLength; // its path's length, without the closing "/"
        };
        QExplicitlySharedDataPointer<ItemTable> m_table;
        QByteArray m_base;
        std::vector<Open> m_open; // the folders on the current branch, root first
        QByteArray m_openPath;    // the path of the innermost one
    };

    // Makes records of one table in any order, each placed in a folder the
    // caller names: for listings read back from a file, whose entries come
    // sorted by name rather than folder by folder, and for listings put
    // together from two others. A folder is added once (the caller keeps
    // track of which it has) and may get its record later or never. What
    // lies in a hidden folder counts as hidden, as with Builder; a name is
    // hidden by isHiddenName().
    enum class Kind : std::uint8_t;
    class TableBuilder
    {
    public:
        static constexpr std::uint32_t root = ItemTable::rootFolder;

        // `base`: the listed folder's path without trailing "/".
        explicit TableBuilder(QByteArrayView base);

        // A folder named `name` in `parent`; nothing when the name is
        // longer than a name may be or the table is full.
        std::optional<std::uint32_t> addFolder(std::uint32_t parent, QByteArrayView name);
        // An entry that is no folder, in `folder`; a null record when the
        // name cannot be stored (as above).
        ScannedItem addEntry(std::uint32_t folder, QByteArrayView name, Kind kind, qint64 size,
                             std::optional<FileTime> modificationTime);
        // The record of a folder made by addFolder().
        ScannedItem addFolderRecord(std::uint32_t folder, std::optional<FileTime> modificationTime);

        const ItemTable &table() const { return *m_table; }

    private:
        QExplicitlySharedDataPointer<ItemTable> m_table;
    };

    // Puts paths together for one record after another into one buffer;
    // records of the same folder in a row reuse its part. A returned view
    // holds until the next call.
    class PathBuilder
    {
    public:
        QByteArrayView fullPath(const ScannedItem &item);
        QByteArrayView relativePath(const ScannedItem &item);

    private:
        QByteArray m_buffer;
        QExplicitlySharedDataPointer<ItemTable> m_table; // held, so that its address stays its own
        std::uint32_t m_folder = 0;
        qsizetype m_prefixLength = 0;
    };

    bool isNull() const { return !m_table; }

    // A name that hides its entry: it starts with "." or is one of the
    // forms in which a customised folder's icon file is written.
    static bool isHiddenName(QByteArrayView name)
    {
        return name.startsWith('.') || name == "Icon\r" || name == "Icon\r\n" || name == "Icon?";
    }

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
    QUrl url() const;
    QString name() const;
    bool isDirectory() const { return m_flags & IsDirectory; }
    bool isHidden() const { return m_flags & IsHidden; }
    qint64 size() const { return m_size; }
    std::optional<QDateTime> modificationDate() const;
    QString fullPath() const;
    QString relativePath() const;

    // Raw forms, for file-system work and fast paths of the engine. The
    // paths are built on each call: loops over many records take a
    // PathBuilder instead.
    QByteArray rawPath() const;
    QByteArray relativePathBytes() const;
    QByteArrayView nameBytes() const
    {
        return m_table ? m_table->nameAt(m_name, m_nameLength) : QByteArrayView();
    }
    // The table the record belongs to and its folder there: records with
    // the same both lie in the same folder.
    const ItemTable *table() const { return m_table.data(); }
    std::uint32_t folder() const { return m_folder; }
    // A folder record made by a walk is a folder of the table too, and
    // knows which: what lies in it has that folder(). noFolder for files
    // and for records made on their own.
    static constexpr std::uint32_t noFolder = ~std::uint32_t(0);
    std::uint32_t ownFolder() const { return m_ownFolder; }
    bool isValidUtf8() const { return !(m_flags & InvalidUtf8); }
    bool hasModificationDate() const { return m_flags & HasDate; }
    // The time stamp behind modificationDate(), to the nanosecond; the epoch
    // when absent.
    FileTime modificationTime() const { return {m_mtimeSeconds, m_mtimeNanoseconds}; }

    // The one extension rule: where the name's extension begins (its last
    // ".", unless that is the name's first or last byte); -1 for a name
    // without one and for every folder.
    qsizetype extensionDot() const
    {
        return isDirectory() ? -1 : text::extensionDotIndex(nameBytes());
    }
    // The extension's bytes after the "." (empty without one), and the name
    // without the "." and extension.
    QByteArrayView extensionBytes() const
    {
        const qsizetype dot = extensionDot();
        return dot < 0 ? QByteArrayView() : nameBytes().sliced(dot + 1);
    }
    QByteArrayView nameBytesWithoutExtension() const
    {
        const qsizetype dot = extensionDot();
        return dot < 0 ? nameBytes() : nameBytes().first(dot);
    }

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

    static ScannedItem make(const QExplicitlySharedDataPointer<ItemTable> &table,
                            std::uint32_t folder, QByteArrayView name, bool isDirectory,
                            bool isHidden, qint64 size, std::optional<FileTime> modificationTime);

    QExplicitlySharedDataPointer<ItemTable> m_table;
    qint64 m_size = 0;
    qint64 m_mtimeSeconds = 0;
    std::int32_t m_mtimeNanoseconds = 0;
    std::uint32_t m_folder = 0;
    std::uint32_t m_name = 0;
    std::uint32_t m_nameLength = 0;
    std::uint8_t m_flags = 0;
    std::uint32_t m_ownFolder = noFolder; // fills what was padding: a record stays 48 bytes
};

Q_DECLARE_TYPEINFO(ScannedItem, Q_RELOCATABLE_TYPE);
