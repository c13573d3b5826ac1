#include "Totals.h"

#include "PatternMatcher.h"

#include <algorithm>

namespace {

std::string_view viewOf(QByteArrayView bytes)
{
    return {bytes.data(), std::size_t(bytes.size())};
}

// The path of the folder holding `item`: its own path without "/name".
QByteArrayView parentPath(const ScannedItem &item, ScannedItem::PathBuilder &paths)
{
    const QByteArrayView path = paths.fullPath(item);
    const qsizetype cut = path.size() - item.nameBytes().size() - 1;
    return path.first(std::max<qsizetype>(cut, 0));
}

void add(FolderTotals &to, const FolderTotals &from)
{
    to.files += from.files;
    to.folders += from.folders;
    to.bytes += from.bytes;
}

} // namespace

const FolderTotals *ScanTotals::forPath(QByteArrayView rawPath) const
{
    const auto found = m_byPath.find(viewOf(rawPath));
    return found == m_byPath.end() ? nullptr : &m_folders[found->second];
}

ScanTotals ScanTotals::compute(const QList<ScannedItem> &items, VisibilityFilter visibility,
                               const QList<ExclusionItem> &exclusions,
                               const std::vector<bool> &leftOut)
{
    ScanTotals totals;
    const std::size_t n = std::size_t(items.size());
    totals.m_slotOfRecord.assign(n, noSlot);
    for (std::size_t i = 0; i < n; ++i) {
        const ScannedItem &item = items[qsizetype(i)];
        if (!item.isDirectory())
            continue;
        const auto slot = std::uint32_t(totals.m_folders.size());
        totals.m_slotOfRecord[i] = slot;
        totals.m_folders.emplace_back();
        totals.m_paths.push_back(item.rawPath());
        totals.m_byPath.emplace(viewOf(totals.m_paths.back()), slot);
    }

    // Siblings follow each other in a scan, so the folder lookup is only
    // made when the folder changes. Anything whose folder is no record lies
    // directly in the scanned folder.
    ScannedItem::PathBuilder paths;
    QByteArray lastParent;
    std::uint32_t lastSlot = noSlot;
    bool haveLast = false;
    auto slotOfParent = [&](const ScannedItem &item) {
        const QByteArrayView parent = parentPath(item, paths);
        if (!haveLast || parent != lastParent) {
            const auto found = totals.m_byPath.find(viewOf(parent));
            lastSlot = found == totals.m_byPath.end() ? noSlot : found->second;
            lastParent = parent.toByteArray();
            haveLast = true;
        }
        return lastSlot;
    };

    // First what each folder holds directly...
    for (const ScannedItem *item :
         engine_detail::keptRecords(items, ItemTypeFilter::all, visibility, exclusions, leftOut)) {
        const std::uint32_t slot = slotOfParent(*item);
        FolderTotals &to = slot == noSlot ? totals.m_grand : totals.m_folders[slot];
        if (item->isDirectory()) {
            ++to.folders;
        } else {
            ++to.files;
            to.bytes += item->size();
        }
    }

    // ...then handed up, deepest first. A walk lists each folder before its
    // contents, so its slot order already puts parents first; records in
    // another order are put in order of depth first.
    const std::size_t folders = totals.m_folders.size();
    std::vector<std::uint32_t> parentSlot(folders);
    bool parentsFirst = true;
    haveLast = false;
    for (std::size_t i = 0, slot = 0; i < n; ++i) {
        if (totals.m_slotOfRecord[i] == noSlot)
            continue;
        parentSlot[slot] = slotOfParent(items[qsizetype(i)]);
        parentsFirst = parentsFirst && (parentSlot[slot] == noSlot || parentSlot[slot] < slot);
        ++slot;
    }
    std::vector<std::uint32_t> order(folders);
    for (std::size_t slot = 0; slot < folders; ++slot)
        order[slot] = std::uint32_t(slot);
    if (!parentsFirst) {
        std::vector<std::uint32_t> depth(folders, 0);
        for (std::size_t slot = 0; slot < folders; ++slot) {
            const QByteArrayView path(totals.m_paths[slot]);
            depth[slot] = std::uint32_t(std::count(path.begin(), path.end(), '/'));
        }
        std::stable_sort(order.begin(), order.end(),
                         [&depth](std::uint32_t a, std::uint32_t b) { return depth[a] < depth[b]; });
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const std::uint32_t parent = parentSlot[*it];
        add(parent == noSlot ? totals.m_grand : totals.m_folders[parent], totals.m_folders[*it]);
    }
    return totals;
}
