#pragma once

// The preview table's model: a view over the displayed list, five columns
// (Name, Type, Ext, Size, Modified). It shares the list (no copy of the
// items) and makes each cell's text only when the cell is drawn, so a
// million rows cost nothing until they scroll into view.

#include "ComparedScan.h"
#include "Enums.h"
#include "ListingView.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QFont>
#include <QIcon>

#include <memory>

class ItemTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // While a comparison is shown, a sixth column says what each row is
    // (added, removed, changed, moved), in a word with its sign and colour.
    enum Column { NameColumn, TypeColumn, ExtColumn, SizeColumn, ModifiedColumn, ColumnCount, StatusColumn = ColumnCount };

    explicit ItemTableModel(QObject *parent = nullptr);

    // Resets the model only when something it shows differs: another list
    // (by identity; the state hands out the same shared list until it
    // changes) or another name rendering.
    void setContents(const ListingView &items, PathMode pathMode, ExtensionMode extensionMode);
    // The comparison the rows belong to (records of its merged scan), or
    // none; the Status column is there only with one.
    void setComparison(std::shared_ptr<const ComparedMarks> marks);
    // The installed language changed: the titles and the Type column follow.
    void retranslate();

    const ListingView &items() const { return m_items; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The column's title; the tree preview's columns of the same kind share it.
    static QString columnTitle(Column column);
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // A comparison's row as the Status column and its tooltip say it; the
    // tree shows the same.
    static QString statusText(comparison::Status status);
    static QColor statusColor(comparison::Status status);

private:
    ListingView m_items;
    std::shared_ptr<const ComparedMarks> m_marks;
    PathMode m_pathMode = PathMode::nameOnly;
    ExtensionMode m_extensionMode = ExtensionMode::withExtension;
    QIcon m_folderIcon;
    QIcon m_fileIcon;
    QFont m_nameFont;
    QBrush m_secondary;
};
