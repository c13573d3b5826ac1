#include "ListingTree.h"

#include "FileScanner.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

std::string_view viewOf(QByteArrayView bytes)
{
    return {bytes.data(), std::size_t(bytes.size())};
}

std::string_view parentOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

} // namespace

ListingTree ListingTree::build(const QList<ScannedItem> &listed, const QList<ScannedItem> &scanned,
                               QByteArrayView folder, SortOrder sortOrder)
{
    ListingTree tree;
    // Records' paths are the folder's path, "/", name; the root's own path
    // "/" gives children "/name", whose parent cuts to "".
    std::string_view root = viewOf(folder);
    while (root.size() > 1 && root.back() == '/')
        root.remove_suffix(1);
    if (root == "/")
        root = {};

    std::unordered_map<std::string_view, std::int32_t> listedFolders;
    for (qsizetype i = 0; i < listed.size(); ++i) {
        if (listed[i].isDirectory())
            listedFolders.emplace(viewOf(listed[i].rawPath()), std::int32_t(i));
    }
    bool complete = true;
    for (const ScannedItem &item : listed) {
        const std::string_view parent = parentOf(viewOf(item.rawPath()));
        if (parent != root && !listedFolders.contains(parent)) {
            complete = false;
            break;
        }
    }

    // The records in an order where each folder's entries follow each
    // other as the tree shows them: the listing's own, except for the
    // folders that gain a leading folder, whose entries are sorted again.
    std::vector<const ScannedItem *> sequence;
    sequence.reserve(std::size_t(listed.size()));
    if (complete) {
        for (const ScannedItem &item : listed)
            sequence.push_back(&item);
    } else {
        std::unordered_map<std::string_view, const ScannedItem *> scannedFolders;
        for (const ScannedItem &item : scanned) {
            if (item.isDirectory())
                scannedFolders.emplace(viewOf(item.rawPath()), &item);
        }
        // Folders above listed items that are not listed themselves, and
        // the folders that hold them.
        std::unordered_set<std::string_view> leading;
        std::unordered_set<std::string_view> gaining;
        for (const ScannedItem &item : listed) {
            for (std::string_view parent = parentOf(viewOf(item.rawPath()));
                 parent != root && parent.size() > root.size() && !listedFolders.contains(parent)
                 && !leading.contains(parent);
                 parent = parentOf(parent)) {
                if (!scannedFolders.contains(parent))
                    break;
                leading.insert(parent);
                gaining.insert(parentOf(parent));
            }
        }
        // Siblings follow each other in both lists: a folder is looked up
        // only when it changes.
        std::string_view lastParent;
        bool lastGains = false, haveLast = false;
        auto gains = [&](const ScannedItem &item) {
            const std::string_view parent = parentOf(viewOf(item.rawPath()));
            if (!haveLast || parent != lastParent) {
                lastGains = gaining.contains(parent);
                lastParent = parent;
                haveLast = true;
            }
            return lastGains;
        };
        // Their entries, in scan order so that ties keep the order the
        // listing gave them, then in the chosen order.
        std::unordered_set<std::string_view> listedThere;
        for (const ScannedItem &item : listed) {
            if (gains(item))
                listedThere.insert(viewOf(item.rawPath()));
            else
                sequence.push_back(&item);
        }
        QList<ScannedItem> regrouped;
        for (const ScannedItem &item : scanned) {
            if (gains(item)) {
                const std::string_view path = viewOf(item.rawPath());
                if (leading.contains(path) || listedThere.contains(path))
                    regrouped.append(item);
            }
        }
        tree.drawn = FileScanner::filterAndSort(regrouped, ItemTypeFilter::all, VisibilityFilter::all, {},
                                                sortOrder);
        for (const ScannedItem &item : std::as_const(tree.drawn))
            sequence.push_back(&item);
        listedFolders.clear();
        for (std::size_t i = 0; i < sequence.size(); ++i) {
            if (sequence[i]->isDirectory())
                listedFolders.emplace(viewOf(sequence[i]->rawPath()), std::int32_t(i));
        }
    }

    // Children of each folder in sequence order, by counting: slot 0 is the
    // scanned folder, slot i + 1 the record at i.
    const std::size_t n = sequence.size();
    std::vector<std::int32_t> parentIndex(n);
    std::vector<std::uint32_t> start(n + 2, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const auto found = listedFolders.find(parentOf(viewOf(sequence[i]->rawPath())));
        parentIndex[i] = found == listedFolders.end() ? -1 : found->second;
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
