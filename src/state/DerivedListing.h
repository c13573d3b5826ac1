#pragma once

// One scan's records and the listing derived from them for a set of options:
// filtered (in scan order), sorted, searched, counted. Each stage is kept
// with the options it was made for, and a change of options remakes only
// the stages it touches: a search keystroke searches the sorted positions
// again, a sort change sorts the filtered ones again, and nothing is copied
// but positions.
//
// Not thread-safe: one thread at a time (a scan's worker makes the first
// listing, then hands the whole object to the window's thread).

#include "FileScanner.h"
#include "ListingView.h"

#include <optional>
#include <vector>

class DerivedListing
{
public:
    DerivedListing() = default;
    // `gitIgnored`: the .gitignore decisions for `records`, one per record,
    // when the scan made them.
    DerivedListing(QList<ScannedItem> records, std::optional<std::vector<bool>> gitIgnored);

    const QList<ScannedItem> &records() const { return m_records; }
    const std::optional<std::vector<bool>> &gitIgnored() const { return m_gitIgnored; }
    bool hasGitignoreDecisions() const { return m_gitIgnored.has_value(); }

    // The shown listing for `options` (the path and extension modes play no
    // part) and how many of its records are folders.
    const ListingView &view(const ListingOptions &options);
    qsizetype folderCount(const ListingOptions &options);
    // Whether view(options) would only hand out what it holds.
    bool isCurrent(const ListingOptions &options) const;
    // The listing derived last, for whatever options; null before the first.
    const ListingView *lastView() const { return m_searched.valid ? &m_searched.view : nullptr; }
    qsizetype lastFolderCount() const { return m_searched.folders; }

private:
    struct Filtered
    {
        bool valid = false;
        ItemTypeFilter itemType = ItemTypeFilter::all;
        VisibilityFilter visibility = VisibilityFilter::visibleOnly;
        QStringList patterns;
        bool gitignore = false;
        QList<quint32> kept; // scan order
        qsizetype folders = 0;
    };
    struct Sorted
    {
        bool valid = false;
        SortOrder sortOrder = SortOrder::foldersFirst;
        ListingView view;
    };
    struct Searched
    {
        bool valid = false;
        QString query; // trimmed
        ListingView view;
        qsizetype folders = 0;
    };

    bool filterCurrent(const ListingOptions &options) const;
    bool sortCurrent(const ListingOptions &options) const;
    const Searched &update(const ListingOptions &options);

    QList<ScannedItem> m_records;
    std::optional<std::vector<bool>> m_gitIgnored;
    Filtered m_filtered;
    Sorted m_sorted;
    Searched m_searched;
};
