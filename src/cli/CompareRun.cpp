/*
 * Compares a folder as it is now with a JSON listing saved earlier and writes only the
 * differences. The saved listing's head is read first, since it names the folder and may hold the
 * options; those options, overridden by the ones given on the command line, shape the new scan.
 * When the head has them, the scan runs on its own thread while the rest of the listing is read;
 * otherwise it starts after that. Both sides then meet in one comparison, written to the output
 * file or to standard output. The exit status tells no differences, differences and trouble apart.
 */
#include "CompareRun.h"

#include "Baseline.h"
#include "Comparison.h"
#include "Files.h"
#include "ListingPipeline.h"
#include "Messages.h"
#include "RunSupport.h"
#include "TerminalText.h"
#include "Translations.h"

#include <QFile>
#include <QStringList>

#include <thread>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace cli {

namespace {

constexpr int kExitDifferent = 1;
// Also the status when the folder was compared but parts of it could not be read.
constexpr int kExitTrouble = 2;

// The context must stay "CompareRun", the one each QT_TRANSLATE_NOOP at the call sites names;
// under another the lookup misses and the untranslated source text comes back.
QString say(AppLanguage lang, const char *source)
{
    return i18n::in(lang).translate("CompareRun", source);
}

QString quoted(const QString &text)
{
    return u'\'' + shownArgument(text) + u'\'';
}

// What shapes which entries a listing holds, as the command line names it.
struct Shape
{
    // settle() fills a Shape by position, so a field added or moved here must be added or moved
    // there too.
    ScanDepth depth = ScanDepth::shallow;
    int maxDepth = 0;
    ItemTypeFilter itemType = ItemTypeFilter::all;
    VisibilityFilter visibility = VisibilityFilter::visibleOnly;
    QStringList patterns;
    bool gitignore = false;
    QString search;
};

QString depthWords(const Shape &shape)
{
    // A limit speaks for both fields: maxDepth 3 gives "--max-depth 3" whatever the depth, and
    // only with 0 is the depth itself named.
    return shape.maxDepth > 0 ? u"--max-depth %1"_s.arg(shape.maxDepth) : u"--depth "_s + rawValue(shape.depth);
}

QString patternWords(const QStringList &patterns, AppLanguage lang)
{
    return patterns.isEmpty() ? say(lang, QT_TRANSLATE_NOOP("CompareRun", "none")) : quoted(patterns.join(u';'));
}

// "--visibility all (saved: visibleOnly)" for each option the two differ in.
QStringList differences(const Shape &saved, const Shape &used, AppLanguage lang)
{
    // Both places are filled by one arg() call, which replaces them in a single pass: a "%2"
    // inside a pattern or search text stays as it is.
    const QString was = say(lang, QT_TRANSLATE_NOOP("CompareRun", "%1 (saved: %2)"));
    const QString none = say(lang, QT_TRANSLATE_NOOP("CompareRun", "none"));
    const QString off = say(lang, QT_TRANSLATE_NOOP("CompareRun", "off"));
    QStringList out;
    // Depth and limit make one entry, not two: a limit of 2 against a saved 5 reads "--max-depth 2
    // (saved: --max-depth 5)".
    if (saved.depth != used.depth || saved.maxDepth != used.maxDepth)
        out << was.arg(depthWords(used), depthWords(saved));
    if (saved.itemType != used.itemType)
        out << was.arg(u"--item-type "_s + rawValue(used.itemType), rawValue(saved.itemType));
    if (saved.visibility != used.visibility)
        out << was.arg(u"--visibility "_s + rawValue(used.visibility), rawValue(saved.visibility));
    if (saved.patterns != used.patterns)
        out << was.arg(u"--exclude "_s + patternWords(used.patterns, lang), patternWords(saved.patterns, lang));
    if (saved.gitignore != used.gitignore)
        out << was.arg(u"--gitignore"_s, off);
    // Spaces around the search text do not count: " foo" and "foo" are the same search.
    if (saved.search.trimmed() != used.search.trimmed())
        out << was.arg(u"--search "_s + (used.search.isEmpty() ? none : quoted(used.search)),
                       saved.search.isEmpty() ? none : quoted(saved.search));
    return out;
}

// The folder to compare: FOLDER, or the one the listing lists.
std::optional<pathinput::FolderCheck> folderToCompare(const ListRequest &request, const QByteArray &listed,
                                                      int &exitStatus)
{
    const AppLanguage lang = request.listing.language;
    if (request.folderGiven) {
        // readFolder has already printed its message when it sets a status, so the status is only
        // passed on.
        const FolderArgument folder = readFolder(request.folder, request.folderBytes, lang);
        if (folder.exitStatus) {
            exitStatus = *folder.exitStatus;
            return std::nullopt;
        }
        return folder.check;
    }
    // The decoded name is for messages only; the check gets the bytes from the listing, which need
    // not be valid UTF-8.
    const QString shown = QFile::decodeName(listed);
    const pathinput::FolderCheck check = pathinput::checkFolder(listed, shown, lang);
    if (!check.isFolder) {
        printError(u"quarvo-list: "_s
                   + say(lang, QT_TRANSLATE_NOOP("CompareRun",
                                                 "the saved listing is of %1, which is not a folder now; "
                                                 "name the FOLDER to compare it with"))
                         .arg(quoted(shown)));
        exitStatus = kExitTrouble;
        return std::nullopt;
    }
    return check;
}

} // namespace

// Needs request.compare to be set, which run() checks before it calls. The request is taken by
// value because settle() rewrites its listing options.
int compareWithBaseline(ListRequest request)
{
    ListingOptions &options = request.listing;
    const AppLanguage lang = options.language;
    const QString fileName = *request.compare;
    const QString shownFile = fileName == u"-"_s ? say(lang, QT_TRANSLATE_NOOP("CompareRun", "(standard input)"))
                                                 : quoted(fileName);

    BaselineReader::Source source;
    if (fileName == u"-"_s)
        source.fd = STDIN_FILENO;
    else
        source.path = fileName;
    // Held to the end and never freed, like the listing: the process ends
    // right after the output.
    static auto *reader = new BaselineReader(source);
    // Only for use after a read that failed: problem() is dereferenced unchecked.
    auto troubleWith = [&](const BaselineReader &r) {
        printError(u"quarvo-list: "_s + r.problem()->message(lang, shownFile));
        return kExitTrouble;
    };
    if (!reader->readHead())
        return troubleWith(*reader);

    int exitStatus = kExitTrouble;
    const std::optional<pathinput::FolderCheck> folder = folderToCompare(request, reader->folder(), exitStatus);
    if (!folder)
        return exitStatus;
    const QByteArray &folderBytes = folder->resolvedPathBytes;
    // Only a note: the comparison goes on, with the folder named on the command line.
    if (request.folderGiven && !pathinput::isSameFolder(reader->folder(), folderBytes))
        printError(u"quarvo-list: "_s
                   + say(lang, QT_TRANSLATE_NOOP("CompareRun", "the saved listing is of %1; comparing it with %2"))
                         .arg(quoted(QFile::decodeName(reader->folder())), quoted(folder->resolvedPath)));

    // The saved listing's options, except those the command line gives: the
    // same options find the same entries, other ones report differences that
    // are the options', not the folder's.
    std::shared_ptr<const Baseline> baseline;
    Shape saved, used;
    // Has to run before startScan, which copies its values out of `used`, and before the pipeline,
    // which reads `options`.
    const auto settle = [&](const Baseline::Options &from) {
        saved = {from.depth, from.maxDepth, from.listing.itemType, from.listing.visibility, from.listing.patterns,
                 from.listing.gitignore, from.listing.query};
        used = saved;
        const QSet<QString> &given = request.given;
        // Any one of these options replaces depth and limit together. With a saved limit of 5,
        // --depth alone leaves request.maxDepth at 0 and so drops the limit; --max-depth 3 gives a
        // recursive scan limited to 3.
        if (given.contains(u"depth"_s) || given.contains(u"recursive"_s) || given.contains(u"max-depth"_s)) {
            used.depth = request.maxDepth > 0 ? ScanDepth::recursive : request.depth;
            used.maxDepth = request.maxDepth;
        }
        if (given.contains(u"item-type"_s) || given.contains(u"type"_s))
            used.itemType = options.itemType;
        if (given.contains(u"visibility"_s) || given.contains(u"all"_s))
            used.visibility = options.visibility;
        // The patterns are rebuilt from the default rules and this command line, not added to the
        // saved ones: one --exclude puts the whole saved list aside.
        if (given.contains(u"exclude"_s) || given.contains(u"enable-builtin"_s))
            used.patterns = requestedPatterns(request);
        if (given.contains(u"gitignore"_s))
            used.gitignore = options.gitignore;
        if (given.contains(u"search"_s))
            used.search = options.query;
        const QStringList differing = differences(saved, used, lang);
        if (!differing.isEmpty())
            printError(u"quarvo-list: "_s
                       + say(lang, QT_TRANSLATE_NOOP("CompareRun",
                                                     "comparing with other options than the saved listing's: %1; "
                                                     "differences may come from the options, not from the folder"))
                             .arg(differing.join(u"; "_s)));
        // The new listing in the saved one's order: nothing is written in
        // it, but pairs are then found in step.
        options.sortOrder = from.listing.sortOrder;
        options.itemType = used.itemType;
        options.visibility = used.visibility;
        options.patterns = used.patterns;
        options.gitignore = used.gitignore;
        options.query = used.search;
    };

    // The scan starts as soon as its options are known, while the rest of
    // the saved listing is read.
    std::atomic<bool> cancel{false};
    // Written by the scanning thread and read only after join(), which is what makes it safe to
    // use without a lock.
    std::shared_ptr<const Scan> scan;
    std::thread scanning;
    const auto startScan = [&] {
        // The options are copied into the thread, but folderBytes, scan and cancel are used by
        // reference, so no path may leave this function before the join. Destroying a thread that
        // is still joinable would also terminate the process.
        scanning = std::thread([&, depth = used.depth, maxDepth = used.maxDepth, patterns = used.patterns,
                                gitignore = used.gitignore] {
            scan = scanFolder(folderBytes, depth, maxDepth, patterns, gitignore, &cancel);
        });
    };
    if (reader->hasOptions()) {
        settle(reader->options());
        startScan();
    }
    baseline = reader->readAll(folderBytes);
    if (!baseline) {
        // Cancel first, then join: the wait then lasts until the scan notices the flag, not until
        // the whole folder is walked.
        if (scanning.joinable()) {
            cancel.store(true);
            scanning.join();
        }
        return troubleWith(*reader);
    }
    // Not joinable here means that the head held no options, so they are taken from the listing
    // now read in full.
    if (!scanning.joinable()) {
        settle(baseline->options());
        startScan();
    }
    scanning.join();
    if (scan->failed()) {
        printError(messages::scanError(lang, *scan->error()));
        return kExitTrouble;
    }
    const bool incomplete = reportUnreadable(*scan, lang);

    static auto *current = new ListingSnapshot(ListingPipeline::run(scan, options));
    static auto *result = new comparison::Result(comparison::compare(baseline, *current, !request.compareAll));
    // Unreadable entries outweigh the result: even with no differences found the status is 2,
    // because what could not be read may differ.
    const int whenWritten = incomplete ? kExitTrouble : result->isEmpty() ? kExitOk : kExitDifferent;

    if (request.output) {
        // No name filter is passed for a file, so names are not escaped for a terminal there.
        const files::WriteResult written =
            files::writeFileAtomically(*request.output, [&](const std::function<bool(QByteArrayView)> &write) {
                return comparison::write(request.format, *result, lang, write);
            });
        if (!written.ok) {
            printError(messages::saveFailed(lang, written));
            return kExitTrouble;
        }
        return whenWritten;
    }

    formats::NameFilter names;
    if (::isatty(STDOUT_FILENO))
        names = [](QByteArrayView name) { return terminal::escaped(name); };
    int error = 0;
    bool ok = comparison::write(
        request.format, *result, lang, [&](QByteArrayView piece) { return writeStdout(piece, error); }, names);
    if (ok && request.format == ExportFormat::txt)
        ok = writeStdout("\n", error);
    // On a broken pipe this call does not return: the process ends by SIGPIPE. Other errors are
    // printed and give status 2, not the comparison's own.
    if (!ok)
        return stdoutFailed(error, kExitTrouble);
    return whenWritten;
}

} // namespace cli
