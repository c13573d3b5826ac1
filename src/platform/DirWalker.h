#pragma once

// Directory listing over the host's own calls. Callers see entries with
// their raw path bytes and attributes; how a folder is opened and read is
// this file's business (POSIX today; another host gets its own .cpp).

#include "FileTime.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

struct DirEntry
{
    enum class Kind : std::uint8_t { folder, file, symlink, other };

    // The entry's path: the walked folder's path, "/", then the components
    // below it. Valid only during the visitor call.
    QByteArrayView path;
    qsizetype nameOffset = 0; // where the last component begins in `path`
    Kind kind = Kind::other;
    bool platformHidden = false; // the file system's own hidden flag (none on Linux)
    qint64 size = 0;             // 0 for folders
    std::optional<FileTime> modificationTime; // content modification time; none when out of range

    QByteArrayView name() const { return path.sliced(nameOffset); }
    bool isFolder() const { return kind == Kind::folder; }
};

namespace DirWalker {

using Visitor = std::function<void(const DirEntry &)>;
// Told about each entry that could not be read: a folder that could not
// be opened or read to its end, or an entry whose attributes could not be
// read, with its path and errno. The walk goes on. An entry that vanished
// while the walk ran is no failure and is not reported.
using FailureVisitor = std::function<void(QByteArrayView path, int error)>;

// Both calls may read attributes on a second thread while the caller
// visits; `visit` and `failed` are still called only on the caller's thread,
// in the order given below, and nothing runs on after the call returns.

// Calls `visit` for each direct entry of `folder` (symbolic links are
// entries, never followed; "." and ".." are skipped), in directory order.
// Returns the failure in words ("PATH: reason") when the folder cannot be
// listed. An entry that vanishes while it is read is skipped; one whose
// attributes cannot be read is skipped and reported to `failed`.
std::optional<QString> listFolder(const QByteArray &folder, const Visitor &visit,
                                  const std::atomic<bool> *cancel = nullptr,
                                  const FailureVisitor &failed = {});

// Calls `visit` for every entry below `folder`, each folder before its
// contents (depth first). Symbolic links are never followed; folders that
// cannot be opened are visited, reported to `failed` and their contents
// skipped; other entries (FIFOs, devices, sockets) are never opened.
// Works at any depth and path length with a bounded number of open
// descriptors. A `folder` that cannot be opened gives no entries and is
// itself reported. A `maxDepth` above 0 stops the walk that many levels
// down: folders on the last level are visited but never opened.
void walkTree(const QByteArray &folder, const Visitor &visit,
              const std::atomic<bool> *cancel = nullptr, const FailureVisitor &failed = {},
              int maxDepth = 0);

} // namespace DirWalker
