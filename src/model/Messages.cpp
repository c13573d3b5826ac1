#include "Messages.h"

using namespace Qt::StringLiterals;

namespace messages {

QString notAFolder(AppLanguage lang, const QString &name)
{
    return pick(lang, u"Specified path is not a folder: "_s, u"Указанный путь не является папкой: "_s) + name;
}

QString scanError(AppLanguage lang, const QString &description)
{
    return pick(lang, u"Scan error: "_s, u"Ошибка сканирования: "_s) + description;
}

QString saveFailed(AppLanguage lang, const QString &description)
{
    return pick(lang, u"Failed to save file: "_s, u"Не удалось сохранить файл: "_s) + description;
}

QString noDownloadsFolder(AppLanguage lang)
{
    return pick(lang, u"Could not locate Downloads folder"_s, u"Не удалось найти папку Загрузки"_s);
}

QString copied(AppLanguage lang, qsizetype count)
{
    const QString n = QString::number(count);
    return lang == AppLanguage::en ? u"Copied to clipboard ("_s + n + u" items)"_s
                                   : u"Скопировано в буфер ("_s + n + u" эл.)"_s;
}

QString savedToDownloads(AppLanguage lang, const QString &fileName)
{
    return pick(lang, u"Saved to Downloads: "_s, u"Сохранено в Downloads: "_s) + fileName;
}

QString savedAs(AppLanguage lang, const QString &fileName)
{
    return pick(lang, u"Saved: "_s, u"Сохранено: "_s) + fileName;
}

QString customDescEn(const QString &pattern) { return u"Custom: "_s + pattern; }
QString customDescRu(const QString &pattern) { return u"Исключение: "_s + pattern; }

} // namespace messages
