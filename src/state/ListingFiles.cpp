/*
 * Supplies what saving a listing needs: a proposed file name, the save dialog's filter and suffix,
 * and the bytes for the txt and csv exports.
 */
#include "ListingFiles.h"

#include "Formatting.h"
#include "Messages.h"
#include "Paths.h"

using namespace Qt::StringLiterals;

namespace listingfiles {

QString exportName(const std::optional<FolderPath> &folder, const QString &extension, const QDateTime &now)
{
    QString base;
    if (folder)
        base = folder->displayName();
    // The root has no name that can be part of a file name.
    if (base.isEmpty() || base == u"/"_s)
        base = u"Folder"_s;
    // The extension brings its own dot: folder Docs with ".csv" gives "Docs_list_", the stamp,
    // then ".csv".
    return base + u"_list_"_s + formatting::exportStamp(now) + extension;
}

DialogKind dialogKind(ListingFormat format, AppLanguage lang)
{
    // Drops the leading dot, as the dialog wants a bare suffix; the extension must not be empty,
    // or sliced(1) is out of range.
    const QString suffix = formats::fileExtension(format).sliced(1);
    switch (format) {
    case ListingFormat::csv:
        return {pick(lang, u"CSV files (*.csv)"_s, u"Файлы CSV (*.csv)"_s), suffix};
    case ListingFormat::txt:
    case ListingFormat::tree:
        return {pick(lang, u"Text files (*.txt)"_s, u"Текстовые файлы (*.txt)"_s), suffix};
    case ListingFormat::json:
        return {pick(lang, u"JSON files (*.json)"_s, u"Файлы JSON (*.json)"_s), suffix};
    case ListingFormat::markdown:
        return {pick(lang, u"Markdown files (*.md)"_s, u"Файлы Markdown (*.md)"_s), suffix};
    case ListingFormat::html:
        return {pick(lang, u"Web pages (*.html)"_s, u"Веб-страницы (*.html)"_s), suffix};
    }
    return {};
}

QByteArray contents(ExportFormat format, const ListingView &items, PathMode pathMode, ExtensionMode extensionMode,
                    AppLanguage lang)
{
    // The path mode shapes the plain text only; CSV is made without it, but takes the language.
    return format == ExportFormat::csv ? FileScanner::listingCSVUtf8(items, extensionMode, lang)
                                       : FileScanner::listingPlainTextUtf8(items, pathMode, extensionMode);
}

} // namespace listingfiles
