#pragma once

// Pure steps shared by the window's state object and quarvo-list: the search
// filter of the displayed list, the reading of a typed path, the folder test
// of a chosen location, and the edits of the exclusion rule list.

#include "Enums.h"
#include "ExclusionItem.h"
#include "ListingView.h"
#include "ScannedItem.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace listing {

// Search step of the displayed list: the query is trimmed; an empty query
// keeps every item; otherwise an item stays when its name or its full path
// contains the query, ignoring case (not diacritics), both compared in their
// composed form (a letter stored decomposed is found by the composed letter
// and the other way round; an ASCII query is looked for in the text as
// stored). Order is kept.
QList<ScannedItem> applySearch(const QList<ScannedItem> &items, const QString &query);
// The same over a listing view: its records that match, in its order;
// `folders`, when given, receives how many of them are folders.
ListingView applySearch(const ListingView &view, const QString &query, qsizetype *folders = nullptr);

// The whole way from a scan's records to a listing: filter (item type,
// visibility, the enabled patterns and, with `options.gitignore`, the
// records `leftOut` flags), sort, search. Positions only; the window keeps
// each stage apart so that an option change remakes only what it touches.
ListingView shape(const QList<ScannedItem> &records, const ListingOptions &options,
                  const std::vector<bool> &leftOut = {});

// The typed-path steps before a location is made: trim; strip one pair of
// surrounding double quotes or apostrophes; expand a leading "~" (alone,
// "~/...", or "~user/..."). Returns nothing when the result is empty.
std::optional<QString> readTypedPath(const QString &input);

// A typed path as an absolute location (relative texts are taken against
// the process's current folder).
QString absoluteLocation(const QString &path);

struct FolderCheck
{
    bool isFolder = false;
    QString resolvedPath;   // symbolic links, "." and ".." resolved; valid when isFolder
    QString errorMessage;   // "Specified path is not a folder: NAME" when !isFolder
    QByteArray resolvedPathBytes; // resolvedPath as the file system's bytes (scan these)
};

// The folder test of a chosen location: resolve links, test that a folder
// exists there. The message names the last component of `path` as given.
FolderCheck checkFolder(const QString &path, AppLanguage lang);
// The same for a path as the file system's bytes (relative ones taken
// against the current folder), named `shownName` in the message. Bytes that
// are not UTF-8 reach the file system unchanged.
FolderCheck checkFolder(const QByteArray &path, const QString &shownName, AppLanguage lang);

// Rule-list edits. Each returns whether the list changed.
bool toggleExclusion(QList<ExclusionItem> &rules, const QString &id);
void setAllExclusions(QList<ExclusionItem> &rules, bool enabled);
// Splits `input` at ",", ";" and line feed, trims each part and adds it as a
// custom rule, or enables the rule that has it ignoring case (a composed and
// a decomposed spelling of one letter count as the same). Calls
// afterEachChange, when given, after every part that changed the list.
// Returns true when at least one part changed it (the caller then empties
// the input).
bool addCustomExclusions(QList<ExclusionItem> &rules, const QString &input,
                         const std::function<void()> &afterEachChange = {});
bool removeCustomExclusion(QList<ExclusionItem> &rules, const QString &pattern);

} // namespace listing
