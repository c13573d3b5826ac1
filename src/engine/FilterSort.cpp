#include "FileScanner.h"
#include "PatternMatcher.h"

#include "Text.h"

#include <algorithm>
#include <vector>

#if defined(__GNUC__) || defined(__clang__)
#define QUARVO_PREFETCH(address) __builtin_prefetch(address)
#else
#define QUARVO_PREFETCH(address) ((void)(address))
#endif

namespace {

// Natural-order keys of all kept records in one buffer, so that a million
// names cost two allocations instead of a million.
class NameKeys
{
public:
    explicit NameKeys(const std::vector<const ScannedItem *> &items)
    {
        m_offsets.reserve(items.size() + 1);
        m_units.reserve(items.size() * 16);
        m_offsets.push_back(0);
        for (const ScannedItem *item : items) {
            text::appendNaturalKeyUtf8(item->nameBytes(), m_units);
            m_offsets.push_back(m_units.size());
        }
    }

    std::pair<const text::NaturalKeyUnit *, std::size_t> key(std::size_t i) const
    {
        return {m_units.data() + m_offsets[i], m_offsets[i + 1] - m_offsets[i]};
    }

private:
    std::vector<std::size_t> m_offsets;
    std::vector<text::NaturalKeyUnit> m_units;
};

// The first six units of a key packed into two integers whose order agrees
// with the key order, beside a pointer to the rest: most comparisons of a
// sort never leave the entry array.
struct NameEntry
{
    std::uint64_t prefix0;
    std::uint64_t prefix1;
    const text::NaturalKeyUnit *key;
    std::uint32_t length;
    std::uint32_t index;
};

constexpr std::uint32_t packedUnits = 6;

std::uint64_t packUnits(const text::NaturalKeyUnit *units, std::size_t n, std::size_t from)
{
    std::uint64_t packed = 0;
    for (std::size_t i = from; i < from + 3; ++i) {
        // 0 marks "no unit", so a shorter key sorts first; clamping keeps
        // the order (never inverts it) for the rare huge digit-run length.
        const std::uint64_t u = i < n ? std::min<std::uint64_t>(units[i] + 1u, 0x1FFFFF) : 0;
        packed = (packed << 21) | u;
    }
    return packed;
}

// Three-way comparison of two keys.
int compareEntries(const NameEntry &a, const NameEntry &b)
{
    if (a.prefix0 != b.prefix0)
        return a.prefix0 < b.prefix0 ? -1 : 1;
    if (a.prefix1 != b.prefix1)
        return a.prefix1 < b.prefix1 ? -1 : 1;
    // Equal prefixes: both keys are the same up to the sixth unit, and a
    // key that ends before it ends at the same place in the other.
    if (a.length <= packedUnits && b.length <= packedUnits)
        return 0;
    const std::uint32_t n = std::min(a.length, b.length);
    for (std::uint32_t i = packedUnits; i < n; ++i) {
        if (a.key[i] != b.key[i])
            return a.key[i] < b.key[i] ? -1 : 1;
    }
    return a.length < b.length ? -1 : (a.length > b.length ? 1 : 0);
}

// Positions of the records in name order; equal keys keep their order.
void nameOrder(const std::vector<const ScannedItem *> &kept, std::vector<std::uint32_t> *order)
{
    const NameKeys keys(kept);
    std::vector<NameEntry> entries(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const auto [units, n] = keys.key(i);
        entries[i] = {packUnits(units, n, 0), packUnits(units, n, 3), units, std::uint32_t(n),
                      std::uint32_t(i)};
    }
    std::sort(entries.begin(), entries.end(), [](const NameEntry &a, const NameEntry &b) {
        const int c = compareEntries(a, b);
        return c != 0 ? c < 0 : a.index < b.index;
    });

    order->resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        (*order)[i] = entries[i].index;
}

struct SortEntry
{
    std::int64_t value;     // size or date, larger first
    std::uint32_t group;    // smaller first
    std::uint32_t index;    // scan order
};

std::vector<std::uint32_t> sortedOrder(const std::vector<const ScannedItem *> &kept, SortOrder sortOrder)
{
    std::vector<std::uint32_t> order;
    if (sortOrder == SortOrder::alphabetical || sortOrder == SortOrder::foldersFirst) {
        nameOrder(kept, &order);
        if (sortOrder == SortOrder::foldersFirst)
            std::stable_partition(order.begin(), order.end(),
                                  [&kept](std::uint32_t i) { return kept[i]->isDirectory(); });
        return order;
    }

    std::vector<SortEntry> entries(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const ScannedItem &item = *kept[i];
        SortEntry &e = entries[i];
        e.index = std::uint32_t(i);
        if (sortOrder == SortOrder::size) {
            e.group = item.isDirectory() ? 0 : 1;
            e.value = item.size();
        } else {
            // An undated record counts as the earliest date there is.
            e.group = item.hasModificationDate() ? 0 : 1;
            e.value = item.hasModificationDate() ? item.modificationNs() : 0;
        }
    }
    std::sort(entries.begin(), entries.end(), [](const SortEntry &a, const SortEntry &b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.value != b.value)
            return a.value > b.value;
        return a.index < b.index;
    });

    // Names only decide within runs of equal size or date, so natural keys
    // are built for those records alone.
    order.resize(entries.size());
    std::vector<const ScannedItem *> run;
    std::vector<std::uint32_t> runOrder;
    std::size_t start = 0;
    while (start < entries.size()) {
        std::size_t end = start + 1;
        while (end < entries.size() && entries[end].group == entries[start].group
               && entries[end].value == entries[start].value)
            ++end;
        if (end - start == 1) {
            order[start] = entries[start].index;
        } else {
            run.clear();
            for (std::size_t k = start; k < end; ++k)
                run.push_back(kept[entries[k].index]);
            nameOrder(run, &runOrder); // ties keep the run's order, which is scan order
            for (std::size_t k = start; k < end; ++k)
                order[k] = entries[start + runOrder[k - start]].index;
        }
        start = end;
    }
    return order;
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

QList<ScannedItem> FileScanner::filterAndSort(const QList<ScannedItem> &items,
                                              ItemTypeFilter itemType,
                                              VisibilityFilter visibility,
                                              const QList<ExclusionItem> &exclusions,
                                              SortOrder sortOrder)
{
    std::vector<engine_detail::CompiledPattern> rules;
    for (const ExclusionItem &rule : exclusions) {
        if (rule.isEnabled)
            rules.emplace_back(rule.pattern);
    }

    std::vector<const ScannedItem *> kept;
    kept.reserve(std::size_t(items.size()));
    engine_detail::PartCache cache;

    // Siblings share their ancestors, and a scan lists them one after the
    // other: whether a rule removes the ancestors is asked once per folder.
    QByteArrayView lastFolder;
    bool lastFolderExcluded = false;
    bool haveLastFolder = false;

    auto anyRule = [&rules](auto &&test) {
        return std::any_of(rules.begin(), rules.end(), test);
    };

    for (const ScannedItem &item : items) {
        if (!passesType(item, itemType) || !passesVisibility(item, visibility))
            continue;
        if (!rules.empty()) {
            engine_detail::MatchSubject subject(item, cache);
            const QByteArrayView rel = item.relativePathBytes();
            const qsizetype slash = rel.lastIndexOf('/');
            const QByteArrayView folder = slash < 0 ? QByteArrayView() : rel.first(slash);
            // The last component is the item's own; the others are ancestors.
            const qsizetype count = subject.componentCount();
            const qsizetype ancestors = (count > 0 && slash < rel.size() - 1) ? count - 1 : count;

            if (!haveLastFolder || folder != lastFolder) {
                lastFolderExcluded = false;
                for (qsizetype i = 0; i < ancestors && !lastFolderExcluded; ++i) {
                    lastFolderExcluded = anyRule([&](const engine_detail::CompiledPattern &rule) {
                        return rule.matchesComponent(subject, subject.component(i));
                    });
                }
                lastFolder = folder;
                haveLastFolder = true;
            }
            if (lastFolderExcluded)
                continue;
            const bool excluded = anyRule([&](const engine_detail::CompiledPattern &rule) {
                if (rule.matchesOwn(subject))
                    return true;
                for (qsizetype i = ancestors; i < count; ++i) {
                    if (rule.matchesComponent(subject, subject.component(i)))
                        return true;
                }
                return false;
            });
            if (excluded)
                continue;
        }
        kept.push_back(&item);
    }

    const std::vector<std::uint32_t> order = sortedOrder(kept, sortOrder);
    QList<ScannedItem> out;
    out.reserve(qsizetype(order.size()));
    // Copying a record touches its path's shared header, scattered over the
    // heap once sorted; fetching a few records ahead hides most of that wait.
    constexpr std::size_t ahead = 8;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i + 2 * ahead < order.size())
            QUARVO_PREFETCH(kept[order[i + 2 * ahead]]);
        if (i + ahead < order.size())
            QUARVO_PREFETCH(kept[order[i + ahead]]->rawPath().constData());
        out.append(*kept[order[i]]);
    }
    return out;
}
