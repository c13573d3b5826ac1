#include "Messages.h"

#include <cerrno>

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

QString saveFailed(AppLanguage lang, const files::WriteResult &result)
{
    if (result.refusedLink.isEmpty())
        return saveFailed(lang, result.errorString);
    return saveFailed(lang, pick(lang, u"Refused to follow another user's link in a shared folder: "_s,
                                 u"Отказано в переходе по ссылке другого пользователя в общей папке: "_s)
                                + result.refusedLink);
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

QString readFailureReason(AppLanguage lang, int error)
{
    switch (error) {
    case EACCES:
        return pick(lang, u"Permission denied"_s, u"Отказано в доступе"_s);
    case EPERM:
        return pick(lang, u"Operation not permitted"_s, u"Операция не позволена"_s);
    case ENOENT:
        return pick(lang, u"No such file or directory"_s, u"Нет такого файла или каталога"_s);
    case ENOTDIR:
        return pick(lang, u"Not a directory"_s, u"Не является каталогом"_s);
    case ELOOP:
        return pick(lang, u"Too many levels of symbolic links"_s,
                    u"Слишком много уровней символических ссылок"_s);
    case EIO:
        return pick(lang, u"Input/output error"_s, u"Ошибка ввода-вывода"_s);
    case ENAMETOOLONG:
        return pick(lang, u"File name too long"_s, u"Слишком длинное имя файла"_s);
    case EMFILE:
    case ENFILE:
        return pick(lang, u"Too many open files"_s, u"Слишком много открытых файлов"_s);
    case ENOMEM:
        return pick(lang, u"Cannot allocate memory"_s, u"Недостаточно памяти"_s);
    case ESTALE:
        return pick(lang, u"Stale file handle"_s, u"Устаревший дескриптор файла"_s);
    default:
        return qt_error_string(error);
    }
}

QString cannotRead(AppLanguage lang, const QString &path, const QString &reason)
{
    return pick(lang, u"quarvo-list: cannot read '"_s, u"quarvo-list: не удалось прочитать '"_s) + path
           + u"': "_s + reason;
}

QString foldersNotRead(AppLanguage lang, qsizetype count)
{
    const QString n = QString::number(count);
    return lang == AppLanguage::en ? n + u" folders could not be read"_s
                                   : u"Не удалось прочитать папок: "_s + n;
}

QString ignoreSkipped(AppLanguage lang, IgnoreSkip why, const QString &path, int error)
{
    switch (why) {
    case IgnoreSkip::notRegularFile:
        return pick(lang, u"Ignore file not read, it is not a regular file: "_s,
                    u"Файл исключений не прочитан, это не обычный файл: "_s)
               + path;
    case IgnoreSkip::tooLarge:
        return pick(lang, u"Ignore file not read, it is larger than 8 MiB: "_s,
                    u"Файл исключений не прочитан, он больше 8 МиБ: "_s)
               + path;
    case IgnoreSkip::unreadable:
        return pick(lang, u"Ignore file not read: "_s, u"Файл исключений не прочитан: "_s) + path + u": "_s
               + readFailureReason(lang, error);
    case IgnoreSkip::foreignRepository:
        return pick(lang,
                    u"Repository not obeyed, it belongs to another user (git's safe.directory setting can allow it): "_s,
                    u"Репозиторий не учтён, он принадлежит другому пользователю (его разрешает настройка git safe.directory): "_s)
               + path;
    }
    return path;
}

QString ignoreSkippedNotice(AppLanguage lang, qsizetype count)
{
    const QString n = QString::number(count);
    return lang == AppLanguage::en ? n + u" ignore files or repositories were not obeyed"_s
                                   : u"Не учтено файлов исключений или репозиториев: "_s + n;
}

QString scanStopped(AppLanguage lang)
{
    return pick(lang, u"Scan stopped — the listing is incomplete"_s,
                u"Сканирование остановлено — список неполный"_s);
}

QString patternMatchesNothing(AppLanguage lang, const QString &pattern)
{
    return pick(lang, u"pattern '%1' contains '/' and matches nothing; patterns match names"_s,
                u"шаблон '%1' содержит '/' и ни с чем не совпадает; шаблоны сравниваются с именами"_s)
        .arg(pattern);
}

QString customDescEn(const QString &pattern) { return u"Custom: "_s + pattern; }
QString customDescRu(const QString &pattern) { return u"Исключение: "_s + pattern; }

} // namespace messages
