// The main window driven through its real widgets against a real AppState
// and temporary folders: drops, the path bar, Browse... and the menu
// command, Rescan while scanning, the language switch, the preview's
// states, search, Text/Table and Ctrl+C.

#include "AppState.h"
#include "ContentView.h"
#include "FileScanner.h"
#include "FolderDialog.h"
#include "FolderNotification.h"
#include "Formatting.h"
#include "ItemTableModel.h"
#include "ItemTreeModel.h"
#include "Messages.h"
#include "SingleLineLabel.h"
#include "DropZoneView.h"
#include "PreviewAreaView.h"
#include "QuarvoApp.h"
#include "SegmentedControl.h"
#include "SelectableTextView.h"
#include "UiLanguage.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <atomic>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// alpha/ and beta/ (folders), Makefile, notes.txt, README.md, .hidden
struct Fixture
{
    // Owns everything the fixture puts on disk and removes it when it goes out of scope, so a
    // Fixture has to stay alive for as long as a test uses its paths.
    QTemporaryDir dir;
    // The scanned folder, an absolute path without a trailing slash; path() relies on that when it
    // adds its own.
    QString root;

    Fixture()
    {
        // canonicalPath() resolves links in the temporary location, so the paths the tests expect
        // hold none. The fixed last component gives the title label a known text instead of a
        // random temporary name, and its space keeps such names covered.
        root = QDir(dir.path()).canonicalPath() + u"/Sample Folder"_s;
        // mkpath() makes missing parents too, so this one call creates the root, alpha and inner.
        // inner is the one entry below the top level: a listing of the top level alone has 5
        // visible entries, a recursive one 6.
        QDir().mkpath(root + u"/alpha/inner"_s);
        QDir().mkpath(root + u"/beta"_s);
        // Each file gets one byte, and the tests count on it: the tree's size total of 3 is
        // Makefile, notes.txt and README.md. The hidden file is left out of the expected counts
        // and sizes, so another file here changes the numbers in several tests.
        for (const QString &name : {u"Makefile"_s, u"notes.txt"_s, u"README.md"_s, u".hidden"_s}) {
            QFile f(root + u'/' + name);
            if (f.open(QIODevice::WriteOnly))
                f.write("x");
        }
    }
    // An empty name gives the root itself and not "root/", since the tests compare these strings
    // exactly with the paths the window shows. For example, "alpha" gives ".../Sample
    // Folder/alpha".
    QString path(const QString &rel) const { return rel.isEmpty() ? root : root + u'/' + rel; }
    QUrl url(const QString &rel = {}) const { return QUrl::fromLocalFile(path(rel)); }
};

// A scan that waits until the test opens the gate.
struct Gate
{
    // Shared rather than a plain member, because the scan function keeps its own reference: it can
    // still read the flag after the Gate is destroyed, which happens before the window goes when
    // the Gate is declared after it. It is atomic because the test sets it while the scan polls
    // it.
    std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>>(false);

    // The function blocks its caller until the flag is set, so it works only where scans run off
    // the test's thread; on that thread the test could never reach the line that opens the gate.
    // Set it on the state before the scan it is to hold.
    AppState::ScanFunction scanFunction() const
    {
        // Copies the shared pointer into the closure and does not capture this, so the function
        // does not depend on the Gate object's lifetime.
        return [open = open](const FolderPath &folder, ScanDepth depth, const std::atomic<bool> *cancel) {
            // Cancelling ends the wait as well as opening does, so a scan that is called off does
            // not hang on a closed gate. The cancel flag may be null, in which case only the gate
            // counts.
            while (!open->load() && !(cancel && cancel->load()))
                QThread::msleep(2);
            // The real scan runs also after a cancel; the gate changes when a result arrives, not
            // what it holds.
            return FileScanner::scan(folder, depth);
        };
    }
};

// Looks through all descendants of the content, hidden ones included, which the isHidden() checks
// need. The result is null when the name is absent or belongs to a widget of another type. Most
// callers use it unchecked, so the warning is what names the culprit before a crash.
template <typename T = QWidget>
T *find(ContentView &view, const QString &name)
{
    T *w = view.content()->findChild<T *>(name);
    if (!w)
        qWarning("no widget named %s", qPrintable(name));
    return w;
}

// A missing label gives a null string, so a comparison with the expected text fails in the
// ordinary way instead of dereferencing null.
QString labelText(ContentView &view, const QString &name)
{
    auto *label = find<QLabel>(view, name);
    return label ? label->text() : QString();
}

// Splitting an empty string would give a list with one empty line; an empty listing has to count
// as no lines.
QStringList textLines(const QString &text)
{
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

// Runs the event loop while waiting, so a scan's result can be delivered to the state. It returns
// true at once when nothing is being scanned, so it proves something only after a scan was
// started, and false after 10 seconds.
bool waitForScan(AppState *state)
{
    return QTest::qWaitFor([state] { return !state->isScanning(); }, 10000);
}

// Every text a user can read in the content: labels, buttons, segments,
// placeholders, tooltips of the visible widgets.
QSet<QString> visibleTexts(QWidget *root)
{
    QSet<QString> texts;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        // Asks whether the widget would show if the root were shown, which takes hidden parents
        // below the root into account but not the state of the window itself.
        if (!w->isVisibleTo(root))
            continue;
        if (auto *label = qobject_cast<QLabel *>(w))
            texts.insert(label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts.insert(button->text());
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            texts.insert(edit->placeholderText());
        else if (auto *elided = qobject_cast<SingleLineLabel *>(w))
            texts.insert(elided->text());
        // Added for widgets of any kind, whichever branch ran above.
        texts.insert(w->toolTip());
    }
    // Widgets without a tooltip or placeholder put an empty string in the set; left there, it
    // would count as a text common to both languages.
    texts.remove(QString());
    return texts;
}

// Delivers the event synchronously, so the highlight can be checked on the next line. A type other
// than DragEnter and DragMove is sent as a leave, which carries no data. The mime object is only
// pointed to and must stay alive during the call.
void sendDrag(QWidget *target, QEvent::Type type, const QMimeData *mime)
{
    const QPointF pos(target->width() / 2.0, target->height() / 2.0);
    if (type == QEvent::DragEnter) {
        QDragEnterEvent e(pos.toPoint(), Qt::CopyAction | Qt::LinkAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &e);
    } else if (type == QEvent::DragMove) {
        QDragMoveEvent e(pos.toPoint(), Qt::CopyAction | Qt::LinkAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &e);
    } else {
        QDragLeaveEvent e;
        QCoreApplication::sendEvent(target, &e);
    }
}

// Returns whether the receiver accepted the drop. The tests send a DragEnter first, as a real drag
// would, so that the highlight is on when the drop arrives.
bool sendDrop(QWidget *target, const QMimeData *mime)
{
    const QPointF pos(target->width() / 2.0, target->height() / 2.0);
    QDropEvent e(pos, Qt::CopyAction | Qt::LinkAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
    return e.isAccepted();
}

struct Window;
void switchTo(Window &w, AppLanguage language);

struct Window
{
    // Declared before state, because members are initialised in order and state is taken from this
    // view. The view owns the widgets the tests look up.
    ContentView view;
    AppState *state = view.state();

    Window()
    {
        // The starting width is also an expected value: the long path test checks that the window
        // is still 1000 wide afterwards.
        view.resize(1000, 760);
        view.show();
        view.activateWindow();
    }
};

// Sets the language, then delivers the LanguageChange events still queued, to all receivers, so
// the widgets have their new texts when the call returns. Without the second step a test could
// look at the old ones.
void switchTo(Window &w, AppLanguage language)
{
    w.state->setLanguage(language);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

} // namespace

// Qt Test runs each private slot as a test, apart from cleanup() and the _data() slots, which
// supply the rows for the test of the same name. Tests build their folders and windows as locals,
// so an early return from a failed check still tears them down. What they do share is
// process-wide: the folder dialog, the installed language, the notification centre and the
// clipboard.
class TestWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void startsWithNoFolder();
    void dropSelectsFirstLocation_data();
    void dropSelectsFirstLocation();
    void dragHighlightsDropBox();
    void folderNotUtf8OpensFromEveryRoute_data();
    void folderNotUtf8OpensFromEveryRoute();
    void longPathKeepsBothEnds();
    void typedPathApplies_data();
    void typedPathApplies();
    void blankPathShowsClearButGo();
    void clearPathKeepsListing();
    void rescanWhileScanning();
    void browseUsesInterfaceLanguage();
    void menuCommandReachesEveryWindow();
    void notificationIgnoresOtherObjects();
    void languageSwitchChangesTextsInPlace();
    void languageSwitchKeepsTheListingAsItIs();
    void searchNarrowsAndClears();
    void textAndTableShowSameRows();
    void treeShowsFoldersTotalsAndSearch();
    void ctrlCInTextPreview();
};

// Qt Test calls this after every test function and data row, also when a check failed, so it is
// the place to undo process-wide changes.
void TestWindow::cleanup()
{
    // Some tests install a dialog that captures their local variables by reference; left in place,
    // it would refer to dead variables. The test that answers a real QFileDialog also needs no
    // replacement installed.
    setFolderDialog({});
    // A test may end in Russian, while most expected texts are English.
    uilanguage::install(AppLanguage::en);
}

void TestWindow::startsWithNoFolder()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.view));
    QCOMPARE(labelText(w.view, u"folderCountLabel"_s), u"0 folders"_s);
    QCOMPARE(labelText(w.view, u"fileCountLabel"_s), u"0 files"_s);
    QCOMPARE(labelText(w.view, u"totalCountLabel"_s), u"(Total: 0)"_s);
    QCOMPARE(find<PreviewAreaView>(w.view, u"previewArea"_s)->content(), PreviewAreaView::Content::noFolder);
    QCOMPARE(labelText(w.view, u"noFolderStateTitle"_s), u"Drop a folder here or enter path above"_s);
    QCOMPARE(find<SingleLineLabel>(w.view, u"folderTitle"_s)->text(), u"Drop folder here"_s);
    // isHidden() looks at the widget's own hidden state, so the check does not pass merely because
    // a parent is not shown.
    QVERIFY(find(w.view, u"rescanButton"_s)->isHidden());
    QVERIFY(find(w.view, u"pathClearButton"_s)->isHidden());
    QVERIFY(!find(w.view, u"goButton"_s)->isEnabled());
    QVERIFY(find(w.view, u"searchClearButton"_s)->isHidden());
    // The designed minimum, or as much of it as the screen shows.
    QVERIFY(w.view.minimumSize().width() <= ContentView::designedMinimum.width());
    QVERIFY(w.view.minimumSize().height() <= ContentView::designedMinimum.height());
}

void TestWindow::dropSelectsFirstLocation_data()
{
    QTest::addColumn<QString>("target");  // object name; empty = the window itself
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QString>("selected"); // expected current folder, relative
    QTest::addColumn<QString>("error");    // expected error, a name or empty

    // The empty name stands for the fixture's root, so an empty "selected" is a real expectation
    // here. In the row for the plain file it has no meaning, and the test goes by "error" to tell
    // the two apart.
    QTest::newRow("folder on window") << QString() << QStringList{u""_s} << u""_s << QString();
    QTest::newRow("folder on drop box") << u"dropBox"_s << QStringList{u"alpha"_s} << u"alpha"_s << QString();
    QTest::newRow("folder on preview") << u"previewArea"_s << QStringList{u"beta"_s} << u"beta"_s << QString();
    QTest::newRow("several, first counts") << QString() << QStringList{u"beta"_s, u"alpha"_s} << u"beta"_s
                                           << QString();
    QTest::newRow("plain file") << QString() << QStringList{u"notes.txt"_s} << QString() << u"notes.txt"_s;
}

void TestWindow::dropSelectsFirstLocation()
{
    QFETCH(QString, target);
    QFETCH(QStringList, dropped);
    QFETCH(QString, selected);
    QFETCH(QString, error);

    Fixture fx;
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.view));
    QWidget *on = target.isEmpty() ? static_cast<QWidget *>(&w.view) : find(w.view, target);
    QVERIFY(on);
    // The preview and the other panels do not take drops themselves: the
    // window does, as it would when the pointer is over them.
    while (!on->acceptDrops())
        on = on->parentWidget();

    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &rel : dropped)
        urls.append(fx.url(rel));
    mime.setUrls(urls);

    sendDrag(on, QEvent::DragEnter, &mime);
    QVERIFY(w.view.dropZone()->isDropTargeted());
    QVERIFY(sendDrop(on, &mime));
    // The drop itself has to end the highlight: no DragLeave is sent after it.
    QVERIFY(!w.view.dropZone()->isDropTargeted());
    // Accepted at once; the folder is selected on the next turn of the loop.
    QVERIFY(!w.state->currentFolderURL());
    QVERIFY(!w.state->errorMessage());

    if (error.isEmpty()) {
        // Retried, because the selection comes from a later turn of the event loop; waiting for
        // the scan right away would return at once, with no scan begun.
        QTRY_COMPARE(w.state->currentFolderURL(), std::optional<QUrl>(fx.url(selected)));
        QVERIFY(waitForScan(w.state));
        QCOMPARE(find<SingleLineLabel>(w.view, u"folderTitle"_s)->text(), QFileInfo(fx.path(selected)).fileName());
        QCOMPARE(find<SingleLineLabel>(w.view, u"folderSubtitle"_s)->text(), fx.path(selected));
        QVERIFY(!find(w.view, u"rescanButton"_s)->isHidden());
    } else {
        // The message is expected to name the file by its last component, not by its full path.
        QTRY_COMPARE(w.state->errorMessage(), std::optional<QString>(messages::notAFolder(AppLanguage::en, error)));
        QVERIFY(!w.state->currentFolderURL());
    }
}

void TestWindow::folderNotUtf8OpensFromEveryRoute_data()
{
    // The row's name is also the route, and the test branches on its wording: "drop" at the start
    // means a drop, "window" at the end picks the window over the drop box, "typed as shown" must
    // match exactly, and anything else goes to the folder dialog. Renaming a row can change what
    // it tests.
    QTest::addColumn<QString>("route");
    for (const char *route : {"drop on window", "drop on drop box", "typed as shown", "folder dialog, typed as shown"})
        QTest::newRow(route) << QString::fromUtf8(route);
}

// A folder whose own name is not valid UTF-8 ("bad", 0xFF, "_dir") is opened
// and listed whichever way it comes: dropped as a file manager drops it (the
// byte percent-encoded in the URL), or typed as the window shows it (U+FFFD
// where the byte is) into the path field or Qt's folder dialog, which lists
// folders through QDir and so never offers it.
void TestWindow::folderNotUtf8OpensFromEveryRoute()
{
    QFETCH(QString, route);
    Fixture fx;
    // Built as bytes, because a QString cannot carry the stray 0xFF through to the file system.
    // The hex escape ends by itself at the underscore, which is not a hex digit.
    const QByteArray folder = QFile::encodeName(fx.root) + "/bad\xff_dir";
    QVERIFY(::mkdir(folder.constData(), 0755) == 0);
    // One check covers both calls: if open() fails it returns -1, and closing -1 fails too.
    QVERIFY(::close(::open((folder + "/inside.txt").constData(), O_CREAT | O_WRONLY, 0644)) == 0);
    const FolderPath path = FolderPath::fromBytes(folder);
    // The invalid byte is shown as U+FFFD. That text no longer says which byte was there, which is
    // what makes the typed routes the hard ones.
    QVERIFY(path.displayText().endsWith(u"/bad\uFFFD_dir"_s));

    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    if (route.startsWith(u"drop")) {
        QMimeData mime;
        mime.setUrls({path.toUrl()});
        QWidget *on = route.endsWith(u"window") ? static_cast<QWidget *>(&w.view) : find(w.view, u"dropBox"_s);
        sendDrag(on, QEvent::DragEnter, &mime);
        QVERIFY(w.view.dropZone()->isDropTargeted());
        QVERIFY(sendDrop(on, &mime));
    } else if (route == u"typed as shown") {
        // Pasted: a key per character cannot spell U+FFFD.
        auto *field = find<QLineEdit>(w.view, u"pathField"_s);
        field->setFocus();
        field->insert(path.displayText());
        // The field must have passed its text to the state before Return, because what is applied
        // is the state's input.
        QCOMPARE(w.state->folderPathInput(), path.displayText());
        QTest::keyClick(field, Qt::Key_Return);
    } else {
        // Qt's own dialog, answered as a user would: the shown path typed
        // into its name field.
        QTimer::singleShot(0, this, [&path] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // The object name Qt gives the name field in its own dialog; a native platform dialog
            // has no such child.
            auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
            QVERIFY(name);
            name->setText(path.displayText());
            QTest::keyClick(name, Qt::Key_Return);
        });
        // This click does not return until the modal dialog closes, so the answer had to be queued
        // beforehand; the zero timer fires inside the dialog's own event loop.
        QTest::mouseClick(find<QAbstractButton>(w.view, u"browseButton"_s), Qt::LeftButton);
    }
    QTRY_VERIFY(w.state->currentFolder());
    // Compared as bytes, since the display text would not tell the folder from one whose name
    // really contains U+FFFD, stored as EF BF BD instead of FF.
    QCOMPARE(w.state->currentFolder()->bytes(), folder);
    QVERIFY(!w.state->errorMessage());
    QVERIFY(waitForScan(w.state));
    QCOMPARE(w.state->totalCount(), 1);
    QCOMPARE(w.state->listing().at(0).nameBytes(), QByteArrayView("inside.txt"));
    QCOMPARE(find<SingleLineLabel>(w.view, u"folderTitle"_s)->text(), u"bad\uFFFD_dir"_s);
    // QTemporaryDir lists through QDir, which never sees such a name.
    ::unlink((folder + "/inside.txt").constData());
    ::rmdir(folder.constData());
}

void TestWindow::dragHighlightsDropBox()
{
    Fixture fx;
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.view));
    auto *icon = find<QLabel>(w.view, u"dropIcon"_s);
    // The icon's symbol name is kept in a dynamic property, which lets the test tell the two
    // pictures apart without comparing pixels.
    QCOMPARE(icon->property("symbol").toString(), u"folder.badge.gearshape"_s);

    QMimeData folder;
    folder.setUrls({fx.url()});
    sendDrag(&w.view, QEvent::DragEnter, &folder);
    QVERIFY(w.view.dropZone()->isDropTargeted());
    QCOMPARE(icon->property("symbol").toString(), u"arrow.down.doc.fill"_s);
    sendDrag(&w.view, QEvent::DragMove, &folder);
    QVERIFY(w.view.dropZone()->isDropTargeted());
    sendDrag(&w.view, QEvent::DragLeave, &folder);
    QVERIFY(!w.view.dropZone()->isDropTargeted());
    QCOMPARE(icon->property("symbol").toString(), u"folder.badge.gearshape"_s);

    // Text and web locations are not file locations.
    QMimeData text;
    // The text is the path of a folder that exists, so the refusal is due to its being text and
    // not to a bad path.
    text.setText(fx.path({}));
    sendDrag(&w.view, QEvent::DragEnter, &text);
    QVERIFY(!w.view.dropZone()->isDropTargeted());
    QMimeData web;
    web.setUrls({QUrl(u"https://example.org/folder"_s)});
    sendDrag(&w.view, QEvent::DragEnter, &web);
    QVERIFY(!w.view.dropZone()->isDropTargeted());

    // Text fields leave dragged folders to the window.
    const auto edits = w.view.content()->findChildren<QLineEdit *>();
    // With no fields found, the loop below would pass without checking anything.
    QVERIFY(!edits.isEmpty());
    for (QLineEdit *edit : edits)
        QVERIFY2(!edit->acceptDrops(), qPrintable(edit->objectName()));
}

void TestWindow::longPathKeepsBothEnds()
{
    Fixture fx;
    QString deep = fx.path({});
    // Long enough to need shortening whatever the temporary root is: ten components of 19
    // characters and two of 20, with their slashes, and "/last one" add 239 characters. Each
    // single name stays far below the usual limit of 255 bytes.
    for (int i = 0; i < 12; ++i)
        deep += u"/component-number-%1"_s.arg(i);
    deep += u"/last one"_s;
    QVERIFY(QDir().mkpath(deep));
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.view));
    w.state->selectFolder(QUrl::fromLocalFile(deep));
    QVERIFY(waitForScan(w.state));

    QCOMPARE(find<SingleLineLabel>(w.view, u"folderTitle"_s)->text(), u"last one"_s);
    auto *subtitle = find<SingleLineLabel>(w.view, u"folderSubtitle"_s);
    // text() stays whole while displayedText() is what fits. An ellipsis together with the
    // original start and end means the cut was made in the middle.
    QCOMPARE(subtitle->text(), deep);
    const QString shown = subtitle->displayedText();
    QVERIFY2(shown.contains(u'\u2026'), qPrintable(shown));
    QVERIFY(shown.startsWith(fx.path({}).left(5)));
    QVERIFY(shown.endsWith(u"/last one"_s));
    // The long path does not widen the window.
    QCOMPARE(w.view.width(), 1000);
}

void TestWindow::typedPathApplies_data()
{
    QTest::addColumn<bool>("withGo");
    QTest::newRow("Return") << false;
    QTest::newRow("Go") << true;
}

void TestWindow::typedPathApplies()
{
    QFETCH(bool, withGo);
    Fixture fx;
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    auto *field = find<QLineEdit>(w.view, u"pathField"_s);
    field->setFocus();
    // Blanks around a pasted path do not matter.
    QTest::keyClicks(field, u"  "_s + fx.path(u"alpha"_s) + u" "_s);
    QCOMPARE(w.state->folderPathInput(), u"  "_s + fx.path(u"alpha"_s) + u" "_s);
    QVERIFY(find(w.view, u"goButton"_s)->isEnabled());
    QVERIFY(!find(w.view, u"pathClearButton"_s)->isHidden());

    if (withGo)
        QTest::mouseClick(find<QAbstractButton>(w.view, u"goButton"_s), Qt::LeftButton);
    else
        QTest::keyClick(field, Qt::Key_Return);
    // Not retried: a typed path is applied within the key press or click, unlike a drop, which
    // waits for the event loop.
    QCOMPARE(w.state->currentFolderURL(), std::optional<QUrl>(fx.url(u"alpha"_s)));
    QVERIFY(waitForScan(w.state));
    // Applying the path rewrites the field with the folder's own path, without the blanks typed
    // around it.
    QCOMPARE(field->text(), fx.path(u"alpha"_s));
    QCOMPARE(w.state->totalCount(), 1); // inner/

    // A path that is no folder is reported, the listing stays.
    field->selectAll();
    QTest::keyClicks(field, fx.path(u"missing"_s));
    if (withGo)
        QTest::mouseClick(find<QAbstractButton>(w.view, u"goButton"_s), Qt::LeftButton);
    else
        QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(w.state->errorMessage());
    QCOMPARE(w.state->currentFolderURL(), std::optional<QUrl>(fx.url(u"alpha"_s)));
}

void TestWindow::blankPathShowsClearButGo()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    auto *field = find<QLineEdit>(w.view, u"pathField"_s);
    field->setFocus();
    QTest::keyClicks(field, u"   "_s);
    // The two buttons follow different rules: Clear appears as soon as the field holds any
    // character, while Go needs something other than blanks.
    QVERIFY(!find(w.view, u"pathClearButton"_s)->isHidden());
    QVERIFY(!find(w.view, u"goButton"_s)->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    // Return on blanks is ignored, not treated as a bad path: no folder is selected and no error
    // appears.
    QVERIFY(!w.state->currentFolderURL());
    QVERIFY(!w.state->errorMessage());
}

void TestWindow::clearPathKeepsListing()
{
    Fixture fx;
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.view));
    w.state->selectFolder(fx.url());
    QVERIFY(waitForScan(w.state));
    // Taken before the click, so that the preview can be compared afterwards with the listing as
    // it was.
    const QString listing = w.state->plainTextOutput();

    QTest::mouseClick(find<QAbstractButton>(w.view, u"pathClearButton"_s), Qt::LeftButton);
    QCOMPARE(w.state->folderPathInput(), QString());
    QCOMPARE(find<QLineEdit>(w.view, u"pathField"_s)->text(), QString());
    QVERIFY(find(w.view, u"pathClearButton"_s)->isHidden());
    QCOMPARE(w.state->currentFolderURL(), std::optional<QUrl>(fx.url()));
    QCOMPARE(find<SelectableTextView>(w.view, u"textPreview"_s)->text(), listing);
}

void TestWindow::rescanWhileScanning()
{
    Fixture fx;
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.view));
    Gate gate;
    // Set before a folder is selected, so that the first scan is already held. While the gate is
    // closed the scanning state lasts as long as the checks need, with no race against a fast
    // scan.
    w.state->setScanFunction(gate.scanFunction());
    auto *rescan = find<QAbstractButton>(w.view, u"rescanButton"_s);
    auto *preview = find<PreviewAreaView>(w.view, u"previewArea"_s);

    w.state->selectFolder(fx.url());
    QVERIFY(!rescan->isHidden());
    QVERIFY(!rescan->isEnabled());
    QCOMPARE(preview->content(), PreviewAreaView::Content::scanning);
    QCOMPARE(labelText(w.view, u"scanningStateTitle"_s), u"Scanning directory..."_s);
    // Browse, the language switch and the path bar stay usable.
    QVERIFY(find(w.view, u"browseButton"_s)->isEnabled());
    QVERIFY(find(w.view, u"languageControl"_s)->isEnabled());
    QVERIFY(find(w.view, u"pathField"_s)->isEnabled());

    gate.open->store(true);
    QVERIFY(waitForScan(w.state));
    QVERIFY(rescan->isEnabled());
    QCOMPARE(preview->content(), PreviewAreaView::Content::text);

    // Rescan shows the scanning state over the earlier listing.
    gate.open->store(false);
    // Removed before the rescan, so the new listing has to differ from the old one; otherwise a
    // Rescan that kept the earlier result would go unnoticed.
    QFile::remove(fx.path(u"notes.txt"_s));
    QTest::mouseClick(rescan, Qt::LeftButton);
    QVERIFY(w.state->isScanning());
    QVERIFY(!rescan->isEnabled());
    QCOMPARE(preview->content(), PreviewAreaView::Content::scanning);
    gate.open->store(true);
    QVERIFY(waitForScan(w.state));
    // Compares whole lines, not a substring of the text.
    QVERIFY(!textLines(w.state->plainTextOutput()).contains(u"notes.txt"_s));
}

void TestWindow::browseUsesInterfaceLanguage()
{
    Fixture fx;
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.view));
    QStringList asked;
    std::optional<QUrl> answer;
    // Both variables are captured by reference: the test changes the answer between clicks without
    // installing the dialog again, and reads in asked what the last call was given. An empty
    // answer plays the part of Cancel.
    setFolderDialog([&](QWidget *, const QString &accept, const QString &message) {
        asked = {accept, message};
        return answer;
    });

    // Cancelled: nothing changes.
    QTest::mouseClick(find<QAbstractButton>(w.view, u"browseButton"_s), Qt::LeftButton);
    QCOMPARE(asked, (QStringList{u"Choose"_s, u"Choose folder to scan"_s}));
    QVERIFY(!w.state->currentFolderURL());

    w.state->setLanguage(AppLanguage::ru);
    answer = fx.url(u"beta"_s);
    QTest::mouseClick(find<QAbstractButton>(w.view, u"browseButton"_s), Qt::LeftButton);
    QCOMPARE(asked, (QStringList{u"Выбрать"_s, u"Выберите папку для сканирования"_s}));
    // The scan may still be running here; this check concerns the selected folder alone.
    QCOMPARE(w.state->currentFolderURL(), std::optional<QUrl>(fx.url(u"beta"_s)));
}

void TestWindow::menuCommandReachesEveryWindow()
{
    Fixture fx;
    QuarvoApp app;
    QMainWindow *first = app.openWindow();
    QMainWindow *second = app.openWindow();
    QCOMPARE(first->windowTitle(), u"Quarvo"_s);
    AppState *a = QuarvoApp::contentOf(first)->state();
    AppState *b = QuarvoApp::contentOf(second)->state();
    // Only the first window is switched, so its own Print text and the fixed English of the Open
    // command can be told apart below.
    a->setLanguage(AppLanguage::ru);

    // File menu: Open Folder... on the platform's Open keys, no New Window;
    // the window's Print... in its language.
    auto *menu = first->findChild<QMenu *>(u"fileMenu"_s);
    QVERIFY(menu);
    QStringList items;
    // Separators are skipped; the remaining names are compared in order, so an added, removed or
    // moved menu item fails the test.
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            items.append(action->objectName());
    QCOMPARE(items, (QStringList{u"openFolderAction"_s, u"printAction"_s, u"quitAction"_s}));
    auto *open = first->findChild<QAction *>(u"openFolderAction"_s);
    QCOMPARE(open->text(), u"Open Folder..."_s);
    QCOMPARE(open->shortcut(), QKeySequence(QKeySequence::Open));
    auto *print = first->findChild<QAction *>(u"printAction"_s);
    // Retried, because the new text may reach the action on a later turn of the event loop.
    QTRY_COMPARE(print->text(), u"Печать..."_s);
    QCOMPARE(print->shortcut(), QKeySequence(QKeySequence::Print));
    QCOMPARE(first->findChild<QAction *>(u"quitAction"_s)->shortcut(), QKeySequence(QKeySequence::Quit));

    QStringList asked;
    std::optional<QUrl> answer;
    setFolderDialog([&](QWidget *, const QString &accept, const QString &message) {
        asked = {accept, message};
        return answer;
    });

    // One window's action is triggered, yet both states are checked: the chosen folder has to
    // reach all open windows, and a cancelled dialog none.
    open->trigger();
    QCOMPARE(asked, (QStringList{u"Choose"_s, u"Choose folder to scan"_s})); // English also in Russian
    QVERIFY(!a->currentFolderURL());
    QVERIFY(!b->currentFolderURL());

    answer = fx.url(u"alpha"_s);
    open->trigger();
    QCOMPARE(a->currentFolderURL(), std::optional<QUrl>(fx.url(u"alpha"_s)));
    QCOMPARE(b->currentFolderURL(), std::optional<QUrl>(fx.url(u"alpha"_s)));
    QVERIFY(waitForScan(a));
    QVERIFY(waitForScan(b));

    // A closed window no longer listens.
    second->close();
    QTest::qWait(0);
    // Closing may leave the window's deletion queued, and this carries it out before the next
    // command. From here on b may point to a deleted state and must not be used; only a is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    answer = fx.url(u"beta"_s);
    open->trigger();
    QCOMPARE(a->currentFolderURL(), std::optional<QUrl>(fx.url(u"beta"_s)));
    QVERIFY(waitForScan(a));
}

void TestWindow::notificationIgnoresOtherObjects()
{
    Fixture fx;
    Window w;
    FolderNotification::center().post(fx.path({}));       // a text, not a location
    FolderNotification::center().post(QVariant());         // nothing
    // A QUrl, so its type is right, but not a local file.
    FolderNotification::center().post(QUrl(u"https://example.org/"_s));
    QVERIFY(!w.state->currentFolderURL());
    QVERIFY(!w.state->errorMessage());
    // The notification is handled inside post(), so the selection can be checked without waiting.
    // This also shows that the window was listening when it ignored the earlier posts.
    FolderNotification::center().post(fx.url());
    QCOMPARE(w.state->currentFolderURL(), std::optional<QUrl>(fx.url()));
    QVERIFY(waitForScan(w.state));
}

void TestWindow::languageSwitchChangesTextsInPlace()
{
    Fixture fx;
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    w.state->selectFolder(fx.url());
    QVERIFY(waitForScan(w.state));
    w.state->setSearchQuery(u"no such item"_s); // shows the no-match state
    auto *field = find<QLineEdit>(w.view, u"pathField"_s);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, u"/typed/but/not/applied"_s);
    field->setCursorPosition(4);
    // The English texts are collected once the field is filled and the no-match state is up, so
    // that both sets and the final comparison describe the same screen.
    const QSet<QString> english = visibleTexts(w.view.content());
    QWidget *content = w.view.content();
    // Kept as pointers: comparing this list with a later one finds widgets that were replaced,
    // added or reordered, even if their texts are right.
    const QList<QWidget *> widgets = content->findChildren<QWidget *>();

    QTest::mouseClick(find<SegmentedControl>(w.view, u"languageControl"_s)->segmentButton(1), Qt::LeftButton);
    QCOMPARE(w.state->language(), AppLanguage::ru);
    // Delivers what the click queued, so that the texts below are the translated ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // Not one widget made anew.
    QCOMPARE(w.view.content(), content);
    QCOMPARE(content->findChildren<QWidget *>(), widgets);

    // Texts that do not depend on the language.
    const QSet<QString> neutral{u" "_s, u"EN"_s, u"RU"_s, u"\u2022"_s, u"Sample Folder"_s, fx.path({})};
    const QSet<QString> russian = visibleTexts(w.view.content());
    // A text found in both sets was not translated, unless it is one of the neutral ones. The
    // failure message lists those left over.
    QSet<QString> unchanged = english & russian;
    unchanged -= neutral;
    QVERIFY2(unchanged.isEmpty(), qPrintable(QStringList(unchanged.values()).join(u" | "_s)));
    QVERIFY(russian.contains(u"Обзор..."_s));
    QVERIFY(russian.contains(u"Перейти"_s));
    QVERIFY(russian.contains(u"Вставьте путь к папке (например: ~/Documents)..."_s));
    QVERIFY(russian.contains(u"Нет элементов, соответствующих выбранным фильтрам"_s));
    QVERIFY(russian.contains(u"Фильтр в результатах..."_s));
    QVERIFY(russian.contains(u"(Всего: 0)"_s));

    // What the user typed, where the cursor was and the focus stay.
    QCOMPARE(field->text(), u"/typed/but/not/applied"_s);
    // The click on the language control must not take the keyboard focus from the field.
    QVERIFY(field->hasFocus());
    QCOMPARE(field->cursorPosition(), 4);
    QCOMPARE(find<QLineEdit>(w.view, u"searchField"_s)->text(), u"no such item"_s);
    QCOMPARE(w.state->currentFolderURL(), std::optional<QUrl>(fx.url()));

    // Back to English: the texts are English again.
    QTest::mouseClick(find<SegmentedControl>(w.view, u"languageControl"_s)->segmentButton(0), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(visibleTexts(w.view.content()), english);
}

void TestWindow::languageSwitchKeepsTheListingAsItIs()
{
    Fixture fx;
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.view));
    w.view.resize(1000, 640);
    // alpha can be opened in the tree only if inner was scanned, which takes a recursive scan.
    w.state->setScanDepth(ScanDepth::recursive);
    w.state->selectFolder(fx.url());
    QVERIFY(waitForScan(w.state));

    // The text preview keeps its selection.
    auto *text = find<SelectableTextView>(w.view, u"textPreview"_s);
    // The selection covers the five letters of "notes". It is found by searching, so the test does
    // not depend on the sort order.
    const qsizetype start = text->text().indexOf(u"notes"_s);
    text->setSelection(start, start + 5);
    switchTo(w, AppLanguage::ru);
    QCOMPARE(find<SelectableTextView>(w.view, u"textPreview"_s), text);
    QCOMPARE(text->selectedText(), u"notes"_s);

    // The tree keeps the folders the user opened and its current row.
    w.view.preview()->setPreviewMode(PreviewMode::tree);
    auto *tree = find<QTreeView>(w.view, u"itemTree"_s);
    QAbstractItemModel *model = tree->model();
    // The outer lookup is the scanned folder's single root row, the inner result its first child,
    // alpha. The index is held across the switch, so the checks below expect the model to keep its
    // rows and not to rebuild them.
    const QModelIndex alpha = model->index(0, 0, model->index(0, 0));
    tree->expand(alpha);
    tree->setCurrentIndex(alpha);
    switchTo(w, AppLanguage::en);
    QCOMPARE(find<QTreeView>(w.view, u"itemTree"_s), tree);
    QVERIFY(tree->isExpanded(alpha));
    QCOMPARE(tree->currentIndex(), alpha);
    // The window has been Russian in between, so this shows the header translated back.
    QCOMPARE(model->headerData(ItemTreeModel::ItemsColumn, Qt::Horizontal).toString(), u"Items"_s);

    // The table keeps where it was scrolled to.
    w.view.preview()->setPreviewMode(PreviewMode::table);
    auto *table = find<QTableView>(w.view, u"itemTable"_s);
    table->setCurrentIndex(table->model()->index(3, 0));
    switchTo(w, AppLanguage::ru);
    QCOMPARE(table->currentIndex().row(), 3);
    QCOMPARE(table->model()->headerData(ItemTableModel::TypeColumn, Qt::Horizontal).toString(), u"Тип"_s);
    // Cell texts are translated as well as headers; row 0 is a folder in this listing.
    QCOMPARE(table->model()->index(0, ItemTableModel::TypeColumn).data().toString(), u"Папка"_s);
}

void TestWindow::searchNarrowsAndClears()
{
    Fixture fx;
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    w.state->selectFolder(fx.url());
    QVERIFY(waitForScan(w.state));
    auto *search = find<QLineEdit>(w.view, u"searchField"_s);
    auto *clear = find<QAbstractButton>(w.view, u"searchClearButton"_s);
    auto *preview = find<PreviewAreaView>(w.view, u"previewArea"_s);
    const QString full = w.state->plainTextOutput();
    // alpha, beta, Makefile, notes.txt and README.md: inner lies below the top level and the
    // hidden file is not counted.
    QCOMPARE(labelText(w.view, u"totalCountLabel"_s), u"(Total: 5)"_s);

    search->setFocus();
    // Sent without Shift, this types a lower-case "r", so the query becomes "rEAD". That it finds
    // README.md shows the search ignores case.
    QTest::keyClick(search, Qt::Key_R);
    QVERIFY(!clear->isHidden()); // from the first character on
    QTest::keyClicks(search, u"EAD"_s);
    QCOMPARE(w.state->searchQuery(), u"rEAD"_s);
    QCOMPARE(labelText(w.view, u"totalCountLabel"_s), u"(Total: 1)"_s);
    // The label does not adapt its noun to the number, and the expected text has to match that.
    QCOMPARE(labelText(w.view, u"fileCountLabel"_s), u"1 files"_s);
    QCOMPARE(labelText(w.view, u"folderCountLabel"_s), u"0 folders"_s);
    QCOMPARE(find<SelectableTextView>(w.view, u"textPreview"_s)->text(), u"README.md"_s);

    QTest::keyClicks(search, u"zzz"_s);
    QCOMPARE(preview->content(), PreviewAreaView::Content::noMatch);
    QCOMPARE(labelText(w.view, u"totalCountLabel"_s), u"(Total: 0)"_s);
    QCOMPARE(labelText(w.view, u"noMatchStateTitle"_s), u"No items matching selected filters"_s);

    // Clear has to empty both the state's query and the field; the checks then look for the full
    // listing again.
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(w.state->searchQuery(), QString());
    QCOMPARE(search->text(), QString());
    QVERIFY(clear->isHidden());
    QCOMPARE(preview->content(), PreviewAreaView::Content::text);
    QCOMPARE(find<SelectableTextView>(w.view, u"textPreview"_s)->text(), full);
}

void TestWindow::textAndTableShowSameRows()
{
    Fixture fx;
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.view));
    w.state->selectFolder(fx.url());
    QVERIFY(waitForScan(w.state));
    w.state->setSearchQuery(u"e"_s);
    const QStringList lines = textLines(find<SelectableTextView>(w.view, u"textPreview"_s)->text());
    // The letter matches beta, Makefile, notes.txt and README.md. The lower bound guards against
    // comparing two nearly empty lists.
    QVERIFY(lines.size() >= 3);
    const QString total = labelText(w.view, u"totalCountLabel"_s);

    auto *mode = find<SegmentedControl>(w.view, u"previewModeControl"_s);
    QCOMPARE(mode->segments(), (QStringList{u"Text"_s, u"Table"_s, u"Tree"_s}));
    QTest::mouseClick(mode->segmentButton(1), Qt::LeftButton);
    QCOMPARE(w.view.preview()->previewMode(), PreviewMode::table);
    // The text preview no longer exists in this mode, so a pointer to it must not be kept across a
    // mode change; the test looks it up again later.
    QVERIFY(!w.view.content()->findChild<SelectableTextView *>(u"textPreview"_s));
    auto *table = find<QTableView>(w.view, u"itemTable"_s);
    QVERIFY(table);
    QAbstractItemModel *model = table->model();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names.append(model->index(row, ItemTableModel::NameColumn).data().toString());
    // Equal lists mean the same rows in the same order, not just the same names.
    QCOMPARE(names, lines);
    QCOMPARE(labelText(w.view, u"totalCountLabel"_s), total);
    QCOMPARE(find<QLineEdit>(w.view, u"searchField"_s)->text(), u"e"_s);
    QCOMPARE(table->selectionMode(), QAbstractItemView::NoSelection);
    QVERIFY(!table->isSortingEnabled());
    QVERIFY(table->columnWidth(ItemTableModel::NameColumn) >= 220);
    // Never narrower than its ideal 130, and never so narrow that a date is cut.
    const int modified = table->columnWidth(ItemTableModel::ModifiedColumn);
    QVERIFY(modified >= 130);
    // Measured in the table's own font, so the check follows the font of the machine it runs on;
    // the widest date must leave more than 8 pixels of the column free.
    for (const ScannedItem &item : w.state->listing().toList())
        QVERIFY(modified > table->fontMetrics().horizontalAdvance(item.formattedDate()) + 8);

    // Options reach the table without a new scan.
    w.state->setPathMode(PathMode::fullPath);
    QCOMPARE(model->index(0, ItemTableModel::NameColumn).data().toString(),
             w.state->listing().at(0).fullPath());

    QTest::mouseClick(mode->segmentButton(0), Qt::LeftButton);
    QCOMPARE(w.view.preview()->previewMode(), PreviewMode::text);
    QVERIFY(!w.view.content()->findChild<QTableView *>(u"itemTable"_s));
    QCOMPARE(find<SelectableTextView>(w.view, u"textPreview"_s)->text(), w.state->plainTextOutput());
}

void TestWindow::treeShowsFoldersTotalsAndSearch()
{
    Fixture fx;
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.view));
    w.state->setScanDepth(ScanDepth::recursive);
    w.state->selectFolder(fx.url());
    QVERIFY(waitForScan(w.state));
    auto *mode = find<SegmentedControl>(w.view, u"previewModeControl"_s);
    QTest::mouseClick(mode->segmentButton(2), Qt::LeftButton);
    QCOMPARE(w.view.preview()->previewMode(), PreviewMode::tree);
    QCOMPARE(find<PreviewAreaView>(w.view, u"previewArea"_s)->content(), PreviewAreaView::Content::tree);
    auto *tree = find<QTreeView>(w.view, u"itemTree"_s);
    QVERIFY(tree);
    QAbstractItemModel *model = tree->model();
    // Reads the names in the first column, in the order the model gives them.
    auto children = [model](const QModelIndex &parent) {
        QStringList names;
        for (int row = 0; row < model->rowCount(parent); ++row)
            names.append(model->index(row, 0, parent).data().toString());
        return names;
    };
    // Looked up afresh on each use and not stored, since a search or a change of sorting may move
    // or replace rows and leave a kept index stale.
    auto rootRow = [model] { return model->index(0, 0); };
    auto alphaRow = [model, rootRow] { return model->index(0, 0, rootRow()); };

    // The scanned folder, open one level; its totals count the visible entries.
    QCOMPARE(rootRow().data().toString(), u"Sample Folder"_s);
    QVERIFY(tree->isExpanded(rootRow()));
    QCOMPARE(children(rootRow()),
             (QStringList{u"alpha"_s, u"beta"_s, u"Makefile"_s, u"notes.txt"_s, u"README.md"_s}));
    QVERIFY(!tree->isExpanded(alphaRow()));
    // The total is recursive: alpha, inner, beta and the three visible files make 6, although the
    // folder has only 5 direct children.
    QCOMPARE(rootRow().siblingAtColumn(ItemTreeModel::ItemsColumn).data().toString(), u"6"_s);
    QCOMPARE(rootRow().siblingAtColumn(ItemTreeModel::SizeColumn).data().toString(), formatting::byteCount(3));

    // A search keeps the way to its match, opened.
    auto *search = find<QLineEdit>(w.view, u"searchField"_s);
    search->setFocus();
    QTest::keyClicks(search, u"inner"_s);
    // Retried, since the tree may follow the typed query a moment later. alpha does not match
    // "inner" itself; it stays because the match lies inside it.
    QTRY_COMPARE(children(rootRow()), QStringList{u"alpha"_s});
    QVERIFY(tree->isExpanded(alphaRow()));
    QCOMPARE(children(alphaRow()), QStringList{u"inner"_s});
    // Counts the match alone, not the folder that leads to it.
    QCOMPARE(labelText(w.view, u"totalCountLabel"_s), u"(Total: 1)"_s);

    // What the user opens stays open when an option changes; what the
    // search opened closes with it.
    w.state->setSearchQuery(QString());
    // Waits until the unfiltered rows are back, so that the next check does not see the tree as
    // the search had opened it.
    QTRY_COMPARE(children(rootRow()).size(), 5);
    QVERIFY(!tree->isExpanded(alphaRow()));
    tree->expand(alphaRow());
    w.state->setSortOrder(SortOrder::size);
    QTRY_COMPARE(w.state->sortOrder(), SortOrder::size);
    // alphaRow() goes by position, so this confirms that the first row is still alpha before its
    // open state is checked.
    QCOMPARE(alphaRow().data().toString(), u"alpha"_s);
    QVERIFY(tree->isExpanded(alphaRow()));

    QTest::mouseClick(mode->segmentButton(0), Qt::LeftButton);
    QCOMPARE(w.view.preview()->previewMode(), PreviewMode::text);
    QVERIFY(!w.view.content()->findChild<QTreeView *>(u"itemTree"_s));
}

void TestWindow::ctrlCInTextPreview()
{
    Fixture fx;
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    w.state->selectFolder(fx.url());
    QVERIFY(waitForScan(w.state));
    auto *text = find<SelectableTextView>(w.view, u"textPreview"_s);
    text->setFocus();

    // With a selection, Ctrl+C copies just that.
    const QString listing = text->text();
    const qsizetype start = listing.indexOf(u"notes"_s);
    text->setSelection(start, start + 5);
    QTest::keySequence(text, QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"notes"_s);

    // A redraw with the same listing keeps the selection.
    w.state->setSortOrder(w.state->sortOrder());
    QCOMPARE(text->selectedText(), u"notes"_s);

    // Without one, Ctrl+C is the window's Copy: the whole listing.
    text->clearSelection();
    QTest::keySequence(text, QKeySequence::Copy);
    // Retried because the window's Copy may fill the clipboard later, whereas the view's own copy
    // of a selection was there at once. The clipboard held "notes" until now, so an unhandled key
    // would fail here.
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), listing);
}

// Supplies main() with a QApplication and runs the slots. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
