#pragma once

// What a printed listing says, as texts, whatever page it lands on: the
// title block, the columns and every row in the shape of one of the
// window's previews (the Table's columns, the Tree with its folders' totals,
// the Text list). Words are the listing's language; sizes and dates are
// the system locale's, as the window's table shows them. Rows are made when
// asked for, never all at once: a million of them cost their texts only
// while each is laid out or drawn.

#include "Enums.h"
#include "ListingSnapshot.h"
#include "ScannedItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace print {

class PageContent
{
public:
    enum class Role : quint8 { name, type, extension, size, modified, path, items, line };
    struct Column
    {
        Role role;
        QString heading;   // empty for the Text list's one column
        bool trailing;     // numbers, aligned to the cell's right
        bool wraps;        // names and paths wrap; the rest fit their width
    };

    // `shape`: which preview's form the pages take.
    PageContent(ListingSnapshot listing, PreviewMode shape);

    const ListingSnapshot &listing() const { return m_listing; }
    PreviewMode shape() const { return m_shape; }
    AppLanguage language() const { return m_listing.options().language; }

    // The title block of the first page.
    QString title() const;        // the folder's name
    QString folderPath() const;   // its whole path
    QString optionsText() const;  // the options in words: "Depth: Recursive · Show: All · ..."
    QString countsText() const;   // "3 folders, 12 files · 3.4 MB"
    QString scannedText() const;  // "Scanned 28.12.2026 14:05", and whether the scan was stopped
    // The footer's "Page 2 of 17".
    QString pageText(int page, int pages) const;

    const QList<Column> &columns() const { return m_columns; }
    bool hasHeadings() const { return m_shape != PreviewMode::text; }

    qsizetype rowCount() const;
    // The text of a row's cell; control characters are shown as their
    // pictures and bytes that are not UTF-8 as U+FFFD.
    QString cell(qsizetype row, int column) const;
    // The Tree's level: 0 for the scanned folder's own row, 1 for its
    // entries; 0 in the other shapes.
    int depth(qsizetype row) const;
    bool isFolder(qsizetype row) const;
    // A folder the Tree shows only on the way to listed entries.
    bool isDimmed(qsizetype row) const;

    // The widest texts a column that does not wrap may hold, to size it by.
    QStringList widthSamples(Role role) const;

    // A column's heading, in `lang`: the window's Table and Tree headings.
    static QString heading(Role role, AppLanguage lang);

private:
    // The record behind a row; null for the Tree's first row (the scanned
    // folder itself).
    const ScannedItem *record(qsizetype row) const;

    ListingSnapshot m_listing;
    PreviewMode m_shape;
    QList<Column> m_columns;
    const ListingTree *m_tree = nullptr;
    std::vector<bool> m_listed; // Tree: per scanned record, whether the listing holds it
    QString m_folderWord;
    QString m_fileWord;
};

} // namespace print
