#pragma once

// The search step of a listing: the query is trimmed; an empty query keeps
// every item; otherwise an item stays when its name or its full path
// contains the query, ignoring case (not diacritics), both compared in their
// composed form (a letter stored decomposed is found by the composed letter
// and the other way round; an ASCII query is looked for in the text as
// stored). Order is kept.

#include "ListingView.h"
#include "ScannedItem.h"

#include <QList>
#include <QString>

namespace listing {

QList<ScannedItem> applySearch(const QList<ScannedItem> &items, const QString &query);
// The same over a listing view: its records that match, in its order;
// `folders`, when given, receives how many of them are folders.
ListingView applySearch(const ListingView &view, const QString &query, qsizetype *folders = nullptr);

} // namespace listing
