#include "FileScanner.h"
#include "Exclusions.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Reduces rules to their patterns in row order, so one comparison covers both which rows exist and
// where they stand.
QStringList patterns(const QList<ExclusionItem> &rules)
{
    QStringList out;
    for (const ExclusionItem &rule : rules)
        out.append(rule.pattern);
    return out;
}

ExclusionItem custom(const QString &pattern, bool enabled = true)
{
    return ExclusionItem(pattern, enabled, true);
}

} // namespace

class TestRules : public QObject
{
    Q_OBJECT

private slots:
    void defaultTable()
    {
        const QList<ExclusionItem> &rules = exclusions::defaultExclusions();
        const QList<QStringList> expected = {
            {u"Icon?"_s, u"Folder custom icon file (Icon\\r)"_s, u"Служебный файл иконки папки (Icon\\r)"_s},
            {u".DS_Store"_s, u"Finder desktop metadata"_s, u"Служебный файл метаданных Finder"_s},
            {u".localized"_s, u"macOS folder localization"_s, u"Системный файл локализации macOS"_s},
            {u".git"_s, u"Git version control directory"_s, u"Каталог системы контроля версий Git"_s},
            {u".gitignore"_s, u"Git ignore rules"_s, u"Файл исключений Git"_s},
            {u".env"_s, u"Environment variables file"_s, u"Файл переменных окружения"_s},
            {u".obsidian"_s, u"Obsidian vault settings"_s, u"Папка настроек Obsidian"_s},
            {u"node_modules"_s, u"Node.js package directory"_s, u"Модули Node.js"_s},
            {u"__pycache__"_s, u"Python bytecode cache"_s, u"Кэш байт-кода Python"_s},
            {u".vscode"_s, u"VS Code workspace settings"_s, u"Настройки Visual Studio Code"_s},
            {u".idea"_s, u"JetBrains project settings"_s, u"Настройки JetBrains IDE"_s},
            {u".Trash"_s, u"macOS Trash folder"_s, u"Корзина macOS"_s},
        };
        QCOMPARE(rules.size(), expected.size());
        for (qsizetype i = 0; i < rules.size(); ++i) {
            QCOMPARE(rules[i].pattern, expected[i][0]);
            QCOMPARE(rules[i].localizedDesc(AppLanguage::en), expected[i][1]);
            QCOMPARE(rules[i].localizedDesc(AppLanguage::ru), expected[i][2]);
            QVERIFY(!rules[i].isEnabled);
            QVERIFY(!rules[i].isCustom);
        }
        QCOMPARE(rules[0].pattern.size(), 5);
        QCOMPARE(rules[0].localizedDesc(AppLanguage::en).count(u'\r'), 0); // backslash and r, not a carriage return
        QCOMPARE(rules[7].localizedDesc(AppLanguage::ru), u"Модули Node.js"_s);
        QCOMPARE(rules[7].localizedDesc(AppLanguage::en), u"Node.js package directory"_s);
        QCOMPARE(&exclusions::defaultExclusions(), &rules);

        // A custom rule is described by its pattern; a rule without a
        // description is its pattern.
        QCOMPARE(custom(u"*.log"_s).localizedDesc(AppLanguage::en), u"Custom: *.log"_s);
        QCOMPARE(custom(u"*.log"_s).localizedDesc(AppLanguage::ru), u"Исключение: *.log"_s);
        QCOMPARE(custom(u"%1 %2"_s).localizedDesc(AppLanguage::en), u"Custom: %1 %2"_s);
        const ExclusionItem undescribed(u"p"_s, false, false);
        QCOMPARE(undescribed.localizedDesc(AppLanguage::ru), u"p"_s);
    }

    void addSplitsAndTrims()
    {
        QList<ExclusionItem> rules = exclusions::defaultExclusions();
        QVERIFY(exclusions::addCustomExclusions(rules, u"build, dist;cache\nlogs"_s));
        QCOMPARE(rules.size(), 16);
        QCOMPARE(rules.mid(12), (QList<ExclusionItem>{custom(u"build"_s), custom(u"dist"_s),
                                                      custom(u"cache"_s), custom(u"logs"_s)}));
        QCOMPARE(rules.mid(0, 12), exclusions::defaultExclusions());
    }

    void add_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QStringList>("added");

        // The first spelling wins: "Tmp" becomes a row, and "TMP" then finds that row enabled and
        // adds nothing.
        QTest::newRow("same pattern twice, other case") << u"Tmp,TMP"_s << true << QStringList{u"Tmp"_s};
        QTest::newRow("separators and spaces only") << u" , ;\n ; "_s << false << QStringList{};
        // Only the LF splits here. The CR left at the end of "a" goes with the trimming, and the
        // empty piece after the last LF is ignored.
        QTest::newRow("CR LF lines") << u"a\r\nb\r\n"_s << true << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("CR alone does not separate") << u"a\rb"_s << true << QStringList{u"a\rb"_s};
        QTest::newRow("enabled built-in in other case") << u".GIT"_s << false << QStringList{};
        // A change without a new row: the matching rule is switched back on, so the result is true
        // though nothing is added.
        QTest::newRow("disabled built-in in other case") << u"NODE_MODULES"_s << true << QStringList{};
        QTest::newRow("existing enabled custom") << u"mine"_s << false << QStringList{};
        QTest::newRow("disabled custom") << u"Off"_s << true << QStringList{};
        QTest::newRow("any text is a pattern") << u" src/build "_s << true << QStringList{u"src/build"_s};
        // The list holds this name as e plus U+0301. Case and composition must both be evened out
        // for the comparison, or a second row for the same name would appear.
        QTest::newRow("composed finds decomposed") << u"CAFÉ.TXT"_s << false << QStringList{};
        QTest::newRow("decomposed finds composed") << u"е\u0308лка"_s << false << QStringList{};
        // Both spellings count as one pattern, but the stored one keeps the decomposed form in
        // which it was entered.
        QTest::newRow("decomposed twice in one input")
            << u"Noe\u0308l;NOËL"_s << true << QStringList{u"Noe\u0308l"_s};
        QTest::newRow("accent still counts") << u"cafe.txt"_s << true << QStringList{u"cafe.txt"_s};
    }

    void add()
    {
        QFETCH(QString, input);
        QFETCH(bool, changed);
        QFETCH(QStringList, added);

        QList<ExclusionItem> rules = exclusions::defaultExclusions();
        rules[3].isEnabled = true; // .git
        rules.append(custom(u"mine"_s));
        rules.append(custom(u"off"_s, false));
        rules.append(custom(u"cafe\u0301.txt"_s));
        rules.append(custom(u"Ёлка"_s));
        const QList<ExclusionItem> before = rules;

        QCOMPARE(exclusions::addCustomExclusions(rules, input), changed);
        QCOMPARE(patterns(rules), patterns(before) + added);
        for (qsizetype i = before.size(); i < rules.size(); ++i)
            QCOMPARE(rules[i], custom(added[i - before.size()]));
        if (!changed)
            QCOMPARE(rules, before);
        // Re-enabling keeps the row where it is and as it was.
        if (input == u"NODE_MODULES"_s) {
            QVERIFY(rules[7].isEnabled);
            QVERIFY(!rules[7].isCustom);
            QCOMPARE(rules[7].pattern, u"node_modules"_s);
        }
        if (input == u"Off"_s)
            QVERIFY(rules[before.size() - 3].isEnabled);
    }

    void toggleSetRemove()
    {
        QList<ExclusionItem> rules = exclusions::defaultExclusions();
        rules.append(custom(u"Build"_s));

        QVERIFY(!exclusions::toggleExclusion(rules, u".ds_store"_s)); // case counts
        QCOMPARE(rules.mid(0, 12), exclusions::defaultExclusions());
        QVERIFY(exclusions::toggleExclusion(rules, u".DS_Store"_s));
        QVERIFY(rules[1].isEnabled);
        QVERIFY(exclusions::toggleExclusion(rules, u"Build"_s));
        QVERIFY(!rules[12].isEnabled);

        exclusions::setAllExclusions(rules, true);
        QVERIFY(std::all_of(rules.begin(), rules.end(), [](const ExclusionItem &r) { return r.isEnabled; }));
        exclusions::setAllExclusions(rules, false);
        QVERIFY(std::none_of(rules.begin(), rules.end(), [](const ExclusionItem &r) { return r.isEnabled; }));

        const QList<ExclusionItem> before = rules;
        QVERIFY(!exclusions::removeCustomExclusion(rules, u".git"_s));   // built-in
        QVERIFY(!exclusions::removeCustomExclusion(rules, u"build"_s));  // other case
        QVERIFY(!exclusions::removeCustomExclusion(rules, u"nothing"_s));
        QCOMPARE(rules, before);
        QVERIFY(exclusions::removeCustomExclusion(rules, u"Build"_s));
        QCOMPARE(rules, exclusions::defaultExclusions());
    }
};

QTEST_APPLESS_MAIN(TestRules)
#include "tst_rules.moc"
