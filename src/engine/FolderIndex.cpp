/*
 * Finds the folder record that holds a given record, as a position in the list the index was built
 * from. The constructor picks one of two modes and the lookups branch on m_byTable. When the
 * records share one table, an array indexed by folder number answers directly; otherwise the
 * folder paths are joined in one buffer and found by binary search. Positions stay meaningful only
 * while that list keeps its order.
 */
#include "FolderIndex.h"

#include <algorithm>

FolderIndex::FolderIndex(const QList<ScannedItem> &records)
{
    // An empty list leaves m_byTable true and m_anchor null, so the lookups return none.
    if (records.isEmpty())
        return;
    const ItemTable *table = records.first().table();
    // A single folder record without a folder number sends the whole list to path mode, as it
    // would have no slot in m_recordOfFolder.
    m_byTable = table && std::all_of(records.begin(), records.end(), [table](const ScannedItem &item) {
        return item.table() == table && (!item.isDirectory() || item.ownFolder() != ScannedItem::noFolder);
    });
    if (m_byTable) {
        m_anchor = records.first();
        m_recordOfFolder.assign(table->folderCount(), none);
        for (qsizetype i = 0; i < records.size(); ++i) {
            const ScannedItem &item = records[i];
            // The first of several records for one folder keeps the slot, as the stable sort and
            // lower_bound ensure in path mode.
            if (item.isDirectory() && m_recordOfFolder[item.ownFolder()] == none)
                m_recordOfFolder[item.ownFolder()] = std::int32_t(i);
        }
        return;
    }

    ScannedItem::PathBuilder paths;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (!records[i].isDirectory())
            continue;
        const QByteArrayView path = paths.fullPath(records[i]);
        // Offsets rather than pointers, because a later append may move the buffer.
        m_sorted.push_back({std::size_t(m_paths.size()), std::size_t(path.size()), std::int32_t(i)});
        m_paths.append(path);
    }
    const char *bytes = m_paths.constData();
    std::stable_sort(m_sorted.begin(), m_sorted.end(), [bytes](const Named &a, const Named &b) {
        return QByteArrayView(bytes + a.begin, qsizetype(a.length)) < QByteArrayView(bytes + b.begin, qsizetype(b.length));
    });
}

std::int32_t FolderIndex::byPath(QByteArrayView path) const
{
    const char *bytes = m_paths.constData();
    const auto found = std::lower_bound(m_sorted.begin(), m_sorted.end(), path, [bytes](const Named &a, QByteArrayView key) {
        return QByteArrayView(bytes + a.begin, qsizetype(a.length)) < key;
    });
    if (found == m_sorted.end() || QByteArrayView(bytes + found->begin, qsizetype(found->length)) != path)
        return none;
    return found->position;
}

std::int32_t FolderIndex::holderOf(const ScannedItem &item) const
{
    if (m_byTable) {
        if (m_anchor.isNull() || item.table() != m_anchor.table() || item.folder() >= m_recordOfFolder.size())
            return none;
        return m_recordOfFolder[item.folder()];
    }
    if (item.isNull())
        return none;
    const QByteArray path = item.rawPath();
    // Drops the name and the slash before it: "/a/b/c.txt" gives 10 - 5 - 1 = 4, so "/a/b" is
    // looked up; "/x" gives 0, hence none.
    const qsizetype cut = path.size() - item.nameBytes().size() - 1;
    return cut <= 0 ? none : byPath(QByteArrayView(path).first(cut));
}

std::int32_t FolderIndex::positionOf(const ScannedItem &folder) const
{
    if (!folder.isDirectory())
        return none;
    if (m_byTable) {
        if (m_anchor.isNull() || folder.table() != m_anchor.table() || folder.ownFolder() >= m_recordOfFolder.size())
            return none;
        return m_recordOfFolder[folder.ownFolder()];
    }
    return byPath(folder.rawPath());
}

std::vector<std::int32_t> FolderIndex::holders(const QList<ScannedItem> &records) const
{
    std::vector<std::int32_t> out(std::size_t(records.size()), none);
    if (m_byTable) {
        const ItemTable *table = m_anchor.table();
        const std::size_t folders = m_recordOfFolder.size();
        for (qsizetype i = 0; i < records.size(); ++i) {
            const ScannedItem &item = records[i];
            if (item.table() == table && table && item.folder() < folders)
                out[std::size_t(i)] = m_recordOfFolder[item.folder()];
        }
        return out;
    }
    for (qsizetype i = 0; i < records.size(); ++i)
        out[std::size_t(i)] = holderOf(records[i]);
    return out;
}
