// The walk reads folders and attributes on other threads ahead of the
// caller. These cases hold it against a plain one-thread walk of the same
// tree with few and many requests in flight, and stop or change the tree
// while the threads may be ahead.

#include "DirWalker.h"

#include "Fixture.h"
#include "../common/Unprivileged.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace fixture;

namespace {

// One call of a visitor, as text: "visit PATH kind size seconds.nanoseconds"
// or "failed PATH errno".
using Log = QByteArrayList;

QByteArray visitLine(const DirEntry &e)
{
    const QByteArray time = e.modificationTime
                                ? QByteArray::number(e.modificationTime->seconds) + '.'
                                      + QByteArray::number(e.modificationTime->nanoseconds)
                                : "none";
    return "visit " + e.path.toByteArray() + ' ' + QByteArray::number(int(e.kind)) + ' '
           + QByteArray::number(e.size) + ' ' + time + " name=" + e.name().toByteArray();
}

QByteArray failLine(QByteArrayView path, int error)
{
    return "failed " + path.toByteArray() + ' ' + QByteArray::number(error);
}

// The walk as one thread with readdir and lstat would do it.
void plainWalk(const QByteArray &folder, int levelsLeft, Log &log)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir) {
        log << failLine(folder, errno);
        return;
    }
    QByteArrayList names;
    while (const dirent *d = ::readdir(dir)) {
        const QByteArray name(d->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    for (const QByteArray &name : std::as_const(names)) {
        const QByteArray path = folder + '/' + name;
        struct stat st{};
        if (::lstat(path.constData(), &st) != 0) {
            log << failLine(path, errno);
            continue;
        }
        DirEntry e;
        e.path = path;
        e.nameOffset = folder.size() + 1;
        e.kind = S_ISDIR(st.st_mode)   ? DirEntry::Kind::folder
                 : S_ISREG(st.st_mode) ? DirEntry::Kind::file
                 : S_ISLNK(st.st_mode) ? DirEntry::Kind::symlink
                                       : DirEntry::Kind::other;
        e.size = S_ISDIR(st.st_mode) ? 0 : st.st_size;
        e.modificationTime = FileTime::from(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        log << visitLine(e);
        if (S_ISDIR(st.st_mode) && levelsLeft != 1)
            plainWalk(path, levelsLeft - 1, log);
    }
}

qsizetype linesWith(const Log &log, QByteArrayView part)
{
    return std::count_if(log.begin(), log.end(),
                         [part](const QByteArray &line) { return line.contains(part); });
}

int countIn(const char *folder)
{
    return int(QDir(QString::fromLatin1(folder)).entryList(QDir::AllEntries | QDir::System
                                                           | QDir::NoDotAndDotDot).size());
}

int openDescriptors() { return countIn("/proc/self/fd"); }
int threads() { return countIn("/proc/self/task"); }

bool makeFiles(const QByteArray &folder, int count)
{
    if (!makeFolder(folder))
        return false;
    for (int i = 0; i < count; ++i) {
        const QByteArray file = folder + "/f" + QByteArray::number(i);
        if (!writeFile(file, QByteArray(i % 7, 'x')) || !setTime(file, 1000000 + i, i))
            return false;
    }
    return true;
}

enum class Call { list, walk };

// How the walk reads: requests in flight, and whether it believes the
// listing's word on which entries are folders.
struct Reading
{
    int requests;
    bool trustTypes;
};
constexpr Reading kReadings[] = {{1, true}, {2, true}, {64, true}, {64, false}};

// Sets an RLIMIT_NOFILE soft limit for as long as it lives.
class DescriptorLimit
{
public:
    explicit DescriptorLimit(rlim_t soft)
    {
        m_ok = ::getrlimit(RLIMIT_NOFILE, &m_saved) == 0;
        rlimit low = m_saved;
        low.rlim_cur = soft;
        m_ok = m_ok && ::setrlimit(RLIMIT_NOFILE, &low) == 0;
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    bool m_ok = false;
};

} // namespace

class TestDirWalker : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QByteArray m_root;

    QByteArray path(const QByteArray &relative) const { return join(m_root, relative); }

    // Folders of every size around the point where a folder is shared with
    // the second thread, nested, with a link and a large folder.
    bool makeMixedTree()
    {
        const int sizes[] = {0, 1, 3, 4, 5, 60, 400};
        for (int s : sizes) {
            const QByteArray top = path("s" + QByteArray::number(s));
            if (!makeFiles(top, s))
                return false;
            for (int t : sizes) {
                if (t < 5 && !makeFiles(top + "/in" + QByteArray::number(t), t))
                    return false;
            }
        }
        return makeLink("s5/f1", path("s4/link")) && makeFiles(path("s60/in4/deeper"), 30);
    }

    // `answer`, when given, is asked after each visit what the walk does next.
    Log walk(Call call, int maxDepth = 0, const std::function<void(const DirEntry &)> &also = {},
             const std::atomic<bool> *cancel = nullptr,
             const std::function<DirWalker::Action(const DirEntry &)> &answer = {},
             Reading reading = {0, true}, const std::function<bool(QByteArrayView)> &pruneByName = {})
    {
        DirWalker::testing::setTrustEntryTypes(reading.trustTypes);
        Log log;
        const DirWalker::Visitor visit = [&](const DirEntry &e) {
            log << visitLine(e);
            if (also)
                also(e);
            return answer ? answer(e) : DirWalker::Action::proceed;
        };
        const DirWalker::FailureVisitor failed = [&](QByteArrayView p, int error) {
            log << failLine(p, error);
        };
        DirWalker::Options options;
        options.maxDepth = maxDepth;
        options.cancel = cancel;
        options.requestsInFlight = reading.requests;
        options.pruneByName = pruneByName;
        if (call == Call::list)
            DirWalker::listFolder(m_root, options, visit, failed);
        else
            DirWalker::walkTree(m_root, options, visit, failed);
        DirWalker::testing::setTrustEntryTypes(true);
        return log;
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        static int counter = 0;
        m_root = QFile::encodeName(m_dir.path()) + "/t" + QByteArray::number(++counter);
        QVERIFY(makeFolder(m_root));
    }

    void cleanupTestCase() { QVERIFY(removeContents(QFile::encodeName(m_dir.path()))); }

    // Same entries and failures in the same order, with the same attributes,
    // as a plain walk, however it reads; repeated, since who reads which
    // entry varies by run. Runs as an ordinary user for the folders that
    // cannot be read.
    void sameAsAPlainWalk()
    {
        if (unprivileged::ranInChild())
            return;
        struct Case
        {
            const char *what;
            Call call;
            int maxDepth;
            bool unreadable;
            QByteArray start; // below the tree's root; empty: the root
        };
        const Case cases[] = {
            {"one level", Call::list, 1, false, "s400"},
            {"whole tree", Call::walk, 0, false, {}},
            {"two levels", Call::walk, 2, false, {}},
            {"unreadable folders mid-walk", Call::walk, 0, true, {}},
            {"one level, attributes unreadable", Call::list, 1, true, "s60/blind"},
        };
        for (const Case &c : cases) {
            init();
            const QByteArray tree = m_root;
            QVERIFY(makeMixedTree());
            if (c.unreadable) {
                // "locked" cannot be opened; "blind" can be listed but
                // nothing in it can be read.
                QVERIFY(makeFiles(path("locked"), 10));
                QVERIFY(makeFiles(path("s60/blind"), 40));
                QVERIFY(::chmod(path("locked").constData(), 0) == 0);
                QVERIFY(::chmod(path("s60/blind").constData(), 0444) == 0);
            }
            if (!c.start.isEmpty())
                m_root = path(c.start);
            Log expected;
            plainWalk(m_root, c.maxDepth, expected);
            QVERIFY2(expected.size() >= 40, c.what);
            for (const Reading reading : kReadings) {
                for (int round = 0; round < 3; ++round)
                    QCOMPARE(walk(c.call, c.maxDepth, {}, nullptr, {}, reading), expected);
            }
            if (c.unreadable) {
                QVERIFY2(linesWith(expected, "failed ") >= 40, c.what);
                // Folders are moved when the tree is removed: that needs write permission.
                QVERIFY(::chmod(join(tree, "s60/blind").constData(), 0755) == 0);
                QVERIFY(::chmod(join(tree, "locked").constData(), 0755) == 0);
            }
        }
    }

    // A pruned folder is visited but never read, so nothing inside it is
    // visited or reported, even what cannot be read; the walk goes on with
    // the folder's siblings. A stop ends the walk at the entry that asked.
    void prunesAndStops()
    {
        if (unprivileged::ranInChild())
            return;
        QVERIFY(makeMixedTree());
        QVERIFY(makeFiles(path("s60/locked"), 3));
        QVERIFY(::chmod(path("s60/locked").constData(), 0) == 0);
        Log whole;
        plainWalk(m_root, 0, whole);
        const auto below = [](const QByteArray &folder) {
            return [folder](const QByteArray &line) { return line.contains("/" + folder + "/"); };
        };
        const auto pruneAt = [this](const QByteArray &folder) {
            return [folder, this](const DirEntry &e) {
                return e.path == path(folder) ? DirWalker::Action::prune : DirWalker::Action::proceed;
            };
        };
        for (const Reading reading : kReadings) {
            for (const QByteArray &folder : {QByteArray("s60"), QByteArray("s400"), QByteArray("s4/in4")}) {
                Log expected = whole;
                expected.removeIf(below(folder));
                QCOMPARE(walk(Call::walk, 0, {}, nullptr, pruneAt(folder), reading), expected);
            }
        }
        // Pruning a file or a link changes nothing.
        QCOMPARE(walk(Call::walk, 0, {}, nullptr, pruneAt("s4/link")), whole);

        for (const Call call : {Call::walk, Call::list}) {
            const QByteArray top = m_root;
            if (call == Call::list)
                m_root = path("s400");
            Log expected;
            plainWalk(m_root, call == Call::list ? 1 : 0, expected);
            const int stopAt = int(expected.size()) / 2;
            int visits = 0;
            const Log log = walk(call, 0, {}, nullptr, [&](const DirEntry &) {
                return ++visits == stopAt ? DirWalker::Action::stop : DirWalker::Action::proceed;
            });
            // The last line is the entry that asked: no failure reported after it.
            QCOMPARE(log, expected.first(log.size()));
            QCOMPARE(visits, stopAt);
            m_root = top;
        }
        QVERIFY(::chmod(path("s60/locked").constData(), 0755) == 0);
    }

    // Folders a rule prunes by name are never opened, not even ahead of the
    // caller by many threads: nothing opens or reads them, whoever the
    // listing or the attributes said they were. The visitor has the last
    // word: a folder the rule named that it lets through is walked whole.
    void foldersPrunedByNameAreNeverOpened()
    {
        QVERIFY(makeMixedTree());
        // Before the rest in directory order or after it, on two levels,
        // one with more than a chunk of names.
        QVERIFY(makeFiles(path("node_modules"), 300));
        QVERIFY(makeFiles(path("node_modules/pkg"), 3));
        QVERIFY(makeFiles(path("s60/in4/node_modules"), 5));
        const QByteArrayList pruned{path("node_modules"), path("node_modules/pkg"), path("s60/in4/node_modules")};
        std::vector<std::unique_ptr<OpenWatch>> watches;
        for (const QByteArray &folder : pruned) {
            watches.push_back(std::make_unique<OpenWatch>(folder));
            QVERIFY(watches.back()->ok());
        }
        const auto anyTouched = [&] {
            bool any = false;
            for (const auto &watch : watches)
                any = watch->touched() || any;
            return any;
        };
        Log whole;
        plainWalk(m_root, 0, whole);
        QVERIFY(anyTouched());
        Log expected = whole;
        expected.removeIf([](const QByteArray &line) { return line.contains("/node_modules/"); });

        const auto rule = [](QByteArrayView name) { return name == "node_modules"; };
        const auto prune = [](const DirEntry &e) {
            return e.isFolder() && e.name() == "node_modules" ? DirWalker::Action::prune : DirWalker::Action::proceed;
        };
        for (const Reading reading : kReadings) {
            for (int round = 0; round < 3; ++round) {
                QCOMPARE(walk(Call::walk, 0, {}, nullptr, prune, reading, rule), expected);
                QVERIFY2(!anyTouched(), QByteArray::number(reading.requests).constData());
            }
            QCOMPARE(walk(Call::walk, 0, {}, nullptr, {}, reading, rule), whole);
            QVERIFY(anyTouched());
        }
    }

    // Asked to stop, the walk visits nothing more, and when it returns its
    // threads have ended and every descriptor is closed.
    void stopsAtOnce()
    {
        QVERIFY(makeFiles(path("big"), 600));
        QVERIFY(makeFiles(path("big/inner"), 300));
        QVERIFY(makeFiles(path("other"), 50));
        struct Case
        {
            Call call;
            int stopAfter;
        };
        const QByteArray top = m_root;
        const int before = openDescriptors();
        const int threadsBefore = threads();
        for (const int requests : {2, 64}) {
            for (const Case c : {Case{Call::walk, 1}, Case{Call::walk, 2}, Case{Call::walk, 450},
                                 Case{Call::walk, 800}, Case{Call::list, 1}, Case{Call::list, 300}}) {
                m_root = c.call == Call::list ? top + "/big" : top;
                std::atomic<bool> cancel{false};
                int visits = 0;
                const Log log = walk(
                    c.call, 0,
                    [&](const DirEntry &) {
                        if (++visits == c.stopAfter)
                            cancel.store(true);
                    },
                    &cancel, {}, {requests, true});
                QCOMPARE(visits, c.stopAfter);
                QCOMPARE(log.size(), c.stopAfter);
                // A joined thread may still be listed for a moment while
                // the kernel finishes its exit.
                QTRY_COMPARE(threads(), threadsBefore);
                QCOMPARE(openDescriptors(), before);
            }
        }
    }

    // Files or whole folders removed after their folder was read: either
    // seen as they were or not seen, never reported, and the walk goes on.
    // (A folder read ahead may still be listed after it went.)
    void survivesRemovalsDuringTheWalk()
    {
        const int before = openDescriptors();
        for (const bool removeFolder : {false, true}) {
            init();
            QVERIFY(makeFiles(path("a"), 200));
            QVERIFY(makeFiles(path("a/sub"), 20));
            QVERIFY(makeFiles(path("b"), 30));
            bool removed = false;
            const Log log = walk(Call::walk, 0, [&](const DirEntry &e) {
                if (removed || !e.path.startsWith(path("a/")))
                    return;
                removed = true;
                QVERIFY(removeContents(path("a")));
                if (removeFolder)
                    QCOMPARE(::rmdir(path("a").constData()), 0);
            });
            QVERIFY(removed);
            QCOMPARE(linesWith(log, "failed "), 0);
            QVERIFY(linesWith(log, "/a/sub/") <= 20);
            QCOMPARE(QSet<QByteArray>(log.begin(), log.end()).size(), log.size());
            QCOMPARE(linesWith(log, "/b/"), 30);
            QCOMPARE(openDescriptors(), before);
        }
    }

    // However wide the tree and however many requests are in flight, the
    // walk stays within a small part of the descriptors the process may
    // have (here 32), and lists the tree whole.
    void descriptorsStayBounded()
    {
        for (int i = 0; i < 120; ++i) {
            const QByteArray top = path("w" + QByteArray::number(i));
            QVERIFY(makeFiles(top, 40));
            QVERIFY(makeFiles(top + "/x", 3));
            QVERIFY(makeFiles(top + "/y", 0));
            QVERIFY(makeFiles(top + "/y/z", 2));
        }
        Log expected;
        plainWalk(m_root, 0, expected);
        const int before = openDescriptors();
        for (const Reading reading : kReadings) {
            int most = 0;
            int visits = 0;
            Log log;
            {
                DescriptorLimit limit(32);
                QVERIFY(limit.ok());
                log = walk(Call::walk, 0, [&](const DirEntry &) {
                    if (++visits % 16 == 0)
                        most = std::max(most, openDescriptors());
                }, nullptr, {}, reading);
            }
            QCOMPARE(log, expected);
            // A quarter of the limit, and two the caller may take beyond it.
            QVERIFY2(most <= before + 10, QByteArray::number(most - before).constData());
            QCOMPARE(openDescriptors(), before);
        }
    }

    // Under few descriptors the walk closes folders it has read ahead and
    // re-opens them when it comes back to them. A link swapped in by then
    // for a folder on the way is never followed, whether the kernel opens
    // the path in one call or one name at a time, and another folder put in
    // its place is never read as if it were the old one: the folder is
    // reported as unreadable, not walked and not dropped unsaid. What was
    // read before the swap is listed as it was.
    void reopenRefusesWhatWasSwappedIn_data()
    {
        QTest::addColumn<bool>("link"); // else another folder
        QTest::addColumn<bool>("openat2");
        QTest::addColumn<int>("requests");
        QTest::newRow("link, whole path at once") << true << true << 1;
        QTest::newRow("link, one name at a time") << true << false << 1;
        QTest::newRow("another folder") << false << true << 1;
        QTest::newRow("link, threads ahead") << true << true << 2;
        QTest::newRow("another folder, threads ahead") << false << true << 2;
    }

    void reopenRefusesWhatWasSwappedIn()
    {
        QFETCH(bool, link);
        QFETCH(bool, openat2);
        QFETCH(int, requests);
        const QByteArrayList chain = makeDeepChain(m_root, 16).split('/');
        QCOMPARE(chain.size(), 16);
        // Files on every level, more than one chunk of them, keep each
        // folder's descriptor wanted while the walk is further down, so
        // that some must be closed.
        QByteArray level = m_root;
        for (const QByteArray &name : chain) {
            level += '/' + name;
            for (int i = 0; i < 300; ++i)
                QVERIFY(writeFile(level + "/f" + QByteArray::number(i), "x"));
        }
        const auto sibling = [](const QByteArray &name) { return name == "level-a" ? "level-b" : "level-a"; };
        const QByteArray swapped = path(chain[0] + '/' + chain[1]);
        // What stands in: the same folders below, each with a file the
        // real tree does not have, so anything read through it shows.
        const QByteArray decoy = m_root + "-decoy"; // outside the walked tree
        QByteArray below = decoy;
        QVERIFY(makeFolder(below) && writeFile(below + "/followed", "x"));
        for (qsizetype i = 2; i < chain.size(); ++i) {
            below += '/' + chain[i];
            QVERIFY(makeFolder(below) && writeFile(below + "/followed", "x"));
        }
        Log expected;
        plainWalk(m_root, 0, expected);

        std::atomic<bool> swappedIn{false};
        DirWalker::testing::setUseOpenat2(openat2);
        DirWalker::testing::setReopenHook([&](QByteArrayView reopened) {
            if (swappedIn.load() || !(reopened == swapped || reopened.startsWith(swapped + '/')))
                return;
            swappedIn.store(true);
            // In one step: a thread ahead that found no folder there for a
            // moment would rightly take it for one that vanished.
            const QByteArray other = link ? swapped + "-real" : decoy;
            if (link)
                QVERIFY(makeLink(decoy, other));
            QCOMPARE(::renameat2(AT_FDCWD, other.constData(), AT_FDCWD, swapped.constData(), RENAME_EXCHANGE), 0);
        });
        const int before = openDescriptors();
        Log log;
        {
            DescriptorLimit limit(32);
            QVERIFY(limit.ok());
            log = walk(Call::walk, 0, {}, nullptr, {}, {requests, true});
        }
        const int after = openDescriptors();
        DirWalker::testing::setReopenHook({});
        DirWalker::testing::setUseOpenat2(true);

        QCOMPARE(after, before);
        QVERIFY2(swappedIn.load(), "no folder at or below the swapped one was re-opened");
        // The kernel names a link met where a folder was either way; a
        // folder that is not the one first entered is stale.
        const auto expectedError = [link](const QByteArray &line) {
            const auto endsWith = [&line](int error) { return line.endsWith(' ' + QByteArray::number(error)); };
            return link ? endsWith(ELOOP) || endsWith(ENOTDIR) : endsWith(ESTALE);
        };
        qsizetype failures = 0;
        for (const QByteArray &line : std::as_const(log)) {
            if (line.startsWith("failed ")) {
                ++failures;
                QVERIFY2((line.startsWith("failed " + swapped + '/') || line.startsWith("failed " + swapped + ' '))
                             && expectedError(line),
                         line.constData());
            } else {
                QVERIFY2(expected.contains(line), line.constData());
            }
        }
        // On one thread the re-open that swapped passes the swapped folder.
        // Threads ahead may instead re-open from a descriptor below it, still
        // the real folder's: nothing then went through the swap, and the
        // walk is whole. What it could not reach is never dropped unsaid.
        if (requests == 1)
            QVERIFY(failures >= 1);
        else
            QVERIFY2(failures >= 1 || log == expected, "entries went missing without a failure");
        QCOMPARE(QSet<QByteArray>(log.begin(), log.end()).size(), log.size());
        // Above it the walk goes on.
        QCOMPARE(linesWith(log, "visit " + path(chain[0] + '/' + sibling(chain[1])) + ' '), 1);
        QCOMPARE(linesWith(log, "visit " + path(sibling(chain[0])) + ' '), 1);
    }
};

QTEST_GUILESS_MAIN(TestDirWalker)
#include "tst_dirwalker.moc"
