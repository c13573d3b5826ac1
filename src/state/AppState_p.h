#pragma once

// What AppState's own sources share: its stored values and the scope that
// tells an action's changes once. Nothing outside AppState includes this.

#include "AppState.h"
#include "AppStateServices.h"
#include "Exclusions.h"
#include "FeedbackMessages.h"
#include "ListingDerivation.h"
#include "ListingFiles.h"
#include "ScanRun.h"

#include <QList>

#include <functional>

struct AppState::Private
{
    std::shared_ptr<AppStateServices> services;

    // Stored properties. What shapes the listing is kept as the one value
    // the pipeline takes: the item type, visibility, the enabled rules'
    // patterns (kept in step with `exclusions`), .gitignore, the order, the
    // search, the path and extension modes and the language. The files the
    // window saves always carry folder totals in the tree and Markdown forms.
    ListingOptions options = [] {
        ListingOptions o;
        o.folderTotals = true;
        return o;
    }();
    std::optional<FolderPath> currentFolder;
    QString folderPathInput;
    bool isScanning = false;
    std::optional<QString> errorMessage;
    ScanDepth scanDepth = ScanDepth::shallow;
    QList<ExclusionItem> exclusions = exclusions::defaultExclusions();
    QString customExclusionInput;

    // The last scan and the listing derived from it. The .gitignore
    // decisions made by a scan with the option on are kept when it is
    // switched off, so switching it back on costs no scan.
    ListingDerivation *derivation = nullptr;
    const Scan &scan() const { return derivation->scan(); }

    // Changes not yet told: an action's changes are told once, at its end.
    int batchDepth = 0;
    unsigned changes = 0; // AppState::Change flags
    bool listingReplaced = false;

    FeedbackMessages *feedback = nullptr;

    ScanRun *scans = nullptr;
    ScanReport report;
    // Work that must see the new listing, not the one being replaced.
    QList<std::function<void()>> afterScan;

    bool gitignoreApplies() const { return options.gitignore && scan().hasIgnoreDecisions(); }

    // A comparison with a saved listing, from its start to its end.
    struct Comparing
    {
        QString fileName;
        std::shared_ptr<const Baseline> baseline;
        // Over the scan itself: the new side of every comparison made.
        ListingPipeline plain;
        // The scan and the saved listing as one scan, and the comparison
        // under the options of `marked`; null while a worker makes them.
        std::shared_ptr<const ComparedScan> compared;
        std::shared_ptr<const ComparedMarks> marks;
        ListingOptions marked;
        bool changesOnly = false;
        bool working = false; // a worker makes them
        bool again = false;   // the options moved on meanwhile
        std::optional<QString> text; // the differences as text, made when asked for
        ListingSnapshot current;      // the folder now, as saved and printed while comparing
    };
    std::optional<Comparing> comparing;
    quint64 comparisonGeneration = 0; // a worker's result for an older one is dropped
    quint64 baselineReads = 0;        // an older read's answer is dropped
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
