#include "ListRun.h"

#include "Colors.h"
#include "Exclusions.h"
#include "FileScanner.h"
#include "Files.h"
#include "Formats.h"
#include "ListingPipeline.h"
#include "Messages.h"
#include "PathInput.h"
#include "Paths.h"
#include "PdfRun.h"
#include "Scan.h"
#include "TerminalText.h"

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

// A reader that went away (`quarvo-list | head`) ends the run as it ends
// find and ls: by SIGPIPE, which a shell reports as status 141 and
// pipefail passes on. Not a message, and not a success.
[[noreturn]] void endByBrokenPipe()
{
    std::fflush(stderr);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::sigprocmask(SIG_UNBLOCK, &pipe, nullptr);
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
    std::_Exit(128 + SIGPIPE); // should the signal still not end the process
}

// Writes everything to standard output.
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

// The listing written to `path` piece by piece, atomically, like every save;
// with -0, a NUL ends the last entry as it ends the others.
files::WriteResult writeAtomically(const ListingSnapshot &listing, ExportFormat format, const QString &path,
                                   const formats::TextLines &lines)
{
    const bool nulAfterLast = lines.separator == '\0';
    return files::writeFileAtomically(path, [&](const std::function<bool(QByteArrayView)> &write) {
        bool wroteAny = false;
        const auto counted = [&](QByteArrayView piece) {
            wroteAny = wroteAny || !piece.isEmpty();
            return write(piece);
        };
        return formats::write(format, listing, counted, {}, lines)
            && (!nulAfterLast || !wroteAny || write(QByteArrayView("\0", 1)));
    });
}

int list(ListRequest request)
{
    // The folder is read like the window's path field, except a name that is
    // not valid UTF-8: no text step applies to it, and its bytes must reach
    // the file system unchanged.
    pathinput::FolderCheck check;
    QString shownName; // what the message names when it is no folder
    const QByteArray &rawFolder = request.folderBytes;
    if (!QUtf8StringView(rawFolder).isValidUtf8()) {
        shownName = paths::lastComponent(QFile::decodeName(rawFolder));
        check = pathinput::checkFolder(rawFolder, shownName, request.listing.language);
    } else {
        const std::optional<QString> typed = pathinput::readTypedPath(request.folder);
        if (!typed)
            return usageError(u"FOLDER is empty"_s);
        const QString location = pathinput::absoluteLocation(*typed);
        shownName = paths::lastComponent(location);
        check = pathinput::checkFolder(location, request.listing.language);
    }
    if (!check.isFolder) {
        printError(messages::notAFolder(request.listing.language, shownArgument(shownName)));
        return kExitUsage;
    }

    QList<ExclusionItem> rules = exclusions::defaultExclusions();
    if (request.enableBuiltin)
        exclusions::setAllExclusions(rules, true);
    // One call for all of them: each call looks up its patterns among every
    // rule so far, which made thousands of options quadratic.
    exclusions::addCustomExclusions(rules, request.excludes.join(u'\n'));
    ListingOptions &options = request.listing;
    const AppLanguage lang = options.language;
    for (const ExclusionItem &rule : std::as_const(rules)) {
        if (rule.holdsSlash())
            printError(u"quarvo-list: "_s + messages::patternMatchesNothing(lang, shownArgument(rule.pattern)));
    }
    options.patterns = ListingOptions::enabledPatterns(rules);

    // A depth limit is a recursive scan whatever --depth says. The rules are
    // known before the walk, so it never opens the folders whose contents
    // they leave out (node_modules, .git) instead of reading them to drop them.
    FileScanner::ScanOptions scanOptions;
    scanOptions.depth = request.maxDepth > 0 ? ScanDepth::recursive : request.depth;
    scanOptions.maxDepth = request.maxDepth;
    const exclusions::FolderPruner pruner(options.patterns);
    scanOptions.pruner = &pruner;
    ScanResult walked = FileScanner::scan(check.resolvedPathBytes, scanOptions);
    if (walked.failed()) {
        printError(messages::scanError(lang, *walked.error));
        return kExitFailure;
    }
    // The listing holds the scan, whose records are deliberately never
    // freed: the process ends right after the output, and handing a million
    // scattered records back to the allocator one by one would take longer
    // than the output itself. Held by a static, so that a leak checker sees
    // them reachable to the end, as they are.
    static auto *listing = new ListingSnapshot(ListingPipeline::run(
        Scan::make(check.resolvedPathBytes, scanOptions.depth, request.maxDepth, std::move(walked), options.gitignore),
        options));
    const Scan &scan = listing->scan();

    // Like find: each unreadable entry is named, the rest is listed, and the
    // exit status tells a script that the listing is not the whole tree.
    // Skipped ignore files are warnings: the listing is whole, only their
    // patterns were not applied.
    const bool errorsOnTerminal = ::isatty(STDERR_FILENO);
    for (const UnreadableEntry &entry : scan.unreadable()) {
        const QByteArray path = errorsOnTerminal ? terminal::escaped(entry.path) : entry.path;
        printError(messages::cannotRead(lang, QFile::decodeName(path), messages::readFailureReason(lang, entry.error)));
    }
    for (const gitignore::Warning &warning : scan.ignoreWarnings()) {
        const QByteArray path = errorsOnTerminal ? terminal::escaped(warning.path) : warning.path;
        printError(u"quarvo-list: "_s
                   + messages::ignoreSkipped(lang, warning.why, QFile::decodeName(path), warning.error));
    }
    const int exitWhenWritten = scan.unreadable().isEmpty() ? kExitOk : kExitFailure;

    formats::TextLines lines;
    if (request.print0)
        lines.separator = '\0';

    if (request.output) {
        const files::WriteResult result = request.pdf ? writePdf(*listing, request)
                                                      : writeAtomically(*listing, request.format, *request.output, lines);
        if (!result.ok) {
            printError(messages::saveFailed(lang, result));
            return kExitFailure;
        }
        return exitWhenWritten;
    }

    // A name can carry an escape sequence that would recolour or rewrite
    // the terminal; there it is shown escaped, everywhere else byte-exact.
    // JSON escapes control characters itself.
    const bool onTerminal = ::isatty(STDOUT_FILENO);
    formats::NameFilter names;
    if (onTerminal)
        names = [](QByteArrayView name) { return terminal::escaped(name); };
    // Colours for people at a terminal who have not asked for none, or for
    // whoever asks for them by name (`| less -R`); painted over the escaped
    // text, so a name can still not recolour anything itself.
    const bool painted = (request.format == ExportFormat::txt || request.format == ExportFormat::tree)
        && (request.color == ListRequest::Color::always
            || (request.color == ListRequest::Color::automatic && onTerminal
                && qEnvironmentVariableIsEmpty("NO_COLOR") && qgetenv("TERM") != "dumb"));
    if (painted) {
        static const terminal::Colors colors = terminal::Colors::parse(qgetenv("LS_COLORS"));
        lines.paint = [](const ScannedItem &item, QByteArrayView line) { return colors.painted(item, line); };
    }

    // The output goes out in pieces as it is made, never whole in memory.
    int error = 0;
    bool wroteAny = false;
    bool ok = formats::write(
        request.format, *listing,
        [&](QByteArrayView piece) {
            wroteAny = wroteAny || !piece.isEmpty();
            return writeStdout(piece, error);
        },
        names, lines);
    // Line tools count lines by their line feeds; xargs -0 takes a NUL
    // after each entry.
    if (ok && request.format == ExportFormat::txt && wroteAny)
        ok = writeStdout(request.print0 ? QByteArrayView("\0", 1) : QByteArrayView("\n"), error);
    if (!ok) {
        if (error == EPIPE)
            endByBrokenPipe();
        printError(u"quarvo-list: "_s + qt_error_string(error));
        return kExitFailure;
    }
    return exitWhenWritten;
}

} // namespace

int run(const CommandLine &line)
{
    // EPIPE from write() instead of being killed in the middle of a write:
    // the run then ends by SIGPIPE itself, once it knows that is what ended it.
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
