#pragma once

// Between the scan and the display: the records that pass the item type,
// the visibility, the enabled rules and the .gitignore decisions, in the
// chosen order (stable: ties keep scan order). Positions into the scan's
// records, so that no record is copied.

#include "Enums.h"
#include "ExclusionItem.h"
#include "ScannedItem.h"

#include <QList>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace listing {

// The positions of the records of `items` that pass item type, visibility,
// the rules with these patterns and `leftOut` (one flag per record, by
// position, such as the .gitignore decisions; records past its end are not
// flagged), in scan order. `folders`, when given, receives how many of them
// are folders.
QList<quint32> filterIndices(const QList<ScannedItem> &items, ItemTypeFilter itemType,
                             VisibilityFilter visibility, const QStringList &patterns,
                             const std::vector<bool> &leftOut = {}, qsizetype *folders = nullptr);
// Such positions (in scan order) in the chosen order. `nameRanks`, when
// given, are those of `items` (nameRanks()): a scan makes them once, and
// every sort then places its records by them instead of comparing names.
QList<quint32> sortIndices(const QList<ScannedItem> &items, const QList<quint32> &kept, SortOrder sortOrder,
                           const std::vector<std::uint32_t> *nameRanks = nullptr);
// Each record's place in the natural order of all the names (case ignored,
// digit runs by value; equal names in scan order): the order every sort
// falls back to, whatever else it sorts by.
std::vector<std::uint32_t> nameRanks(const QList<ScannedItem> &items);

// Both steps as a list of records of its own, for tests and tools that
// compare whole records.
QList<ScannedItem> filterAndSort(const QList<ScannedItem> &items, ItemTypeFilter itemType,
                                 VisibilityFilter visibility, const QList<ExclusionItem> &exclusions,
                                 SortOrder sortOrder, const std::vector<bool> &leftOut = {});

} // namespace listing
