// A saved listing read back and held against the folder: the reader's
// answers for files that are no listing, cut off or damaged, what it reads
// from a real listing, the rules of the comparison that find cannot show
// (ambiguous moves, narrower options, time zones) and quarvo-list --compare's
// usage and notes. The whole table of changes is check_compare_oracle.py's.

#include "Baseline.h"
#include "Comparison.h"
#include "FileScanner.h"
#include "Formats.h"
#include "ListingPipeline.h"

#include "Fixture.h"
#include "Process.h"

#include <QTemporaryDir>
#include <QTest>

#include <ctime>

using namespace Qt::StringLiterals;
using namespace fixture;

using Kind = BaselineProblem::Kind;
using Detail = BaselineProblem::Detail;

// Small folder trees are scanned, written out as JSON, read back through BaselineReader and
// compared with a fresh scan, mostly along the path listingOf, formats::bytes, readBack,
// comparison::compare, described. Hand-written JSON texts and cut or altered listings check what
// the reader refuses and how it names the problem, while commandLine drives the built program as a
// separate process. The cases share one temporary folder and a counter that gives each its own
// tree. The process's time zone is shared as well, so timeZones puts it back when it is done. Kind
// and Detail are declared as metatypes because problems_data passes them through QTest columns.
Q_DECLARE_METATYPE(BaselineProblem::Kind)
Q_DECLARE_METATYPE(BaselineProblem::Detail)

namespace {

// 2023-11-14T22:13:20 UTC, the instant dates_data spells in several ways. As the default time of
// file(), it gives files with the same contents the same size and time, which rules() needs to
// make entries look alike.
constexpr qint64 kTime = 1700000000;

// The listing of `folder` now, recursive, hidden entries too.
ListingSnapshot listingOf(const QByteArray &folder, ListingOptions options = {})
{
    // Options equal to the defaults count as "none given" and are widened to hidden entries. A
    // caller that sets any other field must set the visibility too, as rules() does.
    if (options == ListingOptions{})
        options.visibility = VisibilityFilter::all;
    ScanResult walked = FileScanner::scan(folder, ScanDepth::recursive);
    return ListingPipeline::run(Scan::make(folder, ScanDepth::recursive, 0, std::move(walked), false), options);
}

// Read a few bytes at a time, so that every token is cut by the end of a
// piece somewhere: what is read must not depend on where.
std::shared_ptr<const Baseline> readBack(const QByteArray &json, const QByteArray &base,
                                         std::optional<BaselineProblem> *problem = nullptr, qsizetype piece = 3)
{
    // The file lives only as long as this call. Callers use the returned Baseline after it is
    // deleted, so nothing may be read from it later.
    QTemporaryDir dir;
    const QByteArray file = QFile::encodeName(dir.path()) + "/saved.json";
    if (!writeFile(file, json))
        return nullptr;
    BaselineReader::Source source{QFile::decodeName(file)};
    // With the default of 3, even a key such as "path" is spread over at least two reads.
    source.pieceSize = piece;
    return BaselineReader::read(source, base, problem);
}

// "added a.txt", "moved x → y", ... of a comparison, in its order.
QStringList described(const comparison::Result &result)
{
    QStringList out;
    // A difference holds indexes into two separate record lists: `now` into the current scan,
    // `then` into the saved one. An index is negative when the entry has no record on that side,
    // so each is tested before use.
    for (const comparison::Difference &d : result.differences()) {
        const QList<ScannedItem> &now = result.current().scan().records();
        const QList<ScannedItem> &then = result.baseline().scan().records();
        const QString nowPath = d.now >= 0 ? QString::fromUtf8(comparison::pathOf(now[d.now])) : QString();
        const QString thenPath = d.then >= 0 ? QString::fromUtf8(comparison::pathOf(then[d.then])) : QString();
        switch (d.status) {
        case comparison::Status::added: out << u"added "_s + nowPath; break;
        case comparison::Status::removed: out << u"removed "_s + thenPath; break;
        case comparison::Status::changed: out << u"changed "_s + nowPath; break;
        // Both paths go in with one arg() call, so a "%1" or "%2" inside a file name is left as it
        // is. Two chained calls would replace it.
        case comparison::Status::moved: out << u"moved %1 → %2"_s.arg(thenPath, nowPath); break;
        case comparison::Status::unchanged: break;
        }
    }
    return out;
}

QByteArray head(const QByteArray &items, const QByteArray &options = "{}")
{
    // The items array and the outer object are left open, so each caller decides how the text
    // ends: head("]}") is a complete listing without items, while head(file + "\n  ]") still lacks
    // the last brace.
    return "{\n  \"folder\": \"/x\",\n  \"options\": " + options + ",\n  \"items\": [" + items;
}

void setZone(const char *zone)
{
    // Changes the zone of the whole process. The C library's local time functions are sure to
    // follow the new value only after tzset().
    qputenv("TZ", zone);
    ::tzset();
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the slot named without it, which then runs once for each row.
class TestCompare : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Only ever counts up, so no two cases get the same folder. commandLine also uses it to name
    // its saved file.
    int m_tree = 0;

    // A new empty folder for one case.
    QByteArray freshFolder()
    {
        const QByteArray folder = QFile::encodeName(m_dir.path()) + "/tree" + QByteArray::number(++m_tree);
        makeFolder(folder);
        return folder;
    }

    void file(const QByteArray &folder, const QByteArray &relative, const QByteArray &contents, qint64 time = kTime)
    {
        QVERIFY(writeFile(join(folder, relative), contents));
        // The time has to be set after the contents are written, since writing moves it to the
        // present. A failed check here returns from this helper only; the test is marked as failed
        // but its body goes on.
        QVERIFY(setTime(join(folder, relative), time));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // QDir leaves out names that are not UTF-8, so it cannot remove them.
    void cleanupTestCase() { runProcess(u"rm"_s, {u"-rf"_s, m_dir.path()}); }

    // Every entry of a listing comes back with its exact bytes, kind, size,
    // time and link target; compared with the same folder, nothing differs.
    void readsWhatWasWritten()
    {
        const QByteArray root = freshFolder();
        QVERIFY(makeFolder(join(root, "sub")));
        // Six Cyrillic letters of two bytes each: valid UTF-8 outside ASCII, in contrast to the
        // next name.
        QVERIFY(makeFolder(join(root, "sub/\xd0\xb4\xd0\xb5\xd1\x80\xd0\xb5\xd0\xb2\xd0\xbe")));
        // The bytes 0xff and 0xfe never occur in UTF-8, so this name comes back intact only if the
        // listing keeps the raw bytes and not just decoded text.
        file(root, "sub/bad\xff\xfe.txt", "not utf-8");
        // JSON allows none of these characters bare within a string, so writer and reader must
        // agree on the escapes.
        file(root, "line\nfeed \"quoted\"\ttab", "odd");
        // Midnight UTC on 1 January 1900: negative, and below the range of a signed 32-bit time.
        file(root, "old.txt", "1900", -2208988800);
        file(root, "later.txt", "2300", 10413792000);
        QVERIFY(makeLink("sub/bad\xff\xfe.txt", join(root, "link")));
        QVERIFY(::mkfifo(join(root, "pipe").constData(), 0644) == 0);

        const ListingSnapshot now = listingOf(root);
        const QByteArray json = formats::bytes(ExportFormat::json, now);
        // From one byte at a time, where every longer token is cut, up to 1 MiB, which takes this
        // small listing in one piece.
        for (const qsizetype piece : {1, 2, 5, 7, 64, 1 << 20}) {
            std::optional<BaselineProblem> problem;
            const auto read = readBack(json, root, &problem, piece);
            QVERIFY2(read, problem ? qPrintable(problem->message(AppLanguage::en, u"saved.json"_s)) : "");
            QCOMPARE(read->size(), now.size());
        }
        const auto saved = readBack(json, root);
        QVERIFY(saved);
        QCOMPARE(saved->folder(), root);
        QCOMPARE(saved->options().listing.visibility, VisibilityFilter::all);
        QCOMPARE(saved->options().depth, ScanDepth::recursive);
        QCOMPARE(saved->size(), now.size());
        const QList<ScannedItem> &records = saved->scan().records();
        for (const ScannedItem &item : now.view()) {
            const QByteArray path = item.relativePathBytes();
            // The reader finds a record by its folder's number and its bare name. For "old.txt"
            // there is no slash, so the folder is 0, the root, and slash + 1 is 0, which keeps the
            // whole name. For "sub/x" the slash is at 3: the folder is looked up as "sub" and the
            // name starts at 4. Folders with entries are only one level deep in this tree, so the
            // part before the slash is always a single name.
            const qsizetype slash = path.lastIndexOf('/');
            const std::uint32_t folder =
                slash < 0 ? 0 : saved->childFolder(0, QByteArrayView(path).first(slash));
            const qsizetype at = saved->recordAt(folder, QByteArrayView(path).sliced(slash + 1));
            QVERIFY2(at >= 0, path.constData());
            const ScannedItem &back = records[at];
            QCOMPARE(back.relativePathBytes(), path);
            QCOMPARE(back.rawPath(), item.rawPath());
            QCOMPARE(int(back.kind()), int(item.kind()));
            QCOMPARE(back.isHidden(), item.isHidden());
            if (!item.isDirectory())
                QCOMPARE(back.size(), item.size());
            // Only whole seconds are compared: the folders, the link and the pipe keep the time
            // they were made, which can have a fraction.
            QCOMPARE(back.modificationTime().seconds, item.modificationTime().seconds);
        }
        const qsizetype link = saved->recordAt(0, "link");
        QCOMPARE(saved->targetOf(link), QByteArray("sub/bad\xff\xfe.txt"));
        const comparison::Result same = comparison::compare(saved, now);
        QVERIFY2(same.isEmpty(), qPrintable(described(same).join(u'\n')));
        QCOMPARE(comparison::summary(same.counts(), AppLanguage::en), u"No differences"_s);
    }

    void problems_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Detail>("detail");
        // One item the reader accepts, with a null time, so the rows built on it fail for what
        // surrounds it and not for the item itself.
        const QByteArray file = "{\"path\": \"a\", \"type\": \"file\", \"size\": 1, \"modified\": null}";
        QTest::newRow("empty") << QByteArray() << Kind::notAListing << Detail::none;
        QTest::newRow("text") << QByteArray("hello\n") << Kind::notAListing << Detail::none;
        QTest::newRow("array") << QByteArray("[1, 2, 3]") << Kind::notAListing << Detail::none;
        // Well-formed JSON with an "items" key is still no listing when "folder" is absent. The
        // "no options" row below has "folder" and counts as a damaged listing instead.
        QTest::newRow("other object") << QByteArray("{\"name\": \"x\", \"items\": []}") << Kind::notAListing
                                      << Detail::none;
        // The literal is split because E is a hex digit and would otherwise join the \x7f escape.
        // The length is 1 + 3 + 3 = 7 bytes.
        QTest::newRow("binary") << QByteArray("\x7f" "ELF\x02\x01\x01", 7) << Kind::notAListing << Detail::none;
        QTest::newRow("cut in the head") << QByteArray("{\n  \"folder\": \"/x\",\n  \"opt") << Kind::truncated
                                         << Detail::none;
        QTest::newRow("cut in the items") << head(file + ",\n    {\"path\": \"b\", \"ty") << Kind::truncated
                                          << Detail::none;
        // The array is closed but the object is not, so a full set of items alone does not make a
        // listing whole.
        QTest::newRow("cut after the items") << head(file + "\n  ]") << Kind::truncated << Detail::none;
        QTest::newRow("no options") << QByteArray("{\"folder\": \"/x\", \"items\": []}") << Kind::damaged
                                    << Detail::missingKey;
        QTest::newRow("unknown type") << head("{\"path\": \"a\", \"type\": \"socketish\"}]}") << Kind::damaged
                                      << Detail::badType;
        QTest::newRow("no type") << head("{\"path\": \"a\"}]}") << Kind::damaged << Detail::missingKey;
        QTest::newRow("not a date") << head("{\"path\": \"a\", \"type\": \"file\", \"modified\": \"monday\"}]}")
                                    << Kind::damaged << Detail::badDate;
        QTest::newRow("parent path") << head("{\"path\": \"../etc/passwd\", \"type\": \"file\"}]}")
                                     << Kind::damaged << Detail::badPath;
        QTest::newRow("absolute path") << head("{\"path\": \"/etc\", \"type\": \"folder\"}]}") << Kind::damaged
                                       << Detail::badPath;
        QTest::newRow("empty component") << head("{\"path\": \"a//b\", \"type\": \"file\"}]}") << Kind::damaged
                                         << Detail::badPath;
        QTest::newRow("twice") << head(file + ", " + file + "]}") << Kind::damaged << Detail::duplicate;
        QTest::newRow("fraction") << head("{\"path\": \"a\", \"type\": \"file\", \"size\": 1.5}]}")
                                  << Kind::damaged << Detail::badNumber;
        // Written out in full because head() has no "count" key. The text promises 2 items and
        // holds 1.
        QTest::newRow("count") << QByteArray("{\"folder\": \"/x\", \"options\": {}, \"count\": 2, \"items\": [" + file
                                             + "]}")
                               << Kind::damaged << Detail::countDiffers;
        QTest::newRow("option value") << head("]}", "{\"visibility\": \"sometimes\"}") << Kind::damaged
                                      << Detail::badOption;
        QTest::newRow("after the end") << head("]}\n{}") << Kind::damaged << Detail::syntax;
        QTest::newRow("trailing comma") << head(file + ",]}") << Kind::damaged << Detail::syntax;
        // C++ turns \t into a real tab byte here, which JSON forbids inside a string unless it is
        // escaped.
        QTest::newRow("raw control character") << head("{\"path\": \"a\tb\", \"type\": \"file\"}]}")
                                               << Kind::damaged << Detail::syntax;
        // The brackets balance, so the JSON is well formed and only its depth is too much, even
        // under a key that is no real option.
        QTest::newRow("nested deep") << head("]}", "{\"x\": " + QByteArray(100, '[') + QByteArray(100, ']') + "}")
                                     << Kind::tooLarge << Detail::tooDeep;
    }

    void problems()
    {
        QFETCH(QByteArray, contents);
        QFETCH(Kind, kind);
        QFETCH(Detail, detail);
        std::optional<BaselineProblem> problem;
        QVERIFY(!readBack(contents, "/x", &problem));
        QVERIFY(problem);
        QCOMPARE(problem->kind, kind);
        // For the other kinds the detail column is only a filler and is not checked.
        if (kind == Kind::damaged || kind == Kind::tooLarge)
            QCOMPARE(problem->detail, detail);
        for (const AppLanguage lang : {AppLanguage::en, AppLanguage::ru}) {
            const QString message = problem->message(lang, u"'saved.json'"_s);
            QVERIFY2(message.contains(u"'saved.json'"_s), qPrintable(message));
        }
    }

    // Cut anywhere, a listing is never read as a shorter one.
    void cutAnywhere()
    {
        const QByteArray root = freshFolder();
        QVERIFY(makeFolder(join(root, "d")));
        file(root, "d/a", "a");
        file(root, "b\xff", "b");
        QVERIFY(makeLink("d/a", join(root, "l")));
        const QByteArray json = formats::bytes(ExportFormat::json, listingOf(root));
        QVERIFY(readBack(json, root));
        // Without the trailing newline, the longest cut lacks just the closing brace. Cutting only
        // whitespace after that brace would leave a complete listing, which is rightly accepted.
        const qsizetype last = json.trimmed().size();
        for (qsizetype cut = 0; cut < last; ++cut) {
            // Declared afresh for each cut, so an earlier answer cannot pass for this one.
            std::optional<BaselineProblem> problem;
            QVERIFY2(!readBack(json.first(cut), root, &problem), qPrintable(QString::number(cut)));
            QVERIFY(problem->kind == Kind::truncated || problem->kind == Kind::notAListing);
            // The first few bytes may not yet show that this is a listing, so either answer will
            // do. Past 20 bytes it has to be recognised as one that was cut.
            if (cut > 20)
                QCOMPARE(problem->kind, Kind::truncated);
        }
        std::optional<BaselineProblem> problem;
        // Depends on the writer's exact spacing: without a match nothing would be replaced and the
        // listing would read back whole. Both files get the bad type, but the reader must report
        // the first.
        const auto damaged = readBack(QByteArray(json).replace("\"type\": \"file\"", "\"type\": \"fille\""), root,
                                      &problem);
        QVERIFY(!damaged);
        QCOMPARE(problem->kind, Kind::damaged);
        // Lines count from 1: with four line feeds before the first match, the expected line is 5.
        QCOMPARE(problem->line, qint64(json.first(json.indexOf("\"type\": \"file\"")).count('\n') + 1));
    }

    void unreadable()
    {
        const QByteArray root = freshFolder();
        std::optional<BaselineProblem> problem;
        QVERIFY(!BaselineReader::read({QFile::decodeName(root + "/missing.json")}, {}, &problem));
        QCOMPARE(problem->kind, Kind::unreadable);
        QCOMPARE(problem->error, ENOENT);
        // A folder can be opened for reading but not read as a file. Only the kind is checked, not
        // the error number.
        QVERIFY(!BaselineReader::read({QFile::decodeName(root)}, {}, &problem));
        QCOMPARE(problem->kind, Kind::unreadable);
        // The window asks for regular files only: a FIFO is refused, not
        // waited on.
        QVERIFY(::mkfifo((root + "/fifo.json").constData(), 0644) == 0);
        BaselineReader::Source fifo{QFile::decodeName(root + "/fifo.json")};
        // A plain blocking open of a FIFO waits until someone opens it for writing, and nobody
        // does here, so a reader that ignored this flag could hang the test.
        fifo.regularFileOnly = true;
        QVERIFY(!BaselineReader::read(fifo, {}, &problem));
        QCOMPARE(problem->kind, Kind::unreadable);
    }

    void dates_data()
    {
        QTest::addColumn<QByteArray>("text");
        // -1 marks a text that must be refused, so the real instant one second before 1970 cannot
        // be used as a row.
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("utc") << QByteArray("2023-11-14T22:13:20+00:00") << qint64(1700000000);
        QTest::newRow("z") << QByteArray("2023-11-14T22:13:20Z") << qint64(1700000000);
        // The offset is subtracted: 04:58:20 on the 15th less 6:45 is 22:13:20 on the 14th. The
        // row below works the other way, 18:43:20 plus 3:30.
        QTest::newRow("east") << QByteArray("2023-11-15T04:58:20+06:45") << qint64(1700000000);
        QTest::newRow("west") << QByteArray("2023-11-14T18:43:20-03:30") << qint64(1700000000);
        QTest::newRow("leap day") << QByteArray("2024-02-29T00:00:00+00:00") << qint64(1709164800);
        QTest::newRow("1900") << QByteArray("1900-01-01T00:00:00+00:00") << qint64(-2208988800);
        QTest::newRow("2300") << QByteArray("2300-01-01T00:00:00+00:00") << qint64(10413792000);
        // The year may have more than four digits, so the fields after it are not at fixed
        // positions.
        QTest::newRow("long year") << QByteArray("12000-01-01T00:00:00+00:00") << qint64(316516204800);
        // Without an offset the text names no single instant, so it is refused rather than taken
        // as local or UTC time.
        QTest::newRow("no offset") << QByteArray("2023-11-14T22:13:20") << qint64(-1);
        QTest::newRow("month 13") << QByteArray("2023-13-14T22:13:20Z") << qint64(-1);
        QTest::newRow("date only") << QByteArray("2023-11-14") << qint64(-1);
        QTest::newRow("trailing") << QByteArray("2023-11-14T22:13:20Z ") << qint64(-1);
    }

    void dates()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, seconds);
        const std::optional<qint64> read = BaselineReader::secondsOf(text);
        if (seconds == -1)
            QVERIFY(!read);
        else
            QCOMPARE(read, std::optional<qint64>(seconds));
    }

    // The saved times carry their offset: a listing made in one zone and
    // compared in another differs in nothing, also for times when zones'
    // offsets had seconds (Kathmandu's +05:41:16 in 1900).
    void timeZones()
    {
        const QByteArray root = freshFolder();
        file(root, "now.txt", "n", kTime);
        // Late June 2023, when Amsterdam and St John's are on summer time. With now.txt in
        // November, one listing holds two different offsets for the same zone.
        file(root, "summer.txt", "s", 1688000000);
        file(root, "mean-time-1900.txt", "a", -2208988800 + 1234);
        const QByteArray zoneWas = qgetenv("TZ");
        // Nothing has been changed yet, so skipping here leaves no zone to restore.
        if (!QFile::exists(u"/usr/share/zoneinfo/Europe/Amsterdam"_s))
            QSKIP("no time zone data");
        // The first pair writes in one zone and compares in another; the second stays in one zone
        // and shows that the round trip holds there too.
        for (const auto &[made, compared] :
             {std::pair{"Asia/Kathmandu", "America/St_Johns"}, std::pair{"Europe/Amsterdam", "Europe/Amsterdam"}}) {
            setZone(made);
            const QByteArray json = formats::bytes(ExportFormat::json, listingOf(root));
            setZone(compared);
            const auto saved = readBack(json, root);
            QVERIFY(saved);
            const comparison::Result result = comparison::compare(saved, listingOf(root));
            QVERIFY2(result.isEmpty(), qPrintable(described(result).join(u", "_s) + u" made in "_s
                                                  + QLatin1StringView(made)));
        }
        // An unset TZ means the system's zone and an empty one does not, so the two are restored
        // differently. Later cases, and the programs they start, inherit the value.
        if (zoneWas.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zoneWas);
        ::tzset();
    }

    // What find cannot be asked: moves that are not one to one, listings
    // narrower than the saved one, a search on both sides, a kind that
    // changed.
    void rules_data()
    {
        // A change reads "rm PATHS; add PATHS", with paths relative to the root and separated by
        // spaces. Both words must be there, even with nothing to add.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QStringList>("expected");
        // Either removed file could be the source of the new one, so no move is claimed and all
        // three are reported on their own.
        QTest::newRow("two alike removed, one added")
            << u"rm a/same.txt b/same.txt; add c/same.txt"_s << QString()
            << QStringList{u"removed a/same.txt"_s, u"removed b/same.txt"_s, u"added c/same.txt"_s};
        QTest::newRow("one removed, two alike added")
            << u"rm a/same.txt; add c/same.txt d/same.txt"_s << QString()
            << QStringList{u"removed a/same.txt"_s, u"added c/same.txt"_s, u"added d/same.txt"_s};
        QTest::newRow("one to one") << u"rm a/same.txt; add c/same.txt"_s << QString()
                                    << QStringList{u"moved a/same.txt → c/same.txt"_s};
        // Folder "a" really is removed, but the current listing leaves folders out, so its absence
        // there says nothing. The next row makes the same change with folders listed, and then the
        // folder alone stands for its contents.
        QTest::newRow("files only: no folder is gone")
            << u"rm a/same.txt a; add"_s << u"filesOnly"_s << QStringList{u"removed a/same.txt"_s};
        QTest::newRow("folder and contents gone") << u"rm a/same.txt a; add"_s << QString()
                                                  << QStringList{u"removed a"_s};
        // The search narrows the saved side too, or keep.txt would be reported as removed. The new
        // file has the same contents, but its name does not match, so it is neither added nor the
        // target of a move.
        QTest::newRow("search on both sides") << u"rm a/same.txt; add c/other.txt"_s << u"search=same"_s
                                              << QStringList{u"removed a/same.txt"_s};
        QTest::newRow("a file became a folder") << u"rm keep.txt; add keep.txt/inside"_s << QString()
                                                << QStringList{u"changed keep.txt"_s, u"added keep.txt/inside"_s};
    }

    void rules()
    {
        QFETCH(QString, change);
        QFETCH(QString, options);
        QFETCH(QStringList, expected);
        const QByteArray root = freshFolder();
        // All four exist before the listing is saved, so a file added to "c" or "d" brings no new
        // folder into the result.
        for (const char *folder : {"a", "b", "c", "d"})
            QVERIFY(makeFolder(join(root, folder)));
        file(root, "a/same.txt", "same");
        file(root, "b/same.txt", "same");
        file(root, "keep.txt", "keep");
        const auto saved = readBack(formats::bytes(ExportFormat::json, listingOf(root)), root);
        QVERIFY(saved);

        const QStringList steps = change.split(u"; "_s);
        // Dropping three characters removes "rm " with its space, so the split yields only paths.
        for (const QString &gone : steps[0].sliced(3).split(u' ')) {
            const QByteArray path = join(root, gone.toUtf8());
            // remove() takes files and empty folders alike, so a row must name a folder's contents
            // before the folder, as in "a/same.txt a".
            QVERIFY(::remove(path.constData()) == 0);
        }
        // Here three characters remove only "add". " c/same.txt" then begins with a space and
        // would give an empty first part, and a bare "add" leaves an empty string; skipping empty
        // parts handles both.
        for (const QString &added : steps[1].sliced(3).split(u' ', Qt::SkipEmptyParts)) {
            const QByteArray path = added.toUtf8();
            // keep.txt was removed in the first step, so a folder can now take its name.
            if (path.startsWith("keep.txt/"))
                QVERIFY(makeFolder(join(root, "keep.txt")));
            file(root, path, "same");
        }
        ListingOptions listing;
        // Set by hand because listingOf() leaves the options alone as soon as a filter or a search
        // makes them differ from the defaults.
        listing.visibility = VisibilityFilter::all;
        if (options == u"filesOnly"_s)
            listing.itemType = ItemTypeFilter::filesOnly;
        if (options.startsWith(u"search="_s))
            listing.query = options.sliced(7);
        const comparison::Result result = comparison::compare(saved, listingOf(root, listing));
        QCOMPARE(described(result), expected);
    }

    // quarvo-list --compare: usage, the notes it makes, standard input, and
    // the exit status of each outcome.
    void commandLine()
    {
        const QString list = QStringLiteral(QUARVO_LIST_PATH);
        const QByteArray root = freshFolder();
        file(root, "a.txt", "a");
        // Made before the listing is saved, but without -a it is left out of it. The wider run
        // below can therefore find it as new.
        QVERIFY(makeFolder(join(root, ".hidden")));
        const QString folder = QFile::decodeName(root);
        const QByteArray saved = runProcess(list, {u"-r"_s, u"--format"_s, u"json"_s, folder}).out;
        // The file goes beside the tree, not inside it, where it would itself show up as an added
        // entry.
        const QString savedFile = QFile::decodeName(root) + u"/../saved-%1.json"_s.arg(m_tree);
        QVERIFY(writeFile(QFile::encodeName(savedFile), saved));

        // No folder is given, so the program takes it from the saved listing. The exit status is 0
        // for no differences, 1 for some and 2 for an error.
        const Run same = runProcess(list, {u"--compare"_s, savedFile});
        QCOMPARE(same.exitCode, 0);
        QCOMPARE(same.out, QByteArray("No differences\n"));
        QCOMPARE(same.err, QByteArray());
        const Run piped = runProcess(list, {u"--compare"_s, u"-"_s, u"--format"_s, u"csv"_s}, saved);
        QCOMPARE(piped.exitCode, 0);
        // The CSV output starts with the three-byte UTF-8 mark, followed directly by the quoted
        // header.
        QVERIFY(piped.out.startsWith("\xEF\xBB\xBF\"Status\""));

        // Options other than the saved ones are named, and the folder too.
        const Run wider = runProcess(list, {u"--compare"_s, savedFile, u"-a"_s, u"--lang"_s, u"RU"_s});
        QCOMPARE(wider.exitCode, 1);
        QVERIFY2(wider.out.contains("+ .hidden/"), wider.out.constData());
        // The note about the options goes to standard error, so standard output holds nothing but
        // the comparison.
        QVERIFY2(wider.err.contains("--visibility all") && wider.err.contains("visibleOnly"),
                 wider.err.constData());
        QVERIFY2(wider.out.endsWith(QStringLiteral("добавлено: 1, удалено: 0, изменено: 0, перемещено: 0\n").toUtf8()),
                 wider.out.constData());
        const QByteArray other = freshFolder();
        // A folder on the command line takes the place of the saved one. This one is empty, so
        // a.txt counts as removed.
        const Run elsewhere = runProcess(list, {u"--compare"_s, savedFile, QFile::decodeName(other)});
        QCOMPARE(elsewhere.exitCode, 1);
        QVERIFY2(elsewhere.err.contains(root) && elsewhere.err.contains(other), elsewhere.err.constData());
        QVERIFY(elsewhere.out.startsWith("- a.txt\n"));

        // Three faulty command lines and one saved file that does not exist; all four must end
        // with status 2, a message and no output.
        const QList<QStringList> usage{
            {u"--compare-all"_s, folder},
            {u"--compare"_s, savedFile, u"--format"_s, u"tree"_s},
            {u"--compare"_s, savedFile, u"-0"_s},
            {u"--compare"_s, QFile::decodeName(root) + u"/nothing.json"_s},
        };
        for (const QStringList &args : usage) {
            const Run run = runProcess(list, args);
            QVERIFY2(run.exitCode == 2 && run.out.isEmpty() && !run.err.isEmpty(), qPrintable(args.join(u' ')));
        }
    }
};

// Runs with a QCoreApplication and no GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestCompare)
#include "tst_compare.moc"
