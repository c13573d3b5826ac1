/*
 * Builds the proposed file names and the save dialog's filter and suffix from the arguments alone,
 * keeping no state. The three name functions join a folder part, a kind and a time stamp, and
 * share one fallback for the folder part. The dialog functions pair a translated filter with a
 * bare suffix.
 */
#include "ListingFiles.h"

#include "Formatting.h"
#include "Messages.h"
#include "Paths.h"
#include "Translations.h"

using namespace Qt::StringLiterals;

namespace listingfiles {

namespace {

QString baseName(const std::optional<FolderPath> &folder)
{
    QString base;
    if (folder)
        base = folder->displayName();
    // The root has no name that can be part of a file name.
    if (base.isEmpty() || base == u"/"_s)
        base = u"Folder"_s;
    return base;
}

} // namespace

QString exportName(const std::optional<FolderPath> &folder, ExportFormat format, const QDateTime &now)
{
    // The tree is a .txt too; its name tells it from the plain list.
    const QString kind = format == ExportFormat::tree ? u"_tree_"_s : u"_list_"_s;
    // The extension brings its own dot, so none is added between the stamp and it.
    return baseName(folder) + kind + formatting::exportStamp(now) + fileExtension(format);
}

QString changesName(const std::optional<FolderPath> &folder, ExportFormat format, const QDateTime &now)
{
    return baseName(folder) + u"_changes_"_s + formatting::exportStamp(now) + fileExtension(format);
}

QString pdfName(const std::optional<FolderPath> &folder, const QDateTime &now)
{
    // PDF is not among the formats dialogKind() handles, so its extension is spelled out, with the
    // dot here and without it in pdfDialogKind().
    return baseName(folder) + u"_list_"_s + formatting::exportStamp(now) + u".pdf"_s;
}

DialogKind pdfDialogKind(AppLanguage lang)
{
    return {i18n::in(lang).translate("ListingFiles", "PDF files (*.pdf)"), u"pdf"_s};
}

DialogKind dialogKind(ExportFormat format, AppLanguage lang)
{
    // Drops the leading dot, so ".csv" gives "csv"; sliced() needs at least one character here.
    const QString suffix = fileExtension(format).sliced(1);
    const i18n::Texts texts = i18n::in(lang);
    switch (format) {
    case ExportFormat::csv:
        return {texts.translate("ListingFiles", "CSV files (*.csv)"), suffix};
    case ExportFormat::txt:
    case ExportFormat::tree:
        return {texts.translate("ListingFiles", "Text files (*.txt)"), suffix};
    case ExportFormat::json:
        return {texts.translate("ListingFiles", "JSON files (*.json)"), suffix};
    case ExportFormat::markdown:
        return {texts.translate("ListingFiles", "Markdown files (*.md)"), suffix};
    case ExportFormat::html:
        return {texts.translate("ListingFiles", "Web pages (*.html)"), suffix};
    }
    // Reached only by a value outside the cases above, which gets an empty filter and suffix.
    return {};
}

} // namespace listingfiles
