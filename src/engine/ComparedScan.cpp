/*
 * Lays a saved listing over a current scan and marks on the result what a comparison finds.
 * ComparedScan::make() copies the scan's records into a new table, works out which saved records
 * have no counterpart at their path, and appends those with the folders leading to them.
 * ComparedMarks::mark() then runs comparison::compare() for one set of options and carries its
 * states over to the merged positions. The two halves meet in the record order: scan records keep
 * their positions, and saved ones are reached through recordOfSaved(). The accessors afterwards
 * only read the vectors that mark() filled.
 */
#include "ComparedScan.h"

#include "ChildIndex.h"

#include <algorithm>

namespace {

// A state byte keeps the status in its low three bits and the folded flag above them, so status 2
// with the flag is 0x12. mark() packs it, status() and isFolded() unpack it.
constexpr std::uint8_t kStatusMask = 0x07;
constexpr std::uint8_t kFolded = 0x10;

// The folders of the merged table, found by their folder and name.
class Folders
{
public:
    explicit Folders(ScannedItem::TableBuilder &builder) : m_builder(builder) {}

    // The folder `name` in `parent`, added when there is none yet; a name
    // holding "/" (a folder of a walk's table that stands for several) is
    // taken part by part. ChildIndex::none when the table is full.
    std::uint32_t in(std::uint32_t parent, QByteArrayView name)
    {
        // "a/b" is taken as "a" (0 to 1), then "b" from 2 on, each part becoming the parent of the
        // next. A parent of ChildIndex::none skips the loop and comes back as it is, so a failure
        // higher up carries through.
        qsizetype start = 0;
        while (parent != ChildIndex::none) {
            qsizetype end = name.indexOf('/', start);
            if (end < 0)
                end = name.size();
            parent = one(parent, name.sliced(start, end - start));
            if (end == name.size())
                break;
            start = end + 1;
        }
        return parent;
    }

private:
    std::uint32_t one(std::uint32_t parent, QByteArrayView name)
    {
        const ItemTable &table = m_builder.table();
        const std::uint32_t hash = ChildIndex::hashOf(parent, name);
        // Different folders can share a hash, so a match is confirmed by parent and name in the
        // table itself.
        const std::uint32_t found = m_index.find(hash, [&](std::uint32_t id) {
            return table.parentOf(id) == parent && table.folderName(id) == name;
        });
        if (found != ChildIndex::none)
            return found;
        const std::optional<std::uint32_t> added = m_builder.addFolder(parent, name);
        if (!added)
            return ChildIndex::none;
        // Indexed only once the builder has taken the folder, under the builder's own id, which
        // the lookup above uses to read the table.
        m_index.insert(*added, hash);
        return *added;
    }

    // Held by reference: the builder must outlive this object, and folder ids have meaning only in
    // its table.
    ScannedItem::TableBuilder &m_builder;
    ChildIndex m_index;
};

// Keeps a missing date missing, instead of passing on a time the item does not have.
std::optional<FileTime> timeOf(const ScannedItem &item)
{
    return item.hasModificationDate() ? std::optional<FileTime>(item.modificationTime()) : std::nullopt;
}

} // namespace

std::shared_ptr<const ComparedScan> ComparedScan::make(std::shared_ptr<const Scan> scan,
                                                       std::shared_ptr<const Baseline> baseline)
{
    auto compared = std::make_shared<ComparedScan>();
    compared->m_scan = scan;
    compared->m_baseline = baseline;
    const QList<ScannedItem> &now = scan->records();
    const QList<ScannedItem> &then = baseline->scan().records();

    ScannedItem::TableBuilder builder(scan->folder());
    // Both sides add their folders through this one index, so a folder found in the scan and in
    // the saved listing gets a single id in the merged table.
    Folders folders(builder);
    QList<ScannedItem> records;
    records.reserve(now.size() + then.size());
    std::vector<bool> hasRecord; // by merged folder
    auto noteRecord = [&hasRecord](std::uint32_t folder) {
        if (hasRecord.size() <= folder)
            hasRecord.resize(std::size_t(folder) * 2 + 16, false);
        hasRecord[folder] = true;
    };

    // A record of either side in `folder` of the merged table; a folder's
    // record is that of `own`.
    auto copy = [&](const ScannedItem &item, std::uint32_t folder, std::uint32_t own) {
        ScannedItem record;
        if (item.isDirectory()) {
            if (own == ChildIndex::none)
                return false;
            record = builder.addFolderRecord(own, timeOf(item));
            noteRecord(own);
        } else {
            record = builder.addEntry(folder, item.nameBytes(), item.kind(), item.size(), timeOf(item));
        }
        // A record that cannot be added ends the whole merge: leaving it out would shift the
        // positions of those after it, on which m_ofSaved and ComparedMarks rely.
        if (record.isNull())
            return false;
        records.append(std::move(record));
        return true;
    };

    // The scan's records, their folders taken over from the walk's table.
    const ItemTable *table = now.isEmpty() ? nullptr : now.first().table();
    const auto into = [&folders](std::uint32_t parent, QByteArrayView name) { return folders.in(parent, name); };
    // Indexed by folder id in the walk's table, giving the merged id, so that most lookups below
    // need no path.
    const std::vector<std::uint32_t> ofNowFolder =
        table ? mapFolders(*table, ScannedItem::TableBuilder::root, into) : std::vector<std::uint32_t>();
    // For "a/b/c.txt" the last slash is at 3, which gives the folder "a/b"; a path without a slash
    // lies in the root.
    auto folderOfPath = [&](QByteArrayView relative) {
        const qsizetype slash = relative.lastIndexOf('/');
        return slash < 0 ? ScannedItem::TableBuilder::root
                         : folders.in(ScannedItem::TableBuilder::root, relative.first(slash));
    };
    for (const ScannedItem &item : now) {
        // Folder ids count only within their own table, so a record of another table, or with an
        // id beyond the map, is placed by its path instead.
        const bool walked = item.table() == table && item.folder() < ofNowFolder.size();
        const QByteArray relative = walked ? QByteArray() : item.relativePathBytes();
        const std::uint32_t folder = walked ? ofNowFolder[item.folder()] : folderOfPath(relative);
        if (folder == ChildIndex::none)
            return nullptr;
        // A directory needs two ids, the folder it lies in and the folder it is. Outside the map
        // the second is looked up by name, and added if it is new.
        const std::uint32_t own = !item.isDirectory()                                 ? ChildIndex::none
                                  : walked && item.ownFolder() < ofNowFolder.size() ? ofNowFolder[item.ownFolder()]
                                                                                    : folders.in(folder, item.nameBytes());
        if (!copy(item, folder, own))
            return nullptr;
    }

    // Which saved entries something at their path stands for now: the same
    // kind, and not left out by git when the scan knows what git ignores.
    const Baseline &saved = *baseline;
    const std::vector<std::uint32_t> savedFolder = table ? saved.foldersOf(*table) : std::vector<std::uint32_t>();
    std::vector<bool> standsFor(std::size_t(then.size()), false);
    const std::vector<bool> &ignored = scan->ignored();
    for (qsizetype p = 0; p < now.size(); ++p) {
        const ScannedItem &item = now[p];
        const qsizetype q = item.table() == table && item.folder() < savedFolder.size()
                                ? saved.recordAt(savedFolder[item.folder()], item.nameBytes())
                                : saved.recordAtPath(item.relativePathBytes());
        // The list may be shorter than the records, or empty; a record beyond its end counts as
        // not ignored.
        const bool leftOut = std::size_t(p) < ignored.size() && ignored[std::size_t(p)];
        // A file replaced by a folder of the same name is found here but differs in kind, so the
        // saved file still gets a record of its own.
        if (q >= 0 && then[q].kind() == item.kind() && !leftOut)
            standsFor[std::size_t(q)] = true;
    }

    // The saved entries nothing stands for, each in the merged folder of its
    // saved folder.
    const ItemTable *savedTable = then.isEmpty() ? nullptr : then.first().table();
    const std::vector<std::uint32_t> ofSavedFolder =
        savedTable ? mapFolders(*savedTable, ScannedItem::TableBuilder::root, into) : std::vector<std::uint32_t>();
    compared->m_ofSaved.assign(std::size_t(then.size()), -1);
    // Runs parallel to `records`: false for each scan record already there, then one true for
    // every record appended from here on. Both must grow together.
    std::vector<bool> gone(std::size_t(now.size()), false);
    std::vector<std::uint32_t> goneFolders; // the merged folders that hold gone records
    for (qsizetype q = 0; q < then.size(); ++q) {
        if (standsFor[std::size_t(q)])
            continue;
        const ScannedItem &item = then[q];
        const std::uint32_t folder = ofSavedFolder[item.folder()];
        if (folder == ChildIndex::none)
            return nullptr;
        // Taken before copy() appends, when the size is the position the record will get: after
        // 100 scan records the first gone one is 100, the next 101.
        compared->m_ofSaved[std::size_t(q)] = qint32(records.size());
        if (!copy(item, folder, item.isDirectory() ? ofSavedFolder[item.ownFolder()] : ChildIndex::none))
            return nullptr;
        gone.push_back(true);
        goneFolders.push_back(folder);
    }
    // A gone entry's folders that have no record (gone too, and not listed
    // in the saved listing, as with files only) get one, so that the tree
    // draws the way to it.
    hasRecord.resize(std::max<std::size_t>(hasRecord.size(), builder.table().folderCount()), false);
    const ItemTable &merged = builder.table();
    for (std::uint32_t folder : goneFolders) {
        // For a gone "a/b/x.txt" with no record for either folder, this adds "b", then "a"; a
        // second gone file in "b" stops at once. Stopping at a gone folder's record is enough,
        // since its parent is in goneFolders as well.
        while (folder != ScannedItem::TableBuilder::root && !hasRecord[folder]) {
            hasRecord[folder] = true;
            // No saved record points to these, so recordOfSaved() never returns them and mark()
            // makes no rows of them, though they can still count differences beneath them.
            records.append(builder.addFolderRecord(folder, std::nullopt));
            gone.push_back(true);
            folder = merged.parentOf(folder);
        }
    }

    ScanResult result;
    result.items = std::move(records);
    result.unreadable = scan->unreadable();
    result.stopped = scan->stopped();
    // Stays unset when the scan made no ignore decisions, which is kept apart from having decided
    // that nothing is ignored.
    std::optional<Scan::Ignores> ignores;
    if (scan->hasIgnoreDecisions())
        ignores = Scan::Ignores{scan->ignored(), scan->ignoreWarnings()};
    compared->m_merged = std::make_shared<const Scan>(scan->folder(), scan->depth(), scan->maxDepth(),
                                                      std::move(result), std::move(ignores), std::move(gone));
    return compared;
}

// ---- marks -----------------------------------------------------------------

std::shared_ptr<const ComparedMarks> ComparedMarks::mark(std::shared_ptr<const ComparedScan> compared,
                                                         const ListingSnapshot &now)
{
    auto marks = std::make_shared<ComparedMarks>();
    marks->m_result = comparison::compare(compared->baseline(), now);
    marks->m_compared = compared;
    const comparison::Result &result = marks->m_result;
    const Scan &merged = *compared->merged();
    const std::size_t n = std::size_t(merged.size());
    auto rows = std::make_shared<std::vector<bool>>(n, false);
    auto differing = std::make_shared<std::vector<bool>>(n, false);
    marks->m_state.assign(n, 0);
    marks->m_difference.assign(n, -1);
    // A folded entry is a row but not a differing one, because the folder that took it in already
    // stands for it.
    auto take = [&](std::size_t at, const comparison::RecordState &state) {
        marks->m_state[at] = std::uint8_t(std::uint8_t(state.status) | (state.folded ? kFolded : 0));
        marks->m_difference[at] = state.difference;
        (*rows)[at] = true;
        (*differing)[at] = state.status != comparison::Status::unchanged && !state.folded;
    };
    const qsizetype present = compared->scan()->size();
    for (qsizetype p = 0; p < present; ++p) {
        const comparison::RecordState state = result.stateNow(p);
        if (state.listed)
            take(std::size_t(p), state);
    }
    // What was removed shows at its own record; where it moved from shows
    // as the move, at its new place.
    const qsizetype saved = compared->baseline()->size();
    for (qsizetype q = 0; q < saved; ++q) {
        const comparison::RecordState state = result.stateThen(q);
        const qint32 at = compared->recordOfSaved(q);
        // A position of -1 means that something in the scan stands at that path, so there is no
        // separate record to mark.
        if (state.listed && state.status == comparison::Status::removed && at >= 0)
            take(std::size_t(at), state);
    }

    // The differences beneath each folder, counted up the way to the top.
    marks->m_beneath.assign(n, 0);
    for (std::size_t at = 0; at < n; ++at) {
        if (!(*differing)[at])
            continue;
        std::size_t steps = 0;
        // Starts at the holder, so an entry does not count for itself: a differing "a/b/x.txt"
        // adds one to "b" and one to "a". An added folder with 50 folded files adds just one to
        // each folder above it. `steps` ends the climb even if the holders form a loop.
        for (std::int32_t up = merged.holderOf(qsizetype(at)); up >= 0 && steps <= n; up = merged.holderOf(up), ++steps)
            ++marks->m_beneath[std::size_t(up)];
    }
    marks->m_rows = std::move(rows);
    marks->m_differing = std::move(differing);
    return marks;
}

// A position out of range reads as unchanged; whether a record is a row at all is told by rows(),
// not by this.
comparison::Status ComparedMarks::status(qsizetype position) const
{
    if (position < 0 || std::size_t(position) >= m_state.size())
        return comparison::Status::unchanged;
    return comparison::Status(m_state[std::size_t(position)] & kStatusMask);
}

bool ComparedMarks::isFolded(qsizetype position) const
{
    return position >= 0 && std::size_t(position) < m_state.size() && (m_state[std::size_t(position)] & kFolded);
}

// The pointer leads into m_result, so it must not be kept longer than these marks.
// Result::targetNow() works out the index from the address and needs this very element, not a
// copy.
const comparison::Difference *ComparedMarks::difference(qsizetype position) const
{
    if (position < 0 || std::size_t(position) >= m_difference.size() || m_difference[std::size_t(position)] < 0)
        return nullptr;
    return &m_result.differences()[std::size_t(m_difference[std::size_t(position)])];
}

qint32 ComparedMarks::changesBeneath(qsizetype position) const
{
    if (position < 0 || std::size_t(position) >= m_beneath.size())
        return 0;
    return m_beneath[std::size_t(position)];
}

QString ComparedMarks::details(qsizetype position, AppLanguage lang) const
{
    const comparison::Difference *own = difference(position);
    // For a folded row difference() gives the folder's difference, and its text would describe the
    // folder instead of this row.
    if (!own || isFolded(position))
        return {};
    return comparison::describe(m_result, *own, lang);
}
