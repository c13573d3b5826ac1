/*
 * Gives the description shown for an exclusion rule, and its hash. The two localizedDesc overloads
 * share one template and differ only in the lookup they hand it.
 */
#include "ExclusionItem.h"

#include "Translations.h"

#include <QCoreApplication>
#include <QHashFunctions>

namespace {

// The built-in rules' descriptions are translated in this context.
constexpr const char *context = "ExclusionRules";
constexpr const char *customDescription = QT_TRANSLATE_NOOP("ExclusionRules", "Custom: %1");

template <typename Say>
QString describe(const ExclusionItem &rule, Say say)
{
    // The pattern goes in after the lookup, which needs the constant English text as its key:
    // *.log becomes "Custom: *.log".
    if (rule.isCustom && rule.description.isEmpty())
        return say(customDescription).arg(rule.pattern);
    if (rule.description.isEmpty())
        return rule.pattern;
    return say(rule.description.toUtf8().constData());
}

} // namespace

QString ExclusionItem::localizedDesc(AppLanguage lang) const
{
    const i18n::Texts texts = i18n::in(lang);
    return describe(*this, [&texts](const char *source) { return texts.translate(context, source); });
}

QString ExclusionItem::localizedDesc() const
{
    return describe(*this, [](const char *source) { return QCoreApplication::translate(context, source); });
}

size_t qHash(const ExclusionItem &item, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    // These are the same four fields that operator== compares, so equal rules hash alike; a new
    // field needs adding here.
    seed = combine(seed, item.pattern);
    seed = combine(seed, item.isEnabled);
    seed = combine(seed, item.isCustom);
    seed = combine(seed, item.description);
    return seed;
}
