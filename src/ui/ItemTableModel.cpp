/*
 * Serves a flat, shared list of scanned items to a Qt view as a table, working out each cell only
 * when data() is asked for it. setContents() and setComparison() are its two inputs, and each
 * chooses between a full reset and a narrower dataChanged. Whether m_marks is set decides whether
 * the Status column exists, so the column count, the header and the cells all go by that one
 * pointer. Rows are counted in the displayed order, while the marks are looked up by the position
 * that order() gives for a row.
 */
#include "ItemTableModel.h"

#include "Icons.h"
#include "Style.h"
#include "UiLanguage.h"

using namespace Qt::StringLiterals;

ItemTableModel::ItemTableModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_folderIcon(icons::symbol(u"folder.fill"_s, style::blue()))
    , m_fileIcon(icons::symbol(u"doc.fill"_s, style::secondaryText()))
    , m_nameFont(style::monospace(12))
    , m_secondary(style::secondaryText())
{
}

// Leaves m_marks alone. The marks are looked up by this list's record positions, so a list from
// another scan needs its own setComparison() call.
void ItemTableModel::setContents(const ListingView &items, PathMode pathMode, ExtensionMode extensionMode)
{
    const bool sameList = items.isSharedWith(m_items);
    if (sameList && pathMode == m_pathMode && extensionMode == m_extensionMode)
        return;
    if (sameList) {
        // Only the Name column's rendering changed.
        m_pathMode = pathMode;
        m_extensionMode = extensionMode;
        // With no rows the last index would be built from row -1, which is invalid.
        if (!m_items.isEmpty())
            Q_EMIT dataChanged(index(0, NameColumn), index(int(m_items.size()) - 1, NameColumn));
        return;
    }
    beginResetModel();
    m_items = items;
    m_pathMode = pathMode;
    m_extensionMode = extensionMode;
    endResetModel();
}

void ItemTableModel::setComparison(std::shared_ptr<const ComparedMarks> marks)
{
    if (marks == m_marks)
        return;
    // The column count changes exactly when marks appear or go away, and dataChanged cannot
    // announce that. m_marks is swapped between begin and end because columnCount() reads it.
    if (bool(marks) != bool(m_marks)) {
        beginResetModel();
        m_marks = std::move(marks);
        endResetModel();
        return;
    }
    m_marks = std::move(marks);
    // Whole rows are announced, not just Status, because a removed row is grey in every column.
    if (!m_items.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_items.size()) - 1, columnCount() - 1));
}

QString ItemTableModel::statusText(comparison::Status status)
{
    switch (status) {
    case comparison::Status::added: return tr("+ Added");
    case comparison::Status::removed: return tr("− Removed");
    case comparison::Status::changed: return tr("~ Changed");
    case comparison::Status::moved: return tr("↦ Moved");
    case comparison::Status::unchanged: break;
    }
    return {};
}

QColor ItemTableModel::statusColor(comparison::Status status)
{
    switch (status) {
    case comparison::Status::added: return style::green();
    case comparison::Status::removed: return style::withAlpha(style::secondaryText(), 0.75);
    case comparison::Status::changed: return style::orange();
    case comparison::Status::moved: return style::blue();
    case comparison::Status::unchanged: break;
    }
    return style::secondaryText();
}

void ItemTableModel::retranslate()
{
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    // With marks the range runs from column 1 to column 5 and so takes in the columns between. The
    // tooltip role is there for the Status details, which are written in the installed language.
    if (!m_items.isEmpty())
        Q_EMIT dataChanged(index(0, TypeColumn), index(int(m_items.size()) - 1, m_marks ? StatusColumn : TypeColumn),
                           {Qt::DisplayRole, Qt::ToolTipRole});
}

int ItemTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

int ItemTableModel::columnCount(const QModelIndex &parent) const
{
    // ColumnCount and StatusColumn are both 5, so with marks there are 6 columns and Status is the
    // last one.
    return parent.isValid() ? 0 : ColumnCount + (m_marks ? 1 : 0);
}

QVariant ItemTableModel::data(const QModelIndex &index, int role) const
{
    // Also turns away rows and columns out of range, so the at() calls below need no check of
    // their own.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ScannedItem &item = m_items.at(index.row());
    const int column = index.column();
    // The marks know records, not rows: if order() begins 4, 0, 2, then row 0 asks for the status
    // of record 4.
    const qsizetype position = m_items.order().at(index.row());
    const comparison::Status status = m_marks ? m_marks->status(position) : comparison::Status::unchanged;
    // What is gone shows in grey, every column of it.
    const bool gone = status == comparison::Status::removed;
    if (m_marks && column == StatusColumn) {
        switch (role) {
        case Qt::DisplayRole: return statusText(status);
        case Qt::ForegroundRole: return QBrush(statusColor(status));
        case Qt::ToolTipRole: {
            const QString details = m_marks->details(position, uilanguage::installed());
            return details.isEmpty() ? QVariant() : QVariant(details);
        }
        default: return {};
        }
    }
    // Must come before the general switch, which would give the Name column no colour and the
    // others the secondary one. Other roles of a removed row go on as usual.
    if (gone && role == Qt::ForegroundRole)
        return QBrush(statusColor(status));
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case NameColumn:
            return item.displayName(m_pathMode, m_extensionMode);
        case TypeColumn:
            return item.isDirectory() ? tr("Folder") : tr("File");
        case ExtColumn: {
            const QString ext = item.fileExtension();
            return ext.isEmpty() ? u"\u2014"_s : ext;
        }
        case SizeColumn:
            return item.formattedSize();
        case ModifiedColumn:
            return item.formattedDate();
        default:
            return {};
        }
    case Qt::DecorationRole:
        if (column == NameColumn)
            return item.isDirectory() ? m_folderIcon : m_fileIcon;
        return {};
    case Qt::FontRole:
        if (column == NameColumn)
            return m_nameFont;
        return {};
    case Qt::ForegroundRole:
        if (column != NameColumn)
            return m_secondary;
        return {};
    case Qt::ToolTipRole:
        if (column == NameColumn)
            return item.fullPath();
        return {};
    default:
        return {};
    }
}

QVariant ItemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The bound is columnCount(), so section 5 gets the Status title only while marks are set. It
    // also keeps the cast to Column below within the enum.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return columnTitle(Column(section));
}

QString ItemTableModel::columnTitle(Column column)
{
    switch (column) {
    case NameColumn:
        return tr("Name");
    case TypeColumn:
        return tr("Type");
    case ExtColumn:
        return tr("Ext");
    case SizeColumn:
        return tr("Size");
    case ModifiedColumn:
        return tr("Modified");
    case StatusColumn:
        return tr("Status");
    }
    return {};
}

Qt::ItemFlags ItemTableModel::flags(const QModelIndex &index) const
{
    // Shown, not picked: the table has no selection.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}
