// The window program: `quarvo [--language en|ru] [FOLDER]`. A folder given
// on the command line, as a path or a file:// URI, is selected at start, as
// if it had been dropped.

#include "AppState.h"
#include "ContentView.h"
#include "Memory.h"
#include "QuarvoApp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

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

// Qt's own options, which QGuiApplication and QApplication take out of the
// arguments before the window's parser sees them: those that take the next
// argument as their value, and flags. Written with one dash or two.
constexpr const char *kQtValueOptions[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session", "display", "geometry", "title", "icon", "name", "visual", "style",
    "stylesheet", "qmljsdebugger",
};
constexpr const char *kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

bool isQtOption(QStringView name, const auto &names)
{
    return std::any_of(std::begin(names), std::end(names), [name](const char *n) { return name == QLatin1StringView(n); });
}

// The arguments as the window's parser will see them once QApplication has
// taken its own out, as far as they are known here.
QStringList withoutQtOptions(const QStringList &arguments)
{
    QStringList out;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        if (arg == u"--"_s) {
            out << arguments.mid(i);
            break;
        }
        QStringView name(arg);
        if (i > 0 && name.startsWith(u'-'))
            name = name.sliced(name.startsWith(u"--") ? 2 : 1);
        else
            name = {};
        const qsizetype eq = name.indexOf(u'=');
        if (!name.isEmpty() && eq > 0 && isQtOption(name.first(eq), kQtValueOptions))
            continue;
        if (!name.isEmpty() && isQtOption(name, kQtValueOptions)) {
            ++i;
            continue;
        }
        if (!name.isEmpty() && isQtOption(name, kQtFlags))
            continue;
        out << arg;
    }
    return out;
}

// Whether a rejected argument may still be one of Qt's that the list above
// lacks, which QApplication would take out: those are written with one
// dash, the window's own with two. Worth asking Qt only where a window
// system may be reachable; without one, QApplication could only abort.
bool mayBeQtOption(const QStringList &arguments)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return false;
    for (qsizetype i = 1; i < arguments.size() && arguments[i] != u"--"_s; ++i) {
        const QString &arg = arguments[i];
        if (arg.size() > 1 && arg.startsWith(u'-') && !arg.startsWith(u"--"_s) && arg != u"-h"_s && arg != u"-v"_s
            && arg != u"-?"_s)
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

// Help, version and usage errors are answered before the window system is
// touched, so that they work where no display is reachable (a terminal over
// ssh, a packaging check): a usage error is status 2, not a failed start.
// Returns the exit status when the command line has been answered.
std::optional<int> answerWithoutWindow(int argc, char **argv, bool &helpAll)
{
    QCoreApplication core(argc, argv);
    setIdentity();
    CommandLine cli;
    const QStringList arguments = withoutQtOptions(QCoreApplication::arguments());
    if (!cli.parser.parse(arguments)) {
        // Perhaps an option of Qt's not known here: QApplication takes it
        // out, and the parse after it tells.
        if (mayBeQtOption(arguments))
            return std::nullopt;
        return usageError(cli.parser.errorText());
    }
    if (cli.parser.isSet(cli.version)) {
        std::fputs("quarvo " QUARVO_VERSION "\n", stdout);
        return 0;
    }
    if (cli.parser.isSet(u"help-all"_s)) {
        helpAll = true;
        return std::nullopt;
    }
    if (cli.parser.isSet(cli.help))
        cli.parser.showHelp(0);
    if (cli.parser.isSet(cli.language) && !fromRaw<AppLanguage>(cli.parser.value(cli.language).toUpper()))
        return usageError(u"unknown language \"%1\" (expected en or ru)"_s.arg(cli.parser.value(cli.language)));
    if (cli.parser.positionalArguments().size() > 1)
        return usageError(u"only one folder can be given"_s);
    return std::nullopt;
}

// --help-all adds Qt's own options, which only an application of the kind
// that takes them can list; the offscreen platform needs no display.
[[noreturn]] void showHelpAll(char *program)
{
    char platform[] = "-platform";
    char offscreen[] = "offscreen";
    char *arguments[] = {program, platform, offscreen, nullptr};
    int count = 3;
    // What the platform says while it starts (no runtime folder, say) is
    // no part of the help.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(count, arguments);
    setIdentity();
    CommandLine cli;
    cli.parser.process(QStringList{QCoreApplication::arguments().constFirst(), u"--help-all"_s});
    std::exit(0); // process() has shown the help and left already
}

} // namespace

int main(int argc, char *argv[])
{
    bool helpAll = false;
    if (const std::optional<int> status = answerWithoutWindow(argc, argv, helpAll))
        return *status;
    if (helpAll)
        showHelpAll(argv[0]);

    memory::shareHeapsBetweenThreads();
    // Nothing is kept from one run to the next. Qt's own file dialogs would
    // keep their last folder, history and sidebar in the user's
    // QtProject.conf; Qt's user settings go to a folder that goes with the
    // process instead.
    const QTemporaryDir qtSettings;
    if (qtSettings.isValid()) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qtSettings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, qtSettings.path());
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
