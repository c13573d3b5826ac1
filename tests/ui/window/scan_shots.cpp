// Renders the window in the states of a long, stopped, partly unreadable or
// failed scan and a few others worth looking at, to PNG files:
// `quarvo_scan_shots <out-dir>`, best under Xvfb. For each language and for
// the sizes 820x640 and 1000x820 it writes the scanning state with its
// progress, the stopped listing, the unreadable-folder notice and its list,
// a failed scan, a long error under a folder with underscores, the table,
// the folder tree (opened one level, and opened by a search), and the
// keyboard focus on a few controls; then, in both languages, the window a
// start opens on the screen it runs on (only these with `--initial`). Under a
// real X server it grabs the screen. Saves go to a temporary HOME.

#include "AppState.h"
#include "ContentView.h"
#include "OptionsPanelView.h"
#include "PreviewAreaView.h"
#include "QuarvoApp.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <cerrno>
#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

void settle(AppState &state)
{
    if (!QTest::qWaitFor([&] { return !state.isScanning(); }, 20000))
        qWarning("scan did not end");
    QTest::qWait(300);
}

// Under a real X server the screen itself is grabbed, as a person sees it
// (the focus ring and pop-ups included); offscreen, the window draws itself.
void shoot(QWidget &window, const QString &path)
{
    QTest::qWait(150);
    if (QGuiApplication::platformName() == u"xcb"_s && window.isWindow()) {
        QProcess::execute(u"import"_s, {u"-window"_s, u"root"_s, path});
    } else {
        window.grab().save(path);
    }
    qInfo("wrote %s", qPrintable(path));
}

void focusOn(QWidget &window, const QString &name)
{
    if (auto *w = window.findChild<QWidget *>(name))
        w->setFocus(Qt::TabFocusReason);
    else
        qWarning("no %s", qPrintable(name));
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    QuarvoApp shell; // Qt's own translations
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        qCritical("usage: quarvo_scan_shots <out-dir>");
        return 2;
    }
    const QString out = args.at(1);
    QDir().mkpath(out);

    // A folder with underscores in its path, a few files of long names.
    QTemporaryDir tmp;
    const QString folder = tmp.path() + u"/x/__pycache__"_s;
    QDir().mkpath(folder + u"/sub_dir"_s);
    for (const QString &name : {u"module_a.cpython-311.pyc"_s, u"module_b.cpython-311.pyc"_s,
                                u"__init__.cpython-311.pyc"_s, u"README.md"_s})
        (void)QFile(folder + u"/"_s + name).open(QIODevice::WriteOnly);

    // A small project for the tree.
    const QString project = tmp.path() + u"/project"_s;
    for (const QString &sub : {u"src/util"_s, u"docs/images"_s, u"build"_s, u"tests"_s})
        QDir().mkpath(project + u'/' + sub);
    for (const auto &[name, bytes] : std::initializer_list<std::pair<QString, int>>{
             {u"README.md"_s, 2400},       {u"CMakeLists.txt"_s, 900},     {u"src/main.cpp"_s, 5200},
             {u"src/report.cpp"_s, 12000}, {u"src/report.h"_s, 800},      {u"src/util/strings.cpp"_s, 3100},
             {u"docs/guide.md"_s, 45000},  {u"docs/images/shot.png"_s, 250000}, {u"build/quarvo"_s, 2300000},
             {u"tests/report_test.cpp"_s, 7000}}) {
        QFile f(project + u'/' + name);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray(bytes, 'x'));
    }

    // `--initial`: only the windows a start opens on this screen.
    const QList<QSize> sizes = args.contains(u"--initial"_s) ? QList<QSize>() : QList<QSize>{{820, 640}, {1000, 820}};
    for (const QSize size : sizes) {
        for (const AppLanguage lang : {AppLanguage::en, AppLanguage::ru}) {
            const QString tag = u"%1-%2x%3"_s.arg(rawValue(lang).toLower()).arg(size.width()).arg(size.height());
            QMainWindow window;
            auto *view = new ContentView(&window);
            window.setCentralWidget(view);
            window.resize(size);
            window.show();
            window.activateWindow();
            (void)QTest::qWaitForWindowActive(&window);
            AppState &state = *view->state();
            state.setLanguage(lang);
            state.setProgressInterval(20);

            // A long scan, deep in a tree, then stopped.
            auto go = std::make_shared<QSemaphore>();
            state.setScanFunction([go](const FolderPath &url, ScanDepth depth, ScanControl &control) {
                const QByteArray deep = "/home/user/Projects/archive_2019/photos/raw/very/deep/folder/"
                                        "with_a_rather_long_name/and_another_one/final";
                for (int i = 0; i < 48213; ++i)
                    control.entryFound(deep + "/f", deep.size() + 1);
                while (!control.stopRequested() && !go->tryAcquire(1, 5)) {
                }
                // The listing found before the stop: here, the whole folder.
                ScanResult result = FileScanner::scan(url, depth);
                result.stopped = control.stopRequested();
                return result;
            });
            state.selectFolder(QUrl::fromLocalFile(folder));
            QTest::qWait(400);
            shoot(window, out + u"/scanning-"_s + tag + u".png"_s);
            QTest::keyClick(&window, Qt::Key_Escape);
            settle(state);
            shoot(window, out + u"/stopped-"_s + tag + u".png"_s);

            // What could not be read.
            state.setScanFunction([folder](const FolderPath &url, ScanDepth depth, ScanControl &control) {
                ScanResult result = FileScanner::scan(url, depth, control);
                const QByteArray base = QFile::encodeName(folder);
                result.unreadable = {{base + "/sub_dir", EACCES},
                                     {base + "/sub_dir/.cache", EACCES},
                                     {base + "/broken_disk", EIO}};
                return result;
            });
            state.scanCurrentDirectory();
            settle(state);
            shoot(window, out + u"/unreadable-"_s + tag + u".png"_s);
            // The same in the tree, with .gitignore files obeyed.
            state.setPreviewMode(PreviewMode::tree);
            state.setRespectsGitignore(true);
            settle(state);
            shoot(window, out + u"/unreadable-tree-"_s + tag + u".png"_s);
            state.setRespectsGitignore(false);
            state.setPreviewMode(PreviewMode::text);
            settle(state);
            if (auto *show = window.findChild<QPushButton *>(u"showUnreadableButton"_s)) {
                show->click();
                QTest::qWait(300);
                if (auto *dialog = window.findChild<QDialog *>(u"unreadableDialog"_s)) {
                    shoot(*dialog, out + u"/unreadable-list-"_s + tag + u".png"_s);
                    dialog->close();
                }
            }

            // A one-level scan that fails.
            state.setScanFunction([](const FolderPath &url, ScanDepth, ScanControl &) {
                ScanResult result;
                result.error = url.displayText() + u": Permission denied"_s;
                return result;
            });
            state.scanCurrentDirectory();
            settle(state);
            shoot(window, out + u"/failed-"_s + tag + u".png"_s);

            // A long error line under a folder with underscores, and the table.
            state.setScanFunction([](const FolderPath &url, ScanDepth depth, ScanControl &control) {
                return FileScanner::scan(url, depth, control);
            });
            state.scanCurrentDirectory();
            settle(state);
            state.setFolderPathInput(folder + u"/this_is_a_missing_folder_with_an_extremely_long_name_"_s
                                     + QString(u"gjpqy_"_s).repeated(30) + u".txt"_s);
            state.applyPathInput();
            view->preview()->setPreviewMode(PreviewMode::table);
            settle(state);
            shoot(window, out + u"/error-table-"_s + tag + u".png"_s);
            state.setErrorMessage(std::nullopt);
            view->preview()->setPreviewMode(PreviewMode::text);
            state.setFolderPathInput(folder);
            settle(state);

            // The folder tree of a whole project, then narrowed by a search.
            state.setScanDepth(ScanDepth::recursive);
            state.selectFolder(QUrl::fromLocalFile(project));
            view->preview()->setPreviewMode(PreviewMode::tree);
            settle(state);
            shoot(window, out + u"/tree-"_s + tag + u".png"_s);
            state.setSearchQuery(u"report"_s);
            settle(state);
            shoot(window, out + u"/tree-search-"_s + tag + u".png"_s);
            state.setSearchQuery(QString());
            view->preview()->setPreviewMode(PreviewMode::text);
            state.setScanDepth(ScanDepth::shallow);
            state.selectFolder(QUrl::fromLocalFile(folder));
            settle(state);

            // Keyboard focus: one ring, whatever the control.
            for (const QString &name : {u"goButton"_s, u"browseButton"_s, u"saveTxtButton"_s, u"moreButton"_s,
                                        u"searchField"_s, u"textPreview"_s}) {
                focusOn(window, name);
                shoot(window, out + u"/focus-"_s + name + u"-"_s + tag + u".png"_s);
            }
            view->preview()->setPreviewMode(PreviewMode::table);
            focusOn(window, u"itemTable"_s);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            shoot(window, out + u"/focus-itemTable-"_s + tag + u".png"_s);
            view->preview()->setPreviewMode(PreviewMode::text);
            view->options()->setExclusionsExpanded(true);
            QTest::qWait(400);
            focusOn(window, u"ruleCheckBox"_s);
            shoot(window, out + u"/focus-rule-"_s + tag + u".png"_s);
            view->options()->setExclusionsExpanded(false);
            QTest::qWait(400);
        }
    }

    // The size a new window opens at on this screen, as it is first seen,
    // then with the exclusions editor open and an error banner: the options
    // scroll when the screen is small, the listing and the export bar stay.
    for (const AppLanguage lang : {AppLanguage::en, AppLanguage::ru}) {
        const QString tag = rawValue(lang).toLower();
        QuarvoApp appShell;
        QMainWindow *fresh = appShell.openWindow();
        (void)QTest::qWaitForWindowExposed(fresh);
        AppState &state = *QuarvoApp::contentOf(fresh)->state();
        state.setLanguage(lang);
        state.selectFolder(QUrl::fromLocalFile(project));
        settle(state);
        qInfo("initial size %dx%d on a screen of %dx%d", fresh->width(), fresh->height(),
              fresh->screen()->availableGeometry().width(), fresh->screen()->availableGeometry().height());
        shoot(*fresh, out + u"/initial-"_s + tag + u".png"_s);
        QuarvoApp::contentOf(fresh)->options()->setExclusionsExpanded(true);
        state.setFolderPathInput(project + u"/this_is_a_missing_folder_with_an_extremely_long_name_"_s
                                 + QString(60, u'g') + u"_and_more_underscores"_s);
        state.applyPathInput();
        QTest::qWait(500);
        shoot(*fresh, out + u"/initial-editor-error-"_s + tag + u".png"_s);
        fresh->close();
    }
    return 0;
}
