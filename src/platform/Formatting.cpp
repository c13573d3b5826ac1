#include "Formatting.h"

#include <QTimeZone>

#include <array>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace formatting {

namespace {

const QLocale &systemLocale()
{
    // Building the system locale is not free and its texts are needed once
    // per row of a listing.
    static const QLocale locale = QLocale::system();
    return locale;
}

// The locale's pieces of a byte count, as UTF-8.
struct ByteCountParts
{
    explicit ByteCountParts(const QLocale &locale)
        : negativeSign(locale.negativeSign().toUtf8())
        , decimalPoint(locale.decimalPoint().toUtf8())
        , russian(locale.language() == QLocale::Russian)
    {
    }

    // Room for the longest count: sign, 20 digits, point, fraction, unit.
    qsizetype maxSize() const { return negativeSign.size() + decimalPoint.size() + 40; }

    QByteArray negativeSign;
    QByteArray decimalPoint;
    bool russian;
};

char *writeDigits(char *out, quint64 value, int minDigits = 1)
{
    char digits[20];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n < minDigits)
        digits[n++] = '0';
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

char *writeBytes(char *out, QByteArrayView bytes)
{
    std::memcpy(out, bytes.data(), size_t(bytes.size()));
    return out + bytes.size();
}

// Writes the byte count's text to `out` (room for parts.maxSize() bytes) and
// returns the end. The one implementation behind both the text and the
// UTF-8 forms, so they cannot drift apart.
char *writeByteCount(char *out, qint64 bytes, const ByteCountParts &parts)
{
    const bool negative = bytes < 0;
    // Magnitude as unsigned, so that the minimum value does not overflow.
    const quint64 magnitude = negative ? quint64(0) - quint64(bytes) : quint64(bytes);
    if (negative)
        out = writeBytes(out, parts.negativeSign);

    if (magnitude < 1000) {
        out = writeDigits(out, magnitude);
        *out++ = ' ';
        return writeBytes(out, parts.russian ? QByteArrayView("байт")
                                             : (magnitude == 1 ? QByteArrayView("byte") : QByteArrayView("bytes")));
    }

    static constexpr std::array<const char *, 6> unitsEn = {"KB", "MB", "GB", "TB", "PB", "EB"};
    static constexpr std::array<const char *, 6> unitsRu = {"КБ", "МБ", "ГБ", "ТБ", "ПБ", "ЭБ"};

    // Unit k (0 = KB) shows 0, 1 or 2 fraction digits; rounding half up at
    // that precision may reach 1000 and then the next unit takes over.
    quint64 divisor = 1000; // 1000^(k+1)
    for (int k = 0; k < 6; ++k, divisor *= 1000) {
        const int digits = k == 0 ? 0 : (k == 1 ? 1 : 2);
        const quint64 pow10 = digits == 0 ? 1 : (digits == 1 ? 10 : 100);
        const quint64 step = divisor / pow10; // bytes per last shown digit
        quint64 scaled = magnitude / step;
        if ((magnitude % step) * 2 >= step)
            ++scaled;
        if (scaled >= 1000 * pow10 && k < 5)
            continue;

        const quint64 whole = scaled / pow10;
        quint64 frac = scaled % pow10;
        int fracDigits = digits;
        while (fracDigits > 0 && frac % 10 == 0) {
            frac /= 10;
            --fracDigits;
        }
        out = writeDigits(out, whole);
        if (fracDigits > 0) {
            out = writeBytes(out, parts.decimalPoint);
            out = writeDigits(out, frac, fracDigits);
        }
        *out++ = ' ';
        return writeBytes(out, parts.russian ? unitsRu[size_t(k)] : unitsEn[size_t(k)]);
    }
    Q_UNREACHABLE();
    return out;
}

} // namespace

QString missingMark()
{
    return QString(QChar(0x2014));
}

QString byteCount(qint64 bytes)
{
    return QString::fromUtf8(byteCountUtf8(bytes));
}

QString byteCount(qint64 bytes, const QLocale &locale)
{
    const ByteCountParts parts(locale);
    std::vector<char> buffer(size_t(parts.maxSize()));
    const char *end = writeByteCount(buffer.data(), bytes, parts);
    return QString::fromUtf8(buffer.data(), end - buffer.data());
}

QByteArrayView byteCountUtf8(qint64 bytes)
{
    struct Writer
    {
        ByteCountParts parts{systemLocale()};
        std::vector<char> buffer = std::vector<char>(size_t(parts.maxSize()));
    };
    thread_local Writer writer;
    const char *end = writeByteCount(writer.buffer.data(), bytes, writer.parts);
    return QByteArrayView(writer.buffer.data(), end - writer.buffer.data());
}

QString shortDateTime(const QDateTime &dateTime)
{
    return shortDateTime(dateTime, systemLocale());
}

QString shortDateTime(const QDateTime &dateTime, const QLocale &locale)
{
    return locale.toString(dateTime.toLocalTime(), QLocale::ShortFormat);
}

namespace {

// Formats a date-time as its date text, a space and its time text, each
// cached as UTF-8: a listing of a million rows has far fewer distinct days
// and seconds. Used only when a probe shows that the split gives exactly the
// locale's own text.
class DateTimeCache
{
public:
    explicit DateTimeCache(const QLocale &locale)
        : m_locale(locale)
        , m_dateFormat(locale.dateFormat(QLocale::ShortFormat))
        , m_timeFormat(locale.timeFormat(QLocale::ShortFormat))
    {
        m_usable = !m_timeFormat.contains(u'z') && !m_timeFormat.contains(u't')
            && !m_dateFormat.contains(u't') && probe();
    }

    const QLocale &locale() const { return m_locale; }

    QByteArrayView format(qint64 msSinceEpoch)
    {
        if (!m_usable) {
            m_whole = m_locale.toString(QDateTime::fromMSecsSinceEpoch(msSinceEpoch), QLocale::ShortFormat).toUtf8();
            return m_whole;
        }
        return split(msSinceEpoch);
    }

private:
    // Offset from UTC in force at a moment, with the span between the time
    // zone's transitions around it, so that one lookup serves every file of
    // that span. Asking QDateTime each time reads the zone file each time.
    struct Span
    {
        qint64 fromMs; // inclusive
        qint64 toMs;   // exclusive
        int offsetSeconds;
    };

    std::optional<int> cachedOffset(qint64 ms)
    {
        if (m_lastSpan && m_lastSpan->fromMs <= ms && ms < m_lastSpan->toMs)
            return m_lastSpan->offsetSeconds;
        auto it = m_spans.upper_bound(ms);
        if (it == m_spans.begin())
            return std::nullopt;
        --it;
        if (ms < it->second.toMs) {
            m_lastSpan = &it->second;
            return it->second.offsetSeconds;
        }
        return std::nullopt;
    }

    int offsetAt(qint64 ms)
    {
        if (const auto cached = cachedOffset(ms))
            return *cached;
        const int offset = QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc();
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        if (m_zone.isValid() && m_zone.offsetFromUtc(utc) == offset && m_spans.size() < 4096) {
            const auto before = m_zone.previousTransition(utc.addMSecs(1));
            const auto after = m_zone.nextTransition(utc);
            const qint64 from = before.atUtc.isValid() ? before.atUtc.toMSecsSinceEpoch()
                                                         : std::numeric_limits<qint64>::min();
            const qint64 to = after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch()
                                                      : std::numeric_limits<qint64>::max();
            if (from <= ms && ms < to)
                m_spans[from] = Span{from, to, offset};
        }
        return offset;
    }

    // Texts are kept in fixed slots side by side: the rows of a sorted
    // listing ask for days and seconds in random order, and a slot costs one
    // memory access where a hash node and its string cost several.
    static constexpr qsizetype kSlot = 32; // one length byte, then the text

    static QByteArrayView slotText(const char *slot)
    {
        return QByteArrayView(slot + 1, static_cast<unsigned char>(slot[0]));
    }

    // Fills `slot` with `text` when it fits; returns the text either way.
    QByteArrayView store(char *slot, const QByteArray &text)
    {
        if (text.size() > 0 && text.size() < kSlot) {
            slot[0] = char(text.size());
            std::memcpy(slot + 1, text.constData(), size_t(text.size()));
            return slotText(slot);
        }
        m_oversized = text;
        return m_oversized;
    }

    QByteArrayView dateText(qint64 julianDay)
    {
        // Days from 1900 to about 2170 get slots; others are rare enough to
        // be formatted every time.
        constexpr qint64 firstDay = 2415021; // 1900-01-01
        constexpr qint64 dayCount = 100000;
        const qint64 index = julianDay - firstDay;
        if (index < 0 || index >= dayCount) {
            m_oversized = m_locale.toString(QDate::fromJulianDay(julianDay), m_dateFormat).toUtf8();
            return m_oversized;
        }
        if (m_dates.empty())
            m_dates.resize(size_t(dayCount * kSlot));
        char *slot = m_dates.data() + index * kSlot;
        if (slot[0] != 0)
            return slotText(slot);
        return store(slot, m_locale.toString(QDate::fromJulianDay(julianDay), m_dateFormat).toUtf8());
    }

    QByteArrayView timeText(int second)
    {
        if (m_times.empty())
            m_times.resize(size_t(86400 * kSlot));
        char *slot = m_times.data() + qsizetype(second) * kSlot;
        if (slot[0] != 0)
            return slotText(slot);
        return store(slot, m_locale.toString(QTime::fromMSecsSinceStartOfDay(second * 1000), m_timeFormat).toUtf8());
    }

    QByteArrayView split(qint64 ms)
    {
        constexpr qint64 msPerDay = 86400000;
        const qint64 local = ms + qint64(offsetAt(ms)) * 1000;
        qint64 day = local / msPerDay;
        if (local % msPerDay < 0)
            --day;
        const int msOfDay = int(local - day * msPerDay);
        const qint64 julianDay = day + 2440588; // 1970-01-01

        const QByteArrayView date = dateText(julianDay);
        // A text that is not in a slot lives in m_oversized until the next
        // one, so the date is copied out before the time is looked up.
        const size_t dateSize = size_t(date.size());
        if (m_joined.size() < dateSize + 1)
            m_joined.resize(dateSize + 1);
        std::memcpy(m_joined.data(), date.data(), dateSize);
        m_joined[dateSize] = ' ';
        const QByteArrayView time = timeText(msOfDay / 1000);
        const size_t size = dateSize + 1 + size_t(time.size());
        if (m_joined.size() < size)
            m_joined.resize(size);
        std::memcpy(m_joined.data() + dateSize + 1, time.data(), size_t(time.size()));
        return QByteArrayView(m_joined.data(), qsizetype(size));
    }

    bool probe()
    {
        const QDateTime samples[] = {
            QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)),
            QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)),
            QDateTime(QDate(2031, 7, 15), QTime(12, 0)),
            QDateTime::currentDateTime(),
        };
        for (const QDateTime &dt : samples) {
            if (split(dt.toMSecsSinceEpoch()) != m_locale.toString(dt, QLocale::ShortFormat).toUtf8())
                return false;
        }
        return true;
    }

    QLocale m_locale;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    std::map<qint64, Span> m_spans;
    const Span *m_lastSpan = nullptr; // map nodes stay put
    QString m_dateFormat;
    QString m_timeFormat;
    std::vector<char> m_dates; // kSlot bytes per day, allocated on first use
    std::vector<char> m_times; // kSlot bytes per second of the day
    QByteArray m_oversized;
    std::vector<char> m_joined;
    QByteArray m_whole;
    bool m_usable = false;
};

DateTimeCache &cacheFor(const QLocale &locale)
{
    thread_local std::unique_ptr<DateTimeCache> cache;
    if (!cache || cache->locale() != locale)
        cache = std::make_unique<DateTimeCache>(locale);
    return *cache;
}

} // namespace

QString shortDateTime(const FileTime &time)
{
    return shortDateTime(time, systemLocale());
}

QString shortDateTime(const FileTime &time, const QLocale &locale)
{
    return QString::fromUtf8(cacheFor(locale).format(time.toMSecs()));
}

QByteArrayView shortDateTimeUtf8(const FileTime &time)
{
    return cacheFor(systemLocale()).format(time.toMSecs());
}

QString exportStamp(const QDateTime &localDateTime)
{
    return localDateTime.toLocalTime().toString(u"yyyyMMdd_HHmmss"_s);
}

} // namespace formatting
