#include "Search.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QList<ScannedItem> fixture()
{
    // Paths are raw bytes and need not be valid UTF-8: a lone 0xFF reads back as U+FFFD in the
    // expected names. The literal before "elvin" is split because the hex escape would otherwise
    // take the "e" as another digit.
    const QList<QPair<QByteArray, bool>> entries = {
        {"/home/u/proj/README.md", false},
        {"/home/u/proj/docs", true},
        {"/home/u/proj/docs/guide.txt", false},
        {"/home/u/proj/Café.txt", false},
        {"/home/u/proj/ОТЧЁТ.pdf", false},
        {"/home/u/proj/\xE2\x84\xAA" "elvin.dat", false}, // starts with the Kelvin sign
        {"/home/u/proj/bad\xFF" "name", false},
        // Long enough for several blocks of the byte scan, with a long s.
        {"/home/u/proj/nested/levels/go/here/\xC5\xBFpring.txt", false},
        {"/home/u/proj/cafe\u0301 menu.txt", false}, // decomposed
        {"/home/u/proj/q\uFEFFz", false},
        {"/home/u/proj/abc", false},
        {"/home/u/proj/cafe\u0301\xFF" ".bin", false}, // decomposed and undecodable
    };
    QList<ScannedItem> out;
    for (const auto &[path, dir] : entries)
        out.append(ScannedItem::fromScan(path, "/home/u/proj", dir, false, 1, std::nullopt));
    return out;
}

// Records as a scan makes them: one table for the folder, each folder's
// records after it. Folder names end in characters of several bytes, so a
// match that reaches back from a name into its folder starts inside them.
QList<ScannedItem> sharedFixture()
{
    const QList<QPair<QByteArray, bool>> entries = {
        {"/srv/base/Ã©Ã©kâª", true},
        {"/srv/base/Ã©Ã©kâª/ey.txt", false},
        {"/srv/base/Ã©Ã©kâª/Other", false},
        {"/srv/base/Ã©Ã©kâª/sub", true},
        {"/srv/base/Ã©Ã©kâª/sub/deep.md", false},
        {"/srv/base/Ã©Ã©kâª/sub/Å¿tar", false},
        {"/srv/base/plain", true},
        {"/srv/base/plain/ey.txt", false},
        {"/srv/base/plain/kit", false},
        // Names shorter than a query, so that a match spans several folders.
        {"/srv/base/plain/x", true},
        {"/srv/base/plain/x/y", true},
        {"/srv/base/plain/x/y/z.txt", false},
        {"/srv/base/top.log", false},
    };
    ScannedItem::Builder builder("/srv/base");
    QList<ScannedItem> out;
    // The second argument is the byte offset of the name. In "/srv/base/plain/kit" the last slash
    // is at 15, so the name starts at 16.
    for (const auto &[path, dir] : entries)
        out.append(builder.add(path, path.lastIndexOf('/') + 1, dir, false, 1, std::nullopt));
    return out;
}

// Returns decoded names in list order, so a comparison covers the order of the results as well as
// their content.
QStringList names(const QList<ScannedItem> &items)
{
    QStringList out;
    for (const ScannedItem &item : items)
        out.append(item.name());
    return out;
}

} // namespace

class TestSearch : public QObject
{
    Q_OBJECT

private slots:
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");

        // Taken from the fixture, so that the rows expecting everything stay right when entries
        // are added.
        const QStringList all = names(fixture());
        QTest::newRow("empty keeps all") << u""_s << all;
        QTest::newRow("spaces only keep all") << u" \t\n"_s << all;
        QTest::newRow("trimmed, case ignored") << u" readme "_s << QStringList{u"README.md"_s};
        // The full path is searched, so guide.txt is found through its folder although its own
        // name has no "docs".
        QTest::newRow("folder name finds its content") << u"DOCS"_s
                                                       << QStringList{u"docs"_s, u"guide.txt"_s};
        QTest::newRow("scanned folder's path keeps all") << u"/home/U/proj"_s << all;
        // An ASCII query is looked for in the text as stored. A decomposed name holds plain "cafe"
        // followed by U+0301 and matches; Café.txt has a composed é and does not.
        QTest::newRow("diacritics count") << u"cafe"_s
                                           << QStringList{u"cafe\u0301 menu.txt"_s, u"cafe\u0301\uFFFD.bin"_s};
        QTest::newRow("accented query") << u"CAFÉ"_s
                                        << QStringList{u"Café.txt"_s, u"cafe\u0301 menu.txt"_s, u"cafe\u0301\uFFFD.bin"_s};
        QTest::newRow("decomposed query") << u"CAFE\u0301"_s
                                           << QStringList{u"Café.txt"_s, u"cafe\u0301 menu.txt"_s, u"cafe\u0301\uFFFD.bin"_s};
        QTest::newRow("composed query, decomposed name") << u"café M"_s << QStringList{u"cafe\u0301 menu.txt"_s};
        // In composed text the mark has merged with its e, so nothing is left for it to match.
        QTest::newRow("combining mark alone") << u"\u0301"_s << QStringList{};
        // If U+FEFF were skipped as invisible, this would find paths that merely hold an "a".
        QTest::newRow("zero-width no-break space counts") << u"a\uFEFF"_s << QStringList{};
        QTest::newRow("name with U+FEFF") << u"q\uFEFFz"_s << QStringList{u"q\uFEFFz"_s};
        QTest::newRow("leading U+FEFF") << u"\uFEFFZ"_s << QStringList{u"q\uFEFFz"_s};
        // Dropping the surrogate would leave "q", which does occur in one name.
        QTest::newRow("lone surrogate") << u"q"_s + QChar(0xD800) << QStringList{};
        QTest::newRow("Cyrillic case ignored") << u"отчёт"_s << QStringList{u"ОТЧЁТ.pdf"_s};
        // The Kelvin sign folds to k, so one byte of the query matches three bytes of UTF-8 text.
        // A bytewise ASCII comparison alone would miss it.
        QTest::newRow("ASCII query, folded Kelvin sign") << u"kelvin"_s << QStringList{u"\u212Aelvin.dat"_s};
        QTest::newRow("Kelvin query, ASCII text") << u"\u212A"_s
            << QStringList{u"\u212Aelvin.dat"_s}; // no ASCII "k" anywhere else
        QTest::newRow("undecodable name") << u"name"_s << QStringList{u"bad\uFFFDname"_s};
        QTest::newRow("replacement character") << u"\uFFFD"_s
                                                << QStringList{u"bad\uFFFDname"_s, u"cafe\u0301\uFFFD.bin"_s};
        QTest::newRow("no hit") << u"zzz"_s << QStringList{};
        QTest::newRow("ASCII query, folded long s") << u"SPRING"_s << QStringList{u"\u017Fpring.txt"_s};
        // The text has a two-byte long s where the query has "s", so the match is longer in bytes
        // than the query.
        QTest::newRow("across the folder separator, late in the path")
            << u"HERE/sP"_s << QStringList{u"\u017Fpring.txt"_s};
        QTest::newRow("at the very end") << u"G.TXT"_s << QStringList{u"\u017Fpring.txt"_s};
        // The query has 22 characters and "/home/u/proj/abc" only 16, so the search must cope with
        // text shorter than what it looks for.
        QTest::newRow("longer than some paths") << u"nested/levels/go/here/"_s
                                                << QStringList{u"\u017Fpring.txt"_s};
    }

    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        const QList<ScannedItem> items = fixture();
        const QList<ScannedItem> found = listing::applySearch(items, query);
        QCOMPARE(names(found), expected);

        // The fast paths must agree with the plain Unicode test on composed
        // texts; an ASCII query is looked for in the texts as stored.
        const auto nfc = [](const QString &s) { return s.normalized(QString::NormalizationForm_C); };
        // Composing must come before the ASCII test: the Kelvin query U+212A turns into a plain K
        // and from then on counts as ASCII.
        const QString q = nfc(query.trimmed());
        const bool ascii = std::all_of(q.cbegin(), q.cend(), [](QChar c) { return c.unicode() < 0x80; });
        const auto form = [&](const QString &s) { return ascii ? s : nfc(s); };
        QList<ScannedItem> reference;
        for (const ScannedItem &item : items) {
            if (q.isEmpty() || form(item.name()).contains(q, Qt::CaseInsensitive)
                || form(item.fullPath()).contains(q, Qt::CaseInsensitive))
                reference.append(item);
        }
        // Compares whole records, where the check against expected sees names only.
        QCOMPARE(found, reference);
    }

    // A folder's part of the paths is tested once for all its records;
    // what a record adds must still find matches that begin in that part.
    void sharedFolders_data()
    {
        QTest::addColumn<QString>("query");
        // "n/ey" starts in the folder "plain" and ends in the record's own "ey.txt". "n/x/y/z"
        // runs through two one-letter folders, so looking back a single folder is not enough.
        // "base/" lies in the part common to all the records, and "zz" must find none.
        for (const QString &q : {u"k/ey"_s, u"\u212A/E"_s, u"kK/s"_s, u"k/sub/S"_s, u"\u00E9K"_s, u"e/ey"_s,
                                 u"n/ey"_s, u"/EY"_s, u"sub"_s, u"base/"_s, u"r/"_s, u"star"_s, u"plain/k"_s,
                                 u"ther"_s, u"k"_s, u"zz"_s, u"/srv/base/plain/kit"_s,
                                 u"n/x/y/z"_s, u"plain/X/y/"_s, u"e/plain/x"_s, u"x/y"_s})
            QTest::newRow(qPrintable(q)) << q;
    }

    void sharedFolders()
    {
        QFETCH(QString, query);
        const QList<ScannedItem> items = sharedFixture();
        const QList<ScannedItem> found = listing::applySearch(items, query);
        const QString q = query.trimmed().normalized(QString::NormalizationForm_C);
        const bool ascii = std::all_of(q.cbegin(), q.cend(), [](QChar c) { return c.unicode() < 0x80; });
        QList<ScannedItem> reference;
        // Testing the path is enough for the reference: the name was cut from its end, so a hit in
        // the name is a hit in the path.
        for (const ScannedItem &item : items) {
            const QString path = ascii ? item.fullPath() : item.fullPath().normalized(QString::NormalizationForm_C);
            if (path.contains(q, Qt::CaseInsensitive))
                reference.append(item);
        }
        QCOMPARE(names(found), names(reference));
        // Twice in a row: the second pass must not trust what the first left.
        QCOMPARE(names(listing::applySearch(items, query)), names(reference));
    }

    // A listing large enough to be searched in parts on several threads
    // finds what its slices, searched one by one, find, in the same order,
    // with the same folder count; queries ASCII and not, through folders
    // whose paths are stored decomposed too.
    void largeListingInParts()
    {
        const QByteArray base = "/srv/base";
        ScannedItem::Builder records(base);
        QList<ScannedItem> all;
        const QByteArrayList folders{"plain", "Caf\xC3\xA9", "Cafe\xCC\x81", "\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82\xD1\x8B"};
        for (int f = 0; f < 600; ++f) {
            const QByteArray folder = base + '/' + folders[f % folders.size()] + QByteArray::number(f);
            all.append(records.add(folder, base.size() + 1, true, false, 0, std::nullopt));
            for (int i = 0; i < 500; ++i) {
                const QByteArray name = (i % 7 ? "report" : "\xD0\xBE\xD1\x82\xD1\x87") + QByteArray::number(i)
                                        + (i % 3 ? ".txt" : ".md");
                all.append(records.add(folder + '/' + name, folder.size() + 1, false, false, i, std::nullopt));
            }
        }
        QList<quint32> order(all.size());
        for (qsizetype i = 0; i < all.size(); ++i)
            order[i] = quint32((i * 7919) % all.size()); // scattered, as a sorted listing is
        std::sort(order.begin(), order.end());
        std::stable_sort(order.begin(), order.end(), [](quint32 a, quint32 b) { return a % 97 < b % 97; });
        const ListingView view(all, order);
        for (const QString &query : {u"rep"_s, u"caf\u00E9"_s, u"\u043E\u0442\u0447"_s, u"7.M"_s, u"zz"_s}) {
            qsizetype folderCount = -1;
            const ListingView found = listing::applySearch(view, query, &folderCount);
            QList<quint32> expected;
            qsizetype expectedFolders = 0;
            constexpr qsizetype slice = 40000;
            for (qsizetype start = 0; start < order.size(); start += slice) {
                qsizetype partFolders = 0;
                const ListingView part =
                    listing::applySearch(ListingView(all, order.mid(start, slice)), query, &partFolders);
                expected += part.order();
                expectedFolders += partFolders;
            }
            QCOMPARE(found.order(), expected);
            QCOMPARE(folderCount, expectedFolders);
        }
    }

    void keepsOrder()
    {
        QList<ScannedItem> items = fixture();
        // Reversing sets the input apart from the fixture's own order; results must follow the
        // list as passed in. Here the decomposed menu file comes first and guide.txt last.
        std::reverse(items.begin(), items.end());
        const QList<ScannedItem> found = listing::applySearch(items, u"t"_s);
        QStringList expected;
        for (const ScannedItem &item : items) {
            // "t" is ASCII, so the path needs no composing. The Cyrillic Т in ОТЧЁТ.pdf is another
            // letter and does not match.
            if (item.fullPath().contains(u't', Qt::CaseInsensitive))
                expected.append(item.name());
        }
        QCOMPARE(names(found), expected);
    }
};

QTEST_APPLESS_MAIN(TestSearch)
#include "tst_search.moc"
