/*
 * Runs filter, sort and search in turn, each stage passing on positions into the same records.
 */
#include "Listing.h"
#include "FileScanner.h"

#include "Text.h"

namespace listing {

ListingView shape(const QList<ScannedItem> &records, const ListingOptions &options, const std::vector<bool> &leftOut)
{
    // Being an lvalue of the same type as leftOut, it lets the conditional below pick either
    // without copying flags.
    static const std::vector<bool> none;
    const QList<quint32> kept = FileScanner::filterIndices(records, options.itemType, options.visibility,
                                                           options.patterns, options.gitignore ? leftOut : none);
    ListingView sorted(records, FileScanner::sortIndices(records, kept, options.sortOrder));
    if (text::trimmed(options.query).isEmpty())
        return sorted;
    return applySearch(sorted, options.query);
}

} // namespace listing
