#include "ListingDerivation.h"

#include "Formats.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

ListingDerivation::ListingDerivation(QObject *parent) : QObject(parent) {}

ListingDerivation::~ListingDerivation() = default;

bool ListingDerivation::reset(ListingPipeline pipeline, const ListingOptions &options)
{
    // The old stages can hold millions of positions and the old scan
    // millions of records: free them off this thread.
    struct Old
    {
        ListingPipeline pipeline;
        ListingSnapshot shown;
        std::optional<QString> text;
    };
    auto old = std::make_shared<Old>(Old{std::exchange(m_pipeline, std::move(pipeline)), std::exchange(m_shown, {}),
                                         std::exchange(m_text, std::nullopt)});
    (void)QtConcurrent::run([old = std::move(old)]() mutable { old.reset(); });
    ++m_generation;
    m_running = false;
    if (m_pipeline.scan()->size() > onTheSpot && !m_pipeline.isCurrent(options)) {
        // The options moved on while the scan ran. Until the worker has the
        // listing for them, the scan's own (made for the options it started
        // with) is shown: the previous records' listing must not stay up as
        // if it were this scan's.
        m_wanted = options;
        m_shown = m_pipeline.latest(options);
        startWorker();
        return true;
    }
    return request(options);
}

bool ListingDerivation::request(const ListingOptions &options)
{
    m_wanted = options;
    if (m_running)
        return false; // taken up when the running derivation ends
    if (m_pipeline.scan()->size() > onTheSpot && !m_pipeline.isCurrent(options)) {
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
    ListingSnapshot next = m_pipeline.snapshot(m_wanted);
    // The path and extension modes and the language change how each row is
    // written without changing the rows; the other options show only
    // through the rows.
    const ListingOptions &was = m_shown.options();
    const bool same = next.hasSameRowsAs(m_shown) && was.pathMode == m_wanted.pathMode
                      && was.extensionMode == m_wanted.extensionMode && was.language == m_wanted.language;
    if (!same)
        m_text.reset();
    m_shown = std::move(next);
    return !same;
}

const QString &ListingDerivation::shownText() const
{
    if (!m_text) {
        const ListingOptions &options = m_shown.options();
        m_text = formats::plainText(m_shown.view(), options.pathMode, options.extensionMode);
    }
    return *m_text;
}

void ListingDerivation::startWorker()
{
    m_running = true;
    const quint64 generation = m_generation;
    auto *watcher = new QFutureWatcher<ListingPipeline>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != m_generation)
            return; // made for a scan that is gone
        m_running = false;
        // Its stages are ahead of ours or equal to them (settle() may have
        // caught up meanwhile); either way they belong to the same scan.
        m_pipeline = watcher->future().takeResult();
        if (request(m_wanted))
            Q_EMIT published();
    });
    // The stages are shared, not copied; the copy makes new ones.
    watcher->setFuture(QtConcurrent::run([pipeline = m_pipeline, options = m_wanted]() mutable {
        prepare(pipeline, options);
        return pipeline;
    }));
}

void ListingDerivation::prepare(ListingPipeline &pipeline, const ListingOptions &options)
{
    const ListingSnapshot made = pipeline.snapshot(options);
    (void)made.totals();
    (void)made.longestRow(options.pathMode);
}
