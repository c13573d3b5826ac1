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

// The full paths of a list of records, or of a listing's records, put
// together once into one block.
class PathTable
{
public:
    PathTable() = default;
    explicit PathTable(const QList<ScannedItem> &items)
        : m_first(items.constData()), m_count(std::size_t(items.size()))
    {
        ScannedItem::PathBuilder paths;
        m_ends.reserve(m_count);
        for (const ScannedItem &item : items)
            add(paths, item);
    }
    // A listing shows some of its records: a record's slot says where its
    // path went, kNone for those not shown.
    explicit PathTable(const ListingView &view)
        : m_first(view.records().constData()), m_count(std::size_t(view.records().size())), m_slot(m_count, kNone)
    {
        ScannedItem::PathBuilder paths;
        m_ends.reserve(std::size_t(view.size()));
        const QList<quint32> &order = view.order();
        for (qsizetype i = 0; i < order.size(); ++i) {
            m_slot[order[i]] = std::uint32_t(i);
            add(paths, view.at(i));
        }
    }
    bool holds(const ScannedItem *item) const
    {
        return m_count > 0 && item >= m_first && item < m_first + m_count
               && (m_slot.empty() || m_slot[std::size_t(item - m_first)] != kNone);
    }
    std::string_view operator[](const ScannedItem *item) const
    {
        const std::size_t record = std::size_t(item - m_first);
        const std::size_t i = m_slot.empty() ? record : m_slot[record];
        const std::size_t begin = i == 0 ? 0 : m_ends[i - 1];
        return {m_bytes.constData() + begin, m_ends[i] - begin};
    }

private:
    static constexpr std::uint32_t kNone = ~std::uint32_t(0);

    void add(ScannedItem::PathBuilder &paths, const ScannedItem &item)
    {
        m_bytes.append(paths.fullPath(item));
        m_ends.push_back(std::size_t(m_bytes.size()));
    }

    const ScannedItem *m_first = nullptr;
    std::size_t m_count = 0;
    std::vector<std::uint32_t> m_slot; // empty: every record, in place
    QByteArray m_bytes;
    std::vector<std::size_t> m_ends;
};

} // namespace

ListingTree ListingTree::build(const ListingView &listed, const QList<ScannedItem> &scanned,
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

    // Records hold no paths of their own: the paths met below are looked
    // up here, the scan's only when the listing leaves folders out.
    const PathTable listedPaths(listed);
    PathTable scannedPaths;
    PathTable drawnPaths;
    auto pathOf = [&](const ScannedItem &item) {
        return listedPaths.holds(&item) ? listedPaths[&item]
            : scannedPaths.holds(&item) ? scannedPaths[&item]
                                        : drawnPaths[&item];
    };

    std::unordered_map<std::string_view, std::int32_t> listedFolders;
    for (qsizetype i = 0; i < listed.size(); ++i) {
        if (listed.at(i).isDirectory())
            listedFolders.emplace(pathOf(listed.at(i)), std::int32_t(i));
    }
    bool complete = true;
    for (const ScannedItem &item : listed) {
        const std::string_view parent = parentOf(pathOf(item));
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
        scannedPaths = PathTable(scanned);
        std::unordered_map<std::string_view, const ScannedItem *> scannedFolders;
        for (const ScannedItem &item : scanned) {
            if (item.isDirectory())
                scannedFolders.emplace(pathOf(item), &item);
        }
        // Folders above listed items that are not listed themselves, and
        // the folders that hold them.
        std::unordered_set<std::string_view> leading;
        std::unordered_set<std::string_view> gaining;
        for (const ScannedItem &item : listed) {
            for (std::string_view parent = parentOf(pathOf(item));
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
            const std::string_view parent = parentOf(pathOf(item));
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
                listedThere.insert(pathOf(item));
            else
                sequence.push_back(&item);
        }
        QList<ScannedItem> regrouped;
        for (const ScannedItem &item : scanned) {
            if (gains(item)) {
                const std::string_view path = pathOf(item);
                if (leading.contains(path) || listedThere.contains(path))
                    regrouped.append(item);
            }
        }
        tree.drawn = FileScanner::filterAndSort(regrouped, ItemTypeFilter::all, VisibilityFilter::all, {},
                                                sortOrder);
        drawnPaths = PathTable(tree.drawn);
        for (const ScannedItem &item : std::as_const(tree.drawn))
            sequence.push_back(&item);
        listedFolders.clear();
        for (std::size_t i = 0; i < sequence.size(); ++i) {
            if (sequence[i]->isDirectory())
                listedFolders.emplace(pathOf(*sequence[i]), std::int32_t(i));
        }
    }

    // Children of each folder in sequence order, by counting: slot 0 is the
    // scanned folder, slot i + 1 the record at i.
    const std::size_t n = sequence.size();
    std::vector<std::int32_t> parentIndex(n);
    std::vector<std::uint32_t> start(n + 2, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const auto found = listedFolders.find(parentOf(pathOf(*sequence[i])));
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
