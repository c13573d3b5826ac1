/*
 * Converts the option enumerations to fixed raw strings and translated titles, lists their values,
 * and parses raw strings back. Apart from AppLanguage, each enumeration has one constant table,
 * and the public overloads and specializations only pick that table for the shared templates, so
 * adding an enumerator mostly means adding a row. AppLanguage has no table: its values are
 * positions in the list of language codes, and its raw strings are made from those codes.
 * ExportFormat has raw strings and file extensions but no titles.
 */
#include "Enums.h"

#include "Translations.h"

#include <QCoreApplication>

#include <array>

namespace {

// A row ties an enumerator to its two strings. Both are pointers to literals, which lets the
// tables be constexpr and keeps the pointers valid for the whole run.
template <typename E>
struct Case {
    E value;
    // What rawValue gives and fromRaw accepts. It is independent of the title, so rewording a
    // title leaves raw strings that were written earlier readable.
    const char16_t *raw;
    const char *title; // the English source of the title's translations
};

// One table per enumeration; row order is declaration order. Each title's
// context for translations is its enumeration's name.
constexpr std::array<Case<ItemTypeFilter>, 3> kItemTypes{{
    {ItemTypeFilter::all, u"all", QT_TRANSLATE_NOOP("ItemTypeFilter", "All")},
    {ItemTypeFilter::filesOnly, u"filesOnly", QT_TRANSLATE_NOOP("ItemTypeFilter", "Files")},
    {ItemTypeFilter::foldersOnly, u"foldersOnly", QT_TRANSLATE_NOOP("ItemTypeFilter", "Folders")},
}};
// QT_TRANSLATE_NOOP only marks a literal for the translation tools and yields it unchanged; the
// lookup happens later, in titleOf.
constexpr std::array<Case<PathMode>, 2> kPathModes{{
    {PathMode::nameOnly, u"nameOnly", QT_TRANSLATE_NOOP("PathMode", "Name")},
    {PathMode::fullPath, u"fullPath", QT_TRANSLATE_NOOP("PathMode", "Full Path")},
}};
// The raw strings here are shorter than the enumerators' names, so one cannot be derived from the
// other.
constexpr std::array<Case<ExtensionMode>, 2> kExtensionModes{{
    {ExtensionMode::withExtension, u"withExt", QT_TRANSLATE_NOOP("ExtensionMode", "With ext")},
    {ExtensionMode::withoutExtension, u"withoutExt", QT_TRANSLATE_NOOP("ExtensionMode", "No ext")},
}};
constexpr std::array<Case<VisibilityFilter>, 3> kVisibilities{{
    {VisibilityFilter::visibleOnly, u"visibleOnly", QT_TRANSLATE_NOOP("VisibilityFilter", "Visible only")},
    {VisibilityFilter::all, u"all", QT_TRANSLATE_NOOP("VisibilityFilter", "All (incl. hidden)")},
    {VisibilityFilter::hiddenOnly, u"hiddenOnly", QT_TRANSLATE_NOOP("VisibilityFilter", "Hidden only")},
}};
constexpr std::array<Case<ScanDepth>, 2> kDepths{{
    {ScanDepth::shallow, u"shallow", QT_TRANSLATE_NOOP("ScanDepth", "1st level")},
    {ScanDepth::recursive, u"recursive", QT_TRANSLATE_NOOP("ScanDepth", "Recursive")},
}};
constexpr std::array<Case<SortOrder>, 4> kSortOrders{{
    {SortOrder::foldersFirst, u"foldersFirst", QT_TRANSLATE_NOOP("SortOrder", "Folders first")},
    {SortOrder::alphabetical, u"alphabetical", QT_TRANSLATE_NOOP("SortOrder", "Alphabetical")},
    {SortOrder::size, u"size", QT_TRANSLATE_NOOP("SortOrder", "Size")},
    {SortOrder::date, u"date", QT_TRANSLATE_NOOP("SortOrder", "Date modified")},
}};
constexpr std::array<Case<PreviewMode>, 3> kPreviewModes{{
    {PreviewMode::text, u"text", QT_TRANSLATE_NOOP("PreviewMode", "Text")},
    {PreviewMode::table, u"table", QT_TRANSLATE_NOOP("PreviewMode", "Table")},
    {PreviewMode::tree, u"tree", QT_TRANSLATE_NOOP("PreviewMode", "Tree")},
}};

// The titles are null because no title() overload takes an ExportFormat; one would need real
// titles here first, since titleOf passes the pointer straight to the translation.
constexpr std::array<Case<ExportFormat>, 6> kExportFormats{{
    {ExportFormat::txt, u"txt", nullptr},
    {ExportFormat::csv, u"csv", nullptr},
    {ExportFormat::tree, u"tree", nullptr},
    {ExportFormat::json, u"json", nullptr},
    {ExportFormat::markdown, u"markdown", nullptr},
    {ExportFormat::html, u"html", nullptr},
}};

// A linear search, which is enough for tables of at most six rows. The returned reference points
// into a table with static lifetime, so callers may keep it.
template <typename E, std::size_t N>
const Case<E> &row(const std::array<Case<E>, N> &table, E v)
{
    for (const auto &c : table) {
        if (c.value == v)
            return c;
    }
    // A value cast from an unlisted number ends up here and reads as the first row: for PathMode
    // that would be "nameOnly".
    return table.front(); // unreachable for a valid enumerator
}

// The list follows the rows, so reordering a table also changes the order that allCases returns.
template <typename E, std::size_t N>
QList<E> cases(const std::array<Case<E>, N> &table)
{
    QList<E> out;
    out.reserve(qsizetype(N));
    for (const auto &c : table)
        out.append(c.value);
    return out;
}

// The match is exact and case-sensitive: "tree" parses as PreviewMode::tree, while "Tree" gives
// nullopt, as does an unknown string. Callers choose their own default.
template <typename E, std::size_t N>
std::optional<E> parse(const std::array<Case<E>, N> &table, QStringView raw)
{
    for (const auto &c : table) {
        if (raw == QStringView(c.raw))
            return c.value;
    }
    return std::nullopt;
}

// Looks the title up in the given language, whatever language the application itself is running
// in.
template <typename E, std::size_t N>
QString titleOf(const std::array<Case<E>, N> &table, const char *context, E v, AppLanguage lang)
{
    return i18n::in(lang).translate(context, row(table, v).title);
}

// Goes through the translators installed in the application; when none of them has the text, Qt
// returns the English source.
template <typename E, std::size_t N>
QString titleOf(const std::array<Case<E>, N> &table, const char *context, E v)
{
    return QCoreApplication::translate(context, row(table, v).title);
}

template <typename E, std::size_t N>
QString rawOf(const std::array<Case<E>, N> &table, E v)
{
    return QString::fromUtf16(row(table, v).raw);
}

} // namespace

// The enumerator's number is the index into the language codes, and the code is put in upper case:
// "de" would become "DE".
QString rawValue(AppLanguage v)
{
    return i18n::languageCodes().value(int(v)).toUpper();
}
// Each overload must name the same table as the matching fromRaw below, so that
// fromRaw(rawValue(v)) gives v back.
QString rawValue(ItemTypeFilter v) { return rawOf(kItemTypes, v); }
QString rawValue(PathMode v) { return rawOf(kPathModes, v); }
QString rawValue(ExtensionMode v) { return rawOf(kExtensionModes, v); }
QString rawValue(VisibilityFilter v) { return rawOf(kVisibilities, v); }
QString rawValue(ScanDepth v) { return rawOf(kDepths, v); }
QString rawValue(SortOrder v) { return rawOf(kSortOrders, v); }
QString rawValue(PreviewMode v) { return rawOf(kPreviewModes, v); }
QString rawValue(ExportFormat v) { return rawOf(kExportFormats, v); }

// The context literal has to equal the one in the table's QT_TRANSLATE_NOOP entries. A misspelled
// one still compiles, but the lookup then misses and the title is not translated.
QString title(ItemTypeFilter v, AppLanguage lang) { return titleOf(kItemTypes, "ItemTypeFilter", v, lang); }
QString title(PathMode v, AppLanguage lang) { return titleOf(kPathModes, "PathMode", v, lang); }
QString title(ExtensionMode v, AppLanguage lang) { return titleOf(kExtensionModes, "ExtensionMode", v, lang); }
QString title(VisibilityFilter v, AppLanguage lang) { return titleOf(kVisibilities, "VisibilityFilter", v, lang); }
QString title(ScanDepth v, AppLanguage lang) { return titleOf(kDepths, "ScanDepth", v, lang); }
QString title(SortOrder v, AppLanguage lang) { return titleOf(kSortOrders, "SortOrder", v, lang); }
QString title(PreviewMode v, AppLanguage lang) { return titleOf(kPreviewModes, "PreviewMode", v, lang); }
QString title(ItemTypeFilter v) { return titleOf(kItemTypes, "ItemTypeFilter", v); }
QString title(PathMode v) { return titleOf(kPathModes, "PathMode", v); }
QString title(ExtensionMode v) { return titleOf(kExtensionModes, "ExtensionMode", v); }
QString title(VisibilityFilter v) { return titleOf(kVisibilities, "VisibilityFilter", v); }
QString title(ScanDepth v) { return titleOf(kDepths, "ScanDepth", v); }
QString title(SortOrder v) { return titleOf(kSortOrders, "SortOrder", v); }
QString title(PreviewMode v) { return titleOf(kPreviewModes, "PreviewMode", v); }

// Numbers the languages from 0 to the count of codes less one, so the enumerators of AppLanguage
// must stand in the same order as the codes.
template <> QList<AppLanguage> allCases<AppLanguage>()
{
    QList<AppLanguage> out;
    for (qsizetype i = 0; i < i18n::languageCodes().size(); ++i)
        out.append(AppLanguage(i));
    return out;
}
template <> QList<ItemTypeFilter> allCases<ItemTypeFilter>() { return cases(kItemTypes); }
template <> QList<PathMode> allCases<PathMode>() { return cases(kPathModes); }
template <> QList<ExtensionMode> allCases<ExtensionMode>() { return cases(kExtensionModes); }
template <> QList<VisibilityFilter> allCases<VisibilityFilter>() { return cases(kVisibilities); }
template <> QList<ScanDepth> allCases<ScanDepth>() { return cases(kDepths); }
template <> QList<SortOrder> allCases<SortOrder>() { return cases(kSortOrders); }
template <> QList<PreviewMode> allCases<PreviewMode>() { return cases(kPreviewModes); }
template <> QList<ExportFormat> allCases<ExportFormat>() { return cases(kExportFormats); }

// Compares with the upper-case form from rawValue, so "DE" could match where "de" does not. The
// list and its strings are built anew on each call, which is fine for an occasional lookup.
template <> std::optional<AppLanguage> fromRaw<AppLanguage>(QStringView raw)
{
    for (AppLanguage language : allCases<AppLanguage>()) {
        if (raw == rawValue(language))
            return language;
    }
    return std::nullopt;
}
template <> std::optional<ItemTypeFilter> fromRaw<ItemTypeFilter>(QStringView raw) { return parse(kItemTypes, raw); }
template <> std::optional<PathMode> fromRaw<PathMode>(QStringView raw) { return parse(kPathModes, raw); }
template <> std::optional<ExtensionMode> fromRaw<ExtensionMode>(QStringView raw) { return parse(kExtensionModes, raw); }
template <> std::optional<VisibilityFilter> fromRaw<VisibilityFilter>(QStringView raw) { return parse(kVisibilities, raw); }
template <> std::optional<ScanDepth> fromRaw<ScanDepth>(QStringView raw) { return parse(kDepths, raw); }
template <> std::optional<SortOrder> fromRaw<SortOrder>(QStringView raw) { return parse(kSortOrders, raw); }
template <> std::optional<PreviewMode> fromRaw<PreviewMode>(QStringView raw) { return parse(kPreviewModes, raw); }
template <> std::optional<ExportFormat> fromRaw<ExportFormat>(QStringView raw) { return parse(kExportFormats, raw); }

// Not reversible: txt and tree both give ".txt", so a file's extension alone cannot tell which
// format wrote it. The switch has no default, which lets compilers warn when a new enumerator is
// left out.
QString fileExtension(ExportFormat f)
{
    switch (f) {
    case ExportFormat::txt: return QStringLiteral(".txt");
    case ExportFormat::csv: return QStringLiteral(".csv");
    case ExportFormat::tree: return QStringLiteral(".txt");
    case ExportFormat::json: return QStringLiteral(".json");
    case ExportFormat::markdown: return QStringLiteral(".md");
    case ExportFormat::html: return QStringLiteral(".html");
    }
    // Reached only by a value that matches no case; the result is then an empty string.
    return {};
}
