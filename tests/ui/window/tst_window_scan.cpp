// The window during and after a scan: progress, Stop and Esc, nothing to
// export while a scan runs, the stopped and unreadable notices, a failed
// scan, and the window's keys (Ctrl+F, Ctrl+L, F5, Esc in the search field,
// Tab after the preview's header).

#include "AppState.h"
#include "ContentView.h"
#include "PreviewAreaView.h"
#include "SingleLineLabel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Searches all descendants by object name and type, and gives null when none fits. The tests
// mostly use the result directly, so the object names set in the window are a contract with this
// file.
template <typename T>
T *find(QWidget &root, const QString &name)
{
    return root.findChild<T *>(name);
}

// A widget counts as shown only if all its parents are visible too. A name that is not found also
// gives false, so a negated check says nothing about whether the widget exists.
bool shown(QWidget &root, const QString &name)
{
    QWidget *w = find<QWidget>(root, name);
    return w && w->isVisible();
}

// A scan that tells some progress, then waits until it is stopped or let
// go; counts its calls.
struct HeldScan
{
    // Both are shared pointers because the scan function carries its own copies: the test and the
    // running scan then act on the same semaphore and counter, whichever of them ends first.
    std::shared_ptr<QSemaphore> go = std::make_shared<QSemaphore>();
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);

    AppState::ScanFunction function() const
    {
        return [go = go, calls = calls](const FolderPath &folder, ScanDepth depth, ScanControl &control) {
            ++*calls;
            // Nothing of this path exists on disk. The second argument is the length up to and
            // including the last slash: for a folder /r the path has 16 bytes and 15 is passed,
            // from which the window is expected to show /r/deep/inside.
            const QByteArray deep = folder.bytes() + "/deep/inside/x";
            for (int i = 0; i < 7; ++i)
                control.entryFound(deep, deep.size() - 1);
            // Each round waits at most 5 ms for a permit, so a stop request is noticed quickly.
            // One release() lets exactly one held scan go on.
            while (!control.stopRequested() && !go->tryAcquire(1, 5)) {
            }
            // The real scan runs without the control, so even a stopped scan returns the folder's
            // full contents. Only the flag set next marks it as stopped.
            ScanResult result = FileScanner::scan(folder, depth);
            result.stopped = control.stopRequested();
            return result;
        };
    }
};

struct Window
{
    // The order of the members matters. The view needs the main window and the state needs the
    // view, while destruction runs backwards, so the window is gone before the temporary folder is
    // removed.
    QTemporaryDir dir;
    QString root;
    QMainWindow main;
    ContentView *view = new ContentView(&main);
    AppState *state = view->state();

    Window()
    {
        // Resolves symbolic links in the temporary path, as the tests build the texts they expect
        // from this root.
        root = QDir(dir.path()).canonicalPath();
        // Opening for writing is enough to create the two empty files, which give the later total
        // of 2.
        for (const QString &name : {u"a.txt"_s, u"b.txt"_s}) {
            QFile f(root + u'/' + name);
            (void)f.open(QIODevice::WriteOnly);
        }
        main.setCentralWidget(view);
        main.resize(1000, 820);
        main.show();
        state->setProgressInterval(5);
    }
};

} // namespace

class TestWindowScan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void progressStopAndNothingToExport_data()
    {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("Stop button") << false;
        QTest::newRow("Esc") << true;
    }

    // Runs one real scan, one that is stopped and one that is let go, and checks at each stage
    // what the window offers. The two data rows differ only in how the second scan is stopped.
    void progressStopAndNothingToExport()
    {
        QFETCH(bool, byEsc);
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.main));
        w.state->selectFolder(QUrl::fromLocalFile(w.root));
        QTRY_VERIFY(!w.state->isScanning());
        // Export works once a listing is there, so the disabled buttons further down are due to
        // the running scan and not to a lack of items.
        QVERIFY(find<QPushButton>(w.main, u"copyButton"_s)->isEnabled());

        // Put in place after the first scan, so its counter sees only the stopped scan and the one
        // started by F5.
        HeldScan held;
        w.state->setScanFunction(held.function());
        w.state->scanCurrentDirectory();
        // Progress reaches the labels some time after the scan reports it, so this has to wait.
        // The 7 is the number of entryFound calls in HeldScan.
        QTRY_COMPARE(find<QLabel>(w.main, u"scanProgressCount"_s)->text(), u"Entries found: 7"_s);
        QTRY_COMPARE(find<SingleLineLabel>(w.main, u"scanProgressFolder"_s)->text(), w.root + u"/deep/inside"_s);
        // The listing still held is the one before: nothing of it goes out.
        for (const QString &name : {u"copyButton"_s, u"saveTxtButton"_s, u"saveCsvButton"_s})
            QVERIFY2(!find<QPushButton>(w.main, name)->isEnabled(), qPrintable(name));
        for (const QString &name : {u"saveAsTxtAction"_s, u"saveAsCsvAction"_s})
            QVERIFY2(!find<QAction>(w.main, name)->isEnabled(), qPrintable(name));
        // While scanning, the total is a dash rather than the number from the listing before.
        QCOMPARE(find<QLabel>(w.main, u"totalCountLabel"_s)->text(), u"(Total: \u2014)"_s);
        QVERIFY(!shown(w.main, u"incompleteBanner"_s));

        if (byEsc)
            QTest::keyClick(&w.main, Qt::Key_Escape);
        else
            QTest::mouseClick(find<QPushButton>(w.main, u"stopScanButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!w.state->isScanning());
        // A stopped scan still delivers its listing: it is marked incomplete, but it is counted
        // and can be exported again.
        QVERIFY(w.state->isListingIncomplete());
        QTRY_VERIFY(shown(w.main, u"incompleteBanner"_s));
        QCOMPARE(find<QLabel>(w.main, u"totalCountLabel"_s)->text(), u"(Total: 2)"_s);
        QVERIFY(find<QPushButton>(w.main, u"copyButton"_s)->isEnabled());
        QVERIFY(find<QAction>(w.main, u"saveAsTxtAction"_s)->isEnabled());

        // F5 scans again, which takes the notice away.
        QTest::keyClick(&w.main, Qt::Key_F5);
        // Checked without waiting: the key press itself must put the state into scanning and hide
        // the notice.
        QVERIFY(w.state->isScanning());
        QVERIFY(!shown(w.main, u"incompleteBanner"_s));
        // The stopped scan took no permit, so this single one ends the F5 scan. With no stop
        // requested, its listing counts as complete.
        held.go->release();
        QTRY_VERIFY(!w.state->isScanning());
        QVERIFY(!w.state->isListingIncomplete());
        QCOMPARE(held.calls->load(), 2);
    }

    // Puts the unreadable entry and the error straight into the scan result, so the outcome does
    // not depend on the rights of the user running the test.
    void unreadableNoticeAndFailedScan()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.main));
        const QByteArray locked = QFile::encodeName(w.root) + "/locked";
        w.state->setScanFunction([locked](const FolderPath &folder, ScanDepth depth, ScanControl &control) {
            ScanResult result = FileScanner::scan(folder, depth, control);
            // The error code must come out as the system's text for it: EACCES is read back below
            // as "Permission denied".
            result.unreadable = {{locked, EACCES}};
            return result;
        });
        w.state->selectFolder(QUrl::fromLocalFile(w.root));
        QTRY_VERIFY(shown(w.main, u"unreadableBanner"_s));
        QCOMPARE(w.state->unreadableEntries().size(), 1);
        find<QPushButton>(w.main, u"showUnreadableButton"_s)->click();
        auto *list = w.main.findChild<QWidget *>(u"unreadableList"_s);
        QVERIFY(list);
        // Read through the property system, so the test needs only the widget's object name and
        // not its class.
        QCOMPARE(list->property("plainText").toString(), w.root + u"/locked: Permission denied"_s);
        find<QAbstractButton>(w.main, u"dismissUnreadableButton"_s)->click();
        QVERIFY(!shown(w.main, u"unreadableBanner"_s));

        // A folder that cannot be read is not "nothing matches the filters".
        w.state->setScanFunction([](const FolderPath &folder, ScanDepth, ScanControl &) {
            // Only the error is set and the item list stays empty, which is the case that could be
            // mistaken for filters hiding everything.
            ScanResult result;
            result.error = folder.displayText() + u": Permission denied"_s;
            return result;
        });
        w.state->scanCurrentDirectory();
        QTRY_VERIFY(!w.state->isScanning());
        auto *preview = find<PreviewAreaView>(w.main, u"previewArea"_s);
        QCOMPARE(preview->content(), PreviewAreaView::Content::scanFailed);
        QVERIFY(shown(w.main, u"scanFailedState"_s));
        QVERIFY(!shown(w.main, u"noMatchState"_s));
    }

    void windowKeys()
    {
        Window w;
        // Waits for the window to be active, not merely exposed, because
        // QApplication::focusWidget() reports a widget only while the application has an active
        // window.
        QVERIFY(QTest::qWaitForWindowActive(&w.main));
        w.state->selectFolder(QUrl::fromLocalFile(w.root));
        QTRY_VERIFY(!w.state->isScanning());

        QTest::keyClick(&w.main, Qt::Key_F, Qt::ControlModifier);
        auto *search = find<QLineEdit>(w.main, u"searchField"_s);
        QTRY_COMPARE(QApplication::focusWidget(), search);
        // The query must follow the typing at once, and Esc inside the field must empty it again;
        // neither check waits.
        QTest::keyClicks(search, u"a"_s);
        QCOMPARE(w.state->searchQuery(), u"a"_s);
        QTest::keyClick(search, Qt::Key_Escape);
        QCOMPARE(w.state->searchQuery(), QString());

        QTest::keyClick(&w.main, Qt::Key_L, Qt::ControlModifier);
        QTRY_COMPARE(QApplication::focusWidget(), find<QLineEdit>(w.main, u"pathField"_s));

        // Tab goes from the header's last control into the listing, not past
        // the export bar first.
        find<QWidget>(w.main, u"previewModeControl"_s)->setFocus(Qt::TabFocusReason);
        // Sent to whichever widget really has the focus, which need not be the control itself if
        // it hands its focus on to a child.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), u"textPreview"_s);
    }
};

QTEST_MAIN(TestWindowScan)
#include "tst_window_scan.moc"
