#pragma once

// Everything that decides what a listing of a scan holds and how it is
// written, as one value: the window's options panel, search field and
// language, or quarvo-list's command line. A listing made twice with equal
// options is the same listing.

#include "Enums.h"
#include "ExclusionItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct ListingOptions
{
    // Which records are listed, and in which order.
    ItemTypeFilter itemType = ItemTypeFilter::all;
    VisibilityFilter visibility = VisibilityFilter::visibleOnly;
    QStringList patterns;   // the enabled exclusion rules' patterns, in rule order
    bool gitignore = false; // leave out what the scan's .gitignore decisions flag
    SortOrder sortOrder = SortOrder::foldersFirst;
    QString query;          // the search as typed; trimmed where it is applied
    // When set, only the records it flags (one flag per record of the scan)
    // are listed, applied with the item type: a comparison's rows. Two
    // options are equal only with the same flags object.
    std::shared_ptr<const std::vector<bool>> only;

    // How each record is written.
    PathMode pathMode = PathMode::nameOnly;
    ExtensionMode extensionMode = ExtensionMode::withExtension;
    // quarvo-list's --path-mode relativePath: the text's lines are paths
    // below the scanned folder, whatever pathMode says. The window offers
    // only PathMode's two cases and never sets it.
    bool relativePaths = false;
    AppLanguage language = AppLanguage::en; // the words of the CSV table and the other formats
    bool folderTotals = false; // tree and Markdown: each folder's totals after its name
    bool markdownTree = false; // Markdown: the tree in a fenced block instead of the table

    static QStringList enabledPatterns(const QList<ExclusionItem> &rules)
    {
        QStringList patterns;
        for (const ExclusionItem &rule : rules) {
            if (rule.isEnabled)
                patterns.append(rule.pattern);
        }
        return patterns;
    }

    friend bool operator==(const ListingOptions &, const ListingOptions &) = default;
};
