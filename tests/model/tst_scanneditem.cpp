#include "ScannedItem.h"

#include <QSet>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The base is fixed at "/base". A test that passes a path from elsewhere can therefore rely only
// on results that do not involve the base.
ScannedItem file(const QString &fullPath, qint64 size = 0,
                 std::optional<QDateTime> date = std::nullopt)
{
    return ScannedItem::fromPaths(fullPath, u"/base"_s, false, false, size, date);
}

// Size 0 and no date are also the defaults of file(), so for the same path the two helpers differ
// in the folder flag alone.
ScannedItem folder(const QString &fullPath)
{
    return ScannedItem::fromPaths(fullPath, u"/base"_s, true, false, 0, std::nullopt);
}

// Expected wherever a size or date has nothing to show, which keeps a missing value apart from a
// real zero.
const QString emDash = QString(QChar(0x2014));

} // namespace

class TestScannedItem : public QObject
{
    Q_OBJECT

private slots:
    // The last dot splits off an extension only in a file's name, and only when it is neither the
    // first nor the last character. In "archive.tar.gz" that is the dot at index 11, giving "gz"
    // and "archive.tar"; in ".config.json" it is the one at index 7.
    void extensionRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isDirectory");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("withoutExtension");

        QTest::newRow("last extension only") << u"archive.tar.gz"_s << false << u"gz"_s << u"archive.tar"_s;
        QTest::newRow("leading dot only") << u".gitignore"_s << false << u""_s << u".gitignore"_s;
        QTest::newRow("leading dot and extension") << u".config.json"_s << false << u"json"_s << u".config"_s;
        QTest::newRow("no dot") << u"README"_s << false << u""_s << u"README"_s;
        QTest::newRow("case kept") << u"PHOTO.JPG"_s << false << u"JPG"_s << u"PHOTO"_s;
        QTest::newRow("folder keeps its dot") << u"Notes.old"_s << true << u""_s << u"Notes.old"_s;
        QTest::newRow("trailing dot") << u"draft."_s << false << u""_s << u"draft."_s;
        // The last dot, at index 1, is also the last character, so the trailing-dot rule leaves
        // the name whole.
        QTest::newRow("two dots") << u".."_s << false << u""_s << u".."_s;
        // Only the dot at index 2 separates; the one before it stays in the name, hence "a.".
        QTest::newRow("dot run") << u"a..b"_s << false << u"b"_s << u"a."_s;
        QTest::newRow("non-ASCII") << u"Отчёт.ДОК"_s << false << u"ДОК"_s << u"Отчёт"_s;
    }

    void extensionRules()
    {
        QFETCH(QString, name);
        QFETCH(bool, isDirectory);
        QFETCH(QString, extension);
        QFETCH(QString, withoutExtension);

        // The extra folder "sub" gives the full-path forms a leading part that must come through
        // unchanged while the name after it loses its extension.
        const ScannedItem item = ScannedItem::fromPaths(u"/base/sub/"_s + name, u"/base"_s,
                                                        isDirectory, false, 0, std::nullopt);
        QCOMPARE(item.name(), name);
        QCOMPARE(item.fileExtension(), extension);
        QCOMPARE(item.nameWithoutExtension(), withoutExtension);
        QCOMPARE(item.displayName(PathMode::nameOnly, ExtensionMode::withExtension), name);
        QCOMPARE(item.displayName(PathMode::nameOnly, ExtensionMode::withoutExtension), withoutExtension);
        QCOMPARE(item.displayName(PathMode::fullPath, ExtensionMode::withExtension), u"/base/sub/"_s + name);
        QCOMPARE(item.displayName(PathMode::fullPath, ExtensionMode::withoutExtension),
                 u"/base/sub/"_s + withoutExtension);
    }

    // A leading dot has to be judged by its place in the name, not in the path: in "/.profile" the
    // dot is at index 1 of the path but index 0 of the name, so nothing is cut.
    void fullPathWithoutExtension_data()
    {
        QTest::addColumn<QString>("fullPath");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nested") << u"/Users/a/doc.txt"_s << u"/Users/a/doc"_s;
        QTest::newRow("below root") << u"/doc.txt"_s << u"/doc"_s;
        QTest::newRow("hidden below root") << u"/.profile"_s << u"/.profile"_s;
    }

    void fullPathWithoutExtension()
    {
        QFETCH(QString, fullPath);
        QFETCH(QString, expected);
        QCOMPARE(file(fullPath).displayName(PathMode::fullPath, ExtensionMode::withoutExtension), expected);
    }

    void relativePath_data()
    {
        QTest::addColumn<QString>("fullPath");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("name");
        QTest::newRow("direct entry") << u"/data/a.txt"_s << u"/data"_s << u"a.txt"_s << u"a.txt"_s;
        QTest::newRow("nested entry") << u"/data/sub/b.txt"_s << u"/data"_s << u"sub/b.txt"_s << u"b.txt"_s;
        // The base "/" already ends in the separator. Skipping the base's length plus one would
        // cut two characters and give "pplications".
        QTest::newRow("root base") << u"/Applications"_s << u"/"_s << u"Applications"_s << u"Applications"_s;
        // An entry that is not below the base has no relative form, so its full path stands in,
        // while the name is still the last component.
        QTest::newRow("outside base") << u"/other/c.txt"_s << u"/data"_s << u"/other/c.txt"_s << u"c.txt"_s;
    }

    void relativePath()
    {
        QFETCH(QString, fullPath);
        QFETCH(QString, base);
        QFETCH(QString, relative);
        QFETCH(QString, name);
        const ScannedItem item = ScannedItem::fromPaths(fullPath, base, false, false, 1, std::nullopt);
        QCOMPARE(item.relativePath(), relative);
        QCOMPARE(item.name(), name);
        QCOMPARE(item.fullPath(), fullPath);
        QCOMPARE(item.url(), QUrl::fromLocalFile(fullPath));
    }

    void sizeAndDateTexts()
    {
        QCOMPARE(folder(u"/base/Notes.old"_s).formattedSize(), emDash);
        QCOMPARE(folder(u"/base/Notes.old"_s).displayName(PathMode::fullPath, ExtensionMode::withoutExtension),
                 u"/base/Notes.old"_s);

        // Zero is a real size for a file, so it must be shown as a number, whereas the folder
        // above gets the dash.
        const ScannedItem empty = file(u"/base/empty.txt"_s, 0);
        QVERIFY(empty.formattedSize() != emDash);
        QVERIFY(empty.formattedSize().startsWith(u'0'));
        QCOMPARE(empty.formattedDate(), emDash);
        QCOMPARE(empty.modificationDate(), std::nullopt);

        // The 123 milliseconds make the comparison with modificationDate() fail if the stamp is
        // cut to whole seconds on the way.
        const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9, 123));
        const ScannedItem dated = file(u"/base/a.txt"_s, 10, when);
        QCOMPARE(dated.modificationDate(), std::optional<QDateTime>(when));
        // Both sides use the system locale, so the test does not depend on the machine's date
        // format.
        QCOMPARE(dated.formattedDate(), QLocale::system().toString(when, QLocale::ShortFormat));
        // A folder's date is shown like a file's.
        const ScannedItem datedFolder = ScannedItem::fromPaths(u"/base/d"_s, u"/base"_s, true, false, 0, when);
        QCOMPARE(datedFolder.formattedDate(), dated.formattedDate());
    }

    // A stamp a date-time cannot hold is a missing date, never a wrapped one;
    // everything inside the span keeps its nanoseconds.
    void timeStampSpan_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<qint64>("nanoseconds");
        QTest::addColumn<bool>("held");
        QTest::addColumn<qint64>("heldSeconds");
        QTest::addColumn<int>("heldNanoseconds");
        // Taking the limit from FileTime keeps the edge rows at the edge if the span changes.
        const qint64 maxSeconds = FileTime::kMaxSeconds;
        QTest::newRow("2446") << Q_INT64_C(15000000000) << Q_INT64_C(7) << true << Q_INT64_C(15000000000) << 7;
        QTest::newRow("before 1970") << Q_INT64_C(-1) << Q_INT64_C(999999999) << true << Q_INT64_C(-1) << 999999999;
        // The same instant as the row before, written differently: 0 s and -1 ns must be borrowed
        // into -1 s and 999999999 ns, so that the nanoseconds end up non-negative.
        QTest::newRow("negative nanoseconds") << Q_INT64_C(0) << Q_INT64_C(-1) << true << Q_INT64_C(-1) << 999999999;
        QTest::newRow("last second") << maxSeconds << Q_INT64_C(999999999) << true << maxSeconds << 999999999;
        QTest::newRow("first second") << -maxSeconds << Q_INT64_C(0) << true << -maxSeconds << 0;
        // A full billion nanoseconds carries one second, giving maxSeconds + 1. The range has to
        // hold for the sum, not just for the seconds passed in.
        QTest::newRow("carried past the end") << maxSeconds << Q_INT64_C(1000000000) << false << Q_INT64_C(0) << 0;
        // In the rows that are not held, the last two columns are fillers; the test returns before
        // it fetches them.
        QTest::newRow("past the end") << maxSeconds + 1 << Q_INT64_C(0) << false << Q_INT64_C(0) << 0;
        QTest::newRow("before the start") << -maxSeconds - 1 << Q_INT64_C(0) << false << Q_INT64_C(0) << 0;
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << Q_INT64_C(0) << false << Q_INT64_C(0) << 0;
        // This value has no positive counterpart in a qint64, so a range check that negates the
        // seconds would overflow here.
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << Q_INT64_C(0) << false << Q_INT64_C(0) << 0;
    }

    void timeStampSpan()
    {
        QFETCH(qint64, seconds);
        QFETCH(qint64, nanoseconds);
        QFETCH(bool, held);
        const std::optional<FileTime> time = FileTime::from(seconds, nanoseconds);
        QCOMPARE(time.has_value(), held);
        const ScannedItem item = ScannedItem::fromScan("/base/f", "/base", false, false, 1, time);
        QCOMPARE(item.hasModificationDate(), held);
        if (!held) {
            QCOMPARE(item.formattedDate(), emDash);
            return;
        }
        QFETCH(qint64, heldSeconds);
        QFETCH(int, heldNanoseconds);
        QCOMPARE(item.modificationTime().seconds, heldSeconds);
        QCOMPARE(item.modificationTime().nanoseconds, heldNanoseconds);
        // QDateTime counts in milliseconds, so the 7 ns of the row "2446" can be seen only in
        // modificationTime(); the date is compared after the same reduction.
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(time->toMSecs());
        QVERIFY(date.isValid());
        QCOMPARE(item.modificationDate(), std::optional<QDateTime>(date));
        QCOMPARE(item.formattedDate(), QLocale::system().toString(date, QLocale::ShortFormat));
        QVERIFY(item.formattedDate() != emDash);
    }

    // Names that are not UTF-8 keep their bytes for file work and show the
    // replacement character.
    void invalidUtf8()
    {
        // 0xE9 would start a three-byte sequence in UTF-8, but a dot follows, so this one byte
        // decodes to U+FFFD and the dot still separates the extension.
        const QByteArray raw("/base/caf\xE9.txt");
        const ScannedItem item = ScannedItem::fromScan(raw, "/base", false, false, 3, std::nullopt);
        QVERIFY(!item.isValidUtf8());
        // Encoding the shown name again would give the three bytes of U+FFFD instead of 0xE9, a
        // path that names a different file.
        QCOMPARE(item.rawPath(), raw);
        QCOMPARE(item.name(), u"caf\uFFFD.txt"_s);
        QCOMPARE(item.fileExtension(), u"txt"_s);
        QCOMPARE(item.nameWithoutExtension(), u"caf\uFFFD"_s);
        QCOMPARE(item.relativePath(), u"caf\uFFFD.txt"_s);
        QVERIFY(file(u"/base/café.txt"_s).isValidUtf8());
    }

    void equalityAndHashByContent()
    {
        const ScannedItem a = file(u"/base/a.txt"_s, 5);
        const ScannedItem b = file(u"/base/a.txt"_s, 5);
        QVERIFY(a == b);
        // Equal items must hash alike under the same seed. Unequal items are not checked for
        // different hashes, because collisions are allowed.
        QCOMPARE(qHash(a, 7), qHash(b, 7));
        QVERIFY(a != file(u"/base/b.txt"_s, 5));
        QVERIFY(a != file(u"/base/a.txt"_s, 6));
        QVERIFY(a != folder(u"/base/a.txt"_s));
        // The full path is the same and only the base differs, so the base takes part in equality.
        QVERIFY(a != ScannedItem::fromPaths(u"/base/a.txt"_s, u"/"_s, false, false, 5, std::nullopt));
        QVERIFY(ScannedItem() == ScannedItem());
        QVERIFY(ScannedItem() != a);
    }

    // The records of one walk share their folders' names; each must still
    // give what a record of its own gives, also when the walk strays from
    // its order (a folder left and entered again, a parent never seen) or
    // from its folder.
    void sharedTable_data()
    {
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<QList<QByteArray>>("entries"); // walk order; folders end in "/"

        // "/base/d/late" returns to a folder already left for "/base/h", and "/base/x/y/z" arrives
        // without "/base/x" or "/base/x/y" having been listed.
        QTest::newRow("nested") << QByteArray("/base")
                                << QList<QByteArray>{"/base/d/", "/base/d/e/", "/base/d/e/f.txt", "/base/d/g",
                                                     "/base/h", "/base/d/late", "/base/x/y/z", "/base/x/y/w/",
                                                     "/base/x/y/w/v", "/base/top"};
        QTest::newRow("file-system root") << QByteArray("/")
                                          << QList<QByteArray>{"/etc/", "/etc/passwd", "/tmp"};
        // "ok.txt" is valid in itself but lies in a folder whose name is not, and "/b/ok" follows
        // outside that folder, so validity must be right for each record.
        QTest::newRow("not UTF-8") << QByteArray("/b")
                                   << QList<QByteArray>{"/b/caf\xE9/", "/b/caf\xE9/ok.txt", "/b/ok", "/b/\xFF"};
        QTest::newRow("outside the folder") << QByteArray("/b")
                                            << QList<QByteArray>{"/b/in", "/elsewhere/f", "/b/in2"};
    }

    void sharedTable()
    {
        QFETCH(QByteArray, base);
        QFETCH(QList<QByteArray>, entries);
        // One builder takes all entries of a row, so whatever it keeps from earlier folders is in
        // play for the later ones.
        ScannedItem::Builder builder(base);
        QList<ScannedItem> built;
        // The path is a copy, so chopping it leaves the entry with its slash for the second loop.
        for (QByteArray path : entries) {
            const bool isFolder = path.endsWith('/');
            if (isFolder)
                path.chop(1);
            // The second argument is where the name starts: in "/base/d/e/f.txt" the last slash is
            // at 9, so 10. The folder's closing slash must be gone by then, or the name would
            // start at the path's end.
            const ScannedItem item = builder.add(path, path.lastIndexOf('/') + 1, isFolder, false, 3, FileTime{7, 8});
            // The reference gets the same size, time and flags, so a difference can come only from
            // how the builder stored the path.
            const ScannedItem alone = ScannedItem::fromScan(path, base, isFolder, false, 3, FileTime{7, 8});
            QCOMPARE(item.rawPath(), path);
            QCOMPARE(item.relativePathBytes(), alone.relativePathBytes());
            QCOMPARE(item.nameBytes(), alone.nameBytes());
            QCOMPARE(item.isValidUtf8(), alone.isValidUtf8());
            QCOMPARE(item.displayName(PathMode::fullPath, ExtensionMode::withoutExtension),
                     alone.displayName(PathMode::fullPath, ExtensionMode::withoutExtension));
            QVERIFY(item == alone);
            QCOMPARE(qHash(item, 1), qHash(alone, 1));
            built.append(item);
        }
        // Later records leave the paths of earlier ones as they were.
        ScannedItem::PathBuilder paths;
        // Runs after the last add(). Each entry gave exactly one record, so the same index fits
        // both lists.
        for (qsizetype i = 0; i < built.size(); ++i) {
            QByteArray path = entries[i];
            if (path.endsWith('/'))
                path.chop(1);
            // One PathBuilder serves all records, so a shorter path must not keep the tail of a
            // longer one before it, as with "/base/h" after "/base/d/g".
            QCOMPARE(paths.fullPath(built[i]), QByteArrayView(path));
            QCOMPARE(paths.relativePath(built[i]), QByteArrayView(built[i].relativePathBytes()));
        }
    }

    // A record counts as hidden when its own verdict says so or a folder on
    // its way down from the walked folder does, also when the walk strays
    // from its order and the builder sees a folder's path but not its record.
    void hiddenFoldersHideWhatTheyHold()
    {
        const QByteArray base = "/base/.self"; // hidden itself, yet its entries are not
        const std::pair<QByteArray, bool> entries[] = {
            {"/base/.self/d/", false},        {"/base/.self/d/.h/", true},   {"/base/.self/d/.h/x", false},
            {"/base/.self/d/.h/y/", false},   {"/base/.self/d/.h/y/z", false}, {"/base/.self/d/after", false},
            {"/base/.self/flagged/", true},   {"/base/.self/flagged/in", false}, // the platform's hidden flag
            {"/base/.self/p/.q/r/s", false},  {"/base/.self/p/q/r", false},     // folders never seen
            {"/base/.self/top", false},
        };
        const QList<bool> expected{false, true, true, true, true, false, true, true, true, false, false};
        ScannedItem::Builder builder(base);
        QList<bool> hidden;
        for (auto [path, own] : entries) {
            const bool isFolder = path.endsWith('/');
            if (isFolder)
                path.chop(1);
            hidden << builder.add(path, path.lastIndexOf('/') + 1, isFolder, own, 0, std::nullopt).isHidden();
        }
        QCOMPARE(hidden, expected);
    }
};

// Runs the tests without an application object. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestScannedItem)
#include "tst_scanneditem.moc"
