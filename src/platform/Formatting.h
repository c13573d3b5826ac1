#pragma once

// Display texts for sizes and dates. Both follow the system locale, never the
// interface language; the locale parameter exists so that callers (and tests)
// can pin one.

#include "FileTime.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace formatting {

// The missing-value mark: a folder's size, a missing date, an empty extension.
QString missingMark();

// A byte count in decimal units, in the form a file manager shows:
// "0 bytes", "1 byte", "999 bytes", "1 KB", "1.5 MB", "1.23 GB".
QString byteCount(qint64 bytes);
QString byteCount(qint64 bytes, const QLocale &locale);

// Short date and short time of a local date-time.
QString shortDateTime(const QDateTime &dateTime);
QString shortDateTime(const QDateTime &dateTime, const QLocale &locale);

// The same for a file's time stamp. Tuned for the million-row case: date
// and time parts are cached.
QString shortDateTime(const FileTime &time);
QString shortDateTime(const FileTime &time, const QLocale &locale);

// The same texts as UTF-8 bytes, in the system locale, for writers of many
// rows: no text is built per call. The view stays valid until the next call
// of the same function on the same thread.
QByteArrayView byteCountUtf8(qint64 bytes);
QByteArrayView shortDateTimeUtf8(const FileTime &time);

// "yyyyMMdd_HHmmss" of a local date-time, for export file names.
QString exportStamp(const QDateTime &localDateTime);

} // namespace formatting
