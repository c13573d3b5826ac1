#pragma once

// The scan: a folder walked into records, with its progress, its stop and
// what it could not read. The only part of the engine that reads the file
// system's folders; everything after it works on the records.

#include "Enums.h"
#include "FolderPath.h"
#include "ScannedItem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

namespace exclusions {
class FolderPruner;
}

// An entry the scan could not read: a folder that could not be opened or
// read to its end, or an entry whose attributes could not be read.
struct UnreadableEntry
{
    QByteArray path; // absolute, the file system's bytes
    int error = 0;   // errno
    friend bool operator==(const UnreadableEntry &, const UnreadableEntry &) = default;
};

// What a walk found, as it hands it over (Scan makes it the shared,
// finished form).
struct ScanResult
{
    QList<ScannedItem> items;
    // Set when the scan failed (only a shallow scan fails): the platform's
    // description in words, e.g. "/tmp/x: No such file or directory".
    std::optional<QString> error;
    // What could not be read; the scan went on without it. A recursive scan
    // of a folder that cannot be opened reports that folder here.
    QList<UnreadableEntry> unreadable;
    // The scan was asked to stop and ended early: `items` is what was found
    // until then, in walk order.
    bool stopped = false;

    bool failed() const { return error.has_value(); }
};

// Shared between a running scan and the thread that started it: asks the
// walk to stop, and tells how far it has come. Readable at any time from any
// thread; the walk pays one relaxed store per entry for it.
class ScanControl
{
public:
    void requestStop() { m_stop.store(true, std::memory_order_relaxed); }
    bool stopRequested() const { return m_stop.load(std::memory_order_relaxed); }
    // Scan functions that only care about stopping take the flag itself.
    operator const std::atomic<bool> *() const { return &m_stop; }

    qint64 entriesFound() const { return m_entries.load(std::memory_order_relaxed); }
    // The folder whose entries the walk read last, as of the previous call:
    // each call asks the walk to note the folder again, so a reader polling
    // a few times a second costs the walk nothing in between.
    QByteArray currentFolder();

    // Called by the walk, on its own thread, for each entry found.
    void entryFound(QByteArrayView path, qsizetype nameOffset)
    {
        m_entries.store(m_entries.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        if (m_folderWanted.load(std::memory_order_relaxed)) [[unlikely]]
            noteFolder(path.first(nameOffset > 1 ? nameOffset - 1 : nameOffset));
    }

private:
    void noteFolder(QByteArrayView folder);

    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_entries{0};
    std::atomic<bool> m_folderWanted{true};
    std::mutex m_folderLock;
    QByteArray m_folder;
};

namespace FileScanner {

// Walks `directory` (raw path bytes, no trailing "/" needed). A shallow
// scan lists the folder's own entries and fails when it cannot be listed;
// a recursive scan lists the whole tree in pre-order and never fails:
// unreadable parts are missing. Symbolic links are entries, never
// followed. Entries that cannot be read are reported in `unreadable`.
// `cancel`, when set by another thread, makes the walk stop early; the
// result then holds what was found so far and is marked `stopped`.
ScanResult scan(const QByteArray &directory, ScanDepth depth,
                const std::atomic<bool> *cancel = nullptr);
ScanResult scan(const FolderPath &directory, ScanDepth depth,
                const std::atomic<bool> *cancel = nullptr);
// The same, with progress told through `control` as the walk goes.
ScanResult scan(const QByteArray &directory, ScanDepth depth, ScanControl &control);
ScanResult scan(const FolderPath &directory, ScanDepth depth, ScanControl &control);

// Everything a scan can be told, for callers that need more than the
// calls above.
struct ScanOptions
{
    ScanDepth depth = ScanDepth::recursive;
    // Recursive scans only: how many levels are read at most. 1 gives the
    // folder's own entries, 2 those and their folders' entries, and so on;
    // folders on the last level are listed but never opened. 0: no limit.
    int maxDepth = 0;
    // Progress and stop; `cancel` alone when only stopping matters.
    ScanControl *control = nullptr;
    const std::atomic<bool> *cancel = nullptr;
    // Asked on the scan's thread about each folder of a recursive scan as
    // it is found, with its record and its path: true leaves the folder's
    // contents unread (the folder itself is listed). What is inside is then
    // neither listed nor reported as unreadable.
    std::function<bool(const ScannedItem &folder, QByteArrayView path)> pruneFolder;
    // The exclusion rules' folders, pruned as pruneFolder would, and never
    // opened: the walk's threads ask it before they read a folder ahead.
    // Must outlive the scan.
    const exclusions::FolderPruner *pruner = nullptr;
};
ScanResult scan(const QByteArray &directory, const ScanOptions &options);

} // namespace FileScanner
