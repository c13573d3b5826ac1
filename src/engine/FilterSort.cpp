#include "FilterSort.h"
#include "ListingOptions.h"
#include "ListingView.h"
#include "PatternMatcher.h"

#include "Text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Prefetch.h"

namespace {

// Natural-order keys of the records being sorted, as order-preserving bytes
// in one buffer (see text::appendNaturalKeyBytes), with the first sixteen
// bytes of each key copied into its sort entry: ASCII names mostly differ
// within those, so most comparisons never leave the entry array.
struct NameEntry
{
    std::uint64_t prefix0;   // key bytes 0-7, big-endian, zero-padded
    std::uint64_t prefix1;   // key bytes 8-15
    std::uint32_t keyOffset;
    std::uint32_t keyLength;
    std::uint32_t group;     // smaller first (folders first when asked)
    std::uint32_t index;     // the record's position, in scan order: the last tie-break
};

constexpr std::size_t prefixBytes = 16;

std::uint64_t bigEndianAt(const char *key, std::size_t length, std::size_t from)
{
    std::uint64_t packed = 0;
    for (std::size_t i = from; i < from + 8; ++i)
        packed = (packed << 8) | (i < length ? static_cast<unsigned char>(key[i]) : 0u);
    return packed;
}

// Natural keys of records, written one after the other into one buffer.
class NaturalKeys
{
public:
    explicit NaturalKeys(std::size_t records) { m_bytes.reserve(records * 20); }

    // The entry is filled while the new key is still in the cache; the
    // buffer may move later, so entries keep offsets, not pointers.
    NameEntry add(const ScannedItem &item, std::uint32_t group, std::uint32_t index)
    {
        const std::size_t offset = m_bytes.size();
        text::appendNaturalKeyBytes(item.nameBytes(), m_bytes);
        const std::size_t length = m_bytes.size() - offset;
        const char *key = m_bytes.data() + offset;
        return {bigEndianAt(key, length, 0), bigEndianAt(key, length, 8), std::uint32_t(offset),
                std::uint32_t(length), group, index};
    }

    // By group, then key, then index.
    void sort(NameEntry *first, NameEntry *last) const
    {
        const std::size_t n = std::size_t(last - first);
        if (n < radixThreshold) {
            compareSort(first, last);
            return;
        }
        // Most-significant-digit radix passes over the group and the key
        // prefix spread a million names into small buckets in a few linear
        // passes; comparisons then only order what is left in each bucket.
        std::vector<NameEntry> scratch(n);
        std::array<std::size_t, 2> groups{};
        for (NameEntry *e = first; e != last; ++e)
            ++groups[e->group ? 1 : 0];
        if (groups[0] != 0 && groups[1] != 0) {
            std::size_t next[2] = {0, groups[0]};
            for (NameEntry *e = first; e != last; ++e)
                scratch[next[e->group ? 1 : 0]++] = *e;
            std::copy(scratch.begin(), scratch.end(), first);
        }
        radixByByte(first, first + groups[0], 0, scratch.data());
        radixByByte(first + groups[0], last, 0, scratch.data());
    }

private:
    static constexpr std::size_t radixThreshold = 64;

    static unsigned byteAt(const NameEntry &e, std::size_t depth)
    {
        const std::uint64_t word = depth < 8 ? e.prefix0 : e.prefix1;
        return unsigned((word >> (8 * (7 - depth % 8))) & 0xFF);
    }

    // Sorts a range whose entries share the group and the first `depth` key
    // bytes. Byte 0 mixes keys that end there with keys holding a real 0
    // byte (a digit run of zeros), so that bucket goes to the comparison.
    void radixByByte(NameEntry *first, NameEntry *last, std::size_t depth, NameEntry *scratch) const
    {
        const std::size_t n = std::size_t(last - first);
        if (n < radixThreshold || depth == prefixBytes) {
            compareSort(first, last);
            return;
        }
        std::array<std::size_t, 256> counts{};
        for (NameEntry *e = first; e != last; ++e)
            ++counts[byteAt(*e, depth)];
        std::array<std::size_t, 256> starts;
        std::size_t sum = 0;
        for (std::size_t b = 0; b < 256; ++b) {
            starts[b] = sum;
            sum += counts[b];
        }
        if (counts[byteAt(*first, depth)] != n) {
            std::array<std::size_t, 256> next = starts;
            for (NameEntry *e = first; e != last; ++e)
                scratch[next[byteAt(*e, depth)]++] = *e;
            std::copy(scratch, scratch + n, first);
        }
        compareSort(first, first + counts[0]);
        for (std::size_t b = 1; b < 256; ++b) {
            if (counts[b] > 1)
                radixByByte(first + starts[b], first + starts[b] + counts[b], depth + 1, scratch);
        }
    }

    void compareSort(NameEntry *first, NameEntry *last) const
    {
        const char *keys = m_bytes.data();
        std::sort(first, last, [keys](const NameEntry &a, const NameEntry &b) {
            if (a.group != b.group)
                return a.group < b.group;
            if (a.prefix0 != b.prefix0)
                return a.prefix0 < b.prefix0;
            if (a.prefix1 != b.prefix1)
                return a.prefix1 < b.prefix1;
            // Equal zero-padded prefixes: a key that ends within them is a
            // prefix of the other, so length decides; otherwise the tails.
            const std::uint32_t common = std::min(a.keyLength, b.keyLength);
            if (common > prefixBytes) {
                const int c = std::memcmp(keys + a.keyOffset + prefixBytes, keys + b.keyOffset + prefixBytes,
                                          common - prefixBytes);
                if (c != 0)
                    return c < 0;
            }
            if (a.keyLength != b.keyLength)
                return a.keyLength < b.keyLength;
            return a.index < b.index;
        });
    }

    std::string m_bytes;
};

struct ValueEntry
{
    std::uint64_t key;      // ascending: the size or the date's seconds, larger first
    std::uint32_t minor;    // ascending, below key: a size's name rank, a date's nanoseconds (later first)
    std::uint32_t position; // the record's, in scan order
};

// Byte `d` of an entry's value, least significant first: 0 to 3 are minor's
// bytes, 4 to 11 key's.
constexpr int kValueDigits = 12;
inline std::size_t valueDigit(const ValueEntry &e, int d)
{
    return std::size_t(d < 4 ? (e.minor >> (8 * d)) & 0xFF : (e.key >> (8 * (d - 4))) & 0xFF);
}

// Ranges up to this size are sorted where they lie in the cache: an entry is
// 16 bytes, so this many with their scratch space fill half a megabyte.
constexpr std::size_t kInCache = std::size_t(1) << 14;

// Stable radix sort by (key, minor). A million entries are far larger than
// the cache, and a pass of a least-significant-digit sort over them goes to
// memory and back for every byte that varies: it is the byte that varies
// most significantly that is sorted first, splitting the range into parts
// that each fit in the cache, where the other bytes are then sorted least
// significant first. Only the bytes in `digits` (least significant first)
// can differ within the range; those that are the same throughout it (the
// high bytes of most sizes, all of minor for sizes) cost no pass.
void sortByValue(ValueEntry *first, ValueEntry *last, ValueEntry *scratch, const int *digits, int digitCount)
{
    const std::size_t n = std::size_t(last - first);
    if (n < 2 || digitCount == 0)
        return;
    std::array<std::array<std::uint32_t, 256>, kValueDigits> counts;
    for (int v = 0; v < digitCount; ++v)
        counts[std::size_t(digits[v])].fill(0);
    for (const ValueEntry *e = first; e != last; ++e) {
        for (int v = 0; v < digitCount; ++v)
            ++counts[std::size_t(digits[v])][valueDigit(*e, digits[v])];
    }
    std::array<int, kValueDigits> varying{};
    int varyingCount = 0;
    for (int v = 0; v < digitCount; ++v) {
        const int d = digits[v];
        if (counts[std::size_t(d)][valueDigit(*first, d)] != n)
            varying[std::size_t(varyingCount++)] = d;
    }
    if (varyingCount == 0)
        return; // all equal: scan order stays
    auto scatter = [](const ValueEntry *from, const ValueEntry *fromEnd, ValueEntry *to, int d,
                      std::array<std::uint32_t, 256> bucket) {
        std::uint32_t sum = 0;
        for (std::uint32_t &c : bucket) {
            const std::uint32_t size = c;
            c = sum;
            sum += size;
        }
        for (const ValueEntry *e = from; e != fromEnd; ++e)
            to[bucket[valueDigit(*e, d)]++] = *e;
    };

    if (n <= kInCache) {
        ValueEntry *in = first;
        ValueEntry *out = scratch;
        for (int v = 0; v < varyingCount; ++v) {
            const int d = varying[std::size_t(v)];
            scatter(in, in + n, out, d, counts[std::size_t(d)]);
            std::swap(in, out);
        }
        if (in != first)
            std::copy(in, in + n, first);
        return;
    }

    const int top = varying[std::size_t(varyingCount - 1)];
    scatter(first, last, scratch, top, counts[std::size_t(top)]);
    std::copy(scratch, scratch + n, first);
    std::size_t start = 0;
    for (const std::uint32_t size : counts[std::size_t(top)]) {
        if (size > 1)
            sortByValue(first + start, first + start + size, scratch + start, varying.data(), varyingCount - 1);
        start += size;
    }
}

// The same over a whole range, looking only at the bytes that differ
// somewhere in it.
void sortByValue(ValueEntry *first, ValueEntry *last, ValueEntry *scratch)
{
    if (last - first < 2)
        return;
    std::uint64_t keyBits = 0;
    std::uint32_t minorBits = 0;
    for (const ValueEntry *e = first; e != last; ++e) {
        keyBits |= e->key ^ first->key;
        minorBits |= e->minor ^ first->minor;
    }
    std::array<int, kValueDigits> digits{};
    int digitCount = 0;
    for (int d = 0; d < kValueDigits; ++d) {
        const bool differs = d < 4 ? ((minorBits >> (8 * d)) & 0xFF) != 0 : ((keyBits >> (8 * (d - 4))) & 0xFF) != 0;
        if (differs)
            digits[std::size_t(digitCount++)] = d;
    }
    sortByValue(first, last, scratch, digits.data(), digitCount);
}

// A few records ahead, so that the wait for each record is spread over the
// ones before it.
constexpr std::size_t kAhead = 16;

// Positions into `records` (in scan order) in the natural order of their
// names, ties in scan order.
std::vector<std::uint32_t> byName(const ScannedItem *records, const quint32 *kept, std::size_t n, bool foldersFirst)
{
    NaturalKeys keys(n);
    std::vector<NameEntry> entries(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            QUARVO_PREFETCH(records + kept[i + kAhead]);
        const ScannedItem &item = records[kept[i]];
        entries[i] = keys.add(item, foldersFirst && !item.isDirectory() ? 1 : 0, kept[i]);
    }
    keys.sort(entries.data(), entries.data() + entries.size());
    std::vector<std::uint32_t> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = entries[i].index;
    return out;
}

constexpr std::uint32_t kNoRank = ~std::uint32_t(0);

// The kept records in name order, placed by their ranks: one pass over the
// kept records and one over the ranks, no comparison at all.
std::vector<std::uint32_t> byRank(const ScannedItem *records, std::size_t recordCount, const quint32 *kept,
                                  std::size_t n, const std::uint32_t *ranks, bool foldersFirst)
{
    // A few records of many (one folder's rows of a tree) are compared by
    // their ranks instead: the placement costs a pass over every rank.
    if (n < recordCount / 32) {
        std::vector<std::uint32_t> out(kept, kept + n);
        std::sort(out.begin(), out.end(), [records, ranks, foldersFirst](std::uint32_t a, std::uint32_t b) {
            if (foldersFirst && records[a].isDirectory() != records[b].isDirectory())
                return records[a].isDirectory();
            return ranks[a] < ranks[b];
        });
        return out;
    }
    constexpr std::uint32_t fileBit = std::uint32_t(1) << 31;
    std::vector<std::uint32_t> placed(recordCount, kNoRank);
    std::size_t folders = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t position = kept[i];
        const bool file = foldersFirst && !records[position].isDirectory();
        folders += file ? 0 : 1;
        placed[ranks[position]] = position | (file ? fileBit : 0);
    }
    std::vector<std::uint32_t> out(n);
    std::size_t nextFolder = 0;
    std::size_t nextFile = folders;
    for (const std::uint32_t at : placed) {
        if (at == kNoRank)
            continue;
        if (at & fileBit)
            out[nextFile++] = at & ~fileBit;
        else
            out[nextFolder++] = at;
    }
    return out;
}

// Positions into `records` (in scan order) in display order. `ranks`: each
// record's place in the natural order of all names (nameRanks()); without
// them the kept records' own are made here.
std::vector<std::uint32_t> sortedPositions(const ScannedItem *records, std::size_t recordCount, const quint32 *kept,
                                           std::size_t n, SortOrder sortOrder, const std::uint32_t *ranks)
{
    const bool byNames = sortOrder == SortOrder::alphabetical || sortOrder == SortOrder::foldersFirst;
    if (byNames) {
        const bool foldersFirst = sortOrder == SortOrder::foldersFirst;
        return ranks ? byRank(records, recordCount, kept, n, ranks, foldersFirst)
                     : byName(records, kept, n, foldersFirst);
    }

    // Names decide between equal values, by their ranks: the kept records'
    // own when none were given.
    std::vector<std::uint32_t> ownRanks;
    auto rankOf = [&](std::uint32_t position) {
        if (!ranks) {
            ownRanks.assign(recordCount, kNoRank);
            const std::vector<std::uint32_t> named = byName(records, kept, n, false);
            for (std::size_t i = 0; i < n; ++i)
                ownRanks[named[i]] = std::uint32_t(i);
            ranks = ownRanks.data();
        }
        return ranks[position];
    };

    // The two groups (folders before files for size, dated before undated
    // for date) apart from the start: the first from the front, the second
    // from the back, then turned round so that each keeps scan order. A size
    // takes its record's name rank below it, so that the radix sort alone
    // puts equal sizes in name order; a date has its nanoseconds there.
    std::vector<ValueEntry> entries(n);
    std::size_t front = 0;
    std::size_t back = n;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            QUARVO_PREFETCH(records + kept[i + kAhead]);
        const ScannedItem &item = records[kept[i]];
        std::int64_t value;
        std::uint32_t minor;
        bool firstGroup;
        if (sortOrder == SortOrder::size) {
            firstGroup = item.isDirectory();
            value = item.size();
            minor = rankOf(kept[i]);
        } else {
            // An undated record counts as the earliest date there is.
            firstGroup = item.hasModificationDate();
            const FileTime time = item.modificationTime();
            value = time.seconds;
            minor = ~std::uint32_t(time.nanoseconds);
        }
        // Signed order to unsigned order, then reversed: larger first.
        const std::uint64_t key = ~(std::uint64_t(value) ^ (std::uint64_t(1) << 63));
        entries[firstGroup ? front++ : --back] = {key, minor, kept[i]};
    }
    std::reverse(entries.begin() + std::ptrdiff_t(back), entries.end());
    {
        std::vector<ValueEntry> scratch(n);
        sortByValue(entries.data(), entries.data() + front, scratch.data());
        sortByValue(entries.data() + front, entries.data() + n, scratch.data() + front);
    }
    std::vector<std::uint32_t> out(n);
    if (sortOrder == SortOrder::size) {
        for (std::size_t k = 0; k < n; ++k)
            out[k] = entries[k].position;
        return out;
    }

    // Dates to the nanosecond are equal seldom: the names of those that are
    // decide by rank, run by run.
    auto runEnd = [&entries, front, n](std::size_t start) {
        std::size_t end = start + 1;
        while (end < n && end != front && entries[end].key == entries[start].key
               && entries[end].minor == entries[start].minor)
            ++end;
        return end;
    };
    for (std::size_t start = 0, end; start < n; start = end) {
        end = runEnd(start);
        if (end - start > 1) {
            // The rank is the run's key now: `minor` is not needed any more.
            for (std::size_t k = start; k < end; ++k)
                entries[k].minor = rankOf(entries[k].position);
            std::sort(entries.begin() + std::ptrdiff_t(start), entries.begin() + std::ptrdiff_t(end),
                      [](const ValueEntry &a, const ValueEntry &b) { return a.minor < b.minor; });
        }
        for (std::size_t k = start; k < end; ++k)
            out[k] = entries[k].position;
    }
    return out;
}

bool passesType(const ScannedItem &item, ItemTypeFilter filter)
{
    switch (filter) {
    case ItemTypeFilter::all: return true;
    case ItemTypeFilter::filesOnly: return !item.isDirectory();
    case ItemTypeFilter::foldersOnly: return item.isDirectory();
    }
    return true;
}

bool passesVisibility(const ScannedItem &item, VisibilityFilter filter)
{
    switch (filter) {
    case VisibilityFilter::visibleOnly: return !item.isHidden();
    case VisibilityFilter::all: return true;
    case VisibilityFilter::hiddenOnly: return item.isHidden();
    }
    return true;
}

} // namespace

std::vector<const ScannedItem *> engine_detail::keptRecords(const QList<ScannedItem> &items,
                                                           ItemTypeFilter itemType,
                                                           VisibilityFilter visibility,
                                                           const QStringList &patterns,
                                                           const std::vector<bool> &leftOut)
{
    std::vector<engine_detail::CompiledPattern> rules;
    for (const QString &pattern : patterns)
        rules.emplace_back(pattern);

    std::vector<const ScannedItem *> kept;
    kept.reserve(std::size_t(items.size()));
    engine_detail::PartCache cache;
    engine_detail::AncestorExclusions ancestors(rules);

    // Siblings share their ancestors, and a scan lists them one after the
    // other: the folder's answer is looked up only when the folder changes.
    ScannedItem::PathBuilder paths;
    const ItemTable *lastTable = nullptr;
    std::uint32_t lastFolder = 0;
    bool lastFolderExcluded = false;
    bool haveLastFolder = false;

    auto anyRule = [&rules](auto &&test) {
        return std::any_of(rules.begin(), rules.end(), test);
    };

    const std::size_t flagged = std::min(leftOut.size(), std::size_t(items.size()));
    for (const ScannedItem &item : items) {
        if (!passesType(item, itemType) || !passesVisibility(item, visibility))
            continue;
        if (const std::size_t index = std::size_t(&item - items.constData()); index < flagged && leftOut[index])
            continue;
        if (!rules.empty()) {
            const QByteArrayView rel = paths.relativePath(item);
            const qsizetype slash = rel.lastIndexOf('/');
            // The last component is the item's own (its name) unless the
            // relative path is empty or ends in "/"; the others are ancestors.
            const bool ownComponent = !rel.isEmpty() && slash < rel.size() - 1;
            std::optional<engine_detail::MatchSubject> subject;
            auto general = [&]() -> engine_detail::MatchSubject & {
                if (!subject)
                    subject.emplace(item, cache, rel);
                return *subject;
            };

            if (!haveLastFolder || item.table() != lastTable || item.folder() != lastFolder) {
                lastFolderExcluded = ancestors.excluded(item, general);
                lastTable = item.table();
                lastFolder = item.folder();
                haveLastFolder = true;
            }
            if (lastFolderExcluded)
                continue;

            engine_detail::NameFacts facts(item);
            const bool fastName = ownComponent && !facts.name.isEmpty();
            const bool excluded = anyRule([&](const engine_detail::CompiledPattern &rule) {
                if (fastName) {
                    if (const std::optional<bool> decided = rule.decideOwnName(facts))
                        return *decided;
                }
                engine_detail::MatchSubject &s = general();
                if (rule.matchesOwn(s))
                    return true;
                const qsizetype count = s.componentCount();
                for (qsizetype i = ownComponent && count > 0 ? count - 1 : count; i < count; ++i) {
                    if (rule.matchesComponent(s, s.component(i)))
                        return true;
                }
                return false;
            });
            if (excluded)
                continue;
        }
        kept.push_back(&item);
    }

    return kept;
}

QList<ScannedItem> listing::filterAndSort(const QList<ScannedItem> &items, ItemTypeFilter itemType,
                                          VisibilityFilter visibility, const QList<ExclusionItem> &exclusions,
                                          SortOrder sortOrder, const std::vector<bool> &leftOut)
{
    const QList<quint32> kept =
        filterIndices(items, itemType, visibility, ListingOptions::enabledPatterns(exclusions), leftOut);
    const std::vector<std::uint32_t> order = sortedPositions(items.constData(), std::size_t(items.size()),
                                                             kept.constData(), std::size_t(kept.size()), sortOrder,
                                                             nullptr);
    QList<ScannedItem> out;
    out.reserve(qsizetype(order.size()));
    // Copying a record touches the record, scattered over the heap once
    // sorted: fetching it well ahead hides most of that wait.
    constexpr std::size_t ahead = 16;
    const ScannedItem *records = items.constData();
    const std::size_t n = order.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + ahead < n) {
            const char *record = reinterpret_cast<const char *>(records + order[i + ahead]);
            QUARVO_PREFETCH(record);
            QUARVO_PREFETCH(record + sizeof(ScannedItem) - 1);
        }
        out.append(records[order[i]]);
    }
    return out;
}

QList<quint32> listing::filterIndices(const QList<ScannedItem> &items, ItemTypeFilter itemType,
                                      VisibilityFilter visibility, const QStringList &patterns,
                                      const std::vector<bool> &leftOut, qsizetype *folders)
{
    const std::vector<const ScannedItem *> passed =
        engine_detail::keptRecords(items, itemType, visibility, patterns, leftOut);
    QList<quint32> out(qsizetype(passed.size()));
    const ScannedItem *first = items.constData();
    qsizetype folderCount = 0;
    quint32 *at = out.data();
    for (const ScannedItem *item : passed) {
        *at++ = quint32(item - first);
        folderCount += item->isDirectory() ? 1 : 0;
    }
    if (folders)
        *folders = folderCount;
    return out;
}

QList<quint32> listing::sortIndices(const QList<ScannedItem> &items, const QList<quint32> &kept, SortOrder sortOrder,
                                    const std::vector<std::uint32_t> *nameRanks)
{
    Q_ASSERT(!nameRanks || nameRanks->size() == std::size_t(items.size()));
    const std::vector<std::uint32_t> order =
        sortedPositions(items.constData(), std::size_t(items.size()), kept.constData(), std::size_t(kept.size()),
                        sortOrder, nameRanks ? nameRanks->data() : nullptr);
    return QList<quint32>(order.begin(), order.end());
}

std::vector<std::uint32_t> listing::nameRanks(const QList<ScannedItem> &items)
{
    const std::size_t n = std::size_t(items.size());
    std::vector<std::uint32_t> all(n);
    for (std::size_t i = 0; i < n; ++i)
        all[i] = std::uint32_t(i);
    const std::vector<std::uint32_t> named = byName(items.constData(), all.data(), n, false);
    std::vector<std::uint32_t> ranks(n);
    for (std::size_t i = 0; i < n; ++i)
        ranks[named[i]] = std::uint32_t(i);
    return ranks;
}

QList<ScannedItem> ListingView::toList() const
{
    if (m_order.size() == m_records.size()) {
        bool identity = true;
        for (qsizetype i = 0; i < m_order.size() && identity; ++i)
            identity = m_order[i] == quint32(i);
        if (identity)
            return m_records; // shared, not copied
    }
    QList<ScannedItem> out;
    out.reserve(m_order.size());
    for (quint32 i : m_order)
        out.append(m_records.constData()[i]);
    return out;
}
