#include "Formatting.h"

#include <QHash>
#include <QTimeZone>

#include <array>
#include <limits>
#include <map>
#include <optional>
#include <memory>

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

bool isRussian(const QLocale &locale)
{
    return locale.language() == QLocale::Russian;
}

} // namespace

QString missingMark()
{
    return QString(QChar(0x2014));
}

QString byteCount(qint64 bytes)
{
    return byteCount(bytes, systemLocale());
}

QString byteCount(qint64 bytes, const QLocale &locale)
{
    const bool ru = isRussian(locale);
    const bool negative = bytes < 0;
    // Magnitude as unsigned, so that the minimum value does not overflow.
    const quint64 magnitude = negative ? quint64(0) - quint64(bytes) : quint64(bytes);
    const QString sign = negative ? QString(locale.negativeSign()) : QString();

    if (magnitude < 1000) {
        const QString unit = ru ? u"байт"_s : (magnitude == 1 ? u"byte"_s : u"bytes"_s);
        return sign + QString::number(magnitude) + u' ' + unit;
    }

    static const std::array<QString, 6> unitsEn = {u"KB"_s, u"MB"_s, u"GB"_s, u"TB"_s, u"PB"_s, u"EB"_s};
    static const std::array<QString, 6> unitsRu = {u"КБ"_s, u"МБ"_s, u"ГБ"_s, u"ТБ"_s, u"ПБ"_s, u"ЭБ"_s};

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
        QString out = sign + QString::number(whole);
        if (fracDigits > 0) {
            out += locale.decimalPoint();
            out += QString::number(frac).rightJustified(fracDigits, u'0');
        }
        out += u' ';
        out += ru ? unitsRu[size_t(k)] : unitsEn[size_t(k)];
        return out;
    }
    Q_UNREACHABLE();
    return QString();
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
// cached: a listing of a million rows has far fewer distinct days and
// minutes. Used only when a probe shows that the split gives exactly the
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

    QString format(qint64 msSinceEpoch)
    {
        if (!m_usable)
            return m_locale.toString(QDateTime::fromMSecsSinceEpoch(msSinceEpoch), QLocale::ShortFormat);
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

    std::optional<int> cachedOffset(qint64 ms) const
    {
        auto it = m_spans.upper_bound(ms);
        if (it == m_spans.begin())
            return std::nullopt;
        --it;
        if (ms < it->second.toMs)
            return it->second.offsetSeconds;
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

    QString split(qint64 ms)
    {
        constexpr qint64 msPerDay = 86400000;
        const qint64 local = ms + qint64(offsetAt(ms)) * 1000;
        qint64 day = local / msPerDay;
        if (local % msPerDay < 0)
            --day;
        const int msOfDay = int(local - day * msPerDay);
        const qint64 julianDay = day + 2440588; // 1970-01-01

        if (m_dates.size() > 100000)
            m_dates.clear();
        auto d = m_dates.constFind(julianDay);
        if (d == m_dates.cend())
            d = m_dates.insert(julianDay, m_locale.toString(QDate::fromJulianDay(julianDay), m_dateFormat));
        const int second = msOfDay / 1000;
        auto t = m_times.constFind(second);
        if (t == m_times.cend())
            t = m_times.insert(second, m_locale.toString(QTime::fromMSecsSinceStartOfDay(second * 1000), m_timeFormat));
        QString out;
        out.reserve(d->size() + 1 + t->size());
        out += *d;
        out += u' ';
        out += *t;
        return out;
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
            if (split(dt.toMSecsSinceEpoch()) != m_locale.toString(dt, QLocale::ShortFormat))
                return false;
        }
        return true;
    }

    QLocale m_locale;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    std::map<qint64, Span> m_spans;
    QString m_dateFormat;
    QString m_timeFormat;
    QHash<qint64, QString> m_dates;
    QHash<int, QString> m_times;
    bool m_usable = false;
};

qint64 msFromNs(qint64 ns)
{
    qint64 ms = ns / 1000000;
    if (ns % 1000000 < 0)
        --ms;
    return ms;
}

} // namespace

QString shortDateTimeFromNs(qint64 nsSinceEpoch)
{
    return shortDateTimeFromNs(nsSinceEpoch, systemLocale());
}

QString shortDateTimeFromNs(qint64 nsSinceEpoch, const QLocale &locale)
{
    thread_local std::unique_ptr<DateTimeCache> cache;
    if (!cache || cache->locale() != locale)
        cache = std::make_unique<DateTimeCache>(locale);
    return cache->format(msFromNs(nsSinceEpoch));
}

QString exportStamp(const QDateTime &localDateTime)
{
    return localDateTime.toLocalTime().toString(u"yyyyMMdd_HHmmss"_s);
}

} // namespace formatting
