#pragma once

// Turns a fuzzer's bytes into records and texts. Inputs are kept readable so
// that a seed or a crash can be written and read by hand: NUL separates the
// fields, and each record is one flag byte followed by its relative path.

#include "FileTime.h"
#include "ScannedItem.h"
#include "Text.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzzinput {

inline QList<QByteArrayView> fields(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView all(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<QByteArrayView> out;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = all.indexOf('\0', start);
        if (end < 0) {
            out.append(all.sliced(start));
            return out;
        }
        out.append(all.sliced(start, end - start));
        start = end + 1;
    }
}

// Flag byte, XOR 0x40 so that the common ones are letters ("@" a file, "A" a
// folder, "B" a hidden file, "D" no date, "H" outside the scanned folder, so
// that the relative path falls back to the full path); the high bits pick a
// size and a date, among them the far ends that both must survive.
inline ScannedItem item(QByteArrayView field)
{
    static const QByteArray base = QByteArrayLiteral("/base");
    const unsigned flags = field.isEmpty() ? 0 : static_cast<unsigned char>(field[0]) ^ 0x40;
    const QByteArrayView rel = field.isEmpty() ? field : field.sliced(1);
    QByteArray full = (flags & 8) ? QByteArrayLiteral("/elsewhere") : base;
    full += '/';
    full += rel;
    while (full.size() > 1 && full.endsWith('/'))
        full.chop(1);
    static const qint64 sizes[] = {0, 1, 999, 1000, 1023, 1024, 123456789, 1LL << 62};
    static const qint64 seconds[] = {0, -1, 1700000000, 10413792000 /* 2300 */, -2208988800 /* 1900 */,
                                     FileTime::kMaxSeconds, FileTime::kMinSeconds, 253402300799};
    const unsigned pick = flags >> 4;
    const std::optional<FileTime> time = (flags & 4)
        ? std::nullopt
        : FileTime::from(seconds[pick % 8], qint64(pick) * 123456789);
    return ScannedItem::fromScan(full, base, flags & 1, flags & 2, sizes[(pick / 2) % 8], time);
}

inline QString textOf(QByteArrayView utf8) { return text::fromUtf8(utf8); }

[[noreturn]] inline void fail(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "fuzz check failed: %s\n%s\n", what, qPrintable(detail));
    std::abort();
}

} // namespace fuzzinput
