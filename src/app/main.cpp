// The window program: `quarvo [--language en|ru] [folder]`. A folder given
// on the command line is selected at start, as if it had been dropped.

#include "AppState.h"
#include "ContentView.h"
#include "QuarvoApp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMainWindow>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Quarvo"_s);
    QApplication::setApplicationDisplayName(u"Quarvo"_s);
    QApplication::setDesktopFileName(u"quarvo"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Lists the contents of a folder."_s);
    parser.addHelpOption();
    const QCommandLineOption language(u"language"_s, u"Interface language at start: en or ru."_s, u"code"_s);
    parser.addOption(language);
    parser.addPositionalArgument(u"folder"_s, u"A folder to list at start."_s, u"[folder]"_s);
    parser.process(app);

    std::optional<AppLanguage> startLanguage;
    if (parser.isSet(language)) {
        startLanguage = fromRaw<AppLanguage>(parser.value(language).toUpper());
        if (!startLanguage) {
            qCritical("Unknown language \"%s\" (expected en or ru)", qPrintable(parser.value(language)));
            return 2;
        }
    }

    QuarvoApp shell;
    QMainWindow *window = shell.openWindow();
    AppState *state = QuarvoApp::contentOf(window)->state();
    if (startLanguage)
        state->setLanguage(*startLanguage);

    const QStringList folders = parser.positionalArguments();
    if (!folders.isEmpty()) {
        const QUrl url = QUrl::fromLocalFile(QDir::current().absoluteFilePath(folders.first()));
        QTimer::singleShot(0, state, [state, url] { state->selectFolder(url); });
    }
    return app.exec();
}
