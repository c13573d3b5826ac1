#pragma once

// The program's texts in every interface language. The code holds the
// English source texts; each other language, and the plural forms of English
// itself, lives in translations/quarvo_<code>.ts, which the build compiles
// into the program.
//
// The window installs the catalogue of its language, so that tr() and
// QCoreApplication::translate() follow its language switch. What is made for
// a language chosen on its own (a CSV file's words, quarvo-list's --lang, a
// message the state keeps) asks that language's catalogue directly through
// in(language).translate(...), which lupdate reads like
// QCoreApplication::translate().

#include "Enums.h"

#include <QString>
#include <QStringList>

class QTranslator;

namespace i18n {

class Texts
{
public:
    explicit Texts(AppLanguage language);

    // The translation of `source` in `context`, or `source` itself when there
    // is none. With a count, `n` picks the plural form and takes the place
    // of "%n", in plain digits.
    QString translate(const char *context, const char *source, const char *disambiguation = nullptr,
                      qint64 n = -1) const;

private:
    const QTranslator *m_catalogue;
};

inline Texts in(AppLanguage language)
{
    return Texts(language);
}

// The codes of the languages built in ("en", "ru", ...), English first: the
// order of AppLanguage's cases.
const QStringList &languageCodes();

// The catalogue of a language, loaded once from the program's resources and
// kept to the end; English's holds only plural forms.
QTranslator *catalogue(AppLanguage language);

} // namespace i18n
