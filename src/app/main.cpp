// The window program: `quarvo [--language en|ru] [FOLDER]`. A folder given
// on the command line, as a path or a file:// URI, is selected at start, as
// if it had been dropped.

#include "AppState.h"
#include "ContentView.h"
#include "QuarvoApp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kExitUsage = 2;

struct CommandLine
{
    QCommandLineParser parser;
    QCommandLineOption help = parser.addHelpOption();
    QCommandLineOption version{{u"v"_s, u"version"_s}, u"Displays version information."_s};
    QCommandLineOption language{u"language"_s, u"Interface language at start: en or ru."_s, u"code"_s};

    CommandLine()
    {
        parser.setApplicationDescription(u"Lists the contents of a folder."_s);
        parser.addOption(version);
        parser.addOption(language);
        parser.addPositionalArgument(u"folder"_s, u"A folder to list at start: a path or a file:// URI."_s,
                                     u"[folder]"_s);
    }
};

int usageError(const QString &message)
{
    std::fprintf(stderr, "quarvo: %s\nTry 'quarvo --help' for more information.\n", qPrintable(message));
    return kExitUsage;
}

// Help and version must work where no display is reachable (a terminal over
// ssh, a packaging check), so they are answered before the window system is
// touched.
bool asksForHelpOrVersion(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView arg(argv[i]);
        if (arg == "--")
            return false;
        if (arg == "-h" || arg == "--help" || arg == "--help-all" || arg == "-v" || arg == "--version")
            return true;
    }
    return false;
}

// The process's current folder as the file system names it: QDir's text
// would lose a name that is not UTF-8.
QByteArray currentFolder()
{
    char *cwd = ::getcwd(nullptr, 0);
    if (!cwd)
        return QFile::encodeName(QDir::currentPath());
    QByteArray path(cwd);
    std::free(cwd);
    return path;
}

void setIdentity()
{
    QCoreApplication::setApplicationName(u"Quarvo"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(QUARVO_VERSION));
}

} // namespace

int main(int argc, char *argv[])
{
    if (asksForHelpOrVersion(argc, argv)) {
        QCoreApplication app(argc, argv);
        setIdentity();
        CommandLine cli;
        cli.parser.parse(QCoreApplication::arguments());
        if (cli.parser.isSet(cli.version)) {
            std::fputs("quarvo " QUARVO_VERSION "\n", stdout);
            return 0;
        }
        cli.parser.showHelp(0);
    }

    QApplication app(argc, argv);
    setIdentity();
    QGuiApplication::setApplicationDisplayName(u"Quarvo"_s);
    // Ties the windows to the installed launcher entry and its icon
    // (Wayland app id, task switchers, portals).
    QGuiApplication::setDesktopFileName(QuarvoApp::applicationId());
    QApplication::setWindowIcon(QuarvoApp::applicationIcon());

    CommandLine cli;
    if (!cli.parser.parse(QCoreApplication::arguments()))
        return usageError(cli.parser.errorText());

    std::optional<AppLanguage> startLanguage;
    if (cli.parser.isSet(cli.language)) {
        startLanguage = fromRaw<AppLanguage>(cli.parser.value(cli.language).toUpper());
        if (!startLanguage)
            return usageError(u"unknown language \"%1\" (expected en or ru)"_s.arg(cli.parser.value(cli.language)));
    }
    const QStringList folders = cli.parser.positionalArguments();
    if (folders.size() > 1)
        return usageError(u"only one folder can be given"_s);

    QuarvoApp shell;
    QMainWindow *window = shell.openWindow();
    AppState *state = QuarvoApp::contentOf(window)->state();
    if (startLanguage)
        state->setLanguage(*startLanguage);

    if (!folders.isEmpty()) {
        // QApplication has taken its own options out of argv, so argv and
        // arguments() hold the same arguments.
        QList<QByteArray> raw;
        for (int i = 0; i < argc; ++i)
            raw.append(QByteArray(argv[i]));
        const QByteArray folderBytes = QuarvoApp::rawArgument(folders.first(), raw);
        if (const std::optional<FolderPath> folder = QuarvoApp::folderArgument(folderBytes, currentFolder()))
            QTimer::singleShot(0, state, [state, folder = *folder] { state->selectFolder(folder); });
    }
    return app.exec();
}
