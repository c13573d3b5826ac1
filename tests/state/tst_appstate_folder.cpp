// Folder selection, typed paths, background scans and the folder
// notification, on real temporary folders.

#include "AppState.h"
#include "FolderNotification.h"
#include "StateTestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

// Tests how AppState turns typed paths, locations and posted notifications into a selected folder,
// and how the scan's outcome comes back from a worker thread. A selection sets the folder and the
// busy flag at once, and the listing follows later through the event loop, so tests check the
// first state directly and wait for the second. Where the order of scans matters, a GatedScanner
// holds each scan until the test releases it by its call number, counted from 0. This helper sorts
// the relative paths, so listings compare equal whatever order the scan gave.
QStringList names(const QList<ScannedItem> &items)
{
    QStringList out;
    for (const ScannedItem &item : items)
        out.append(item.relativePath());
    out.sort();
    return out;
}

} // namespace

// The fixture tree is built once and shared, so the tests depend on its contents staying as they
// were. Those that need to remove or add whole folders use names of their own, such as Ordered,
// Vanishing and Deep.
class TestAppStateFolder : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    QString m_root; // canonical: the form a resolved selection has
    QString m_savedCwd;
    QByteArray m_savedHome;

    // The state starts without a folder. The services are not kept, because no test here looks at
    // the clipboard, the dialogs or the clock.
    std::unique_ptr<AppState> makeState()
    {
        return std::make_unique<AppState>(std::make_shared<ScriptedServices>());
    }
    QString at(const QString &relative) const { return m_root + u'/' + relative; }

private Q_SLOTS:
    void initTestCase()
    {
        // Overlapping gated scans hold two workers at once, also on one core.
        QThreadPool::globalInstance()->setMaxThreadCount(
            std::max(4, QThreadPool::globalInstance()->maxThreadCount()));
        QVERIFY(m_tmp.isValid());
        m_root = QFileInfo(m_tmp.path()).canonicalFilePath();
        writeTestFile(at(u"Prior/prior.txt"_s));
        writeTestFile(at(u"Projects/a.txt"_s));
        writeTestFile(at(u"Projects/sub/c.txt"_s));
        writeTestFile(at(u"Other Folder/x.txt"_s));
        writeTestFile(at(u"50% #1 ?ü/y.txt"_s));
        writeTestFile(at(u"file.txt"_s));
        writeTestFile(at(u"home/Documents/doc.txt"_s));
        // The link holds the absolute path of Projects. Selecting it has to end at Projects, not
        // at the link's own name.
        QVERIFY(QFile::link(at(u"Projects"_s), at(u"link"_s)));
        // Both values are saved before they are replaced, as they apply to the whole process. The
        // relative row of pathInput needs the current folder, and the tilde rows need HOME.
        m_savedCwd = QDir::currentPath();
        m_savedHome = qgetenv("HOME");
        QDir::setCurrent(m_root);
        qputenv("HOME", at(u"home"_s).toUtf8());
    }

    void cleanupTestCase()
    {
        QDir::setCurrent(m_savedCwd);
        qputenv("HOME", m_savedHome);
    }

    // A row fills either the folder or the error column, and pathInput picks its checks by whether
    // the folder is empty.
    void pathInput_data()
    {
        QTest::addColumn<QString>("input");   // "%R" stands for the fixture root
        QTest::addColumn<AppLanguage>("lang");
        QTest::addColumn<QString>("folder");  // selected folder below the root, or empty
        QTest::addColumn<QString>("error");   // expected error line when nothing is selected

        const auto en = AppLanguage::en;
        const auto ru = AppLanguage::ru;
        QTest::newRow("plain") << u"%R/Projects"_s << en << u"Projects"_s << QString();
        QTest::newRow("relative to the current folder") << u"Projects"_s << en << u"Projects"_s << QString();
        QTest::newRow("double quotes") << u"\"%R/Other Folder\""_s << en << u"Other Folder"_s << QString();
        QTest::newRow("apostrophes") << u"'%R/Other Folder'"_s << en << u"Other Folder"_s << QString();
        QTest::newRow("characters a location escapes") << u"%R/50% #1 ?ü"_s << en << u"50% #1 ?ü"_s << QString();
        QTest::newRow("trailing newline") << u"%R/Projects\n"_s << en << u"Projects"_s << QString();
        QTest::newRow("white space and CR LF around") << u"  %R/Projects \r\n"_s << en << u"Projects"_s << QString();
        QTest::newRow("double dot") << u"%R/Projects/sub/.."_s << en << u"Projects"_s << QString();
        QTest::newRow("symbolic link") << u"%R/link"_s << en << u"Projects"_s << QString();
        QTest::newRow("tilde alone") << u"~"_s << en << u"home"_s << QString();
        QTest::newRow("tilde slash") << u"~/Documents"_s << en << u"home/Documents"_s << QString();
        // A lone quote is not removed, so the text is no longer an absolute path and names
        // nothing. The message still shows the last component, Projects.
        QTest::newRow("quote on one side") << u"\"%R/Projects"_s << en << QString()
                                           << u"Specified path is not a folder: Projects"_s;
        // White space is trimmed outside the quotes but not within them. The path then begins with
        // a space, which makes it relative and leads nowhere.
        QTest::newRow("space inside quotes") << u"\" %R/Projects\""_s << en << QString()
                                             << u"Specified path is not a folder: Projects"_s;
        QTest::newRow("file en") << u"%R/file.txt"_s << en << QString()
                                 << u"Specified path is not a folder: file.txt"_s;
        QTest::newRow("file ru") << u"%R/file.txt"_s << ru << QString()
                                 << u"Указанный путь не является папкой: file.txt"_s;
        QTest::newRow("missing en") << u"%R/missing"_s << en << QString()
                                    << u"Specified path is not a folder: missing"_s;
        QTest::newRow("missing ru") << u"%R/missing"_s << ru << QString()
                                    << u"Указанный путь не является папкой: missing"_s;
    }

    // Selects Prior first, so that a rejected path can be seen to leave the earlier folder and its
    // listing in place.
    void pathInput()
    {
        QFETCH(QString, input);
        QFETCH(AppLanguage, lang);
        QFETCH(QString, folder);
        QFETCH(QString, error);
        input.replace(u"%R"_s, m_root);

        auto state = makeState();
        state->setLanguage(lang);
        QVERIFY(selectAndWait(*state, at(u"Prior"_s)));
        const QList<ScannedItem> priorItems = state->allScannedItems();

        state->setFolderPathInput(input);
        state->applyPathInput();
        if (!folder.isEmpty()) {
            // Checked without waiting: the busy flag has to be up before applyPathInput returns.
            QVERIFY(state->isScanning());
            QTRY_VERIFY(!state->isScanning());
            QCOMPARE(state->currentFolderURL(), QUrl::fromLocalFile(at(folder)));
            QCOMPARE(state->folderPathInput(), at(folder)); // resolved, quotes gone
            QCOMPARE(state->errorMessage(), std::nullopt);
            // The expected listing comes from a direct shallow scan, which matches the depth the
            // state has when none is set.
            QCOMPARE(names(state->allScannedItems()), names(FileScanner::scan(FolderPath::fromText(at(folder)), ScanDepth::shallow).items));
        } else {
            QCOMPARE(state->errorMessage(), error);
            QVERIFY(!state->isScanning());
            QCOMPARE(state->currentFolderURL(), QUrl::fromLocalFile(at(u"Prior"_s)));
            QCOMPARE(state->folderPathInput(), input); // the typed text stays
            QCOMPARE(state->allScannedItems(), priorItems);
        }
    }

    void emptyPathInputDoesNothing_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces and newline") << u"  \n "_s;
        QTest::newRow("empty double quotes") << u" \"\" "_s;
        QTest::newRow("empty apostrophes") << u"''"_s;
    }

    void emptyPathInputDoesNothing()
    {
        QFETCH(QString, input);
        auto state = makeState();
        state->setFolderPathInput(input);
        // Made after the text is typed, so it counts the signals of applyPathInput alone.
        QSignalSpy spy(state.get(), &AppState::changed);
        state->applyPathInput();
        QCOMPARE(spy.count(), 0);
        QCOMPARE(state->errorMessage(), std::nullopt);
        QCOMPARE(state->currentFolderURL(), std::nullopt);
        QVERIFY(!state->isScanning());
    }

    void selectFolderLocations()
    {
        auto state = makeState();

        // Not a file location: named by its last component as given.
        state->selectFolder(QUrl(u"https://example.com/docs/"_s));
        QCOMPARE(state->errorMessage(), u"Specified path is not a folder: docs"_s);
        state->selectFolder(QUrl::fromLocalFile(at(u"file.txt"_s)));
        QCOMPARE(state->errorMessage(), u"Specified path is not a folder: file.txt"_s);
        // A file location with no path names nothing (not the current folder).
        state->selectFolder(QUrl(u"file:"_s));
        QCOMPARE(state->errorMessage(), u"Specified path is not a folder: "_s);
        // Nor does one cut short by a NUL name the folder before it.
        state->selectFolder(QUrl::fromLocalFile(at(u"Projects"_s) + QChar(0) + u"x"_s));
        QCOMPARE(state->errorMessage(), u"Specified path is not a folder: Projects"_s + QChar(0) + u"x"_s);
        QCOMPARE(state->currentFolderURL(), std::nullopt);
        QVERIFY(!state->isScanning());

        // A good selection clears the error line, and selecting the current
        // folder again is a refresh.
        QVERIFY(selectAndWait(*state, at(u"link"_s)));
        QCOMPARE(state->errorMessage(), std::nullopt);
        QCOMPARE(state->currentFolderURL(), QUrl::fromLocalFile(at(u"Projects"_s)));
        // Added after the first scan, so it can appear in the listing only if selecting the
        // current folder again really scans.
        writeTestFile(at(u"Projects/new.txt"_s));
        QVERIFY(selectAndWait(*state, at(u"Projects"_s)));
        QVERIFY(names(state->allScannedItems()).contains(u"new.txt"_s));
        // Later tests compare the listing of Projects exactly, so the extra file must not stay.
        QFile::remove(at(u"Projects/new.txt"_s));
    }

    void folderNameNotUtf8()
    {
        // A file manager drops such a folder as %XX bytes; those bytes, not
        // a decoded text, are what must be selected and scanned.
        const QByteArray folder = QFile::encodeName(m_root) + "/caf\xE9";
        QVERIFY(::mkdir(folder.constData(), 0755) == 0 || errno == EEXIST);
        const int fd = ::open((folder + "/inside.txt").constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        // The slash is left out of the encoding to keep the path's structure, so the last
        // component becomes caf%E9.
        const QUrl dropped = QUrl::fromEncoded("file://" + folder.toPercentEncoding("/"));

        auto state = makeState();
        state->setErrorMessage(u"older error"_s);
        state->selectFolder(dropped);
        QCOMPARE(state->errorMessage(), std::nullopt);
        QVERIFY(state->currentFolderURL());
        // Comparing the encoded forms shows that the byte E9 came through; decoded text could hide
        // a replacement character.
        QCOMPARE(state->currentFolderURL()->path(QUrl::FullyEncoded).toLatin1(),
                 folder.toPercentEncoding("/"));
        QTRY_VERIFY(!state->isScanning());
        QCOMPARE(state->errorMessage(), std::nullopt);
        QCOMPARE(names(state->allScannedItems()), QStringList{u"inside.txt"_s});
    }

    // A failing rescan, for example, gives two signals: the first clears the old error and raises
    // the busy flag, the second sets the new error, drops the flag and empties the listing.
    void assignmentOrder_data()
    {
        // What each change signal finds changed, in order ("=" would be a
        // signal that changed nothing): an action tells its changes once.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("trace");
        QTest::newRow("select a folder, scan succeeds")
            << u"select"_s
            << QStringList{u"folder+path field+error+busy"_s, u"busy+items"_s};
        QTest::newRow("select a file") << u"select file"_s << QStringList{u"error"_s};
        QTest::newRow("rescan, scan fails")
            << u"rescan failing"_s
            << QStringList{u"error+busy"_s, u"error+busy+items"_s};
        QTest::newRow("rescan without a folder") << u"rescan without folder"_s << QStringList();
    }

    void assignmentOrder()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, trace);

        const QString folder = at(u"Ordered"_s);
        writeTestFile(folder + u"/o.txt"_s);
        auto state = makeState();
        if (action == u"rescan failing"_s) {
            // The folder has to exist for the first selection and be gone before the rescan, which
            // then fails.
            QVERIFY(selectAndWait(*state, folder));
            QVERIFY(QDir(folder).removeRecursively());
        }
        // Gives the path field and the error line values that the action can visibly change. Left
        // empty, clearing the error would not show up in the trace.
        state->setFolderPathInput(u"typed"_s);
        state->setErrorMessage(u"older error"_s);

        struct Snapshot
        {
            std::optional<QUrl> folder;
            QString pathField;
            std::optional<QString> error;
            bool busy;
            QList<ScannedItem> items;
        };
        auto snap = [&state] {
            return Snapshot{state->currentFolderURL(), state->folderPathInput(),
                            state->errorMessage(), state->isScanning(), state->allScannedItems()};
        };
        Snapshot last = snap();
        QStringList seen;
        // Connected after the preparation, so it sees the action's signals alone. Each signal is
        // compared with the state at the one before it, since last is moved on at the end.
        connect(state.get(), &AppState::changed, this, [&] {
            const Snapshot now = snap();
            QStringList diff;
            if (now.folder != last.folder)
                diff << u"folder"_s;
            if (now.pathField != last.pathField)
                diff << u"path field"_s;
            if (now.error != last.error)
                diff << u"error"_s;
            if (now.busy != last.busy)
                diff << u"busy"_s;
            if (now.items != last.items)
                diff << u"items"_s;
            seen << (diff.isEmpty() ? u"="_s : diff.join(u'+'));
            last = now;
        });

        if (action == u"select"_s)
            state->selectFolder(QUrl::fromLocalFile(folder));
        else if (action == u"select file"_s)
            state->selectFolder(QUrl::fromLocalFile(at(u"file.txt"_s)));
        else
            state->scanCurrentDirectory();
        if (action != u"rescan without folder"_s) // its scan function would run
            QTRY_VERIFY(!state->isScanning());
        // Lets the workers finish first, so that a late extra signal would still land in the
        // trace.
        QVERIFY(settleWorkers());
        QCOMPARE(seen, trace);
    }

    void scanKeepsListingWhileRunning()
    {
        // Declared before the state and so destroyed after it, because the state's scan function
        // comes from the gate.
        GatedScanner gate;
        auto state = makeState();
        state->setScanFunction(gate.function());

        // No folder yet: a depth change stores the depth and scans nothing.
        QSignalSpy spy(state.get(), &AppState::changed);
        state->setScanDepth(ScanDepth::recursive);
        state->scanCurrentDirectory();
        // The one signal is for the stored depth; the rescan without a folder adds none.
        QCOMPARE(spy.count(), 1);
        QVERIFY(!state->isScanning());
        QCOMPARE(gate.calls(), 0);

        state->selectFolder(QUrl::fromLocalFile(at(u"Projects"_s)));
        QVERIFY(state->isScanning());
        gate.release(0);
        QTRY_VERIFY(!state->isScanning());
        const QList<ScannedItem> first = state->allScannedItems();
        QCOMPARE(names(first), (QStringList{u"a.txt"_s, u"sub"_s, u"sub/c.txt"_s}));

        // A new depth scans again by itself; the old listing stays until
        // the new one is in.
        state->setScanDepth(ScanDepth::shallow);
        // Waited for because a worker makes the call some time after the request. With call 1 held
        // at the gate, the old listing can be checked while the scan is surely still running.
        QTRY_COMPARE(gate.calls(), 2);
        QVERIFY(state->isScanning());
        QCOMPARE(state->allScannedItems(), first);
        gate.release(1);
        QTRY_VERIFY(!state->isScanning());
        QCOMPARE(names(state->allScannedItems()), (QStringList{u"a.txt"_s, u"sub"_s}));
        // The same depth again scans nothing.
        state->setScanDepth(ScanDepth::shallow);
        QVERIFY(!state->isScanning());
        QCOMPARE(gate.calls(), 2);
    }

    void instantScanStillArrivesLater()
    {
        // A scan that is over before the request returns must not be
        // applied inside the request: callers always see "scanning" first.
        auto state = makeState();
        // Returns an empty result at once, which gives the worker a chance to finish before
        // selectFolder returns.
        state->setScanFunction([](const FolderPath &, ScanDepth, const std::atomic<bool> *) {
            return ScanResult{};
        });
        QSignalSpy spy(state.get(), &AppState::changed);
        // Whether the worker wins that race depends on timing, so it is run twenty times.
        for (int i = 0; i < 20; ++i) {
            spy.clear();
            state->selectFolder(QUrl::fromLocalFile(at(u"Projects"_s)));
            QVERIFY(state->isScanning());
            QCOMPARE(spy.count(), 1); // the folder (the first time) and the busy flag together
            QTRY_VERIFY(!state->isScanning());
            QCOMPARE(spy.count(), 2); // then the list and the busy flag
        }
    }

    void scanFailure()
    {
        GatedScanner gate;
        auto state = makeState();
        state->setScanFunction(gate.function());
        const QString folder = at(u"Vanishing"_s);
        writeTestFile(folder + u"/v.txt"_s);
        // Released before the scan is requested, because selectAndWait waits for the scan's end
        // and would otherwise hang on the gate until it gave up.
        gate.release(0);
        QVERIFY(selectAndWait(*state, folder));
        QCOMPARE(state->allScannedItems().size(), 1);

        QVERIFY(QDir(folder).removeRecursively());
        // Call 1 stays held until the language has changed, so a message in Russian proves that
        // the text is made when the outcome arrives.
        state->scanCurrentDirectory();
        // The language of the message is the one when the outcome arrives.
        state->setLanguage(AppLanguage::ru);
        gate.release(1);
        QTRY_VERIFY(!state->isScanning());
        QVERIFY2(state->errorMessage().value_or(QString()).startsWith(u"Ошибка сканирования: "_s),
                 qPrintable(state->errorMessage().value_or(u"(none)"_s)));
        QVERIFY(state->errorMessage()->size() > u"Ошибка сканирования: "_s.size());
        // A failed scan empties the listing but keeps the folder and the path field, so the user
        // can try again.
        QVERIFY(state->allScannedItems().isEmpty());
        QCOMPARE(state->currentFolderURL(), QUrl::fromLocalFile(folder));
        QCOMPARE(state->folderPathInput(), folder);

        // Trying again clears the error line at once and recovers.
        writeTestFile(folder + u"/v.txt"_s);
        state->scanCurrentDirectory();
        // Checked while call 2 is still held, so the error is gone before the outcome is known.
        QCOMPARE(state->errorMessage(), std::nullopt);
        gate.release(2);
        QTRY_VERIFY(!state->isScanning());
        QCOMPARE(state->allScannedItems().size(), 1);
        QCOMPARE(state->errorMessage(), std::nullopt);
    }

    void overlappingScans_data()
    {
        QTest::addColumn<bool>("olderFinishesLast");
        QTest::newRow("older finishes last") << true;
        QTest::newRow("older finishes first") << false;
    }

    // Two scans overlap and the test chooses which ends first. In both cases the listing has to be
    // that of Other Folder, the later request.
    void overlappingScans()
    {
        QFETCH(bool, olderFinishesLast);
        GatedScanner gate;
        auto state = makeState();
        state->setScanFunction(gate.function());

        state->selectFolder(QUrl::fromLocalFile(at(u"Projects"_s)));
        // The first scan must have begun before the second is requested, or the workers could
        // enter the gate in the other order and swap the numbers.
        QTRY_COMPARE(gate.calls(), 1); // call numbers follow the order of the requests
        state->selectFolder(QUrl::fromLocalFile(at(u"Other Folder"_s)));
        QTRY_COMPARE(gate.calls(), 2);
        // The superseded walk is told to stop; the newest is not.
        QTRY_VERIFY(gate.sawCancel(0));
        QVERIFY(!gate.sawCancel(1));

        QSignalSpy spy(state.get(), &AppState::changed);
        gate.release(olderFinishesLast ? 1 : 0);
        if (olderFinishesLast) {
            QTRY_VERIFY(!state->isScanning());
            QCOMPARE(names(state->allScannedItems()), QStringList{u"x.txt"_s});
            // Forgets the signals of the newer scan's arrival, so whatever is counted below would
            // come from the older one.
            spy.clear();
            gate.release(0);
        } else {
            QTRY_COMPARE(gate.returned(), 1);
        }
        // Nothing comes of the older scan, however late it ends.
        QTRY_COMPARE(gate.returned(), olderFinishesLast ? 2 : 1);
        // The argument is the number of scans still held at the gate: none when the older one
        // ended last, otherwise the newer one.
        QVERIFY(settleWorkers(olderFinishesLast ? 0 : 1));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(state->isScanning(), !olderFinishesLast);
        if (!olderFinishesLast) {
            // Still empty, because the older scan's outcome was dropped and the newer one has not
            // come in.
            QVERIFY(state->allScannedItems().isEmpty());
            gate.release(1);
            QTRY_VERIFY(!state->isScanning());
        }
        QCOMPARE(names(state->allScannedItems()), QStringList{u"x.txt"_s});
        QCOMPARE(state->currentFolderURL(), QUrl::fromLocalFile(at(u"Other Folder"_s)));
    }

    // Uses the real scanner, so the order in which the walks end is left to chance. The deep tree
    // is there to give the first walk enough work to still be running when the second is
    // requested.
    void overlappingRealScans()
    {
        // A deep tree, then at once a small folder: the small one wins,
        // whichever walk ends first.
        const QString deep = at(u"Deep"_s);
        for (int i = 0; i < 40; ++i)
            writeTestFile(deep + u"/d%1/e/f.txt"_s.arg(i));
        auto state = makeState();
        state->setScanDepth(ScanDepth::recursive);
        state->selectFolder(QUrl::fromLocalFile(deep));
        QVERIFY(selectAndWait(*state, at(u"Other Folder"_s)));
        QCOMPARE(names(state->allScannedItems()), QStringList{u"x.txt"_s});
    }

    void destroyedWhileScanning()
    {
        GatedScanner gate;
        auto state = makeState();
        state->setScanFunction(gate.function());
        state->selectFolder(QUrl::fromLocalFile(at(u"Projects"_s)));
        QTRY_COMPARE(gate.calls(), 1);
        // Destroys the state while call 0 is held, so the worker outlives it. The cancel flag has
        // to be readable after that, and the outcome must find no receiver.
        state.reset();
        QTRY_VERIFY(gate.sawCancel(0)); // the window is gone: stop walking
        // Without this the worker would stay blocked in the global pool.
        gate.release(0);
        QTRY_COMPARE(gate.returned(), 1);
        QVERIFY(settleWorkers()); // the outcome would be delivered now; nothing may crash
    }

    // Two states subscribe to the one center, as two windows would.
    void folderNotification()
    {
        auto state = makeState();
        auto other = makeState();
        FolderNotification::subscribe(*state);
        FolderNotification::subscribe(*other);

        QSignalSpy spy(state.get(), &AppState::changed);
        // An empty value, a text and a location that is not a file are ignored in silence: a count
        // of 0 means that not even the error line was set, unlike when selectFolder is given such
        // a location.
        FolderNotification::center().post(QVariant());
        FolderNotification::center().post(QVariant(at(u"Projects"_s))); // a path text, not a URL
        FolderNotification::center().post(QVariant(QUrl(u"https://example.com/Projects"_s)));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(state->currentFolderURL(), std::nullopt);

        // Every subscribed window receives a folder, synchronously.
        FolderNotification::center().post(QVariant(QUrl::fromLocalFile(at(u"Projects"_s))));
        // Compared right after the post without running the event loop, so delivery has to happen
        // inside post itself.
        QCOMPARE(state->currentFolderURL(), QUrl::fromLocalFile(at(u"Projects"_s)));
        QCOMPARE(other->currentFolderURL(), QUrl::fromLocalFile(at(u"Projects"_s)));
        QTRY_VERIFY(!state->isScanning() && !other->isScanning());

        // A closed window no longer receives it.
        other.reset();
        FolderNotification::center().post(QVariant(QUrl::fromLocalFile(at(u"Other Folder"_s))));
        QCOMPARE(state->currentFolderURL(), QUrl::fromLocalFile(at(u"Other Folder"_s)));
        QTRY_VERIFY(!state->isScanning());
    }
};

// Provides a QCoreApplication, whose event loop delivers the scan outcomes while the QTRY checks
// wait; no display is needed.
QTEST_GUILESS_MAIN(TestAppStateFolder)
#include "tst_appstate_folder.moc"
