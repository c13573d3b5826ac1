#include "ListingFiles.h"

#include "Formatting.h"
#include "Messages.h"
#include "Paths.h"
#include "Translations.h"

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
    return base + u"_list_"_s + formatting::exportStamp(now) + extension;
}

DialogKind dialogKind(ListingFormat format, AppLanguage lang)
{
    const QString suffix = formats::fileExtension(format).sliced(1);
    const i18n::Texts texts = i18n::in(lang);
    switch (format) {
    case ListingFormat::csv:
        return {texts.translate("ListingFiles", "CSV files (*.csv)"), suffix};
    case ListingFormat::txt:
    case ListingFormat::tree:
        return {texts.translate("ListingFiles", "Text files (*.txt)"), suffix};
    case ListingFormat::json:
        return {texts.translate("ListingFiles", "JSON files (*.json)"), suffix};
    case ListingFormat::markdown:
        return {texts.translate("ListingFiles", "Markdown files (*.md)"), suffix};
    case ListingFormat::html:
        return {texts.translate("ListingFiles", "Web pages (*.html)"), suffix};
    }
    return {};
}

QByteArray contents(ExportFormat format, const ListingView &items, PathMode pathMode, ExtensionMode extensionMode,
                    AppLanguage lang)
{
    return format == ExportFormat::csv ? FileScanner::listingCSVUtf8(items, extensionMode, lang)
                                       : FileScanner::listingPlainTextUtf8(items, pathMode, extensionMode);
}

} // namespace listingfiles
