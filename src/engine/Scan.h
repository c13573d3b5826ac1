#pragma once

// One finished scan, as every front end shares it: the records the walk
// found, where each lies in the scanned tree, what could not be read and,
// when asked for, what git ignores. Made once on the scan's thread and never
// changed after, so any number of listings and threads read it without a
// lock; it is handed around as a shared pointer.

#include "Enums.h"
#include "FileScanner.h"
#include "FolderIndex.h"
#include "GitIgnore.h"
#include "ScannedItem.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Scan
{
public:
    // What git's ignore files decided about each record, and the ignore
    // files that were not read.
    struct Ignores
    {
        std::vector<bool> ignored; // one flag per record
        std::vector<gitignore::Warning> warnings;
    };

    // No scan at all: no folder, no records.
    Scan() = default;

    // `folder`: the scanned folder's bytes; `walked`: what the walk found.
    // `gone`: records of entries that are not there now (a saved listing's,
    // beside the scan's), one flag per record; folder totals leave them out.
    Scan(QByteArray folder, ScanDepth depth, int maxDepth, ScanResult walked,
         std::optional<Ignores> ignores = std::nullopt, std::vector<bool> gone = {});

    // What git's ignore files decide about the records of a walk of
    // `folder`: the files are read here, and once `stop` is set, no further
    // file is.
    static Ignores decideIgnores(const QByteArray &folder, const QList<ScannedItem> &records,
                                 const std::atomic<bool> *stop = nullptr);
    // A walk's result made into a scan, with those decisions when
    // `decideIgnores` (and the walk did not fail).
    static std::shared_ptr<const Scan> make(QByteArray folder, ScanDepth depth, int maxDepth, ScanResult walked,
                                            bool decideIgnores, const std::atomic<bool> *stop = nullptr);
    // The one empty scan.
    static const std::shared_ptr<const Scan> &none();

    const QByteArray &folder() const { return m_folder; }
    ScanDepth depth() const { return m_depth; }
    int maxDepth() const { return m_maxDepth; } // 0: no limit

    // In walk order: each folder before what it holds.
    const QList<ScannedItem> &records() const { return m_records; }
    qsizetype size() const { return m_records.size(); }
    bool isEmpty() const { return m_records.isEmpty(); }

    // The folder record that holds the record at `position`, or none for the
    // scanned folder's own entries; read from the folder table, never from
    // paths.
    std::int32_t holderOf(qsizetype position) const { return m_holders[std::size_t(position)]; }
    const std::vector<std::int32_t> &holders() const { return m_holders; }
    // Where each folder of the table has its record.
    const FolderIndex &folders() const { return m_folders; }

    // Set when the scan failed as a whole (a shallow scan of a folder that
    // cannot be listed): the platform's description in words.
    const std::optional<QString> &error() const { return m_error; }
    bool failed() const { return m_error.has_value(); }
    // What could not be read; the scan went on without it.
    const QList<UnreadableEntry> &unreadable() const { return m_unreadable; }
    // Asked to stop, it ended early: the records are what was found until then.
    bool stopped() const { return m_stopped; }
    // When the walk's result was made into this scan (the local time); none
    // for the empty scan. What a printed listing calls the date of the scan.
    const QDateTime &scannedAt() const { return m_scannedAt; }

    // Each record's place in the natural order of all the names (the order
    // every sort falls back to): made by the first sort that asks, on its
    // thread, and kept for every later one.
    const std::vector<std::uint32_t> &nameRanks() const;

    // Whether the record at `position` is of an entry that is not there now.
    bool isGone(qsizetype position) const
    {
        return std::size_t(position) < m_gone.size() && m_gone[std::size_t(position)];
    }

    // The .gitignore decisions, when the scan made them.
    bool hasIgnoreDecisions() const { return m_ignores.has_value(); }
    const std::vector<bool> &ignored() const;
    const std::vector<gitignore::Warning> &ignoreWarnings() const;

private:
    QByteArray m_folder;
    ScanDepth m_depth = ScanDepth::shallow;
    int m_maxDepth = 0;
    QList<ScannedItem> m_records;
    std::vector<std::int32_t> m_holders;
    FolderIndex m_folders;
    std::optional<QString> m_error;
    QList<UnreadableEntry> m_unreadable;
    bool m_stopped = false;
    QDateTime m_scannedAt;
    std::optional<Ignores> m_ignores;
    std::vector<bool> m_gone;
    mutable std::once_flag m_ranksOnce;
    mutable std::vector<std::uint32_t> m_ranks;
};
