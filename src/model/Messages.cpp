/*
 * Builds finished message texts for a given language. Each function looks up a constant English
 * source text and then puts the variable parts into the translated result, so the source text is
 * the lookup key and changing it loses its translations. The texts are marked where they stand so
 * that Qt's translation tools can collect them. Rare read errors bypass the lookup and take the
 * system's wording.
 */
#include "Messages.h"

#include "Translations.h"

#include <cerrno>

using namespace Qt::StringLiterals;

namespace messages {

namespace {

// Looks a text up in the one context shared by all messages here, which must match the context in
// the marking macros. The default n of -1 means that no number is involved, so no plural form is
// chosen.
QString say(AppLanguage lang, const char *source, qint64 n = -1)
{
    return i18n::in(lang).translate("Messages", source, nullptr, n);
}

} // namespace

QString notAFolder(AppLanguage lang, const QString &name)
{
    return say(lang, QT_TRANSLATE_NOOP("Messages", "Specified path is not a folder: %1")).arg(name);
}

QString scanError(AppLanguage lang, const QString &description)
{
    return say(lang, QT_TRANSLATE_NOOP("Messages", "Scan error: %1")).arg(description);
}

QString saveFailed(AppLanguage lang, const QString &description)
{
    return say(lang, QT_TRANSLATE_NOOP("Messages", "Failed to save file: %1")).arg(description);
}

QString saveFailed(AppLanguage lang, const files::WriteResult &result)
{
    // An empty refusedLink means an ordinary write error. Otherwise the refusal is translated
    // first and then becomes the description inside "Failed to save file: ...".
    if (result.refusedLink.isEmpty())
        return saveFailed(lang, result.errorString);
    return saveFailed(lang, say(lang, QT_TRANSLATE_NOOP("Messages",
                                                        "Refused to follow another user's link in a shared folder: %1"))
                                .arg(result.refusedLink));
}

QString noDownloadsFolder(AppLanguage lang)
{
    return say(lang, QT_TRANSLATE_NOOP("Messages", "Could not locate Downloads folder"));
}

QString copied(AppLanguage lang, qsizetype count)
{
    // The same word after every number, in every language.
    return say(lang, QT_TRANSLATE_NOOP("Messages", "Copied to clipboard (%1 items)")).arg(count);
}

QString savedToDownloads(AppLanguage lang, const QString &fileName)
{
    return say(lang, QT_TRANSLATE_NOOP("Messages", "Saved to Downloads: %1")).arg(fileName);
}

QString savedAs(AppLanguage lang, const QString &fileName)
{
    return say(lang, QT_TRANSLATE_NOOP("Messages", "Saved: %1")).arg(fileName);
}

QString readFailureReason(AppLanguage lang, int error)
{
    switch (error) {
    case EACCES:
        return say(lang, QT_TRANSLATE_NOOP("Messages", "Permission denied"));
    case EPERM:
        return say(lang, QT_TRANSLATE_NOOP("Messages", "Operation not permitted"));
    case ENOENT:
        return say(lang, QT_TRANSLATE_NOOP("Messages", "No such file or directory"));
    case ENOTDIR:
        return say(lang, QT_TRANSLATE_NOOP("Messages", "Not a directory"));
    case ELOOP:
        return say(lang, QT_TRANSLATE_NOOP("Messages", "Too many levels of symbolic links"));
    case EIO:
        return say(lang, QT_TRANSLATE_NOOP("Messages", "Input/output error"));
    case ENAMETOOLONG:
        return say(lang, QT_TRANSLATE_NOOP("Messages", "File name too long"));
    // The limit of one process and that of the whole system read the same to the user.
    case EMFILE:
    case ENFILE:
        return say(lang, QT_TRANSLATE_NOOP("Messages", "Too many open files"));
    case ENOMEM:
        return say(lang, QT_TRANSLATE_NOOP("Messages", "Cannot allocate memory"));
    case ESTALE:
        return say(lang, QT_TRANSLATE_NOOP("Messages", "Stale file handle"));
    default:
        // This text comes from the system, so it need not be in the requested language.
        return qt_error_string(error);
    }
}

QString cannotRead(AppLanguage lang, const QString &path, const QString &reason)
{
    // Both values go in with one arg call. With two chained calls, a path that itself contains
    // "%2" would have the reason put into it.
    return say(lang, QT_TRANSLATE_NOOP("Messages", "quarvo-list: cannot read '%1': %2")).arg(path, reason);
}

QString foldersNotRead(AppLanguage lang, qsizetype count)
{
    // Passing the count as n selects the plural form and fills in %n, so no arg call follows.
    return say(lang, QT_TRANSLATE_N_NOOP("Messages", "%n folder(s) could not be read"), count);
}

QString ignoreSkipped(AppLanguage lang, IgnoreSkip why, const QString &path, int error)
{
    switch (why) {
    case IgnoreSkip::notRegularFile:
        return say(lang, QT_TRANSLATE_NOOP("Messages", "Ignore file not read, it is not a regular file: %1")).arg(path);
    case IgnoreSkip::tooLarge:
        return say(lang, QT_TRANSLATE_NOOP("Messages", "Ignore file not read, it is larger than 8 MiB: %1")).arg(path);
    // The only case that uses the errno value; the others can leave it at its default of 0.
    case IgnoreSkip::unreadable:
        return say(lang, QT_TRANSLATE_NOOP("Messages", "Ignore file not read: %1: %2"))
            .arg(path, readFailureReason(lang, error));
    case IgnoreSkip::foreignRepository:
        return say(lang, QT_TRANSLATE_NOOP("Messages", "Repository not obeyed, it belongs to another user "
                                                       "(git's safe.directory setting can allow it): %1"))
            .arg(path);
    }
    // Reached only by a value outside the enumeration, as each named case returns above.
    return path;
}

QString ignoreSkippedNotice(AppLanguage lang, qsizetype count)
{
    return say(lang, QT_TRANSLATE_N_NOOP("Messages", "%n ignore file(s) or repositories were not obeyed"), count);
}

QString scanStopped(AppLanguage lang)
{
    return say(lang, QT_TRANSLATE_NOOP("Messages", "Scan stopped — the listing is incomplete"));
}

QString patternMatchesNothing(AppLanguage lang, const QString &pattern)
{
    return say(lang, QT_TRANSLATE_NOOP("Messages", "pattern '%1' contains '/' and matches nothing; patterns match names"))
        .arg(pattern);
}

} // namespace messages
