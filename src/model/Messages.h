#pragma once

// The system's own user-visible messages that more than one front end shows
// (the window's error line and feedback, quarvo-list's standard error).
// Variable parts are appended to the chosen text, never translated.

#include "Enums.h"

#include <QString>

namespace messages {

QString notAFolder(AppLanguage lang, const QString &name);      // "Specified path is not a folder: NAME"
QString scanError(AppLanguage lang, const QString &description); // "Scan error: ..."
QString saveFailed(AppLanguage lang, const QString &description); // "Failed to save file: ..."
QString noDownloadsFolder(AppLanguage lang);                     // "Could not locate Downloads folder"
QString copied(AppLanguage lang, qsizetype count);               // "Copied to clipboard (N items)"
QString savedToDownloads(AppLanguage lang, const QString &fileName);
QString savedAs(AppLanguage lang, const QString &fileName);

// Descriptions of a custom rule made from a typed pattern.
QString customDescEn(const QString &pattern); // "Custom: PATTERN"
QString customDescRu(const QString &pattern); // "Исключение: PATTERN"

} // namespace messages
