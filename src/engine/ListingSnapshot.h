#pragma once

// One listing of one scan, finished: what a view paints, what Copy and every
// save write, what quarvo-list prints. It holds the scan it was made from
// and the options it was made with, the listed records in order (positions
// into the scan's records), their counts, and on demand the tree they form
// and the totals of every folder. Never changed once made; copying one
// costs a few reference counts, and any thread may read it. The tree and the
// totals are made by the first reader that asks for them and then kept, for
// this snapshot and for every later one that shares the stages they come
// from.
//
// ListingPipeline makes snapshots.

#include "ListingOptions.h"
#include "ListingTree.h"
#include "ListingView.h"
#include "Scan.h"
#include "ScanTotals.h"

#include <memory>

namespace listing_stages {
struct Admitted;
struct Filtered;
struct Sorted;
struct Searched;
} // namespace listing_stages

class ListingSnapshot
{
public:
    // The listing of no scan: no folder, no rows.
    ListingSnapshot();

    const Scan &scan() const { return *m_scan; }
    const std::shared_ptr<const Scan> &sharedScan() const { return m_scan; }
    const ListingOptions &options() const { return m_options; }

    // The listed records, in the listing's order.
    const ListingView &view() const;
    qsizetype size() const { return view().size(); }
    bool isEmpty() const { return view().isEmpty(); }
    qsizetype folderCount() const;
    qsizetype fileCount() const { return size() - folderCount(); }

    // The listing arranged by folder (what the tree, Markdown tree and HTML
    // formats draw), made on first use.
    const ListingTree &tree() const;
    // What each folder of the scan holds under the visibility, the rules
    // and the .gitignore decisions of the options, whatever the item type
    // and the search show; made on first use.
    const ScanTotals &totals() const;

    // The row whose text is the longest in bytes, written in `pathMode` (the
    // extension kept): a first guess at the widest line for a view to
    // measure, without measuring them all. -1 without rows. Made on first
    // use and kept.
    qsizetype longestRow(PathMode pathMode) const;

    // The same scan and the same rows in the same order (a view showing
    // both needs no new rows; how each row is written may differ).
    bool hasSameRowsAs(const ListingSnapshot &other) const;
    // Made from the same admitted records, so with the same totals.
    bool hasSameTotalsAs(const ListingSnapshot &other) const
    {
        return m_scan == other.m_scan && m_admitted == other.m_admitted;
    }

private:
    friend class ListingPipeline;
    ListingSnapshot(std::shared_ptr<const Scan> scan, ListingOptions options,
                    std::shared_ptr<const listing_stages::Admitted> admitted,
                    std::shared_ptr<const listing_stages::Searched> searched);

    std::shared_ptr<const Scan> m_scan;
    ListingOptions m_options;
    std::shared_ptr<const listing_stages::Admitted> m_admitted;
    std::shared_ptr<const listing_stages::Searched> m_searched;
};
