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

#if defined(__GNUC__) || defined(__clang__)
#define QUARVO_PREFETCH(address) __builtin_prefetch(address)
#define QUARVO_PREFETCH_WRITE(address) __builtin_prefetch(address, 1)
#else
#define QUARVO_PREFETCH(address) ((void)(address))
#define QUARVO_PREFETCH_WRITE(address) ((void)(address))
#endif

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
    std::uint32_t index;     // position before sorting: the last tie-break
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
    std::uint32_t minor;    // ascending, below key: the date's nanoseconds, later first
    std::uint32_t group;    // 0 or 1, smaller first
    std::uint32_t index;    // scan order
};

// Stable least-significant-digit radix sort by (group, key, minor): linear,
// and ties keep scan order without a comparison. Bytes that are the same in
// every entry (the high bytes of most sizes, all of minor for sizes) cost no
// pass.
void radixSort(std::vector<ValueEntry> &entries)
{
    const std::size_t n = entries.size();
    // Digits 0 to 3 are minor's bytes, 4 to 11 key's, least significant first.
    std::vector<std::array<std::uint32_t, 256>> counts(12);
    std::array<std::uint32_t, 2> groupCounts{};
    const auto digit = [](const ValueEntry &e, int d) {
        return std::size_t(d < 4 ? (e.minor >> (8 * d)) & 0xFF : (e.key >> (8 * (d - 4))) & 0xFF);
    };
    for (const ValueEntry &e : entries) {
        for (int d = 0; d < 12; ++d)
            ++counts[std::size_t(d)][digit(e, d)];
        ++groupCounts[e.group];
    }
    std::vector<ValueEntry> scratch(n);
    auto scatter = [&](auto digitOf, std::uint32_t *bucketStart, std::size_t buckets) {
        std::uint32_t sum = 0;
        for (std::size_t d = 0; d < buckets; ++d) {
            const std::uint32_t c = bucketStart[d];
            bucketStart[d] = sum;
            sum += c;
        }
        for (const ValueEntry &e : entries)
            scratch[bucketStart[digitOf(e)]++] = e;
        entries.swap(scratch);
    };
    for (int d = 0; d < 12; ++d) {
        auto &c = counts[std::size_t(d)];
        if (n == 0 || c[digit(entries[0], d)] == n)
            continue;
        scatter([d, &digit](const ValueEntry &e) { return digit(e, d); }, c.data(), 256);
    }
    if (groupCounts[0] != 0 && groupCounts[1] != 0)
        scatter([](const ValueEntry &e) { return std::size_t(e.group); }, groupCounts.data(), 2);
}

// The kept records in display order.
std::vector<const ScannedItem *> sorted(const std::vector<const ScannedItem *> &kept, SortOrder sortOrder)
{
    std::vector<const ScannedItem *> out(kept.size());
    if (sortOrder == SortOrder::alphabetical || sortOrder == SortOrder::foldersFirst) {
        NaturalKeys keys(kept.size());
        const bool foldersFirst = sortOrder == SortOrder::foldersFirst;
        std::vector<NameEntry> entries(kept.size());
        for (std::size_t i = 0; i < kept.size(); ++i)
            entries[i] = keys.add(*kept[i], foldersFirst && !kept[i]->isDirectory() ? 1 : 0, std::uint32_t(i));
        keys.sort(entries.data(), entries.data() + entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i)
            out[i] = kept[entries[i].index];
        return out;
    }

    std::vector<ValueEntry> entries(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const ScannedItem &item = *kept[i];
        std::int64_t value;
        std::uint32_t minor = 0;
        std::uint32_t group;
        if (sortOrder == SortOrder::size) {
            group = item.isDirectory() ? 0 : 1;
            value = item.size();
        } else {
            // An undated record counts as the earliest date there is.
            group = item.hasModificationDate() ? 0 : 1;
            const FileTime time = item.modificationTime();
            value = time.seconds;
            minor = ~std::uint32_t(time.nanoseconds);
        }
        // Signed order to unsigned order, then reversed: larger first.
        const std::uint64_t key = ~(std::uint64_t(value) ^ (std::uint64_t(1) << 63));
        entries[i] = {key, minor, group, std::uint32_t(i)};
    }
    radixSort(entries);

    // Names only decide within runs of equal size or date, so natural keys
    // are built for those records alone, in scan order (the order their
    // names lie in memory); ties keep the run's order, which is scan order.
    auto runEnd = [&entries](std::size_t start) {
        std::size_t end = start + 1;
        while (end < entries.size() && entries[end].group == entries[start].group
               && entries[end].key == entries[start].key && entries[end].minor == entries[start].minor)
            ++end;
        return end;
    };
    constexpr std::uint32_t untied = ~std::uint32_t(0);
    std::vector<std::uint32_t> slot(kept.size(), untied);
    for (std::size_t start = 0, end; start < entries.size(); start = end) {
        end = runEnd(start);
        if (end - start > 1) {
            for (std::size_t k = start; k < end; ++k)
                slot[entries[k].index] = 0;
        }
    }
    NaturalKeys keys(0);
    std::vector<NameEntry> tiedEntries;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (slot[i] != untied) {
            slot[i] = std::uint32_t(tiedEntries.size());
            tiedEntries.push_back(keys.add(*kept[i], 0, std::uint32_t(i)));
        }
    }

    std::vector<NameEntry> run;
    for (std::size_t start = 0, end; start < entries.size(); start = end) {
        end = runEnd(start);
        if (end - start == 1) {
            out[start] = kept[entries[start].index];
            continue;
        }
        run.clear();
        for (std::size_t k = start; k < end; ++k)
            run.push_back(tiedEntries[slot[entries[k].index]]);
        keys.sort(run.data(), run.data() + run.size());
        for (std::size_t k = start; k < end; ++k)
            out[k] = kept[run[k - start].index];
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
    const std::vector<const ScannedItem *> kept =
        engine_detail::keptRecords(items, itemType, visibility, ListingOptions::enabledPatterns(exclusions), leftOut);
    const std::vector<const ScannedItem *> order = sorted(kept, sortOrder);
    QList<ScannedItem> out;
    out.reserve(qsizetype(order.size()));
    // Copying a record touches the record, scattered over the heap once
    // sorted: fetching it well ahead hides most of that wait.
    constexpr std::size_t ahead = 16;
    const std::size_t n = order.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + ahead < n) {
            const char *record = reinterpret_cast<const char *>(order[i + ahead]);
            QUARVO_PREFETCH(record);
            QUARVO_PREFETCH(record + sizeof(ScannedItem) - 1);
        }
        out.append(*order[i]);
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

QList<quint32> listing::sortIndices(const QList<ScannedItem> &items, const QList<quint32> &kept,
                                    SortOrder sortOrder)
{
    const ScannedItem *first = items.constData();
    std::vector<const ScannedItem *> records(std::size_t(kept.size()));
    for (qsizetype i = 0; i < kept.size(); ++i)
        records[std::size_t(i)] = first + kept[i];
    const std::vector<const ScannedItem *> order = sorted(records, sortOrder);
    QList<quint32> out(qsizetype(order.size()));
    quint32 *at = out.data();
    for (const ScannedItem *item : order)
        *at++ = quint32(item - first);
    return out;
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
