#include "CommandLine.h"

#include "TerminalText.h"
#include "Text.h"

#include <QCommandLineParser>
#include <QHash>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace cli {

const char kUsage[] =
    "Usage: quarvo-list [options] FOLDER\n"
    "List the contents of FOLDER as text (one name per line), as a CSV table, as an\n"
    "indented tree, as JSON, as Markdown or as one searchable HTML page.\n"
    "\n"
    "Options:\n"
    "  --depth shallow|recursive                   default shallow\n"
    "  --max-depth N           scan recursively, N levels down at most (N >= 1; 1 lists\n"
    "                          the folder's own entries)\n"
    "  --item-type all|filesOnly|foldersOnly       default all\n"
    "  --path-mode nameOnly|fullPath               default nameOnly\n"
    "  --extension-mode withExt|withoutExt         default withExt\n"
    "  --visibility visibleOnly|all|hiddenOnly     default visibleOnly\n"
    "  --sort foldersFirst|alphabetical|size|date  default foldersFirst\n"
    "  --lang EN|RU                                default EN\n"
    "  --format txt|csv|tree|json|markdown|html    default txt\n"
    "  --totals                each folder's file count and size after its name (tree,\n"
    "                          markdown)\n"
    "  --tree                  markdown: the tree in a fenced block instead of a table\n"
    "  --enable-builtin        switch on all twelve built-in exclusion rules\n"
    "  --exclude TEXT          add exclusion patterns (split at , ; and line feed; repeatable)\n"
    "  --gitignore             also leave out what git ignores (.gitignore files, the\n"
    "                          repository's info/exclude, the user's excludes file)\n"
    "  --search TEXT           keep only items whose name or full path contains TEXT\n"
    "  --output FILE           write the listing to FILE (replaced atomically) instead of\n"
    "                          standard output\n"
    "  -h, --help              show this help\n"
    "  --version               show the version\n"
    "\n"
    "Entries that cannot be read (a folder without permission, say) are named on\n"
    "standard error, one line each; everything readable is still listed.\n"
    "\n"
    "Exit status: 0 success, 1 scan or write error or an entry could not be read,\n"
    "2 usage error or FOLDER not a folder.\n";

QString shownArgument(QStringView argument)
{
    static const bool onTerminal = ::isatty(STDERR_FILENO);
    return onTerminal ? QString::fromUtf8(terminal::escaped(argument.toUtf8())) : argument.toString();
}

namespace {

template <typename E>
QString validValues()
{
    QStringList values;
    for (E v : allCases<E>())
        values << rawValue(v);
    return values.join(u", "_s);
}

// Sets `target` from the raw value, or returns the usage message.
template <typename E>
std::optional<QString> parseEnum(const QString &option, const QString &value, E &target)
{
    if (const auto v = fromRaw<E>(value)) {
        target = *v;
        return std::nullopt;
    }
    return u"invalid value '%1' for %2 (valid: %3)"_s.arg(shownArgument(value), option, validValues<E>());
}

std::optional<QString> parseFormat(const QString &value, ExportFormat &target)
{
    if (const std::optional<ExportFormat> format = fromRaw<ExportFormat>(value)) {
        target = *format;
        return std::nullopt;
    }
    QStringList valid;
    for (ExportFormat f : allCases<ExportFormat>())
        valid << rawValue(f);
    return u"invalid value '%1' for --format (valid: %2)"_s.arg(shownArgument(value), valid.join(u", "_s));
}

std::optional<QString> parseMaxDepth(const QString &value, int &target)
{
    bool ok = false;
    const int levels = value.toInt(&ok);
    if (!ok || levels < 1)
        return u"invalid value '%1' for --max-depth (a whole number, at least 1)"_s.arg(shownArgument(value));
    target = levels;
    return std::nullopt;
}

// Applies one occurrence of an option to the request; returns the usage
// message when its value is not one the option takes.
using Apply = std::optional<QString> (*)(const QString &value, ListRequest &request);

struct KnownOption
{
    const char *name;
    bool takesValue;
    Apply apply;
};

const KnownOption kOptions[] = {
    {"depth", true, [](const QString &v, ListRequest &r) { return parseEnum(u"--depth"_s, v, r.depth); }},
    {"max-depth", true, [](const QString &v, ListRequest &r) { return parseMaxDepth(v, r.maxDepth); }},
    {"item-type", true,
     [](const QString &v, ListRequest &r) { return parseEnum(u"--item-type"_s, v, r.listing.itemType); }},
    {"path-mode", true,
     [](const QString &v, ListRequest &r) { return parseEnum(u"--path-mode"_s, v, r.listing.pathMode); }},
    {"extension-mode", true,
     [](const QString &v, ListRequest &r) { return parseEnum(u"--extension-mode"_s, v, r.listing.extensionMode); }},
    {"visibility", true,
     [](const QString &v, ListRequest &r) { return parseEnum(u"--visibility"_s, v, r.listing.visibility); }},
    {"sort", true, [](const QString &v, ListRequest &r) { return parseEnum(u"--sort"_s, v, r.listing.sortOrder); }},
    {"lang", true, [](const QString &v, ListRequest &r) { return parseEnum(u"--lang"_s, v, r.listing.language); }},
    {"format", true, [](const QString &v, ListRequest &r) { return parseFormat(v, r.format); }},
    {"totals", false, [](const QString &, ListRequest &r) { r.listing.folderTotals = true; return std::optional<QString>(); }},
    {"tree", false, [](const QString &, ListRequest &r) { r.listing.markdownTree = true; return std::optional<QString>(); }},
    {"enable-builtin", false,
     [](const QString &, ListRequest &r) { r.enableBuiltin = true; return std::optional<QString>(); }},
    {"exclude", true, [](const QString &v, ListRequest &r) { r.excludes << v; return std::optional<QString>(); }},
    {"gitignore", false,
     [](const QString &, ListRequest &r) { r.listing.gitignore = true; return std::optional<QString>(); }},
    {"search", true, [](const QString &v, ListRequest &r) { r.listing.query = v; return std::optional<QString>(); }},
    {"output", true, [](const QString &v, ListRequest &r) { r.output = v; return std::optional<QString>(); }},
};

const KnownOption *knownOption(QStringView name)
{
    for (const KnownOption &option : kOptions) {
        if (name == QLatin1StringView(option.name))
            return &option;
    }
    return nullptr;
}

// Where the parser's findings stand in the arguments, which it does not
// tell: FOLDER's bytes are taken from argv at its place, a rejected option
// is named as it was written, and of several faults the first one given is
// the one named. Only the spellings quarvo-list has always taken count as
// options: "--name", "--name=value" for an option with a value, and "-h".
struct Places
{
    QList<qsizetype> options;    // each option the parser takes, in its order
    QList<qsizetype> positional; // FOLDER, and whatever else is not an option
    qsizetype unknownOption = -1;
    qsizetype missingValue = -1; // an option that ends the line without its value
};

Places placesIn(const QStringList &args)
{
    Places places;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (optionsEnded || !arg.startsWith(u'-') || arg == u"-"_s) {
            places.positional << i;
            continue;
        }
        if (arg == u"--"_s) {
            optionsEnded = true;
            continue;
        }
        if (arg == u"-h"_s) {
            places.options << i;
            continue;
        }
        const qsizetype eq = arg.indexOf(u'=');
        const QStringView name = QStringView(arg).sliced(2, (eq < 0 ? arg.size() : eq) - 2);
        const KnownOption *option = arg.startsWith(u"--"_s) ? knownOption(name) : nullptr;
        const bool helpOrVersion = eq < 0 && (name == u"help"_s || name == u"version"_s);
        if (!helpOrVersion && (!option || (eq >= 0 && !option->takesValue))) {
            if (places.unknownOption < 0)
                places.unknownOption = i;
            continue;
        }
        places.options << i;
        if (option && option->takesValue && eq < 0 && ++i == args.size()) // its value, whatever it looks like
            places.missingValue = i - 1;
    }
    return places;
}

} // namespace

CommandLine parseCommandLine(int argc, const char *const *argv)
{
    QStringList args;
    args.reserve(argc);
    for (int i = 1; i < argc; ++i)
        args << text::fromUtf8(argv[i]);

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.addOption(QCommandLineOption(QStringList{u"h"_s, u"help"_s}));
    parser.addOption(QCommandLineOption(u"version"_s));
    for (const KnownOption &option : kOptions) {
        parser.addOption(option.takesValue ? QCommandLineOption(QString::fromLatin1(option.name), {}, u"value"_s)
                                           : QCommandLineOption(QString::fromLatin1(option.name)));
    }
    // The parser wants the program's name first.
    const bool parsed = parser.parse(QStringList{u"quarvo-list"_s} + args);
    const Places places = placesIn(args);

    // The first fault in the order given is the one named. The parser finds
    // the options before the first one it does not know in the same order as
    // the places do, so its k-th option stands at places.options[k] there.
    const qsizetype extraFolder = places.positional.value(1, -1);
    qsizetype firstFault = args.size();
    for (const qsizetype at : {extraFolder, places.unknownOption, places.missingValue}) {
        if (at >= 0)
            firstFault = std::min(firstFault, at);
    }

    CommandLine line;
    ListRequest &request = line.request;
    QHash<QString, std::pair<QStringList, qsizetype>> values; // each option's values, and how many are used
    const QStringList names = parser.optionNames();
    for (qsizetype k = 0; k < places.options.size() && k < names.size() && places.options[k] < firstFault; ++k) {
        const QString &name = names.at(k);
        if (name == u"h"_s || name == u"help"_s) {
            line.what = CommandLine::What::help;
            return line;
        }
        if (name == u"version"_s) {
            line.what = CommandLine::What::version;
            return line;
        }
        // Options take effect in the order given, so that the last of a
        // repeated option wins.
        const KnownOption *option = knownOption(name);
        QString value;
        if (option->takesValue) {
            auto &[given, used] = values[name];
            if (used == 0)
                given = parser.values(name);
            value = given.at(used++);
        }
        if (const std::optional<QString> problem = option->apply(value, request)) {
            line.usageError = *problem;
            return line;
        }
    }
    if (firstFault == extraFolder)
        line.usageError = u"unexpected argument '%1' (only one FOLDER)"_s.arg(shownArgument(args[extraFolder]));
    else if (firstFault == places.unknownOption)
        line.usageError = u"unknown option '%1'"_s.arg(shownArgument(args[places.unknownOption]));
    else if (firstFault == places.missingValue)
        line.usageError = u"option '%1' needs a value"_s.arg(args[places.missingValue]);
    else if (!parsed) // the places know every fault the parser finds; should it find another
        line.usageError = parser.errorText();
    if (!line.usageError.isEmpty())
        return line;

    if (places.positional.isEmpty())
        line.usageError = u"missing FOLDER"_s;
    else if (request.listing.markdownTree && request.format != ExportFormat::markdown)
        line.usageError = u"--tree needs --format markdown"_s;
    else if (request.listing.folderTotals
             && (request.format == ExportFormat::txt || request.format == ExportFormat::csv))
        line.usageError = u"--totals needs --format tree, json, markdown or html"_s;
    if (!line.usageError.isEmpty())
        return line;

    const qsizetype folder = places.positional.first();
    request.folder = args[folder];
    request.folderBytes = QByteArray(argv[folder + 1]);
    line.what = CommandLine::What::list;
    return line;
}

} // namespace cli
