/*
 * Turns argv into a list request, a wish for help or the version, or one usage error.
 * QCommandLineParser splits the arguments and supplies the values, while a second walk over the
 * same words records where each option and folder stands. Both results are joined by position: the
 * k-th option the parser found is the k-th place recorded, so the two must read words by the same
 * rules. Options are applied from left to right up to the first fault, and combinations are
 * checked once all of them are in. One table of options drives the parser's setup, the walk, the
 * effects and the spelling suggestions.
 */
#include "CommandLine.h"

#include "TerminalText.h"
#include "Text.h"

#include <QCommandLineParser>
#include <QHash>

#include <algorithm>
#include <array>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace cli {

// Written by hand beside kOptions: a row added to that table is parsed and suggested at once, but
// is not described to the user until it is added here as well.
const char kUsage[] =
    "Usage: quarvo-list [options] [FOLDER]\n"
    "List the contents of FOLDER (the current folder when none is given) as text\n"
    "(one name per line), as a CSV table, as an indented tree, as JSON, as Markdown,\n"
    "as one searchable HTML page or as PDF pages.\n"
    "\n"
    "Options:\n"
    "  --depth shallow|recursive                   default shallow\n"
    "  -r, --recursive         the same as --depth recursive\n"
    "  -L, --max-depth N       scan recursively, N levels down at most (N >= 1;\n"
    "                          1 lists the folder's own entries)\n"
    "  --item-type all|filesOnly|foldersOnly       default all\n"
    "  -t, --type f|d          files only (f) or folders only (d)\n"
    "  --path-mode nameOnly|fullPath|relativePath  default nameOnly; relativePath is\n"
    "                          the path below FOLDER (src/main.c)\n"
    "  --extension-mode withExt|withoutExt         default withExt\n"
    "  --visibility visibleOnly|all|hiddenOnly     default visibleOnly (what lies\n"
    "                          in a hidden folder is hidden too)\n"
    "  -a, --all               the same as --visibility all\n"
    "  --sort foldersFirst|alphabetical|size|date  default foldersFirst\n"
    "  --lang EN|RU                                default EN\n"
    "  --format txt|csv|tree|json|markdown|html|pdf  default txt (pdf needs --output)\n"
    "  --totals                each folder's file count and size after its name\n"
    "                          (tree, markdown)\n"
    "  --tree                  markdown: the tree in a fenced block, not a table;\n"
    "                          pdf: the tree with folder totals, not the table\n"
    "  --page-size A4|Letter|Legal|A3|A5  pdf: the paper (default Letter in US\n"
    "                          locales, A4 elsewhere)\n"
    "  --landscape             pdf: pages in landscape\n"
    "  --enable-builtin        switch on all twelve built-in exclusion rules\n"
    "  -E, --exclude TEXT      add exclusion patterns (split at , ; and line feed;\n"
    "                          repeatable)\n"
    "  --gitignore             also leave out what git ignores (.gitignore files, the\n"
    "                          repository's info/exclude, the user's excludes file)\n"
    "  --search TEXT           keep only items whose name or full path contains TEXT\n"
    "  -o, --output FILE       write the listing to FILE (replaced atomically)\n"
    "                          instead of standard output\n"
    "  -0, --print0            txt: a NUL after each entry instead of a line feed,\n"
    "                          for xargs -0\n"
    "  --color auto|always|never                   default auto: on a terminal,\n"
    "                          folders, links and executables in the colours of\n"
    "                          LS_COLORS, unless NO_COLOR is set\n"
    "  --compare BASELINE.json\n"
    "                          write only what differs from the listing saved in\n"
    "                          BASELINE.json (JSON from --format json; - reads\n"
    "                          standard input); FOLDER is then the folder it lists\n"
    "                          unless given\n"
    "  --compare-all           with --compare: every entry of an added or removed\n"
    "                          folder, not only the folder\n"
    "  -h, --help              show this help\n"
    "  --version               show the version\n"
    "\n"
    "Short options without a value combine (-ra); a value may follow in the same\n"
    "word (-L2) or the next one (-L 2).\n"
    "\n"
    "Entries that cannot be read (a folder without permission, say) are named on\n"
    "standard error, one line each; everything readable is still listed.\n"
    "\n"
    "Exit status: 0 success, 1 scan or write error or an entry could not be read,\n"
    "2 usage error or FOLDER not a folder. With --compare, as diff: 0 nothing differs,\n"
    "1 something differs, 2 trouble (usage, a baseline that cannot be read, an entry\n"
    "that could not be read).\n";

// Text that came from the command line goes through here before it enters a message. Escaping is
// for a terminal only, so that a log or a pipe gets the argument as it was typed. Standard error
// is tested once and the answer kept for the life of the process.
QString shownArgument(QStringView argument)
{
    static const bool onTerminal = ::isatty(STDERR_FILENO);
    return onTerminal ? QString::fromUtf8(terminal::escaped(argument.toUtf8())) : argument.toString();
}

namespace {

// Optimal string alignment distance: edits, with a swap of two neighbours
// as one, since that is the typing slip it is meant to catch.
qsizetype editDistance(QStringView a, QStringView b)
{
    // d[i][j] is the distance between the first i letters of `a` and the first j letters of `b`,
    // hence one row and one column more than the lengths.
    std::vector<std::vector<qsizetype>> d(size_t(a.size() + 1), std::vector<qsizetype>(size_t(b.size() + 1)));
    // Against an empty text the distance is the length: every letter is dropped, or, in the loop
    // below, inserted.
    for (qsizetype i = 0; i <= a.size(); ++i)
        d[size_t(i)][0] = i;
    for (qsizetype j = 0; j <= b.size(); ++j)
        d[0][size_t(j)] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype cost = a[i - 1] == b[j - 1] ? 0 : 1;
            qsizetype best = std::min({d[size_t(i - 1)][size_t(j)] + 1, d[size_t(i)][size_t(j - 1)] + 1,
                                       d[size_t(i - 1)][size_t(j - 1)] + cost});
            // The last two letters are the same pair swapped, so one edit is added to the distance
            // before the pair. "dpeth" is thus 1 from "depth", where two replacements would count
            // 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                best = std::min(best, d[size_t(i - 2)][size_t(j - 2)] + 1);
            d[size_t(i)][size_t(j)] = best;
        }
    }
    return d[size_t(a.size())][size_t(b.size())];
}

// The candidate that `given` most likely meant: the same but for letter
// case, the only one it begins, or one a slip or two away (fewer for short
// words, so that "name" does not suggest "date", none for a letter or two).
std::optional<QString> closest(const QString &given, const QStringList &candidates)
{
    if (given.isEmpty())
        return std::nullopt;
    // A difference in case alone is settled first, for a word of any length: "a4" finds "A4",
    // although the limit for two letters below is 0.
    for (const QString &candidate : candidates) {
        if (candidate.compare(given, Qt::CaseInsensitive) == 0)
            return candidate;
    }
    if (given.size() >= 3) {
        QStringList begun;
        for (const QString &candidate : candidates) {
            if (candidate.startsWith(given, Qt::CaseInsensitive))
                begun << candidate;
        }
        // A beginning shared by several candidates says nothing about which was meant, so it is
        // left to the distance. "form" begins only "format" and suggests it; "comp" begins
        // "compare" and "compare-all", is 3 edits from the nearer one with 1 allowed, and suggests
        // nothing.
        if (begun.size() == 1)
            return begun.first();
    }
    // Edits allowed by length: none up to 2 letters, 1 for 3 or 4, 2 for 5 to 9, and 3 from 10 on.
    const qsizetype allowed = given.size() <= 2 ? 0 : given.size() <= 4 ? 1 : given.size() <= 9 ? 2 : 3;
    std::optional<QString> best;
    // Starting one above the limit makes the strict comparison below do two jobs: a candidate past
    // the limit is never taken, and among equally near ones the first in the list stays.
    qsizetype bestDistance = allowed + 1;
    for (const QString &candidate : candidates) {
        const qsizetype distance = editDistance(given.toLower(), candidate.toLower());
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

// The suggestion is put in unescaped, which holds as long as callers pass only names and values
// from the program's own lists, not the user's text.
QString didYouMean(const std::optional<QString> &suggestion)
{
    return suggestion ? u"; did you mean '%1'?"_s.arg(*suggestion) : QString();
}

// The value is compared as it was given and escaped only for display, since escapes would add to
// its distance from the valid ones.
QString invalidValue(const QString &option, const QString &value, const QStringList &valid)
{
    return u"invalid value '%1' for %2 (valid: %3)"_s.arg(shownArgument(value), option, valid.join(u", "_s))
        + didYouMean(closest(value, valid));
}

template <typename E>
QStringList validValues()
{
    QStringList values;
    for (E v : allCases<E>())
        values << rawValue(v);
    return values;
}

// Sets `target` from the raw value, or returns the usage message.
template <typename E>
std::optional<QString> parseEnum(const QString &option, const QString &value, E &target)
{
    // `target` is written only on success; a rejected value leaves what an earlier option or the
    // default put there.
    if (const auto v = fromRaw<E>(value)) {
        target = *v;
        return std::nullopt;
    }
    return invalidValue(option, value, validValues<E>());
}

// The engine's formats, and the pages the print layer draws.
std::optional<QString> parseFormat(const QString &value, ListRequest &request)
{
    // Set on each occurrence, so that "--format pdf --format csv" ends as csv. A pdf request
    // leaves `format` at its former value, which is why the checks in parseCommandLine() look at
    // `pdf` as well and not at `format` alone.
    request.pdf = value == u"pdf"_s;
    if (request.pdf)
        return std::nullopt;
    if (const std::optional<ExportFormat> format = fromRaw<ExportFormat>(value)) {
        request.format = *format;
        return std::nullopt;
    }
    return invalidValue(u"--format"_s, value, validValues<ExportFormat>() << u"pdf"_s);
}

std::optional<QString> parsePageSize(const QString &value, QString &target)
{
    const QStringList valid{u"A4"_s, u"Letter"_s, u"Legal"_s, u"A3"_s, u"A5"_s};
    // The match is exact: "a4" is refused, with "A4" as the suggestion, so the stored name is one
    // of the five spellings above.
    if (!valid.contains(value))
        return invalidValue(u"--page-size"_s, value, valid);
    target = value;
    return std::nullopt;
}

std::optional<QString> parseMaxDepth(const QString &value, int &target)
{
    bool ok = false;
    const int levels = value.toInt(&ok);
    // toInt() also fails on a number too large for an int and on trailing text such as "2x", so
    // both get the same message as 0 or a negative number.
    if (!ok || levels < 1)
        return u"invalid value '%1' for --max-depth (a whole number, at least 1)"_s.arg(shownArgument(value));
    target = levels;
    return std::nullopt;
}

// The window's two path modes, and the one only scripts ask for.
std::optional<QString> parsePathMode(const QString &value, ListRequest &request)
{
    const QString relative = u"relativePath"_s;
    // Assigned for every value, not only set for this one, so that a later "--path-mode fullPath"
    // takes relative paths back.
    request.listing.relativePaths = value == relative;
    if (request.listing.relativePaths) {
        // Drops a full path asked for earlier on the line; otherwise "--path-mode fullPath
        // --path-mode relativePath" would leave both in the request.
        request.listing.pathMode = PathMode::nameOnly;
        return std::nullopt;
    }
    if (const auto mode = fromRaw<PathMode>(value)) {
        request.listing.pathMode = *mode;
        return std::nullopt;
    }
    return invalidValue(u"--path-mode"_s, value, validValues<PathMode>() << relative);
}

// fd's letters for the item type.
std::optional<QString> parseType(const QString &value, ItemTypeFilter &target)
{
    // Writes the same field as --item-type, so the two override each other and the later one on
    // the line wins.
    if (value == u"f"_s || value == u"d"_s) {
        target = value == u"f"_s ? ItemTypeFilter::filesOnly : ItemTypeFilter::foldersOnly;
        return std::nullopt;
    }
    return invalidValue(u"--type"_s, value, {u"f"_s, u"d"_s});
}

std::optional<QString> parseColor(const QString &value, ListRequest::Color &target)
{
    const QStringList valid{u"auto"_s, u"always"_s, u"never"_s};
    const qsizetype at = valid.indexOf(value);
    if (at < 0)
        return invalidValue(u"--color"_s, value, valid);
    // Picked by position: the array must keep the order of `valid` above, and a word added to one
    // needs its partner in the other.
    target = std::array{ListRequest::Color::automatic, ListRequest::Color::always, ListRequest::Color::never}[size_t(at)];
    return std::nullopt;
}

// Applies one occurrence of an option to the request; returns the usage
// message when its value is not one the option takes.
using Apply = std::optional<QString> (*)(const QString &value, ListRequest &request);

// One option of the table: how it is spelled, whether it takes a value, and what it does to the
// request.
struct KnownOption
{
    // The long name without its dashes. It needs at least two letters, because placesIn() rejects
    // "--x" whatever the table says.
    const char *name;
    // The test for "none" is against the number 0; print0's '0' is a character with a nonzero code
    // and counts as a letter like the others.
    char shortName; // 0: none
    bool takesValue;
    // Called once per occurrence, in command line order. An option without a value gets an empty
    // string here.
    Apply apply;
};

// Gives the lambdas of flags the return type Apply asks for. A plain `return std::nullopt` would
// make a lambda return std::nullopt_t, and it would no longer convert to the function pointer.
std::optional<QString> done() { return std::nullopt; }

// "help" and "version" are not rows, since they change nothing in the request; the parser's setup,
// placesIn() and longNames() each add them on their own. The order of rows matters only to
// suggestions, where the earlier of two equally near names is offered.
const KnownOption kOptions[] = {
    {"depth", 0, true, [](const QString &v, ListRequest &r) { return parseEnum(u"--depth"_s, v, r.depth); }},
    {"recursive", 'r', false, [](const QString &, ListRequest &r) { r.depth = ScanDepth::recursive; return done(); }},
    {"max-depth", 'L', true, [](const QString &v, ListRequest &r) { return parseMaxDepth(v, r.maxDepth); }},
    {"item-type", 0, true,
     [](const QString &v, ListRequest &r) { return parseEnum(u"--item-type"_s, v, r.listing.itemType); }},
    {"type", 't', true, [](const QString &v, ListRequest &r) { return parseType(v, r.listing.itemType); }},
    {"path-mode", 0, true, [](const QString &v, ListRequest &r) { return parsePathMode(v, r); }},
    {"extension-mode", 0, true,
     [](const QString &v, ListRequest &r) { return parseEnum(u"--extension-mode"_s, v, r.listing.extensionMode); }},
    {"visibility", 0, true,
     [](const QString &v, ListRequest &r) { return parseEnum(u"--visibility"_s, v, r.listing.visibility); }},
    {"all", 'a', false,
     [](const QString &, ListRequest &r) { r.listing.visibility = VisibilityFilter::all; return done(); }},
    {"sort", 0, true, [](const QString &v, ListRequest &r) { return parseEnum(u"--sort"_s, v, r.listing.sortOrder); }},
    {"lang", 0, true, [](const QString &v, ListRequest &r) { return parseEnum(u"--lang"_s, v, r.listing.language); }},
    {"format", 0, true, [](const QString &v, ListRequest &r) { return parseFormat(v, r); }},
    {"totals", 0, false, [](const QString &, ListRequest &r) { r.listing.folderTotals = true; return done(); }},
    {"tree", 0, false, [](const QString &, ListRequest &r) { r.listing.markdownTree = true; return done(); }},
    {"enable-builtin", 0, false, [](const QString &, ListRequest &r) { r.enableBuiltin = true; return done(); }},
    {"exclude", 'E', true, [](const QString &v, ListRequest &r) { r.excludes << v; return done(); }},
    {"gitignore", 0, false, [](const QString &, ListRequest &r) { r.listing.gitignore = true; return done(); }},
    {"search", 0, true, [](const QString &v, ListRequest &r) { r.listing.query = v; return done(); }},
    {"output", 'o', true, [](const QString &v, ListRequest &r) { r.output = v; return done(); }},
    {"print0", '0', false, [](const QString &, ListRequest &r) { r.print0 = true; return done(); }},
    {"color", 0, true, [](const QString &v, ListRequest &r) { return parseColor(v, r.color); }},
    {"page-size", 0, true, [](const QString &v, ListRequest &r) { return parsePageSize(v, r.pageSize); }},
    {"landscape", 0, false, [](const QString &, ListRequest &r) { r.landscape = true; return done(); }},
    {"compare", 0, true, [](const QString &v, ListRequest &r) { r.compare = v; return done(); }},
    {"compare-all", 0, false, [](const QString &, ListRequest &r) { r.compareAll = true; return done(); }},
};

// By its long name, or its letter as the parser names a short option.
const KnownOption *knownOption(QStringView name)
{
    // A one-letter name is matched against the short options, so a caller that has read a long
    // option must rule out single letters itself, as placesIn() does.
    for (const KnownOption &option : kOptions) {
        if (name == QLatin1StringView(option.name)
            || (option.shortName && name.size() == 1 && name[0] == QLatin1Char(option.shortName)))
            return &option;
    }
    return nullptr;
}

// Every long name, for suggestions.
QStringList longNames()
{
    QStringList names;
    for (const KnownOption &option : kOptions)
        names << QString::fromLatin1(option.name);
    return names << u"help"_s << u"version"_s;
}

// What an unknown option was most likely meant to be: a long one, also
// when written with one dash ("-depth").
QString unknownOptionMessage(const QString &arg)
{
    QStringView name(arg);
    name = name.sliced(name.startsWith(u"--") ? 2 : 1);
    // Only the name is compared: "--dept=recursive" is looked up as "dept" and suggests "--depth",
    // while the message still shows the whole argument.
    if (const qsizetype eq = name.indexOf(u'='); eq >= 0)
        name = name.first(eq);
    std::optional<QString> suggestion;
    // One dash and one letter, as in "-x", is too little to guess a long option from.
    if (name.size() > 1 || arg.startsWith(u"--"_s)) {
        if (const auto meant = closest(name.toString(), longNames()))
            suggestion = u"--"_s + *meant;
    }
    return u"unknown option '%1'"_s.arg(shownArgument(arg)) + didYouMean(suggestion);
}

// Where the parser's findings stand in the arguments, which it does not
// tell: FOLDER's bytes are taken from argv at its place, a rejected option
// is named as it was written, and of several faults the first one given is
// the one named. Options are "--name", "--name=value" for an option with a
// value, and one dash with letters of short options: those without a value
// combine ("-ra"), and one that takes a value takes the rest of the word
// ("-L2") or the next argument, as the parser does.
struct Places
{
    QList<qsizetype> options;    // each option the parser takes, in its order
    QList<qsizetype> positional; // FOLDER, and whatever else is not an option
    // Index of the first word rejected as an option, or -1 for none. Like the other places it
    // counts from the first argument after the program's name, so the same word is one further on
    // in argv.
    qsizetype unknownOption = -1;
    qsizetype missingValue = -1; // an option that ends the line without its value
    QString missingName;         // that option, as written
};

// Walks the words once and steps over the values of options, so that a value is never taken for a
// folder or an option. Words rejected as options go into neither list; only the first of them is
// remembered.
Places placesIn(const QStringList &args)
{
    Places places;
    bool optionsEnded = false;
    const auto unknown = [&places](qsizetype i) {
        if (places.unknownOption < 0)
            places.unknownOption = i;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // A lone "-" is no option, and after "--" nothing is. A "-" that is the value of --compare
        // does not get here, because the option before it has already stepped over it.
        if (optionsEnded || !arg.startsWith(u'-') || arg == u"-"_s) {
            places.positional << i;
            continue;
        }
        if (arg == u"--"_s) {
            optionsEnded = true;
            continue;
        }
        if (!arg.startsWith(u"--"_s)) {
            // Letters of short options; the whole word is rejected when one
            // of them is not.
            QList<const KnownOption *> found;
            bool known = true;
            bool valueNext = false;
            for (qsizetype pos = 1; pos < arg.size(); ++pos) {
                // "h" is a letter the table lacks. It goes into `found` as a null pointer, so that
                // it still counts as one option, and any other null means an unknown letter.
                const KnownOption *option = arg[pos] == u'h' ? nullptr : knownOption(QStringView(arg).sliced(pos, 1));
                if (!option && arg[pos] != u'h') {
                    known = false;
                    break;
                }
                found << option;
                if (option && option->takesValue) {
                    // In "-rL2" the letters after L are its value and nothing more is taken; in
                    // "-rL" the L is the last letter, so the value is the next word. Either way
                    // the scan ends, since what follows is no option letter.
                    valueNext = pos + 1 == arg.size();
                    break;
                }
            }
            if (!known) {
                unknown(i);
                continue;
            }
            // One entry for each letter, all at the same word: "-ra" adds its index twice, as the
            // parser reports two options. A single entry would shift each later option against the
            // parser's names.
            for (qsizetype k = 0; k < found.size(); ++k)
                places.options << i;
            // The increment steps over the value. If there is none, `i` is now the size, the outer
            // loop ends and i - 1 is the option's own word. The last entry of `found` cannot be
            // the null of "h" here, because only a table option sets valueNext.
            if (valueNext && ++i == args.size()) {
                places.missingValue = i - 1;
                places.missingName = u"-"_s + QLatin1Char(found.last()->shortName);
            }
            continue;
        }
        const qsizetype eq = arg.indexOf(u'=');
        // For "--depth=recursive" the "=" is at 7, which leaves 5 letters from index 2: "depth".
        const QStringView name = QStringView(arg).sliced(2, (eq < 0 ? arg.size() : eq) - 2);
        // Without the length test, "--r" would be found through the short letter of --recursive.
        const KnownOption *option = name.size() > 1 ? knownOption(name) : nullptr;
        const bool helpOrVersion = eq < 0 && (name == u"help"_s || name == u"version"_s);
        // A value attached to an option that takes none is a fault of the whole word: "--tree=x"
        // and "--help=x" both end up as unknown options.
        if (!helpOrVersion && (!option || (eq >= 0 && !option->takesValue))) {
            unknown(i);
            continue;
        }
        places.options << i;
        // The increment is last in the condition on purpose: it must run only for an option that
        // still needs its value. With "--depth=recursive" the value is in the word itself, and
        // stepping on would swallow the next argument.
        if (option && option->takesValue && eq < 0 && ++i == args.size()) { // its value, whatever it looks like
            places.missingValue = i - 1;
            places.missingName = arg;
        }
    }
    return places;
}

} // namespace

// Reads the line in four stages: split and locate, apply up to the first fault, report that fault,
// then check combinations. The caller has to look at usageError before using the request, which
// may be partly filled when an error is returned.
CommandLine parseCommandLine(int argc, const char *const *argv)
{
    QStringList args;
    args.reserve(argc);
    // The program's name is left out, so args[i] is argv[i + 1].
    for (int i = 1; i < argc; ++i)
        args << text::fromUtf8(argv[i]);

    QCommandLineParser parser;
    // Lets "-ra" be two flags and "-L2" a letter with its value; placesIn() follows the same
    // reading. The next setting lets options stand after FOLDER too.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.addOption(QCommandLineOption(QStringList{u"h"_s, u"help"_s}));
    parser.addOption(QCommandLineOption(u"version"_s));
    // Options are registered without descriptions, since the parser is used here only for
    // splitting the words and looking up values.
    for (const KnownOption &option : kOptions) {
        QStringList names{QString::fromLatin1(option.name)};
        if (option.shortName)
            names.prepend(QString(QLatin1Char(option.shortName)));
        parser.addOption(option.takesValue ? QCommandLineOption(names, {}, u"value"_s) : QCommandLineOption(names));
    }
    // The parser wants the program's name first.
    const bool parsed = parser.parse(QStringList{u"quarvo-list"_s} + args);
    const Places places = placesIn(args);

    // The first fault in the order given is the one named. The parser finds
    // the options before the first one it does not know in the same order as
    // the places do, so its k-th option stands at places.options[k] there.
    const qsizetype extraFolder = places.positional.value(1, -1);
    // One past the last index stands for "no fault", so that every option lies before it.
    qsizetype firstFault = args.size();
    for (const qsizetype at : {extraFolder, places.unknownOption, places.missingValue}) {
        if (at >= 0)
            firstFault = std::min(firstFault, at);
    }

    CommandLine line;
    ListRequest &request = line.request;
    // Each option's values, and how many are used, by its long name: the
    // parser gives the values of both spellings together.
    QHash<QString, std::pair<QStringList, qsizetype>> values;
    const QStringList names = parser.optionNames();
    // Stops at the first fault, so "--help --bogus" shows the help while "--bogus --help" is an
    // error. It also keeps an option whose value is missing from being applied: its place is the
    // fault itself, so no value is looked up for it.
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
            // Keyed by the long name because "-L 2 --max-depth 3" yields one list, "2" and "3",
            // under either spelling. The first occurrence fetches it and takes "2", the second
            // takes "3", which then replaces it in the request.
            auto &[given, used] = values[QString::fromLatin1(option->name)];
            if (used == 0)
                given = parser.values(name);
            value = given.at(used++);
        }
        // A bad value stands before the first fault found by position, so it is reported instead:
        // "--depth x --bogus" complains about the depth.
        if (const std::optional<QString> problem = option->apply(value, request)) {
            line.usageError = *problem;
            return line;
        }
        request.given.insert(QString::fromLatin1(option->name));
    }
    // Places that were not found are -1 and firstFault never is, so a missing kind of fault cannot
    // match by accident.
    if (firstFault == extraFolder)
        line.usageError = u"unexpected argument '%1' (only one FOLDER)"_s.arg(shownArgument(args[extraFolder]));
    else if (firstFault == places.unknownOption)
        line.usageError = unknownOptionMessage(args[places.unknownOption]);
    else if (firstFault == places.missingValue)
        line.usageError = u"option '%1' needs a value"_s.arg(places.missingName);
    else if (!parsed) // the places know every fault the parser finds; should it find another
        line.usageError = parser.errorText();
    if (!line.usageError.isEmpty())
        return line;

    // Checked only now, because the options may come in any order: "--tree --format markdown" is
    // fine although --tree is read first. Only the first clash is named. The --compare cases come
    // before the general ones, so "--compare old.json --totals" is told that --totals does not
    // apply, not to choose another format.
    if (request.compareAll && !request.compare)
        line.usageError = u"--compare-all needs --compare"_s;
    else if (request.compare && (request.pdf || (request.format != ExportFormat::txt && request.format != ExportFormat::csv
                                                 && request.format != ExportFormat::json)))
        line.usageError = u"--compare writes txt, csv or json"_s;
    else if (request.compare && (request.listing.folderTotals || request.listing.markdownTree || request.print0))
        line.usageError = u"%1 does not apply to --compare"_s.arg(
            request.print0 ? u"--print0"_s : request.listing.folderTotals ? u"--totals"_s : u"--tree"_s);
    else if (request.listing.markdownTree && request.format != ExportFormat::markdown && !request.pdf)
        line.usageError = u"--tree needs --format markdown or pdf"_s;
    else if (request.listing.folderTotals
             && (request.pdf || request.format == ExportFormat::txt || request.format == ExportFormat::csv))
        line.usageError = u"--totals needs --format tree, json, markdown or html"_s;
    else if (request.print0 && (request.pdf || request.format != ExportFormat::txt))
        line.usageError = u"--print0 needs --format txt"_s;
    else if ((!request.pageSize.isEmpty() || request.landscape) && !request.pdf)
        line.usageError = u"%1 needs --format pdf"_s.arg(request.landscape ? u"--landscape"_s : u"--page-size"_s);
    else if (request.pdf && !request.output)
        line.usageError = u"--format pdf needs --output FILE (pages are not written to standard output)"_s;
    if (!line.usageError.isEmpty())
        return line;

    // At most one positional argument is left here, as a second would have been reported above.
    // With none, folderGiven is not set.
    if (!places.positional.isEmpty()) {
        const qsizetype folder = places.positional.first();
        request.folder = args[folder];
        // Taken from argv, one index further on, so that the name reaches the file system byte for
        // byte; the decoded text in `folder` need not preserve a name that is not UTF-8.
        request.folderBytes = QByteArray(argv[folder + 1]);
        request.folderGiven = true;
    }
    // Reached only when no usage error was found and neither help nor the version was asked for.
    line.what = CommandLine::What::list;
    return line;
}

} // namespace cli
