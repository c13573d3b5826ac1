/*
 * Turns a directory walk into records. Each scan overload ends in one walk function, which hands
 * DirWalker a visitor that builds a record per entry, reports progress and decides whether a
 * folder is opened, and a second visitor that collects read errors. The walking thread and a
 * polling thread share the last noted folder through a lock and a "wanted" flag.
 */
#include "FileScanner.h"

#include "DirWalker.h"
#include "Exclusions.h"
#include "Paths.h"

#include <algorithm>

namespace {

ScanResult walk(const QByteArray &directory, const FileScanner::ScanOptions &options)
{
    // When a control is given, its own stop flag is the one watched and `options.cancel` is
    // ignored.
    const std::atomic<bool> *cancel =
        options.control ? static_cast<const std::atomic<bool> *>(*options.control) : options.cancel;
    ScanControl *control = options.control;
    // Records keep the folder's path as given, minus trailing slashes, so
    // relative paths come out without a leading "/".
    const QByteArray base = paths::withoutTrailingSlashes(directory);
    // A pruner without rules counts as none, so the walk is given no name test to call.
    const exclusions::FolderPruner *pruner =
        options.pruner && !options.pruner->isEmpty() ? options.pruner : nullptr;
    ScanResult result;
    ScannedItem::Builder records(base);
    const DirWalker::Visitor visit = [&](const DirEntry &entry) {
        // What lies in a hidden folder is hidden too: the records learn it
        // from their folders.
        const bool hidden = entry.platformHidden || ScannedItem::isHiddenName(entry.name());
        // The record is appended before anything else because the kind fix-ups and `pruneFolder`
        // below work on `items.last()`. A pruned folder is therefore still listed.
        result.items.append(records.add(entry.path, entry.nameOffset, entry.isFolder(), hidden,
                                        entry.size, entry.modificationTime));
        if (entry.kind == DirEntry::Kind::symlink)
            result.items.last().setKind(ScannedItem::Kind::symlink);
        else if (entry.kind == DirEntry::Kind::other)
            result.items.last().setKind(ScannedItem::Kind::other);
        if (control)
            control->entryFound(entry.path, entry.nameOffset);
        // `pruneFolder` is not asked about a folder the pruner has already excluded.
        if (entry.isFolder()
            && ((pruner && pruner->contentsExcluded(entry.name()))
                || (options.pruneFolder && options.pruneFolder(result.items.last(), entry.path))))
            return DirWalker::Action::prune;
        return DirWalker::Action::proceed;
    };
    const DirWalker::FailureVisitor failed = [&](QByteArrayView path, int error) {
        result.unreadable.append(UnreadableEntry{path.toByteArray(), error});
    };
    DirWalker::Options walkOptions;
    walkOptions.cancel = cancel;
    // A negative depth becomes 0, which means no limit: -3 reads the whole tree.
    walkOptions.maxDepth = std::max(options.maxDepth, 0);
    if (pruner)
        walkOptions.pruneByName = [pruner](QByteArrayView name) { return pruner->contentsExcluded(name); };
    // Only the shallow call returns an error, so a recursive scan leaves `error` unset. A failed
    // scan is not marked stopped, even if a stop was requested.
    if (options.depth == ScanDepth::shallow)
        result.error = DirWalker::listFolder(base, walkOptions, visit, failed);
    else
        DirWalker::walkTree(base, walkOptions, visit, failed);
    // A walk that was asked to stop may still have got to its end; what it
    // found is only known to be complete when it was never asked.
    result.stopped = cancel && cancel->load(std::memory_order_relaxed) && !result.failed();
    return result;
}

// `pruneFolder` and `pruner` keep their empty defaults, so scans started through these options
// open every folder within reach.
FileScanner::ScanOptions optionsOf(ScanDepth depth, int maxDepth, const std::atomic<bool> *cancel,
                                   ScanControl *control)
{
    FileScanner::ScanOptions options;
    options.depth = depth;
    options.maxDepth = maxDepth;
    options.cancel = cancel;
    options.control = control;
    return options;
}

} // namespace

QByteArray ScanControl::currentFolder()
{
    // Returns the folder noted for an earlier request, so it can lag by one poll, and is empty
    // before the first entry.
    const std::lock_guard lock(m_folderLock);
    m_folderWanted.store(true, std::memory_order_relaxed);
    return m_folder;
}

void ScanControl::noteFolder(QByteArrayView folder)
{
    // The flag is cleared under the same lock that guards the folder; cleared after unlocking, it
    // could wipe out a request made in between.
    const std::lock_guard lock(m_folderLock);
    m_folder = folder.toByteArray();
    m_folderWanted.store(false, std::memory_order_relaxed);
}

ScanResult FileScanner::scan(const QByteArray &directory, ScanDepth depth,
                             const std::atomic<bool> *cancel)
{
    return walk(directory, optionsOf(depth, 0, cancel, nullptr));
}

ScanResult FileScanner::scan(const FolderPath &directory, ScanDepth depth,
                             const std::atomic<bool> *cancel)
{
    return walk(directory.bytes(), optionsOf(depth, 0, cancel, nullptr));
}

ScanResult FileScanner::scan(const QByteArray &directory, ScanDepth depth, ScanControl &control)
{
    return walk(directory, optionsOf(depth, 0, nullptr, &control));
}

ScanResult FileScanner::scan(const FolderPath &directory, ScanDepth depth, ScanControl &control)
{
    return walk(directory.bytes(), optionsOf(depth, 0, nullptr, &control));
}

ScanResult FileScanner::scan(const QByteArray &directory, const ScanOptions &options)
{
    return walk(directory, options);
}
