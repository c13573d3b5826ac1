#include "ListRun.h"

#include "Colors.h"
#include "CompareRun.h"
#include "Files.h"
#include "Formats.h"
#include "ListingPipeline.h"
#include "Messages.h"
#include "PdfRun.h"
#include "RunSupport.h"
#include "Scan.h"
#include "TerminalText.h"

#include <QByteArray>
#include <QString>

#include <csignal>
#include <cstdio>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace cli {

namespace {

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
    const FolderArgument folder = readFolder(request.folder, request.folderBytes, request.listing.language);
    if (folder.exitStatus)
        return *folder.exitStatus;
    const pathinput::FolderCheck &check = folder.check;

    ListingOptions &options = request.listing;
    const AppLanguage lang = options.language;
    options.patterns = requestedPatterns(request);
    const std::shared_ptr<const Scan> scanned =
        scanFolder(check.resolvedPathBytes, request.depth, request.maxDepth, options.patterns, options.gitignore);
    if (scanned->failed()) {
        printError(messages::scanError(lang, *scanned->error()));
        return kExitFailure;
    }
    // The listing holds the scan, whose records are deliberately never
    // freed: the process ends right after the output, and handing a million
    // scattered records back to the allocator one by one would take longer
    // than the output itself. Held by a static, so that a leak checker sees
    // them reachable to the end, as they are.
    static auto *listing = new ListingSnapshot(ListingPipeline::run(scanned, options));
    const Scan &scan = listing->scan();

    // Like find: each unreadable entry is named, the rest is listed, and the
    // exit status tells a script that the listing is not the whole tree.
    const int exitWhenWritten = reportUnreadable(scan, lang) ? kExitFailure : kExitOk;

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
    if (!ok)
        return stdoutFailed(error, kExitFailure);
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
    if (line.request.compare)
        return compareWithBaseline(line.request);
    return list(line.request);
}

} // namespace cli
