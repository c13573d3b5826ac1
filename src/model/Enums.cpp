/*
 * Turns the option enumerations into text and back by searching small constant tables. The public
 * functions are thin: the argument type or template argument picks the table, and the templates in
 * the unnamed namespace do the work. Raw texts and titles come from the same row, so a new
 * enumerator needs a row here, in its declared place. ExportFormat has no table; its list and file
 * extensions are written out by hand.
 */
#include "Enums.h"

#include <array>

namespace {

// A row ties an enumerator to its texts. The pointers refer to string literals, so a row owns
// nothing and the tables can be constexpr. Titles may be null, as in kLanguages, which no title()
// overload reads.
template <typename E>
struct Case {
    E value;
    const char16_t *raw;
    const char16_t *en;
    const char16_t *ru;
};

// One table per enumeration; row order is declaration order.
constexpr std::array<Case<AppLanguage>, 2> kLanguages{{
    {AppLanguage::en, u"EN", nullptr, nullptr},
    {AppLanguage::ru, u"RU", nullptr, nullptr},
}};
// The array length must match the rows: one row too many does not compile, but a length larger
// than the rows given leaves zero-filled rows with null texts.
constexpr std::array<Case<ItemTypeFilter>, 3> kItemTypes{{
    {ItemTypeFilter::all, u"all", u"All", u"Все"},
    {ItemTypeFilter::filesOnly, u"filesOnly", u"Files", u"Файлы"},
    {ItemTypeFilter::foldersOnly, u"foldersOnly", u"Folders", u"Папки"},
}};
constexpr std::array<Case<PathMode>, 2> kPathModes{{
    {PathMode::nameOnly, u"nameOnly", u"Name", u"Имя"},
    {PathMode::fullPath, u"fullPath", u"Full Path", u"Полный путь"},
}};
// The raw texts are shorter than the enumerators' names: "withExt" is accepted, "withExtension" is
// not.
constexpr std::array<Case<ExtensionMode>, 2> kExtensionModes{{
    {ExtensionMode::withExtension, u"withExt", u"With ext", u"С расш."},
    {ExtensionMode::withoutExtension, u"withoutExt", u"No ext", u"Без расш."},
}};
// The raw text "all" also occurs in kItemTypes. The two do not clash, because a search stays
// within the table of one type.
constexpr std::array<Case<VisibilityFilter>, 3> kVisibilities{{
    {VisibilityFilter::visibleOnly, u"visibleOnly", u"Visible only", u"Только видимые"},
    {VisibilityFilter::all, u"all", u"All (incl. hidden)", u"Все (вкл. скрытые)"},
    {VisibilityFilter::hiddenOnly, u"hiddenOnly", u"Hidden only", u"Только скрытые"},
}};
constexpr std::array<Case<ScanDepth>, 2> kDepths{{
    {ScanDepth::shallow, u"shallow", u"1st level", u"1-й уровень"},
    {ScanDepth::recursive, u"recursive", u"Recursive", u"Рекурсивно"},
}};
constexpr std::array<Case<SortOrder>, 4> kSortOrders{{
    {SortOrder::foldersFirst, u"foldersFirst", u"Folders first", u"Сначала папки"},
    {SortOrder::alphabetical, u"alphabetical", u"Alphabetical", u"По алфавиту"},
    {SortOrder::size, u"size", u"Size", u"По размеру"},
    {SortOrder::date, u"date", u"Date modified", u"По дате"},
}};
constexpr std::array<Case<PreviewMode>, 3> kPreviewModes{{
    {PreviewMode::text, u"text", u"Text", u"Текст"},
    {PreviewMode::table, u"table", u"Table", u"Таблица"},
    {PreviewMode::tree, u"tree", u"Tree", u"Дерево"},
}};

// Finds the row by linear search. The reference points into a constant table that lives as long as
// the program, so callers may keep it.
template <typename E, std::size_t N>
const Case<E> &row(const std::array<Case<E>, N> &table, E v)
{
    for (const auto &c : table) {
        if (c.value == v)
            return c;
    }
    return table.front(); // unreachable for a valid enumerator
}

// Copies the value column in row order, which is why the rows must follow the declaration order.
template <typename E, std::size_t N>
QList<E> cases(const std::array<Case<E>, N> &table)
{
    QList<E> out;
    // N is the number of rows, so the list allocates once.
    out.reserve(qsizetype(N));
    for (const auto &c : table)
        out.append(c.value);
    return out;
}

// The reverse of rawOf(). Unknown text gives nullopt rather than a default, leaving the fallback
// to the caller; empty text matches no row, since each raw text has characters.
template <typename E, std::size_t N>
std::optional<E> parse(const std::array<Case<E>, N> &table, QStringView raw)
{
    for (const auto &c : table) {
        if (raw == QStringView(c.raw))
            return c.value;
    }
    return std::nullopt;
}

// Any language but en takes the Russian column, the same test as pick() makes.
template <typename E, std::size_t N>
QString titleOf(const std::array<Case<E>, N> &table, E v, AppLanguage lang)
{
    const auto &c = row(table, v);
    return QString::fromUtf16(lang == AppLanguage::en ? c.en : c.ru);
}

// Copies the literal into a QString, so the result does not depend on the table.
template <typename E, std::size_t N>
QString rawOf(const std::array<Case<E>, N> &table, E v)
{
    return QString::fromUtf16(row(table, v).raw);
}

} // namespace

// The argument's type selects the overload and with it the table; a new enumeration needs its own
// line in this group.
QString rawValue(AppLanguage v) { return rawOf(kLanguages, v); }
QString rawValue(ItemTypeFilter v) { return rawOf(kItemTypes, v); }
QString rawValue(PathMode v) { return rawOf(kPathModes, v); }
QString rawValue(ExtensionMode v) { return rawOf(kExtensionModes, v); }
QString rawValue(VisibilityFilter v) { return rawOf(kVisibilities, v); }
QString rawValue(ScanDepth v) { return rawOf(kDepths, v); }
QString rawValue(SortOrder v) { return rawOf(kSortOrders, v); }
QString rawValue(PreviewMode v) { return rawOf(kPreviewModes, v); }

QString title(ItemTypeFilter v, AppLanguage lang) { return titleOf(kItemTypes, v, lang); }
QString title(PathMode v, AppLanguage lang) { return titleOf(kPathModes, v, lang); }
QString title(ExtensionMode v, AppLanguage lang) { return titleOf(kExtensionModes, v, lang); }
QString title(VisibilityFilter v, AppLanguage lang) { return titleOf(kVisibilities, v, lang); }
QString title(ScanDepth v, AppLanguage lang) { return titleOf(kDepths, v, lang); }
QString title(SortOrder v, AppLanguage lang) { return titleOf(kSortOrders, v, lang); }
QString title(PreviewMode v, AppLanguage lang) { return titleOf(kPreviewModes, v, lang); }

// The primary template has no body, so a call for an enumeration without a specialisation fails to
// link.
template <> QList<AppLanguage> allCases<AppLanguage>() { return cases(kLanguages); }
template <> QList<ItemTypeFilter> allCases<ItemTypeFilter>() { return cases(kItemTypes); }
template <> QList<PathMode> allCases<PathMode>() { return cases(kPathModes); }
template <> QList<ExtensionMode> allCases<ExtensionMode>() { return cases(kExtensionModes); }
template <> QList<VisibilityFilter> allCases<VisibilityFilter>() { return cases(kVisibilities); }
template <> QList<ScanDepth> allCases<ScanDepth>() { return cases(kDepths); }
template <> QList<SortOrder> allCases<SortOrder>() { return cases(kSortOrders); }
template <> QList<PreviewMode> allCases<PreviewMode>() { return cases(kPreviewModes); }
// Listed by hand for want of a table: a new format must be added here as well as in
// fileExtension().
template <> QList<ExportFormat> allCases<ExportFormat>() { return {ExportFormat::txt, ExportFormat::csv}; }

template <> std::optional<AppLanguage> fromRaw<AppLanguage>(QStringView raw) { return parse(kLanguages, raw); }
template <> std::optional<ItemTypeFilter> fromRaw<ItemTypeFilter>(QStringView raw) { return parse(kItemTypes, raw); }
template <> std::optional<PathMode> fromRaw<PathMode>(QStringView raw) { return parse(kPathModes, raw); }
template <> std::optional<ExtensionMode> fromRaw<ExtensionMode>(QStringView raw) { return parse(kExtensionModes, raw); }
template <> std::optional<VisibilityFilter> fromRaw<VisibilityFilter>(QStringView raw) { return parse(kVisibilities, raw); }
template <> std::optional<ScanDepth> fromRaw<ScanDepth>(QStringView raw) { return parse(kDepths, raw); }
template <> std::optional<SortOrder> fromRaw<SortOrder>(QStringView raw) { return parse(kSortOrders, raw); }
template <> std::optional<PreviewMode> fromRaw<PreviewMode>(QStringView raw) { return parse(kPreviewModes, raw); }

// Anything other than txt gets ".csv", so a third format would need its own branch.
QString fileExtension(ExportFormat f)
{
    return f == ExportFormat::txt ? QStringLiteral(".txt") : QStringLiteral(".csv");
}
