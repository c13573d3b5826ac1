// quarvo-list: the window's listing for scripts and machines without a
// display. Same engine, same bytes as a .TXT or .CSV export.

#include "Enums.h"
#include "FileScanner.h"
#include "Formats.h"
#include "Files.h"
#include "GitIgnore.h"
#include "TerminalText.h"
#include "Listing.h"
#include "Messages.h"
#include "Paths.h"
#include "Totals.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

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

// What shapes the listing is the window's ListingOptions (its patterns
// filled in from the rules once the arguments are read); the rest is how it
// is scanned and written.
struct Options
{
    ListingOptions listing;
    ScanDepth depth = ScanDepth::shallow;
    int maxDepth = 0; // 0: no limit
    AppLanguage lang = AppLanguage::en;
    ListingFormat format = ListingFormat::txt;
    bool totals = false;
    bool markdownTree = false;
    bool enableBuiltin = false;
    QStringList excludes;
    std::optional<QString> output;
    std::optional<QString> folder;
    qsizetype folderIndex = -1; // its place in the arguments
};

// An argument named in a message on standard error, escaped there as names
// are when standard error is a terminal.
QString shownArgument(QStringView argument)
{
    static const bool onTerminal = ::isatty(STDERR_FILENO);
    return onTerminal ? QString::fromUtf8(terminal::escaped(argument.toUtf8())) : argument.toString();
}

void printError(const QString &message)
{
    const QByteArray bytes = message.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

int usageError(const QString &message)
{
    printError(u"quarvo-list: "_s + message);
    printError(u"Try 'quarvo-list --help' for more information."_s);
    return kExitUsage;
}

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

std::optional<QString> parseFormat(const QString &value, ListingFormat &target)
{
    const std::optional<ListingFormat> format = formats::formatFromRaw(value);
    if (format) {
        target = *format;
        return std::nullopt;
    }
    QStringList valid;
    for (ListingFormat f : formats::allFormats())
        valid << formats::rawValue(f);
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

enum class Parse { run, help, version };

// Reads the arguments into `options`; a usage problem is returned in `error`.
Parse parseArguments(const QStringList &args, Options &options, QString &error)
{
    static const QStringList withValue{
        u"--depth"_s, u"--item-type"_s, u"--path-mode"_s, u"--extension-mode"_s,
        u"--visibility"_s, u"--sort"_s, u"--lang"_s, u"--format"_s,
        u"--exclude"_s, u"--search"_s, u"--output"_s, u"--max-depth"_s,
    };
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (optionsEnded || !arg.startsWith(u'-') || arg == u"-"_s) {
            if (options.folder) {
                error = u"unexpected argument '%1' (only one FOLDER)"_s.arg(shownArgument(arg));
                return Parse::run;
            }
            options.folder = arg;
            options.folderIndex = i;
            continue;
        }
        if (arg == u"--"_s) {
            optionsEnded = true;
            continue;
        }
        if (arg == u"-h"_s || arg == u"--help"_s)
            return Parse::help;
        if (arg == u"--version"_s)
            return Parse::version;
        if (arg == u"--enable-builtin"_s) {
            options.enableBuiltin = true;
            continue;
        }
        if (arg == u"--gitignore"_s) {
            options.listing.gitignore = true;
            continue;
        }
        if (arg == u"--totals"_s) {
            options.totals = true;
            continue;
        }
        if (arg == u"--tree"_s) {
            options.markdownTree = true;
            continue;
        }

        QString name = arg;
        std::optional<QString> value;
        if (const qsizetype eq = arg.indexOf(u'='); eq > 0) {
            name = arg.first(eq);
            value = arg.sliced(eq + 1);
        }
        if (!withValue.contains(name)) {
            error = u"unknown option '%1'"_s.arg(shownArgument(arg));
            return Parse::run;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                error = u"option '%1' needs a value"_s.arg(name);
                return Parse::run;
            }
            value = args[++i];
        }

        std::optional<QString> problem;
        if (name == u"--depth"_s)
            problem = parseEnum(name, *value, options.depth);
        else if (name == u"--item-type"_s)
            problem = parseEnum(name, *value, options.listing.itemType);
        else if (name == u"--path-mode"_s)
            problem = parseEnum(name, *value, options.listing.pathMode);
        else if (name == u"--extension-mode"_s)
            problem = parseEnum(name, *value, options.listing.extensionMode);
        else if (name == u"--visibility"_s)
            problem = parseEnum(name, *value, options.listing.visibility);
        else if (name == u"--sort"_s)
            problem = parseEnum(name, *value, options.listing.sortOrder);
        else if (name == u"--lang"_s)
            problem = parseEnum(name, *value, options.lang);
        else if (name == u"--format"_s)
            problem = parseFormat(*value, options.format);
        else if (name == u"--max-depth"_s)
            problem = parseMaxDepth(*value, options.maxDepth);
        else if (name == u"--exclude"_s)
            options.excludes << *value;
        else if (name == u"--search"_s)
            options.listing.query = *value;
        else if (name == u"--output"_s)
            options.output = *value;
        if (problem) {
            error = *problem;
            return Parse::run;
        }
    }
    if (!options.folder)
        error = u"missing FOLDER"_s;
    else if (options.markdownTree && options.format != ListingFormat::markdown)
        error = u"--tree needs --format markdown"_s;
    else if (options.totals && (options.format == ListingFormat::txt || options.format == ListingFormat::csv))
        error = u"--totals needs --format tree, json, markdown or html"_s;
    return Parse::run;
}

// Writes everything to standard output. A reader that went away (EPIPE) is
// not an error worth a message.
bool writeStdout(QByteArrayView bytes, int &error)
{
    const char *data = bytes.data();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        data += n;
        left -= size_t(n);
    }
    return true;
}

// What a listing is written from: the listing and, for the formats
// that draw the tree or state totals, the scan they came from.
struct Written
{
    QByteArray folder;
    const ListingView &listed;
    const QList<ScannedItem> &scanned;
    const ScanTotals &totals;
    formats::Options options;
};

// Streams the listing to `sink`.
bool writeListing(const Written &written, ListingFormat format, const FileScanner::ByteSink &sink)
{
    return formats::write(format, {written.folder, written.listed, written.scanned, written.totals},
                          written.options, sink);
}

// The listing written to `path` piece by piece, atomically, like every save.
files::WriteResult writeListingAtomically(const Written &written, ListingFormat format, const QString &path)
{
    return files::writeFileAtomically(path, [&](const std::function<bool(QByteArrayView)> &write) {
        return writeListing(written, format, write);
    });
}

// Qt's own decoding takes a leading U+FEFF for a byte-order mark and drops
// it, but in an argument it is the first character of a search or a name.
QString decodedArgument(QByteArrayView argument)
{
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decode(argument);
}

QStringList argumentsOf(int argc, char **argv)
{
    QStringList args;
    args.reserve(argc);
    for (int i = 1; i < argc; ++i)
        args << decodedArgument(argv[i]);
    return args;
}

} // namespace

int main(int argc, char **argv)
{
    // EPIPE from write() instead of being killed, so `| head` ends quietly.
    std::signal(SIGPIPE, SIG_IGN);

    Options options;
    QString usage;
    switch (parseArguments(argumentsOf(argc, argv), options, usage)) {
    case Parse::help:
        std::fputs(kUsage, stdout);
        return kExitOk;
    case Parse::version:
        std::fputs("quarvo-list " QUARVO_VERSION "\n", stdout);
        return kExitOk;
    case Parse::run:
        break;
    }
    if (!usage.isEmpty())
        return usageError(usage);

    // The folder is read like the window's path field, except a name that is
    // not valid UTF-8: no text step applies to it, and its bytes must reach
    // the file system unchanged.
    listing::FolderCheck check;
    QString shownName; // what the message names when it is no folder
    const QByteArray rawFolder(argv[options.folderIndex + 1]);
    if (decodedArgument(rawFolder).toUtf8() != rawFolder) {
        shownName = paths::lastComponent(QFile::decodeName(rawFolder));
        check = listing::checkFolder(rawFolder, shownName, options.lang);
    } else {
        const std::optional<QString> typed = listing::readTypedPath(*options.folder);
        if (!typed)
            return usageError(u"FOLDER is empty"_s);
        const QString location = listing::absoluteLocation(*typed);
        shownName = paths::lastComponent(location);
        check = listing::checkFolder(location, options.lang);
    }
    if (!check.isFolder) {
        printError(messages::notAFolder(options.lang, shownArgument(shownName)));
        return kExitUsage;
    }

    QList<ExclusionItem> rules = FileScanner::defaultExclusions();
    if (options.enableBuiltin)
        listing::setAllExclusions(rules, true);
    // One call for all of them: each call looks up its patterns among every
    // rule so far, which made thousands of options quadratic.
    listing::addCustomExclusions(rules, options.excludes.join(u'\n'));
    options.listing.patterns = ListingOptions::enabledPatterns(rules);

    // A depth limit is a recursive scan whatever --depth says.
    ScanResult scanned = options.maxDepth > 0
        ? FileScanner::scanToDepth(check.resolvedPathBytes, options.maxDepth)
        : FileScanner::scan(check.resolvedPathBytes, options.depth);
    if (scanned.failed()) {
        printError(messages::scanError(options.lang, *scanned.error));
        return kExitFailure;
    }
    // Like find: each unreadable entry is named, the rest is listed, and the
    // exit status tells a script that the listing is not the whole tree.
    const bool errorsOnTerminal = ::isatty(STDERR_FILENO);
    for (const UnreadableEntry &entry : std::as_const(scanned.unreadable)) {
        const QByteArray path = errorsOnTerminal ? terminal::escaped(entry.path) : entry.path;
        printError(messages::cannotRead(options.lang, QFile::decodeName(path),
                                        messages::readFailureReason(options.lang, entry.error)));
    }
    const int exitWhenWritten = scanned.unreadable.isEmpty() ? kExitOk : kExitFailure;
    // The listing is positions into the scan's records, which it shares.
    // Deliberately never freed: the process ends right after the output, and
    // handing a million scattered records back to the allocator one by one
    // would take longer than the output itself. Held by statics, so that
    // a leak checker sees them reachable to the end, as they are.
    const ListingOptions &shape = options.listing;
    std::vector<bool> ignored;
    if (shape.gitignore) {
        // Skipped ignore files are warnings: the listing is whole, only
        // their patterns were not applied.
        const auto gitRules = gitignore::Rules::load(check.resolvedPathBytes, scanned.items);
        for (const gitignore::Warning &warning : gitRules->warnings()) {
            const QByteArray path = errorsOnTerminal ? terminal::escaped(warning.path) : warning.path;
            printError(u"quarvo-list: "_s
                       + messages::ignoreSkipped(options.lang, warning.why, QFile::decodeName(path), warning.error));
        }
        ignored = gitRules->ignored(scanned.items);
    }
    static auto *shown = new ListingView(listing::shape(scanned.items, shape, ignored));
    // The tree is drawn from the scan, and totals are counted over it.
    const bool shaped = options.format != ListingFormat::txt && options.format != ListingFormat::csv;
    const bool counted = options.format == ListingFormat::json || options.format == ListingFormat::html
        || options.totals;
    static auto *totals = new ScanTotals(counted ? ScanTotals::compute(scanned.items, shape.visibility, rules, ignored)
                                          : ScanTotals());
    static auto *kept = new QList<ScannedItem>(shaped ? shown->records() : QList<ScannedItem>());
    scanned.items = QList<ScannedItem>();

    Written written{check.resolvedPathBytes, *shown, *kept, *totals, {}};
    formats::Options &fo = written.options;
    fo = formats::Options::of(shape, options.depth, options.lang);
    fo.maxDepth = options.maxDepth;
    fo.totals = options.totals;
    fo.markdownTree = options.markdownTree;

    if (options.output) {
        const files::WriteResult result = writeListingAtomically(written, options.format, *options.output);
        if (!result.ok) {
            printError(messages::saveFailed(options.lang, result));
            return kExitFailure;
        }
        return exitWhenWritten;
    }

    // A name can carry an escape sequence that would recolour or rewrite
    // the terminal; there it is shown escaped, everywhere else byte-exact.
    // JSON escapes control characters itself; the tree's names are escaped
    // as they are written, since it finds folders by their paths.
    if (::isatty(STDOUT_FILENO)) {
        if (shaped)
            fo.nameFilter = [](QByteArrayView name) { return terminal::escaped(name); };
        else
            *shown = ListingView::inOrder(terminal::escapedItems(*shown));
    }

    // The output goes out in pieces as it is made, never whole in memory.
    int error = 0;
    bool wroteAny = false;
    bool ok = writeListing(written, options.format, [&](QByteArrayView piece) {
        wroteAny = wroteAny || !piece.isEmpty();
        return writeStdout(piece, error);
    });
    // Line tools count lines by their line feeds.
    if (ok && options.format == ListingFormat::txt && wroteAny)
        ok = writeStdout("\n", error);
    if (!ok) {
        if (error == EPIPE)
            return exitWhenWritten;
        printError(u"quarvo-list: "_s + qt_error_string(error));
        return kExitFailure;
    }
    return exitWhenWritten;
}
