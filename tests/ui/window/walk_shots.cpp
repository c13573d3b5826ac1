// Walks the window as a new user would and grabs the screen at each step:
// `quarvo_walk_shots <out-dir> [en|ru]`, under Xvfb with QT_QPA_PLATFORM=xcb
// (add QT_SCALE_FACTOR=2 for a magnified screen). The window opens as a
// start opens it on that screen; then the listing in Text, Table and Tree,
// the exclusions editor, the unreadable-folder notice, a long error, a
// comparison with a saved listing in each preview (and Changes only), the
// "..." menu, the print progress and preview, and Save As PDF. Beside each
// picture it prints where the panels are, so that a cut can be measured as
// well as seen. Saves go to a temporary HOME.

#include "AppState.h"
#include "ContentView.h"
#include "ListingPrinter.h"
#include "OptionsPanelView.h"
#include "PreviewAreaView.h"
#include "QuarvoApp.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QProgressDialog>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <cerrno>
#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Runs the event loop until the scan ends, for at most 60 seconds. A timeout only logs a warning
// and the walk goes on. The scan must already be under way when this is called: if isScanning() is
// still false, the first check passes at once and only the fixed wait below remains.
void settle(AppState &state)
{
    if (!QTest::qWaitFor([&] { return !state.isScanning(); }, 60000))
        qWarning("scan did not end");
    // Runs in every case, so after a mere change of preview mode these 400 ms are all the time the
    // window gets to lay out and repaint.
    QTest::qWait(400);
}

// Gives the place of a descendant of top in top's own coordinates, such as "dropZone 10,48
// 300x200", or "dropZone -" when it is absent or hidden. The numbers are logical pixels: with a
// scale factor of 2, a width of 300 covers 600 pixels in the picture.
QString where(QWidget *top, const char *name)
{
    auto *w = top->findChild<QWidget *>(QString::fromLatin1(name));
    if (!w || !w->isVisible())
        return u"%1 -"_s.arg(QLatin1StringView(name));
    const QRect r(w->mapTo(top, QPoint(0, 0)), w->size());
    return u"%1 %2,%3 %4x%5"_s.arg(QLatin1StringView(name)).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The picture is of the whole root window, so menus and dialogs above the window show in it, while
// the printed sizes come from the window passed in.
void shoot(QWidget &window, const QString &path)
{
    // Pending repaints need the event loop, and execute() blocks it until the grab has ended, so
    // they must be done before.
    QTest::qWait(200);
    QProcess::execute(u"import"_s, {u"-window"_s, u"root"_s, path});
    QStringList parts{u"window %1x%2"_s.arg(window.width()).arg(window.height())};
    for (const char *name : {"dropZone", "optionsScroller", "optionsPanel", "previewArea", "comparisonBar",
                             "previewContent", "exportBar"})
        parts.append(where(&window, name));
    qInfo("%s: %s", qPrintable(QFileInfo(path).fileName()), qPrintable(parts.join(u"; "_s)));
}

void write(const QString &path, int bytes)
{
    // QFile does not create missing folders, so the parents have to exist before the open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // WriteOnly truncates, so writing to an existing path replaces the file: README.md goes from
    // 2400 bytes to 9100 later in the walk.
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray(bytes, 'x'));
}

// Polls the top-level widgets, and what lies inside them, until a visible T turns up. Returns null
// after ms milliseconds. The pointer is borrowed, so callers must not delete it.
template <typename T>
T *waitFor(const QString &name, int ms = 20000)
{
    T *found = nullptr;
    (void)QTest::qWaitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *t = qobject_cast<T *>(w);
            // A top-level widget of the wrong type or name may still hold the wanted one, so its
            // descendants are searched. A null QString matches any name in findChild, which makes
            // the search go by type alone.
            if (!t || (!name.isEmpty() && w->objectName() != name))
                t = w->findChild<T *>(name);
            // A dialog that has been built but not yet shown does not count, as it would be
            // missing from the picture.
            if (t && t->isVisible()) {
                found = t;
                return true;
            }
        }
        return false;
    }, ms);
    return found;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    // Set before QApplication and the shell are built, so that whatever they read from HOME
    // already points into the temporary folder.
    qputenv("HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    QuarvoApp shell;
    // QApplication has taken its own options, such as -platform, out of this list, so they do not
    // shift the positions used below.
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        qCritical("usage: quarvo_walk_shots <out-dir> [en|ru]");
        return 2;
    }
    const QString out = args.at(1);
    QDir().mkpath(out);
    QList<AppLanguage> languages{AppLanguage::en, AppLanguage::ru};
    // Any second argument other than "ru" selects English; without one, both languages are walked.
    if (args.size() > 2)
        languages = {args.at(2) == u"ru"_s ? AppLanguage::ru : AppLanguage::en};

    QTemporaryDir tmp;
    auto makeProject = [&](const QString &project) {
    for (const auto &[name, bytes] : std::initializer_list<std::pair<QString, int>>{
             {u"README.md"_s, 2400},          {u"CMakeLists.txt"_s, 900},        {u"src/main.cpp"_s, 5200},
             {u"src/report.cpp"_s, 12000},    {u"src/report.h"_s, 800},          {u"src/util/strings.cpp"_s, 3100},
             {u"docs/guide.md"_s, 45000},     {u"docs/images/shot.png"_s, 250000},
             {u"docs/отчёт_за_квартал.pdf"_s, 91000}, {u"build/quarvo"_s, 2300000},
             {u"old/notes.txt"_s, 300},       {u"old/drafts/a.txt"_s, 20},       {u"tests/report_test.cpp"_s, 7000}})
        write(project + u'/' + name, bytes);
    };
    // Many small files, for pages that take a while.
    const QString big = tmp.path() + u"/big"_s;
    QDir().mkpath(big);
    // Makes 100 folders, folder_00 to folder_99, with 3000 empty files each: 300,000 files in all.
    // They are made once and shared by both languages, since no step changes them.
    for (int d = 0; d < 100; ++d) {
        const QString sub = big + u"/folder_%1"_s.arg(d, 2, 10, QLatin1Char('0'));
        QDir().mkpath(sub);
        for (int i = 0; i < 3000; ++i)
            (void)QFile(sub + u"/file_with_a_name_%1.txt"_s.arg(i)).open(QIODevice::WriteOnly);
    }

    for (const AppLanguage lang : languages) {
        const QString tag = rawValue(lang).toLower();
        // Each language gets a project of its own, because the comparison step deletes, moves and
        // rewrites files in it.
        const QString project = tmp.path() + u'/' + tag + u"/project"_s;
        makeProject(project);
        auto name = [&](const QString &step) { return out + u'/' + step + u'-' + tag + u".png"_s; };
        QMainWindow *window = shell.openWindow();
        (void)QTest::qWaitForWindowExposed(window);
        QTest::qWait(300);
        ContentView *view = QuarvoApp::contentOf(window);
        AppState &state = *view->state();
        state.setLanguage(lang);
        qInfo("screen %dx%d available, scale %.1f", window->screen()->availableGeometry().width(),
              window->screen()->availableGeometry().height(), window->devicePixelRatioF());
        shoot(*window, name(u"00-start"_s));

        // The plain listing in its three shapes.
        state.setScanDepth(ScanDepth::recursive);
        state.selectFolder(QUrl::fromLocalFile(project));
        settle(state);
        shoot(*window, name(u"01-text"_s));
        view->preview()->setPreviewMode(PreviewMode::table);
        settle(state);
        shoot(*window, name(u"02-table"_s));
        view->preview()->setPreviewMode(PreviewMode::tree);
        settle(state);
        shoot(*window, name(u"03-tree"_s));

        // The exclusions editor, with a rule of the user's.
        state.setCustomExclusionInput(u"*.log, build"_s);
        // One input holds two rules, which are removed one by one below. The project has no .log
        // file, so only "build" has something to match.
        state.addCustomExclusion();
        view->options()->setExclusionsExpanded(true);
        settle(state);
        shoot(*window, name(u"04-editor-tree"_s));
        view->preview()->setPreviewMode(PreviewMode::table);
        settle(state);
        shoot(*window, name(u"05-editor-table"_s));
        view->options()->setExclusionsExpanded(false);
        state.removeCustomExclusion(u"*.log"_s);
        state.removeCustomExclusion(u"build"_s);
        settle(state);

        // A folder that cannot be read.
        const QByteArray docs = QFile::encodeName(project + u"/docs"_s);
        // Stands in for a folder without read permission, so the picture does not depend on the
        // rights of the user running it; root could read such a folder anyway. The lambda keeps
        // its own copy of docs.
        state.setScanFunction([docs](const FolderPath &url, ScanDepth depth, ScanControl &control) {
            ScanResult result = FileScanner::scan(url, depth, control);
            result.items.removeIf([&](const ScannedItem &item) {
                // The added slash keeps the docs folder itself in the listing and drops only what
                // lies below it; a sibling such as "docs2" would stay too.
                return QFile::encodeName(item.fullPath()).startsWith(docs + '/');
            });
            result.unreadable = {{docs, EACCES}};
            return result;
        });
        state.scanCurrentDirectory();
        settle(state);
        shoot(*window, name(u"06-unreadable-table"_s));
        view->preview()->setPreviewMode(PreviewMode::tree);
        settle(state);
        shoot(*window, name(u"07-unreadable-tree"_s));
        // Puts the plain scan back, or the contents of docs would be missing from the listing
        // saved for the comparison.
        state.setScanFunction([](const FolderPath &url, ScanDepth depth, ScanControl &control) {
            return FileScanner::scan(url, depth, control);
        });

        // A long path that is no folder.
        state.setFolderPathInput(tmp.path() + u"/this_is_a_missing_folder_with_an_extremely_long_name_"_s
                                 + QString(34, u'g') + u"_and_more_underscores"_s);
        // The last part of the path is 108 characters long, below the usual limit of 255 for a
        // file name, so the path fails as missing and not as too long.
        state.applyPathInput();
        view->preview()->setPreviewMode(PreviewMode::text);
        QTest::qWait(300);
        shoot(*window, name(u"08-error"_s));
        state.setErrorMessage(std::nullopt);

        // A comparison with the listing saved before a few changes.
        state.scanCurrentDirectory();
        // The scan has to end before the listing is saved, as this listing is the base of the
        // comparison.
        settle(state);
        const QString saved = tmp.path() + u"/project-%1.json"_s.arg(tag);
        {
            // The inner block closes the file, and so flushes it, before compareWith() is given
            // its path.
            QFile f(saved);
            if (f.open(QIODevice::WriteOnly))
                f.write(state.listingBytes(ExportFormat::json));
        }
        // After these steps old/ is left empty, src/extra_module.cpp is new, README.md has grown,
        // and report.h has moved from src to tests with its 800 bytes unchanged.
        QFile::remove(project + u"/old/notes.txt"_s);
        QFile::remove(project + u"/old/drafts/a.txt"_s);
        QDir(project + u"/old/drafts"_s).removeRecursively();
        write(project + u"/src/extra_module.cpp"_s, 4000);
        write(project + u"/README.md"_s, 9100);
        QFile::rename(project + u"/src/report.h"_s, project + u"/tests/report.h"_s);
        // The wait that follows asks for the marks as well as the end of scanning, since settle()
        // alone could return before the comparison has begun.
        state.compareWith(saved);
        (void)QTest::qWaitFor([&] { return state.comparisonMarks() && !state.isScanning(); }, 20000);
        settle(state);
        shoot(*window, name(u"09-compare-text"_s));
        view->preview()->setPreviewMode(PreviewMode::table);
        settle(state);
        shoot(*window, name(u"10-compare-table"_s));
        view->preview()->setPreviewMode(PreviewMode::tree);
        settle(state);
        shoot(*window, name(u"11-compare-tree"_s));
        state.setShowsChangesOnly(true);
        settle(state);
        shoot(*window, name(u"12-compare-changes-tree"_s));
        view->preview()->setPreviewMode(PreviewMode::table);
        settle(state);
        shoot(*window, name(u"13-compare-changes-table"_s));
        state.setShowsChangesOnly(false);
        view->options()->setExclusionsExpanded(true);
        settle(state);
        shoot(*window, name(u"14-compare-editor"_s));
        view->options()->setExclusionsExpanded(false);

        // The "..." menu.
        if (auto *more = window->findChild<QToolButton *>(u"moreButton"_s)) {
            if (auto *menu = more->findChild<QMenu *>(u"moreMenu"_s)) {
                // popup() returns at once, where exec() would block until the menu closed and the
                // grab would never run. The menu opens above the button: with the button's top at
                // 560 and a menu 120 high, it starts at 440.
                menu->popup(more->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu->sizeHint().height()));
                QTest::qWait(300);
                shoot(*window, name(u"15-more-menu"_s));
                menu->hide();
            }
        }
        state.endComparison();
        settle(state);

        // Pages of a long listing: the progress, then the preview.
        state.selectFolder(QUrl::fromLocalFile(big));
        settle(state);
        view->preview()->setPreviewMode(PreviewMode::table);
        settle(state);
        // Progress is looked for only once trigger() has returned. If none is seen within 10
        // seconds, the walk warns and goes on to the preview.
        view->printing()->printAction()->trigger();
        if (waitFor<QProgressDialog>(u"pagesProgress"_s, 10000))
            shoot(*window, name(u"16-print-progress"_s));
        else
            qWarning("no progress shown");
        if (auto *preview = waitFor<QPrintPreviewDialog>(u"printPreviewDialog"_s, 120000)) {
            preview->resize(window->size());
            QTest::qWait(1500);
            shoot(*window, name(u"17-print-preview"_s));
            // Closes the preview without printing; the wait after it lets the print job finish
            // before the PDF is asked for.
            preview->reject();
        }
        (void)QTest::qWaitFor([&] { return !view->printing()->isBusy(); }, 60000);

        // Save As PDF: the dialog, then the pages written.
        state.selectFolder(QUrl::fromLocalFile(project));
        settle(state);
        view->printing()->saveAsPdfAction()->trigger();
        if (auto *dialog = waitFor<QFileDialog>(QString(), 10000)) {
            QTest::qWait(500);
            shoot(*window, name(u"18-pdf-dialog"_s));
            // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the
            // call still runs the file dialog's own version, with the name the dialog offers.
            static_cast<QDialog *>(dialog)->accept();
        }
        (void)QTest::qWaitFor([&] { return !view->printing()->isBusy() && state.exportFeedback().has_value(); }, 60000);
        QTest::qWait(300);
        shoot(*window, name(u"19-pdf-saved"_s));
        // state and view belong to this window and are not used after this point; the next
        // language opens a new one.
        window->close();
        QTest::qWait(300);
    }
    return 0;
}
