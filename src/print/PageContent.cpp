/*
 * Turns a scanned listing into the texts a page prints, in one of three shapes: a table, an
 * indented tree or one plain line per entry. The constructor picks the columns for the shape, and
 * for the tree also borrows the listing's nodes and flags its listed records. After that, cell(),
 * isFolder() and isDimmed() look a row up through record(), which alone maps row numbers to
 * entries. The tree has one extra row at the top for the scanned folder itself, and that row has
 * no record, so code shared by the shapes has to expect a null there.
 */
#include "PageContent.h"

#include "Formats.h"
#include "Formatting.h"
#include "Messages.h"
#include "Paths.h"
#include "Text.h"
#include "Translations.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace print {

namespace {

const QString kSeparator = u" \u00B7 "_s; // " · "

// A name or path as a page shows it.
QString shown(QString text)
{
    return formats::withControlPictures(std::move(text));
}

} // namespace

QString PageContent::heading(Role role, AppLanguage lang)
{
    // The window's own headings, asked in the contexts its Table and Tree
    // translate them in, so that paper and screen say the same words.
    const i18n::Texts words = i18n::in(lang);
    switch (role) {
    case Role::name: return words.translate("ItemTableModel", "Name");
    case Role::type: return words.translate("ItemTableModel", "Type");
    case Role::extension: return words.translate("ItemTableModel", "Ext");
    case Role::size: return words.translate("ItemTableModel", "Size");
    case Role::modified: return words.translate("ItemTableModel", "Modified");
    case Role::items: return words.translate("ItemTreeModel", "Items");
    case Role::path: return words.translate("PageContent", "Path");
    // A plain line has no column title, so it leaves the switch for the empty string below.
    case Role::line: break;
    }
    return {};
}

// Headings and the two type words are fixed here, while the texts for the title block and footer
// ask for the language at each call. After a change of language, a new PageContent keeps a page in
// one language.
PageContent::PageContent(ListingSnapshot listing, PreviewMode shape)
    : m_listing(std::move(listing)), m_shape(shape)
{
    const AppLanguage lang = language();
    const i18n::Texts words = i18n::in(lang);
    m_folderWord = words.translate("ItemTableModel", "Folder");
    m_fileWord = words.translate("ItemTableModel", "File");
    // The flags are, in order, trailing and wraps. The lambda does not capture this, so heading()
    // has to stay static.
    auto column = [lang](Role role, bool trailing, bool wraps) {
        return Column{role, heading(role, lang), trailing, wraps};
    };
    switch (m_shape) {
    case PreviewMode::table:
        m_columns = {column(Role::name, false, true), column(Role::type, false, false),
                     column(Role::extension, false, true), column(Role::size, true, false),
                     column(Role::modified, false, false)};
        // The Table's Name column shows whole paths when they are chosen;
        // on paper the name stays short and the path gets a column of its
        // own (the path below the folder, for quarvo-list's relativePath).
        if (m_listing.options().pathMode == PathMode::fullPath || m_listing.options().relativePaths)
            m_columns.append(column(Role::path, false, true));
        break;
    case PreviewMode::tree: {
        m_columns = {column(Role::name, false, true), column(Role::size, true, false),
                     column(Role::items, true, false), column(Role::modified, false, false)};
        // Points into the listing this object holds, so it is taken from the member after the
        // move, not from the parameter. It is set for the tree shape alone, and other methods
        // check the shape before they use it.
        m_tree = &m_listing.tree();
        m_listing.totals();
        // One flag per scan record, indexed by its position in the scan and not by row. With five
        // records and an order of 3, 1, flags 1 and 3 are set and the other three stay false.
        m_listed.assign(std::size_t(m_listing.scan().size()), false);
        for (const quint32 position : m_listing.view().order())
            m_listed[position] = true;
        break;
    }
    case PreviewMode::text:
        m_columns = {Column{Role::line, QString(), false, true}};
        break;
    }
}

QString PageContent::title() const
{
    return shown(paths::lastComponent(text::fromUtf8(m_listing.scan().folder())));
}

QString PageContent::folderPath() const
{
    return shown(text::fromUtf8(m_listing.scan().folder()));
}

QString PageContent::optionsText() const
{
    const AppLanguage lang = language();
    const i18n::Texts words = i18n::in(lang);
    const ListingOptions &options = m_listing.options();
    const Scan &scan = m_listing.scan();
    // The leading :: reaches the free title() functions, which the member title() would otherwise
    // hide.
    QString depth = ::title(scan.depth(), lang);
    // The limit is mentioned only when it is above zero.
    if (scan.maxDepth() > 0)
        depth += u' ' + words.translate("PageContent", "(at most %n level(s))", nullptr, scan.maxDepth());
    QStringList parts{
        words.translate("PageContent", "Depth: %1").arg(depth),
        words.translate("PageContent", "Show: %1").arg(::title(options.itemType, lang)),
        words.translate("PageContent", "Path: %1").arg(::title(options.pathMode, lang)),
        words.translate("PageContent", "Extension: %1").arg(::title(options.extensionMode, lang)),
        words.translate("PageContent", "Visibility: %1").arg(::title(options.visibility, lang)),
        words.translate("PageContent", "Sort by: %1").arg(::title(options.sortOrder, lang)),
    };
    if (!options.patterns.isEmpty())
        parts << words.translate("PageContent", "Excluded: %1").arg(shown(options.patterns.join(u", "_s)));
    if (options.gitignore)
        parts << words.translate("PageContent", "What .gitignore files ignore is left out");
    // Trimmed first, so a filter of nothing but spaces adds no part.
    const QString query = text::trimmed(options.query);
    if (!query.isEmpty())
        parts << words.translate("PageContent", "Filter: \u201C%1\u201D").arg(shown(query));
    return parts.join(kSeparator);
}

QString PageContent::countsText() const
{
    // Adds up files alone over the listed entries; folders count in the number before the
    // separator but add no bytes.
    qint64 bytes = 0;
    for (const ScannedItem &item : m_listing.view()) {
        if (!item.isDirectory())
            bytes += item.size();
    }
    return formats::countsText(m_listing.folderCount(), m_listing.fileCount(), language()) + kSeparator
        + formatting::byteCount(bytes);
}

QString PageContent::scannedText() const
{
    const i18n::Texts words = i18n::in(language());
    const Scan &scan = m_listing.scan();
    QString text;
    if (scan.scannedAt().isValid())
        text = words.translate("PageContent", "Scanned %1").arg(formatting::shortDateTime(scan.scannedAt()));
    // The separator goes in only when a scan time stands before it, so the text never starts with
    // one.
    if (scan.stopped())
        text += (text.isEmpty() ? QString() : kSeparator) + messages::scanStopped(language());
    return text;
}

// Prints the number as given. ListingPages counts pages from 0, so its page 0 has to be passed as
// 1 to read as the first page.
QString PageContent::pageText(int page, int pages) const
{
    return i18n::in(language()).translate("PageContent", "Page %1 of %2").arg(page).arg(pages);
}

// In the tree, the nodes plus the scanned folder's own row: 7 nodes make 8 rows. Without nodes
// that one row remains, unless the scan has no folder either, which gives 0.
qsizetype PageContent::rowCount() const
{
    if (m_shape == PreviewMode::tree)
        return m_listing.scan().folder().isEmpty() && m_tree->nodes.empty() ? 0 : qsizetype(m_tree->nodes.size()) + 1;
    return m_listing.size();
}

// Null stands for the tree's top row; below it, row 3 is node 2. The row must be under rowCount(),
// and the record still belongs to the listing.
const ScannedItem *PageContent::record(qsizetype row) const
{
    if (m_shape == PreviewMode::tree)
        return row == 0 ? nullptr : m_tree->nodes[std::size_t(row - 1)];
    return &m_listing.view().at(row);
}

int PageContent::depth(qsizetype row) const
{
    return m_shape == PreviewMode::tree && row > 0 ? int(m_tree->depth[std::size_t(row - 1)]) : 0;
}

bool PageContent::isFolder(qsizetype row) const
{
    // No record means the scanned folder itself, which counts as a folder.
    const ScannedItem *item = record(row);
    return !item || item->isDirectory();
}

bool PageContent::isDimmed(qsizetype row) const
{
    if (m_shape != PreviewMode::tree || row == 0)
        return false;
    const ScannedItem &item = *record(row);
    if (!item.isDirectory())
        return false;
    // The folders drawn only on the way to listed entries are copies in the
    // tree; the scan's folder table says which record each one is.
    const std::int32_t position = m_listing.scan().folders().positionOf(item);
    // A negative position has no flag to read, so it must be tested first; such a folder is dimmed
    // as well.
    return position < 0 || !m_listed[std::size_t(position)];
}

// The column is an index into the shape's own columns, not a role. Line, type, extension and path
// appear only in shapes whose rows all have a record, so those cases use it unchecked; name, size,
// items and modified also serve the tree and handle null.
QString PageContent::cell(qsizetype row, int column) const
{
    const ListingOptions &options = m_listing.options();
    const ScannedItem *item = record(row);
    switch (m_columns[column].role) {
    case Role::line:
        return shown(formats::plainTextLine(*item, options.pathMode, options.extensionMode));
    case Role::name:
        return item ? shown(item->displayName(PathMode::nameOnly, options.extensionMode)) : title();
    case Role::path:
        // Relative paths win over the chosen path mode when both are set.
        if (options.relativePaths)
            return shown(text::fromUtf8(item->relativePathBytes()));
        return shown(item->displayName(PathMode::fullPath, options.extensionMode));
    case Role::type:
        return item->isDirectory() ? m_folderWord : m_fileWord;
    case Role::extension: {
        const QString extension = item->fileExtension();
        return extension.isEmpty() ? formatting::missingMark() : shown(extension);
    }
    case Role::size:
        // In the tree a folder shows the total of its contents, and the top row the grand total.
        // Files, and all rows of the table, show the entry's own size.
        if (m_shape == PreviewMode::tree && (!item || item->isDirectory())) {
            const FolderTotals *totals = item ? m_listing.totals().of(*item) : &m_listing.totals().grand();
            return totals ? formatting::byteCount(totals->bytes) : formatting::missingMark();
        }
        return item->formattedSize();
    case Role::items: {
        // A file's cell stays blank, whereas a folder without totals gets the missing mark.
        if (item && !item->isDirectory())
            return QString();
        const FolderTotals *totals = item ? m_listing.totals().of(*item) : &m_listing.totals().grand();
        // Files and folders together: 12 files and 3 folders print 15.
        return totals ? QString::number(totals->files + totals->folders) : formatting::missingMark();
    }
    case Role::modified:
        return item ? item->formattedDate() : QString();
    }
    return {};
}

// Sample texts for judging a column's width without reading its rows. An empty list means the role
// has no typical width.
QStringList PageContent::widthSamples(Role role) const
{
    switch (role) {
    case Role::type:
        return {m_folderWord, m_fileWord};
    case Role::size:
        // The widest a count can be written in each unit.
        return {formatting::byteCount(999), formatting::byteCount(999'499), formatting::byteCount(999'949'999),
                formatting::byteCount(qint64(999'994'999'999))};
    case Role::items:
        // Eight digits without group separators, since cell() writes the count with
        // QString::number, which adds none.
        return {u"99999999"_s};
    case Role::modified: {
        // A two-digit day of every month, before and after noon: the
        // widest texts a date takes, whichever month names the locale
        // writes.
        QStringList dates;
        for (int month = 1; month <= 12; ++month) {
            // Day 28 exists in every month, February included, so each date is valid. The hours 23
            // and 10 take two digits on a 24-hour clock and on a 12-hour one, where 23 becomes 11.
            const QDate day(2026, month, 28);
            dates << formatting::shortDateTime(QDateTime(day, QTime(23, 58, 58)))
                  << formatting::shortDateTime(QDateTime(day, QTime(10, 58, 58)));
        }
        return dates;
    }
    case Role::extension:
        // The common extensions fit on one line; a longer one wraps.
        return {u"jpeg"_s, u"html"_s, u"docx"_s, u"webm"_s, u"mpeg"_s};
    case Role::name:
    case Role::path:
    case Role::line:
        break;
    }
    return {};
}

} // namespace print
