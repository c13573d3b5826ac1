#include "ScanRun.h"

#include "GitIgnore.h"
#include "ListingDerivation.h"
#include "Messages.h"
#include "Paths.h"

#include <QFile>
#include <QFutureWatcher>
#include <QPromise>
#include <QStringList>
#include <QTimer>

#include <thread>

using namespace Qt::StringLiterals;

ScanReport ScanReport::of(const Scan &scan, AppLanguage language)
{
    ScanReport report;
    report.incomplete = scan.stopped();
    report.unreadable = scan.unreadable();
    report.ignoreWarnings = scan.ignoreWarnings();
    report.noticeShown = !report.unreadable.isEmpty() || !report.ignoreWarnings.empty();
    if (scan.failed()) {
        report.failure = *scan.error();
    } else if (scan.isEmpty() && report.unreadable.size() == 1
               && report.unreadable.front().path == paths::withoutTrailingSlashes(scan.folder())) {
        // A whole-tree walk does not fail, but one that could not even open
        // its folder found nothing because of that, not the filters.
        const UnreadableEntry &root = report.unreadable.front();
        report.failure = QFile::decodeName(root.path) + u": "_s + messages::readFailureReason(language, root.error);
    }
    return report;
}

QString ScanReport::unreadableLines(AppLanguage language) const
{
    QStringList lines;
    lines.reserve(unreadable.size());
    for (const UnreadableEntry &entry : unreadable)
        lines << QFile::decodeName(entry.path) + u": "_s + messages::readFailureReason(language, entry.error);
    for (const gitignore::Warning &warning : ignoreWarnings)
        lines << messages::ignoreSkipped(language, warning.why, QFile::decodeName(warning.path), warning.error);
    return lines.join(u'\n');
}

QString ScanReport::noticeText(AppLanguage language) const
{
    QStringList parts;
    if (!unreadable.isEmpty() || ignoreWarnings.empty())
        parts << messages::foldersNotRead(language, unreadable.size());
    if (!ignoreWarnings.empty())
        parts << messages::ignoreSkippedNotice(language, qsizetype(ignoreWarnings.size()));
    return parts.join(u" · "_s);
}

ScanRun::ScanRun(QObject *parent) : QObject(parent), m_poll(new QTimer(this)), m_abandon(new QTimer(this))
{
    m_abandon->setSingleShot(true);
    m_abandon->setInterval(stopGracePeriodMs);
    connect(m_abandon, &QTimer::timeout, this, &ScanRun::abandon);
    m_scan = [](const FolderPath &folder, ScanDepth depth, ScanControl &control) {
        return FileScanner::scan(folder, depth, control);
    };
    m_poll->setInterval(250);
    connect(m_poll, &QTimer::timeout, this, &ScanRun::poll);
}

ScanRun::~ScanRun()
{
    // The worker holds only its own copies; tell it nobody waits for it.
    if (m_control)
        m_control->requestStop();
}

void ScanRun::setScanFunction(ScanFunction scan) { m_scan = std::move(scan); }

void ScanRun::setProgressInterval(int ms) { m_poll->setInterval(ms); }

void ScanRun::start(const FolderPath &folder, ScanDepth depth, const ListingOptions &options,
                    std::function<void(Outcome)> finished)
{
    const QByteArray folderBytes = folder.bytes();
    m_progress = ScanProgress{0, folder.displayText()};
    m_poll->start();
    m_abandon->stop();
    Q_EMIT progressChanged();

    // A newer request makes the running walk pointless: stop it early.
    if (m_control)
        m_control->requestStop();
    auto control = std::make_shared<ScanControl>();
    m_control = control;
    auto deriving = std::make_shared<std::atomic<bool>>(false);
    m_deriving = deriving;
    m_finished = std::move(finished);
    m_folder = folderBytes;
    m_depth = depth;
    const quint64 generation = ++m_generation;

    // A watcher, not a continuation: its signal always comes through the
    // event loop, so even a scan that ends at once is handed over after this
    // call has returned. It dies with this object, and the worker then
    // finishes alone with its own copies.
    auto *watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != m_generation)
            return; // superseded or abandoned: a newer scan runs, or this one was given up
        handOver(watcher->future().takeResult());
    });
    QPromise<Outcome> promise;
    watcher->setFuture(promise.future());
    // Each walk has a thread of its own, never a slot of a shared pool: a
    // walk stuck in a read that cannot be interrupted (a hung network
    // mount) must not keep the next scan, or the listing's derivations on
    // the global pool, waiting. A thread that never returns is left behind.
    std::thread([promise = std::move(promise), scan = m_scan, folder, folderBytes, depth, control, deriving,
                 options]() mutable {
        promise.start();
        ScanResult walked = scan(folder, depth, *control);
        // A stopped scan's partial listing is shown too, so it gets its
        // decisions as well.
        std::optional<Scan::Ignores> ignores;
        if (options.gitignore && !walked.failed())
            ignores = Scan::decideIgnores(folderBytes, walked.items, *control);
        // From here on the work is bounded by what was found: a Stop waits
        // for it rather than give the listing up.
        deriving->store(true);
        Outcome out;
        out.scan = std::make_shared<const Scan>(folderBytes, depth, 0, std::move(walked), std::move(ignores));
        out.pipeline = ListingPipeline(out.scan);
        // What the window will show first, derived here rather than on the
        // window's thread at hand-over; a stopped walk's too, or the window
        // would have nothing of these records to show until a derivation on
        // another worker ended.
        if (!out.scan->failed())
            ListingDerivation::prepare(out.pipeline, options);
        promise.addResult(std::move(out));
        promise.finish();
    }).detach();
}

void ScanRun::stop()
{
    // The walk notices within one entry; its outcome, marked stopped, is
    // handed over like any other. One that has not come back by the grace
    // period is stuck where no stop reaches it: it is given up.
    if (!m_control)
        return;
    m_control->requestStop();
    if (!m_abandon->isActive())
        m_abandon->start();
}

void ScanRun::abandon()
{
    if (!m_control || !m_deriving || m_deriving->load())
        return;
    ++m_generation; // whatever the stuck walk hands over later is dropped
    ScanResult nothing;
    nothing.stopped = true;
    Outcome out;
    out.scan = std::make_shared<const Scan>(m_folder, m_depth, 0, std::move(nothing));
    out.pipeline = ListingPipeline(out.scan);
    handOver(std::move(out));
}

void ScanRun::handOver(Outcome outcome)
{
    m_abandon->stop();
    m_control.reset();
    m_deriving.reset();
    m_poll->stop();
    std::function<void(Outcome)> finished = std::exchange(m_finished, {});
    if (finished)
        finished(std::move(outcome));
}

void ScanRun::poll()
{
    if (!m_control)
        return;
    ScanProgress now{m_control->entriesFound(), m_progress.folder};
    if (const QByteArray folder = m_control->currentFolder(); !folder.isEmpty())
        now.folder = QFile::decodeName(folder);
    if (now == m_progress)
        return;
    m_progress = std::move(now);
    Q_EMIT progressChanged();
}
