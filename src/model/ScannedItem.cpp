/*
 * Keeps the entries of a folder walk in little memory and rebuilds their paths when asked. An
 * ItemTable holds name bytes in chunks and folders as links to their parents; a record holds a
 * folder index, a name offset and its metadata, and shares ownership of the table. Builder and
 * TableBuilder fill one table for many records, while fromScan makes a table for a single one.
 * Folders go in before what lies below them, because hidden and invalid UTF-8 states are passed
 * down as entries are added.
 */
#include "ScannedItem.h"

#include "FolderPath.h"

#include "Formatting.h"
#include "Text.h"

#include <QHashFunctions>
#include <QUtf8StringView>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Names of one walk go into chunks of this size: big enough that the
// allocations are few, small enough that the last one wastes little.
constexpr std::uint32_t kChunkSize = 64 * 1024;

bool validUtf8(QByteArrayView bytes)
{
    return QUtf8StringView(bytes).isValidUtf8();
}

// Whether a folder path below the walked folder passes through a hidden
// name, for the records whose folders the builder did not see walked.
bool hiddenOnTheWay(QByteArrayView relativeFolder)
{
    for (qsizetype start = 0; start < relativeFolder.size();) {
        qsizetype end = relativeFolder.indexOf('/', start);
        if (end < 0)
            end = relativeFolder.size();
        if (ScannedItem::isHiddenName(relativeFolder.sliced(start, end - start)))
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

// The chunk size is at least 1 because storeName divides by it, and a record with an empty name
// asks for 0. The root is its own parent and starts as not hidden, whatever names the prefix
// holds.
ItemTable::ItemTable(QByteArray rootPrefix, qsizetype relativeStart, std::uint32_t chunkSize)
    : m_rootPrefix(std::move(rootPrefix)), m_relativeStart(relativeStart),
      m_chunkSize(std::max<std::uint32_t>(chunkSize, 1))
{
    m_chunks.emplace_back(new char[m_chunkSize]);
    m_folders.push_back({rootFolder, 0, 0, validUtf8(m_rootPrefix), false});
}

// Returns an offset counted across all chunks. With 65536-byte chunks and 65530 bytes used, a
// 10-byte name does not fit: the count jumps to 65536, a second chunk is added and the name lands
// at its start, leaving 6 bytes unused.
std::uint32_t ItemTable::storeName(QByteArrayView name)
{
    // A name never straddles two chunks; the caller keeps names within one.
    const auto length = std::uint32_t(name.size());
    if (m_used + length > m_chunks.size() * std::size_t(m_chunkSize)) {
        m_used = std::uint32_t(m_chunks.size() * std::size_t(m_chunkSize));
        m_chunks.emplace_back(new char[m_chunkSize]);
    }
    const std::uint32_t offset = m_used;
    // An empty name may have a null data pointer, and when the last chunk is exactly full its
    // offset points to a chunk that does not exist.
    if (length > 0)
        std::memcpy(m_chunks[offset / m_chunkSize].get() + offset % m_chunkSize, name.data(), length);
    m_used += length;
    return offset;
}

// The parent must already be in the table, so a new index is larger than its parent's;
// folderPrefixSizes relies on that. The hidden flag is stored as given, with the parent's state
// already added by the caller.
std::uint32_t ItemTable::addFolder(std::uint32_t parent, std::uint32_t name, std::uint32_t nameLength,
                                   bool nameValidUtf8, bool hidden)
{
    m_folders.push_back({parent, name, nameLength, nameValidUtf8 && m_folders[parent].validUtf8, hidden});
    return std::uint32_t(m_folders.size() - 1);
}

// Climbs to the root twice, first to measure and then to copy. Under the prefix "/home/a/", the
// folder docs/img needs 8 + 4 + 5 = 17 bytes: "img/" is written last in the space, "docs/" before
// it, then the prefix. Bytes already in out stay in front.
void ItemTable::appendFolderPrefix(QByteArray &out, std::uint32_t folder) const
{
    // Measured first and filled from the end, so a deep folder costs no
    // list of its ancestors.
    qsizetype length = m_rootPrefix.size();
    for (std::uint32_t f = folder; f != rootFolder; f = m_folders[f].parent)
        length += qsizetype(m_folders[f].nameLength) + 1;
    const qsizetype start = out.size();
    out.resize(start + length);
    char *end = out.data() + start + length;
    for (std::uint32_t f = folder; f != rootFolder; f = m_folders[f].parent) {
        const Folder &entry = m_folders[f];
        *--end = '/';
        end -= entry.nameLength;
        if (entry.nameLength > 0)
            std::memcpy(end, nameAt(entry.name, entry.nameLength).data(), entry.nameLength);
    }
    if (!m_rootPrefix.isEmpty())
        std::memcpy(out.data() + start, m_rootPrefix.constData(), std::size_t(m_rootPrefix.size()));
}

// Gives, by folder index, the length that appendFolderPrefix would add.
std::vector<qsizetype> ItemTable::folderPrefixSizes() const
{
    // One pass: a folder is added after its parent.
    std::vector<qsizetype> sizes(m_folders.size());
    sizes[rootFolder] = m_rootPrefix.size();
    for (std::size_t f = 1; f < m_folders.size(); ++f)
        sizes[f] = sizes[m_folders[f].parent] + qsizetype(m_folders[f].nameLength) + 1;
    return sizes;
}

// Appends the last maxBytes bytes of what appendFolderPrefix would write, or all of it when
// shorter. For "/home/a/docs/img/" and a limit of 6, the climb stops at 9 bytes, 6 are reserved
// and "s/img/" is written. The cut counts bytes, so it can split a multi-byte character.
void ItemTable::appendFolderPrefixTail(QByteArray &out, std::uint32_t folder, qsizetype maxBytes) const
{
    qsizetype length = 0;
    std::uint32_t top = folder;
    for (; top != rootFolder && length < maxBytes; top = m_folders[top].parent)
        length += qsizetype(m_folders[top].nameLength) + 1;
    if (top == rootFolder && length < maxBytes)
        length += m_rootPrefix.size();
    length = std::min(length, maxBytes);
    const qsizetype start = out.size();
    out.resize(start + length);
    char *const begin = out.data() + start;
    char *end = begin + length;
    // Filled from the end, each piece cut where the tail begins.
    auto put = [&](QByteArrayView bytes) {
        const qsizetype take = std::min<qsizetype>(bytes.size(), end - begin);
        end -= take;
        if (take > 0)
            std::memcpy(end, bytes.data() + bytes.size() - take, std::size_t(take));
    };
    for (std::uint32_t f = folder; f != rootFolder && end > begin; f = m_folders[f].parent) {
        put("/");
        put(nameAt(m_folders[f].name, m_folders[f].nameLength));
    }
    if (end > begin)
        put(m_rootPrefix);
}

// The hidden flag is taken as given, whereas the UTF-8 flag also looks at the folder, since one
// bad name above spoils the whole path. Without a time, HasDate stays unset and the time fields
// keep their defaults.
ScannedItem ScannedItem::make(const QExplicitlySharedDataPointer<ItemTable> &table,
                              std::uint32_t folder, QByteArrayView name, bool isDirectory,
                              bool isHidden, qint64 size, std::optional<FileTime> modificationTime)
{
    ScannedItem item;
    item.m_table = table;
    item.m_folder = folder;
    item.m_name = table->storeName(name);
    item.m_nameLength = std::uint32_t(name.size());
    std::uint8_t flags = 0;
    if (isDirectory)
        flags |= IsDirectory;
    if (isHidden)
        flags |= IsHidden;
    if (modificationTime) {
        flags |= HasDate;
        item.m_mtimeSeconds = modificationTime->seconds;
        item.m_mtimeNanoseconds = modificationTime->nanoseconds;
    }
    if (!table->folderValidUtf8(folder) || !validUtf8(name))
        flags |= InvalidUtf8;
    item.m_flags = flags;
    item.m_size = size;
    return item;
}

// Splits the path at its last slash; all before the name becomes the root prefix of a new table.
// For "/a/b/c.txt" under "/a", the name starts at 5 and the relative part at 2, moved to 3 past
// the slash, giving "b/c.txt". If the path does not start with the base, the relative path is the
// full path.
ScannedItem ScannedItem::fromScan(QByteArray fullPathBytes, QByteArrayView basePathBytes,
                                  bool isDirectory, bool isHidden, qint64 size,
                                  std::optional<FileTime> modificationTime)
{
    const QByteArrayView full(fullPathBytes);
    const qsizetype nameOffset = full.lastIndexOf('/') + 1;

    qsizetype rel = 0;
    if (full.startsWith(basePathBytes)) {
        rel = basePathBytes.size();
        if (rel < full.size() && full[rel] == '/')
            ++rel;
    }
    const QByteArrayView name = full.sliced(nameOffset);
    // The chunk is as long as the name, so a name too big for the shared chunks still fits.
    QExplicitlySharedDataPointer<ItemTable> table(
        new ItemTable(full.first(nameOffset).toByteArray(), rel, std::uint32_t(name.size())));
    return make(table, ItemTable::rootFolder, name, isDirectory, isHidden, size, modificationTime);
}

// m_open is the stack of folders on the current branch, root at the bottom, and m_openPath is the
// path of the top one without a trailing slash. For base "/a", the prefix is "/a/", relative paths
// start at 3 and the root's path length is 2.
ScannedItem::Builder::Builder(QByteArrayView base)
    : m_base(base.toByteArray())
{
    // Child paths are the folder's path, "/" and the name, the root "/"
    // (and an empty base) giving "/name".
    QByteArray prefix = m_base;
    if (prefix.isEmpty() || !prefix.endsWith('/'))
        prefix.append('/');
    const qsizetype prefixLength = prefix.size();
    m_table = new ItemTable(std::move(prefix), prefixLength, kChunkSize);
    m_open.push_back({ItemTable::rootFolder, prefixLength - 1});
    m_openPath = base.first(prefixLength - 1).toByteArray();
}

// Finds the record's folder by comparing its parent path with the open branch, which is cheap when
// each folder comes just before its contents. A path the shared table cannot take gets a table of
// its own.
ScannedItem ScannedItem::Builder::add(QByteArrayView fullPath, qsizetype nameOffset, bool isDirectory,
                                      bool isHidden, qint64 size,
                                      std::optional<FileTime> modificationTime)
{
    const QByteArrayView prefix(m_table->rootPrefix());
    const QByteArrayView name = fullPath.sliced(nameOffset);
    const qsizetype parentLength = nameOffset - 1;
    // A record of its own: its folders were never seen, only their names.
    const auto alone = [&] {
        const bool below = fullPath.startsWith(prefix) && parentLength > prefix.size();
        const bool hidden = isHidden || (below && hiddenOnTheWay(fullPath.sliced(prefix.size(), parentLength - prefix.size())));
        return fromScan(fullPath.toByteArray(), m_base, isDirectory, hidden, size, modificationTime);
    };
    // The offset check comes first: the prefix holds at least a slash, so past this check
    // parentLength is not negative and can serve as an index.
    if (nameOffset < prefix.size() || fullPath[parentLength] != '/' || !fullPath.startsWith(prefix)
        || name.size() > qsizetype(m_table->chunkSize()) || m_table->nearlyFull())
        return alone();

    // Closes folders deeper than the parent. With "/a/b" open under base "/a", adding "/a/g" gives
    // a parent length of 2, so b with length 4 is dropped and the root remains.
    while (m_open.size() > 1 && m_open.back().pathLength > parentLength)
        m_open.pop_back();
    m_openPath.truncate(m_open.back().pathLength);
    // Equal lengths do not prove the same folder, as with "/a/b" and "/a/c", so the bytes are
    // compared too. An entry directly in the root matches here, which keeps the slice below from
    // getting a negative length.
    if (m_open.back().pathLength != parentLength || fullPath.first(parentLength) != m_openPath) {
        // Not below the current branch: the parent becomes one folder right
        // under the root, its name the whole relative path.
        const QByteArrayView relative = fullPath.sliced(prefix.size(), parentLength - prefix.size());
        if (relative.size() > qsizetype(m_table->chunkSize()))
            return alone();
        const std::uint32_t stored = m_table->storeName(relative);
        const std::uint32_t folder = m_table->addFolder(ItemTable::rootFolder, stored, std::uint32_t(relative.size()),
                                                        validUtf8(relative), hiddenOnTheWay(relative));
        m_open.resize(1);
        m_open.push_back({folder, parentLength});
        m_openPath = fullPath.first(parentLength).toByteArray();
    }

    const std::uint32_t parent = m_open.back().folder;
    const bool hidden = isHidden || m_table->folderHidden(parent);
    ScannedItem item = make(m_table, parent, name, isDirectory, hidden, size, modificationTime);
    if (isDirectory) {
        // The folder's entry reuses the name bytes that make has just stored. The stack and
        // m_openPath must grow together, or the next comparison fails.
        const std::uint32_t folder =
            m_table->addFolder(parent, item.m_name, item.m_nameLength, validUtf8(name), hidden);
        item.m_ownFolder = folder;
        m_open.push_back({folder, fullPath.size()});
        m_openPath.append('/').append(name);
    }
    return item;
}

// Unlike Builder, this keeps no open branch: callers name the folder by its index, starting from
// the root.
ScannedItem::TableBuilder::TableBuilder(QByteArrayView base)
{
    QByteArray prefix = base.toByteArray();
    if (prefix.isEmpty() || !prefix.endsWith('/'))
        prefix.append('/');
    const qsizetype prefixLength = prefix.size();
    m_table = new ItemTable(std::move(prefix), prefixLength, kChunkSize);
}

// Gives no index when the name is longer than a chunk, the table is nearly full or the parent is
// unknown, so check the result before using it as a parent.
std::optional<std::uint32_t> ScannedItem::TableBuilder::addFolder(std::uint32_t parent, QByteArrayView name)
{
    if (name.size() > qsizetype(m_table->chunkSize()) || m_table->nearlyFull() || parent >= m_table->folderCount())
        return std::nullopt;
    const std::uint32_t stored = m_table->storeName(name);
    return m_table->addFolder(parent, stored, std::uint32_t(name.size()), validUtf8(name),
                              isHiddenName(name) || m_table->folderHidden(parent));
}

// Returns an empty record under the same limits as addFolder, and also for a folder, which needs
// addFolderRecord to be tied to its own folder entry.
ScannedItem ScannedItem::TableBuilder::addEntry(std::uint32_t folder, QByteArrayView name, Kind kind, qint64 size,
                                                std::optional<FileTime> modificationTime)
{
    if (name.size() > qsizetype(m_table->chunkSize()) || m_table->nearlyFull() || folder >= m_table->folderCount()
        || kind == Kind::folder)
        return {};
    ScannedItem item = make(m_table, folder, name, false, isHiddenName(name) || m_table->folderHidden(folder), size,
                            modificationTime);
    item.setKind(kind);
    return item;
}

ScannedItem ScannedItem::TableBuilder::addFolderRecord(std::uint32_t folder,
                                                       std::optional<FileTime> modificationTime)
{
    if (folder == ItemTable::rootFolder || folder >= m_table->folderCount())
        return {};
    // The folder's name is stored already: the record shares it.
    const std::uint32_t parent = m_table->parentOf(folder);
    ScannedItem item;
    item.m_table = m_table;
    item.m_folder = parent;
    item.m_name = m_table->folderNameOffset(folder);
    item.m_nameLength = std::uint32_t(m_table->folderName(folder).size());
    item.m_size = 0;
    std::uint8_t flags = IsDirectory;
    if (m_table->folderHidden(folder))
        flags |= IsHidden;
    if (modificationTime) {
        flags |= HasDate;
        item.m_mtimeSeconds = modificationTime->seconds;
        item.m_mtimeNanoseconds = modificationTime->nanoseconds;
    }
    // The folder's flag already covers its parents, so one test is enough.
    if (!m_table->folderValidUtf8(folder))
        flags |= InvalidUtf8;
    item.m_flags = flags;
    item.m_ownFolder = folder;
    return item;
}

// Records that follow each other in one folder reuse the prefix in the buffer and replace just the
// name. The returned view points into that buffer, so the next call invalidates it.
QByteArrayView ScannedItem::PathBuilder::fullPath(const ScannedItem &item)
{
    if (item.m_table != m_table || item.m_folder != m_folder || !m_table) {
        // Sorted lists change folders at nearly every record: neither the
        // table's count nor the buffer's memory is touched for that.
        if (item.m_table != m_table)
            m_table = item.m_table;
        m_folder = item.m_folder;
        m_buffer.truncate(0);
        if (m_table)
            m_table->appendFolderPrefix(m_buffer, m_folder);
        m_prefixLength = m_buffer.size();
    }
    m_buffer.truncate(m_prefixLength);
    m_buffer.append(item.nameBytes());
    return m_buffer;
}

QByteArrayView ScannedItem::PathBuilder::relativePath(const ScannedItem &item)
{
    const QByteArrayView full = fullPath(item);
    return m_table ? full.sliced(std::min(m_table->relativeStart(), full.size())) : full;
}

QByteArray ScannedItem::rawPath() const
{
    if (!m_table)
        return {};
    QByteArray out("", 0);
    m_table->appendFolderPrefix(out, m_folder);
    out.append(nameBytes());
    return out;
}

QByteArray ScannedItem::relativePathBytes() const
{
    QByteArray path = rawPath();
    if (m_table)
        path.remove(0, std::min(m_table->relativeStart(), path.size()));
    return path;
}

ScannedItem ScannedItem::fromPaths(const QString &fullPath, const QString &basePath,
                                   bool isDirectory, bool isHidden, qint64 size,
                                   std::optional<QDateTime> modificationDate)
{
    std::optional<FileTime> time;
    // An invalid date counts as no date.
    if (modificationDate && modificationDate->isValid())
        time = FileTime::fromMSecs(modificationDate->toMSecsSinceEpoch());
    return fromScan(fullPath.toUtf8(), basePath.toUtf8(), isDirectory, isHidden, size, time);
}

QUrl ScannedItem::url() const
{
    return FolderPath::fromBytes(rawPath()).toUrl();
}

QString ScannedItem::name() const
{
    return text::fromUtf8(nameBytes());
}

std::optional<QDateTime> ScannedItem::modificationDate() const
{
    if (!hasModificationDate())
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(modificationTime().toMSecs());
}

QString ScannedItem::fullPath() const
{
    return text::fromUtf8(rawPath());
}

QString ScannedItem::relativePath() const
{
    return text::fromUtf8(relativePathBytes());
}

QString ScannedItem::nameWithoutExtension() const
{
    return text::fromUtf8(nameBytesWithoutExtension());
}

QString ScannedItem::fileExtension() const
{
    return text::fromUtf8(extensionBytes());
}

QString ScannedItem::formattedSize() const
{
    if (isDirectory())
        return formatting::missingMark();
    return formatting::byteCount(m_size);
}

QString ScannedItem::formattedDate() const
{
    if (!hasModificationDate())
        return formatting::missingMark();
    return formatting::shortDateTime(modificationTime());
}

QString ScannedItem::displayName(PathMode pathMode, ExtensionMode extensionMode) const
{
    // Folders keep their whole name, even with a dot in it.
    const bool stripExtension = extensionMode == ExtensionMode::withoutExtension && !isDirectory();
    if (pathMode == PathMode::nameOnly)
        return stripExtension ? nameWithoutExtension() : name();
    if (!stripExtension)
        return fullPath();

    const QByteArray path = rawPath();
    const qsizetype dot = extensionDot();
    // The dot is counted from the start of the name, so it is shifted to where the name begins:
    // "/a/b.txt" gives 8 - 5 + 1 = 4, hence "/a/b".
    const qsizetype end = dot < 0 ? path.size() : path.size() - nameBytes().size() + dot;
    return text::fromUtf8(QByteArrayView(path).first(end));
}

namespace {

// The item must have a table; both callers test that first.
qsizetype relativeStart(const ScannedItem &item, const QByteArray &path)
{
    return std::min(item.table()->relativeStart(), path.size());
}

} // namespace

// Compares the cheap fields first and builds paths last. Records from different tables are equal
// when metadata, path and relative start agree, however their folders are stored.
bool operator==(const ScannedItem &a, const ScannedItem &b)
{
    if (a.m_flags != b.m_flags || a.m_size != b.m_size || a.m_mtimeSeconds != b.m_mtimeSeconds
        || a.m_mtimeNanoseconds != b.m_mtimeNanoseconds)
        return false;
    if (!a.m_table || !b.m_table)
        return !a.m_table && !b.m_table;
    if (a.m_table == b.m_table && a.m_folder == b.m_folder && a.m_name == b.m_name
        && a.m_nameLength == b.m_nameLength)
        return true;
    const QByteArray pathA = a.rawPath();
    const QByteArray pathB = b.rawPath();
    return pathA == pathB && relativeStart(a, pathA) == relativeStart(b, pathB);
}

size_t qHash(const ScannedItem &item, size_t seed) noexcept
{
    const bool hasDate = item.hasModificationDate();
    const QByteArray path = item.rawPath();
    // Folder index and name offset are left out because equal records may differ in them. Flags
    // not hashed here cost only collisions.
    return qHashMulti(seed, path, item.isDirectory(), item.isHidden(), item.m_size, hasDate,
                      hasDate ? item.m_mtimeSeconds : 0, hasDate ? item.m_mtimeNanoseconds : 0,
                      item.m_table ? relativeStart(item, path) : 0);
}

// A million records are held at once: the record must not grow unnoticed.
static_assert(sizeof(void *) != 8 || sizeof(ScannedItem) == 48);
