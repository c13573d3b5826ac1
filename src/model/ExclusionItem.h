#pragma once

// One exclusion rule. Its identity is its pattern text.

#include "Enums.h"

#include <QString>

struct ExclusionItem
{
    QString pattern;
    bool isEnabled = false;
    bool isCustom = false;
    QString descEn;
    QString descRu;

    ExclusionItem() = default;
    ExclusionItem(QString pattern, bool isEnabled, bool isCustom, QString descEn, QString descRu)
        : pattern(std::move(pattern)), isEnabled(isEnabled), isCustom(isCustom),
          descEn(std::move(descEn)), descRu(std::move(descRu))
    {
    }

    const QString &id() const { return pattern; }

    // Patterns are matched against names, which never hold "/": a pattern
    // that does names a path, and matches nothing.
    bool holdsSlash() const { return pattern.contains(u'/'); }

    // The description in the language; the pattern when that one is empty.
    QString localizedDesc(AppLanguage lang) const;

    friend bool operator==(const ExclusionItem &, const ExclusionItem &) = default;
    friend size_t qHash(const ExclusionItem &item, size_t seed) noexcept;
};
