// What the desktop sees of the application: the folder a launcher passes on
// the command line, as a path or as a file:// URI, and the window's icon
// where no icon theme is installed.

#include "AppState.h"
#include "ContentView.h"
#include "QuarvoApp.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestAppShell : public QObject
{
    Q_OBJECT

private slots:
    void folderArgument_data();
    void folderArgument();
    void windowHasTheBundledIcon();

private:
    QTemporaryDir m_dir;
};

void TestAppShell::folderArgument_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expectedRelative"); // below the temporary folder

    QTest::newRow("absolute path") << u"%1/My Folder"_s << u"My Folder"_s;
    QTest::newRow("relative path") << u"My Folder"_s << u"My Folder"_s;
    QTest::newRow("dot") << u"."_s << QString();
    QTest::newRow("file URI, percent-encoded") << u"file://%1/My%20Folder"_s << u"My Folder"_s;
    QTest::newRow("file URI, one slash") << u"file:%1/My%20Folder"_s << u"My Folder"_s;
    QTest::newRow("file URI, Cyrillic and #") << u"file://%1/%D0%9F%D0%B0%D0%BF%D0%BA%D0%B0%20%23%31"_s
                                             << u"Папка #1"_s;
    // A folder whose name merely starts with "file:" is still a path.
    QTest::newRow("relative name that looks like a URI") << u"file:notes"_s << u"file:notes"_s;
}

void TestAppShell::folderArgument()
{
    QFETCH(QString, argument);
    QFETCH(QString, expectedRelative);
    QVERIFY(m_dir.isValid());
    const QString root = QDir(m_dir.path()).canonicalPath();
    for (const QString &name : {u"My Folder"_s, u"Папка #1"_s, u"file:notes"_s})
        QVERIFY(QDir(root).mkpath(name));
    if (argument.contains(u"%1"_s))
        argument = argument.arg(root);
    const QString expected = expectedRelative.isEmpty() ? root : root + u'/' + expectedRelative;

    const std::optional<QUrl> url = QuarvoApp::folderArgument(argument, root);
    QVERIFY(url);
    QVERIFY(url->isLocalFile());

    // Handed to the window as the program does at start: the folder is selected.
    QuarvoApp shell;
    QMainWindow *window = shell.openWindow();
    AppState *state = QuarvoApp::contentOf(window)->state();
    state->selectFolder(*url);
    QVERIFY(state->currentFolderURL());
    QCOMPARE(state->currentFolderURL()->toLocalFile(), expected);
    QVERIFY(!state->errorMessage());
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

QTEST_MAIN(TestAppShell)
#include "tst_app_shell.moc"
