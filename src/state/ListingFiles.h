#pragma once

// What the window names the files it saves: the proposed name and the save
// dialog's filter.

#include "Enums.h"
#include "FolderPath.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace listingfiles {

// "<folder>_list_<yyyyMMdd_HHmmss><extension>" ("_tree_" for the tree), the
// time stamp taken from `now`; "Folder" without a folder or for the root.
QString exportName(const std::optional<FolderPath> &folder, ExportFormat format,
                   const QDateTime &now = QDateTime::currentDateTime());

// What a comparison's differences are saved as:
// "<folder>_changes_<yyyyMMdd_HHmmss><extension>".
QString changesName(const std::optional<FolderPath> &folder, ExportFormat format,
                    const QDateTime &now = QDateTime::currentDateTime());

// The save dialog's name filter (in `lang`) and default suffix (no dot).
struct DialogKind
{
    QString filter;
    QString suffix;
};
DialogKind dialogKind(ExportFormat format, AppLanguage lang);

// The same for the listing's printed pages: "<folder>_list_<stamp>.pdf" and
// the PDF files' filter.
QString pdfName(const std::optional<FolderPath> &folder, const QDateTime &now = QDateTime::currentDateTime());
DialogKind pdfDialogKind(AppLanguage lang);

} // namespace listingfiles
