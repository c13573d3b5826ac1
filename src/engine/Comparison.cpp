#include "Comparison.h"

#include "ChildIndex.h"
#include "DirWalker.h"
#include "FilterSort.h"
#include "Search.h"
#include "Text.h"
#include "formats/FormatWriting.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace comparison {

namespace {

constexpr std::uint8_t kStatusMask = 0x07;
constexpr std::uint8_t kListed = 0x08;
constexpr std::uint8_t kFolded = 0x10;

Status statusOf(std::uint8_t state) { return Status(state & kStatusMask); }

void setStatus(std::uint8_t &state, Status status) { state = std::uint8_t((state & ~kStatusMask) | std::uint8_t(status)); }

RecordState stateFrom(const std::vector<std::uint8_t> &states, const std::vector<qint32> &differences,
                      qsizetype position)
{
    RecordState state;
    if (position < 0 || std::size_t(position) >= states.size())
        return state;
    const std::uint8_t bits = states[std::size_t(position)];
    state.status = statusOf(bits);
    state.listed = bits & kListed;
    state.folded = bits & kFolded;
    state.difference = differences[std::size_t(position)];
    return state;
}

// Paths in the order a tree lists them: "/" before every other byte.
bool pathLess(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const auto [ia, ib] = std::mismatch(a.begin(), a.begin() + n, b.begin());
    if (ia == a.begin() + n)
        return a.size() < b.size();
    const auto x = static_cast<unsigned char>(*ia);
    const auto y = static_cast<unsigned char>(*ib);
    if (x == '/' || y == '/')
        return x == '/';
    return x < y;
}

// The folder above each entry that takes it in: the topmost of an unbroken
// run of folders with the same status above it, or the entry itself.
// Resolved once per entry, remembering the way up.
class Tops
{
public:
    Tops(const std::vector<std::int32_t> &holders, const std::vector<std::uint8_t> &states, Status status)
        : m_holders(holders), m_states(states), m_status(status), m_top(holders.size(), kUnknown)
    {
    }

    std::int32_t of(std::int32_t position)
    {
        std::int32_t at = position;
        while (m_top[std::size_t(at)] == kUnknown) {
            const std::int32_t holder = m_holders[std::size_t(at)];
            const bool takes = holder >= 0 && (m_states[std::size_t(holder)] & kListed)
                               && statusOf(m_states[std::size_t(holder)]) == m_status;
            if (!takes) {
                m_top[std::size_t(at)] = at;
                break;
            }
            m_way.push_back(at);
            at = holder;
            if (m_way.size() > m_holders.size()) // a table that loops: nothing takes it in
                break;
        }
        const std::int32_t top = m_top[std::size_t(at)] == kUnknown ? at : m_top[std::size_t(at)];
        for (const std::int32_t on : m_way)
            m_top[std::size_t(on)] = top;
        m_way.clear();
        return top;
    }

private:
    static constexpr std::int32_t kUnknown = -2;
    const std::vector<std::int32_t> &m_holders;
    const std::vector<std::uint8_t> &m_states;
    Status m_status;
    std::vector<std::int32_t> m_top;
    std::vector<std::int32_t> m_way;
};

// Marks the listed entries of `status` that a folder above them of the same
// status takes in; returns each one's taking folder (itself when none).
std::vector<qint32> foldInto(const std::vector<std::int32_t> &holders, std::vector<std::uint8_t> &states,
                             const QList<quint32> &listed, Status status)
{
    std::vector<qint32> top(states.size(), -1);
    Tops tops(holders, states, status);
    for (const quint32 p : listed) {
        if (statusOf(states[p]) != status)
            continue;
        top[p] = tops.of(std::int32_t(p));
        if (top[p] != qint32(p))
            states[p] |= kFolded;
    }
    return top;
}

// What the taken-in entries add to their folder's difference.
void countInto(std::vector<Difference> &differences, std::vector<qint32> &differenceOf,
               const std::vector<std::uint8_t> &states, const std::vector<qint32> &top, const QList<quint32> &listed,
               const ScannedItem *records)
{
    for (const quint32 p : listed) {
        if (!(states[p] & kFolded))
            continue;
        const qint32 at = differenceOf[std::size_t(top[p])];
        differenceOf[p] = at;
        FolderTotals &totals = differences[std::size_t(at)].beneath;
        if (records[p].isDirectory()) {
            ++totals.folders;
        } else {
            ++totals.files;
            totals.bytes += records[p].size();
        }
    }
}

} // namespace

QByteArray pathOf(const ScannedItem &record)
{
    return record.relativePathBytes();
}

bool sameSecond(qint64 then, const FileTime &now)
{
    if (then == now.seconds)
        return true;
    // Until 1972 some zones' offsets had seconds (local mean time), which a
    // saved offset, to the minute, drops: such a time is read back off by
    // less than a minute, however far the zone of the one comparing is.
    constexpr qint64 lastOffsetWithSeconds = 94694400; // 1973-01-01
    return then < lastOffsetWithSeconds && std::llabs(then - now.seconds) < 60;
}

RecordState Result::stateNow(qsizetype position) const { return stateFrom(m_nowState, m_nowDifference, position); }

RecordState Result::stateThen(qsizetype position) const
{
    return stateFrom(m_thenState, m_thenDifference, position);
}

QByteArray Result::targetNow(const Difference &difference) const
{
    const auto index = qint32(&difference - m_differences.data());
    return m_targetsNow.value(index);
}

Result compare(std::shared_ptr<const Baseline> baseline, const ListingSnapshot &current, bool foldFolders)
{
    Result result;
    result.m_baseline = baseline;
    result.m_current = current;
    const Baseline &saved = *baseline;
    const Scan &now = current.scan();
    const Scan &then = saved.scan();
    const QList<ScannedItem> &nowRecords = now.records();
    const QList<ScannedItem> &thenRecords = then.records();
    const ListingOptions &options = current.options();
    const std::size_t nowCount = std::size_t(nowRecords.size());
    const std::size_t thenCount = std::size_t(thenRecords.size());

    // The saved items the options admit, as the new listing's were.
    ListingView thenListed(thenRecords, listing::filterIndices(thenRecords, options.itemType, options.visibility,
                                                              options.patterns));
    if (!text::trimmed(options.query).isEmpty())
        thenListed = listing::applySearch(thenListed, options.query);

    std::vector<std::uint8_t> &nowState = result.m_nowState;
    std::vector<std::uint8_t> &thenState = result.m_thenState;
    // The saved record each entry of the scan was paired with (same path,
    // or where it moved from); -1 when none.
    std::vector<qint32> partner(nowCount, -1);
    nowState.assign(nowCount, 0);
    thenState.assign(thenCount, 0);
    for (const quint32 position : thenListed.order())
        thenState[position] = kListed;

    const ScannedItem *nowFirst = nowRecords.constData();
    const ScannedItem *thenFirst = thenRecords.constData();

    // Each folder of the walk's table as a folder of the saved listing's.
    const ItemTable *table = nowRecords.isEmpty() ? nullptr : nowRecords.first().table();
    const std::vector<std::uint32_t> savedFolder = table ? saved.foldersOf(*table) : std::vector<std::uint32_t>();
    // Listed in the same order as the saved listing (the same options and
    // sort), the partner of each entry is most often the saved record after
    // the last one found: asked first, before the index.
    qsizetype expected = 0;
    auto partnerOf = [&](const ScannedItem &item) -> qsizetype {
        // A record of a table of its own is found by its path.
        if (item.table() != table || item.folder() >= savedFolder.size())
            return saved.recordAtPath(item.relativePathBytes());
        const std::uint32_t folder = savedFolder[item.folder()];
        const QByteArrayView name = item.nameBytes();
        if (folder == Baseline::noFolder)
            return -1;
        qsizetype found = -1;
        if (expected < qsizetype(thenCount) && thenFirst[expected].folder() == folder
            && thenFirst[expected].nameBytes() == name)
            found = expected;
        else
            found = saved.recordAt(folder, name);
        if (found >= 0)
            expected = found + 1;
        return found;
    };

    // Pairs by path, and what differs of each pair.
    DirWalker::LinkReader links;
    QHash<qint32, QByteArray> targetsOfPosition;
    const QList<quint32> &nowListed = current.view().order();
    QHash<quint32, std::uint8_t> changedBits; // what differs of each changed pair, by new position
    for (const quint32 p : nowListed) {
        std::uint8_t &state = nowState[p];
        state = kListed;
        const ScannedItem &item = nowFirst[p];
        const qsizetype q = partnerOf(item);
        if (q < 0 || !(thenState[std::size_t(q)] & kListed)) {
            setStatus(state, Status::added);
            continue;
        }
        partner[p] = qint32(q);
        const ScannedItem &old = thenFirst[q];
        std::uint8_t differs = 0;
        if (item.kind() != old.kind()) {
            differs |= typeChanged;
        } else {
            if (!item.isDirectory() && item.size() != old.size())
                differs |= sizeChanged;
            if (item.kind() == ScannedItem::Kind::symlink) {
                const QByteArray target = formats::detail::linkTarget(item, links);
                if (target != saved.targetOf(q)) {
                    differs |= targetChanged;
                    targetsOfPosition.insert(qint32(p), target);
                }
            }
        }
        // A folder's own time moves whenever an entry is added to it, removed
        // or renamed: those entries tell what happened, its time adds nothing.
        if (!item.isDirectory()
            && (item.hasModificationDate() != old.hasModificationDate()
                || (item.hasModificationDate() && !sameSecond(old.modificationTime().seconds, item.modificationTime()))))
            differs |= timeChanged;
        setStatus(thenState[std::size_t(q)], differs ? Status::changed : Status::unchanged);
        thenState[std::size_t(q)] |= kListed;
        setStatus(state, differs ? Status::changed : Status::unchanged);
        if (differs)
            changedBits.insert(p, differs);
    }
    // Saved records that nothing was paired with are removed.
    {
        std::vector<bool> paired(thenCount, false);
        for (const quint32 p : nowListed) {
            if (partner[p] >= 0)
                paired[std::size_t(partner[p])] = true;
        }
        for (const quint32 q : thenListed.order()) {
            if (!paired[q])
                setStatus(thenState[q], Status::removed);
        }
    }

    // Moves: one removed and one added entry, no folder, alike in name,
    // kind, size and time, and nothing else alike in all four.
    struct Group
    {
        qint32 removed = -1;
        qint32 added = -1;
        int removedCount = 0;
        int addedCount = 0;
    };
    std::vector<Group> groups;
    ChildIndex groupIndex;
    auto keyHash = [](const ScannedItem &item) {
        return std::uint32_t(qHashMulti(ChildIndex::hashOf(0, item.nameBytes()), item.size(),
                                        item.modificationTime().seconds, int(item.kind())));
    };
    auto alike = [](const ScannedItem &a, const ScannedItem &b) {
        return a.kind() == b.kind() && a.size() == b.size()
               && a.modificationTime().seconds == b.modificationTime().seconds && a.nameBytes() == b.nameBytes();
    };
    auto movable = [](const ScannedItem &item) { return !item.isDirectory() && item.hasModificationDate(); };
    auto groupFor = [&](const ScannedItem &item, bool addIfMissing) -> qsizetype {
        const std::uint32_t hash = keyHash(item);
        const std::uint32_t found = groupIndex.find(hash, [&](std::uint32_t id) {
            const Group &g = groups[id];
            const ScannedItem &member = g.removed >= 0 ? thenFirst[g.removed] : nowFirst[g.added];
            return alike(member, item);
        });
        if (found != ChildIndex::none || !addIfMissing)
            return found == ChildIndex::none ? -1 : qsizetype(found);
        groups.push_back({});
        groupIndex.insert(std::uint32_t(groups.size() - 1), hash);
        return qsizetype(groups.size() - 1);
    };
    for (const quint32 q : thenListed.order()) {
        if (statusOf(thenState[q]) != Status::removed || !movable(thenFirst[q]))
            continue;
        Group &g = groups[std::size_t(groupFor(thenFirst[q], true))];
        g.removed = qint32(q);
        ++g.removedCount;
    }
    if (!groups.empty()) {
        for (const quint32 p : nowListed) {
            if (statusOf(nowState[p]) != Status::added || !movable(nowFirst[p]))
                continue;
            const qsizetype at = groupFor(nowFirst[p], false);
            if (at < 0)
                continue;
            Group &g = groups[std::size_t(at)];
            g.added = qint32(p);
            ++g.addedCount;
        }
        for (const Group &g : groups) {
            if (g.removedCount != 1 || g.addedCount != 1)
                continue;
            setStatus(nowState[std::size_t(g.added)], Status::moved);
            setStatus(thenState[std::size_t(g.removed)], Status::moved);
            partner[std::size_t(g.added)] = g.removed;
        }
    }
    groups = {};
    groupIndex = {};

    // Folders added or removed as a whole take in what lies beneath them.
    std::vector<qint32> &nowDifference = result.m_nowDifference;
    std::vector<qint32> &thenDifference = result.m_thenDifference;
    nowDifference.assign(nowCount, -1);
    thenDifference.assign(thenCount, -1);
    std::vector<Difference> &differences = result.m_differences;
    std::vector<qint32> nowTop;
    std::vector<qint32> thenTop;
    if (foldFolders) {
        nowTop = foldInto(now.holders(), nowState, nowListed, Status::added);
        thenTop = foldInto(then.holders(), thenState, thenListed.order(), Status::removed);
    }

    // The differences, each once, then in order of their paths.
    auto add = [&](Difference difference) {
        differences.push_back(difference);
        return qint32(differences.size() - 1);
    };
    for (const quint32 p : nowListed) {
        const Status status = statusOf(nowState[p]);
        if (status == Status::unchanged || (nowState[p] & kFolded))
            continue;
        Difference difference;
        difference.status = status;
        difference.now = qint32(p);
        if (status == Status::changed) {
            difference.changes = changedBits.value(p);
            difference.then = partner[p];
        } else if (status == Status::moved) {
            difference.then = partner[p];
        } else {
            difference.wholeFolder = foldFolders && nowFirst[p].isDirectory();
        }
        nowDifference[p] = add(difference);
        if (difference.then >= 0)
            thenDifference[std::size_t(difference.then)] = nowDifference[p];
    }
    for (const quint32 q : thenListed.order()) {
        if (statusOf(thenState[q]) != Status::removed || (thenState[q] & kFolded))
            continue;
        Difference difference;
        difference.status = Status::removed;
        difference.then = qint32(q);
        difference.wholeFolder = foldFolders && thenFirst[q].isDirectory();
        thenDifference[q] = add(difference);
    }
    if (foldFolders) {
        countInto(differences, nowDifference, nowState, nowTop, nowListed, nowFirst);
        countInto(differences, thenDifference, thenState, thenTop, thenListed.order(), thenFirst);
    }

    // Sorted by path: each difference's path once, in one buffer.
    QByteArray paths;
    std::vector<std::pair<qsizetype, qsizetype>> spans(differences.size());
    {
        ScannedItem::PathBuilder nowPaths, thenPaths;
        for (std::size_t i = 0; i < differences.size(); ++i) {
            const Difference &d = differences[i];
            const QByteArrayView path = d.then >= 0 && d.status != Status::changed
                ? thenPaths.relativePath(thenFirst[d.then])
                : nowPaths.relativePath(nowFirst[d.now]);
            spans[i] = {paths.size(), path.size()};
            paths.append(path);
        }
    }
    std::vector<qint32> order(differences.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = qint32(i);
    const char *base = paths.constData();
    std::stable_sort(order.begin(), order.end(), [&](qint32 a, qint32 b) {
        return pathLess(QByteArrayView(base + spans[std::size_t(a)].first, spans[std::size_t(a)].second),
                        QByteArrayView(base + spans[std::size_t(b)].first, spans[std::size_t(b)].second));
    });
    std::vector<qint32> newIndex(differences.size());
    std::vector<Difference> sorted;
    sorted.reserve(differences.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        newIndex[std::size_t(order[i])] = qint32(i);
        sorted.push_back(differences[std::size_t(order[i])]);
    }
    differences = std::move(sorted);
    for (qint32 &at : nowDifference) {
        if (at >= 0)
            at = newIndex[std::size_t(at)];
    }
    for (qint32 &at : thenDifference) {
        if (at >= 0)
            at = newIndex[std::size_t(at)];
    }
    for (auto it = targetsOfPosition.cbegin(); it != targetsOfPosition.cend(); ++it)
        result.m_targetsNow.insert(nowDifference[std::size_t(it.key())], it.value());

    Counts &counts = result.m_counts;
    for (const Difference &d : differences) {
        switch (d.status) {
        case Status::added: ++counts.added; break;
        case Status::removed: ++counts.removed; break;
        case Status::changed: ++counts.changed; break;
        case Status::moved: ++counts.moved; break;
        case Status::unchanged: break;
        }
    }
    return result;
}

} // namespace comparison
