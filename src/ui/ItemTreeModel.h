#pragma once

// The tree preview's model: the listing arranged by folder, under one row
// for the scanned folder. A million records make no node objects: the tree
// is a few index arrays over the scan's records, built in linear passes per
// listing, and a folder's rows are put in order only when the view first
// asks for them.
//
// Which rows there are follows the listing (every filter, the exclusions,
// the search): each listed record shows, and so does every folder above a
// listed record, listed or not, so that the way to it stays visible. Rows
// within a folder come in the listing's sort order.

#include "Enums.h"
#include "ExclusionItem.h"
#include "ScannedItem.h"
#include "Totals.h"

#include <QAbstractItemModel>
#include <QBrush>
#include <QFont>
#include <QIcon>
#include <QList>

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

class ItemTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, SizeColumn, ItemsColumn, ModifiedColumn, ColumnCount };

    struct Contents
    {
        QList<ScannedItem> scanned; // the scan's records, in scan order
        QList<ScannedItem> listed;  // the listing: copies of some of them, filtered, sorted, searched
        QByteArray folder;          // the scanned folder, the file system's bytes
        SortOrder sortOrder = SortOrder::foldersFirst;
        ExtensionMode extensionMode = ExtensionMode::withExtension;
        AppLanguage language = AppLanguage::en;
        // What folder totals count: what passes these, whatever the item
        // type and the search (one flag per record in `leftOut`, like the
        // engine's filter).
        VisibilityFilter visibility = VisibilityFilter::visibleOnly;
        QList<ExclusionItem> exclusions;
        std::vector<bool> leftOut;
    };

    explicit ItemTreeModel(QObject *parent = nullptr);

    // Resets the model when the rows change (another scan, another listing,
    // another order); when only texts or totals change, the rows and the
    // view's expanded folders stay. Totals are counted again only when what
    // they count changed. Returns whether it reset.
    bool setContents(Contents contents);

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
        NeedsOrder = 8,    // holds rows that are not listed: ordered on first use
        Ordered = 16,
    };

    void buildStructure();
    void buildRows();
    qsizetype recordOf(const ScannedItem &item) const;
    // Node slots: records by position, the scanned folder after them.
    std::int32_t rootSlot() const { return std::int32_t(m_contents.scanned.size()); }
    std::int32_t slotOf(const QModelIndex &index) const;
    std::int32_t parentSlot(std::int32_t record) const;
    void order(std::int32_t slot) const;
    int childCount(std::int32_t slot) const { return m_childStart[std::size_t(slot) + 1] - m_childStart[std::size_t(slot)]; }
    QModelIndex indexOfSlot(std::int32_t slot) const;
    const FolderTotals *totalsOf(std::int32_t slot) const;
    bool countsAlike(const Contents &other) const;

    Contents m_contents;
    bool m_hasContents = false;

    // Per scan: each record's folder (-1: the scanned folder), and a table
    // from a record's path buffer to its position (the listing's records
    // are copies that share the buffers).
    std::vector<std::int32_t> m_parent;
    struct BufferSlot
    {
        const char *key = nullptr; // the key is kept so a probe never touches the records
        std::int32_t record = -1;
    };
    std::vector<BufferSlot> m_byBuffer;
    mutable std::unordered_map<std::string_view, std::int32_t> m_byPath; // made only when needed

    // Per listing.
    mutable std::vector<std::uint8_t> m_flags;      // per slot
    std::vector<std::int32_t> m_childStart;         // per slot, and one past the end
    mutable std::vector<std::int32_t> m_children;   // records, grouped by folder
    mutable std::vector<std::int32_t> m_row;        // per record: row within its folder

    std::vector<std::int32_t> m_remembered; // expanded folders, by record
    ScanTotals m_totals;

    QString m_rootName;
    QIcon m_folderIcon;
    QIcon m_fileIcon;
    QFont m_nameFont;
    QBrush m_secondary;
};
