/*
 * Checks how listings are filtered and sorted, on records built in memory from short entries.
 * Small tables spell out the expected order by hand, while the two large cases compute it with a
 * plain stable sort and compare the results. Nearly all checks compare relative paths or record
 * positions rather than names, so that a wrong order among equal names shows up as well.
 */
#include "FileScanner.h"
#include "Exclusions.h"
#include "FilterSort.h"
#include "Text.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A fixed moment, so that no expected order depends on the day the test runs.
const QDateTime today(QDate(2024, 5, 10), QTime(12, 0));
const QDateTime yesterday = today.addDays(-1);

// The defaults describe a visible, undated, empty file, so a row spells out only what its case is
// about. The hidden flag is not derived from a leading dot: a case that needs a hidden record has
// to pass true.
struct Entry
{
    Entry(QString r = {}, bool dir = false, qint64 sz = 0, std::optional<QDateTime> d = {},
         bool hidden = false)
        : rel(std::move(r)), isDirectory(dir), size(sz), date(std::move(d)), isHidden(hidden)
    {
    }
    QString rel;
    bool isDirectory;
    qint64 size;
    std::optional<QDateTime> date;
    bool isHidden;
};

// Puts every entry under the same root, so that relativePath() gives back the entry's own text and
// the expected lists can repeat it. The output keeps the order of the entries, which is the scan
// order that ties fall back on.
QList<ScannedItem> makeItems(const QList<Entry> &entries)
{
    QList<ScannedItem> out;
    for (const Entry &s : entries)
        out.append(ScannedItem::fromPaths(u"/root/"_s + s.rel, u"/root"_s, s.isDirectory, s.isHidden,
                                          s.size, s.date));
    return out;
}

// Paths tell records with equal names apart: y/readme and x/README tie by name, and only their
// folders show which came first.
QStringList relPaths(const QList<ScannedItem> &items)
{
    QStringList out;
    for (const ScannedItem &item : items)
        out.append(item.relativePath());
    return out;
}

// Puts the enabled rules first and the disabled ones after them in one list, as the filter takes
// both and has to skip the disabled ones itself.
QList<ExclusionItem> rules(const QStringList &enabled, const QStringList &disabled = {})
{
    QList<ExclusionItem> out;
    for (const QString &p : enabled)
        out.append(ExclusionItem(p, true, true));
    for (const QString &p : disabled)
        out.append(ExclusionItem(p, false, false));
    return out;
}

// Takes the order ahead of the filters, unlike filterAndSort(), so that the sorting cases can
// leave the filters at settings that keep everything.
QList<ScannedItem> run(const QList<ScannedItem> &items, SortOrder order,
                       ItemTypeFilter type = ItemTypeFilter::all,
                       VisibilityFilter visibility = VisibilityFilter::all,
                       const QList<ExclusionItem> &exclusions = {})
{
    return listing::filterAndSort(items, type, visibility, exclusions, order);
}

} // namespace

class TestFilterSort : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with orders() by its name and runs that once for each row. A row lists
    // its input in an order that differs from the expected one, except where keeping the scan
    // order is the point.
    void orders_data()
    {
        QTest::addColumn<QList<Entry>>("input");
        QTest::addColumn<SortOrder>("order");
        QTest::addColumn<QStringList>("expected");

        // One input for all four orders. The digits in file2 and File10 tell number order from
        // character order, the two sizes of 7 force a tie, and file2 has no date.
        const QList<Entry> mixed = {{u"File10"_s, false, 5, today},
                                   {u"zeta"_s, true, 0, yesterday},
                                   {u"file2"_s, false, 7, std::nullopt},
                                   {u"Alpha"_s, true, 0, today},
                                   {u"beta.txt"_s, false, 7, today}};
        // The files end with file2 before File10 because 2 is less than 10; compared character by
        // character, the 1 would come first.
        QTest::newRow("folders first") << mixed << SortOrder::foldersFirst
            << QStringList{u"Alpha"_s, u"zeta"_s, u"beta.txt"_s, u"file2"_s, u"File10"_s};
        QTest::newRow("alphabetical mixes kinds") << mixed << SortOrder::alphabetical
            << QStringList{u"Alpha"_s, u"beta.txt"_s, u"file2"_s, u"File10"_s, u"zeta"_s};
        // The same list as for folders first, but for another reason: File10 comes last here
        // because its 5 bytes are fewer than the 7 of the two files before it.
        QTest::newRow("size: folders, larger, name") << mixed << SortOrder::size
            << QStringList{u"Alpha"_s, u"zeta"_s, u"beta.txt"_s, u"file2"_s, u"File10"_s};
        // Three records share the newest date and go by name, folder or not; zeta is a day older,
        // and file2 has no date at all.
        QTest::newRow("date: newer, name, undated last") << mixed << SortOrder::date
            << QStringList{u"Alpha"_s, u"beta.txt"_s, u"File10"_s, u"zeta"_s, u"file2"_s};

        // The folder's size of 0 would put it last if the kind were not compared before the size.
        QTest::newRow("size: folder before larger file")
            << QList<Entry>{{u"alpha"_s, false, 10}, {u"zeta"_s, true, 0}} << SortOrder::size
            << QStringList{u"zeta"_s, u"alpha"_s};
        // The two files of 10 bytes are scanned as b, a and have to come out as a, b, so a tie in
        // size goes to the name and not to the scan order.
        QTest::newRow("size: larger first, equal by name")
            << QList<Entry>{{u"b.txt"_s, false, 10}, {u"a.txt"_s, false, 10}, {u"c.txt"_s, false, 20}}
            << SortOrder::size << QStringList{u"c.txt"_s, u"a.txt"_s, u"b.txt"_s};
        QTest::newRow("date: folders not grouped")
            << QList<Entry>{{u"old"_s, true, 0, yesterday}, {u"new.txt"_s, false, 1, today}}
            << SortOrder::date << QStringList{u"new.txt"_s, u"old"_s};
        // A date in 1901 is a negative number of seconds since 1970. If a missing date were taken
        // as 0, the undated file would count as newer and come first.
        QTest::newRow("date: before 1970 still before undated")
            << QList<Entry>{{u"a"_s, false, 1, std::nullopt},
                           {u"b"_s, false, 1, QDateTime(QDate(1901, 1, 1), QTime(0, 0))}}
            << SortOrder::date << QStringList{u"b"_s, u"a"_s};

        // The names agree for many characters, so the difference lies deep inside them. 9 and 09
        // have the same value and keep their scan order, the longer .bak name follows both, and 10
        // comes last.
        QTest::newRow("long names sharing a prefix")
            << QList<Entry>{{u"report-2024-10.txt"_s}, {u"report-2024-9.txt"_s},
                           {u"Report-2024-09.TXT"_s}, {u"report-2024-1.txt"_s},
                           {u"report-2024-9.txt.bak"_s}, {u"report"_s}}
            << SortOrder::alphabetical
            << QStringList{u"report"_s, u"report-2024-1.txt"_s, u"report-2024-9.txt"_s,
                           u"Report-2024-09.TXT"_s, u"report-2024-9.txt.bak"_s, u"report-2024-10.txt"_s};
        // All sizes are equal and 2, 02 and 2 tie by name, so x, y and w keep their scan order,
        // with z moved behind them for its 10.
        QTest::newRow("long equal names by size keep scan order")
            << QList<Entry>{{u"x/longer-name-2.txt"_s, false, 5}, {u"y/LONGER-NAME-02.txt"_s, false, 5},
                           {u"z/longer-name-10.txt"_s, false, 5}, {u"w/longer-name-2.txt"_s, false, 5}}
            << SortOrder::size
            << QStringList{u"x/longer-name-2.txt"_s, u"y/LONGER-NAME-02.txt"_s,
                           u"w/longer-name-2.txt"_s, u"z/longer-name-10.txt"_s};

        // Only the names decide, never the path; equal names keep scan order.
        QTest::newRow("name, not path")
            << QList<Entry>{{u"a/z.txt"_s}, {u"b/a.txt"_s}} << SortOrder::alphabetical
            << QStringList{u"b/a.txt"_s, u"a/z.txt"_s};
        // Case does not separate the three readme names, and they stay as y, x, w, which is
        // neither the order of their paths nor its reverse.
        QTest::newRow("same names keep scan order")
            << QList<Entry>{{u"y/readme"_s}, {u"x/README"_s}, {u"a/b"_s}, {u"w/Readme"_s}}
            << SortOrder::alphabetical
            << QStringList{u"a/b"_s, u"y/readme"_s, u"x/README"_s, u"w/Readme"_s};
        // An accent counts only when nothing else differs: e comes before é although it was
        // scanned later, yet E2 comes before é10 because the number decides first. Likewise ё
        // sorts as е, so ёж, Ёлка and ель are ordered by their later letters.
        QTest::newRow("letters with diacritics next to their base letter")
            << QList<Entry>{{u"я"_s}, {u"ж"_s}, {u"Ёлка"_s}, {u"ель"_s}, {u"f"_s}, {u"ёж"_s},
                           {u"é"_s}, {u"e"_s}, {u"z"_s}, {u"E2"_s}, {u"é10"_s}, {u"cafe\u0301"_s}}
            << SortOrder::alphabetical
            << QStringList{u"cafe\u0301"_s, u"e"_s, u"é"_s, u"E2"_s, u"é10"_s, u"f"_s, u"z"_s,
                           u"ёж"_s, u"Ёлка"_s, u"ель"_s, u"ж"_s, u"я"_s};
        // The folders run q, p, o, so a sort that fell back on the path would turn the list round.
        QTest::newRow("equal keys keep scan order under every field")
            << QList<Entry>{{u"q/n1"_s, false, 3, today}, {u"p/N01"_s, false, 3, today},
                           {u"o/n1"_s, false, 3, today}}
            << SortOrder::date << QStringList{u"q/n1"_s, u"p/N01"_s, u"o/n1"_s};
    }

    void orders()
    {
        QFETCH(QList<Entry>, input);
        QFETCH(SortOrder, order);
        QFETCH(QStringList, expected);
        const QList<ScannedItem> items = makeItems(input);
        const QList<ScannedItem> before = items;
        QCOMPARE(relPaths(run(items, order)), expected);
        QCOMPARE(items, before); // input untouched
    }

    // Enough names for the bucketed sort, with names that differ only by
    // accents or case: the order is the natural comparison's, ties in scan
    // order.
    void largeMixedList()
    {
        // Latin and Cyrillic look-alikes, one accented letter both composed and decomposed, and
        // numbers. Joining two of them also makes longer numbers, such as 7 and 10 giving 710.
        const QStringList parts = {u"e"_s, u"É"_s, u"é"_s, u"ё"_s, u"Е"_s, u"e\u0301"_s, u"7"_s, u"10"_s, u"ж"_s};
        // 9 * 9 * 3 combinations give 243 entries. Each one's folder carries its position in the
        // scan, from d0 on, so every path is unique and shows whether a tie kept its place.
        QList<Entry> entries;
        for (const QString &a : parts) {
            for (const QString &b : parts) {
                for (const QString &c : {u""_s, u"x"_s, u"ё1"_s})
                    entries.append(Entry(u"d%1/"_s.arg(entries.size()) + a + b + c));
            }
        }
        const QList<ScannedItem> items = makeItems(entries);
        QList<ScannedItem> expected = items;
        std::stable_sort(expected.begin(), expected.end(), [](const ScannedItem &x, const ScannedItem &y) {
            return text::compareNatural(x.name(), y.name()) < 0;
        });
        QCOMPARE(relPaths(listing::filterAndSort(items, ItemTypeFilter::all, VisibilityFilter::all, {},
                                                 SortOrder::alphabetical)),
                 relPaths(expected));
    }

    // Many records with few distinct sizes, dates and names, more than one
    // part of the sort holds in the cache: every order, placed by the name
    // ranks a scan keeps or without them, is the order's rule applied by a
    // plain stable sort.
    void manyTiesInEveryOrder()
    {
        const QStringList names = {u"a"_s, u"B"_s, u"b"_s, u"file2"_s, u"File10"_s, u"é"_s, u"ж"_s, u"z.txt"_s};
        QList<Entry> entries;
        // A fixed seed gives the same sequence of numbers on every run, so a failure can be
        // repeated. Unsigned arithmetic wraps, as the generator needs.
        std::uint32_t seed = 7;
        auto next = [&seed](std::uint32_t range) {
            seed = seed * 1664525u + 1013904223u;
            // The lowest bits of such a generator repeat after a few steps, so they are shifted
            // out before the remainder is taken.
            return (seed >> 8) % range;
        };
        for (int i = 0; i < 40000; ++i) {
            const bool dir = next(10) == 0;
            // Values from 0 to 3 moved up by 0 to 4 whole bytes: 16 distinct sizes, from 0 up to 3
            // * 2^32. They differ in different bytes, and some do not fit in 32 bits.
            const qint64 size = dir ? 0 : qint64(next(4)) << (8 * next(5));
            std::optional<QDateTime> date;
            // About one record in twenty stays undated. The others lie up to 49 weeks after the
            // fixed day, less 0, 1 or 2 times 2^31 seconds; one such step is about 68 years, so
            // many dates fall before 1970.
            if (next(20) != 0)
                date = today.addSecs(qint64(next(50)) * 86400 * 7 - qint64(next(3)) * (qint64(1) << 31));
            entries.append(Entry(u"d%1/"_s.arg(i) + names[next(std::uint32_t(names.size()))], dir, size, date));
        }
        const QList<ScannedItem> items = makeItems(entries);
        // Byte strings whose plain comparison gives the natural order of the names. They are made
        // once for each record, as the comparisons below need them many times.
        std::vector<std::string> keys(std::size_t(items.size()));
        for (qsizetype i = 0; i < items.size(); ++i)
            text::appendNaturalKeyBytes(items[i].nameBytes(), keys[std::size_t(i)]);
        // Positions into the items, in scan order. Each value equals its own index, which the
        // selection of every 97th record below relies on.
        QList<quint32> all(items.size());
        for (qsizetype i = 0; i < items.size(); ++i)
            all[i] = quint32(i);
        // Made once for the whole list and used for every order, and again for the small subset,
        // whose positions still refer to the whole list.
        const std::vector<std::uint32_t> ranks = listing::nameRanks(items);
        for (const SortOrder order : allCases<SortOrder>()) {
            QList<quint32> expected = all;
            std::stable_sort(expected.begin(), expected.end(), [&](quint32 a, quint32 b) {
                const ScannedItem &x = items[a];
                const ScannedItem &y = items[b];
                // False both ways for equal keys, so the stable sort leaves such records in scan
                // order.
                const bool byName = keys[a] < keys[b];
                switch (order) {
                case SortOrder::foldersFirst:
                    return x.isDirectory() != y.isDirectory() ? x.isDirectory() : byName;
                case SortOrder::alphabetical:
                    return byName;
                case SortOrder::size:
                    if (x.isDirectory() != y.isDirectory())
                        return x.isDirectory();
                    return x.size() != y.size() ? x.size() > y.size() : byName;
                case SortOrder::date: {
                    // An undated record gets the lowest possible time, which puts it last when
                    // newer ones come first.
                    const FileTime tx = x.hasModificationDate() ? x.modificationTime() : FileTime{INT64_MIN, 0};
                    const FileTime ty = y.hasModificationDate() ? y.modificationTime() : FileTime{INT64_MIN, 0};
                    if (tx.seconds != ty.seconds)
                        return tx.seconds > ty.seconds;
                    return tx.nanoseconds != ty.nanoseconds ? tx.nanoseconds > ty.nanoseconds : byName;
                }
                }
                // Each case above returns; this only gives the path after the switch a value.
                return false;
            });
            QVERIFY2(listing::sortIndices(items, all, order, &ranks) == expected, qPrintable(rawValue(order)));
            QVERIFY2(listing::sortIndices(items, all, order) == expected, qPrintable(rawValue(order)));
            // A few of them (the rows of one folder), placed by the same ranks.
            QList<quint32> few;
            // Takes positions 0, 97, 194 and so on up to 39964, 413 records in all.
            for (qsizetype i = 0; i < all.size(); i += 97)
                few.append(all[i]);
            // Picking the same positions out of the full expected order gives their own sorted
            // order, because leaving records out does not change how the rest stand to each other.
            QList<quint32> fewExpected;
            for (const quint32 position : std::as_const(expected)) {
                if (position % 97 == 0)
                    fewExpected.append(position);
            }
            QVERIFY2(listing::sortIndices(items, few, order, &ranks) == fewExpected, qPrintable(rawValue(order)));
        }
    }

    void typeAndVisibility()
    {
        // One record for each pairing of folder or file with visible or hidden, so a filter that
        // lets through too much or too little changes the result.
        const QList<ScannedItem> items = makeItems({{u"dir"_s, true},
                                                    {u".hdir"_s, true, 0, {}, true},
                                                    {u"f.txt"_s},
                                                    {u".hf"_s, false, 0, {}, true}});
        auto kept = [&](ItemTypeFilter t, VisibilityFilter v) {
            return relPaths(run(items, SortOrder::alphabetical, t, v));
        };
        QCOMPARE(kept(ItemTypeFilter::foldersOnly, VisibilityFilter::hiddenOnly), QStringList{u".hdir"_s});
        QCOMPARE(kept(ItemTypeFilter::filesOnly, VisibilityFilter::visibleOnly), QStringList{u"f.txt"_s});
        // The extra parentheses keep the macro from taking the comma between the two names as the
        // start of another argument.
        QCOMPARE(kept(ItemTypeFilter::filesOnly, VisibilityFilter::all), (QStringList{u".hf"_s, u"f.txt"_s}));
        QCOMPARE(kept(ItemTypeFilter::all, VisibilityFilter::visibleOnly), (QStringList{u"dir"_s, u"f.txt"_s}));
        QCOMPARE(kept(ItemTypeFilter::all, VisibilityFilter::all).size(), 4);
    }

    // The method shares its name with the namespace it uses. That works because a name in front of
    // :: is looked up among namespaces and types only, so the method does not hide it.
    void exclusions()
    {
        // With the rules below, node_modules takes x.js with it, and .ds_store matches .DS_Store
        // despite the case. Three of the six records are left, and notes.log is one of them
        // because its rule is disabled.
        const QList<ScannedItem> items = makeItems({{u"node_modules"_s, true},
                                                    {u"node_modules/x.js"_s},
                                                    {u"src"_s, true},
                                                    {u"src/main.cpp"_s},
                                                    {u"src/.DS_Store"_s},
                                                    {u"notes.log"_s}});
        // The built-in table as shipped excludes nothing.
        QCOMPARE(run(items, SortOrder::foldersFirst, ItemTypeFilter::all, VisibilityFilter::all,
                     exclusions::defaultExclusions()).size(), items.size());
        // Disabled rules play no part; enabled ones remove a folder with its content.
        QCOMPARE(relPaths(run(items, SortOrder::foldersFirst, ItemTypeFilter::all, VisibilityFilter::all,
                              rules({u"node_modules"_s, u".ds_store"_s}, {u"log"_s}))),
                 (QStringList{u"src"_s, u"src/main.cpp"_s, u"notes.log"_s}));
    }

    // The rule list is not empty, so that the exclusion step too meets an empty listing, under
    // every pairing of order, type and visibility.
    void emptyInput()
    {
        for (SortOrder order : allCases<SortOrder>()) {
            for (ItemTypeFilter type : allCases<ItemTypeFilter>()) {
                for (VisibilityFilter visibility : allCases<VisibilityFilter>())
                    QVERIFY(run({}, order, type, visibility, rules({u"x"_s})).isEmpty());
            }
        }
    }
};

// Runs the test without creating an application object. The include after it brings in the moc
// output that a Q_OBJECT class defined in a source file needs.
QTEST_APPLESS_MAIN(TestFilterSort)
#include "tst_filtersort.moc"
