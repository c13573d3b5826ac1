#include "Enums.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Expected texts for one case. The rows of AppLanguage leave en and ru unset, since no titles are
// checked for it.
struct Row
{
    QString raw;
    QString en;
    QString ru;
};

// Raw values in declaration order, exact-text parsing both ways, and (when
// the enumeration has them) titles in both languages.
template <typename E>
void checkTable(const QList<Row> &rows)
{
    const QList<E> cases = allCases<E>();
    // Must come before the loop, which indexes cases by row. A failed QCOMPARE returns from this
    // function only, so tables() still goes on to the next enumeration.
    QCOMPARE(cases.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const E value = cases[i];
        QCOMPARE(rawValue(value), rows[i].raw);
        QCOMPARE(id(value), rows[i].raw);
        QCOMPARE(fromRaw<E>(rows[i].raw), std::optional<E>(value));
        // The branch is discarded at compile time for AppLanguage, so this template needs no
        // title() that accepts it.
        if constexpr (!std::is_same_v<E, AppLanguage>) {
            QCOMPARE(title(value, AppLanguage::en), rows[i].en);
            QCOMPARE(title(value, AppLanguage::ru), rows[i].ru);
        }
    }
}

} // namespace

class TestEnums : public QObject
{
    Q_OBJECT

private slots:
    void tables()
    {
        checkTable<AppLanguage>({{u"EN"_s, {}, {}}, {u"RU"_s, {}, {}}});
        checkTable<ItemTypeFilter>({{u"all"_s, u"All"_s, u"Все"_s},
                                    {u"filesOnly"_s, u"Files"_s, u"Файлы"_s},
                                    {u"foldersOnly"_s, u"Folders"_s, u"Папки"_s}});
        checkTable<PathMode>({{u"nameOnly"_s, u"Name"_s, u"Имя"_s},
                              {u"fullPath"_s, u"Full Path"_s, u"Полный путь"_s}});
        checkTable<ExtensionMode>({{u"withExt"_s, u"With ext"_s, u"С расш."_s},
                                   {u"withoutExt"_s, u"No ext"_s, u"Без расш."_s}});
        // "all" is also a raw value of ItemTypeFilter, with another title. The type given to
        // fromRaw() keeps the two apart.
        checkTable<VisibilityFilter>({{u"visibleOnly"_s, u"Visible only"_s, u"Только видимые"_s},
                                      {u"all"_s, u"All (incl. hidden)"_s, u"Все (вкл. скрытые)"_s},
                                      {u"hiddenOnly"_s, u"Hidden only"_s, u"Только скрытые"_s}});
        checkTable<ScanDepth>({{u"shallow"_s, u"1st level"_s, u"1-й уровень"_s},
                               {u"recursive"_s, u"Recursive"_s, u"Рекурсивно"_s}});
        checkTable<SortOrder>({{u"foldersFirst"_s, u"Folders first"_s, u"Сначала папки"_s},
                               {u"alphabetical"_s, u"Alphabetical"_s, u"По алфавиту"_s},
                               {u"size"_s, u"Size"_s, u"По размеру"_s},
                               {u"date"_s, u"Date modified"_s, u"По дате"_s}});
        checkTable<PreviewMode>({{u"text"_s, u"Text"_s, u"Текст"_s},
                                 {u"table"_s, u"Table"_s, u"Таблица"_s},
                                 {u"tree"_s, u"Tree"_s, u"Дерево"_s}});
    }

    void exportFormat()
    {
        // quarvo-list's --format words and the saved files' extensions.
        const QList<ExportFormat> all{ExportFormat::txt,  ExportFormat::csv,      ExportFormat::tree,
                                      ExportFormat::json, ExportFormat::markdown, ExportFormat::html};
        QCOMPARE(allCases<ExportFormat>(), all);
        const QStringList words{u"txt"_s, u"csv"_s, u"tree"_s, u"json"_s, u"markdown"_s, u"html"_s};
        const QStringList extensions{u".txt"_s, u".csv"_s, u".txt"_s, u".json"_s, u".md"_s, u".html"_s};
        for (qsizetype i = 0; i < all.size(); ++i) {
            QCOMPARE(rawValue(all[i]), words[i]);
            QCOMPARE(fromRaw<ExportFormat>(words[i]), all[i]);
            QCOMPARE(fileExtension(all[i]), extensions[i]);
        }
        QCOMPARE(fromRaw<ExportFormat>(u"TXT"), std::nullopt);
    }

    // Only the exact raw text names a case.
    void fromRawRejectsOtherTexts()
    {
        // The texts differ from real ones in small ways: other case, a trailing space, a longer
        // word that begins with "withExt", and the title "All" in place of the raw "all".
        QCOMPARE(fromRaw<AppLanguage>(u"en"), std::nullopt);
        QCOMPARE(fromRaw<AppLanguage>(u"ru"), std::nullopt);
        QCOMPARE(fromRaw<AppLanguage>(u"EN "), std::nullopt);
        QCOMPARE(fromRaw<ExtensionMode>(u"withExtension"), std::nullopt);
        QCOMPARE(fromRaw<ItemTypeFilter>(u"All"), std::nullopt);
        QCOMPARE(fromRaw<SortOrder>(u""), std::nullopt);
    }
};

QTEST_APPLESS_MAIN(TestEnums)
#include "tst_enums.moc"
