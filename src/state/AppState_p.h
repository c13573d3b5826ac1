#pragma once

// What AppState's own sources share: its stored values and the scope that
// tells an action's changes once. Nothing outside AppState includes this.

#include "AppState.h"
#include "AppStateServices.h"
#include "DerivedListing.h"
#include "FeedbackMessages.h"
#include "ListingDerivation.h"
#include "ListingFiles.h"
#include "ScanRun.h"

#include <QList>

#include <functional>
#include <vector>

struct AppState::Private
{
    std::shared_ptr<AppStateServices> services;

    // Stored properties, in declaration order.
    AppLanguage language = AppLanguage::en;
    std::optional<FolderPath> currentFolder;
    QString folderPathInput;
    bool isScanning = false;
    std::optional<QString> errorMessage;
    ItemTypeFilter itemTypeFilter = ItemTypeFilter::all;
    PathMode pathMode = PathMode::nameOnly;
    ExtensionMode extensionMode = ExtensionMode::withExtension;
    VisibilityFilter visibilityFilter = VisibilityFilter::visibleOnly;
    ScanDepth scanDepth = ScanDepth::shallow;
    SortOrder sortOrder = SortOrder::foldersFirst;
    QList<ExclusionItem> exclusions = FileScanner::defaultExclusions();
    QString customExclusionInput;
    PreviewMode previewMode = PreviewMode::text;
    QString searchQuery;
    bool isDropTargeted = false;
    bool isExclusionsExpanded = false;
    bool respectGitignore = false;

    // The last scan's records and what is derived from them. The .gitignore
    // decisions made by a scan with the option on are kept when it is
    // switched off, so switching it back on costs no scan.
    ListingDerivation *derivation = nullptr;
    const DerivedListing &listing() const { return derivation->listing(); }

    // Changes not yet told: an action's changes are told once, at its end.
    int batchDepth = 0;
    bool propertiesChanged = false;
    bool listingOptionsChanged = false;
    bool listingReplaced = false;

    FeedbackMessages *feedback = nullptr;

    ScanRun *scans = nullptr;
    ScanReport report;
    // Work that must see the new listing, not the one being replaced.
    QList<std::function<void()>> afterScan;

    ListingOptions listingOptions() const
    {
        ListingOptions o;
        o.itemType = itemTypeFilter;
        o.visibility = visibilityFilter;
        o.patterns = ListingOptions::enabledPatterns(exclusions);
        o.gitignore = respectGitignore;
        o.sortOrder = sortOrder;
        o.query = searchQuery;
        o.pathMode = pathMode;
        o.extensionMode = extensionMode;
        return o;
    }

    const ListingView &shown() const { return derivation->shown(); }

    // The last folder totals and what they were counted under; let go when
    // a scan replaces the records.
    struct CountedTotals
    {
        VisibilityFilter visibility;
        QStringList patterns;
        bool gitignore = false;
        std::shared_ptr<const ScanTotals> totals;
    };
    mutable std::optional<CountedTotals> totals;

    bool gitignoreApplies() const { return respectGitignore && listing().hasGitignoreDecisions(); }
    const std::vector<bool> &leftOut() const
    {
        static const std::vector<bool> none;
        return gitignoreApplies() ? *listing().gitIgnored() : none;
    }

    QByteArray fileContents(ExportFormat format, const ListingView &items) const
    {
        return listingfiles::contents(format, items, pathMode, extensionMode, language);
    }
};

// Holds back the signals of the changes made in its scope, and sends each
// kind once when the outermost one ends.
class AppState::Batch
{
public:
    explicit Batch(AppState &state) : m_state(state) { ++m_state.d->batchDepth; }
    ~Batch()
    {
        if (--m_state.d->batchDepth == 0)
            m_state.flush();
    }
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

private:
    AppState &m_state;
};
