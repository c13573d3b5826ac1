#pragma once

// Listings beside the plain text and the CSV table: an indented tree that
// keeps the folder's shape, JSON for scripts, Markdown for documents and one
// self-contained HTML page to send someone. quarvo-list and the window both
// write every format through write(), so the same options give the same
// bytes wherever they are saved.

#include "Enums.h"
#include "FileScanner.h"
#include "ListingView.h"
#include "ScannedItem.h"
#include "Totals.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

enum class ListingFormat { txt, csv, tree, json, markdown, html };

namespace formats {

// Every format, in the order of quarvo-list's help and the window's menu.
QList<ListingFormat> allFormats();
// The format's word on the command line: "txt", "csv", "tree", "json",
// "markdown", "html".
QString rawValue(ListingFormat format);
std::optional<ListingFormat> formatFromRaw(QStringView raw);
// The file name extension of a saved listing, with its dot.
QString fileExtension(ListingFormat format);

// The options a listing was made with: JSON states them, the others use
// what concerns them.
struct Options
{
    ScanDepth depth = ScanDepth::shallow;
    int maxDepth = 0; // 0: none
    ItemTypeFilter itemType = ItemTypeFilter::all;
    PathMode pathMode = PathMode::nameOnly;
    ExtensionMode extensionMode = ExtensionMode::withExtension;
    VisibilityFilter visibility = VisibilityFilter::visibleOnly;
    SortOrder sortOrder = SortOrder::foldersFirst;
    AppLanguage lang = AppLanguage::en;
    QStringList exclusions; // the patterns of the enabled rules
    bool gitignore = false;
    QString search;
    // Tree and Markdown: each folder's totals after its name.
    bool totals = false;
    // Markdown: the tree in a fenced block instead of the table.
    bool markdownTree = false;
    // Applied to the names and paths of the tree and Markdown forms and to
    // the page's folder path, such as quarvo-list's visible escapes on a
    // terminal; none keeps them as they are.
    std::function<QByteArray(QByteArrayView)> nameFilter;

    // The options of a listing shaped by `listing` from a scan to `depth`.
    static Options of(const ListingOptions &listing, ScanDepth depth, AppLanguage lang);
};

struct Listing
{
    QByteArray folder;                 // the scanned folder, absolute, the file system's bytes
    const ListingView &listed;         // the listing, in its order
    // Every record of the scan: a folder that is not listed itself but leads
    // to a listed item is drawn in the tree from its record here.
    const QList<ScannedItem> &scanned;
    const ScanTotals &totals;          // of `scanned`
};

// Writes the listing in `format` to `sink` in pieces; txt and csv are the
// FileScanner texts. Stops and returns false as soon as `sink` does.
bool write(ListingFormat format, const Listing &listing, const Options &options,
           const FileScanner::ByteSink &sink);
QByteArray generate(ListingFormat format, const Listing &listing, const Options &options);

// "3 folders, 12 files", in the language's plural forms.
QString countsText(qint64 folders, qint64 files, AppLanguage lang);
// "1 file", "12 files".
QString countedFiles(qint64 files, AppLanguage lang);
// A folder's totals as the tree shows them after its name: "[12 files, 3.4 MB]".
QString totalsText(const FolderTotals &totals, AppLanguage lang);

} // namespace formats
