// What the desktop sees of the application: the folder a launcher passes on
// the command line, as a path or as a file:// URI, and the window's icon
// where no icon theme is installed.

#include "AppState.h"
#include "ContentView.h"
#include "DropZoneView.h"
#include "OptionsPanelView.h"
#include "PreviewAreaView.h"
#include "QuarvoApp.h"
#include "Style.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QAbstractScrollArea>
#include <QMainWindow>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

class TestAppShell : public QObject
{
    Q_OBJECT

private slots:
    void folderArgument_data();
    void folderArgument();
    void rawArgumentKeepsItsBytes();
    void windowHasTheBundledIcon();
    void windowFitsASmallScreen();
    void cleanupTestCase()
    {
        // QTemporaryDir removes through QDir, which cannot see this name.
        ::rmdir(QFile::encodeName(QDir(m_dir.path()).canonicalPath() + u"/"_s).append("bad\xff_dir").constData());
    }

private:
    QTemporaryDir m_dir;
};

void TestAppShell::folderArgument_data()
{
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QByteArray>("expectedRelative"); // below the temporary folder

    QTest::newRow("absolute path") << QByteArray("%1/My Folder") << QByteArray("My Folder");
    QTest::newRow("relative path") << QByteArray("My Folder") << QByteArray("My Folder");
    QTest::newRow("dot") << QByteArray(".") << QByteArray();
    QTest::newRow("file URI, percent-encoded") << QByteArray("file://%1/My%20Folder") << QByteArray("My Folder");
    QTest::newRow("file URI, one slash") << QByteArray("file:%1/My%20Folder") << QByteArray("My Folder");
    QTest::newRow("file URI, Cyrillic and #") << QByteArray("file://%1/%D0%9F%D0%B0%D0%BF%D0%BA%D0%B0%20%23%31")
                                             << QByteArray("Папка #1");
    // A folder whose name merely starts with "file:" is still a path.
    QTest::newRow("relative name that looks like a URI") << QByteArray("file:notes") << QByteArray("file:notes");
    // Names that are not UTF-8, as the shell passes them and as a file
    // manager's launcher does.
    QTest::newRow("invalid UTF-8, absolute") << QByteArray("%1/bad\xff_dir") << QByteArray("bad\xff_dir");
    QTest::newRow("invalid UTF-8, relative") << QByteArray("bad\xff_dir") << QByteArray("bad\xff_dir");
    QTest::newRow("invalid UTF-8, file URI") << QByteArray("file://%1/bad%FF_dir") << QByteArray("bad\xff_dir");
    QTest::newRow("invalid UTF-8, raw in a URI") << QByteArray("file://%1/bad\xff_dir") << QByteArray("bad\xff_dir");
}

void TestAppShell::folderArgument()
{
    QFETCH(QByteArray, argument);
    QFETCH(QByteArray, expectedRelative);
    QVERIFY(m_dir.isValid());
    const QByteArray root = QFile::encodeName(QDir(m_dir.path()).canonicalPath());
    for (const char *name : {"My Folder", "Папка #1", "file:notes", "bad\xff_dir"})
        QVERIFY(::mkdir((root + '/' + name).constData(), 0755) == 0 || errno == EEXIST);
    argument.replace("%1", root);
    const QByteArray expected = expectedRelative.isEmpty() ? root : root + '/' + expectedRelative;

    const std::optional<FolderPath> folder = QuarvoApp::folderArgument(argument, root);
    QVERIFY(folder);

    // Handed to the window as the program does at start: the folder is selected.
    QuarvoApp shell;
    QMainWindow *window = shell.openWindow();
    AppState *state = QuarvoApp::contentOf(window)->state();
    state->selectFolder(*folder);
    QVERIFY(!state->errorMessage());
    QVERIFY(state->currentFolder());
    QCOMPARE(state->currentFolder()->bytes(), expected);
}

// The parser sees "bad\uFFFD_dir"; the window must get the bytes behind it,
// also when an option value stands before it.
void TestAppShell::rawArgumentKeepsItsBytes()
{
    const QList<QByteArray> argv{"quarvo", "--language", "ru", "/tmp/bad\xff_dir"};
    QCOMPARE(QuarvoApp::rawArgument(u"/tmp/bad\uFFFD_dir"_s, argv), QByteArray("/tmp/bad\xff_dir"));
    const QList<QByteArray> named{"quarvo", "en", "--language=en"};
    QCOMPARE(QuarvoApp::rawArgument(u"en"_s, named), QByteArray("en"));
}

void TestAppShell::windowHasTheBundledIcon()
{
    // Offscreen there is no icon theme: the icon must come from the program.
    QVERIFY(QFile::exists(u":/icons/"_s + QuarvoApp::applicationId() + u".svg"_s));
    QuarvoApp shell;
    QMainWindow *window = shell.openWindow();
    const QIcon icon = window->windowIcon();
    QVERIFY(!icon.isNull());
    const QImage image = icon.pixmap(QSize(48, 48)).toImage();
    QCOMPARE(image.size(), QSize(48, 48));
    // Drawn, not blank: the tile's blue fills the middle of the left edge.
    const QColor edge = image.pixelColor(6, 24);
    QVERIFY2(edge.alpha() == 255 && edge.blue() > edge.red() + 80, qPrintable(edge.name(QColor::HexArgb)));
}

// The offscreen screen (800 x 600) is smaller than the window was designed
// for: the window fits it all the same, the listing keeps eight rows and the
// export bar stays in sight, and the options scroll, with the exclusions
// editor open and a banner shown too.
void TestAppShell::windowFitsASmallScreen()
{
    QuarvoApp shell;
    QMainWindow *window = shell.openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QRect available = window->screen()->availableGeometry();
    QVERIFY2(available.width() < ContentView::designedMinimum.width()
                 || available.height() < ContentView::designedMinimum.height(),
             "the test needs a screen smaller than the designed minimum");
    QVERIFY(window->frameGeometry().width() <= available.width());
    QVERIFY(window->frameGeometry().height() <= available.height());
    // Once its frame is known, it takes the height there is.
    QTRY_COMPARE(window->frameGeometry().height(), available.height());
    QVERIFY(window->minimumSizeHint().boundedTo(available.size()) == window->minimumSizeHint());
    QVERIFY(window->minimumSize().width() <= available.width());

    AppState *state = QuarvoApp::contentOf(window)->state();
    QuarvoApp::contentOf(window)->options()->setExclusionsExpanded(true);
    state->setErrorMessage(u"A long error that needs a banner of its own"_s);
    QTest::qWait(2 * 200); // the editor's reveal
    ContentView *view = QuarvoApp::contentOf(window);
    auto *content = view->findChild<QWidget *>(u"previewContent"_s);
    QVERIFY(content);
    const int row = QFontMetrics(style::monospace(12)).lineSpacing(); // the listing's lines
    QVERIFY2(content->height() >= 8 * row, qPrintable(QString::number(content->height())));
    auto *bar = view->findChild<QWidget *>(u"exportBar"_s);
    QVERIFY(bar->isVisible());
    QVERIFY(bar->mapTo(view, QPoint(0, bar->height())).y() <= view->height());
    QVERIFY(view->findChild<QWidget *>(u"errorBanner"_s)->isVisible());

    // The options show whole rows, the first at least: never only the tops
    // of a row's captions.
    auto *scroller = view->findChild<QAbstractScrollArea *>(u"optionsScroller"_s);
    scroller->verticalScrollBar()->setValue(0);
    const QRect viewport = scroller->viewport()->rect();
    QList<QWidget *> rows;
    for (const QString &name : {u"itemTypeControl"_s, u"pathModeControl"_s, u"depthControl"_s, u"sortOrderControl"_s}) {
        QWidget *column = view->findChild<QWidget *>(name)->parentWidget(); // with its caption
        rows.append(column);
        const QRect at(column->mapTo(scroller->viewport(), QPoint()), column->size());
        QVERIFY2(viewport.contains(at) || !viewport.intersects(at),
                 qPrintable(u"%1: %2 of %3 shown"_s.arg(name).arg(viewport.intersected(at).height()).arg(at.height())));
    }
    QVERIFY(viewport.contains(QRect(rows.first()->mapTo(scroller->viewport(), QPoint()), rows.first()->size())));

    // The options scroll: Tab to the editor's Add field brings it into view.
    QVERIFY(scroller->verticalScrollBar()->maximum() > 0);
    auto *field = view->findChild<QWidget *>(u"addPatternField"_s);
    field->setFocus(Qt::TabFocusReason);
    const QRect shown(field->mapTo(scroller->viewport(), QPoint()), field->size());
    QVERIFY(scroller->viewport()->rect().contains(shown));
}

QTEST_MAIN(TestAppShell)
#include "tst_app_shell.moc"
