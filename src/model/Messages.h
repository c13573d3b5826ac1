#pragma once

// The system's own user-visible messages that more than one front end shows
// (the window's error line and feedback, quarvo-list's standard error).
// Their texts in every language are translations (Translations.h); the
// variable parts are put into them, never translated.

#include "Enums.h"
#include "Files.h"

#include <QString>

namespace messages {

QString notAFolder(AppLanguage lang, const QString &name);      // "Specified path is not a folder: NAME"
QString scanError(AppLanguage lang, const QString &description); // "Scan error: ..."
QString saveFailed(AppLanguage lang, const QString &description); // "Failed to save file: ..."
// The same for a failed atomic write: the system's description, or the link
// that was not followed.
QString saveFailed(AppLanguage lang, const files::WriteResult &result);
QString noDownloadsFolder(AppLanguage lang);                     // "Could not locate Downloads folder"
QString copied(AppLanguage lang, qsizetype count);               // "Copied to clipboard (N items)"
QString savedToDownloads(AppLanguage lang, const QString &fileName);
QString savedAs(AppLanguage lang, const QString &fileName);

// Why an entry could not be read, for an errno value: the usual reasons in
// either language, anything rarer in the system's own words.
QString readFailureReason(AppLanguage lang, int error);
// quarvo-list's line for one unreadable entry: "quarvo-list: cannot read 'PATH': REASON".
QString cannotRead(AppLanguage lang, const QString &path, const QString &reason);
// The window's notice after a scan: "1 folder could not be read", "N folders ...".
QString foldersNotRead(AppLanguage lang, qsizetype count);
// Why the rules of an ignore file, or of a whole repository, were left out of
// a --gitignore decision.
enum class IgnoreSkip {
    notRegularFile,    // a FIFO, device, socket or folder: reading it could block or never end
    tooLarge,          // over ignoreFileSizeLimit
    unreadable,        // could not be opened or read (an errno value tells why)
    foreignRepository, // its .git belongs to another user, as git's ownership check refuses
};
// The largest ignore or git configuration file read, in bytes (8 MiB).
inline constexpr qint64 ignoreFileSizeLimit = qint64(8) << 20;
// One skipped ignore file or repository, e.g. "Ignore file not read, it is
// not a regular file: PATH".
QString ignoreSkipped(AppLanguage lang, IgnoreSkip why, const QString &path, int error = 0);
// The window's notice for them: "N ignore files or repositories were not obeyed".
QString ignoreSkippedNotice(AppLanguage lang, qsizetype count);
// Said from the moment a scan is stopped until the next one starts.
QString scanStopped(AppLanguage lang); // "Scan stopped — the listing is incomplete"

// Said of a pattern that holds "/": "pattern 'docs/*.pdf' contains '/' and
// matches nothing; patterns match names".
QString patternMatchesNothing(AppLanguage lang, const QString &pattern);

} // namespace messages
