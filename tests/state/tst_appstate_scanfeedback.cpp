// A running scan's progress, stopping it, what it could not read, a failed
// scan, and nothing exported while a scan runs.

#include "AppState.h"
#include "ListingDerivation.h"
#include "Messages.h"
#include "StateTestSupport.h"

#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A scan that tells some progress, then waits until it is stopped or let go.
struct HeldScan
{
    // Shared rather than owned, because the scan function keeps its own copy: a walk that is still
    // waiting keeps the semaphore alive after this struct is gone.
    std::shared_ptr<QSemaphore> go = std::make_shared<QSemaphore>();

    // One release of `go` lets one scan through. A scan that is stopped leaves without taking a
    // permit.
    AppState::ScanFunction function() const
    {
        return [go = go](const FolderPath &folder, ScanDepth depth, ScanControl &control) {
            const QByteArray base = folder.bytes();
            for (const QByteArray name : {"a", "b", "c"}) {
                const QByteArray path = base + "/sub/" + name;
                // The second argument is the offset where the one-letter name begins. For
                // "/t/small/sub/a", 14 bytes long, it is 13, so the part before it is the folder
                // "/t/small/sub/".
                control.entryFound(path, path.size() - 1);
            }
            // Each try waits at most 5 ms, so a stop request is noticed soon even if nobody
            // releases the semaphore.
            while (!control.stopRequested() && !go->tryAcquire(1, 5)) {
            }
            // The items come from the real walk. The three entries told above exist only as
            // progress and are not in the result.
            return FileScanner::scan(folder, depth, control);
        };
    }
};

} // namespace

class TestAppStateScanFeedback : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    QString m_root;
    QString m_small; // two files
    QString m_other; // three files
    QString m_downloads;
    // Belongs to the state made last: makeState replaces it, so a test looks here for what its own
    // state copied or asked.
    std::shared_ptr<ScriptedServices> m_services;

    std::unique_ptr<AppState> makeState()
    {
        m_services = std::make_shared<ScriptedServices>();
        m_services->downloads = m_downloads;
        auto state = std::make_unique<AppState>(m_services);
        // Must stay well below the fixed wait that ends progressReachesTheState, or that wait
        // would prove nothing about polling having ended.
        state->setProgressInterval(5);
        return state;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // The temporary path may lead through a symbolic link. Tests compare whole paths as text,
        // so they start from the resolved one.
        m_root = QFileInfo(m_tmp.path()).canonicalFilePath();
        m_small = m_root + u"/small"_s;
        m_other = m_root + u"/other"_s;
        m_downloads = m_root + u"/Downloads"_s;
        writeTestFile(m_small + u"/one.txt"_s);
        writeTestFile(m_small + u"/two.txt"_s);
        // These names differ from those in m_small, so an exported text shows which of the two
        // folders it was made from.
        for (const QString &name : {u"x"_s, u"y"_s, u"z"_s})
            writeTestFile(m_other + u"/"_s + name);
        QVERIFY(QDir().mkpath(m_downloads));
    }

    void progressReachesTheState()
    {
        auto state = makeState();
        HeldScan held;
        state->setScanFunction(held.function());
        // Connected before the folder is selected, so that the signal for the starting value is
        // counted too.
        QSignalSpy progress(state.get(), &AppState::scanProgressChanged);
        state->selectFolder(QUrl::fromLocalFile(m_small));
        // At once: nothing found yet, in the folder just chosen.
        QCOMPARE(state->scanProgress(), (ScanProgress{0, m_small}));
        // Three is the held scan's made-up count; the folder itself holds two files. Seeing 3
        // therefore shows that the number came through ScanControl and not from a finished
        // listing.
        QTRY_COMPARE(state->scanProgress().entriesFound, 3);
        QTRY_COMPARE(state->scanProgress().folder, m_small + u"/sub"_s);
        // How many polls fit in depends on timing, so only a lower bound is checked: one change
        // for the start and one for the entries found.
        QVERIFY(progress.count() >= 2);
        held.go->release();
        QTRY_VERIFY(!state->isScanning());
        QCOMPARE(state->allScannedItems().size(), 2);
        QVERIFY(!state->isListingIncomplete());
        // No more polling once the scan is over.
        const qsizetype told = progress.count();
        // qWait keeps the event loop running, so a timer left active would fire here and raise the
        // count.
        QTest::qWait(30);
        QCOMPARE(progress.count(), told);
    }

    void stopKeepsWhatWasFound()
    {
        // A tree the real walk goes through again and again until stopped,
        // so the stop lands inside the walk at whatever point it has reached.
        QTemporaryDir tree;
        // Each file gets a folder of its own, so one recursive pass finds 200 folders and 200
        // files, 400 entries.
        for (int i = 0; i < 200; ++i)
            writeTestFile(tree.path() + u"/d%1/f"_s.arg(i));
        auto state = makeState();
        state->setScanFunction([](const FolderPath &folder, ScanDepth depth, ScanControl &control) {
            ScanResult all;
            for (;;) {
                ScanResult pass = FileScanner::scan(folder, depth, control);
                all.items += pass.items;
                // Only a stopped pass ends the loop. What earlier passes and the interrupted one
                // found is returned together, marked as stopped.
                if (pass.stopped) {
                    all.stopped = true;
                    return all;
                }
            }
        });
        state->setScanDepth(ScanDepth::recursive);
        state->selectFolder(QUrl::fromLocalFile(tree.path()));
        // With 400 entries a pass, more than 1000 means the walk is in its third pass or later, so
        // a stop now has plenty to keep.
        QTRY_VERIFY(state->scanProgress().entriesFound > 1000);
        QSignalSpy changed(state.get(), &AppState::changed);
        state->stopScan();
        QTRY_VERIFY(!state->isScanning());
        QVERIFY(state->isListingIncomplete());
        QVERIFY(state->allScannedItems().size() > 1000);
        QCOMPARE(state->totalCount(), state->allScannedItems().size());
        QVERIFY(state->canExport());

        // Until the next scan, which starts over.
        state->setScanFunction([](const FolderPath &folder, ScanDepth depth, ScanControl &control) {
            return FileScanner::scan(folder, depth, control);
        });
        state->scanCurrentDirectory();
        // Checked before the new scan can hand over its result: the mark is cleared when a scan
        // starts, not when it ends.
        QVERIFY(!state->isListingIncomplete());
        QTRY_VERIFY(!state->isScanning());
        QVERIFY(!state->isListingIncomplete());
        // Exactly one pass: the repeated items of the stopped scan were replaced, not added to.
        QCOMPARE(state->allScannedItems().size(), 400);

        // Stop without a scan changes nothing.
        state->stopScan();
        QVERIFY(!state->isListingIncomplete());
    }

    // A large listing is derived off the window's thread. When a scan's
    // records arrive, what the window shows from that moment on must be
    // theirs, never the listing of the scan before: not after a Stop, and not
    // when an option changed while the scan ran.
    void endedScanNeverShowsTheOneBefore_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("stopped") << true;
        QTest::newRow("search typed while scanning") << false;
    }

    void endedScanNeverShowsTheOneBefore()
    {
        QFETCH(bool, stopped);
        QTemporaryDir tree;
        for (int i = 0; i < 100; ++i)
            writeTestFile(tree.path() + u"/entry%1"_s.arg(i));
        auto state = makeState();
        QVERIFY(selectAndWait(*state, tree.path()));
        QCOMPARE(state->totalCount(), 100);

        // The walk goes round the tree until it has more than a worker's
        // worth, then waits to be stopped or let go.
        auto go = std::make_shared<std::atomic<bool>>(false);
        state->setScanFunction([go](const FolderPath &folder, ScanDepth depth, ScanControl &control) {
            ScanResult all;
            while (all.items.size() <= ListingDerivation::onTheSpot)
                all.items += FileScanner::scan(folder, depth, control).items;
            while (!control.stopRequested() && !go->load())
                QThread::msleep(1);
            all.stopped = control.stopRequested();
            return all;
        });
        state->setScanDepth(ScanDepth::recursive);
        QVERIFY(state->isScanning());
        QTRY_VERIFY(state->scanProgress().entriesFound > ListingDerivation::onTheSpot);
        if (!stopped)
            state->setSearchQuery(u"entry1"_s); // entry1, entry10 to entry19

        std::optional<bool> ownRecords; // what the first change after the scan showed
        connect(state.get(), &AppState::changed, this, [&] {
            if (!state->isScanning() && !ownRecords)
                ownRecords = state->listing().records().isSharedWith(state->allScannedItems())
                             && state->allScannedItems().size() > ListingDerivation::onTheSpot;
        });
        if (stopped)
            state->stopScan();
        else
            go->store(true);
        QTRY_VERIFY(!state->isScanning());
        QVERIFY(ownRecords.has_value());
        QVERIFY(*ownRecords);
        QCOMPARE(state->isListingIncomplete(), stopped);
        // And the current options' listing follows.
        QTRY_VERIFY(!state->isDerivingListing());
        QCOMPARE(state->totalCount(), stopped ? state->allScannedItems().size() : 11 * state->allScannedItems().size() / 100);
    }

    void unreadableEntriesAreTold()
    {
        auto state = makeState();
        // Neither path exists on disk. Making the entries up keeps the test independent of file
        // permissions, which do not hold back root.
        const QList<UnreadableEntry> unreadable{{QFile::encodeName(m_small) + "/locked", EACCES},
                                                {QFile::encodeName(m_small) + "/odd", EIO}};
        // Captures by reference, so `unreadable` must outlive the scan. selectAndWait waits for
        // its end, and another function is set before the next scan.
        state->setScanFunction([&](const FolderPath &folder, ScanDepth depth, ScanControl &control) {
            ScanResult result = FileScanner::scan(folder, depth, control);
            result.unreadable = unreadable;
            return result;
        });
        QVERIFY(selectAndWait(*state, m_small));
        QCOMPARE(state->unreadableEntries(), unreadable);
        QVERIFY(state->isUnreadableNoticeShown());
        QVERIFY(!state->scanFailed());
        QCOMPARE(state->allScannedItems().size(), 2);
        // One line for each entry, the path and then the system's error text, with no line break
        // after the last.
        QCOMPARE(state->unreadableReport(), m_small + u"/locked: Permission denied\n"_s + m_small
                                                + u"/odd: Input/output error"_s);
        // No scan follows the change of language: the report is worded anew from the stored
        // entries.
        state->setLanguage(AppLanguage::ru);
        QCOMPARE(state->unreadableReport(), m_small + u"/locked: Отказано в доступе\n"_s + m_small
                                                + u"/odd: Ошибка ввода-вывода"_s);
        state->copyUnreadableReport();
        QCOMPARE(m_services->clipboard, QStringList{state->unreadableReport()});

        state->dismissUnreadableNotice();
        QVERIFY(!state->isUnreadableNoticeShown());
        QCOMPARE(state->unreadableEntries(), unreadable); // still there to be seen

        // A new scan starts with nothing to tell.
        HeldScan held;
        state->setScanFunction(held.function());
        state->scanCurrentDirectory();
        // The scan is still held here, so the old entries must have gone at its start.
        QVERIFY(state->unreadableEntries().isEmpty());
        QVERIFY(!state->isUnreadableNoticeShown());
        held.go->release();
        QTRY_VERIFY(!state->isScanning());
        QVERIFY(state->unreadableEntries().isEmpty());
    }

    // An ignore file that is not read is told with the unreadable entries:
    // the listing then holds what the user asked to leave out.
    void skippedIgnoreFilesAreTold()
    {
        QTemporaryDir dir;
        const QString folder = QFileInfo(dir.path()).canonicalFilePath() + u"/tree"_s;
        writeTestFile(folder + u"/keep.txt"_s);
        const QByteArray fifo = QFile::encodeName(folder) + "/.gitignore";
        QVERIFY(::mkfifo(fifo.constData(), 0666) == 0);
        auto state = makeState();
        state->setRespectsGitignore(true);
        QVERIFY(selectAndWait(*state, folder));
        QVERIFY(state->isUnreadableNoticeShown());
        QVERIFY(state->unreadableEntries().isEmpty());
        QCOMPARE(state->unreadableNotice(), u"1 ignore file or repository was not obeyed"_s);
        QCOMPARE(state->unreadableReport(), u"Ignore file not read, it is not a regular file: "_s + folder
                                                + u"/.gitignore"_s);
        state->setLanguage(AppLanguage::ru);
        QCOMPARE(state->unreadableNotice(), u"Не учтён 1 файл исключений или репозиторий"_s);
        QCOMPARE(state->unreadableReport(), u"Файл исключений не прочитан, это не обычный файл: "_s + folder
                                                + u"/.gitignore"_s);
    }

    // A walk stuck in a read no stop reaches (here a FIFO nobody writes to)
    // is given up after Stop, and however many of them are left behind, a
    // new scan of an ordinary folder still runs and ends.
    void stuckScanDoesNotHoldTheNextOne()
    {
        QTemporaryDir dir;
        const QString stuck = QFileInfo(dir.path()).canonicalFilePath();
        const QByteArray fifo = QFile::encodeName(stuck) + "/never-written";
        QVERIFY(::mkfifo(fifo.constData(), 0666) == 0);
        // Shared and captured by value, like the paths, because a walk given up by the state goes
        // on using them.
        auto entered = std::make_shared<QSemaphore>();
        auto state = makeState();
        state->setScanFunction([fifo, stuck, entered](const FolderPath &folder, ScanDepth depth, ScanControl &control) {
            // One function serves both folders: only the stuck one blocks, so the later scan of
            // m_small runs normally.
            if (folder.displayText() == stuck) {
                entered->release();
                // Blocks until a writer comes, whatever the stop flag says.
                const int fd = ::open(fifo.constData(), O_RDONLY | O_CLOEXEC);
                char byte;
                // read returns 0 once the last writer has closed, which ends the loop.
                while (fd >= 0 && ::read(fd, &byte, 1) > 0) {
                }
                if (fd >= 0)
                    ::close(fd);
            }
            return FileScanner::scan(folder, depth, control);
        });

        // One more than the global pool has threads. With 8 threads that makes 9 stuck walks, so
        // if they occupied that pool, the ninth could not start.
        const int stuckScans = QThreadPool::globalInstance()->maxThreadCount() + 1;
        for (int i = 0; i < stuckScans; ++i) {
            state->selectFolder(QUrl::fromLocalFile(stuck));
            // Makes sure the walk has begun before it is stopped. This wait blocks the test's
            // thread without running its event loop, so the scan must get going without it.
            QVERIFY(entered->tryAcquire(1, 10000));
            QVERIFY(state->isScanning());
            state->stopScan();
            QTRY_VERIFY(!state->isScanning());
            QVERIFY(state->isListingIncomplete());
            QVERIFY(state->allScannedItems().isEmpty());
        }

        QVERIFY(selectAndWait(*state, m_small));
        QCOMPARE(state->allScannedItems().size(), 2);
        QVERIFY(!state->isListingIncomplete());

        // Let the stuck walks go; what they hand over now is dropped.
        const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        // A non-blocking open for writing fails with ENXIO when nobody has the FIFO open for
        // reading, so success shows that a walk was still waiting. Closing it then gives the
        // readers end of file.
        QVERIFY(writer >= 0);
        ::close(writer);
        // Runs the event loop long enough for late results to arrive before the listing is checked
        // again.
        QTest::qWait(50);
        QCOMPARE(state->allScannedItems().size(), 2);
    }

    void failedScanIsNotAnEmptyListing_data()
    {
        // Name and type must match the QFETCH in the test, which runs once for each row.
        QTest::addColumn<ScanDepth>("depth");
        QTest::newRow("one level") << ScanDepth::shallow;
        QTest::newRow("whole tree") << ScanDepth::recursive;
    }

    void failedScanIsNotAnEmptyListing()
    {
        QFETCH(ScanDepth, depth);
        QTemporaryDir dir;
        // A subfolder, so it can be deleted and made again while the temporary folder around it
        // stays.
        const QString doomed = QFileInfo(dir.path()).canonicalFilePath() + u"/doomed"_s;
        writeTestFile(doomed + u"/f"_s);
        auto state = makeState();
        state->setScanDepth(depth);
        QVERIFY(selectAndWait(*state, doomed));
        QVERIFY(!state->scanFailed());
        QVERIFY(QDir(doomed).removeRecursively());
        state->scanCurrentDirectory();
        QTRY_VERIFY(!state->isScanning());
        QVERIFY(state->scanFailed());
        QCOMPARE(*state->scanFailureReason(), doomed + u": No such file or directory"_s);
        QVERIFY(state->allScannedItems().isEmpty());

        writeTestFile(doomed + u"/f"_s);
        state->scanCurrentDirectory();
        // The failure is forgotten as soon as a new scan starts, and must not return when it ends.
        QVERIFY(!state->scanFailed());
        QTRY_VERIFY(!state->isScanning());
        QVERIFY(!state->scanFailed());
    }

    void nothingStaleIsExported()
    {
        auto state = makeState();
        QVERIFY(selectAndWait(*state, m_small));
        // A dialog opened on the old listing and answered while the next
        // scan runs writes the listing that scan brings.
        state->saveAs(ExportFormat::txt);
        // The services hold the dialog's callback until answerSave is called, so the answer can be
        // given in the middle of the next scan.
        QVERIFY(m_services->pendingSave);

        HeldScan held;
        state->setScanFunction(held.function());
        state->selectFolder(QUrl::fromLocalFile(m_other));
        QVERIFY(state->isScanning());
        QVERIFY(!state->canExport());
        const QString answered = m_root + u"/answered.txt"_s;
        m_services->answerSave(answered);
        // These requests come while scanning and are dropped, not queued: the clipboard holds a
        // single text at the end of the test.
        state->copyToClipboard();
        state->exportToDownloads(ExportFormat::txt);
        state->exportToDownloads(ExportFormat::csv);
        state->saveAs(ExportFormat::csv);
        QVERIFY(m_services->clipboard.isEmpty());
        QVERIFY(QDir(m_downloads).isEmpty());
        QVERIFY(!m_services->pendingSave);
        // The answered path is only remembered for now; the file appears when the scan ends.
        QVERIFY(!QFile::exists(answered));
        QVERIFY(!state->copyFeedback());
        QVERIFY(!state->exportFeedback());

        held.go->release();
        QTRY_VERIFY(!state->isScanning());
        QVERIFY(state->canExport());
        // Read without a retry, so the file must be written by the time isScanning turns false. It
        // holds the names from m_other, not those the dialog was opened on.
        QCOMPARE(readTestFile(answered), QByteArray("x\ny\nz"));
        QCOMPARE(state->exportFeedback()->message, u"Saved: answered.txt"_s);
        state->copyToClipboard();
        QCOMPARE(m_services->clipboard, QStringList{u"x\ny\nz"_s});
    }
};

QTEST_MAIN(TestAppStateScanFeedback)
#include "tst_appstate_scanfeedback.moc"
