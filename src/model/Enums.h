#pragma once

// The closed option sets of a listing. Each enumeration with a text key has a
// table of cases (raw value and English title) in Enums.cpp; the declaration
// order below is the order of allCases() and of every picker. Titles in other
// languages are translations (Translations.h).

#include <QList>
#include <QtGlobal>
#include <QString>
#include <QStringView>

#include <optional>

// The interface languages are the translations the build compiles in, English
// (the source language) first: en and ru are the two the code names, and a
// build may add more after them, one case per further translation.
enum class AppLanguage : quint8 { en, ru };
enum class ItemTypeFilter { all, filesOnly, foldersOnly };
enum class PathMode { nameOnly, fullPath };
enum class ExtensionMode { withExtension, withoutExtension };
enum class VisibilityFilter { visibleOnly, all, hiddenOnly };
enum class ScanDepth { shallow, recursive };
enum class SortOrder { foldersFirst, alphabetical, size, date };
enum class PreviewMode { text, table, tree };
// The forms a listing is written in: the plain text and the CSV table of
// Copy and the Save buttons, and the forms that keep more of it.
enum class ExportFormat { txt, csv, tree, json, markdown, html };

// Raw value ("text key") of a case; also its id in lists and pickers.
QString rawValue(AppLanguage v);
QString rawValue(ItemTypeFilter v);
QString rawValue(PathMode v);
QString rawValue(ExtensionMode v);
QString rawValue(VisibilityFilter v);
QString rawValue(ScanDepth v);
QString rawValue(SortOrder v);
QString rawValue(PreviewMode v);
QString rawValue(ExportFormat v); // quarvo-list's --format word: "txt", "csv", "tree", ...

template <typename E>
QString id(E v) { return rawValue(v); }

// Titles in a language; AppLanguage and ExportFormat have none.
QString title(ItemTypeFilter v, AppLanguage lang);
QString title(PathMode v, AppLanguage lang);
QString title(ExtensionMode v, AppLanguage lang);
QString title(VisibilityFilter v, AppLanguage lang);
QString title(ScanDepth v, AppLanguage lang);
QString title(SortOrder v, AppLanguage lang);
QString title(PreviewMode v, AppLanguage lang);
// The same in the language whose catalogue is installed (the window's).
QString title(ItemTypeFilter v);
QString title(PathMode v);
QString title(ExtensionMode v);
QString title(VisibilityFilter v);
QString title(ScanDepth v);
QString title(SortOrder v);
QString title(PreviewMode v);

// allCases<E>() in declaration order; fromRaw<E>(text) accepts only the exact
// raw text (case-sensitive, whole text).
template <typename E> QList<E> allCases();
template <typename E> std::optional<E> fromRaw(QStringView raw);

template <> QList<AppLanguage> allCases<AppLanguage>();
template <> QList<ItemTypeFilter> allCases<ItemTypeFilter>();
template <> QList<PathMode> allCases<PathMode>();
template <> QList<ExtensionMode> allCases<ExtensionMode>();
template <> QList<VisibilityFilter> allCases<VisibilityFilter>();
template <> QList<ScanDepth> allCases<ScanDepth>();
template <> QList<SortOrder> allCases<SortOrder>();
template <> QList<PreviewMode> allCases<PreviewMode>();
template <> QList<ExportFormat> allCases<ExportFormat>();

template <> std::optional<AppLanguage> fromRaw<AppLanguage>(QStringView raw);
template <> std::optional<ItemTypeFilter> fromRaw<ItemTypeFilter>(QStringView raw);
template <> std::optional<PathMode> fromRaw<PathMode>(QStringView raw);
template <> std::optional<ExtensionMode> fromRaw<ExtensionMode>(QStringView raw);
template <> std::optional<VisibilityFilter> fromRaw<VisibilityFilter>(QStringView raw);
template <> std::optional<ScanDepth> fromRaw<ScanDepth>(QStringView raw);
template <> std::optional<SortOrder> fromRaw<SortOrder>(QStringView raw);
template <> std::optional<PreviewMode> fromRaw<PreviewMode>(QStringView raw);
template <> std::optional<ExportFormat> fromRaw<ExportFormat>(QStringView raw);

// The file name extension of a saved listing, with its dot: ".txt" (the
// tree too), ".csv", ".json", ".md", ".html".
QString fileExtension(ExportFormat f);
