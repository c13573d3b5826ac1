#pragma once

// What lies beneath each folder of a scan: counted once per scan, in a few
// linear passes, so that every view and export can show a folder's totals
// without walking its contents again.

#include "FolderIndex.h"
#include "ScannedItem.h"

#include <QList>

#include <cstdint>
#include <vector>

class Scan;

struct FolderTotals
{
    qint64 files = 0;   // every entry that is not a folder (links and others too)
    qint64 folders = 0;
    qint64 bytes = 0;   // sizes of those files
    friend bool operator==(const FolderTotals &, const FolderTotals &) = default;
};

class ScanTotals
{
public:
    ScanTotals() = default;

    // The totals of every folder of `scan` and of the scanned folder
    // itself, counting the records at `counted` (positions into its
    // records, in any order): each counts towards every folder above it.
    // The listing pipeline counts what passes the visibility, the rules and
    // the .gitignore decisions, whatever the item type and the search show.
    static ScanTotals count(const Scan &scan, const QList<quint32> &counted);

    // Everything counted beneath the scanned folder.
    const FolderTotals &grand() const { return m_grand; }

    // The totals of the folder at position `index` of the scan's records;
    // null when that record is no folder or out of range.
    const FolderTotals *atRecord(qsizetype index) const
    {
        if (index < 0 || std::size_t(index) >= m_slotOfRecord.size() || m_slotOfRecord[std::size_t(index)] == noSlot)
            return nullptr;
        return &m_folders[m_slotOfRecord[std::size_t(index)]];
    }

    // The totals of `folder`, one of the scan's records or a copy of one;
    // null when it is none of them.
    const FolderTotals *of(const ScannedItem &folder) const { return atRecord(m_index.positionOf(folder)); }

    qsizetype folderCount() const { return qsizetype(m_folders.size()); }

private:
    static constexpr std::uint32_t noSlot = ~std::uint32_t(0);

    FolderIndex m_index;
    std::vector<std::uint32_t> m_slotOfRecord; // per record: its folder slot or noSlot
    std::vector<FolderTotals> m_folders;       // per folder, in record order
    FolderTotals m_grand;
};
