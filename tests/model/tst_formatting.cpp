/*
 * Checks the texts made for sizes, dates and export stamps. Fixed tables cover the rounding and
 * units of sizes; dates are compared with what QLocale gives, since that text depends on locale
 * and time zone. initTestCase() must set the zone before dates are formatted, because their
 * offsets follow from it. The variants that return UTF-8 must equal the text for the system
 * locale.
 */
#include "Formatting.h"

#include <QRandomGenerator>
#include <QTest>

#include <ctime>

using namespace Qt::StringLiterals;

class TestFormatting : public QObject
{
    Q_OBJECT

private slots:
    // A zone with daylight saving time, so that the cached offsets are put
    // to the test on both sides of each change.
    void initTestCase()
    {
        qputenv("TZ", "Europe/Berlin");
        // The C library may keep a zone it read earlier; tzset() makes it read TZ again. The check
        // below shows that the change took hold: summer time in Berlin is UTC+2, or 7200 seconds.
        tzset();
        QCOMPARE(QDateTime(QDate(2024, 7, 1), QTime(12, 0)).offsetFromUtc(), 7200);
    }

    void byteCount_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");

        const QLocale en(QLocale::English, QLocale::UnitedStates);
        const QLocale ru(QLocale::Russian, QLocale::Russia);
        // Units step by 1000. KB are whole numbers, MB have one decimal, GB and above have two,
        // and trailing zeros are dropped.
        QTest::newRow("zero") << en << qint64(0) << u"0 bytes"_s;
        QTest::newRow("one") << en << qint64(1) << u"1 byte"_s;
        QTest::newRow("below a kilobyte") << en << qint64(999) << u"999 bytes"_s;
        QTest::newRow("one kilobyte") << en << qint64(1000) << u"1 KB"_s;
        QTest::newRow("KB rounds down") << en << qint64(1499) << u"1 KB"_s;
        QTest::newRow("KB rounds half up") << en << qint64(1500) << u"2 KB"_s;
        QTest::newRow("largest KB") << en << qint64(999499) << u"999 KB"_s;
        // The unit must suit the rounded value: 999.5 KB would round to 1000 KB, so it becomes 1
        // MB. In the same way 999.95 MB becomes 1 GB and 999.995 GB becomes 1 TB.
        QTest::newRow("999.5 KB moves up") << en << qint64(999500) << u"1 MB"_s;
        QTest::newRow("MB one digit") << en << qint64(1500000) << u"1.5 MB"_s;
        // 1.049999 rounds to 1.0 and loses its zero; one byte more makes 1.05, which rounds to
        // 1.1.
        QTest::newRow("MB zero digit dropped") << en << qint64(1049999) << u"1 MB"_s;
        QTest::newRow("MB half up") << en << qint64(1050000) << u"1.1 MB"_s;
        QTest::newRow("GB moves up from MB") << en << qint64(999950000) << u"1 GB"_s;
        QTest::newRow("GB two digits") << en << qint64(1234567890) << u"1.23 GB"_s;
        QTest::newRow("GB half up") << en << qint64(1235000000) << u"1.24 GB"_s;
        QTest::newRow("GB one digit left") << en << qint64(1500000000) << u"1.5 GB"_s;
        QTest::newRow("TB moves up from GB") << en << qint64(999995000000) << u"1 TB"_s;
        QTest::newRow("PB") << en << qint64(2500000000000000) << u"2.5 PB"_s;
        QTest::newRow("largest value") << en << std::numeric_limits<qint64>::max() << u"9.22 EB"_s;
        // Halves round away from zero here: -1.5 becomes -2, where rounding towards the larger
        // number would give -1.
        QTest::newRow("negative") << en << qint64(-1500) << u"-2 KB"_s;
        // The smallest qint64 has no positive counterpart in that type, so taking its size by
        // plain negation would overflow.
        QTest::newRow("smallest value") << en << std::numeric_limits<qint64>::min() << u"-9.22 EB"_s;

        // A Russian locale changes both the unit names and the decimal separator.
        QTest::newRow("ru zero") << ru << qint64(0) << u"0 байт"_s;
        QTest::newRow("ru one") << ru << qint64(1) << u"1 байт"_s;
        QTest::newRow("ru KB") << ru << qint64(1000) << u"1 КБ"_s;
        QTest::newRow("ru MB comma") << ru << qint64(1500000) << u"1,5 МБ"_s;
        QTest::newRow("ru GB") << ru << qint64(1234567890) << u"1,23 ГБ"_s;
        QTest::newRow("ru TB") << ru << qint64(2000000000000) << u"2 ТБ"_s;

        // Another locale's separator with English units.
        QTest::newRow("de separator") << QLocale(QLocale::German, QLocale::Germany) << qint64(1500000)
                                      << u"1,5 MB"_s;
    }

    void byteCount()
    {
        QFETCH(QLocale, locale);
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        QCOMPARE(formatting::byteCount(bytes, locale), expected);
        // The bytes for many rows are the same text in the system locale.
        QCOMPARE(formatting::byteCountUtf8(bytes), formatting::byteCount(bytes).toUtf8());
    }

    // The cached date path must give exactly the locale's own text, also
    // when locales alternate and times repeat.
    void shortDateTimeMatchesLocale()
    {
        // The last nanoseconds of a millisecond are cut, not rounded up.
        const auto nearEnd = [](qint64 ms) {
            // The result is dereferenced unchecked, so times outside the span of FileTime must not
            // join the lists below. Adding 999999 ns to a whole millisecond stays just short of
            // the next one.
            FileTime time = *FileTime::fromMSecs(ms);
            time.nanoseconds += 999999;
            return time;
        };
        const QList<QLocale> locales = {QLocale(QLocale::English, QLocale::UnitedStates),
                                        QLocale(QLocale::Russian, QLocale::Russia),
                                        QLocale(QLocale::German, QLocale::Germany),
                                        QLocale::system()};
        // The fixed seed gives the same times on each run, so a failure can be repeated.
        QRandomGenerator rng(42);
        // -1 lies just before the epoch, where dividing towards zero would give second 0 instead
        // of -1. The value listed twice asks for the same time twice in a row.
        QList<qint64> times = {0, -1, -86400000LL * 400 + 1234, 1700000000000LL, 1700000000000LL,
                               4102444799999LL,
                               // Beyond what nanoseconds in 64 bits reach, up to the ends of the span.
                               10413792000000LL, 15000000000000LL, -2208988800000LL,
                               -62135596800000LL, 253402300800000LL, FileTime::kMaxSeconds * 1000 + 999,
                               FileTime::kMinSeconds * 1000};
        for (int i = 0; i < 200; ++i)
            times.append(qint64(rng.bounded(4000000000.0)) * 1000 + rng.bounded(1000));
        // Around the 2024 spring and autumn changes, minute by minute.
        for (qint64 base : {1711846800000LL, 1729990800000LL}) {
            // 181 minutes around each change. In spring the local clock jumps from 01:59 to 03:00
            // at m = 0; in autumn it goes from 02:59 back to 02:00, so one local hour occurs
            // twice.
            for (qint64 m = -90; m <= 90; ++m)
                times.append(base + m * 60000);
        }

        // The second round starts with whatever the first left cached, after the locales have
        // taken turns.
        for (int round = 0; round < 2; ++round) {
            for (const QLocale &locale : locales) {
                for (qint64 ms : times) {
                    const QDateTime dt = QDateTime::fromMSecsSinceEpoch(ms);
                    const QString expected = locale.toString(dt, QLocale::ShortFormat);
                    QCOMPARE(formatting::shortDateTime(nearEnd(ms), locale), expected);
                    QCOMPARE(formatting::shortDateTime(dt, locale), expected);
                }
            }
            // The UTF-8 variant takes no locale, so its reference is the system locale alone.
            for (qint64 ms : times) {
                QCOMPARE(formatting::shortDateTimeUtf8(nearEnd(ms)),
                         QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(ms), QLocale::ShortFormat).toUtf8());
            }
        }
    }

    void exportStamp()
    {
        // Single digits are padded to two, which keeps the stamp's length fixed and lets stamps
        // sort by time.
        QCOMPARE(formatting::exportStamp(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))),
                 u"20240102_030405"_s);
        // Milliseconds are cut: rounding 59.999 seconds up would move the stamp into the year
        // 2000.
        QCOMPARE(formatting::exportStamp(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999))),
                 u"19991231_235959"_s);
    }

    void missingMark()
    {
        // A single em dash; the call takes neither language nor locale.
        QCOMPARE(formatting::missingMark(), u"\u2014"_s);
    }
};

QTEST_APPLESS_MAIN(TestFormatting)
#include "tst_formatting.moc"
