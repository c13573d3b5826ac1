#pragma once

// One exclusion rule. Its identity is its pattern text.

#include "Enums.h"

#include <QString>

struct ExclusionItem
{
    QString pattern;
    bool isEnabled = false;
    bool isCustom = false;
    // What the rule is for, in English: the source of its translations. A
    // custom rule has none; its description is made from its pattern.
    QString description;

    ExclusionItem() = default;
    ExclusionItem(QString pattern, bool isEnabled, bool isCustom, QString description = {})
        : pattern(std::move(pattern)), isEnabled(isEnabled), isCustom(isCustom), description(std::move(description))
    {
    }

    const QString &id() const { return pattern; }

    // Patterns are matched against names, which never hold "/": a pattern
    // that does names a path, and matches nothing.
    bool holdsSlash() const { return pattern.contains(u'/'); }

    // The description in the language ("Custom: PATTERN" for a custom rule);
    // the pattern when there is none.
    QString localizedDesc(AppLanguage lang) const;
    // The same in the language whose catalogue is installed (the window's).
    QString localizedDesc() const;

    friend bool operator==(const ExclusionItem &, const ExclusionItem &) = default;
    friend size_t qHash(const ExclusionItem &item, size_t seed) noexcept;
};
