// The catalogues built into the program: plural forms in both languages, a
// language asked directly whatever catalogue the window has installed, and
// counts beyond int.

#include "Formats.h"
#include "Messages.h"
#include "Translations.h"

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>

using namespace Qt::StringLiterals;

// Checks the text the program builds in English and Russian, comparing whole strings so that a
// wrong plural form fails as surely as a wrong number. Most calls name their language and need no
// translator installed. One slot installs the Russian catalogue on the application object that the
// slots share, and takes it out again before it ends.
class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void pluralForms_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("ru");
        QTest::newRow("0") << qint64(0) << u"0 folders could not be read"_s << u"Не удалось прочитать 0 папок"_s;
        QTest::newRow("1") << qint64(1) << u"1 folder could not be read"_s << u"Не удалось прочитать 1 папку"_s;
        QTest::newRow("2") << qint64(2) << u"2 folders could not be read"_s << u"Не удалось прочитать 2 папки"_s;
        QTest::newRow("5") << qint64(5) << u"5 folders could not be read"_s << u"Не удалось прочитать 5 папок"_s;
        QTest::newRow("11") << qint64(11) << u"11 folders could not be read"_s << u"Не удалось прочитать 11 папок"_s;
        // Russian picks the form by the last digits: 21 ends in 1 and takes the singular, while 11
        // and 112 end in 11 and 12 and take the same form as 5.
        QTest::newRow("21") << qint64(21) << u"21 folders could not be read"_s << u"Не удалось прочитать 21 папку"_s;
        QTest::newRow("112") << qint64(112) << u"112 folders could not be read"_s << u"Не удалось прочитать 112 папок"_s;
        // Cut to 32 bits this count would be 705032727, which ends in 7 and needs "папок"; the
        // full number ends in 23 and needs "папки".
        QTest::newRow("past int") << qint64(5'000'000'023) << u"5000000023 folders could not be read"_s
                                  << u"Не удалось прочитать 5000000023 папки"_s;
    }

    void pluralForms()
    {
        QFETCH(qint64, count);
        QFETCH(QString, en);
        QFETCH(QString, ru);
        QCOMPARE(messages::foldersNotRead(AppLanguage::en, count), en);
        QCOMPARE(messages::foldersNotRead(AppLanguage::ru, count), ru);
    }

    void countsInFiles()
    {
        QCOMPARE(formats::countsText(1, 1, AppLanguage::en), u"1 folder, 1 file"_s);
        QCOMPARE(formats::countsText(3, 22, AppLanguage::ru), u"3 папки, 22 файла"_s);
        // Each count picks its own form: 14 takes the "many" form, 101 the singular.
        QCOMPARE(formats::countsText(14, 101, AppLanguage::ru), u"14 папок, 101 файл"_s);
    }

    // Files and messages made for a language do not follow the catalogue
    // the window installed, and the other way round.
    void directAndInstalledAreApart()
    {
        QVERIFY(QCoreApplication::installTranslator(i18n::catalogue(AppLanguage::ru)));
        QCOMPARE(title(SortOrder::size), u"По размеру"_s);
        QCOMPARE(title(SortOrder::size, AppLanguage::en), u"Size"_s);
        QCOMPARE(messages::scanError(AppLanguage::en, u"x"_s), u"Scan error: x"_s);
        // Removal succeeds only for a translator that is installed, so catalogue() has to return
        // the same object as before.
        QVERIFY(QCoreApplication::removeTranslator(i18n::catalogue(AppLanguage::ru)));
        QCOMPARE(title(SortOrder::size), u"Size"_s);
        QCOMPARE(title(SortOrder::size, AppLanguage::ru), u"По размеру"_s);
    }

    // Every language the build has is a case, named by its code.
    void languagesOfTheBuild()
    {
        QCOMPARE(i18n::languageCodes().mid(0, 2), (QStringList{u"en"_s, u"ru"_s}));
        const QList<AppLanguage> languages = allCases<AppLanguage>();
        QCOMPARE(languages.size(), i18n::languageCodes().size());
        for (AppLanguage language : languages) {
            QVERIFY(!i18n::catalogue(language)->isEmpty());
            // The enum's integer value is the index into the code list, so both must keep one
            // order.
            QCOMPARE(fromRaw<AppLanguage>(i18n::languageCodes().at(int(language)).toUpper()), language);
        }
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
