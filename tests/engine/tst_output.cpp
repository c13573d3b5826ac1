/*
 * Tests the texts written from a list of records: plain text, CSV and the listing formats. The
 * records are built in memory from paths under /data. The plain text and CSV tests compare the
 * text form with a literal and then require the UTF-8 form to be the same text encoded. Where a
 * literal would be too long, one way of writing is compared with another: a view with copied
 * records, and streamed pieces with the whole output.
 */
#include "FileScanner.h"
#include "Formats.h"
#include "Text.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The path is given in bytes, so a test can use names that are not valid UTF-8. Size 0 and no time
// are the defaults.
ScannedItem file(const QByteArray &fullPath, qint64 size = 0,
                 std::optional<FileTime> time = std::nullopt)
{
    return ScannedItem::fromScan(fullPath, "/data", false, false, size, time);
}

ScannedItem folder(const QByteArray &fullPath)
{
    return ScannedItem::fromScan(fullPath, "/data", true, false, 0, std::nullopt);
}

// The header lines hold neither the byte-order mark nor a line break; the tests add both where
// they expect them.
const QString headerEn = u"\"Name\",\"Type\",\"Extension\",\"Size (bytes)\",\"Size\",\"Modified\",\"Full Path\""_s;
const QString headerRu = u"\"Имя\",\"Тип\",\"Расширение\",\"Размер (байт)\",\"Размер\",\"Дата изменения\",\"Полный путь\""_s;

} // namespace

class TestOutput : public QObject
{
    Q_OBJECT

private slots:
    void plainText_data()
    {
        QTest::addColumn<QList<ScannedItem>>("items");
        QTest::addColumn<PathMode>("pathMode");
        QTest::addColumn<ExtensionMode>("extensionMode");
        QTest::addColumn<QString>("expected");

        const QList<ScannedItem> two = {file("/data/b.txt"), folder("/data/sub")};
        // Three cases for removing an extension: archive.tar.gz loses only .gz, the folder sub.d
        // keeps its ending, and .env keeps its name because its only dot is the first character.
        const QList<ScannedItem> dotted = {file("/data/archive.tar.gz"), folder("/data/sub.d"),
                                           file("/data/.env")};
        // Line breaks stand between the records, with none after the last.
        QTest::newRow("names") << two << PathMode::nameOnly << ExtensionMode::withExtension
                               << u"b.txt\nsub"_s;
        QTest::newRow("full paths") << two << PathMode::fullPath << ExtensionMode::withExtension
                                    << u"/data/b.txt\n/data/sub"_s;
        QTest::newRow("one record") << QList<ScannedItem>{file("/data/b.txt")} << PathMode::nameOnly
                                    << ExtensionMode::withExtension << u"b.txt"_s;
        QTest::newRow("no records") << QList<ScannedItem>{} << PathMode::fullPath
                                    << ExtensionMode::withoutExtension << u""_s;
        // The carriage return belongs to the name and is followed by the separator, so the output
        // holds \r\n although lines are joined by \n alone.
        QTest::newRow("line break in a name is kept")
            << QList<ScannedItem>{file("/data/Icon\r"), file("/data/a")} << PathMode::nameOnly
            << ExtensionMode::withExtension << u"Icon\r\na"_s;
        QTest::newRow("names without extension") << dotted << PathMode::nameOnly
                                                 << ExtensionMode::withoutExtension
                                                 << u"archive.tar\nsub.d\n.env"_s;
        QTest::newRow("paths without extension") << dotted << PathMode::fullPath
                                                 << ExtensionMode::withoutExtension
                                                 << u"/data/archive.tar\n/data/sub.d\n/data/.env"_s;
        // The mark is part of the file name and also the very start of the text, where a decoder
        // that drops a leading byte-order mark would lose it.
        QTest::newRow("name starting with a byte-order mark")
            << QList<ScannedItem>{file("/data/\xEF\xBB\xBFmark.txt")} << PathMode::nameOnly
            << ExtensionMode::withExtension << u"\uFEFFmark.txt"_s;
        // The lone E9 byte becomes one U+FFFD, and .txt is still recognized and removed.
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

        const QString text = FileScanner::generatePlainText(items, pathMode, extensionMode);
        QCOMPARE(text, expected);
        // Undecodable bytes therefore leave the UTF-8 form as the encoded replacement character EF
        // BF BD, not as the raw byte of the path.
        QCOMPARE(FileScanner::generatePlainTextUtf8(items, pathMode, extensionMode), text.toUtf8());
        // Each line is the record's display name.
        if (!items.isEmpty() && !text.contains(u'\r'))
            QCOMPARE(text.split(u'\n').first(), items.first().displayName(pathMode, extensionMode));
    }

    void csvEmpty()
    {
        // Without records the byte-order mark and the header are still written.
        QCOMPARE(FileScanner::generateCSV({}, PathMode::nameOnly, ExtensionMode::withExtension, AppLanguage::en),
                 u"\uFEFF"_s + headerEn);
        QCOMPARE(FileScanner::generateCSV({}, PathMode::nameOnly, ExtensionMode::withExtension, AppLanguage::ru),
                 u"\uFEFF"_s + headerRu);
        const QByteArray bytes = FileScanner::generateCSVUtf8({}, PathMode::fullPath,
                                                              ExtensionMode::withExtension, AppLanguage::en);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF\"Name\""));
        // A line break comes before each row, not after it, so a header standing alone ends
        // without one.
        QVERIFY(!bytes.endsWith("\r\n"));
    }

    void csvRows()
    {
        const ScannedItem report = file("/data/report.txt", 1234, FileTime{1700000000, 123456789});
        const ScannedItem sub = folder("/data/sub");
        // Quotes, a comma and a carriage return in one name: the quotes have to be doubled, in the
        // name and in the path, while the other two are kept as they are inside the quoted field.
        const ScannedItem quoted = file("/data/say \"hi\", \"bye\"\r.txt", 7);
        const QList<ScannedItem> items = {report, sub, quoted};

        const QString csv = FileScanner::generateCSV(items, PathMode::nameOnly,
                                                     ExtensionMode::withExtension, AppLanguage::en);
        // Formatted size and date are taken from the records, so the test does not depend on how
        // they are worded. A folder leaves extension and byte count empty and shows a dash for
        // size and date, as does a file without a date.
        const QString expected = u"\uFEFF"_s + headerEn + u"\r\n"_s
            + u"\"report.txt\",\"File\",\"txt\",\"1234\",\"%1\",\"%2\",\"/data/report.txt\""_s.arg(
                report.formattedSize(), report.formattedDate())
            + u"\r\n"_s + u"\"sub\",\"Folder\",\"\",\"\",\"\u2014\",\"\u2014\",\"/data/sub\""_s
            + u"\r\n"_s
            + u"\"say \"\"hi\"\", \"\"bye\"\"\r.txt\",\"File\",\"txt\",\"7\",\"%1\",\"\u2014\",\"/data/say \"\"hi\"\", \"\"bye\"\"\r.txt\""_s
                  .arg(quoted.formattedSize());
        QCOMPARE(csv, expected);
        // Three records give three breaks: one after the header and two between the rows.
        QCOMPARE(csv.count(u"\r\n"_s), 3); // the CR inside a name is not followed by LF

        // The path mode plays no part; the UTF-8 form is the same text.
        QCOMPARE(FileScanner::generateCSV(items, PathMode::fullPath, ExtensionMode::withExtension,
                                          AppLanguage::en), csv);
        QCOMPARE(FileScanner::generateCSVUtf8(items, PathMode::fullPath, ExtensionMode::withExtension,
                                              AppLanguage::en), csv.toUtf8());
    }

    void csvRussianWithoutExtension()
    {
        const QList<ScannedItem> items = {file("/data/archive.tar.gz", 5), folder("/data/sub.d")};
        const QString csv = FileScanner::generateCSV(items, PathMode::fullPath,
                                                     ExtensionMode::withoutExtension, AppLanguage::ru);
        // No name here contains \r\n, so the split gives the header and one piece for each of the
        // two records.
        const QStringList lines = csv.split(u"\r\n"_s);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], u"\uFEFF"_s + headerRu);
        // Without extensions the name and the path both lose .gz, yet the extension column still
        // says gz.
        QCOMPARE(lines[1], u"\"archive.tar\",\"Файл\",\"gz\",\"5\",\"%1\",\"\u2014\",\"/data/archive.tar\""_s
                               .arg(items[0].formattedSize()));
        QCOMPARE(lines[2], u"\"sub.d\",\"Папка\",\"\",\"\",\"\u2014\",\"\u2014\",\"/data/sub.d\""_s);
        QCOMPARE(FileScanner::generateCSVUtf8(items, PathMode::nameOnly, ExtensionMode::withoutExtension,
                                              AppLanguage::ru), csv.toUtf8());
    }

    void csvUndecodableBytes()
    {
        const QList<ScannedItem> items = {file("/data/\xFF\"x\xE9.bin", 1)};
        const QString csv = FileScanner::generateCSV(items, PathMode::nameOnly,
                                                     ExtensionMode::withExtension, AppLanguage::en);
        // Each of the two bad bytes becomes one U+FFFD and the quote between them is doubled,
        // while the extension column still reads bin.
        QVERIFY(csv.contains(u"\"\uFFFD\"\"x\uFFFD.bin\",\"File\",\"bin\""_s));
        QCOMPARE(FileScanner::generateCSVUtf8(items, PathMode::nameOnly, ExtensionMode::withExtension,
                                              AppLanguage::en), csv.toUtf8());
    }

    // Outputs larger than one piece: the streamed pieces join to the whole
    // bytes, the texts decoded piece by piece equal the whole decoded, and a
    // sink that refuses stops the writing.
    // A listing is positions into the scan's records: every format must
    // write it exactly as it writes the same records copied out in order,
    // including folders drawn only because they lead to a listed item.
    void listingViewWritesAsItsRecords()
    {
        const QList<ScannedItem> records = {folder("/data/a"),          folder("/data/a/b"),
                                            file("/data/a/b/deep.txt", 7), file("/data/a/x.md", 3),
                                            file("/data/top.txt", 1),    folder("/data/z"),
                                            file("/data/z/in.txt", 2)};
        // Computed once from all records and passed to both calls, so a difference can come only
        // from the listing.
        const ScanTotals totals = ScanTotals::compute(records, VisibilityFilter::all, {});
        // Positions into the records above: 4, 2, 5 is top.txt, a/b/deep.txt and z, out of scan
        // order and without the folders a and a/b that lead to deep.txt. The others are files
        // only, the full list and an empty one.
        const QList<QList<quint32>> orders = {{4, 2, 5}, {6, 3, 2}, {0, 1, 2, 3, 4, 5, 6}, {}};
        for (const QList<quint32> &order : orders) {
            const ListingView view(records, order);
            // The same items in the same order, but as a list of their own whose positions simply
            // count up.
            const ListingView copied = ListingView::inOrder(view.toList());
            for (const bool fullPaths : {false, true}) {
                formats::Options options;
                options.depth = ScanDepth::recursive;
                options.visibility = VisibilityFilter::all;
                // Path mode and totals are switched together, so two passes cover both values of
                // each, though not all four pairings.
                options.pathMode = fullPaths ? PathMode::fullPath : PathMode::nameOnly;
                options.totals = fullPaths;
                for (const ListingFormat format : formats::allFormats()) {
                    // Both calls also get the full records, because a folder that only leads to a
                    // listed item is not in the listing itself.
                    const QByteArray fromView = formats::generate(format, {"/data", view, records, totals}, options);
                    const QByteArray fromCopies =
                        formats::generate(format, {"/data", copied, records, totals}, options);
                    QVERIFY2(fromView == fromCopies, qPrintable(formats::rawValue(format)));
                }
            }
        }
    }

    void streamedPieces()
    {
        // Every seventh record is a folder, and of the files those with a number divisible by 11
        // have an undecodable byte before .txt. The largest size, 59999 * 997 = 59819003, still
        // fits an int.
        QList<ScannedItem> items;
        for (int i = 0; i < 60000; ++i) {
            const QByteArray n = QByteArray::number(i);
            items.append(i % 7 == 0 ? folder("/data/Фото " + n)
                                    : file("/data/some folder/say \"hi\" " + n + (i % 11 == 0 ? "\xFF.txt" : ".txt"),
                                           i * 997, FileTime{1700000000 + i, 7 * i}));
        }
        items.prepend(file("/data/\xEF\xBB\xBFmarked.txt", 1));

        // Makes a sink that copies each piece on arrival, as a view owns no bytes. It refers to
        // the caller's variables, which must outlive it. Returning true asks for more.
        auto collect = [](QByteArray &all, int &pieces) {
            return [&all, &pieces](QByteArrayView piece) {
                all.append(piece);
                ++pieces;
                return true;
            };
        };
        QByteArray all;
        int pieces = 0;
        QVERIFY(FileScanner::writePlainTextUtf8(items, PathMode::fullPath, ExtensionMode::withExtension,
                                                collect(all, pieces)));
        // Without this check the comparison would also pass for output written in one go, and
        // would say nothing about the joins.
        QVERIFY(pieces > 1);
        const QByteArray text = FileScanner::generatePlainTextUtf8(items, PathMode::fullPath,
                                                                   ExtensionMode::withExtension);
        QCOMPARE(all, text);
        // The Cyrillic folder names take two bytes a letter, so a letter cut in half at the end of
        // a piece would decode differently from the whole.
        QCOMPARE(FileScanner::generatePlainText(items, PathMode::fullPath, ExtensionMode::withExtension),
                 text::fromUtf8(text));

        // The sink appends and counts on, so both variables have to be reset before the CSV run.
        all.clear();
        pieces = 0;
        QVERIFY(FileScanner::writeCSVUtf8(items, PathMode::nameOnly, ExtensionMode::withoutExtension,
                                          AppLanguage::ru, collect(all, pieces)));
        QVERIFY(pieces > 1);
        const QByteArray csv = FileScanner::generateCSVUtf8(items, PathMode::nameOnly,
                                                            ExtensionMode::withoutExtension, AppLanguage::ru);
        QCOMPARE(all, csv);
        QCOMPARE(FileScanner::generateCSV(items, PathMode::nameOnly, ExtensionMode::withoutExtension,
                                          AppLanguage::ru), text::fromUtf8(csv));

        int calls = 0;
        // The sink refuses the first piece, so the writer has to return false and must not call it
        // again, which the count of 1 confirms.
        QVERIFY(!FileScanner::writeCSVUtf8(items, PathMode::nameOnly, ExtensionMode::withExtension,
                                           AppLanguage::en, [&calls](QByteArrayView) {
                                               ++calls;
                                               return false;
                                           }));
        QCOMPARE(calls, 1);
    }
};

QTEST_APPLESS_MAIN(TestOutput)
#include "tst_output.moc"
