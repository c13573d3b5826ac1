/*
 * Runs FileScanner::scan over real folder trees built on disk and compares the records, errors and
 * unreadable entries it returns with what was put there. Qt Test calls init before a test function
 * and before each of its data rows, so a tree is built in an empty folder held in m_root. A test
 * typically writes its tree with the fixture helpers, scans it, then looks records up through
 * byRelativePath or compares path lists from relativePaths. Some tests pass the records on to
 * sorting, filtering and totals, to check that those agree with the scan.
 */
#include "Exclusions.h"
#include "FileScanner.h"
#include "FilterSort.h"

#include "../common/Listings.h"
#include "../common/Unprivileged.h"
#include "Fixture.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <climits>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace fixture;

namespace {

// Makes checks independent of scan order. A path listed twice collapses into one entry, and
// value() on an absent path gives a default-constructed item, so a missing record shows up as a
// failed comparison and not as a crash.
QHash<QByteArray, ScannedItem> byRelativePath(const QList<ScannedItem> &items)
{
    QHash<QByteArray, ScannedItem> map;
    for (const ScannedItem &item : items)
        map.insert(item.relativePathBytes(), item);
    return map;
}

// Keeps the order of the given list, which the date and depth-first checks rely on. Tests that
// care only about the set of paths sort the result first.
QByteArrayList relativePaths(const QList<ScannedItem> &items)
{
    QByteArrayList list;
    for (const ScannedItem &item : items)
        list << item.relativePathBytes();
    return list;
}

int openDescriptors()
{
    return int(QDir(u"/proc/self/fd"_s).entryList(QDir::Files | QDir::System).size());
}

} // namespace

// The _data slots supply rows to the slot of the same name. A failing QVERIFY or QCOMPARE returns
// from the function at once, so tests that change permissions or process limits must restore them
// before their first check on the results.
class TestScanner : public QObject
{
    Q_OBJECT

private:
    // One temporary folder serves the whole run. The trees of earlier tests stay in it until
    // cleanupTestCase empties it.
    QTemporaryDir m_dir;
    QByteArray m_root; // a fresh folder per test

    // Paths are handled as raw bytes throughout, so that names that are not valid UTF-8 reach the
    // system calls unchanged.
    QByteArray path(const QByteArray &relative) const { return join(m_root, relative); }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Static, so it carries on across tests and rows: the folders are t1, t2, t3 and so on,
        // and no row sees what an earlier one wrote.
        static int counter = 0;
        m_root = QFile::encodeName(m_dir.path()) + "/t" + QByteArray::number(++counter);
        QVERIFY(makeFolder(m_root));
    }

    void cleanupTestCase() { QVERIFY(removeContents(QFile::encodeName(m_dir.path()))); }

    void shallowListsOwnEntriesWithAttributes()
    {
        QVERIFY(writeFile(path("a.txt"), "hello"));
        QVERIFY(makeFolder(path("sub")));
        QVERIFY(writeFile(path("sub/b.txt"), "x"));
        // The stamps go on after all writing is done: creating sub/b.txt updates the modification
        // time of sub, so setting that time any earlier would lose it.
        QVERIFY(setTime(path("a.txt"), 1700000000, 123456789));
        QVERIFY(setTime(path("sub"), 1600000000, 5));

        const ScanResult result = FileScanner::scan(m_root, ScanDepth::shallow);
        QVERIFY(!result.failed());
        const auto items = byRelativePath(result.items);
        // The two are a.txt and sub. sub/b.txt lies one level down and must be absent from a
        // shallow scan.
        QCOMPARE(items.size(), 2);

        const ScannedItem file = items.value("a.txt");
        QCOMPARE(file.rawPath(), path("a.txt"));
        QCOMPARE(file.name(), u"a.txt"_s);
        QVERIFY(!file.isDirectory());
        QVERIFY(!file.isHidden());
        QCOMPARE(file.size(), 5);
        QVERIFY(file.hasModificationDate());
        // Compares the nanoseconds too; a time rounded to milliseconds would come back as
        // 123000000 and fail.
        QCOMPARE(file.modificationTime(), (FileTime{1700000000, 123456789}));

        const ScannedItem sub = items.value("sub");
        QVERIFY(sub.isDirectory());
        // A folder's own record carries size 0, whatever size the file system gives the directory
        // itself.
        QCOMPARE(sub.size(), 0);
        QCOMPARE(sub.modificationTime(), (FileTime{1600000000, 5}));
    }

    // Stamps that seconds times 10^9 in 64 bits cannot hold (past 2262,
    // before 1677) are shown and sorted as the dates they are.
    void farDatesAreShownAndSorted()
    {
        struct Case
        {
            const char *name;
            QDate date;
        };
        // Must stay ordered newest first, because expectedOrder is filled in this sequence. A
        // signed 64-bit count of nanoseconds reaches about 292 years either side of 1970, so 2446,
        // 2300 and 1600 fall outside it; 1910 fits but has negative seconds.
        const Case cases[] = {{"y2446", QDate(2446, 5, 10)}, {"y2300", QDate(2300, 1, 1)},
                              {"y2024", QDate(2024, 6, 1)}, {"y1910", QDate(1910, 1, 1)},
                              {"y1600", QDate(1600, 2, 29)}};
        QByteArrayList expectedOrder; // newest first
        for (const Case &c : cases) {
            const qint64 seconds = QDateTime(c.date, QTime(12, 30, 15), Qt::UTC).toSecsSinceEpoch();
            QVERIFY(writeFile(path(c.name), "x"));
            // Some file systems clamp what they cannot store; those cases
            // say nothing about us.
            struct stat st{};
            if (!setTime(path(c.name), seconds, 250) || ::stat(path(c.name).constData(), &st) != 0
                || st.st_mtim.tv_sec != seconds) {
                qInfo("the file system does not keep %s", c.name);
                // The file has to go when its stamp was not kept: the scan would otherwise list a
                // name that expectedOrder lacks, and the final order comparison would fail.
                QVERIFY(::unlink(path(c.name).constData()) == 0);
                continue;
            }
            expectedOrder << c.name;
        }
        // Skipping cases must not empty the test. At least one date past 2262 and one before 1970
        // have to survive, or the test fails here.
        QVERIFY(expectedOrder.contains("y2300"));
        QVERIFY(expectedOrder.contains("y1910"));

        const ScanResult result = FileScanner::scan(m_root, ScanDepth::shallow);
        const auto items = byRelativePath(result.items);
        for (const Case &c : cases) {
            if (!expectedOrder.contains(c.name))
                continue;
            const ScannedItem item = items.value(c.name);
            const QDateTime when(c.date, QTime(12, 30, 15), Qt::UTC);
            QVERIFY(item.hasModificationDate());
            QCOMPARE(item.modificationTime(), (FileTime{when.toSecsSinceEpoch(), 250}));
            // QDateTime counts in milliseconds, so the extra 250 nanoseconds disappear and the
            // value equals the whole second in when.
            QCOMPARE(item.modificationDate()->toUTC(), when);
            // The text is expected in local time and in the system's short format, hence the
            // conversion from UTC before formatting.
            QCOMPARE(item.formattedDate(), QLocale::system().toString(when.toLocalTime(), QLocale::ShortFormat));
        }

        const QList<ScannedItem> byDate = listing::filterAndSort(
            result.items, ItemTypeFilter::all, VisibilityFilter::all, {}, SortOrder::date);
        // Compared unsorted on purpose: the sequence itself, newest to oldest, is the result under
        // test.
        QCOMPARE(relativePaths(byDate), expectedOrder);
    }

    void recursiveListsFoldersBeforeTheirContents()
    {
        for (const char *folder : {"sub", "sub/deeper", "sub/deeper/deepest", "other"})
            QVERIFY(makeFolder(path(folder)));
        for (const char *file : {"a.txt", "sub/b.txt", "sub/deeper/c.txt", "sub/deeper/deepest/d",
                                 "other/e"})
            QVERIFY(writeFile(path(file), "1"));

        const ScanResult result = FileScanner::scan(m_root, ScanDepth::recursive);
        QVERIFY(!result.failed());
        const QByteArrayList paths = relativePaths(result.items);
        // Four folders and five files; the scanned folder itself is not among the records.
        QCOMPARE(paths.size(), 9);
        QVERIFY(paths.contains("sub/deeper/deepest/d"));
        // Every entry's folder was listed earlier, and a folder's subtree is
        // contiguous (depth first).
        for (qsizetype i = 0; i < paths.size(); ++i) {
            // For "sub/deeper/c.txt" the last slash is at index 10 and the parent is "sub/deeper".
            // A top-level entry has no slash and no listed parent, so there is nothing to check
            // for it.
            const qsizetype slash = paths[i].lastIndexOf('/');
            if (slash < 0)
                continue;
            const QByteArray parent = paths[i].first(slash);
            const qsizetype parentIndex = paths.indexOf(parent);
            QVERIFY2(parentIndex >= 0 && parentIndex < i, paths[i].constData());
            // Everything between a folder and one of its entries must belong to that folder. The
            // added slash keeps a name that merely begins the same, such as "sub-x" beside "sub",
            // from counting as inside.
            for (qsizetype k = parentIndex + 1; k < i; ++k)
                QVERIFY2(paths[k].startsWith(parent + '/'), paths[i].constData());
        }
        const ScannedItem c = byRelativePath(result.items).value("sub/deeper/c.txt");
        QCOMPARE(c.fullPath(), QFile::decodeName(m_root) + u"/sub/deeper/c.txt"_s);
        QCOMPARE(c.name(), u"c.txt"_s);
    }

    void baseWithTrailingSlashAndTheRoot()
    {
        QVERIFY(writeFile(path("a.txt"), ""));
        // Surplus slashes on the base must show up neither in the relative paths nor in rawPath,
        // which is compared with the path built without them.
        const ScanResult slashed = FileScanner::scan(m_root + "//", ScanDepth::recursive);
        QCOMPARE(relativePaths(slashed.items), QByteArrayList{"a.txt"});
        QCOMPARE(slashed.items.first().rawPath(), path("a.txt"));

        // The root is the one base that ends in a slash by nature: joining must give "/tmp" and
        // not "//tmp". The check relies on /tmp existing on the machine.
        const ScanResult root = FileScanner::scan(QByteArray("/"), ScanDepth::shallow);
        QVERIFY(!root.failed());
        const auto items = byRelativePath(root.items);
        QVERIFY(items.contains("tmp"));
        QCOMPARE(items.value("tmp").fullPath(), u"/tmp"_s);
    }

    void hiddenByName_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("hidden");
        // Two rules are covered: a leading dot, and "Icon" followed by exactly CR, CR LF or a
        // question mark. Plain "Icon" and "Icon" with CR and further text stay visible, so the
        // second rule matches the whole name and not a prefix.
        QTest::newRow("dot file") << QByteArray(".env") << true;
        QTest::newRow("dot only prefix") << QByteArray("...x") << true;
        QTest::newRow("icon CR") << QByteArray("Icon\r") << true;
        QTest::newRow("icon CR LF") << QByteArray("Icon\r\n") << true;
        QTest::newRow("icon question mark") << QByteArray("Icon?") << true;
        QTest::newRow("icon plain") << QByteArray("Icon") << false;
        QTest::newRow("icon CR then more") << QByteArray("Icon\rx") << false;
        QTest::newRow("dot inside") << QByteArray("a.env") << false;
    }

    void hiddenByName()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, hidden);
        QVERIFY(writeFile(path(name), ""));
        // The same characters behind "dir-" must not hide the folder, which shows that the rules
        // look at the start of the name and at the name as a whole.
        QVERIFY(makeFolder(path("dir-" + name)));
        for (ScanDepth depth : {ScanDepth::shallow, ScanDepth::recursive}) {
            const auto items = byRelativePath(FileScanner::scan(m_root, depth).items);
            QCOMPARE(items.size(), 2);
            // Guards the next check: for an absent record, isHidden() would be asked of a default
            // item and could match by chance.
            QCOMPARE(items.value(name).nameBytes(), QByteArrayView(name));
            QCOMPARE(items.value(name).isHidden(), hidden);
            QVERIFY(!items.value("dir-" + name).isHidden());
        }
    }

    // What lies in a hidden folder is hidden with it, at every depth below
    // the scanned folder, which may itself be hidden. Links are entries of
    // their own: their names decide, and what they point to plays no part.
    void hiddenFolderHidesItsContents_data()
    {
        QTest::addColumn<QByteArray>("scanned");
        QTest::addColumn<ScanDepth>("depth");
        QTest::addColumn<VisibilityFilter>("visibility");
        QTest::addColumn<QByteArrayList>("listed"); // relative paths, sorted

        const auto rec = ScanDepth::recursive;
        // The links cross over: "to-hidden" points at a hidden folder yet is visible, while
        // ".link" is hidden although its target is visible. The lists are in byte order, as the
        // test sorts what it got with std::sort.
        QTest::newRow("visible only") << QByteArray() << rec << VisibilityFilter::visibleOnly
                                      << QByteArrayList{"to-hidden", "visible", "visible/plain.txt"};
        QTest::newRow("hidden only")
            << QByteArray() << rec << VisibilityFilter::hiddenOnly
            << QByteArrayList{".hidden", ".hidden/deeper", ".hidden/deeper/leaf.txt", ".hidden/link-out",
                              ".hidden/plain.txt", ".link", "visible/.dot-file"};
        QTest::newRow("all") << QByteArray() << rec << VisibilityFilter::all
                             << QByteArrayList{".hidden", ".hidden/deeper", ".hidden/deeper/leaf.txt",
                                               ".hidden/link-out", ".hidden/plain.txt", ".link", "to-hidden",
                                               "visible", "visible/.dot-file", "visible/plain.txt"};
        QTest::newRow("shallow, visible") << QByteArray() << ScanDepth::shallow << VisibilityFilter::visibleOnly
                                          << QByteArrayList{"to-hidden", "visible"};
        QTest::newRow("shallow, hidden") << QByteArray() << ScanDepth::shallow << VisibilityFilter::hiddenOnly
                                         << QByteArrayList{".hidden", ".link"};
        // Once .hidden is the base its name is no longer part of the relative paths, so the same
        // files that are hidden when scanned from above are visible here, and the hidden-only row
        // below gets nothing.
        QTest::newRow("hidden folder scanned, visible")
            << QByteArray(".hidden") << rec << VisibilityFilter::visibleOnly
            << QByteArrayList{"deeper", "deeper/leaf.txt", "link-out", "plain.txt"};
        QTest::newRow("hidden folder scanned, hidden")
            << QByteArray(".hidden") << rec << VisibilityFilter::hiddenOnly << QByteArrayList{};
        QTest::newRow("visible folder, hidden file")
            << QByteArray("visible") << rec << VisibilityFilter::hiddenOnly << QByteArrayList{".dot-file"};
    }

    void hiddenFolderHidesItsContents()
    {
        QFETCH(QByteArray, scanned);
        QFETCH(ScanDepth, depth);
        QFETCH(VisibilityFilter, visibility);
        QFETCH(QByteArrayList, listed);
        for (const char *folder : {"visible", ".hidden", ".hidden/deeper"})
            QVERIFY(makeFolder(path(folder)));
        for (const char *file : {"visible/plain.txt", "visible/.dot-file", ".hidden/plain.txt", ".hidden/deeper/leaf.txt"})
            QVERIFY(writeFile(path(file), "12345"));
        // A link's text is resolved from the folder holding the link, so "../visible" leads from
        // .hidden to the visible folder beside it. Were it followed, its contents would appear as
        // extra paths.
        QVERIFY(makeLink("../visible", path(".hidden/link-out")));
        QVERIFY(makeLink(".hidden", path("to-hidden")));
        QVERIFY(makeLink("visible/plain.txt", path(".link")));

        const ScanResult scan = FileScanner::scan(scanned.isEmpty() ? m_root : path(scanned), depth);
        QVERIFY(!scan.failed());
        const QList<ScannedItem> kept =
            listing::filterAndSort(scan.items, ItemTypeFilter::all, visibility, {}, SortOrder::alphabetical);
        // The listing's alphabetical order need not be byte order, so the paths are sorted again
        // before they are compared with the expected list.
        QByteArrayList got = relativePaths(kept);
        std::sort(got.begin(), got.end());
        QCOMPARE(got, listed);
        // The totals count what the listing holds.
        const FolderTotals grand = totalsOf(scan.items, visibility, {}).grand();
        // The totals were computed from the unfiltered scan with the same visibility, so they must
        // reach the listing's counts on their own. In the "all" row that is 3 folders and 7 files,
        // the three links counting as files.
        const auto folders = std::count_if(kept.begin(), kept.end(), [](const ScannedItem &i) { return i.isDirectory(); });
        QCOMPARE(grand.folders, qint64(folders));
        QCOMPARE(grand.files, qint64(kept.size() - folders));
    }

    void symbolicLinksAreEntriesNeverFollowed()
    {
        QVERIFY(makeFolder(path("sub")));
        QVERIFY(writeFile(path("sub/inner.txt"), "data"));
        QVERIFY(writeFile(path("file.txt"), "data"));
        QVERIFY(makeLink("file.txt", path("to-file")));
        QVERIFY(makeLink("sub", path("to-folder")));
        QVERIFY(makeLink("missing", path("broken")));
        QVERIFY(makeLink("self", path("self")));
        QVERIFY(makeLink("..", path("sub/up"))); // a cycle if followed

        for (ScanDepth depth : {ScanDepth::shallow, ScanDepth::recursive}) {
            const ScanResult result = FileScanner::scan(m_root, depth);
            QVERIFY(!result.failed());
            const auto items = byRelativePath(result.items);
            // Six entries lie at the top: sub, file.txt and the four links. The recursive scan
            // adds sub/inner.txt and sub/up.
            QCOMPARE(items.size(), depth == ScanDepth::shallow ? 6 : 8);
            for (const char *link : {"to-file", "to-folder", "broken", "self"}) {
                QVERIFY2(items.contains(link), link);
                QVERIFY2(!items.value(link).isDirectory(), link);
                QVERIFY2(items.value(link).kind() == ScannedItem::Kind::symlink, link);
            }
            QVERIFY(items.value("file.txt").kind() == ScannedItem::Kind::file);
            QVERIFY(items.value("sub").kind() == ScannedItem::Kind::folder);
        }
        const auto items = byRelativePath(FileScanner::scan(m_root, ScanDepth::recursive).items);
        QVERIFY(items.contains("sub/up"));
        // This path could only arise by entering sub through the link.
        QVERIFY(!items.contains("to-folder/inner.txt"));
    }

    void namesKeepTheirBytes_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("validUtf8");
        // The bytes FF and FE never occur in UTF-8. In the next row D0 opens a two-byte sequence
        // whose second byte is missing.
        QTest::newRow("invalid UTF-8") << QByteArray("bad\xff\xfe.txt") << false;
        QTest::newRow("truncated sequence") << QByteArray("cut\xd0") << false;
        QTest::newRow("carriage return") << QByteArray("two\rparts") << true;
        QTest::newRow("line feed") << QByteArray("two\nlines") << true;
        QTest::newRow("Cyrillic") << QByteArray("Отчёт.txt") << true;
    }

    void namesKeepTheirBytes()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, validUtf8);
        // The name is given to a folder with a file inside, so its bytes must survive both in its
        // own record and in the paths built for its contents.
        QVERIFY(makeFolder(path(name)));
        QVERIFY(writeFile(path(name + "/inside"), "abc"));

        const auto items = byRelativePath(FileScanner::scan(m_root, ScanDepth::recursive).items);
        QCOMPARE(items.size(), 2);
        const ScannedItem folder = items.value(name);
        QCOMPARE(folder.nameBytes(), QByteArrayView(name));
        QCOMPARE(folder.isValidUtf8(), validUtf8);
        // Decoding puts replacement characters where the bytes are invalid, so the displayed name
        // cannot be turned back into the path. That is why the checks below go by rawPath and the
        // URL.
        QCOMPARE(folder.name().contains(QChar::ReplacementCharacter), !validUtf8);
        const ScannedItem inside = items.value(name + "/inside");
        QCOMPARE(inside.rawPath(), path(name + "/inside"));
        QCOMPARE(inside.size(), 3);

        // The record leads back to the entry, by its raw path and by its URL.
        struct stat st{};
        QCOMPARE(::lstat(inside.rawPath().constData(), &st), 0);
        const ScanResult again = FileScanner::scan(*FolderPath::fromUrl(folder.url()), ScanDepth::shallow);
        QVERIFY(!again.failed());
        QCOMPARE(relativePaths(again.items), QByteArrayList{"inside"});
        QCOMPARE(again.items.first().rawPath(), inside.rawPath());
    }

    void specialFilesAreListedNotOpened()
    {
        QVERIFY(::mkfifo(path("pipe").constData(), 0644) == 0);
        const int socket = makeSocket(path("sock"));
        QVERIFY(socket >= 0);
        QVERIFY(writeFile(path("plain"), "12"));

        // Opening the FIFO for reading would block until a writer comes.
        for (ScanDepth depth : {ScanDepth::shallow, ScanDepth::recursive}) {
            const auto items = byRelativePath(FileScanner::scan(m_root, depth).items);
            QCOMPARE(items.size(), 3);
            QVERIFY(!items.value("pipe").isDirectory());
            QVERIFY(!items.value("sock").isDirectory());
            // Neither is a folder, a regular file or a link, so both come back as the kind other.
            QVERIFY(items.value("pipe").kind() == ScannedItem::Kind::other);
            QVERIFY(items.value("sock").kind() == ScannedItem::Kind::other);
            QCOMPARE(items.value("plain").size(), 2);
        }
        ::close(socket);
    }

    void shallowFailureNamesTheProblem_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray("nothing-here") << u"No such file or directory"_s;
        QTest::newRow("a file") << QByteArray("file.txt") << u"Not a directory"_s;
        // The base of a scan is resolved, unlike links met inside it: the link itself exists, yet
        // the error is the one for its missing target.
        QTest::newRow("a broken link") << QByteArray("broken") << u"No such file or directory"_s;
    }

    void shallowFailureNamesTheProblem()
    {
        QFETCH(QByteArray, target);
        QFETCH(QString, reason);
        QVERIFY(writeFile(path("file.txt"), ""));
        QVERIFY(makeLink("gone", path("broken")));

        const ScanResult shallow = FileScanner::scan(path(target), ScanDepth::shallow);
        QVERIFY(shallow.failed());
        QVERIFY(shallow.items.isEmpty());
        // The message is the decoded path, a colon and the system's text for the error.
        QCOMPARE(*shallow.error, QFile::decodeName(path(target)) + u": "_s + reason);

        // The same targets do not fail a recursive scan: it comes back empty with no error set, so
        // failed() alone does not tell a caller that the base could not be read.
        const ScanResult recursive = FileScanner::scan(path(target), ScanDepth::recursive);
        QVERIFY(!recursive.failed());
        QVERIFY(recursive.items.isEmpty());
    }

    void unreadableEntriesAreReported()
    {
        // Root passes permission checks whatever the mode bits say, so the chmod calls below would
        // deny nothing. When the helper reports that the test ran in a child, this process has
        // nothing left to do.
        if (unprivileged::ranInChild())
            return;
        QVERIFY(makeFolder(path("locked")));
        QVERIFY(writeFile(path("locked/secret"), ""));
        QVERIFY(makeFolder(path("open")));
        QVERIFY(writeFile(path("open/visible"), ""));
        // Names can be read but nothing about them: no search permission.
        QVERIFY(makeFolder(path("blind")));
        QVERIFY(writeFile(path("blind/unseen"), ""));
        // Modes are changed only after the contents are written, since nothing could be created in
        // these folders afterwards.
        QVERIFY(::chmod(path("locked").constData(), 0) == 0);
        // On a folder, read permission lets the names be listed, while querying an entry needs
        // search permission. Mode 0444 gives the first without the second.
        QVERIFY(::chmod(path("blind").constData(), 0444) == 0);

        // All four scans run before any result is checked, and the modes are restored in between.
        // A check that failed earlier would return and leave folders that the final removal could
        // not enter.
        const ScanResult recursive = FileScanner::scan(m_root, ScanDepth::recursive);
        const ScanResult shallowBlind = FileScanner::scan(path("blind"), ScanDepth::shallow);
        const ScanResult shallowLocked = FileScanner::scan(path("locked"), ScanDepth::shallow);
        const ScanResult recursiveLocked = FileScanner::scan(path("locked"), ScanDepth::recursive);
        ::chmod(path("locked").constData(), 0755);
        ::chmod(path("blind").constData(), 0755);

        // The walk goes on past both, lists the folders themselves, and
        // names what it could not read.
        QVERIFY(!recursive.failed());
        QByteArrayList paths = relativePaths(recursive.items);
        std::sort(paths.begin(), paths.end());
        QCOMPARE(paths, (QByteArrayList{"blind", "locked", "open", "open/visible"}));
        QList<UnreadableEntry> unreadable = recursive.unreadable;
        std::sort(unreadable.begin(), unreadable.end(),
                  [](const UnreadableEntry &a, const UnreadableEntry &b) { return a.path < b.path; });
        // What is named depends on the step that failed: blind could be listed, so its entry is
        // reported, whereas locked could not be opened, so the folder itself is.
        QCOMPARE(unreadable, (QList<UnreadableEntry>{{path("blind/unseen"), EACCES},
                                                     {path("locked"), EACCES}}));

        // Reading the names succeeded, so this is not a failure even though no entry could be
        // recorded.
        QVERIFY(!shallowBlind.failed());
        QVERIFY(shallowBlind.items.isEmpty());
        QCOMPARE(shallowBlind.unreadable, (QList<UnreadableEntry>{{path("blind/unseen"), EACCES}}));

        QVERIFY(shallowLocked.failed());
        QCOMPARE(*shallowLocked.error, QFile::decodeName(path("locked")) + u": Permission denied"_s);

        QVERIFY(!recursiveLocked.failed());
        QVERIFY(recursiveLocked.items.isEmpty());
        // An unreadable base is an entry in the unreadable list for a recursive scan, but an error
        // for the shallow one above.
        QCOMPARE(recursiveLocked.unreadable, (QList<UnreadableEntry>{{path("locked"), EACCES}}));
    }

    void depthLimitStopsTheWalk()
    {
        // A folder on the last level is never opened: one that cannot be
        // opened is then no failure.
        if (unprivileged::ranInChild())
            return;
        QVERIFY(writeFile(path("top.txt"), ""));
        QVERIFY(makeFolder(path("a")));
        QVERIFY(writeFile(path("a/mid.txt"), ""));
        QVERIFY(makeFolder(path("a/b")));
        QVERIFY(writeFile(path("a/b/deep.txt"), ""));
        QVERIFY(makeFolder(path("a/locked")));
        QVERIFY(::chmod(path("a/locked").constData(), 0) == 0);

        const QByteArrayList all{"a", "a/b", "a/b/deep.txt", "a/locked", "a/mid.txt", "top.txt"};
        const struct
        {
            int maxDepth;
            QByteArrayList paths;
            // At limit 2, a/locked sits on the last level and is listed without being opened. At
            // limit 3 its contents would be on level 3, so the walk tries to open it and gets
            // EACCES.
            bool lockedOpened;
        } cases[] = {
            {1, {"a", "top.txt"}, false},
            {2, {"a", "a/b", "a/locked", "a/mid.txt", "top.txt"}, false},
            {3, all, true},
            {0, all, true}, // no limit
        };
        // Results are collected first and checked after the mode is restored, in the order of
        // cases, so that one index serves both.
        QList<ScanResult> results;
        for (const auto &c : cases) {
            FileScanner::ScanOptions options;
            options.maxDepth = c.maxDepth;
            results << FileScanner::scan(m_root, options);
        }
        ::chmod(path("a/locked").constData(), 0755);

        for (qsizetype i = 0; i < results.size(); ++i) {
            const auto &c = cases[i];
            const ScanResult &result = results[i];
            QVERIFY(!result.failed());
            QByteArrayList found = relativePaths(result.items);
            std::sort(found.begin(), found.end());
            QCOMPARE(found, c.paths);
            const QList<UnreadableEntry> unreadable{{path("a/locked"), EACCES}};
            QCOMPARE(result.unreadable, c.lockedOpened ? unreadable : QList<UnreadableEntry>());
        }
    }

    // A pruned folder is listed, asked about with its own record, and its
    // contents are neither listed nor, when unreadable, reported.
    void prunedFoldersAreListedNotRead()
    {
        if (unprivileged::ranInChild())
            return;
        QVERIFY(makeFolder(path("keep")));
        QVERIFY(writeFile(path("keep/a.txt"), ""));
        QVERIFY(makeFolder(path("node_modules")));
        QVERIFY(makeFolder(path("node_modules/pkg")));
        QVERIFY(makeFolder(path("node_modules/locked")));
        // If the walk entered node_modules, this folder would turn up in the unreadable list,
        // which is expected to be empty.
        QVERIFY(::chmod(path("node_modules/locked").constData(), 0) == 0);
        QByteArrayList asked;
        FileScanner::ScanOptions options;
        // Returning true prunes the folder. The callback also notes each folder it is asked about;
        // asked is captured by reference and outlives the scan.
        options.pruneFolder = [&](const ScannedItem &folder, QByteArrayView) {
            asked << folder.relativePathBytes();
            return folder.nameBytes() == "node_modules";
        };
        const ScanResult result = FileScanner::scan(m_root, options);
        ::chmod(path("node_modules/locked").constData(), 0755);

        QByteArrayList found = relativePaths(result.items);
        std::sort(found.begin(), found.end());
        QCOMPARE(found, (QByteArrayList{"keep", "keep/a.txt", "node_modules"}));
        std::sort(asked.begin(), asked.end());
        // The callback is not asked about the scanned folder, about files, or about pkg and
        // locked, which lie inside the pruned folder.
        QCOMPARE(asked, (QByteArrayList{"keep", "node_modules"}));
        QVERIFY(result.unreadable.isEmpty());
        QVERIFY(!result.stopped);
    }

    void deepTreeUnderFewDescriptors()
    {
        constexpr int levels = 3000;
        // Removing 6,000 folders takes long on a journalling disk; memory is quick.
        QTemporaryDir memoryDir(u"/dev/shm/tst_scanner-XXXXXX"_s);
        // Without a usable /dev/shm the test stays in the folder made by init.
        if (memoryDir.isValid())
            m_root = QFile::encodeName(memoryDir.path());
        const QByteArray deepest = makeDeepChain(m_root, levels);
        // Confirms that no single system call could take the whole path. Even one-letter names
        // would give 3000 plus 2999 slashes, or 5999 bytes, above Linux's 4096, so the walk has to
        // work relative to open folders.
        QVERIFY(deepest.size() > PATH_MAX);

        // Few descriptors, as under `ulimit -n 64`: the walk has to close
        // folders on the way down and re-open them on the way back up.
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        rlimit low = saved;
        // Only the soft limit is lowered. The hard limit stays, so the process can raise the soft
        // one again without privileges.
        low.rlim_cur = 64;
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
        const int before = openDescriptors();
        const ScanResult result = FileScanner::scan(m_root, ScanDepth::recursive);
        const int after = openDescriptors();
        // Restored before any check on the scan, since a failure would otherwise leave the
        // remaining tests running under the low limit.
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0);

        QCOMPARE(after, before);
        // Each level holds two folders, the one the chain continues through and its sibling.
        QCOMPARE(result.items.size(), 2 * levels);
        const auto items = byRelativePath(result.items);
        // The map merges equal paths, so the same size here means that no folder was listed twice.
        QCOMPARE(items.size(), 2 * levels);
        QVERIFY(items.value(deepest).isDirectory());
        QCOMPARE(items.value(deepest).rawPath(), m_root + '/' + deepest);
        // The sibling visited last, after the walk came back from the bottom.
        const QByteArray top = deepest.first(deepest.indexOf('/'));
        QVERIFY(items.contains(top == "level-a" ? "level-b" : "level-a"));
        // Emptied here because m_root may lie in /dev/shm, which cleanupTestCase does not reach.
        QVERIFY(removeContents(m_root));
    }

    void stoppedScanKeepsWhatItFound()
    {
        QVERIFY(!makeDeepChain(m_root, 50).isEmpty());
        // Set before the scan starts, so the outcome does not depend on timing. A scan may still
        // record one entry before it notices the flag, hence the bound of fewer than two.
        const std::atomic<bool> cancel{true};
        for (ScanDepth depth : {ScanDepth::shallow, ScanDepth::recursive}) {
            const ScanResult result = FileScanner::scan(m_root, depth, &cancel);
            QVERIFY(result.stopped);
            QVERIFY(!result.failed());
            QVERIFY(result.items.size() < 2);
        }
        // The same tree scanned without a flag runs to its end, so the stops above came from the
        // flag alone.
        QVERIFY(!FileScanner::scan(m_root, ScanDepth::recursive).stopped);
    }

    void progressTellsCountAndFolder()
    {
        QVERIFY(makeFolder(path("a")));
        QVERIFY(makeFolder(path("a/b")));
        QVERIFY(writeFile(path("a/b/c"), ""));
        QVERIFY(writeFile(path("d"), ""));
        ScanControl control;
        QCOMPARE(control.entriesFound(), 0);
        const ScanResult result = FileScanner::scan(m_root, ScanDepth::recursive, control);
        QCOMPARE(result.items.size(), 4);
        // Counts a, a/b, a/b/c and d, but not the scanned folder.
        QCOMPARE(control.entriesFound(), 4);
        // The walk noted the first folder it read; asking again makes it
        // note the next, so the last folder read shows up once asked for.
        QCOMPARE(control.currentFolder(), m_root);
        // Here the question is put before the scan begins. Only one folder is read, a/b itself, so
        // that is what the control reports afterwards.
        ScanControl second;
        (void)second.currentFolder();
        QCOMPARE(FileScanner::scan(path("a/b"), ScanDepth::shallow, second).items.size(), 1);
        QCOMPARE(second.currentFolder(), path("a/b"));
    }

    // A walk that skips the folders whose contents the rules leave out gives
    // the same listing and the same folder totals as one that reads them
    // and filters afterwards, whatever kind of pattern does the leaving out.
    void prunedWalkListsWhatTheFilterKeeps_data()
    {
        QTest::addColumn<QStringList>("patterns");
        // Tells whether skipping is expected to leave the pruned scan with fewer records than the
        // full one.
        QTest::addColumn<bool>("prunes");
        QTest::newRow("names") << QStringList{u"node_modules"_s, u".git"_s} << true;
        // None of these is spelled like a folder in the tree. They differ in case, and café is one
        // composed letter here but e plus a combining accent (bytes CC 81) on disk, so any pruning
        // must come from matching that ignores such differences.
        QTest::newRow("case and letters") << QStringList{u"NODE_MODULES"_s, u"папка"_s, u"caf\u00e9"_s} << true;
        QTest::newRow("wildcards") << QStringList{u"*.md"_s, u"k?ep"_s, u"Icon?"_s} << true;
        QTest::newRow("dot and bare extensions") << QStringList{u".md"_s, u"md"_s, u".c"_s} << true;
        // The folder keep/skip exists, yet a pattern with a slash is held against names and so
        // matches nothing; both scans must be equally long.
        QTest::newRow("paths never match") << QStringList{u"keep/skip"_s, u"/"_s} << false;
        // The full walk finds 15 folders and 13 files, 28 records. Pruning inner still lists it
        // but drops deeper and the file z below it, leaving 26.
        QTest::newRow("deep only") << QStringList{u"inner"_s} << true;
        QTest::newRow("everything") << QStringList{u"*"_s} << true;
    }

    void prunedWalkListsWhatTheFilterKeeps()
    {
        QFETCH(QStringList, patterns);
        QFETCH(bool, prunes);
        for (const char *folder : {"node_modules", "node_modules/pkg", ".git", "x.md", "md", "Node_Modules",
                                   "ПАПКА", "cafe\xcc\x81", "a.b.c", "Icon\r", "keep", "keep/skip",
                                   "keep/skip/inner", "keep/skip/inner/deeper", "kEEp"})
            QVERIFY2(makeFolder(path(folder)), folder);
        for (const char *file : {"node_modules/pkg/index.js", ".git/HEAD", "x.md/in.txt", "md/in.md", "Node_Modules/n",
                                 "ПАПКА/p", "cafe\xcc\x81/c", "a.b.c/d", "Icon\r/i", "keep/skip/s.md",
                                 "keep/skip/inner/deeper/z", "kEEp/k", "top.md"})
            QVERIFY2(writeFile(path(file), "12345"), file);

        ListingOptions options;
        // Nothing may be dropped for being hidden, such as .git, so that the patterns alone decide
        // what is left out.
        options.visibility = VisibilityFilter::all;
        options.patterns = patterns;

        // Turns a scan into comparable text: one line per listed item, with files, folders and
        // bytes appended where it has totals, then the grand total. With patterns that match
        // nothing that last line begins "total 13/15/".
        const auto listed = [&](const ScanResult &scan) {
            QStringList shown;
            const ListingSnapshot listing = ListingPipeline::run(scanOf(scan.items, m_root), options);
            const ScanTotals &totals = listing.totals();
            for (const ScannedItem &item : listing.view()) {
                // The view hands out references into the storage that scan.items shares, so
                // subtracting its start gives the record's index. This holds only while the list
                // is not detached; scan is const and constData() does not detach.
                const qsizetype index = &item - scan.items.constData();
                const FolderTotals *t = totals.atRecord(index);
                // Items without totals of their own yield a null pointer and get no suffix.
                shown << item.relativePath()
                        + (t ? u" %1/%2/%3"_s.arg(t->files).arg(t->folders).arg(t->bytes) : QString());
            }
            const FolderTotals &grand = totals.grand();
            return shown << u"total %1/%2/%3"_s.arg(grand.files).arg(grand.folders).arg(grand.bytes);
        };
        FileScanner::ScanOptions walked;
        const ScanResult whole = FileScanner::scan(m_root, walked);
        // The options keep only a pointer, so the pruner must live until the scan is over. It is
        // built from the same patterns as the listing options; with others the two results could
        // differ.
        exclusions::FolderPruner pruner(patterns);
        FileScanner::ScanOptions pruned;
        pruned.pruner = &pruner;
        const ScanResult skipped = FileScanner::scan(m_root, pruned);
        // Without this check a pruner that did nothing would pass, as both scans would then be the
        // same.
        QCOMPARE(skipped.items.size() < whole.items.size(), prunes);
        // Both scans go through the same filter, so this compares names, order and totals at once.
        // The index in each scan differs where records were skipped, which is why text is compared
        // and not positions.
        QCOMPARE(listed(skipped), listed(whole));
    }
};

// Provides a main() with a QCoreApplication and no GUI, so no display is needed. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestScanner)
#include "tst_scanner.moc"
