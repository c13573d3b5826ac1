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

// What the walk does after an entry has been visited.
enum class Action : std::uint8_t {
    proceed, // go on; a folder's entries are read and visited next
    prune,   // go on, but a folder's entries are never read (nothing for other entries)
    stop,    // end the walk at once: nothing more is visited or reported
};

using Visitor = std::function<Action(const DirEntry &)>;
// Told about each entry that could not be read: a folder that could not
// be opened or read to its end, or an entry whose attributes could not be
// read, with its path and errno. The walk goes on. An entry that vanished
// while the walk ran is no failure and is not reported.
using FailureVisitor = std::function<void(QByteArrayView path, int error)>;

struct Options
{
    // How many levels below the folder are read: 1 gives its own entries
    // only, and folders on the last level are visited but never opened.
    // 0: no limit. listFolder reads one level whatever this says.
    int maxDepth = 0;
    // Set from another thread to end the walk early, as `stop` would.
    const std::atomic<bool> *cancel = nullptr;
    // How many file-system requests may be waiting at once, the caller's
    // own included: 1 reads everything on the caller's thread. 0 leaves it
    // to the environment (QUARVO_REQUESTS_IN_FLIGHT) or else to the walk,
    // which keeps 2 on a local disk while a core is free (1 on a busy
    // machine) and 64 on network and FUSE file systems or wherever
    // requests turn out to take tens of microseconds.
    int requestsInFlight = 0;
    // The folders the visitor will prune, told by name before the walk
    // reaches them: a subfolder this answers true for is never opened ahead
    // of its visit. Asked from the walk's own threads, several at once, so
    // it must be safe to call so; it should give the visitor's answer, which
    // stays the final word (a folder kept closed here that its visit lets
    // through is opened then, only later).
    std::function<bool(QByteArrayView name)> pruneByName;
};

// Both calls read the file system on other threads ahead of the caller;
// `visit` and `failed` are still called only on the caller's thread, in
// the order given below, and nothing runs on after the call returns. A
// folder may be opened and read ahead before its visit answers `prune`,
// unless `pruneByName` said so first: what was read there is then dropped
// unseen and unreported.

// Calls `visit` for each direct entry of `folder` (symbolic links are
// entries, never followed; "." and ".." are skipped), in directory order.
// Returns the failure in words ("PATH: reason") when the folder cannot be
// listed. An entry that vanishes while it is read is skipped; one whose
// attributes cannot be read is skipped and reported to `failed`.
std::optional<QString> listFolder(const QByteArray &folder, const Options &options,
                                  const Visitor &visit, const FailureVisitor &failed = {});

// Calls `visit` for every entry below `folder`, each folder before its
// contents (depth first, each folder's entries in directory order).
// Symbolic links are never followed; a folder that cannot be opened is
// visited, reported to `failed` and its contents skipped; other entries
// (FIFOs, devices, sockets) are never opened. Works at any depth and path
// length with a bounded number of open descriptors. A `folder` that cannot
// be opened gives no entries and is itself reported.
void walkTree(const QByteArray &folder, const Options &options, const Visitor &visit,
              const FailureVisitor &failed = {});

// Reads what symbolic links hold, found below a folder at any depth and
// path length, without following a link on the way to them: the path is
// opened one folder at a time from the folder, never as a whole. The last
// folder gone through stays open for the next link in it.
class LinkReader
{
public:
    LinkReader() = default;
    ~LinkReader();
    LinkReader(const LinkReader &) = delete;
    LinkReader &operator=(const LinkReader &) = delete;

    // What the link at `relative` below `folder` holds; null when it cannot
    // be read. `folder` itself may be reached through links.
    QByteArray target(QByteArrayView folder, QByteArrayView relative);

private:
    QByteArray m_folder;
    int m_folderFd = -1;
    QByteArray m_parent; // below m_folder; open as m_parentFd
    int m_parentFd = -1;
};

namespace testing {
// Called with a folder's path when a walk is about to re-open that folder,
// having given up its descriptor; for tests that change the tree then.
void setReopenHook(std::function<void(QByteArrayView path)> hook);
// Whether paths of several folders are opened with the kernel's openat2
// where it has one (the default), or one folder at a time as without it.
void setUseOpenat2(bool use);
// Whether the walk believes the listing's word on which entries are
// folders (the default), or waits for their attributes as it must where a
// file system gives none.
void setTrustEntryTypes(bool trust);
} // namespace testing

} // namespace DirWalker
