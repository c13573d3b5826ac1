/*
 * Picks the description an exclusion rule shows and hashes the same five fields that equality
 * compares, so equal rules hash alike.
 */
#include "ExclusionItem.h"

#include <QHashFunctions>

QString ExclusionItem::localizedDesc(AppLanguage lang) const
{
    const QString &desc = lang == AppLanguage::en ? descEn : descRu;
    return desc.isEmpty() ? pattern : desc;
}

size_t qHash(const ExclusionItem &item, size_t seed) noexcept
{
    // A new field joins the defaulted comparison by itself, but has to be added here by hand.
    QtPrivate::QHashCombine combine;
    seed = combine(seed, item.pattern);
    seed = combine(seed, item.isEnabled);
    seed = combine(seed, item.isCustom);
    seed = combine(seed, item.descEn);
    seed = combine(seed, item.descRu);
    return seed;
}
