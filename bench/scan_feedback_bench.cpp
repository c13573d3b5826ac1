// What telling a scan's progress costs, and how quickly Stop ends one.
//
//   quarvo_scan_feedback_bench --tree TREE [--flat FLAT] [--rounds N] [--stops N]
//
// Progress: interleaved rounds of a recursive walk of TREE with no control
// against the same walk with a ScanControl that another thread polls the way
// the window does (count and current folder every 250 ms); medians and their
// ratio. Stop: scans are stopped at moments spread over a whole scan's
// duration and the time from the request to the walk's return is recorded;
// the same through the state object (stopScan to isScanning() false, which
// includes handing over the partial listing). FLAT, a folder of many direct
// entries (bench/make-tree --flat), adds the shallow case.

#include "AppState.h"
#include "FileScanner.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double maxOf(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// Polls `control` as the window's progress timer does until `done`.
class Poller
{
public:
    explicit Poller(ScanControl &control)
        : m_thread([this, &control] {
              std::unique_lock lock(m_lock);
              while (!m_done) {
                  if (m_wake.wait_for(lock, std::chrono::milliseconds(250), [this] { return m_done; }))
                      break;
                  m_seen += control.entriesFound();
                  m_seen += control.currentFolder().size();
              }
          })
    {
    }
    ~Poller()
    {
        {
            const std::lock_guard lock(m_lock);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_done = false;
    qint64 m_seen = 0;
    std::thread m_thread;
};

double secondsOf(const std::function<qsizetype()> &run, qsizetype *count)
{
    QElapsedTimer t;
    t.start();
    *count = run();
    return t.nsecsElapsed() / 1e9;
}

void progressOverhead(const QByteArray &tree, int rounds)
{
    std::vector<double> plain, polled;
    qsizetype a = 0, b = 0;
    auto runPlain = [&] { return FileScanner::scan(tree, ScanDepth::recursive).items.size(); };
    auto runPolled = [&] {
        ScanControl control;
        Poller poller(control);
        return FileScanner::scan(tree, ScanDepth::recursive, control).items.size();
    };
    runPlain(); // warm the cache
    for (int i = 0; i < rounds; ++i) {
        // Alternate which goes first so neither always runs on a warmer cache.
        if (i % 2 == 0) {
            plain.push_back(secondsOf(runPlain, &a));
            polled.push_back(secondsOf(runPolled, &b));
        } else {
            polled.push_back(secondsOf(runPolled, &b));
            plain.push_back(secondsOf(runPlain, &a));
        }
    }
    if (a != b)
        std::fprintf(stderr, "entry counts differ: %lld vs %lld\n", qlonglong(a), qlonglong(b));
    const double p = medianOf(plain), q = medianOf(polled);
    std::printf("progress: %lld entries, %d rounds; walk %.3f s, walk with progress polled %.3f s, "
                "ratio %.3f (target <= 1.03)\n",
                qlonglong(a), rounds, p, q, q / p);
}

// Stops a walk of `folder` at `stops` moments spread over `fullSeconds`.
void walkStops(const char *label, const QByteArray &folder, ScanDepth depth, int stops)
{
    QElapsedTimer whole;
    whole.start();
    const qsizetype total = FileScanner::scan(folder, depth).items.size();
    const double fullSeconds = whole.nsecsElapsed() / 1e9;
    std::vector<double> latencies;
    for (int i = 0; i < stops; ++i) {
        ScanControl control;
        std::atomic<qint64> returnedAt{0};
        QElapsedTimer clock;
        clock.start();
        std::thread walker([&] {
            // The result outlives the time taken: freeing what was found is
            // not part of ending the walk.
            const ScanResult partial = FileScanner::scan(folder, depth, control);
            returnedAt.store(clock.nsecsElapsed());
        });
        const auto delay = std::chrono::duration<double>(fullSeconds * (i + 0.5) / (stops + 1));
        std::this_thread::sleep_for(delay);
        const qint64 askedAt = clock.nsecsElapsed();
        control.requestStop();
        walker.join();
        if (returnedAt.load() >= askedAt)
            latencies.push_back((returnedAt.load() - askedAt) / 1e6);
    }
    std::printf("stop, %s (%lld entries, full scan %.2f s): %zu stops inside the walk, "
                "median %.2f ms, max %.2f ms (target <= 100 ms)\n",
                label, qlonglong(total), fullSeconds, latencies.size(), medianOf(latencies),
                maxOf(latencies));
}

// The same through the window's state object: stopScan to the scanning state
// left with the partial listing in place.
void stateStops(const char *label, const QByteArray &folder, ScanDepth depth, int stops)
{
    AppState state;
    state.setScanDepth(depth);
    const QUrl url = QUrl::fromLocalFile(QFile::decodeName(folder));
    auto waitIdle = [&] {
        while (state.isScanning())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    };
    QElapsedTimer whole;
    whole.start();
    state.selectFolder(url);
    waitIdle();
    const double fullSeconds = whole.nsecsElapsed() / 1e9;
    std::vector<double> latencies;
    for (int i = 0; i < stops; ++i) {
        state.scanCurrentDirectory();
        QElapsedTimer sinceStart;
        sinceStart.start();
        const qint64 delayNs = qint64(fullSeconds * 1e9 * (i + 0.5) / (stops + 1));
        while (state.isScanning() && sinceStart.nsecsElapsed() < delayNs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!state.isScanning())
            continue;
        QElapsedTimer t;
        t.start();
        state.stopScan();
        waitIdle();
        latencies.push_back(t.nsecsElapsed() / 1e6);
    }
    // A stop after the walk has ended waits for the listing being prepared.
    std::printf("stop in the state object, %s (full scan and listing %.2f s): %zu stops, "
                "median %.2f ms, max %.2f ms\n",
                label, fullSeconds, latencies.size(), medianOf(latencies), maxOf(latencies));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QByteArray tree, flat;
    int rounds = 5, stops = 10;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString &option = args[i];
        const QByteArray value = QFile::encodeName(args[i + 1]);
        if (option == QLatin1String("--tree"))
            tree = value;
        else if (option == QLatin1String("--flat"))
            flat = value;
        else if (option == QLatin1String("--rounds"))
            rounds = value.toInt();
        else if (option == QLatin1String("--stops"))
            stops = value.toInt();
    }
    if (tree.isEmpty() || rounds < 1 || stops < 1) {
        std::fprintf(stderr, "usage: quarvo_scan_feedback_bench --tree TREE [--flat FLAT] "
                             "[--rounds N] [--stops N]\n");
        return 2;
    }
    progressOverhead(tree, rounds);
    walkStops("recursive", tree, ScanDepth::recursive, stops);
    if (!flat.isEmpty())
        walkStops("one folder", flat, ScanDepth::shallow, stops);
    stateStops("recursive", tree, ScanDepth::recursive, stops);
    if (!flat.isEmpty())
        stateStops("one folder", flat, ScanDepth::shallow, stops);
    return 0;
}
