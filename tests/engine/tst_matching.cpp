/*
 * Checks whether an exclusion pattern matches a scanned item. A table of single cases goes through
 * two routes, exclusions::matches and a CompiledPattern built from the same text, and both must
 * give the expected answer. A second test crosses a list of items with a list of patterns and
 * takes exclusions::matches as the reference. Against it stand compiled patterns that share one
 * MatchSubject per item, and then the records left by listing::filterAndSort under a single rule.
 */
#include "FileScanner.h"
#include "Exclusions.h"
#include "FilterSort.h"
#include "PatternMatcher.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// rel is the path below the scanned folder "/root", as raw bytes; a path
// starting with "/" is taken as a full path outside the scanned folder.
ScannedItem makeItem(const QByteArray &rel, bool isDirectory)
{
    const QByteArray full = rel.startsWith('/') ? rel : "/root/" + rel;
    // Size 1 and a missing time are the same for all records here, so answers can differ only
    // through the path and the folder flag.
    return ScannedItem::fromScan(full, "/root", isDirectory, false, 1, std::nullopt);
}

} // namespace

// Qt Test runs the private slots as tests; a slot whose name ends in _data only supplies rows for
// the slot named before the suffix. The class holds no state, so the tests do not depend on their
// order.
class TestMatching : public QObject
{
    Q_OBJECT

private slots:
    void matches_data()
    {
        // The values streamed into a row must follow this column order, and the names and types
        // must be the ones that matches() fetches.
        QTest::addColumn<QByteArray>("rel");
        QTest::addColumn<bool>("isDirectory");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("expected");

        QTest::newRow("exact folder name") << "node_modules"_ba << true << u"node_modules"_s << true;
        // A pattern is tried on the folders above an item too, so a rule for "node_modules" also
        // covers what lies inside it.
        QTest::newRow("inside named folder") << "node_modules/lib/index.js"_ba << false << u"node_modules"_s << true;
        QTest::newRow("name case ignored") << ".ds_store"_ba << false << u".DS_Store"_s << true;
        QTest::newRow("dot exact") << ".env"_ba << false << u".env"_s << true;
        // A pattern with a leading dot also matches as the end of a name: "prod.env" ends in
        // ".env", while "environment.txt" does not.
        QTest::newRow("dot suffix") << "prod.env"_ba << false << u".env"_s << true;
        QTest::newRow("dot extension case") << "x.ENV"_ba << false << u".env"_s << true;
        QTest::newRow("dot suffix of ancestor") << "config.env/settings.json"_ba << false << u".env"_s << true;
        QTest::newRow("dot pattern not inside") << "environment.txt"_ba << false << u".env"_s << false;
        QTest::newRow("dot suffix of folder") << "Notes.old"_ba << true << u".old"_s << true;
        // A pattern without a dot is compared with a file's extension as well as with whole names,
        // so "log" finds both "server.log" and a folder "log".
        QTest::newRow("bare extension") << "server.log"_ba << false << u"log"_s << true;
        QTest::newRow("bare extension case") << "old.LOG"_ba << false << u"log"_s << true;
        QTest::newRow("bare name folder") << "log"_ba << true << u"log"_s << true;
        QTest::newRow("inside bare name folder") << "log/today.txt"_ba << false << u"log"_s << true;
        // Folders have no extension here, so "log" leaves the folder "backup.log" alone, while
        // ".old" above still matches a folder by the end of its name.
        QTest::newRow("folder extension is none") << "backup.log"_ba << true << u"log"_s << false;
        QTest::newRow("dotted pattern is no bare extension") << "a.tar.gz"_ba << false << u"tar.gz"_s << false;
        QTest::newRow("star") << "a.tmp"_ba << false << u"*.tmp"_s << true;
        QTest::newRow("star case") << "A.TMP"_ba << false << u"*.tmp"_s << true;
        QTest::newRow("star ancestor") << "cache.tmp/data.bin"_ba << false << u"*.tmp"_s << true;
        // The wildcard has to cover the name to its end: "*.tmp" fails on "a.tmp.bak" because
        // ".bak" is left over.
        QTest::newRow("star whole name") << "a.tmp.bak"_ba << false << u"*.tmp"_s << false;
        QTest::newRow("trimmed pattern") << ".git"_ba << true << u" .git "_s << true;
        QTest::newRow("trimmed pattern, inside") << "repo/.git/config"_ba << false << u"\t.git\n"_s << true;
        // Nothing remains of this pattern after trimming, and an empty pattern matches nothing,
        // even though this name contains a space.
        QTest::newRow("spaces only") << "a b"_ba << false << u"   "_s << false;
        QTest::newRow("empty") << "a"_ba << false << u""_s << false;
        QTest::newRow("single dot") << "a.txt"_ba << false << u"."_s << false;
        QTest::newRow("single dot, hidden") << ".hidden"_ba << false << u"."_s << false;
        // Patterns are compared with one path component at a time, and no component contains a
        // slash, so "src/build" matches neither the folder itself nor a file in it.
        QTest::newRow("slash pattern, folder") << "src/build"_ba << true << u"src/build"_s << false;
        QTest::newRow("slash pattern, inside") << "src/build/x.o"_ba << false << u"src/build"_s << false;
        // The name is "Icon" plus a carriage return, five characters, and the question mark stands
        // for the last one.
        QTest::newRow("icon file") << "Icon\r"_ba << false << u"Icon?"_s << true;
        // The doubled backslash makes this pattern end in a backslash and the letter r, two
        // characters, which must still match the real carriage return in the name.
        QTest::newRow("icon file, escaped pattern") << "Icon\r"_ba << false << u"Icon\\r"_s << true;
        QTest::newRow("icon in subfolder") << "sub/Icon\r"_ba << false << u"Icon?"_s << true;
        QTest::newRow("icon pattern, wildcard folder") << "Icons"_ba << true << u"Icon?"_s << true;
        QTest::newRow("icon pattern, inside folder") << "Icons/a.png"_ba << false << u"Icon?"_s << true;
        QTest::newRow("icon pattern, short") << "Icon"_ba << false << u"Icon?"_s << false;
        QTest::newRow("icon pattern, other prefix") << "MyIcon\r"_ba << false << u"Icon?"_s << false;
        QTest::newRow("escaped icon is no wildcard") << "Icons"_ba << true << u"Icon\\r"_s << false;
        QTest::newRow("wildcard ignores diacritics") << "CAFÉ"_ba << false << u"caf?"_s << true;
        QTest::newRow("wildcard plain") << "cafe"_ba << false << u"caf?"_s << true;
        // Outside wildcards the accent counts: "café" equals "CAFÉ" apart from case, but the next
        // row shows that it does not equal "cafe".
        QTest::newRow("accent kept by name test") << "CAFÉ"_ba << false << u"café"_s << true;
        QTest::newRow("accent not dropped by name test") << "cafe"_ba << false << u"café"_s << false;
        // The name spells its accented letter as e plus U+0301 and the pattern uses one code
        // point. Both spellings must compare equal, whichever side has which.
        QTest::newRow("decomposed name, composed pattern") << "cafe\u0301.txt"_ba << false << u"CAFÉ.TXT"_s << true;
        QTest::newRow("composed name, decomposed pattern") << "Café.txt"_ba << false << u"cafe\u0301.txt"_s << true;
        QTest::newRow("decomposed dot suffix") << "menu.cafe\u0301"_ba << false << u".CAFÉ"_s << true;
        QTest::newRow("decomposed bare extension") << "menu.cafe\u0301"_ba << false << u"café"_s << true;
        QTest::newRow("decomposed ancestor") << "Noe\u0308l/list.txt"_ba << false << u"noël"_s << true;
        QTest::newRow("decomposed Cyrillic") << "е\u0308лка"_ba << true << u"Ёлка"_s << true;
        QTest::newRow("suffix inside a composed letter") << "cafe\u0301"_ba << false << u".e"_s << false;
        QTest::newRow("Cyrillic ancestor") << "Отчёты/январь.txt"_ba << false << u"отчёты"_s << true;
        QTest::newRow("Kelvin sign lower-cases to k") << "keep"_ba << false << u"\u212Aeep"_s << true;
        QTest::newRow("outside base: every component")
            << "/other/secret/a.txt"_ba << false << u"other"_s << true;
        QTest::newRow("invalid UTF-8 name, extension")
            << "caf\xE9.log"_ba << false << u"log"_s << true;
        // The lone byte E9 is not valid UTF-8, yet it has to count as one character for the
        // question mark.
        QTest::newRow("invalid UTF-8 ancestor")
            << "caf\xE9/x.txt"_ba << false << u"caf?"_s << true;
    }

    void matches()
    {
        QFETCH(QByteArray, rel);
        QFETCH(bool, isDirectory);
        QFETCH(QString, pattern);
        QFETCH(bool, expected);

        const ScannedItem item = makeItem(rel, isDirectory);
        QCOMPARE(exclusions::matches(item, pattern), expected);
        // This overload takes the item itself; the next test uses the one that takes a prepared
        // subject.
        QCOMPARE(engine_detail::CompiledPattern(pattern).matches(item), expected);
    }

    // The per-pass form must agree with the step-by-step test on every pair,
    // with one shared subject per item as the filter uses it.
    void compiledAgreesWithMatches()
    {
        // Several neighbours share folders, such as node_modules/a/b.js and node_modules/a/c.js,
        // so answers kept for a folder get reused. Others differ only in case, in how an accent is
        // spelled, or in being a folder.
        const QList<QPair<QByteArray, bool>> items = {
            {"a.txt", false}, {"A.TXT", false}, {".env", false}, {"x/.ENV", false},
            {"node_modules", true}, {"node_modules/a/b.js", false}, {"Icon\r", false},
            {"Icons/i.png", false}, {"café/menu.TXT", false}, {"CAFE", true}, {"Café.log", false},
            {"sub/deep/archive.tar.gz", false}, {"backup.log", true}, {"log", false},
            {"caf\xE9.tmp", false}, {"\xFF\xFE/x", false}, {"Отчёт.ДОК", false}, {"ОТЧЁТ", true},
            {"/other/tmp/a", false}, {"trailing.", false}, {"..", true}, {"a b/c d.md", false},
            {"\u212A.txt", false}, {"k.txt", false}, {"node_modules/a/c.js", false},
            {"café/sub/A.TMP", false}, {"café/sub/b.txt", false}, {"x.tmp/y/z", false},
            {"x.tmp/y", true}, {"plain/y/z", false},
            {"\u017F.txt", false}, {"d/\u0130CON.tmp", false}, {"cafe\u0301.TMP", false},
            {"ЖУРНАЛ.log", false}, {"журнал.лог", false}, {"Ω.tmp", false}, {"x.ТМР", false},
            {"\u05D0.tmp", false}, {"\u4E2D.tmp", false}, {"Ёлка", true},
            {"Noe\u0308l/menu.cafe\u0301", false}, {"a\u037E", false}, {"x.e\u0301", false},
            {"\u0301.txt", false}, {"Ohm\u2126/x", false},
        };
        // No expected values are written down, because exclusions::matches supplies them. An entry
        // can be added to either list without touching the loops.
        const QStringList patterns = {
            u"txt"_s, u".txt"_s, u"*.TXT"_s, u"?"_s, u"*"_s, u"a*"_s, u".env"_s, u"ENV"_s,
            u"node_modules"_s, u"Icon?"_s, u"Icon\\r"_s, u"caf?"_s, u"café"_s, u"CAFE"_s,
            u"*.log"_s, u"log"_s, u".gz"_s, u"gz"_s, u"tar.gz"_s, u"*.tar.*"_s, u"док"_s, u".док"_s,
            u"отч?т*"_s, u"tmp"_s, u"."_s, u".."_s, u"a/b"_s, u" x "_s, u"c d.md"_s, u"*d.md"_s,
            u"\u212A"_s, u"k"_s, u"K.TXT"_s, u"\uFFFD*"_s, u"*\uFFFD*"_s,
            u".log"_s, u"s.txt"_s, u"icon.tmp"_s, u"?con.tmp"_s, u"*.лог"_s, u"лог"_s, u"ω.*"_s, u"тмр"_s,
            u"елка"_s, u"?лка"_s, u"café"_s, u".cafe\u0301"_s, u"NOËL"_s, u"a;"_s, u".É"_s, u"e"_s,
            u"\u0301.txt"_s, u".txt"_s, u"ohmΩ"_s,
        };
        // Index i here must stay the compiled form of patterns[i], since the loop below uses one
        // index for both lists.
        QList<engine_detail::CompiledPattern> compiled;
        for (const QString &p : patterns)
            compiled.append(engine_detail::CompiledPattern(p));

        QList<ScannedItem> records;
        for (const auto &[rel, isDirectory] : items)
            records.append(makeItem(rel, isDirectory));
        // One cache serves the subjects of all items, so a wrong part kept from an earlier item
        // would show up as a wrong answer for a later one.
        engine_detail::PartCache cache;
        for (const ScannedItem &item : records) {
            engine_detail::MatchSubject subject(item, cache);
            for (qsizetype i = 0; i < patterns.size(); ++i) {
                const bool expected = exclusions::matches(item, patterns[i]);
                // The message names pattern and item because there is no data row to identify the
                // pair; QFAIL also ends the test at the first difference.
                if (compiled[i].matches(subject) != expected)
                    QFAIL(qPrintable(u"pattern \"%1\" on \"%2\": expected %3"_s.arg(
                        patterns[i], item.relativePath(), expected ? u"match"_s : u"no match"_s)));
            }
        }

        // The filter, which reuses answers for shared ancestors, keeps
        // exactly the records that no rule matches.
        for (const QString &p : patterns) {
            QList<ScannedItem> expected;
            for (const ScannedItem &item : records) {
                if (!exclusions::matches(item, p))
                    expected.append(item);
            }
            // The type and visibility filters are set to let everything through, so this one rule
            // should be the only cause of a dropped record.
            const QList<ExclusionItem> rule{ExclusionItem(p, true, true)};
            QList<ScannedItem> kept = listing::filterAndSort(records, ItemTypeFilter::all,
                                                             VisibilityFilter::all, rule,
                                                             SortOrder::alphabetical);
            // The filter returns its own sort order while the expected list follows the input, so
            // both are put into one order before comparing. Raw bytes serve as the key because
            // different undecodable names can look the same once decoded.
            const auto byPath = [](const ScannedItem &a, const ScannedItem &b) {
                return std::pair(a.rawPath(), a.isDirectory()) < std::pair(b.rawPath(), b.isDirectory());
            };
            std::sort(expected.begin(), expected.end(), byPath);
            std::sort(kept.begin(), kept.end(), byPath);
            if (kept != expected)
                QFAIL(qPrintable(u"filter with \"%1\" differs"_s.arg(p)));
        }
    }
};

// This main creates no application object, so the tests must not need one. The moc include has to
// stay, because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestMatching)
#include "tst_matching.moc"
