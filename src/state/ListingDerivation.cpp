#include "ListingDerivation.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

ListingDerivation::ListingDerivation(QObject *parent) : QObject(parent) {}

ListingDerivation::~ListingDerivation() = default;

bool ListingDerivation::reset(DerivedListing listing, const ListingOptions &options)
{
    // The old stages can hold millions of positions: free them off this
    // thread, like the records they point into.
    auto old = std::make_shared<std::pair<DerivedListing, Copies>>(std::exchange(m_listing, std::move(listing)),
                                                                   std::exchange(m_copies, {}));
    (void)QtConcurrent::run([old = std::move(old)]() mutable { old.reset(); });
    ++m_generation;
    m_running = false;
    if (m_listing.records().size() > onTheSpot && !m_listing.isCurrent(options)) {
        // The options moved on while the scan ran. Until the worker has the
        // listing for them, the scan's own (made for the options it started
        // with) is shown: the previous records' listing must not stay up as
        // if it were this scan's.
        const bool changed = showLast(options);
        startWorker();
        return changed;
    }
    return request(options);
}

bool ListingDerivation::showLast(const ListingOptions &options)
{
    const ListingView *last = m_listing.lastView();
    const ListingView shown = last ? *last : ListingView(m_listing.records(), {});
    m_copies = {};
    m_shown = shown;
    m_shownFolders = last ? m_listing.lastFolderCount() : 0;
    // Only the name modes of these options play a part in what is shown.
    m_shownOptions = options;
    return true;
}

bool ListingDerivation::request(const ListingOptions &options)
{
    m_wanted = options;
    if (m_running)
        return false; // taken up when the running derivation ends
    if (m_listing.records().size() > onTheSpot && !m_listing.isCurrent(options)) {
        startWorker();
        return false;
    }
    return publish();
}

bool ListingDerivation::settle()
{
    if (!m_running)
        return false;
    // The worker's result will find these stages current and change nothing.
    return publish();
}

bool ListingDerivation::publish()
{
    const ListingView &view = m_listing.view(m_wanted);
    // The path and extension modes change every line without changing the
    // positions; the other options show only through them.
    const bool same = view.showsSameAs(m_shown) && m_shownOptions.pathMode == m_wanted.pathMode
                      && m_shownOptions.extensionMode == m_wanted.extensionMode;
    if (!same)
        m_copies = {};
    m_shown = view;
    m_shownFolders = m_listing.folderCount(m_wanted);
    m_shownOptions = m_wanted;
    return !same;
}

const QString &ListingDerivation::shownText() const
{
    if (!m_copies.text)
        m_copies.text = FileScanner::listingPlainText(m_shown, m_shownOptions.pathMode, m_shownOptions.extensionMode);
    return *m_copies.text;
}

void ListingDerivation::startWorker()
{
    m_running = true;
    const quint64 generation = m_generation;
    auto *watcher = new QFutureWatcher<DerivedListing>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != m_generation)
            return; // made for records that are gone
        m_running = false;
        DerivedListing derived = watcher->future().takeResult();
        // Its stages are ahead of ours or equal to them (settle() may have
        // caught up meanwhile); either way they belong to the same records.
        m_listing = std::move(derived);
        if (request(m_wanted))
            Q_EMIT published();
    });
    // Only positions are copied; the records are shared and read.
    watcher->setFuture(QtConcurrent::run([listing = m_listing, options = m_wanted]() mutable {
        listing.view(options);
        return listing;
    }));
}
