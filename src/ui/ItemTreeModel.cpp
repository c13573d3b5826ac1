/*
 * Arranges the records of a listing as a folder tree for a Qt view, using arrays indexed by slot
 * instead of node objects. setListing() drives it: buildStructure() sizes the arrays for a new
 * scan, buildRows() marks and groups the rows to show, and order() sorts and numbers one folder's
 * rows when an index into it is first needed. An index carries its slot plus one as internal id,
 * and 0 for the scanned folder, which is how parent() and data() find their way back to the
 * arrays. The bits in m_flags link these steps, so they have to run in that order.
 */
#include "ItemTreeModel.h"

#include "FilterSort.h"
#include "Formatting.h"
#include "Icons.h"
#include "Messages.h"
#include "UiLanguage.h"
#include "ItemTableModel.h"
#include "Paths.h"
#include "Style.h"

#include <QFile>

#include <algorithm>
#include <deque>

using namespace Qt::StringLiterals;

ItemTreeModel::ItemTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
    , m_folderIcon(icons::symbol(u"folder.fill"_s, style::blue()))
    , m_unreadableIcon(icons::symbol(u"exclamationmark.triangle.fill"_s, style::orange()))
    , m_fileIcon(icons::symbol(u"doc.fill"_s, style::secondaryText()))
    , m_nameFont(style::monospace(12))
    , m_secondary(style::secondaryText())
{
}

// A return of true means that the view's old indexes are void; rememberedExpanded() then gives the
// folders to open again.
bool ItemTreeModel::setListing(const ListingSnapshot &listing)
{
    // The comparisons with `was` are all made before m_listing is assigned, since it may refer
    // into the old snapshot.
    const ListingOptions &was = m_listing.options();
    const ListingOptions &now = listing.options();
    // m_hasContents makes the very first listing build its arrays, whatever scan the default
    // snapshot holds.
    const bool sameScan = m_hasContents && listing.sharedScan() == m_listing.sharedScan();
    const bool sameRows = sameScan && listing.hasSameRowsAs(m_listing) && now.sortOrder == was.sortOrder;
    if (sameRows) {
        if (listing.hasSameTotalsAs(m_listing) && now.extensionMode == was.extensionMode)
            return false;
        // The rows stay, and with them what the view has opened.
        Q_EMIT layoutAboutToBeChanged();
        // Slots and row numbers both stay as they were, so persistent indexes remain right without
        // being remapped.
        m_listing = listing;
        Q_EMIT layoutChanged();
        return false;
    }

    beginResetModel();
    m_listing = listing;
    m_hasContents = true;
    if (!sameScan) {
        // Remembered folders are record positions, which would point at unrelated records in
        // another scan.
        m_remembered.clear();
        buildStructure();
    }
    buildRows();
    endResetModel();
    return true;
}

void ItemTreeModel::buildStructure()
{
    const QList<ScannedItem> &items = records();
    const std::size_t n = std::size_t(items.size());

    const QByteArray folder = paths::withoutTrailingSlashes(m_listing.scan().folder());
    // For "/data/music" this gives "music". Without any slash lastIndexOf() is -1, so the slice
    // starts at 0 and takes the whole name. If nothing follows the last slash, the full path is
    // used instead. `last` is a view into `folder` and must not outlive it.
    const QByteArrayView last = QByteArrayView(folder).sliced(folder.lastIndexOf('/') + 1);
    m_rootName = last.isEmpty() ? QFile::decodeName(folder) : QFile::decodeName(last.toByteArray());
    m_unreadable.clear();
    // Keys are stored without trailing slashes; readError() has to look them up in the same
    // spelling.
    for (const UnreadableEntry &entry : m_listing.scan().unreadable())
        m_unreadable.insert(paths::withoutTrailingSlashes(entry.path), entry.error);

    // One slot more than there are records: with 3 records, slots 0 to 2 are records and slot 3 is
    // the scanned folder. m_row has no such extra entry, because that folder's row is always 0.
    m_flags.assign(n + 1, 0);
    // Old slots could lie beyond the new arrays, and buildRows() writes to m_flags through this
    // list.
    m_touched.clear();
    m_firstRow.assign(n + 1, 0);
    m_rowCount.assign(n + 1, 0);
    m_row.assign(n, -1);
}

std::int32_t ItemTreeModel::parentSlot(std::int32_t record) const
{
    const std::int32_t p = holderOf(record);
    return p < 0 ? rootSlot() : p;
}

// Works in three passes: mark and count the rows of each folder, turn the counts into start
// offsets, then place the records. Needs the arrays from buildStructure() and leaves the rows of
// folders marked NeedsOrder unsorted.
void ItemTreeModel::buildRows()
{
    // A keystroke in the search changes which rows there are, not the scan:
    // only the slots the previous listing touched are cleared, and the work
    // follows the rows shown, not the records scanned.
    for (const std::int32_t slot : m_touched)
        m_flags[std::size_t(slot)] = 0;
    m_touched.clear();
    const std::size_t n = std::size_t(records().size());
    const std::int32_t root = rootSlot();

    // Each record that shows is counted in its folder as it first shows.
    std::vector<std::int32_t> folders;
    // The caller must check that `slot` is not yet Shown and set that bit itself, or the slot
    // would be counted twice. A folder's count is zeroed at its first row because m_rowCount still
    // holds the previous listing's number.
    auto show = [&](std::int32_t slot, std::int32_t parent) {
        m_touched.push_back(slot);
        std::uint8_t &f = m_flags[std::size_t(parent)];
        if (!(f & HasRows)) {
            f |= HasRows;
            m_rowCount[std::size_t(parent)] = 0;
            folders.push_back(parent);
        }
        ++m_rowCount[std::size_t(parent)];
    };

    // Listed records in listing order (with their folders, so that placing
    // them reads no record's parent again), and the folders above each.
    struct Placed
    {
        std::int32_t record;
        std::int32_t folder;
    };
    const QList<quint32> &listed = m_listing.view().order();
    std::vector<Placed> listedRecords;
    listedRecords.reserve(std::size_t(listed.size()));
    for (const quint32 r : listed) {
        // Skips positions outside the scan, which would index past m_flags, and gives a record
        // listed twice only one row.
        if (r >= n || (m_flags[r] & Listed))
            continue;
        const std::int32_t up = holderOf(std::int32_t(r));
        const std::int32_t folder = up < 0 ? root : up;
        // A listed folder may already show as the way to an earlier record. It is then already
        // counted and only gains the Listed bit.
        if (!(m_flags[r] & Shown))
            show(std::int32_t(r), folder);
        m_flags[r] |= Listed | Shown;
        listedRecords.push_back({std::int32_t(r), folder});
        // The climb can stop at the first folder marked LeadsToListed, because whatever marked it
        // went on to mark all folders above it. Each folder is therefore marked once per listing,
        // however many records lie beneath it.
        for (std::int32_t p = up; p >= 0 && !(m_flags[std::size_t(p)] & LeadsToListed);
             p = holderOf(p)) {
            if (!(m_flags[std::size_t(p)] & Shown))
                show(p, parentSlot(p));
            m_flags[std::size_t(p)] |= LeadsToListed | Shown;
        }
    }
    // The scanned folder never goes through show(), having no parent to be counted in, but its
    // flags must be cleared next time too.
    m_touched.push_back(root);
    if (!listedRecords.empty())
        m_flags[std::size_t(root)] |= LeadsToListed | Shown;

    // Rows grouped by folder: listed ones first in listing order, then the
    // folders shown only on the way to them (their folder's rows get sorted
    // when first asked for).
    std::int32_t next = 0;
    // Example: records 0 (a folder), 1 and 2 (both inside it) and 3 (beside it), with 2 and 1
    // listed in that order. The root slot is 4. Folder 0 has two rows starting at 0 and the root
    // has one row starting at 2, so m_children becomes 2, 1, 0.
    for (const std::int32_t folder : folders) {
        m_firstRow[std::size_t(folder)] = next;
        next += m_rowCount[std::size_t(folder)];
        m_rowCount[std::size_t(folder)] = 0; // counted again as the rows are placed
    }
    m_children.assign(std::size_t(next), -1);
    auto place = [this](std::int32_t folder, std::int32_t record) {
        // The count doubles as the write position while placing, and ends at the number found in
        // the first pass.
        m_children[std::size_t(m_firstRow[std::size_t(folder)] + m_rowCount[std::size_t(folder)]++)] = record;
    };
    for (const Placed &p : listedRecords)
        place(p.folder, p.record);
    for (const std::int32_t slot : m_touched) {
        if (slot == root || (m_flags[std::size_t(slot)] & Listed))
            continue;
        const std::int32_t folder = parentSlot(slot);
        // A folder holding only listed rows never gets this bit: its rows already stand in the
        // listing's order.
        m_flags[std::size_t(folder)] |= NeedsOrder;
        place(folder, slot);
    }
}

void ItemTreeModel::order(std::int32_t slot) const
{
    std::uint8_t &f = m_flags[std::size_t(slot)];
    // True both for a slot without rows and for one already ordered, so callers may call this
    // freely before reading m_children or m_row.
    if ((f & (HasRows | Ordered)) != HasRows)
        return;
    f |= Ordered;
    const auto first = m_children.begin() + m_firstRow[std::size_t(slot)];
    const auto last = first + m_rowCount[std::size_t(slot)];
    if (f & NeedsOrder) {
        // The engine's sort of these records in scan order is the listing's
        // order among them: same keys, ties by scan order.
        std::sort(first, last);
        QList<quint32> rows(last - first);
        std::copy(first, last, rows.begin());
        const QList<quint32> sorted = listing::sortIndices(records(), rows, m_listing.options().sortOrder, &m_listing.scan().nameRanks());
        // A result of another length could spill into the next folder's range, so in that case the
        // rows are left in scan order.
        if (sorted.size() == rows.size())
            std::copy(sorted.begin(), sorted.end(), first);
    }
    // Numbered here rather than as the rows are placed: only the folders the
    // view reaches pay for it.
    for (auto it = first; it != last; ++it)
        m_row[std::size_t(*it)] = std::int32_t(it - first);
}

std::int32_t ItemTreeModel::slotOf(const QModelIndex &index) const
{
    return index.internalId() == 0 ? rootSlot() : std::int32_t(index.internalId() - 1);
}

// The slot must be one that shows. m_row is not cleared between listings, so for a hidden record
// it may hold -1 or a row number from an earlier listing.
QModelIndex ItemTreeModel::indexOfSlot(std::int32_t slot) const
{
    if (slot == rootSlot())
        return createIndex(0, 0, quintptr(0));
    // The row number is valid only once the parent's rows are ordered, so this has to come before
    // m_row is read.
    order(parentSlot(slot));
    return createIndex(m_row[std::size_t(slot)], 0, quintptr(slot) + 1);
}

QModelIndex ItemTreeModel::folderIndex() const
{
    return m_hasContents ? createIndex(0, 0, quintptr(0)) : QModelIndex();
}

const ScannedItem *ItemTreeModel::record(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.internalId() == 0)
        return nullptr;
    return &records().at(qsizetype(index.internalId() - 1));
}

bool ItemTreeModel::isListed(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && (m_flags[std::size_t(slotOf(index))] & Listed);
}

QModelIndexList ItemTreeModel::foldersLeadingToListed(qsizetype rowBudget) const
{
    QModelIndexList out;
    if (!m_hasContents || !(m_flags[std::size_t(rootSlot())] & LeadsToListed))
        return out;
    // Breadth first: the folders nearest the top open first.
    std::deque<std::int32_t> queue{rootSlot()};
    qsizetype rows = 0;
    while (!queue.empty()) {
        const std::int32_t slot = queue.front();
        queue.pop_front();
        // With a budget of 100 and folders of 40, 50 and 30 rows, the sums are 40, 90 and 120, so
        // the first two are returned. The scanned folder is returned even if it alone exceeds the
        // budget, as the result is still empty then.
        rows += childCount(slot);
        if (rows > rowBudget && !out.isEmpty())
            break;
        out.append(indexOfSlot(slot));
        // indexOfSlot() ordered the parent's rows, not this folder's own. They are ordered here so
        // that the queue follows the order the view shows.
        order(slot);
        for (int row = 0; row < childCount(slot); ++row) {
            const std::int32_t child = m_children[std::size_t(m_firstRow[std::size_t(slot)] + row)];
            if (m_flags[std::size_t(child)] & LeadsToListed)
                queue.push_back(child);
        }
    }
    return out;
}

// The scanned folder's row is ignored. Folding a folder up forgets only that folder, so those
// opened beneath it stay remembered.
void ItemTreeModel::noteExpanded(const QModelIndex &index, bool expanded)
{
    if (!index.isValid() || index.model() != this || index.internalId() == 0)
        return;
    const std::int32_t record = slotOf(index);
    const auto it = std::find(m_remembered.begin(), m_remembered.end(), record);
    if (expanded && it == m_remembered.end())
        m_remembered.push_back(record);
    else if (!expanded && it != m_remembered.end())
        m_remembered.erase(it);
}

// Indexes come in the order the folders were noted, which is not always top first: a parent folded
// up and opened again comes after its child. Folders hidden by the present listing are left out
// but not forgotten, so they return once they show again.
QModelIndexList ItemTreeModel::rememberedExpanded() const
{
    QModelIndexList out;
    for (std::int32_t record : m_remembered) {
        // Only where the way down is still shown.
        bool shown = true;
        for (std::int32_t p = record; p >= 0 && shown; p = holderOf(p))
            shown = m_flags[std::size_t(p)] & Shown;
        // A folder can be listed while nothing inside it is, and then there is nothing to open.
        if (shown && childCount(record) > 0)
            out.append(indexOfSlot(record));
    }
    return out;
}

QModelIndex ItemTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!m_hasContents || row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid())
        return row == 0 ? createIndex(0, column, quintptr(0)) : QModelIndex();
    // Only column 0 has children, and rowCount() answers by the same rule.
    if (parent.column() != 0)
        return {};
    const std::int32_t slot = slotOf(parent);
    if (row >= childCount(slot))
        return {};
    // Sorting rearranges this folder's part of m_children, so reading it earlier could return a
    // record that later moves to another row.
    order(slot);
    const std::int32_t record = m_children[std::size_t(m_firstRow[std::size_t(slot)] + row)];
    return createIndex(row, column, quintptr(record) + 1);
}

// May sort the rows of the grandparent, because the parent's index needs the parent's own row
// number.
QModelIndex ItemTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return indexOfSlot(parentSlot(slotOf(child)));
}

// The count is known from buildRows(), so asking for it never sorts anything.
int ItemTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!m_hasContents)
        return 0;
    if (!parent.isValid())
        return 1;
    return parent.column() == 0 ? childCount(slotOf(parent)) : 0;
}

int ItemTreeModel::columnCount(const QModelIndex &) const
{
    return ColumnCount + (m_marks ? 1 : 0);
}

// Goes by the rows shown, not by what is on disk: a folder whose contents are all filtered out has
// no children here.
bool ItemTreeModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

const FolderTotals *ItemTreeModel::totalsOf(std::int32_t slot) const
{
    const ScanTotals &totals = m_listing.totals();
    return slot == rootSlot() ? &totals.grand() : totals.atRecord(slot);
}

int ItemTreeModel::readError(const ScannedItem *item) const
{
    if (!item || m_unreadable.isEmpty())
        return 0;
    // Matches only a path without trailing slashes, as buildStructure() stored it.
    return m_unreadable.value(item->rawPath(), 0);
}

void ItemTreeModel::setComparison(std::shared_ptr<const ComparedMarks> marks)
{
    if (marks == m_marks)
        return;
    // Only the coming or going of the Status column needs a reset. It leaves the row arrays
    // untouched, because marks do not decide which rows show.
    if (bool(marks) != bool(m_marks)) {
        beginResetModel();
        m_marks = std::move(marks);
        endResetModel();
        return;
    }
    // The same rows; what is said of them may differ.
    Q_EMIT layoutAboutToBeChanged();
    m_marks = std::move(marks);
    Q_EMIT layoutChanged();
}

// A changed folder with 3 differences beneath shows both parts joined by a dot, an unchanged one
// shows the count alone, and a row with neither stays empty.
QString ItemTreeModel::statusText(comparison::Status status, qint32 beneath)
{
    const QString own = ItemTableModel::statusText(status);
    if (beneath <= 0)
        return own;
    const QString count = tr("%n change(s)", nullptr, beneath);
    return own.isEmpty() ? count : own + u" \u00B7 "_s + count;
}

// Needs m_marks to be set; data() checks that before calling.
QVariant ItemTreeModel::comparisonData(std::int32_t slot, const ScannedItem *item, int role) const
{
    // The scanned folder is not a record and has no status of its own, so it counts as unchanged
    // and shows the total of the whole comparison.
    const comparison::Status status = item ? m_marks->status(slot) : comparison::Status::unchanged;
    const qint32 beneath = item ? m_marks->changesBeneath(slot) : qint32(m_marks->result().counts().total());
    switch (role) {
    case Qt::DisplayRole: {
        // An added or removed folder says so once for all it holds, and no count is put beside it.
        const bool counted = !m_marks->isFolded(slot)
                             && !(status == comparison::Status::added || status == comparison::Status::removed);
        return statusText(status, counted ? beneath : 0);
    }
    case Qt::ForegroundRole:
        // A row that is itself unchanged keeps the secondary colour even when it shows a count.
        return QBrush(status == comparison::Status::unchanged ? m_secondary.color() : ItemTableModel::statusColor(status));
    case Qt::ToolTipRole: {
        const QString details = item ? m_marks->details(slot, uilanguage::installed()) : QString();
        return details.isEmpty() ? QVariant() : QVariant(details);
    }
    default:
        return {};
    }
}

// The cases go from special to general: the Status column, then rows that are gone, then
// unreadable ones, then ordinary cells. An earlier case wins, so a gone folder shows the missing
// mark even if it also has a read error.
QVariant ItemTreeModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const std::int32_t slot = slotOf(index);
    const ScannedItem *item = record(index);
    const bool folder = !item || item->isDirectory();
    const int column = index.column();
    if (m_marks) {
        if (column == StatusColumn)
            return comparisonData(slot, item, role);
        // What is gone shows in grey, and a gone folder holds nothing now.
        if (item && m_listing.scan().isGone(slot)) {
            // Only the colour and a folder's Size and Items differ for a gone row; its name, icon
            // and tooltip are answered further down.
            if (role == Qt::ForegroundRole)
                return QBrush(ItemTableModel::statusColor(comparison::Status::removed));
            if (role == Qt::DisplayRole && folder && (column == SizeColumn || column == ItemsColumn))
                return formatting::missingMark();
        }
    }
    // A folder that could not be read holds nothing the scan could see: it
    // says so rather than look empty.
    const int error = role == Qt::DisplayRole || role == Qt::DecorationRole || role == Qt::ToolTipRole
                          ? readError(item)
                          : 0;
    if (error && role == Qt::DisplayRole && (column == SizeColumn || column == ItemsColumn))
        return column == ItemsColumn ? tr("not read") : formatting::missingMark();
    if (error && role == Qt::DecorationRole && column == NameColumn)
        return m_unreadableIcon;
    // `item` cannot be null here, since readError() gives 0 for the scanned folder's row.
    if (error && role == Qt::ToolTipRole && column == NameColumn)
        return item->fullPath() + u'\n'
               + tr("Could not be read: %1").arg(messages::readFailureReason(uilanguage::installed(), error));
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case NameColumn:
            return item ? item->displayName(PathMode::nameOnly, m_listing.options().extensionMode) : m_rootName;
        case SizeColumn:
            if (!folder)
                return item->formattedSize();
            // Totals may be absent for a folder, and the missing mark then keeps that apart from a
            // size of zero.
            if (const FolderTotals *totals = totalsOf(slot))
                return formatting::byteCount(totals->bytes);
            return formatting::missingMark();
        case ItemsColumn:
            if (!folder)
                return QString();
            if (const FolderTotals *totals = totalsOf(slot))
                return QString::number(totals->files + totals->folders);
            return formatting::missingMark();
        case ModifiedColumn:
            return item ? item->formattedDate() : QString();
        default:
            return {};
        }
    case Qt::DecorationRole:
        if (column == NameColumn)
            return folder ? m_folderIcon : m_fileIcon;
        return {};
    case Qt::FontRole:
        if (column == NameColumn)
            return m_nameFont;
        return {};
    case Qt::ForegroundRole:
        // A folder that is only the way to listed entries is told apart.
        if (column != NameColumn || (item && !(m_flags[std::size_t(slot)] & Listed)))
            return m_secondary;
        return {};
    case Qt::ToolTipRole:
        if (column == NameColumn)
            return item ? item->fullPath() : QFile::decodeName(m_listing.scan().folder());
        return {};
    default:
        return {};
    }
}

QVariant ItemTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractItemModel::headerData(section, orientation, role);
    // Mapped by name, not by casting the number, because the two models number their columns
    // differently: Size is 1 here and 3 in the table.
    switch (section) {
    case NameColumn:
        return ItemTableModel::columnTitle(ItemTableModel::NameColumn);
    case SizeColumn:
        return ItemTableModel::columnTitle(ItemTableModel::SizeColumn);
    case ItemsColumn:
        return tr("Items");
    case ModifiedColumn:
        return ItemTableModel::columnTitle(ItemTableModel::ModifiedColumn);
    case StatusColumn:
        return m_marks ? ItemTableModel::columnTitle(ItemTableModel::StatusColumn) : QVariant();
    default:
        return {};
    }
}

void ItemTreeModel::retranslate()
{
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    // Status cells hold translated words. The layout signals make the view read them again without
    // a reset, so open folders stay open.
    if (m_marks) {
        Q_EMIT layoutAboutToBeChanged();
        Q_EMIT layoutChanged();
    }
}

Qt::ItemFlags ItemTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const ScannedItem *item = record(index);
    // Only a file is declared childless for good; a folder without rows now may gain some with the
    // next listing. A null record is the scanned folder and counts as a folder.
    return item && !item->isDirectory() ? Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::ItemIsEnabled;
}
