#include "ListingTree.h"

#include "FilterSort.h"
#include "Scan.h"

#include <algorithm>

ListingTree ListingTree::build(const ListingView &listed, const Scan &scan, SortOrder sortOrder)
{
    ListingTree tree;
    // Folders are known by their position among the scanned records, each
    // record's folder by the scan's folder table: no path is put together.
    const QList<ScannedItem> &scanned = scan.records();
    Q_ASSERT(listed.records().constData() == scanned.constData());
    const std::vector<std::int32_t> &up = scan.holders();
    const std::size_t scannedCount = std::size_t(scanned.size());
    const std::size_t listedCount = std::size_t(listed.size());
    std::vector<std::int32_t> position(listedCount);
    std::vector<std::int32_t> holder(listedCount);
    const quint32 *order = listed.order().constData();
    for (std::size_t i = 0; i < listedCount; ++i) {
        position[i] = std::int32_t(order[i]);
        holder[i] = up[order[i]];
    }

    // Each scanned folder's place in the sequence below, when it has one.
    std::vector<std::int32_t> placed(scannedCount, -1);
    for (std::size_t i = 0; i < listedCount; ++i) {
        const std::int32_t p = position[i];
        if (p >= 0 && listed.at(qsizetype(i)).isDirectory() && placed[std::size_t(p)] < 0)
            placed[std::size_t(p)] = std::int32_t(i);
    }
    const bool complete = std::all_of(holder.begin(), holder.end(),
                                      [&placed](std::int32_t h) { return h < 0 || placed[std::size_t(h)] >= 0; });

    // The records in an order where each folder's entries follow each
    // other as the tree shows them: the listing's own, except for the
    // folders that gain a leading folder, whose entries are sorted again.
    // Beside each, its own and its folder's scanned positions.
    std::vector<const ScannedItem *> sequence;
    std::vector<std::int32_t> sequencePosition;
    std::vector<std::int32_t> sequenceHolder;
    sequence.reserve(listedCount);
    if (complete) {
        for (std::size_t i = 0; i < listedCount; ++i)
            sequence.push_back(&listed.at(qsizetype(i)));
        sequenceHolder = std::move(holder);
    } else {
        // Folders above listed items that are not listed themselves, and
        // the folders that hold them (the scanned folder apart).
        std::vector<bool> leading(scannedCount, false);
        std::vector<bool> gaining(scannedCount, false);
        bool rootGains = false;
        for (std::size_t i = 0; i < listedCount; ++i) {
            for (std::int32_t p = holder[i]; p >= 0 && placed[std::size_t(p)] < 0 && !leading[std::size_t(p)];
                 p = up[std::size_t(p)]) {
                leading[std::size_t(p)] = true;
                const std::int32_t above = up[std::size_t(p)];
                if (above < 0)
                    rootGains = true;
                else
                    gaining[std::size_t(above)] = true;
            }
        }
        auto gains = [&](std::int32_t h) { return h < 0 ? rootGains : bool(gaining[std::size_t(h)]); };
        // Their entries, in scan order so that ties keep the order the
        // listing gave them, then in the chosen order.
        std::vector<bool> listedThere(scannedCount, false);
        for (std::size_t i = 0; i < listedCount; ++i) {
            if (gains(holder[i])) {
                if (position[i] >= 0)
                    listedThere[std::size_t(position[i])] = true;
            } else {
                sequence.push_back(&listed.at(qsizetype(i)));
                sequencePosition.push_back(position[i]);
                sequenceHolder.push_back(holder[i]);
            }
        }
        QList<quint32> regrouped;
        for (std::size_t p = 0; p < scannedCount; ++p) {
            if (gains(up[p]) && (leading[p] || listedThere[p]))
                regrouped.append(quint32(p));
        }
        const QList<quint32> drawnOrder = listing::sortIndices(scanned, regrouped, sortOrder, &scan.nameRanks());
        tree.drawn.reserve(drawnOrder.size());
        for (const quint32 p : drawnOrder) {
            tree.drawn.append(scanned[p]);
            sequencePosition.push_back(std::int32_t(p));
            sequenceHolder.push_back(up[p]);
        }
        for (const ScannedItem &item : std::as_const(tree.drawn))
            sequence.push_back(&item);
        std::fill(placed.begin(), placed.end(), -1);
        for (std::size_t i = 0; i < sequence.size(); ++i) {
            const std::int32_t p = sequencePosition[i];
            if (p >= 0 && sequence[i]->isDirectory() && placed[std::size_t(p)] < 0)
                placed[std::size_t(p)] = std::int32_t(i);
        }
    }

    // Children of each folder in sequence order, by counting: slot 0 is the
    // scanned folder, slot i + 1 the record at i.
    const std::size_t n = sequence.size();
    std::vector<std::int32_t> parentIndex(n);
    std::vector<std::uint32_t> start(n + 2, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t h = sequenceHolder[i];
        parentIndex[i] = h < 0 ? -1 : placed[std::size_t(h)];
        ++start[std::size_t(parentIndex[i] + 1) + 1];
    }
    for (std::size_t slot = 1; slot < start.size(); ++slot)
        start[slot] += start[slot - 1];
    std::vector<std::uint32_t> children(n);
    {
        std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
        for (std::size_t i = 0; i < n; ++i)
            children[next[std::size_t(parentIndex[i] + 1)]++] = std::uint32_t(i);
    }

    tree.nodes.reserve(n);
    tree.parent.reserve(n);
    tree.depth.reserve(n);
    tree.last.reserve(n);
    struct Frame
    {
        std::int32_t node;  // its index in `tree.nodes`, -1 for the root
        std::uint32_t next; // position in `children`
        std::uint32_t end;
    };
    std::vector<Frame> stack{{-1, start[0], start[1]}};
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (top.next == top.end) {
            stack.pop_back();
            continue;
        }
        const std::uint32_t record = children[top.next++];
        const ScannedItem &item = *sequence[record];
        const auto node = std::int32_t(tree.nodes.size());
        tree.nodes.push_back(&item);
        tree.parent.push_back(top.node);
        tree.depth.push_back(std::uint32_t(stack.size()));
        tree.last.push_back(top.next == top.end);
        if (item.isDirectory()) {
            ++tree.folders;
            const std::size_t slot = record + 1;
            if (start[slot] != start[slot + 1])
                stack.push_back({node, start[slot], start[slot + 1]});
        } else {
            ++tree.files;
        }
    }
    return tree;
}
