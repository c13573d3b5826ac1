#include "FileScanner.h"

#include "DirWalker.h"
#include "Paths.h"

namespace {

// A name counts as hidden when it starts with "." or is one of the forms in
// which a customised folder's icon file is written.
bool isHiddenName(QByteArrayView name)
{
    return name.startsWith('.') || name == "Icon\r" || name == "Icon\r\n" || name == "Icon?";
}

} // namespace

ScanResult FileScanner::scan(const QByteArray &directory, ScanDepth depth,
                             const std::atomic<bool> *cancel)
{
    // Records keep the folder's path as given, minus trailing slashes, so
    // relative paths come out without a leading "/".
    const QByteArray base = paths::withoutTrailingSlashes(directory);
    ScanResult result;
    const DirWalker::Visitor visit = [&](const DirEntry &entry) {
        const bool hidden = entry.platformHidden || isHiddenName(entry.name());
        result.items.append(ScannedItem::fromScan(entry.path.toByteArray(), base,
                                                  entry.isFolder(), hidden, entry.size,
                                                  entry.modificationNs));
    };
    if (depth == ScanDepth::shallow)
        result.error = DirWalker::listFolder(base, visit, cancel);
    else
        DirWalker::walkTree(base, visit, cancel);
    return result;
}

ScanResult FileScanner::scan(const QUrl &directory, ScanDepth depth,
                             const std::atomic<bool> *cancel)
{
    // The encoded path keeps bytes that are not valid UTF-8 as %XX, so a
    // folder found by an earlier scan can be listed whatever its name.
    const QByteArray path = QByteArray::fromPercentEncoding(
        directory.path(QUrl::FullyEncoded).toLatin1());
    return scan(path, depth, cancel);
}
