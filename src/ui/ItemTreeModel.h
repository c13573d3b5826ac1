#pragma once

// The tree preview's model: the listing arranged by folder, under one row
// for the scanned folder. A million records make no node objects: the tree
// is a few index arrays over the scan's records, sized once per scan; each
// listing costs passes over the rows it shows, not over every record, and a
// folder's rows are put in order only when the view first asks for them.
//
// Which rows there are follows the listing (every filter, the exclusions,
// the search): each listed record shows, and so does every folder above a
// listed record, listed or not, so that the way to it stays visible. Rows
// within a folder come in the listing's sort order.

#include "ComparedScan.h"
#include "ListingSnapshot.h"
#include "ScannedItem.h"
#include "ScanTotals.h"

#include <QAbstractItemModel>
#include <QBrush>
#include <QFont>
#include <QIcon>
#include <QHash>
#include <QList>

#include <cstdint>
#include <memory>
#include <vector>

class ItemTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // While a comparison is shown, a fifth column says what each row is and
    // how many differences lie beneath each folder.
    enum Column { NameColumn, SizeColumn, ItemsColumn, ModifiedColumn, ColumnCount, StatusColumn = ColumnCount };

    explicit ItemTreeModel(QObject *parent = nullptr);

    // Shows `listing`: its scan's records are the tree's records, its rows
    // are the rows listed, its options say the order and how names are
    // written, and its totals fill the Size and Items columns. Resets the
    // model when the rows change (another scan, another listing, another
    // order); when only texts or totals change, the rows and the view's
    // expanded folders stay. Returns whether it reset.
    bool setListing(const ListingSnapshot &listing);
    // The comparison the listing's records belong to, or none.
    void setComparison(std::shared_ptr<const ComparedMarks> marks);
    // The installed language changed: the column titles follow.
    void retranslate();

    // A row's Status: its own change, then how many changes lie beneath it
    // when `beneath` is more than none.
    static QString statusText(comparison::Status status, qint32 beneath);

    // The scanned folder's row, the only top-level row (none without a scan).
    QModelIndex folderIndex() const;
    // The record behind a row; null for the scanned folder's row.
    const ScannedItem *record(const QModelIndex &index) const;
    // Whether the row is an entry of the listing, not only a folder on the
    // way to one.
    bool isListed(const QModelIndex &index) const;

    // Folders that have listed entries beneath them, nearest the top first,
    // for as long as opening them shows no more than about `rowBudget`
    // rows: a search keeps its matches in sight without laying out a whole
    // million-entry tree.
    QModelIndexList foldersLeadingToListed(qsizetype rowBudget) const;

    // Folders the user opened, kept by record across resets of one scan, so
    // that changing an option does not fold the tree up again.
    void noteExpanded(const QModelIndex &index, bool expanded);
    QModelIndexList rememberedExpanded() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    enum NodeFlag : std::uint8_t {
        Shown = 1,
        Listed = 2,
        LeadsToListed = 4, // a listed record lies beneath
        NeedsOrder = 8,    // holds rows that are not listed: sorted on first use
        Ordered = 16,      // its rows are in order and numbered (m_row)
        HasRows = 32,      // m_firstRow and m_rowCount hold its rows
    };

    const QList<ScannedItem> &records() const { return m_listing.scan().records(); }
    // Each record's folder record (-1: the scanned folder), from the scan.
    std::int32_t holderOf(std::int32_t record) const { return m_listing.scan().holderOf(record); }
    void buildStructure();
    void buildRows();
    // Node slots: records by position, the scanned folder after them.
    std::int32_t rootSlot() const { return std::int32_t(records().size()); }
    std::int32_t slotOf(const QModelIndex &index) const;
    std::int32_t parentSlot(std::int32_t record) const;
    void order(std::int32_t slot) const;
    int childCount(std::int32_t slot) const
    {
        return (m_flags[std::size_t(slot)] & HasRows) ? m_rowCount[std::size_t(slot)] : 0;
    }
    QModelIndex indexOfSlot(std::int32_t slot) const;
    // Why the record could not be read (errno), or 0.
    int readError(const ScannedItem *item) const;
    const FolderTotals *totalsOf(std::int32_t slot) const;
    QVariant comparisonData(std::int32_t slot, const ScannedItem *item, int role) const;

    ListingSnapshot m_listing;
    std::shared_ptr<const ComparedMarks> m_marks;
    bool m_hasContents = false;

    // Per listing, sized once per scan; a listing clears only the slots the
    // one before it touched.
    mutable std::vector<std::uint8_t> m_flags;    // per slot
    std::vector<std::int32_t> m_touched;          // slots shown (and the root)
    std::vector<std::int32_t> m_firstRow;         // per folder slot with rows: where they start in m_children
    std::vector<std::int32_t> m_rowCount;         // per folder slot with rows
    mutable std::vector<std::int32_t> m_children; // records, grouped by folder
    mutable std::vector<std::int32_t> m_row;      // per record: row within its folder, once ordered

    std::vector<std::int32_t> m_remembered; // expanded folders, by record

    QString m_rootName;
    QIcon m_folderIcon;
    QIcon m_unreadableIcon;
    QHash<QByteArray, int> m_unreadable; // what the scan could not read, by path: why (errno)
    QIcon m_fileIcon;
    QFont m_nameFont;
    QBrush m_secondary;
};
