#pragma once

// The listing engine: a stateless set of static operations. Scanning reads
// the file system; everything else works on records only.

#include "Enums.h"
#include "ExclusionItem.h"
#include "ListingView.h"
#include "ScannedItem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include "FolderPath.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// An entry the scan could not read: a folder that could not be opened or
// read to its end, or an entry whose attributes could not be read.
struct UnreadableEntry
{
    QByteArray path; // absolute, the file system's bytes
    int error = 0;   // errno
    friend bool operator==(const UnreadableEntry &, const UnreadableEntry &) = default;
};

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

// The twelve built-in rules, all switched off; built once.
const QList<ExclusionItem> &defaultExclusions();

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
    // Recursive scans only: levels read at most, as scanToDepth; 0 no limit.
    int maxDepth = 0;
    // Progress and stop; `cancel` alone when only stopping matters.
    ScanControl *control = nullptr;
    const std::atomic<bool> *cancel = nullptr;
    // Asked on the scan's thread about each folder of a recursive scan as
    // it is found, with its record: true leaves the folder's contents
    // unread (the folder itself is listed). What is inside is then neither
    // listed nor reported as unreadable.
    std::function<bool(const ScannedItem &folder)> pruneFolder;
};
ScanResult scan(const QByteArray &directory, const ScanOptions &options);

// A recursive scan that goes `maxDepth` levels down and no further: 1
// gives the folder's own entries, 2 those and their folders' entries,
// and so on; folders on the last level are listed but never opened.
// A `maxDepth` of 0 or less means no limit.
ScanResult scanToDepth(const QByteArray &directory, int maxDepth,
                       const std::atomic<bool> *cancel = nullptr);
ScanResult scanToDepth(const QByteArray &directory, int maxDepth, ScanControl &control);

// Which folders a walk need not open because the rules leave out all that
// is inside them: a folder whose name a pattern matches as a component of
// the paths below it. A listing filtered by the same patterns is then the
// same whether those folders were walked or not. Asked of each folder as a
// walk finds it, in a walk that opens no folder it was told to skip: what
// lies above a folder is not looked at again.
class FolderPruner
{
public:
    explicit FolderPruner(const QStringList &patterns);
    ~FolderPruner();
    FolderPruner(const FolderPruner &) = delete;
    FolderPruner &operator=(const FolderPruner &) = delete;

    bool isEmpty() const;
    bool contentsExcluded(const ScannedItem &folder);

private:
    struct Rules;
    std::unique_ptr<Rules> m_rules;
};

// Whether `item` matches the exclusion pattern (the rule's pattern text).
bool matches(const ScannedItem &item, const QString &pattern);

// Keeps the records that pass item type, visibility and every enabled
// rule, in the chosen order (stable: ties keep scan order).
QList<ScannedItem> filterAndSort(const QList<ScannedItem> &items,
                                 ItemTypeFilter itemType,
                                 VisibilityFilter visibility,
                                 const QList<ExclusionItem> &exclusions,
                                 SortOrder sortOrder);
// The same, also leaving out the records flagged in `leftOut` (one flag
// per record, by position, such as the .gitignore decisions of
// gitignore::Rules; records past its end are not flagged).
QList<ScannedItem> filterAndSort(const QList<ScannedItem> &items,
                                 ItemTypeFilter itemType,
                                 VisibilityFilter visibility,
                                 const QList<ExclusionItem> &exclusions,
                                 SortOrder sortOrder,
                                 const std::vector<bool> &leftOut);

// The same steps as positions into `items`, so that no record is
// copied: the positions of the records that pass item type, visibility,
// the rules with these patterns and `leftOut`, in scan order (`folders`,
// when given, receives how many of them are folders) ...
QList<quint32> filterIndices(const QList<ScannedItem> &items, ItemTypeFilter itemType,
                             VisibilityFilter visibility, const QStringList &patterns,
                             const std::vector<bool> &leftOut, qsizetype *folders = nullptr);
// ... and such positions (in scan order) in the chosen order.
QList<quint32> sortIndices(const QList<ScannedItem> &items, const QList<quint32> &kept,
                           SortOrder sortOrder);

// One line of the plain text: the record's display name as the text
// output writes it.
QString plainTextLine(const ScannedItem &item, PathMode pathMode, ExtensionMode extensionMode);

// One display name per line, "\n" between lines, none after the last.
QString generatePlainText(const QList<ScannedItem> &items, PathMode pathMode,
                          ExtensionMode extensionMode);

// U+FEFF, header and one row per item, all fields quoted, CR LF between
// lines and none after the last. pathMode has no effect.
QString generateCSV(const QList<ScannedItem> &items, PathMode pathMode,
                    ExtensionMode extensionMode, AppLanguage lang);

// The same texts as UTF-8 bytes, built directly (what files, the
// clipboard's large cases and quarvo-list write); identical to
// generate*(...).toUtf8().
QByteArray generatePlainTextUtf8(const QList<ScannedItem> &items, PathMode pathMode,
                                 ExtensionMode extensionMode);
QByteArray generateCSVUtf8(const QList<ScannedItem> &items, PathMode pathMode,
                           ExtensionMode extensionMode, AppLanguage lang);

// The same bytes handed to `sink` in pieces of about a megabyte, so that
// a caller writing to a file or a pipe never holds the whole text. Stops
// and returns false as soon as `sink` returns false.
using ByteSink = std::function<bool(QByteArrayView)>;
bool writePlainTextUtf8(const QList<ScannedItem> &items, PathMode pathMode,
                        ExtensionMode extensionMode, const ByteSink &sink);
bool writeCSVUtf8(const QList<ScannedItem> &items, PathMode pathMode,
                  ExtensionMode extensionMode, AppLanguage lang, const ByteSink &sink);
bool writePlainTextUtf8(const ListingView &items, PathMode pathMode, ExtensionMode extensionMode,
                        const ByteSink &sink);
bool writeCSVUtf8(const ListingView &items, PathMode pathMode, ExtensionMode extensionMode, AppLanguage lang,
                  const ByteSink &sink);

// The same texts of a listing view's records, in its order.
QString listingPlainText(const ListingView &items, PathMode pathMode, ExtensionMode extensionMode);
QString listingCSV(const ListingView &items, ExtensionMode extensionMode, AppLanguage lang);
QByteArray listingPlainTextUtf8(const ListingView &items, PathMode pathMode,
                                ExtensionMode extensionMode);
QByteArray listingCSVUtf8(const ListingView &items, ExtensionMode extensionMode, AppLanguage lang);
} // namespace FileScanner
