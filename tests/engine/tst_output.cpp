/*
 * Checks the text written for a listing, as plain lines and as CSV, both as strings and as UTF-8
 * bytes. Small cases are compared with text spelled out by hand. Larger ones compare two routes to
 * the same result: a shared-folder walk against the display name of each record, streamed pieces
 * against the whole output, and a pipeline carried through a series of option changes against a
 * fresh run. The longest row that a snapshot reports is checked against lines that are really
 * written.
 */
#include "FileScanner.h"
#include "Formats.h"
#include "Text.h"

#include "../common/Listings.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Without a time, the CSV shows a dash in the date column; tests that care about size or date pass
// their own.
ScannedItem file(const QByteArray &fullPath, qint64 size = 0,
                 std::optional<FileTime> time = std::nullopt)
{
    return ScannedItem::fromScan(fullPath, "/data", false, false, size, time);
}

// The size 0 given here does not reach the CSV: a folder's byte count stays empty and its readable
// size is a dash.
ScannedItem folder(const QByteArray &fullPath)
{
    return ScannedItem::fromScan(fullPath, "/data", true, false, 0, std::nullopt);
}

// The byte-order mark is left out because it belongs to the start of the output, not to the
// header; the tests put it in front.
const QString headerEn = u"\"Name\",\"Type\",\"Extension\",\"Size (bytes)\",\"Size\",\"Modified\",\"Full Path\""_s;
const QString headerRu = u"\"Имя\",\"Тип\",\"Расширение\",\"Размер (байт)\",\"Размер\",\"Дата изменения\",\"Полный путь\""_s;

} // namespace

class TestOutput : public QObject
{
    Q_OBJECT

private slots:
    void plainText_data()
    {
        // plainText() fetches these columns by name and type, and the rows below stream their
        // values in this order.
        QTest::addColumn<QList<ScannedItem>>("items");
        QTest::addColumn<PathMode>("pathMode");
        QTest::addColumn<ExtensionMode>("extensionMode");
        QTest::addColumn<QString>("expected");

        const QList<ScannedItem> two = {file("/data/b.txt"), folder("/data/sub")};
        // Three names that stripping treats differently: a file with two dots, a folder with a
        // dot, and a file whose only dot comes first.
        const QList<ScannedItem> dotted = {file("/data/archive.tar.gz"), folder("/data/sub.d"),
                                           file("/data/.env")};
        // Line feeds stand between records only, so the last line has none after it.
        QTest::newRow("names") << two << PathMode::nameOnly << ExtensionMode::withExtension
                               << u"b.txt\nsub"_s;
        QTest::newRow("full paths") << two << PathMode::fullPath << ExtensionMode::withExtension
                                    << u"/data/b.txt\n/data/sub"_s;
        QTest::newRow("one record") << QList<ScannedItem>{file("/data/b.txt")} << PathMode::nameOnly
                                    << ExtensionMode::withExtension << u"b.txt"_s;
        // An empty list gives empty text, not one blank line.
        QTest::newRow("no records") << QList<ScannedItem>{} << PathMode::fullPath
                                    << ExtensionMode::withoutExtension << u""_s;
        // The carriage return belongs to the first name and the line feed after it is the
        // separator; together they only look like a Windows line end.
        QTest::newRow("line break in a name is kept")
            << QList<ScannedItem>{file("/data/Icon\r"), file("/data/a")} << PathMode::nameOnly
            << ExtensionMode::withExtension << u"Icon\r\na"_s;
        // Only the last extension of a file goes: "archive.tar.gz" becomes "archive.tar". The
        // folder "sub.d" and the file ".env" stay whole.
        QTest::newRow("names without extension") << dotted << PathMode::nameOnly
                                                 << ExtensionMode::withoutExtension
                                                 << u"archive.tar\nsub.d\n.env"_s;
        QTest::newRow("paths without extension") << dotted << PathMode::fullPath
                                                 << ExtensionMode::withoutExtension
                                                 << u"/data/archive.tar\n/data/sub.d\n/data/.env"_s;
        // The three bytes EF BB BF are the start of the name, so decoding must not drop them as an
        // encoding mark even though they open the output.
        QTest::newRow("name starting with a byte-order mark")
            << QList<ScannedItem>{file("/data/\xEF\xBB\xBFmark.txt")} << PathMode::nameOnly
            << ExtensionMode::withExtension << u"\uFEFFmark.txt"_s;
        // The lone byte E9 becomes one U+FFFD, and the extension after it is still found and
        // removed.
        QTest::newRow("undecodable bytes") << QList<ScannedItem>{file("/data/caf\xE9.txt")}
                                           << PathMode::fullPath << ExtensionMode::withoutExtension
                                           << u"/data/caf\uFFFD"_s;
    }

    void plainText()
    {
        QFETCH(QList<ScannedItem>, items);
        QFETCH(PathMode, pathMode);
        QFETCH(ExtensionMode, extensionMode);
        QFETCH(QString, expected);

        const QString text = formats::plainText(ListingView::inOrder(items), pathMode, extensionMode);
        QCOMPARE(text, expected);
        // Comparing with the encoded string means an undecodable byte must be written as the three
        // bytes of U+FFFD, not passed through raw.
        QCOMPARE(formats::plainTextBytes(ListingView::inOrder(items), pathMode, extensionMode), text.toUtf8());
        // Each line is the record's display name.
        if (!items.isEmpty() && !text.contains(u'\r'))
            QCOMPARE(text.split(u'\n').first(), items.first().displayName(pathMode, extensionMode));
    }

    // The records of one walk share their folders: each line is still the
    // record's own path, in any order, also where the folders are so deep
    // that their paths no longer fit what the writer keeps of them.
    void pathsOfAWalkInAnyOrder()
    {
        // One builder makes all records of this walk, which is what lets them share their folders.
        ScannedItem::Builder records("/data");
        QList<ScannedItem> items;
        QByteArray folderPath = "/data";
        for (int level = 0; level < 300; ++level) {
            // From level 250 down, the paths contain a byte that is not valid UTF-8, so a shared
            // folder path must be decoded the same way for the records below it. The dots in the
            // other folder names check that they are not taken for extensions.
            const QByteArray name = level == 250 ? "d\xFF" + QByteArray::number(level) : "folder." + QByteArray::number(level);
            folderPath += '/' + name;
            // The second argument is where the name starts in the path: "/data/folder.0" has 14
            // bytes and its name 8, giving 6, the byte after the slash.
            items.append(records.add(folderPath, folderPath.size() - name.size(), true, false, 0, std::nullopt));
            const QByteArray file = folderPath + "/file" + QByteArray::number(level) + ".txt";
            items.append(records.add(file, folderPath.size() + 1, false, false, level, std::nullopt));
        }
        QList<quint32> order(items.size());
        // The 600 records and the factor 7919 have no common divisor, so no index repeats. The
        // order begins 0, 119, 238, 357, which makes neighbouring rows jump between depths instead
        // of following the walk.
        for (qsizetype i = 0; i < items.size(); ++i)
            order[i] = quint32((i * 7919) % items.size()); // every record once, scattered
        const ListingView view(items, order);
        for (const ExtensionMode extensionMode : {ExtensionMode::withExtension, ExtensionMode::withoutExtension}) {
            for (const PathMode pathMode : {PathMode::fullPath, PathMode::nameOnly}) {
                QStringList expected;
                // The expected lines come from asking each record by itself, so nothing the writer
                // keeps between rows can influence them.
                for (const ScannedItem &item : view)
                    expected << item.displayName(pathMode, extensionMode);
                QCOMPARE(formats::plainText(view, pathMode, extensionMode), expected.join(u'\n'));
            }
            // The first part is the header and is dropped. Splitting is reliable because no name
            // in this walk contains a line break.
            const QStringList rows = formats::csv(view, extensionMode, AppLanguage::en).split(u"\r\n"_s).mid(1);
            QCOMPARE(rows.size(), items.size());
            qsizetype i = 0;
            // The full path is the last column, so the end of the row is enough to check it. These
            // paths contain no quotes that would have to be doubled.
            for (const ScannedItem &item : view)
                QVERIFY(rows[i++].endsWith(u",\""_s + item.displayName(PathMode::fullPath, extensionMode) + u'"'));
        }
    }

    // The text view is as wide as the row with the most bytes in the path
    // mode shown, found without writing the rows: a deep path with a short
    // name, a long name near the top, records with a table of their own.
    void longestRowHasTheMostBytes()
    {
        // In full-path mode "/data/aaaa/bbbb/cccc/x" should win with 22 bytes against 19 for
        // "/data/named-longest"; by name alone "named-longest" wins with 13 bytes. The two modes
        // therefore need different rows.
        ScannedItem::Builder records("/data");
        QList<ScannedItem> items;
        QByteArray folderPath = "/data";
        for (const QByteArray name : {"aaaa", "bbbb", "cccc"}) {
            folderPath += '/' + name;
            items.append(records.add(folderPath, folderPath.size() - name.size(), true, false, 0, std::nullopt));
        }
        items.append(records.add(folderPath + "/x", folderPath.size() + 1, false, false, 0, std::nullopt));
        // The offset 6 is the length of "/data/", the place where the name begins.
        items.append(records.add("/data/named-longest", 6, false, false, 0, std::nullopt));
        items.append(file("/data/own-table"));
        const std::shared_ptr<const Scan> scan = scanOf(items, "/data");
        for (const PathMode pathMode : {PathMode::fullPath, PathMode::nameOnly}) {
            ListingOptions options;
            options.pathMode = pathMode;
            const ListingSnapshot listing = ListingPipeline::run(scan, options);
            // Working on bytes instead of a decoded string matters, because the row is chosen by
            // its UTF-8 length.
            const QList<QByteArray> lines =
                formats::plainTextBytes(listing.view(), pathMode, ExtensionMode::withExtension).split('\n');
            qsizetype expected = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                // The strict comparison keeps the first of several equally long rows.
                if (lines[i].size() > lines[expected].size())
                    expected = i;
            }
            QCOMPARE(listing.longestRow(pathMode), expected);
        }
    }

    void csvEmpty()
    {
        // With no records the output is the mark and the header alone, with no line break behind
        // them.
        QCOMPARE(formats::csv(ListingView::inOrder({}), ExtensionMode::withExtension, AppLanguage::en),
                 u"\uFEFF"_s + headerEn);
        QCOMPARE(formats::csv(ListingView::inOrder({}), ExtensionMode::withExtension, AppLanguage::ru),
                 u"\uFEFF"_s + headerRu);
        const QByteArray bytes = formats::csvBytes(ListingView::inOrder({}), ExtensionMode::withExtension,
                                                   AppLanguage::en);
        // EF BB BF is the UTF-8 form of the U+FEFF expected in the string version.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF\"Name\""));
        QVERIFY(!bytes.endsWith("\r\n"));
    }

    void csvRows()
    {
        const ScannedItem report = file("/data/report.txt", 1234, FileTime{1700000000, 123456789});
        const ScannedItem sub = folder("/data/sub");
        // This name holds what CSV has to protect: quotes, a comma and a carriage return. The
        // quotes are doubled in the output; the other two stay as they are inside the quoted
        // field.
        const ScannedItem quoted = file("/data/say \"hi\", \"bye\"\r.txt", 7);
        const QList<ScannedItem> items = {report, sub, quoted};

        const QString csv = formats::csv(ListingView::inOrder(items), ExtensionMode::withExtension, AppLanguage::en);
        // Readable size and date are taken from the records, so this text fixes the layout and
        // quoting but not how numbers and dates are formatted. The folder row has empty extension
        // and byte fields and a dash for size and date.
        const QString expected = u"\uFEFF"_s + headerEn + u"\r\n"_s
            + u"\"report.txt\",\"File\",\"txt\",\"1234\",\"%1\",\"%2\",\"/data/report.txt\""_s.arg(
                report.formattedSize(), report.formattedDate())
            + u"\r\n"_s + u"\"sub\",\"Folder\",\"\",\"\",\"\u2014\",\"\u2014\",\"/data/sub\""_s
            + u"\r\n"_s
            + u"\"say \"\"hi\"\", \"\"bye\"\"\r.txt\",\"File\",\"txt\",\"7\",\"%1\",\"\u2014\",\"/data/say \"\"hi\"\", \"\"bye\"\"\r.txt\""_s
                  .arg(quoted.formattedSize());
        QCOMPARE(csv, expected);
        // A header and three rows need three separators.
        QCOMPARE(csv.count(u"\r\n"_s), 3); // the CR inside a name is not followed by LF

        // The UTF-8 form is the same text.
        QCOMPARE(formats::csv(ListingView::inOrder(items), ExtensionMode::withExtension, AppLanguage::en), csv);
        QCOMPARE(formats::csvBytes(ListingView::inOrder(items), ExtensionMode::withExtension, AppLanguage::en),
                 csv.toUtf8());
    }

    // Stripping affects the name and the path but not the extension column: "archive.tar.gz" is
    // listed as "archive.tar" and still reports "gz".
    void csvRussianWithoutExtension()
    {
        const QList<ScannedItem> items = {file("/data/archive.tar.gz", 5), folder("/data/sub.d")};
        const QString csv = formats::csv(ListingView::inOrder(items), ExtensionMode::withoutExtension, AppLanguage::ru);
        const QStringList lines = csv.split(u"\r\n"_s);
        // The header and two rows; a line break after the last row would add a fourth, empty part.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], u"\uFEFF"_s + headerRu);
        QCOMPARE(lines[1], u"\"archive.tar\",\"Файл\",\"gz\",\"5\",\"%1\",\"\u2014\",\"/data/archive.tar\""_s
                               .arg(items[0].formattedSize()));
        QCOMPARE(lines[2], u"\"sub.d\",\"Папка\",\"\",\"\",\"\u2014\",\"\u2014\",\"/data/sub.d\""_s);
        QCOMPARE(formats::csvBytes(ListingView::inOrder(items), ExtensionMode::withoutExtension, AppLanguage::ru),
                 csv.toUtf8());
    }

    void csvUndecodableBytes()
    {
        // The bytes FF and E9 are both undecodable here, and each turns into one U+FFFD. The quote
        // between them must still be doubled.
        const QList<ScannedItem> items = {file("/data/\xFF\"x\xE9.bin", 1)};
        const QString csv = formats::csv(ListingView::inOrder(items), ExtensionMode::withExtension, AppLanguage::en);
        QVERIFY(csv.contains(u"\"\uFFFD\"\"x\uFFFD.bin\",\"File\",\"bin\""_s));
        QCOMPARE(formats::csvBytes(ListingView::inOrder(items), ExtensionMode::withExtension, AppLanguage::en),
                 csv.toUtf8());
    }

    // Outputs larger than one piece: the streamed pieces join to the whole
    // bytes, the texts decoded piece by piece equal the whole decoded, and a
    // sink that refuses stops the writing.
    // The pipeline keeps each stage for the options it was made with: a
    // listing reached by changing one option after another must write the
    // same bytes in every format as one made afresh for the same options,
    // including folders drawn only because they lead to a listed item.
    void incrementalListingWritesAsAFreshOne()
    {
        const QList<ScannedItem> records = {folder("/data/a"),          folder("/data/a/b"),
                                            file("/data/a/b/deep.txt", 7), file("/data/a/x.md", 3),
                                            file("/data/top.txt", 1),    folder("/data/z"),
                                            file("/data/z/in.txt", 2),   file("/data/.hidden", 4)};
        // Runs parallel to the records: index 3, a/x.md, is the only one marked as ignored, so the
        // step that turns on gitignore has something to act on.
        const std::vector<bool> ignored{false, false, false, true, false, false, false, false};
        const std::shared_ptr<const Scan> scan = scanOf(records, "/data", ignored);
        // The search steps narrow, widen again along the way they came, and
        // change case.
        const std::function<void(ListingOptions &)> steps[] = {
            [](ListingOptions &o) { o.query = u"i"_s; },
            [](ListingOptions &o) { o.query = u"in"_s; },
            [](ListingOptions &o) { o.query = u"in."_s; },
            [](ListingOptions &o) { o.query = u"in"_s; },
            [](ListingOptions &o) { o.query = u"I"_s; },
            [](ListingOptions &o) { o.query = u"In "_s; },
            [](ListingOptions &o) { o.sortOrder = SortOrder::size; },
            [](ListingOptions &o) { o.itemType = ItemTypeFilter::filesOnly; },
            [](ListingOptions &o) { o.patterns = {u"b"_s}; },
            [](ListingOptions &o) { o.query.clear(); },
            [](ListingOptions &o) { o.gitignore = true; },
            [](ListingOptions &o) { o.visibility = VisibilityFilter::all; },
            [](ListingOptions &o) { o.pathMode = PathMode::fullPath; },
            [](ListingOptions &o) { o.folderTotals = true; },
            [](ListingOptions &o) { o.markdownTree = true; },
            [](ListingOptions &o) { o.language = AppLanguage::ru; },
            [](ListingOptions &o) { o.itemType = ItemTypeFilter::all; },
            [](ListingOptions &o) { o.patterns.clear(); },
            [](ListingOptions &o) { o.sortOrder = SortOrder::date; },
            [](ListingOptions &o) { o.query = u"a"_s; },
        };
        // This one pipeline lives through all the steps; making a new one per step would leave no
        // kept stages to test.
        ListingPipeline pipeline(scan);
        // Changes add up, since each step edits one field and leaves the others. Step 8, for
        // example, runs with the query "In ", sorting by size and files only, so moving a step
        // changes what later ones test.
        ListingOptions options;
        int step = 0;
        for (const auto &change : steps) {
            change(options);
            ++step;
            const ListingSnapshot kept = pipeline.snapshot(options);
            // Checked after the snapshot, when the pipeline has to report exactly these options as
            // the ones it holds.
            QVERIFY(pipeline.isCurrent(options));
            // Works from the same scan but without the pipeline's earlier stages, so a difference
            // points to something kept too long.
            const ListingSnapshot fresh = ListingPipeline::run(scan, options);
            QCOMPARE(kept.folderCount(), fresh.folderCount());
            for (const ExportFormat format : allCases<ExportFormat>()) {
                // The message gives the step, counted from 1, and the format, because the whole
                // series runs as a single test.
                QVERIFY2(formats::bytes(format, kept) == formats::bytes(format, fresh),
                         qPrintable(u"step %1, %2"_s.arg(step).arg(rawValue(format))));
            }
        }
    }

    void streamedPieces()
    {
        QList<ScannedItem> items;
        // The many records are there to make the output exceed one piece. Every seventh is a
        // folder with a Cyrillic name, so multi-byte letters occur throughout; among the files,
        // numbers divisible by 11 carry an undecodable byte. Number 11 is such a file, while 77 is
        // a folder because the test for 7 comes first.
        for (int i = 0; i < 60000; ++i) {
            const QByteArray n = QByteArray::number(i);
            items.append(i % 7 == 0 ? folder("/data/Фото " + n)
                                    : file("/data/some folder/say \"hi\" " + n + (i % 11 == 0 ? "\xFF.txt" : ".txt"),
                                           i * 997, FileTime{1700000000 + i, 7 * i}));
        }
        // Put in front so that the first record's name starts with byte-order mark bytes, which
        // the string and byte forms must both keep.
        items.prepend(file("/data/\xEF\xBB\xBFmarked.txt", 1));

        // Makes a sink that appends and counts. It refers to the caller's variables, so these must
        // outlive it. The piece is only a view, hence the copy into the array, and returning true
        // asks for more.
        auto collect = [](QByteArray &all, int &pieces) {
            return [&all, &pieces](QByteArrayView piece) {
                all.append(piece);
                ++pieces;
                return true;
            };
        };
        QByteArray all;
        int pieces = 0;
        QVERIFY(formats::writePlainText(ListingView::inOrder(items), PathMode::fullPath, ExtensionMode::withExtension,
                                        collect(all, pieces)));
        // With a single piece the comparison below would say nothing about joining, so this guards
        // the test itself.
        QVERIFY(pieces > 1);
        const QByteArray text = formats::plainTextBytes(ListingView::inOrder(items), PathMode::fullPath,
                                                        ExtensionMode::withExtension);
        QCOMPARE(all, text);
        // The string form has to equal the whole output decoded at once; a letter split between
        // two pieces would break this.
        QCOMPARE(formats::plainText(ListingView::inOrder(items), PathMode::fullPath, ExtensionMode::withExtension),
                 text::fromUtf8(text));

        // The sink only appends, so both variables must be reset before the second run.
        all.clear();
        pieces = 0;
        QVERIFY(formats::writeCsv(ListingView::inOrder(items), ExtensionMode::withoutExtension, AppLanguage::ru,
                                  collect(all, pieces)));
        QVERIFY(pieces > 1);
        const QByteArray csv = formats::csvBytes(ListingView::inOrder(items), ExtensionMode::withoutExtension,
                                                 AppLanguage::ru);
        QCOMPARE(all, csv);
        QCOMPARE(formats::csv(ListingView::inOrder(items), ExtensionMode::withoutExtension, AppLanguage::ru),
                 text::fromUtf8(csv));

        int calls = 0;
        // A refusing sink must make the writer return false. The count of 1 shows that it is not
        // called again after its first refusal, although the run above proved that output of this
        // size takes several pieces.
        QVERIFY(!formats::writeCsv(ListingView::inOrder(items), ExtensionMode::withExtension,
                                           AppLanguage::en, [&calls](QByteArrayView) {
                                               ++calls;
                                               return false;
                                           }));
        QCOMPARE(calls, 1);
    }
};

// As there is no application object, nothing tested here may rely on one or on an event loop.
QTEST_APPLESS_MAIN(TestOutput)
#include "tst_output.moc"
