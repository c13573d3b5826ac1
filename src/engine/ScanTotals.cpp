/*
 * Counts files, folders and bytes beneath every folder of a scan without recursion. Each counted
 * record is first added to the folder that directly holds it, then each folder's sums are added to
 * its own holder, deepest folders first. Records map to compact folder slots, so the sums take
 * space only for folders.
 */
#include "ScanTotals.h"

#include "Scan.h"

#include <algorithm>

namespace {

void add(FolderTotals &to, const FolderTotals &from)
{
    to.files += from.files;
    to.folders += from.folders;
    to.bytes += from.bytes;
}

} // namespace

ScanTotals ScanTotals::count(const Scan &scan, const QList<quint32> &counted)
{
    ScanTotals totals;
    const QList<ScannedItem> &items = scan.records();
    totals.m_index = scan.folders();
    const std::size_t n = std::size_t(items.size());
    const std::vector<std::int32_t> &holders = scan.holders();
    // Slots number the folders in record order: for folder, file, folder, the records get 0,
    // noSlot, 1 and positionOfSlot becomes {0, 2}.
    totals.m_slotOfRecord.assign(n, noSlot);
    std::vector<std::int32_t> positionOfSlot;
    for (std::size_t i = 0; i < n; ++i) {
        if (!items[qsizetype(i)].isDirectory())
            continue;
        totals.m_slotOfRecord[i] = std::uint32_t(positionOfSlot.size());
        positionOfSlot.push_back(std::int32_t(i));
    }
    totals.m_folders.assign(positionOfSlot.size(), FolderTotals{});
    // A negative holder marks an entry of the scanned folder itself, which goes straight to the
    // grand total. Any other holder must be a folder record, since only those have a slot.
    auto holding = [&](std::int32_t holder) -> FolderTotals & {
        return holder < 0 ? totals.m_grand : totals.m_folders[totals.m_slotOfRecord[std::size_t(holder)]];
    };

    // First what each folder holds directly...
    const ScannedItem *records = items.constData();
    for (const quint32 position : counted) {
        if (scan.isGone(position))
            continue;
        const ScannedItem &item = records[position];
        FolderTotals &to = holding(holders[position]);
        if (item.isDirectory()) {
            ++to.folders;
        } else {
            ++to.files;
            to.bytes += item.size();
        }
    }

    // ...then handed up, deepest first. A walk lists each folder before its
    // contents, so the record order already puts parents first; records in
    // another order are put in order of depth first.
    const std::size_t folders = positionOfSlot.size();
    bool parentsFirst = true;
    for (std::size_t slot = 0; slot < folders && parentsFirst; ++slot)
        parentsFirst = holders[std::size_t(positionOfSlot[slot])] < positionOfSlot[slot];
    std::vector<std::uint32_t> order(folders);
    for (std::size_t slot = 0; slot < folders; ++slot)
        order[slot] = std::uint32_t(slot);
    if (!parentsFirst) {
        // Depths from the holders, each folder's found once: up to the
        // nearest folder already known, then down again.
        constexpr std::uint32_t unknown = ~std::uint32_t(0);
        std::vector<std::uint32_t> depth(folders, unknown);
        std::vector<std::uint32_t> way;
        for (std::size_t slot = 0; slot < folders; ++slot) {
            std::uint32_t at = std::uint32_t(slot);
            std::uint32_t known = 0;
            while (depth[at] == unknown) {
                way.push_back(at);
                const std::int32_t holder = holders[std::size_t(positionOfSlot[at])];
                // A chain of distinct folders is never longer than their number, so a longer way
                // means the holders form a loop, and the climb ends.
                if (holder < 0 || way.size() > folders)
                    break;
                at = totals.m_slotOfRecord[std::size_t(holder)];
            }
            if (depth[at] != unknown)
                known = depth[at];
            // The way runs upwards, so it is numbered from its far end: with "a" known at depth 1,
            // climbing from "a/b/c" gives "b" 2 and "c" 3.
            for (auto it = way.rbegin(); it != way.rend(); ++it)
                depth[*it] = ++known;
            way.clear();
        }
        std::stable_sort(order.begin(), order.end(),
                         [&depth](std::uint32_t a, std::uint32_t b) { return depth[a] < depth[b]; });
    }
    // A folder's sums must be complete before they are passed on. If "a" holds one file and "a/b"
    // two, "b" makes "a" three files and one folder, then "a" makes the grand total three files
    // and two folders.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        add(holding(holders[std::size_t(positionOfSlot[*it])]), totals.m_folders[*it]);
    return totals;
}
