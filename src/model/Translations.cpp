#include "Translations.h"

#include <QCoreApplication>
#include <QTranslator>

#include <climits>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace i18n {

namespace {

// Plural forms depend on the last digits only (a hundred's worth is enough
// for every language Qt knows); a count past int's range keeps them.
int pluralCount(qint64 n)
{
    if (n >= 0 && n <= INT_MAX)
        return int(n);
    return n < 0 ? -1 : int(1000000 + n % 1000000);
}

QString withCount(QString text, qint64 n)
{
    if (n >= 0)
        text.replace(u"%n"_s, QString::number(n));
    return text;
}

} // namespace

const QStringList &languageCodes()
{
    // The build's list of translations, in its order.
    static const QStringList codes = QStringLiteral(QUARVO_LANGUAGES).split(u',');
    return codes;
}

QTranslator *catalogue(AppLanguage language)
{
    // Made once for all threads and never deleted: files are written on
    // workers, and the window's installed catalogue must outlive every widget.
    // The list itself is never destroyed either, so that the catalogues stay
    // reachable to the end, as they are.
    static const std::vector<QTranslator *> &catalogues = *new std::vector<QTranslator *>([] {
        std::vector<QTranslator *> all;
        for (const QString &code : languageCodes()) {
            auto *catalogue = new QTranslator;
            if (!catalogue->load(u":/i18n/quarvo_"_s + code + u".qm"_s))
                qWarning("quarvo: the %s translations are missing from the program", qPrintable(code));
            if (QCoreApplication *app = QCoreApplication::instance())
                catalogue->moveToThread(app->thread());
            all.push_back(catalogue);
        }
        return all;
    }());
    const auto index = std::size_t(language);
    return catalogues.at(index < catalogues.size() ? index : 0);
}

Texts::Texts(AppLanguage language) : m_catalogue(catalogue(language)) {}

QString Texts::translate(const char *context, const char *source, const char *disambiguation, qint64 n) const
{
    QString text = m_catalogue->translate(context, source, disambiguation, pluralCount(n));
    if (text.isEmpty())
        text = QString::fromUtf8(source);
    return withCount(std::move(text), n);
}

} // namespace i18n
