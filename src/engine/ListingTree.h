#pragma once

// A listing arranged as the folder's tree: each folder's listed items below
// it, in the listing's order, and the folders that lead to a listed item
// drawn even when they are not listed themselves (files only, a search, a
// hidden file in a visible folder).

#include "Enums.h"
#include "ListingView.h"
#include "ScannedItem.h"

#include <QList>

class Scan;

#include <cstdint>
#include <vector>

struct ListingTree
{
    // Depth first, each folder before its contents.
    std::vector<const ScannedItem *> nodes;
    std::vector<std::int32_t> parent; // index into nodes; -1 for the scanned folder
    std::vector<std::uint32_t> depth; // 1 for the scanned folder's own entries
    std::vector<bool> last;           // the last entry of its folder
    qint64 folders = 0;
    qint64 files = 0;
    // The entries of the folders that gain a leading folder (it and their
    // listed entries), sorted again; nodes point into `listed` or here.
    QList<ScannedItem> drawn;

    // `listed` shows records of `scan` (where the leading folders come
    // from). The nodes point into those records or the tree itself: they
    // must outlive the tree, and the tree is moved, never copied.
    static ListingTree build(const ListingView &listed, const Scan &scan, SortOrder sortOrder);
};
