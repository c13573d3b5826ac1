// Renders the real window in chosen states to PNG files, for looking at the
// panels: `quarvo_panel_shots <out-dir> [folder]`. Writes, for each language,
// the window with the exclusions editor closed, open (with a few custom
// rules), with both banners and the copy feedback shown, its "..." menu, and open at the
// smallest window size with more rules than the grid shows. Saves go to a
// temporary HOME, never to the user's Downloads.

#include "AppState.h"
#include "ContentView.h"
#include "OptionsPanelView.h"
#include "PreviewAreaView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

bool settle(AppState &state)
{
    const bool done = QTest::qWaitFor([&] { return !state.isScanning(); }, 20000);
    QTest::qWait(400); // animations and posted layouts
    return done;
}

void shoot(QWidget &window, const QString &path)
{
    window.grab().save(path);
    qInfo("wrote %s", qPrintable(path));
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + u"/.config"_s));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        qCritical("usage: quarvo_panel_shots <out-dir> [folder]");
        return 2;
    }
    const QString out = args.at(1);
    QDir().mkpath(out);
    const QString folder = args.size() > 2 ? args.at(2) : QDir::currentPath();

    for (const AppLanguage lang : {AppLanguage::en, AppLanguage::ru}) {
        const QString tag = rawValue(lang).toLower();
        ContentView window;
        window.resize(1000, 800);
        window.show();
        AppState &state = *window.state();
        state.setLanguage(lang);
        state.selectFolder(QUrl::fromLocalFile(QDir(folder).absolutePath()));
        if (!settle(state))
            return 1;
        shoot(window, out + u"/closed-"_s + tag + u".png"_s);

        // The "..." menu with every Save As entry, open over the window.
        if (auto *more = window.findChild<QToolButton *>(u"moreButton"_s)) {
            if (auto *menu = more->findChild<QMenu *>(u"moreMenu"_s)) {
                menu->popup(more->mapToGlobal(QPoint(0, more->height())));
                QTest::qWait(300);
                shoot(*menu, out + u"/menu-"_s + tag + u".png"_s);
                menu->hide();
            }
        }

        state.setCustomExclusionInput(u"build, docs/*.pdf, dist, a_custom_pattern_that_is_far_too_long_for_its_cell.log"_s);
        state.addCustomExclusion();
        state.toggleExclusion(u"node_modules"_s);
        window.options()->setExclusionsExpanded(true);
        settle(state);
        shoot(window, out + u"/open-"_s + tag + u".png"_s);

        window.options()->setExclusionsExpanded(false);
        settle(state);
        state.exportToDownloads(ExportFormat::csv);
        state.setErrorMessage(pick(lang, u"Failed to save file: "_s, u"Не удалось сохранить файл: "_s)
                              + u"The file could not be written because the disk is full and the folder is read-only "
                                u"and this message is long enough to need a second line and then some more."_s);
        if (auto *copy = window.findChild<QPushButton *>(u"copyButton"_s))
            copy->click();
        settle(state);
        shoot(window, out + u"/banners-"_s + tag + u".png"_s);

        // The smallest window, with more rules than the grid can show.
        state.setErrorMessage(std::nullopt);
        window.resize(window.minimumSize());
        QStringList many;
        for (int i = 1; i <= 20; ++i)
            many.append(u"custom%1"_s.arg(i));
        state.setCustomExclusionInput(many.join(u','));
        state.addCustomExclusion();
        window.options()->setExclusionsExpanded(true);
        settle(state);
        shoot(window, out + u"/open-small-"_s + tag + u".png"_s);
    }
    return 0;
}
