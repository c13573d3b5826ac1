#pragma once

// Scripted desktop services and small file-system helpers for the state
// tests: a recording clipboard and file manager, a temporary Downloads
// folder, the real atomic writer, and a save dialog that answers when the
// test says so.

#include "AppState.h"
#include "AppStateServices.h"
#include "FileScanner.h"
#include "FilterSort.h"
#include "Formats.h"
#include "Search.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSemaphore>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace QTest {
template <>
inline char *toString(const std::optional<QString> &v)
{
    return v ? QTest::toString(*v) : qstrdup("(none)");
}
template <>
inline char *toString(const std::optional<QUrl> &v)
{
    return v ? QTest::toString(*v) : qstrdup("(none)");
}
} // namespace QTest

// Delays on a clock the test moves: a delay ends exactly when the clock
// reaches its end, however busy the machine is, and a test can tell how long
// each delay was asked to be.
class ManualClock
{
public:
    qint64 now() const { return m_now; }

    void start(int ms, QObject *context, std::function<void()> done)
    {
        m_pending.push_back({m_now + ms, m_next++, context, std::move(done)});
    }

    // Ends of the delays still running, in the order they were started.
    QList<qint64> pendingEnds() const
    {
        QList<qint64> ends;
        for (const Pending &p : m_pending)
            ends.append(p.end);
        return ends;
    }

    // Moves the clock on by `ms`, ending each delay due by then at its own
    // moment, earliest first (equal ends in the order they were started).
    void advance(qint64 ms)
    {
        const qint64 target = m_now + ms;
        for (;;) {
            auto due = std::min_element(m_pending.begin(), m_pending.end(), [](const Pending &a, const Pending &b) {
                return a.end != b.end ? a.end < b.end : a.order < b.order;
            });
            if (due == m_pending.end() || due->end > target)
                break;
            Pending p = std::move(*due);
            m_pending.erase(due);
            m_now = p.end;
            if (p.context)
                p.done();
        }
        m_now = target;
    }

private:
    struct Pending
    {
        qint64 end;
        quint64 order;
        QPointer<QObject> context;
        std::function<void()> done;
    };
    std::vector<Pending> m_pending;
    qint64 m_now = 0;
    quint64 m_next = 0;
};

class ScriptedServices final : public AppStateServices
{
public:
    // When set, delays run on this clock instead of real timers.
    std::shared_ptr<ManualClock> clock;

    QStringList clipboard;
    QStringList revealed;
    std::optional<QString> downloads;

    struct SaveRequest
    {
        QString proposedName;
        QString filter;
        QString suffix;
        std::function<void(std::optional<QString>)> done;
    };
    std::optional<SaveRequest> pendingSave;

    struct OpenRequest
    {
        QString title;
        QString filter;
        std::function<void(std::optional<QString>)> done;
    };
    std::optional<OpenRequest> pendingOpen;
    struct Question
    {
        QString question;
        QString proceed;
        std::function<void(bool)> done;
    };
    std::optional<Question> pendingQuestion;

    void setClipboardText(const QString &text) override { clipboard.append(text); }
    std::optional<QString> downloadsFolder() override { return downloads; }
    files::WriteResult writeFile(const QString &path, const QByteArray &bytes) override
    {
        return m_system->writeFile(path, bytes);
    }
    void revealFile(const QString &path) override { revealed.append(path); }
    void askSavePath(const QString &proposedName, const QString &filter, const QString &suffix,
                     std::function<void(std::optional<QString>)> done) override
    {
        pendingSave = SaveRequest{proposedName, filter, suffix, std::move(done)};
    }

    void askOpenPath(const QString &title, const QString &filter,
                     std::function<void(std::optional<QString>)> done) override
    {
        pendingOpen = OpenRequest{title, filter, std::move(done)};
    }
    void askToProceed(const QString &question, const QString &proceed, std::function<void(bool)> done) override
    {
        pendingQuestion = Question{question, proceed, std::move(done)};
    }

    void runLater(int ms, QObject *context, std::function<void()> done) override
    {
        if (clock)
            clock->start(ms, context, std::move(done));
        else
            AppStateServices::runLater(ms, context, std::move(done));
    }

    // Closes the file dialog with `path` (nothing: cancelled).
    void answerOpen(std::optional<QString> path)
    {
        QVERIFY(pendingOpen);
        auto done = std::move(pendingOpen->done);
        pendingOpen.reset();
        done(std::move(path));
    }
    void answerQuestion(bool proceed)
    {
        QVERIFY(pendingQuestion);
        auto done = std::move(pendingQuestion->done);
        pendingQuestion.reset();
        done(proceed);
    }

    // Closes the open dialog with `path` (nothing: cancelled).
    void answerSave(std::optional<QString> path)
    {
        QVERIFY(pendingSave);
        auto done = std::move(pendingSave->done);
        pendingSave.reset();
        done(std::move(path));
    }

private:
    std::shared_ptr<AppStateServices> m_system = AppStateServices::system();
};

// A scan function whose calls each wait until the test releases them, then
// run the real scanner. It records whether a call saw its cancel flag set
// while it waited, and counts the calls that have returned.
class GatedScanner
{
public:
    GatedScanner() = default;
    GatedScanner(const GatedScanner &) = delete;
    GatedScanner &operator=(const GatedScanner &) = delete;

    static constexpr int maxCalls = 8;

    // A failed test must not leave workers waiting forever.
    ~GatedScanner()
    {
        for (QSemaphore &gate : m_board->gates)
            gate.release(maxCalls);
    }

    AppState::ScanFunction function()
    {
        return [board = m_board](const FolderPath &folder, ScanDepth depth, const std::atomic<bool> *cancel) {
            const int index = board->calls.fetch_add(1);
            Q_ASSERT(index < maxCalls);
            while (!board->gates[index].tryAcquire(1, 5)) {
                if (cancel && cancel->load())
                    board->sawCancel[index] = true;
            }
            if (cancel && cancel->load())
                board->sawCancel[index] = true;
            ScanResult result = FileScanner::scan(folder, depth);
            board->returned.fetch_add(1);
            return result;
        };
    }

    void release(int index) { m_board->gates[index].release(); }
    int calls() const { return m_board->calls.load(); }
    int returned() const { return m_board->returned.load(); }
    bool sawCancel(int index) const { return m_board->sawCancel[index].load(); }

private:
    struct Board
    {
        std::array<QSemaphore, maxCalls> gates;
        std::array<std::atomic<bool>, maxCalls> sawCancel{};
        std::atomic<int> calls{0};
        std::atomic<int> returned{0};
    };
    std::shared_ptr<Board> m_board = std::make_shared<Board>();
};

inline void writeTestFile(const QString &path, const QByteArray &bytes = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

inline QByteArray readTestFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Waits until no more than `stillRunning` workers of the global pool are
// busy (those a test holds on purpose) and delivers what the others posted:
// after this, a late outcome has been applied or never will be, which a
// fixed wait could only hope for on a busy machine.
inline bool settleWorkers(int stillRunning = 0)
{
    const bool settled = QTest::qWaitFor(
        [&] { return QThreadPool::globalInstance()->activeThreadCount() <= stillRunning; }, 10000);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return settled;
}

// Selects `folder` and waits until its scan has been applied.
inline bool selectAndWait(AppState &state, const QString &folder)
{
    state.selectFolder(QUrl::fromLocalFile(folder));
    return QTest::qWaitFor([&] { return !state.isScanning(); }, 10000);
}

// What a fresh computation from the stored properties gives; a difference
// is a stale cache.
inline QString staleness(const AppState &s)
{
    const QList<ScannedItem> fresh = listing::applySearch(
        listing::filterAndSort(s.allScannedItems(), s.itemTypeFilter(), s.visibilityFilter(),
                               s.exclusions(), s.sortOrder()),
        s.searchQuery());
    qsizetype folders = 0;
    for (const ScannedItem &item : fresh)
        folders += item.isDirectory() ? 1 : 0;
    if (s.listing().toList() != fresh)
        return QStringLiteral("listing");
    if (s.totalCount() != fresh.size() || s.folderCount() != folders
        || s.fileCount() != fresh.size() - folders)
        return QStringLiteral("counts");
    if (s.plainTextOutput() != formats::plainText(ListingView::inOrder(fresh), s.pathMode(), s.extensionMode()))
        return QStringLiteral("plainTextOutput");
    if (s.csvOutput() != formats::csv(ListingView::inOrder(fresh), s.extensionMode(), s.language()))
        return QStringLiteral("csvOutput");
    return {};
}
