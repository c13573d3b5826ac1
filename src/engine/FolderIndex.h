#pragma once

// Where each record of a scan lies in the scan's tree, as positions in its
// list of records: the folder record that holds it, or none for the scanned
// folder's own entries. Read from the folder table the records share, in
// one linear pass, so that a chain of thousands of folders costs no more
// than as many siblings; no path is put together.
//
// Records that do not share one walk's table (made one by one, as tests and
// tools do) are placed by their paths instead, the same answers at a cost
// that only such small lists can afford.

#include "ScannedItem.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <vector>

class FolderIndex
{
public:
    static constexpr std::int32_t none = -1;

    FolderIndex() = default;
    explicit FolderIndex(const QList<ScannedItem> &records);

    // The position of the folder record holding `item` (a record of the
    // list or a copy of one); none when it lies in the scanned folder or its
    // folder is no record of the list.
    std::int32_t holderOf(const ScannedItem &item) const;
    // The position of the folder record `folder` (or of the record it is a
    // copy of); none when it is no folder of the list.
    std::int32_t positionOf(const ScannedItem &folder) const;

    // holderOf() of every record, in list order.
    std::vector<std::int32_t> holders(const QList<ScannedItem> &records) const;

private:
    struct Named
    {
        std::size_t begin;
        std::size_t length;
        std::int32_t position;
    };
    std::int32_t byPath(QByteArrayView path) const;

    // Every record in one walk's table: the folder record of each of its
    // folders, by the folder's index.
    ScannedItem m_anchor; // keeps the table, whose address is the key
    std::vector<std::int32_t> m_recordOfFolder;
    bool m_byTable = true;
    // Otherwise the folder records' paths, sorted, first record first among
    // equal paths.
    QByteArray m_paths;
    std::vector<Named> m_sorted;
};
