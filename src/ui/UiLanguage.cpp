#include "UiLanguage.h"

#include "Translations.h"

#include <QCoreApplication>
#include <QTranslator>

namespace uilanguage {

namespace {

AppLanguage &current()
{
    static AppLanguage language = AppLanguage::en;
    return language;
}

bool &everInstalled()
{
    static bool installed = false;
    return installed;
}

} // namespace

void install(AppLanguage language)
{
    if (everInstalled() && language == current())
        return;
    // The new one first: English's catalogue holds the plural forms, so
    // there is never a moment without one.
    QCoreApplication::installTranslator(i18n::catalogue(language));
    if (everInstalled() && language != current())
        QCoreApplication::removeTranslator(i18n::catalogue(current()));
    current() = language;
    everInstalled() = true;
}

AppLanguage installed()
{
    return current();
}

} // namespace uilanguage
