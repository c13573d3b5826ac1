#pragma once

// The preview table's model: a view over the displayed list, five columns
// (Name, Type, Ext, Size, Modified). It shares the list (no copy of the
// items) and makes each cell's text only when the cell is drawn, so a
// million rows cost nothing until they scroll into view.

#include "Enums.h"
#include "ListingView.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QFont>
#include <QIcon>

class ItemTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, TypeColumn, ExtColumn, SizeColumn, ModifiedColumn, ColumnCount };

    explicit ItemTableModel(QObject *parent = nullptr);

    // Resets the model only when something it shows differs: another list
    // (by identity; the state hands out the same shared list until it
    // changes) or another name rendering.
    void setContents(const ListingView &items, PathMode pathMode, ExtensionMode extensionMode);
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

private:
    ListingView m_items;
    PathMode m_pathMode = PathMode::nameOnly;
    ExtensionMode m_extensionMode = ExtensionMode::withExtension;
    QIcon m_folderIcon;
    QIcon m_fileIcon;
    QFont m_nameFont;
    QBrush m_secondary;
};
