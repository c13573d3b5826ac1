/*
 * Turns a scan into a listing through four stages (admitted, filtered, sorted, searched), each an
 * object left unchanged once stored, apart from parts filled in on demand. A stage points back to
 * the one it was made from and is reused only while that pointer and its own options still match,
 * so replacing one stage makes those after it stale in turn. Snapshots share the stage objects
 * with the pipeline, which replaces its pointers instead of editing what they point to. The tree,
 * totals and longest rows sit inside the stages and are made on first request, so snapshots that
 * share a stage share them too.
 */
#include "ListingPipeline.h"

#include "FilterSort.h"
#include "Search.h"
#include "Text.h"

#include <mutex>
#include <optional>

#include "Prefetch.h"

namespace {

// A part of a stage that is made by whoever first asks for it, on any
// thread, and then kept.
template <typename T>
class Lazy
{
public:
    template <typename Make>
    const T &get(Make &&make) const
    {
        // Callers that arrive while another thread is making the value wait for it. If `make`
        // throws, the flag stays unset and the next caller tries again. `make` must not ask the
        // same object for its value, or it would wait for itself.
        std::call_once(m_once, [&] { m_value.emplace(make()); });
        return *m_value;
    }

private:
    // Mutable because stages are held through pointers to const. A once_flag can't be copied, so a
    // stage is built in place and shared by pointer.
    mutable std::once_flag m_once;
    mutable std::optional<T> m_value;
};

} // namespace

namespace listing_stages {

// The records that the visibility, the enabled rules and the .gitignore
// decisions leave in, in scan order: what folder totals count, and what the
// item type then narrows.
struct Admitted
{
    VisibilityFilter visibility;
    QStringList patterns;
    bool gitignore; // the scan's decisions applied
    QList<quint32> positions;
    Lazy<ScanTotals> totals;

    bool madeFor(const ListingOptions &options, bool gitignoreApplies) const
    {
        // Compares the effective .gitignore state, not the raw option: on a scan without
        // decisions, switching the option on remakes nothing.
        return visibility == options.visibility && gitignore == gitignoreApplies && patterns == options.patterns;
    }
};

struct Filtered
{
    // Owning the source stage keeps its address in use, so an equal pointer really means the same
    // stage and not a newer one at a reused address.
    std::shared_ptr<const Admitted> from;
    ItemTypeFilter itemType;
    std::shared_ptr<const std::vector<bool>> only;
    QList<quint32> kept; // scan order
    qsizetype folders = 0;
};

struct Sorted
{
    std::shared_ptr<const Filtered> from;
    SortOrder sortOrder;
    ListingView view;
};

struct Searched
{
    std::shared_ptr<const Sorted> from;
    QString query;    // trimmed
    QString composed; // as searched for: trimmed and composed
    // The search whose rows this one searched again, because its query is
    // part of this one (a keystroke that narrows): back along these the
    // keystrokes that widen find their rows made.
    std::shared_ptr<const Searched> narrowed;
    ListingView view;
    qsizetype folders = 0;
    Lazy<ListingTree> tree;
    Lazy<qsizetype> longestName;
    Lazy<qsizetype> longestPath;
};

} // namespace listing_stages

using namespace listing_stages;

// ---- ListingSnapshot -------------------------------------------------------

namespace {

// One object for all empty listings; the static is initialised once even when several threads come
// here first.
const std::shared_ptr<const Searched> &noRows()
{
    static const std::shared_ptr<const Searched> none = std::make_shared<const Searched>();
    return none;
}

const std::shared_ptr<const Admitted> &nothingAdmitted()
{
    static const std::shared_ptr<const Admitted> none = std::make_shared<const Admitted>();
    return none;
}

} // namespace

ListingSnapshot::ListingSnapshot()
    : m_scan(Scan::none()), m_admitted(nothingAdmitted()), m_searched(noRows())
{
}

ListingSnapshot::ListingSnapshot(std::shared_ptr<const Scan> scan, ListingOptions options,
                                 std::shared_ptr<const Admitted> admitted, std::shared_ptr<const Searched> searched)
    : m_scan(std::move(scan)), m_options(std::move(options)), m_admitted(std::move(admitted)),
      m_searched(std::move(searched))
{
}

const ListingView &ListingSnapshot::view() const { return m_searched->view; }

qsizetype ListingSnapshot::folderCount() const { return m_searched->folders; }

const ListingTree &ListingSnapshot::tree() const
{
    // The sort order is needed because the build sorts again the entries of folders that gain an
    // unlisted folder above a listed item.
    return m_searched->tree.get([this] { return ListingTree::build(view(), *m_scan, m_options.sortOrder); });
}

const ScanTotals &ListingSnapshot::totals() const
{
    return m_admitted->totals.get([this] { return ScanTotals::count(*m_scan, m_admitted->positions); });
}

qsizetype ListingSnapshot::longestRow(PathMode pathMode) const
{
    // Two separate caches, since the longest name and the longest path can be different rows: a
    // 5-byte name under a 10-byte prefix (15) beats a 9-byte name under a 2-byte prefix (11).
    const Lazy<qsizetype> &longest = pathMode == PathMode::nameOnly ? m_searched->longestName : m_searched->longestPath;
    return longest.get([this, pathMode] {
        // By bytes, from each folder's part measured once: putting the paths
        // together would cost a walk up the folders for nearly every row of
        // a sorted listing.
        const ListingView &rows = view();
        const QList<quint32> &order = rows.order();
        const ScannedItem *records = rows.records().constData();
        // Sorted rows jump about in the record array, so the record 16 rows on is requested early.
        constexpr qsizetype ahead = 16;
        qsizetype longestAt = -1;
        qsizetype longestSize = -1;
        const ItemTable *table = nullptr;
        std::vector<qsizetype> prefixSizes;
        for (qsizetype i = 0; i < order.size(); ++i) {
            if (i + ahead < order.size())
                QUARVO_PREFETCH(records + order[i + ahead]);
            const ScannedItem &item = records[order[i]];
            qsizetype size = item.nameBytes().size();
            if (pathMode != PathMode::nameOnly && item.table()) {
                // Prefix sizes belong to one table and are measured again only when a row comes
                // from a different table than the row before.
                if (item.table() != table) {
                    table = item.table();
                    prefixSizes = table->folderPrefixSizes();
                }
                size += prefixSizes[item.folder()];
            }
            // The strict test keeps the first of equal rows: sizes 4, 9, 9 give row 1. Starting
            // from -1 lets even an empty name count.
            if (size > longestSize) {
                longestSize = size;
                longestAt = i;
            }
        }
        return longestAt;
    });
}

bool ListingSnapshot::hasSameRowsAs(const ListingSnapshot &other) const
{
    // Positions name the same records only within one scan, so the scans are compared first.
    return m_scan == other.m_scan && view().showsSameAs(other.view());
}

// ---- ListingPipeline -------------------------------------------------------

ListingPipeline::ListingPipeline() : ListingPipeline(Scan::none()) {}

// A null scan becomes the empty one, so the other methods can dereference m_scan unchecked.
ListingPipeline::ListingPipeline(std::shared_ptr<const Scan> scan) : m_scan(scan ? std::move(scan) : Scan::none()) {}

namespace {

bool gitignoreApplies(const Scan &scan, const ListingOptions &options)
{
    return options.gitignore && scan.hasIgnoreDecisions();
}

} // namespace

// Repeats the reuse tests of snapshot() and has to change together with them. It can be false
// although snapshot() would need no new search, when the query is found further back along
// `narrowed`.
bool ListingPipeline::isCurrent(const ListingOptions &options) const
{
    return m_admitted && m_admitted->madeFor(options, gitignoreApplies(*m_scan, options)) && m_filtered
           && m_filtered->from == m_admitted && m_filtered->itemType == options.itemType
           && m_filtered->only == options.only && m_sorted
           && m_sorted->from == m_filtered && m_sorted->sortOrder == options.sortOrder && m_searched
           && m_searched->from == m_sorted && m_searched->query == text::trimmed(options.query);
}

ListingSnapshot ListingPipeline::snapshot(const ListingOptions &options)
{
    const Scan &scan = *m_scan;
    const QList<ScannedItem> &records = scan.records();
    const bool gitignore = gitignoreApplies(scan, options);

    if (!m_admitted || !m_admitted->madeFor(options, gitignore)) {
        static const std::vector<bool> none;
        auto admitted = std::make_shared<Admitted>();
        admitted->visibility = options.visibility;
        admitted->patterns = options.patterns;
        admitted->gitignore = gitignore;
        // The item type is left at `all` here: the totals need files and folders alike, and a
        // later item type change can start from these positions.
        admitted->positions = listing::filterIndices(records, ItemTypeFilter::all, options.visibility,
                                                     options.patterns, gitignore ? scan.ignored() : none);
        m_admitted = std::move(admitted);
    }

    if (!m_filtered || m_filtered->from != m_admitted || m_filtered->itemType != options.itemType
        || m_filtered->only != options.only) {
        auto filtered = std::make_shared<Filtered>();
        filtered->from = m_admitted;
        filtered->itemType = options.itemType;
        filtered->only = options.only;
        const ScannedItem *first = records.constData();
        QList<quint32> narrowed;
        if (options.only) {
            const std::vector<bool> &only = *options.only;
            for (const quint32 position : m_admitted->positions) {
                // A position beyond the end of the flags counts as not flagged.
                if (position < only.size() && only[position])
                    narrowed.append(position);
            }
        }
        // Binds to whichever list applies, without copying it.
        const QList<quint32> &admitted = options.only ? narrowed : m_admitted->positions;
        qsizetype folders = 0;
        for (const quint32 position : admitted)
            folders += first[position].isDirectory() ? 1 : 0;
        switch (options.itemType) {
        case ItemTypeFilter::all:
            filtered->kept = admitted; // shared, not copied
            filtered->folders = folders;
            break;
        case ItemTypeFilter::filesOnly:
        case ItemTypeFilter::foldersOnly: {
            const bool wantFolders = options.itemType == ItemTypeFilter::foldersOnly;
            // Sized exactly, because the loop below writes through a raw pointer: with 10 admitted
            // records, 3 of them folders, it holds 3 for foldersOnly and 7 for filesOnly. The
            // count above and the test below must therefore agree on what a folder is.
            QList<quint32> kept(wantFolders ? folders : admitted.size() - folders);
            quint32 *at = kept.data();
            for (const quint32 position : admitted) {
                if (first[position].isDirectory() == wantFolders)
                    *at++ = position;
            }
            filtered->kept = std::move(kept);
            filtered->folders = wantFolders ? folders : 0;
            break;
        }
        }
        m_filtered = std::move(filtered);
    }

    if (!m_sorted || m_sorted->from != m_filtered || m_sorted->sortOrder != options.sortOrder) {
        auto sorted = std::make_shared<Sorted>();
        sorted->from = m_filtered;
        sorted->sortOrder = options.sortOrder;
        sorted->view =
            ListingView(records, listing::sortIndices(records, m_filtered->kept, options.sortOrder, &scan.nameRanks()));
        m_sorted = std::move(sorted);
    }

    // Trimmed before comparing, so typing a space after "ab" keeps the search already made.
    QString query = text::trimmed(options.query);
    if (!m_searched || m_searched->from != m_sorted || m_searched->query != query) {
        // A search that was made for the same rows before (a keystroke
        // that widens again) is taken back as it is.
        std::shared_ptr<const Searched> earlier;
        if (m_searched && m_searched->from == m_sorted) {
            // Starts one step back, since the current search has just failed the test. After "a",
            // "ab", "abc", going back to "ab" finds it here. The whole chain was made from the
            // same sorted stage.
            for (earlier = m_searched->narrowed; earlier && earlier->query != query; earlier = earlier->narrowed) {
            }
        }
        if (earlier) {
            m_searched = std::move(earlier);
        } else {
            auto searched = std::make_shared<Searched>();
            searched->from = m_sorted;
            searched->composed = text::composed(query);
            // An empty query leaves `narrowed` null, so the searches made before the field was
            // cleared are not found again through it.
            if (query.isEmpty()) {
                // Every sorted record stays, and the filter counted the folders.
                searched->view = m_sorted->view;
                searched->folders = m_filtered->folders;
            } else {
                // What contains the new query contains every part of it: a
                // keystroke that narrows searches the rows of the last
                // search whose query is part of the new one, not all rows.
                std::shared_ptr<const Searched> within;
                if (m_searched && m_searched->from == m_sorted) {
                    // Going from "abc" to "abd" skips "abc", which "abd" does not contain, and
                    // stops at "ab" if that was searched. Empty queries are passed over; with no
                    // match left, the search runs over all sorted rows.
                    for (within = m_searched;
                         within
                         && (within->composed.isEmpty()
                             || !searched->composed.contains(within->composed, Qt::CaseInsensitive));
                         within = within->narrowed) {
                    }
                }
                searched->narrowed = within;
                searched->view =
                    listing::applySearch(within ? within->view : m_sorted->view, query, &searched->folders);
            }
            // Moved only now, because the search above still reads it.
            searched->query = std::move(query);
            m_searched = std::move(searched);
        }
    }

    // Recorded even when no stage was remade, as the writing options may have changed and latest()
    // starts from these.
    m_made = options;
    return ListingSnapshot(m_scan, options, m_admitted, m_searched);
}

ListingSnapshot ListingPipeline::latest(const ListingOptions &writing) const
{
    if (!m_searched)
        return ListingSnapshot(m_scan, writing, nothingAdmitted(), noRows());
    // Options that chose the rows stay as they were made, so the snapshot still describes its own
    // rows; only the writing options listed here are replaced.
    ListingOptions options = m_made;
    options.pathMode = writing.pathMode;
    options.extensionMode = writing.extensionMode;
    options.language = writing.language;
    options.folderTotals = writing.folderTotals;
    options.markdownTree = writing.markdownTree;
    return ListingSnapshot(m_scan, options, m_admitted, m_searched);
}

ListingSnapshot ListingPipeline::run(std::shared_ptr<const Scan> scan, const ListingOptions &options)
{
    // The temporary pipeline ends here, but the snapshot shares ownership of the scan and the
    // stages it reads.
    return ListingPipeline(std::move(scan)).snapshot(options);
}
