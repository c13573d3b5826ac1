#pragma once

// The one way from a scan to a listing, for every front end: admit (the
// visibility, the enabled rules, the .gitignore decisions) -> item type ->
// sort -> search, then on demand the tree rows and the folder totals. Each
// stage is kept with the options it was made for, and a new set of options
// remakes only the stages it touches: a search keystroke searches the sorted
// positions again, a sort change sorts the filtered ones again, a path mode
// remakes nothing at all. Nothing but positions is made; the records stay
// the scan's.
//
// A pipeline is a value of a few shared pointers: copying it to a worker,
// deriving there and taking the copy back costs nothing, and the snapshots
// it handed out stay valid whatever happens to it. One thread at a time per
// copy.

#include "ListingOptions.h"
#include "ListingSnapshot.h"
#include "Scan.h"

#include <memory>

class ListingPipeline
{
public:
    // Over no scan.
    ListingPipeline();
    explicit ListingPipeline(std::shared_ptr<const Scan> scan);

    const std::shared_ptr<const Scan> &scan() const { return m_scan; }

    // The listing for `options`, each stage made only when the stage kept
    // was made for other options.
    ListingSnapshot snapshot(const ListingOptions &options);
    // Whether snapshot(options) would find every stage made already.
    bool isCurrent(const ListingOptions &options) const;
    // The rows made last, for whatever options they were made with, written
    // as `writing` says (its path and extension modes, language, totals and
    // Markdown tree); no rows before the first snapshot. Makes nothing.
    ListingSnapshot latest(const ListingOptions &writing) const;

    // One listing, made once (quarvo-list, tests).
    static ListingSnapshot run(std::shared_ptr<const Scan> scan, const ListingOptions &options);

private:
    std::shared_ptr<const Scan> m_scan;
    std::shared_ptr<const listing_stages::Admitted> m_admitted;
    std::shared_ptr<const listing_stages::Filtered> m_filtered;
    std::shared_ptr<const listing_stages::Sorted> m_sorted;
    std::shared_ptr<const listing_stages::Searched> m_searched;
    ListingOptions m_made; // what the last snapshot was made for
};
