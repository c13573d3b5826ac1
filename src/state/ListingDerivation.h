#pragma once

// Keeps the shown listing of one window up to date with its options, and
// says when what it shows has changed.
//
// A small listing is derived on the spot, so that it is current as soon as
// an option is set. A large one is derived on a worker from a copy of the
// pipeline (its stages are shared, nothing is copied), one derivation at a
// time: options that change while it runs are taken up when it ends, so a
// burst of keystrokes costs the first and the last. Until then shown() is
// the last finished listing, which is what the views paint.

#include "ListingOptions.h"
#include "ListingPipeline.h"
#include "ListingSnapshot.h"

#include <QObject>

#include <optional>

class ListingDerivation : public QObject
{
    Q_OBJECT

public:
    explicit ListingDerivation(QObject *parent = nullptr);
    ~ListingDerivation() override;

    // A new scan's pipeline (perhaps already derived for some options).
    // Returns whether the shown listing changed now; a later change is
    // told by published().
    bool reset(ListingPipeline pipeline, const ListingOptions &options);
    // The options changed. Same return and signal as reset().
    bool request(const ListingOptions &options);
    // The listing for the options last asked for, derived now on this
    // thread if a worker still has it. Returns whether the shown listing
    // changed with it.
    bool settle();

    const ListingSnapshot &shown() const { return m_shown; }
    // The shown listing as plain text, made when first asked for (Copy)
    // and kept while the shown listing stays.
    const QString &shownText() const;
    // The scan listed, whatever is shown.
    const Scan &scan() const { return *m_pipeline.scan(); }
    bool isDeriving() const { return m_running; }

    // Listings of up to this many records are derived on the spot: a few
    // milliseconds of filtering and sorting at most.
    static constexpr qsizetype onTheSpot = 20000;

    // What a worker makes ahead for the window, kept in `pipeline`'s stages
    // for every later snapshot that shares them: the listing for `options`,
    // its folder totals (the tree and the saved files show them) and the
    // text view's longest line.
    static void prepare(ListingPipeline &pipeline, const ListingOptions &options);

Q_SIGNALS:
    // A worker's listing is now shown and differs from the one before.
    void published();

private:
    bool publish();
    void startWorker();

    ListingPipeline m_pipeline;
    ListingOptions m_wanted;
    ListingSnapshot m_shown;
    mutable std::optional<QString> m_text;
    bool m_running = false;
    quint64 m_generation = 0; // a new scan makes a running worker's result stale
};
