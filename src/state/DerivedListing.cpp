/*
 * Derives a listing in three cached stages, filter, sort and search, each holding positions into
 * the same records. update() walks them in that order, remakes a stage whose options differ and
 * marks the later ones invalid. Both view() and folderCount() go through it, so asking for one
 * after the other with the same options does the work once.
 */
#include "DerivedListing.h"

#include "Listing.h"
#include "Text.h"

DerivedListing::DerivedListing(QList<ScannedItem> records, std::optional<std::vector<bool>> gitIgnored)
    : m_records(std::move(records)), m_gitIgnored(std::move(gitIgnored))
{
}

bool DerivedListing::filterCurrent(const ListingOptions &options) const
{
    // The option counts only if the scan made decisions. Without them, switching it on compares
    // equal to off and the filtered stage is kept.
    const bool gitignore = options.gitignore && m_gitIgnored.has_value();
    return m_filtered.valid && m_filtered.itemType == options.itemType
           && m_filtered.visibility == options.visibility && m_filtered.gitignore == gitignore
           && m_filtered.patterns == options.patterns;
}

bool DerivedListing::sortCurrent(const ListingOptions &options) const
{
    return filterCurrent(options) && m_sorted.valid && m_sorted.sortOrder == options.sortOrder;
}

bool DerivedListing::isCurrent(const ListingOptions &options) const
{
    // Compares the trimmed query, as update() stores it: "abc" and "abc " are the same search.
    return sortCurrent(options) && m_searched.valid && m_searched.query == text::trimmed(options.query);
}

const DerivedListing::Searched &DerivedListing::update(const ListingOptions &options)
{
    if (!filterCurrent(options)) {
        static const std::vector<bool> none;
        const bool gitignore = options.gitignore && m_gitIgnored.has_value();
        m_filtered.kept = FileScanner::filterIndices(m_records, options.itemType, options.visibility,
                                                     options.patterns, gitignore ? *m_gitIgnored : none,
                                                     &m_filtered.folders);
        m_filtered.itemType = options.itemType;
        m_filtered.visibility = options.visibility;
        m_filtered.patterns = options.patterns;
        m_filtered.gitignore = gitignore;
        m_filtered.valid = true;
        // Both later stages were built from the old kept positions. Sorting must be redone even
        // when the sort order is unchanged.
        m_sorted.valid = false;
        m_searched.valid = false;
    }
    if (!m_sorted.valid || m_sorted.sortOrder != options.sortOrder) {
        m_sorted.view = ListingView(m_records, FileScanner::sortIndices(m_records, m_filtered.kept, options.sortOrder));
        m_sorted.sortOrder = options.sortOrder;
        m_sorted.valid = true;
        m_searched.valid = false;
    }
    QString query = text::trimmed(options.query);
    if (!m_searched.valid || m_searched.query != query) {
        if (query.isEmpty()) {
            // Every sorted record stays, and the filter counted the folders.
            m_searched.view = m_sorted.view;
            m_searched.folders = m_filtered.folders;
        } else {
            // Searches the whole sorted view, not the last result, so shortening the query from
            // "ab" to "a" brings records back.
            m_searched.view = listing::applySearch(m_sorted.view, query, &m_searched.folders);
        }
        m_searched.query = std::move(query);
        m_searched.valid = true;
    }
    return m_searched;
}

const ListingView &DerivedListing::view(const ListingOptions &options) { return update(options).view; }

qsizetype DerivedListing::folderCount(const ListingOptions &options) { return update(options).folders; }
