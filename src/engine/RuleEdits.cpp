/*
 * Edits a list of exclusion rules in place, switching them on and off, adding them from typed text
 * or taking out custom ones; every edit but the one that sets all rules returns whether the list
 * changed.
 */
#include "Listing.h"

#include "Messages.h"
#include "Text.h"

using namespace Qt::StringLiterals;

namespace listing {

bool toggleExclusion(QList<ExclusionItem> &rules, const QString &id)
{
    for (ExclusionItem &rule : rules) {
        if (rule.id() == id) {
            rule.isEnabled = !rule.isEnabled;
            return true;
        }
    }
    return false;
}

void setAllExclusions(QList<ExclusionItem> &rules, bool enabled)
{
    for (ExclusionItem &rule : rules)
        rule.isEnabled = enabled;
}

bool addCustomExclusions(QList<ExclusionItem> &rules, const QString &input)
{
    bool changed = false;
    qsizetype start = 0;
    const qsizetype n = input.size();
    // An empty slice at n is valid, and the last part sets start to n + 1, which ends the loop.
    // "a;;b" (n = 4) gives "a", an empty part that is skipped, and "b".
    while (start <= n) {
        qsizetype end = start;
        while (end < n && input[end] != u',' && input[end] != u';' && input[end] != u'\n')
            ++end;
        const QString part = text::trimmed(QStringView(input).sliced(start, end - start));
        start = end + 1;
        if (part.isEmpty())
            continue;

        // Over the current list, so that a pattern repeated later in the
        // same input finds the row its first mention added.
        auto existing = std::find_if(rules.begin(), rules.end(), [&part](const ExclusionItem &rule) {
            return text::equalsIgnoringCase(rule.pattern, part);
        });
        if (existing == rules.end()) {
            rules.append(ExclusionItem(part, true, true, messages::customDescEn(part),
                                       messages::customDescRu(part)));
            changed = true;
        } else if (!existing->isEnabled) {
            // Typing a pattern that is listed but off turns its row on; one already on counts as
            // no change.
            existing->isEnabled = true;
            changed = true;
        }
    }
    return changed;
}

bool removeCustomExclusion(QList<ExclusionItem> &rules, const QString &pattern)
{
    // Compared exactly, case included; a row with this pattern that is not custom stays.
    return rules.removeIf([&pattern](const ExclusionItem &rule) {
        return rule.isCustom && rule.pattern == pattern;
    }) > 0;
}

} // namespace listing
