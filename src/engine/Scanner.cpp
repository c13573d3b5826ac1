#include "FileScanner.h"

#include "DirWalker.h"
#include "Paths.h"

#include <algorithm>

namespace {

// A name counts as hidden when it starts with "." or is one of the forms in
// which a customised folder's icon file is written.
bool isHiddenName(QByteArrayView name)
{
    return name.startsWith('.') || name == "Icon\r" || name == "Icon\r\n" || name == "Icon?";
}

QByteArray localPath(const QUrl &directory)
{
    // The encoded path keeps bytes that are not valid UTF-8 as %XX, so a
    // folder found by an earlier scan can be listed whatever its name.
    return QByteArray::fromPercentEncoding(directory.path(QUrl::FullyEncoded).toLatin1());
}

ScanResult walk(const QByteArray &directory, ScanDepth depth, const std::atomic<bool> *cancel,
                ScanControl *control, int maxDepth = 0)
{
    // Records keep the folder's path as given, minus trailing slashes, so
    // relative paths come out without a leading "/".
    const QByteArray base = paths::withoutTrailingSlashes(directory);
    ScanResult result;
    ScannedItem::Builder records(base);
    const DirWalker::Visitor visit = [&](const DirEntry &entry) {
        const bool hidden = entry.platformHidden || isHiddenName(entry.name());
        result.items.append(records.add(entry.path, entry.nameOffset, entry.isFolder(), hidden,
                                        entry.size, entry.modificationTime));
        if (entry.kind == DirEntry::Kind::symlink)
            result.items.last().setKind(ScannedItem::Kind::symlink);
        else if (entry.kind == DirEntry::Kind::other)
            result.items.last().setKind(ScannedItem::Kind::other);
        if (control)
            control->entryFound(entry.path, entry.nameOffset);
    };
    const DirWalker::FailureVisitor failed = [&](QByteArrayView path, int error) {
        result.unreadable.append(UnreadableEntry{path.toByteArray(), error});
    };
    if (depth == ScanDepth::shallow)
        result.error = DirWalker::listFolder(base, visit, cancel, failed);
    else
        DirWalker::walkTree(base, visit, cancel, failed, maxDepth);
    // A walk that was asked to stop may still have got to its end; what it
    // found is only known to be complete when it was never asked.
    result.stopped = cancel && cancel->load(std::memory_order_relaxed) && !result.failed();
    return result;
}

} // namespace

// Returns the folder noted last and asks for a newer one, so the answer can lag: after
// noteFolder("a"), a call gives "a" until noteFolder runs again.
QByteArray ScanControl::currentFolder()
{
    const std::lock_guard lock(m_folderLock);
    m_folderWanted.store(true, std::memory_order_relaxed);
    return m_folder;
}

void ScanControl::noteFolder(QByteArrayView folder)
{
    const std::lock_guard lock(m_folderLock);
    m_folder = folder.toByteArray();
    // Cleared under the lock that currentFolder holds while setting it, so a request is either
    // answered by this folder or stays set for the next.
    m_folderWanted.store(false, std::memory_order_relaxed);
}

ScanResult FileScanner::scan(const QByteArray &directory, ScanDepth depth,
                             const std::atomic<bool> *cancel)
{
    return walk(directory, depth, cancel, nullptr);
}

ScanResult FileScanner::scan(const QUrl &directory, ScanDepth depth,
                             const std::atomic<bool> *cancel)
{
    return walk(localPath(directory), depth, cancel, nullptr);
}

ScanResult FileScanner::scan(const QByteArray &directory, ScanDepth depth, ScanControl &control)
{
    return walk(directory, depth, control, &control);
}

ScanResult FileScanner::scan(const QUrl &directory, ScanDepth depth, ScanControl &control)
{
    return walk(localPath(directory), depth, control, &control);
}

ScanResult FileScanner::scanToDepth(const QByteArray &directory, int maxDepth,
                                    const std::atomic<bool> *cancel)
{
    return walk(directory, ScanDepth::recursive, cancel, nullptr, std::max(maxDepth, 0));
}

ScanResult FileScanner::scanToDepth(const QByteArray &directory, int maxDepth, ScanControl &control)
{
    return walk(directory, ScanDepth::recursive, control, &control, std::max(maxDepth, 0));
}
