#pragma once

// What the window writes when a listing is copied or saved: the file's
// proposed name, the save dialog's filter and the .TXT / .CSV bytes.

#include "Enums.h"
#include "Formats.h"
#include "ListingView.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include "FolderPath.h"

#include <optional>

namespace listingfiles {

// "<folder>_list_<yyyyMMdd_HHmmss><extension>", the time stamp taken from
// `now`; "Folder" without a folder or for the root.
QString exportName(const std::optional<FolderPath> &folder, const QString &extension,
                   const QDateTime &now = QDateTime::currentDateTime());

// The save dialog's name filter (in `lang`) and default suffix (no dot).
struct DialogKind
{
    QString filter;
    QString suffix;
};
DialogKind dialogKind(ListingFormat format, AppLanguage lang);

// The .TXT or .CSV bytes of `items`.
QByteArray contents(ExportFormat format, const ListingView &items, PathMode pathMode,
                    ExtensionMode extensionMode, AppLanguage lang);

} // namespace listingfiles
