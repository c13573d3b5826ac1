#pragma once

// Listings of records that a test made itself, through the pipeline every
// front end uses: the scan they form, its listing for a set of options, and
// the folder totals that listing counts.

#include "ListingPipeline.h"
#include "Scan.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <optional>
#include <vector>

// `records` as a whole-tree scan of `folder`; `leftOut`, when given, as its
// .gitignore decisions.
inline std::shared_ptr<const Scan> scanOf(QList<ScannedItem> records, QByteArray folder = {},
                                          std::optional<std::vector<bool>> leftOut = std::nullopt)
{
    ScanResult walked;
    walked.items = std::move(records);
    std::optional<Scan::Ignores> ignores;
    if (leftOut)
        ignores = Scan::Ignores{std::move(*leftOut), {}};
    return std::make_shared<const Scan>(std::move(folder), ScanDepth::recursive, 0, std::move(walked),
                                        std::move(ignores));
}

inline ListingOptions optionsWith(VisibilityFilter visibility, const QList<ExclusionItem> &rules, bool gitignore)
{
    ListingOptions options;
    options.visibility = visibility;
    options.patterns = ListingOptions::enabledPatterns(rules);
    options.gitignore = gitignore;
    return options;
}

// The folder totals of `records` under the visibility, the enabled rules and
// the records `leftOut` flags.
inline ScanTotals totalsOf(const QList<ScannedItem> &records, VisibilityFilter visibility,
                           const QList<ExclusionItem> &rules, const std::vector<bool> &leftOut = {})
{
    const ListingSnapshot listing =
        ListingPipeline::run(scanOf(records, {}, leftOut), optionsWith(visibility, rules, true));
    return listing.totals();
}
