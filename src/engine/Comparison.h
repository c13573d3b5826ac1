#pragma once

// A saved listing held against the folder as it is now: what was added,
// removed, changed or moved since it was made.
//
// Both sides are listings under the same options: the new one as a
// ListingSnapshot makes it, the saved one as far as those options admit
// its items, so that a narrower listing than the saved one reports no
// entries as gone merely for being left out. Entries are paired by their
// path below the folder, through an index of the saved records by folder
// and name: linear in the entries, no path sorted to find its partner.
//
// - Same path, same kind, size, modification time (to the second, which is
//   what the saved form keeps) and link target: unchanged. Any of those
//   differing: changed, saying which. A folder is compared by its kind
//   alone: its size is nothing and its time follows its entries.
// - Only in the new listing: added; only in the saved one: removed.
// - A removed and an added entry that is no folder, with the same name,
//   kind, size and time, when no other removed or added entry shares all
//   four: moved, from the one path to the other. Ambiguous ones stay
//   removed and added.
// - An added (removed) folder takes in what was added (removed) beneath it:
//   one difference with their count and bytes, unless every entry is asked
//   for.

#include "Baseline.h"
#include "Formats.h"
#include "ListingSnapshot.h"
#include "ScanTotals.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace comparison {

enum class Status : std::uint8_t { unchanged, added, removed, changed, moved };

// What differs of an entry found at the same path.
enum Change : std::uint8_t {
    typeChanged = 1,
    sizeChanged = 2,
    timeChanged = 4,
    targetChanged = 8,
};

struct Difference
{
    Status status = Status::unchanged;
    std::uint8_t changes = 0; // changed: which, as Change bits
    // An added or removed folder that takes in what was added or removed
    // beneath it, counted in `beneath`.
    bool wholeFolder = false;
    qint32 now = -1;  // added, changed, moved: its record in the scan
    qint32 then = -1; // removed, changed, moved: its record in the saved listing
    FolderTotals beneath;
};

struct Counts
{
    qint64 added = 0;
    qint64 removed = 0;
    qint64 changed = 0;
    qint64 moved = 0;
    qint64 total() const { return added + removed + changed + moved; }
    friend bool operator==(const Counts &, const Counts &) = default;
};

// Where one record of either side stands.
struct RecordState
{
    Status status = Status::unchanged;
    bool listed = false; // on its side of the comparison at all
    bool folded = false; // taken in by an added or removed folder above it
    qint32 difference = -1; // its difference, or the folder's that took it in
};

class Result
{
public:
    Result() = default;

    // In order of their paths below the folder (a move: its old path), "/"
    // before any other byte, so that a folder's entries follow it.
    const std::vector<Difference> &differences() const { return m_differences; }
    const Counts &counts() const { return m_counts; }
    bool isEmpty() const { return m_differences.empty(); }

    const Baseline &baseline() const { return *m_baseline; }
    // The listing of the folder now, with the options both sides were
    // listed with.
    const ListingSnapshot &current() const { return m_current; }

    RecordState stateNow(qsizetype position) const;
    RecordState stateThen(qsizetype position) const;

    // What was found about a symbolic link's target, for changed links.
    QByteArray targetNow(const Difference &difference) const;

private:
    friend Result compare(std::shared_ptr<const Baseline> baseline, const ListingSnapshot &current, bool foldFolders);

    std::shared_ptr<const Baseline> m_baseline;
    ListingSnapshot m_current;
    std::vector<Difference> m_differences;
    Counts m_counts;
    // Per record of each side: Status in the low bits, listed and folded
    // above them; the difference index.
    std::vector<std::uint8_t> m_nowState;
    std::vector<qint32> m_nowDifference;
    std::vector<std::uint8_t> m_thenState;
    std::vector<qint32> m_thenDifference;
    QHash<qint32, QByteArray> m_targetsNow; // changed links, by difference
};

// Compares `baseline` with `current` under `current`'s options. With
// `foldFolders` off, every entry of an added or removed folder is a
// difference of its own.
Result compare(std::shared_ptr<const Baseline> baseline, const ListingSnapshot &current, bool foldFolders = true);

// Whether the time stamp `then` (seconds, as a saved listing gives it)
// names the same second as `now`. The saved form writes the offset to the
// minute; before 1973, when some zones' offsets still had seconds, times
// are compared to the minute.
bool sameSecond(qint64 then, const FileTime &now);

// The differences as quarvo-list --compare writes them: txt (one line each
// and a summary), csv or json, the words in `lang`. Other formats are not
// written (false).
bool write(ExportFormat format, const Result &result, AppLanguage lang, const formats::ByteSink &sink,
           const formats::NameFilter &names = {});
QByteArray bytes(ExportFormat format, const Result &result, AppLanguage lang);
// The text form's lines one at a time, as a view shows them: one per
// difference, then a blank line and the summary (the summary alone when
// nothing differs).
qsizetype textLineCount(const Result &result);
QString textLine(const Result &result, qsizetype line, AppLanguage lang);
// What a difference's line says after its path: what changed, where it moved
// from, what a whole folder held; empty for the others.
QString describe(const Result &result, const Difference &difference, AppLanguage lang);
// Whether `format` is one a comparison is written in.
bool writes(ExportFormat format);

// "3 added, 1 removed, 2 changed, 1 moved", or "No differences".
QString summary(const Counts &counts, AppLanguage lang);

// A record's path below its folder, as the differences name it.
QByteArray pathOf(const ScannedItem &record);

} // namespace comparison
