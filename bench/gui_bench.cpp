// Latency of the real window, offscreen, holding a generated tree of about a
// million entries:
//   - the longest stall of the event loop while the tree is scanned, and
//     while the result is handed over and first shown (a 5 ms timer notes
//     every gap between its ticks);
//   - the time from a search keystroke, a sort change and a Text/Table/Tree
//     switch to the finished repaint (events drained, then the window
//     repainted synchronously), search keystrokes ASCII and Cyrillic in
//     each of Text, Table and Tree;
//   - with --flat, a folder of many entries in the Tree mode: opening it,
//     and the longest step of scrolling through it page by page;
//   - the resident memory of the process holding the listing.
//
//   quarvo_gui_bench TREE [--runs N] [--flat FOLDER] [--quarvo-list BIN]
//
// bench/run-inprocess passes the 1M tree and the folder of 100k entries of
// bench/make-tree. With --quarvo-list, the command line's run over the same
// tree is timed after the window's, and the ratio of the two is printed.

#include "AppState.h"
#include "ContentView.h"
#include "Memory.h"
#include "OptionsPanelView.h"
#include "PreviewAreaView.h"
#include "StateBenchSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QScrollBar>
#include <QTreeView>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

template <typename View>
AppState *stateOf(View &view)
{
    if constexpr (requires { { view.state() } -> std::convertible_to<AppState *>; })
        return view.state();
    else if constexpr (requires { { view.appState() } -> std::convertible_to<AppState *>; })
        return view.appState();
    else
        return view.template findChild<AppState *>();
}

double statusMB(const char *key)
{
    return bench::procStatusKiB(key) * 1024.0 / 1e6;
}

// CPU time of the calling (main) thread in ms: on a shared machine the wall
// clock also counts the time other programs ran.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Stats
{
    std::vector<double> ms;
    std::vector<double> cpuMs;
    double median() const
    {
        if (ms.empty())
            return -1;
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
    double max() const { return ms.empty() ? -1 : *std::max_element(ms.begin(), ms.end()); }
    void add(const Stats &other)
    {
        ms.insert(ms.end(), other.ms.begin(), other.ms.end());
        cpuMs.insert(cpuMs.end(), other.cpuMs.begin(), other.cpuMs.end());
    }
    double cpuMax() const { return cpuMs.empty() ? -1 : *std::max_element(cpuMs.begin(), cpuMs.end()); }
    double cpuMedian() const
    {
        if (cpuMs.empty())
            return -1;
        std::vector<double> s = cpuMs;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
};

// Drains the queued work of a change and repaints the window; notes the
// wall-clock and main-thread CPU time since the start of the change.
void settleAndRepaint(QWidget &window, QElapsedTimer &clock, qint64 startNs, double startCpuMs, Stats &into)
{
    // A large listing is derived on a worker: wait until it is shown,
    // asleep, so that the main thread's CPU time is its own work.
    if (AppState *state = window.findChild<AppState *>()) {
        while (state->isDerivingListing()) {
            QEventLoop wait;
            QObject::connect(state, &AppState::listingChanged, &wait, &QEventLoop::quit);
            QTimer::singleShot(2, &wait, &QEventLoop::quit);
            wait.exec();
        }
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    window.repaint();
    into.ms.push_back(double(clock.nsecsElapsed() - startNs) / 1e6);
    into.cpuMs.push_back(threadCpuMs() - startCpuMs);
}

// Wall seconds of quarvo-list listing `tree` the way the window does (whole
// tree, hidden entries too, full paths), output discarded; -1 on failure.
double timeCommandLine(const QString &quarvoList, const QString &tree)
{
    QProcess cli;
    cli.setStandardOutputFile(QProcess::nullDevice());
    cli.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    cli.start(quarvoList, {u"--depth"_s, u"recursive"_s, u"--visibility"_s, u"all"_s, u"--path-mode"_s,
                           u"fullPath"_s, tree});
    if (!cli.waitForFinished(600'000) || cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0)
        return -1;
    return double(t.nsecsElapsed()) / 1e9;
}

struct Row
{
    const char *what;
    double value;
    double limit;
    const char *unit;
    double cpu = -1; // main-thread CPU ms, when it applies
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the window program does.
    memory::shareHeapsBetweenThreads();
    QApplication app(argc, argv);

    QString tree;
    QString flat;
    int runs = 3;
    QString quarvoList; // timed on the same tree, for the ratio
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == u"--runs" && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == u"--flat" && i + 1 < args.size())
            flat = args[++i];
        else if (args[i] == u"--quarvo-list" && i + 1 < args.size())
            quarvoList = args[++i];
        else
            tree = args[i];
    }
    if (tree.isEmpty()) {
        std::fprintf(stderr, "usage: quarvo_gui_bench TREE [--runs N] [--flat FOLDER] [--quarvo-list BIN]\n");
        return 2;
    }

    ContentView view;
    view.resize(1100, 900);
    view.show();
    QCoreApplication::processEvents();
    AppState *state = stateOf(view);
    if (state == nullptr) {
        std::fprintf(stderr, "quarvo_gui_bench: the window's AppState was not found\n");
        return 2;
    }
    state->setScanDepth(ScanDepth::recursive);
    state->setVisibilityFilter(VisibilityFilter::all);
    QCoreApplication::processEvents();
    const double rssBefore = statusMB("VmRSS:");

    // ---- the scan, with a 5 ms timer noting every gap of the event loop ----
    QElapsedTimer clock;
    clock.start();
    enum class Phase { scanning, handover } phase = Phase::scanning;
    qint64 last = clock.nsecsElapsed();
    qint64 scanEndNs = 0;
    double maxScanGap = 0, maxHandoverGap = 0;
    int ticks = 0;
    QEventLoop loop;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double gap = double(now - last) / 1e6;
        last = now;
        ++ticks;
        if (phase == Phase::scanning) {
            if (!state->isScanning() && !state->allScannedItems().isEmpty()) {
                // The hand-over ran between the last tick and this one.
                phase = Phase::handover;
                scanEndNs = now;
                maxHandoverGap = std::max(maxHandoverGap, gap);
            } else {
                maxScanGap = std::max(maxScanGap, gap);
            }
        } else {
            maxHandoverGap = std::max(maxHandoverGap, gap);
            if (now - scanEndNs > 1'500'000'000LL)
                loop.quit();
        }
        if (now > 600'000'000'000LL)
            loop.quit();
    });
    // The listing counts as shown once the hand-over's own work (posted
    // behind the change that ends the scan) is done and the window painted.
    qint64 shownNs = 0;
    QObject::connect(state, &AppState::changed, &loop, [&] {
        if (shownNs != 0 || state->isScanning() || state->allScannedItems().isEmpty())
            return;
        shownNs = -1;
        QTimer::singleShot(0, &loop, [&] {
            view.repaint();
            shownNs = clock.nsecsElapsed();
        });
    });
    const qint64 startNs = clock.nsecsElapsed();
    last = startNs;
    ticker.start();
    state->selectFolder(QUrl::fromLocalFile(tree));
    loop.exec();
    ticker.stop();
    const double scanSeconds = double(scanEndNs - startNs) / 1e9;
    const qsizetype shown = state->listing().size();
    std::printf("scanned %lld entries, %lld shown, in %.2f s (%d timer ticks)\n",
                static_cast<long long>(state->allScannedItems().size()), static_cast<long long>(shown),
                scanSeconds, ticks);
    if (shown == 0) {
        std::fprintf(stderr, "quarvo_gui_bench: the scan gave no listing\n");
        return 1;
    }
    Stats first;
    settleAndRepaint(view, clock, clock.nsecsElapsed(), threadCpuMs(), first);
    const double rssLoaded = statusMB("VmRSS:");

    // ---- search keystrokes into the real search field, in each mode ----
    // An ASCII and a Cyrillic query typed one letter at a time and taken
    // back one at a time, in Text, Table and Tree.
    QLineEdit *search = view.findChild<QLineEdit *>(u"searchField"_s);
    struct ModeStats
    {
        Stats narrow, widen;
    };
    ModeStats byMode[3];
    Stats narrow, widen;
    const PreviewMode modes[] = {PreviewMode::text, PreviewMode::table, PreviewMode::tree};
    for (int m = 0; m < 3; ++m) {
        view.preview()->setPreviewMode(modes[m]);
        Stats ignored;
        settleAndRepaint(view, clock, clock.nsecsElapsed(), threadCpuMs(), ignored);
        for (int r = 0; r < runs; ++r) {
            for (const QString &typed : {u"rep"_s, u"\u043E\u0442\u0447"_s}) {
                for (int i = 0; i <= typed.size() * 2 - 1; ++i) {
                    const bool typing = i < typed.size();
                    const QString expected = typing ? typed.left(i + 1) : typed.left(typed.size() * 2 - 1 - i);
                    const qint64 s = clock.nsecsElapsed();
                    const double c = threadCpuMs();
                    if (search != nullptr) {
                        search->setFocus();
                        const QChar letter = typing ? typed[i] : QChar();
                        const int key = !typing ? int(Qt::Key_Backspace)
                                        : letter.unicode() < 0x80 ? Qt::Key_A + (letter.unicode() - u'a')
                                                                  : int(Qt::Key_unknown);
                        const QString txt = typing ? QString(letter) : QString();
                        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, txt);
                        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, txt);
                        QApplication::sendEvent(search, &press);
                        QApplication::sendEvent(search, &release);
                        // A view may hand the text over after a short delay: wait for it.
                        QElapsedTimer wait;
                        wait.start();
                        while (state->searchQuery() != expected && wait.elapsed() < 5000)
                            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
                    } else {
                        state->setSearchQuery(expected);
                    }
                    settleAndRepaint(view, clock, s, c, typing ? byMode[m].narrow : byMode[m].widen);
                }
            }
        }
        narrow.add(byMode[m].narrow);
        widen.add(byMode[m].widen);
    }
    view.preview()->setPreviewMode(PreviewMode::text);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // ---- sort changes ----
    Stats sort;
    for (int r = 0; r < runs; ++r) {
        for (SortOrder order : {SortOrder::size, SortOrder::date, SortOrder::alphabetical, SortOrder::foldersFirst}) {
            const qint64 s = clock.nsecsElapsed();
            const double c = threadCpuMs();
            state->setSortOrder(order);
            settleAndRepaint(view, clock, s, c, sort);
        }
    }

    // ---- Text/Table switch ----
    Stats toTable, toText;
    for (int r = 0; r < runs; ++r) {
        qint64 s = clock.nsecsElapsed();
        double c = threadCpuMs();
        view.preview()->setPreviewMode(PreviewMode::table);
        settleAndRepaint(view, clock, s, c, toTable);
        s = clock.nsecsElapsed();
        c = threadCpuMs();
        view.preview()->setPreviewMode(PreviewMode::text);
        settleAndRepaint(view, clock, s, c, toText);
    }

    // ---- the Tree mode: switching to it ----
    Stats toTree;
    for (int r = 0; r < runs; ++r) {
        const qint64 s = clock.nsecsElapsed();
        const double c = threadCpuMs();
        view.preview()->setPreviewMode(PreviewMode::tree);
        settleAndRepaint(view, clock, s, c, toTree);
        view.preview()->setPreviewMode(PreviewMode::text);
        QCoreApplication::processEvents();
        // The window's event loop deletes the tree it let go; this loop
        // runs no exec(), so do it here, or each run's tree would stay and
        // add to the peak below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ---- language switch: the whole content is rebuilt over the same listing ----
    Stats language;
    for (int r = 0; r < runs; ++r) {
        for (AppLanguage lang : {AppLanguage::ru, AppLanguage::en}) {
            const qint64 s = clock.nsecsElapsed();
            const double c = threadCpuMs();
            state->setLanguage(lang);
            settleAndRepaint(view, clock, s, c, language);
        }
    }
    const double peak = statusMB("VmHWM:");

    // ---- a folder of many entries in the Tree mode ----
    Stats openFlat, scrollFlat;
    qsizetype flatRows = 0;
    if (!flat.isEmpty()) {
        state->setScanDepth(ScanDepth::shallow);
        view.preview()->setPreviewMode(PreviewMode::tree);
        state->selectFolder(QUrl::fromLocalFile(flat));
        while (state->isScanning())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        Stats shownFlat;
        settleAndRepaint(view, clock, clock.nsecsElapsed(), threadCpuMs(), shownFlat);
        auto *treeView = view.findChild<QTreeView *>(u"itemTree"_s);
        if (treeView != nullptr) {
            const QModelIndex folder = treeView->model()->index(0, 0);
            flatRows = treeView->model()->rowCount(folder);
            for (int r = 0; r < runs; ++r) {
                treeView->collapse(folder);
                settleAndRepaint(view, clock, clock.nsecsElapsed(), threadCpuMs(), shownFlat);
                const qint64 s = clock.nsecsElapsed();
                const double c = threadCpuMs();
                treeView->expand(folder);
                settleAndRepaint(view, clock, s, c, openFlat);
                // Page by page through the first tenth, then in long jumps
                // to the end and back to the top.
                QScrollBar *bar = treeView->verticalScrollBar();
                std::vector<int> steps;
                for (int v = 0; v < bar->maximum() / 10; v += bar->pageStep())
                    steps.push_back(v);
                for (int k = 1; k <= 20; ++k)
                    steps.push_back(int(qint64(bar->maximum()) * k / 20));
                steps.push_back(0);
                for (int v : steps) {
                    const qint64 ss = clock.nsecsElapsed();
                    const double cc = threadCpuMs();
                    bar->setValue(v);
                    settleAndRepaint(view, clock, ss, cc, scrollFlat);
                }
            }
        }
    }

    std::vector<Row> rows{
        {"longest event-loop stall while scanning", maxScanGap, 100, "ms"},
        {"longest stall while the result is handed over and shown", maxHandoverGap, 30, "ms"},
        {"repaint right after the hand-over", first.max(), -1, "ms", first.cpuMax()},
        {"search keystroke, narrowing (median)", narrow.median(), 100, "ms", narrow.cpuMedian()},
        {"search keystroke, narrowing (max)", narrow.max(), 100, "ms", narrow.cpuMax()},
        {"search keystroke, widening/backspace (median)", widen.median(), 100, "ms", widen.cpuMedian()},
        {"search keystroke, widening/backspace (max)", widen.max(), 100, "ms", widen.cpuMax()},
        {"  Text: narrowing (max)", byMode[0].narrow.max(), 100, "ms", byMode[0].narrow.cpuMax()},
        {"  Text: widening (max)", byMode[0].widen.max(), 100, "ms", byMode[0].widen.cpuMax()},
        {"  Table: narrowing (max)", byMode[1].narrow.max(), 100, "ms", byMode[1].narrow.cpuMax()},
        {"  Table: widening (max)", byMode[1].widen.max(), 100, "ms", byMode[1].widen.cpuMax()},
        {"  Tree: narrowing (max)", byMode[2].narrow.max(), 100, "ms", byMode[2].narrow.cpuMax()},
        {"  Tree: widening (max)", byMode[2].widen.max(), 100, "ms", byMode[2].widen.cpuMax()},
        {"sort change (median)", sort.median(), 200, "ms", sort.cpuMedian()},
        {"sort change (max)", sort.max(), 200, "ms", sort.cpuMax()},
        {"Text -> Table (max)", toTable.max(), 1000, "ms", toTable.cpuMax()},
        {"Table -> Text (max)", toText.max(), 1000, "ms", toText.cpuMax()},
        {"Text -> Tree (max)", toTree.max(), 150, "ms", toTree.cpuMax()},
        {"language switch, content rebuilt (max)", language.max(), -1, "ms", language.cpuMax()},
        {"resident memory holding the listing", rssLoaded, 600, "MB"},
        {"peak resident memory", peak, 300, "MB"},
    };
    if (!flat.isEmpty()) {
        rows.push_back({"Tree, one folder: opening it (max)", openFlat.max(), 100, "ms", openFlat.cpuMax()});
        rows.push_back({"Tree, one folder: longest scroll step", scrollFlat.max(), 100, "ms", scrollFlat.cpuMax()});
        std::printf("folder of %lld entries opened in the Tree mode, %zu scroll steps\n",
                    static_cast<long long>(flatRows), scrollFlat.ms.size());
    }
    std::printf("\nWindow with %lld entries shown (%s search field; %d runs; resident before the scan %.0f MB)\n",
                static_cast<long long>(shown), search ? "real" : "no", runs, rssBefore);
    std::printf("%-58s %11s %11s %11s %8s\n", "measure", "wall", "main CPU", "target", "");
    bool allMet = true;
    for (const Row &r : rows) {
        char cpu[32] = "";
        if (r.cpu >= 0)
            std::snprintf(cpu, sizeof cpu, "%7.1f %-3s", r.cpu, r.unit);
        if (r.limit < 0) {
            std::printf("%-58s %7.1f %-3s %11s %11s %6s\n", r.what, r.value, r.unit, cpu, "-", "");
            continue;
        }
        const bool met = r.value >= 0 && r.value <= r.limit;
        allMet = allMet && met;
        std::printf("%-58s %7.1f %-3s %11s %7.0f %-3s %6s\n", r.what, r.value, r.unit, cpu, r.limit, r.unit,
                    met ? "met" : "MISSED");
    }
    std::printf("scan from selectFolder to the listing: %.2f s\n", scanSeconds);
    const double shownSeconds = double(shownNs - startNs) / 1e9;
    std::printf("selectFolder to the listing shown (hand-over done, window painted): %.2f s\n", shownSeconds);
    if (!quarvoList.isEmpty()) {
        // The same listing from the command line, timed in this run: the
        // machine's load falls on both figures alike.
        const double cli = timeCommandLine(quarvoList, tree);
        if (cli > 0) {
            const bool met = shownSeconds <= 1.2 * cli;
            allMet = allMet && met;
            std::printf("quarvo-list on the same tree: %.2f s; window / quarvo-list %.2f (target <= 1.20: %s)\n",
                        cli, shownSeconds / cli, met ? "met" : "MISSED");
        }
    }
    std::fflush(stdout);
    return allMet ? 0 : 1;
}
