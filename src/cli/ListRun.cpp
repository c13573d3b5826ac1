#include "ListRun.h"

#include "FileScanner.h"
#include "Files.h"
#include "GitIgnore.h"
#include "Listing.h"
#include "Messages.h"
#include "Paths.h"
#include "TerminalText.h"
#include "Totals.h"

#include <QByteArray>
#include <QFile>
#include <QUtf8StringView>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace cli {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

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

int list(ListRequest request)
{
    // The folder is read like the window's path field, except a name that is
    // not valid UTF-8: no text step applies to it, and its bytes must reach
    // the file system unchanged.
    listing::FolderCheck check;
    QString shownName; // what the message names when it is no folder
    const QByteArray &rawFolder = request.folderBytes;
    if (!QUtf8StringView(rawFolder).isValidUtf8()) {
        shownName = paths::lastComponent(QFile::decodeName(rawFolder));
        check = listing::checkFolder(rawFolder, shownName, request.lang);
    } else {
        const std::optional<QString> typed = listing::readTypedPath(request.folder);
        if (!typed)
            return usageError(u"FOLDER is empty"_s);
        const QString location = listing::absoluteLocation(*typed);
        shownName = paths::lastComponent(location);
        check = listing::checkFolder(location, request.lang);
    }
    if (!check.isFolder) {
        printError(messages::notAFolder(request.lang, shownArgument(shownName)));
        return kExitUsage;
    }

    QList<ExclusionItem> rules = FileScanner::defaultExclusions();
    if (request.enableBuiltin)
        listing::setAllExclusions(rules, true);
    // One call for all of them: each call looks up its patterns among every
    // rule so far, which made thousands of options quadratic.
    listing::addCustomExclusions(rules, request.excludes.join(u'\n'));
    for (const ExclusionItem &rule : std::as_const(rules)) {
        if (rule.holdsSlash())
            printError(u"quarvo-list: "_s + messages::patternMatchesNothing(request.lang, shownArgument(rule.pattern)));
    }
    request.listing.patterns = ListingOptions::enabledPatterns(rules);

    // A depth limit is a recursive scan whatever --depth says. The rules are
    // known before the walk, so it skips the folders whose contents they
    // leave out (node_modules, .git) instead of reading them to drop them.
    FileScanner::ScanOptions scanOptions;
    scanOptions.depth = request.maxDepth > 0 ? ScanDepth::recursive : request.depth;
    scanOptions.maxDepth = request.maxDepth;
    FileScanner::FolderPruner pruner(request.listing.patterns);
    if (!pruner.isEmpty())
        scanOptions.pruneFolder = [&pruner](const ScannedItem &folder) { return pruner.contentsExcluded(folder); };
    ScanResult scanned = FileScanner::scan(check.resolvedPathBytes, scanOptions);
    if (scanned.failed()) {
        printError(messages::scanError(request.lang, *scanned.error));
        return kExitFailure;
    }
    // Like find: each unreadable entry is named, the rest is listed, and the
    // exit status tells a script that the listing is not the whole tree.
    const bool errorsOnTerminal = ::isatty(STDERR_FILENO);
    for (const UnreadableEntry &entry : std::as_const(scanned.unreadable)) {
        const QByteArray path = errorsOnTerminal ? terminal::escaped(entry.path) : entry.path;
        printError(messages::cannotRead(request.lang, QFile::decodeName(path),
                                        messages::readFailureReason(request.lang, entry.error)));
    }
    const int exitWhenWritten = scanned.unreadable.isEmpty() ? kExitOk : kExitFailure;
    // The listing is positions into the scan's records, which it shares.
    // Deliberately never freed: the process ends right after the output, and
    // handing a million scattered records back to the allocator one by one
    // would take longer than the output itself. Held by statics, so that
    // a leak checker sees them reachable to the end, as they are.
    const ListingOptions &shape = request.listing;
    std::vector<bool> ignored;
    if (shape.gitignore) {
        // Skipped ignore files are warnings: the listing is whole, only
        // their patterns were not applied.
        const auto gitRules = gitignore::Rules::load(check.resolvedPathBytes, scanned.items);
        for (const gitignore::Warning &warning : gitRules->warnings()) {
            const QByteArray path = errorsOnTerminal ? terminal::escaped(warning.path) : warning.path;
            printError(u"quarvo-list: "_s
                       + messages::ignoreSkipped(request.lang, warning.why, QFile::decodeName(path), warning.error));
        }
        ignored = gitRules->ignored(scanned.items);
    }
    static auto *shown = new ListingView(listing::shape(scanned.items, shape, ignored));
    // The tree is drawn from the scan, and totals are counted over it.
    const bool shaped = request.format != ListingFormat::txt && request.format != ListingFormat::csv;
    const bool counted = request.format == ListingFormat::json || request.format == ListingFormat::html
        || request.totals;
    static auto *totals = new ScanTotals(counted ? ScanTotals::compute(scanned.items, shape.visibility, rules, ignored)
                                          : ScanTotals());
    static auto *kept = new QList<ScannedItem>(shaped ? shown->records() : QList<ScannedItem>());
    scanned.items = QList<ScannedItem>();

    Written written{check.resolvedPathBytes, *shown, *kept, *totals, {}};
    formats::Options &fo = written.options;
    fo = formats::Options::of(shape, request.depth, request.lang);
    fo.maxDepth = request.maxDepth;
    fo.totals = request.totals;
    fo.markdownTree = request.markdownTree;

    if (request.output) {
        const files::WriteResult result = writeListingAtomically(written, request.format, *request.output);
        if (!result.ok) {
            printError(messages::saveFailed(request.lang, result));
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
    bool ok = writeListing(written, request.format, [&](QByteArrayView piece) {
        wroteAny = wroteAny || !piece.isEmpty();
        return writeStdout(piece, error);
    });
    // Line tools count lines by their line feeds.
    if (ok && request.format == ListingFormat::txt && wroteAny)
        ok = writeStdout("\n", error);
    if (!ok) {
        if (error == EPIPE)
            return exitWhenWritten;
        printError(u"quarvo-list: "_s + qt_error_string(error));
        return kExitFailure;
    }
    return exitWhenWritten;
}

} // namespace

int run(const CommandLine &line)
{
    // EPIPE from write() instead of being killed, so `| head` ends quietly.
    std::signal(SIGPIPE, SIG_IGN);

    switch (line.what) {
    case CommandLine::What::help:
        std::fputs(kUsage, stdout);
        return kExitOk;
    case CommandLine::What::version:
        std::fputs("quarvo-list " QUARVO_VERSION "\n", stdout);
        return kExitOk;
    case CommandLine::What::usageError:
        return usageError(line.usageError);
    case CommandLine::What::list:
        break;
    }
    return list(line.request);
}

} // namespace cli
