// The .gitignore decisions measured against git itself: a hand-made work
// tree that uses every rule of the pattern language, and random trees with
// random ignore files compared path by path with `git check-ignore`.

#include "FileScanner.h"
#include "GitIgnore.h"

#include "Fixture.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <random>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace fixture;

namespace {

// A work tree in a temporary folder, with a home and configuration folder of
// its own, so neither git nor the matcher sees the user's settings.
class Repo
{
public:
    // The body runs once all members are constructed, so m_dir already has its path here although
    // it is declared last. Home, xdg and work are siblings under it, so settings files written by
    // a test lie outside the work tree and do not turn up in a scan of it.
    Repo()
    {
        home = QFile::encodeName(m_dir.path()) + "/home";
        xdg = QFile::encodeName(m_dir.path()) + "/xdg";
        top = QFile::encodeName(m_dir.path()) + "/work";
        makeFolder(home);
        makeFolder(xdg);
        // Made ahead because tests put files straight into it: the XDG ignore file, and FIFOs in
        // place of `ignore` or `config`.
        makeFolder(xdg + "/git");
        makeFolder(top);
    }

    // Turns top into a repository. Tests that replace .git/info/exclude need this first;
    // foreignRepositoryIsNotObeyed builds its .git by hand instead and leaves top without one.
    bool init() { return git({u"init"_s, u"-q"_s}).has_value(); }

    // Starts from the system environment so that PATH still finds git, then overrides what would
    // lead it elsewhere. An inherited GIT_DIR or GIT_WORK_TREE would point the calls at another
    // repository, and GIT_CONFIG_GLOBAL would replace the .gitconfig that tests write into home.
    // The quarvo-list runs use the same environment.
    QProcessEnvironment processEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, QFile::decodeName(home));
        env.insert(u"XDG_CONFIG_HOME"_s, QFile::decodeName(xdg));
        env.insert(u"GIT_CONFIG_NOSYSTEM"_s, u"1"_s);
        env.remove(u"GIT_CONFIG_GLOBAL"_s);
        env.remove(u"GIT_DIR"_s);
        env.remove(u"GIT_WORK_TREE"_s);
        return env;
    }

    // The matcher's counterpart of processEnvironment(): the same home, the same xdg, and noSystem
    // for GIT_CONFIG_NOSYSTEM. The two must change together, or git and the matcher would read
    // different settings and the comparisons would mean nothing.
    gitignore::Environment matcherEnvironment() const
    {
        gitignore::Environment env;
        env.home = home;
        env.xdgConfigHome = xdg;
        env.noSystem = true;
        return env;
    }

    // Runs git in `folder` (the top by default); nothing when it fails.
    std::optional<QByteArray> git(const QStringList &args, const QByteArray &input = {},
                                  const QByteArray &folder = {}) const
    {
        QProcess process;
        process.setProcessEnvironment(processEnvironment());
        process.setWorkingDirectory(QFile::decodeName(folder.isEmpty() ? top : folder));
        process.start(u"git"_s, args);
        // A program that cannot be started ends here, before anything is written to it.
        if (!process.waitForStarted())
            return std::nullopt;
        process.write(input);
        // Closing the channel is what tells git its input has ended. `check-ignore --stdin` reads
        // until then, and would otherwise sit waiting until the timeout below.
        process.closeWriteChannel();
        // A timeout or a crash gives nothing. The exit code is looked at only after this, since it
        // has no meaning for a process that did not exit normally.
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
            return std::nullopt;
        // check-ignore answers 1 when nothing is ignored.
        if (process.exitCode() != 0 && !(args.first() == u"check-ignore"_s && process.exitCode() == 1)) {
            // The caller only sees an empty optional, so git's own message goes to the test log
            // here.
            qWarning() << process.readAllStandardError();
            return std::nullopt;
        }
        return process.readAllStandardOutput();
    }

    // The files git lists as untracked and not ignored, run in `folder`,
    // as absolute paths.
    std::optional<QSet<QByteArray>> gitUntracked(const QByteArray &folder) const
    {
        // With -z the names come separated by NUL and unquoted, so names with blanks, backslashes
        // or `#` arrive byte for byte. They are relative to the folder git runs in, which is why
        // `folder` is put in front below.
        const auto out = git({u"ls-files"_s, u"-z"_s, u"--others"_s, u"--exclude-standard"_s}, {}, folder);
        if (!out)
            return std::nullopt;
        QSet<QByteArray> files;
        for (const QByteArray &path : out->split('\0')) {
            // Each path ends in a NUL, so the split leaves an empty last piece; without this check
            // it would be entered as the folder itself.
            if (!path.isEmpty())
                files.insert(folder + '/' + path);
        }
        return files;
    }

    // The files the matcher keeps when `folder` is scanned recursively.
    QSet<QByteArray> keptFiles(const QByteArray &folder) const
    {
        // Scans first, then decides, because load() and ignored() both work on the scanned items.
        // The paths come out absolute like those of gitUntracked(), so the two sets can be
        // compared directly.
        const ScanResult scan = FileScanner::scan(folder, ScanDepth::recursive);
        const std::vector<bool> ignored =
            gitignore::Rules::load(folder, scan.items, matcherEnvironment())->ignored(scan.items);
        QSet<QByteArray> files;
        for (qsizetype i = 0; i < scan.items.size(); ++i) {
            // The verdicts run parallel to scan.items, one per index. Folders are dropped because
            // `git ls-files --others` as called above lists files only.
            if (!ignored[std::size_t(i)] && !scan.items[i].isDirectory())
                files.insert(scan.items[i].rawPath());
        }
        return files;
    }

    QByteArray home;
    QByteArray xdg;
    QByteArray top;

private:
    // Removes the whole folder when the Repo goes, so the paths above are valid only while the
    // Repo lives.
    QTemporaryDir m_dir;
};

// waitForFinished() is also false when the program could not be started, so a missing git gives
// false without the exit code being read.
bool haveGit()
{
    QProcess process;
    process.start(u"git"_s, {u"--version"_s});
    return process.waitForFinished() && process.exitCode() == 0;
}

// Writes each (relative path, contents) pair below `top`. A path ending in '/' makes only the
// folder, as for `.git/objects/`, and its contents are not used. Later entries may share folders
// with earlier ones, so makeFolder() is called again for folders that exist; its result is not
// checked here.
void writeTree(const QByteArray &top, const QList<std::pair<QByteArray, QByteArray>> &files)
{
    for (const auto &[rel, contents] : files) {
        // Folders on the way are made as needed.
        qsizetype from = 0;
        // Makes one folder per slash, outermost first: for `a/b/c.txt` the slashes are at 1 and 3,
        // giving `a` and then `a/b`. The loop ends when indexOf() returns -1.
        for (qsizetype slash; (slash = rel.indexOf('/', from)) >= 0; from = slash + 1)
            makeFolder(top + '/' + rel.first(slash));
        if (rel.endsWith('/'))
            continue;
        // A failed QVERIFY2 returns from this helper only. The test is marked as failed, but the
        // calling slot goes on with the tree as far as it was written.
        QVERIFY2(writeFile(top + '/' + rel, contents), rel.constData());
    }
}

// One sorted path per line. QSet has no fixed order, so sorting is what makes equal sets give
// equal text, and a failed QCOMPARE then prints readable lists.
QByteArray describe(const QSet<QByteArray> &paths)
{
    QList<QByteArray> sorted(paths.begin(), paths.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted.join('\n');
}

// ---- random trees and patterns ----

const QList<QByteArray> &names()
{
    // Single path components, so none holds a slash. Many are chosen to clash with pattern syntax:
    // a leading `#` or `!`, brackets, a literal star, question mark or backslash, a trailing
    // blank. `Foo` beside `foo` and `A.TXT` beside `a.txt` bring out any matching that overlooks
    // case.
    static const QList<QByteArray> list{
        "a",      "b",     "ab",    "abc",   "a.txt", "b.log", "x.c",   "foo", "foo.log", "Foo",
        "bar",    "build", "doc",   "d e",   "#h",    "!n",    "[q]",   "a*b", "tr ",    "q?",
        "b\\s",   "lib",   "src",   "t1",    "t22",   ".env",  ".hid",  "A.TXT", "z-",   "a]b",
    };
    return list;
}

// Gives one segment of a pattern: a third of the time from the wildcard list, otherwise a name
// from names(). Drawing from the same names that build the trees is what makes the patterns hit
// real paths often enough to matter.
QByteArray randomPiece(std::mt19937 &rng)
{
    // Pattern text after C++ unescaping, so "\\#h" is the pattern `\#h`. Besides ordinary
    // wildcards it holds the odd forms of a bracket: `[]]` with the bracket as a member, `[a-]*`
    // with a closing dash, `[a-c-e]`, and the reversed range `[z-a]`, which matches no character.
    static const QList<QByteArray> wild{
        "*",       "?",      "*.log",   "a*",     "*b",       "[a-c]",  "[!a]*", "[^f]oo", "?b*",
        "[[:alpha:]]*", "[[:digit:]]*", "*[0-9]", "t?",   "*.*",  "[ab]",   "f*o*", "\\#h",  "\\!n",
        "\\[q]",   "a\\*b",  "q\\?",    "b\\\\s", "tr\\ ", "[]]",   "a]b",   "[a-]*", "*[[:space:]]*",
        "[z-a]",   "[a-c-e]", "[[:punct:]]*", "\\a",
    };
    // Three outcomes, not two: 0 comes up a third of the time. The same draw below escapes names
    // two times in three.
    std::uniform_int_distribution<int> coin(0, 2);
    if (coin(rng) == 0)
        return wild[std::uniform_int_distribution<qsizetype>(0, wild.size() - 1)(rng)];
    QByteArray name = names()[std::uniform_int_distribution<qsizetype>(0, names().size() - 1)(rng)];
    // Names holding pattern characters are written escaped, or raw to see
    // what the raw form means.
    if (coin(rng) != 0) {
        QByteArray escaped;
        for (char c : name) {
            // `]` needs no escape, because outside an open bracket it is an ordinary character:
            // `[q]` becomes `\[q]`. `a*b` becomes `a\*b`, which matches only that name, while the
            // raw form also matches `ab`.
            if (c == '*' || c == '?' || c == '[' || c == '\\')
                escaped.append('\\');
            escaped.append(c);
        }
        name = escaped;
    }
    // Applies to raw names too. At the start of a line `#` would make the whole pattern a comment
    // and `!` would negate it; randomPattern() adds negations and comments itself, at chosen
    // rates.
    if (name.startsWith('#') || name.startsWith('!'))
        name.prepend('\\');
    if (name.endsWith(' '))
        name.insert(name.size() - 1, '\\');
    return name;
}

// Builds one line without its line feed. Each choice takes numbers from the shared generator, so
// adding, dropping or reordering a draw changes everything that follows and gives each seed a
// different tree.
QByteArray randomPattern(std::mt19937 &rng)
{
    std::uniform_int_distribution<int> percent(0, 99);
    const int kind = percent(rng);
    // Out of 100 values, 0 to 3 give a comment and 4 or 5 a line that is empty or only blanks.
    // Neither kind may have any effect on the verdicts.
    if (kind < 4)
        return "# comment " + randomPiece(rng);
    if (kind < 6)
        return percent(rng) < 50 ? QByteArray() : QByteArrayLiteral("   ");
    QByteArray p;
    // The second draw happens only when the first fails, so the odds are 55% for one segment, 70%
    // of the remaining 45% (about 31%) for two, and about 14% for three.
    const int segments = percent(rng) < 55 ? 1 : percent(rng) < 70 ? 2 : 3;
    for (int s = 0; s < segments; ++s) {
        if (s > 0)
            p.append('/');
        // A segment of its own made of `**` can stand first, in the middle, last or alone, so its
        // different meanings by position all come up.
        if (percent(rng) < 12)
            p.append("**");
        else
            p.append(randomPiece(rng));
    }
    // The decorations are added in an order that keeps the line well formed. The leading slash,
    // which anchors the pattern to the ignore file's folder, goes on before the `!`, so a line
    // with both starts `!/`. The trailing slash goes on before the blanks, so it is still the end
    // of the pattern once they are stripped.
    if (percent(rng) < 15)
        p.prepend('/');
    if (percent(rng) < 20)
        p.append('/');
    if (percent(rng) < 10)
        p.append("  ");
    if (percent(rng) < 20)
        p.prepend('!');
    // Must come last: together with the line feed that randomIgnoreFile() adds it forms a CRLF
    // line ending, also after trailing blanks.
    if (percent(rng) < 5)
        p.append('\r');
    return p;
}

// One to seven random lines. In one file out of four the last line feed is cut off, so the last
// pattern has to be read up to the end of the file.
QByteArray randomIgnoreFile(std::mt19937 &rng)
{
    QByteArray out;
    const int lines = std::uniform_int_distribution<int>(1, 7)(rng);
    for (int i = 0; i < lines; ++i)
        out += randomPattern(rng) + '\n';
    if (std::uniform_int_distribution<int>(0, 3)(rng) == 0)
        out.chop(1); // no line feed after the last line
    return out;
}

} // namespace

// Qt Test runs a slot once for each row that its partner ending in `_data` adds. The tests share
// no state: each one that needs a work tree makes its own Repo, so rows can be run alone or in any
// order.
class TestGitIgnore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in initTestCase() keeps the other slots from running, so without git the run
        // fails as a whole instead of passing with less tested.
        if (!haveGit())
            QFAIL("git is needed to compare the matcher with it");
    }

    void wildmatch_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<QByteArray>("text");
        // True when a slash is special: a star or a class then cannot match it, and only `**` in
        // its own segment reaches across folders.
        QTest::addColumn<bool>("pathname");
        QTest::addColumn<bool>("expected");
        QTest::newRow("star stays in folder") << QByteArray("a/*") << QByteArray("a/b/c") << true << false;
        QTest::newRow("star crosses without pathname") << QByteArray("a*") << QByteArray("a/b") << false << true;
        QTest::newRow("double star: no folder") << QByteArray("a/**/b") << QByteArray("a/b") << true << true;
        QTest::newRow("double star: folders") << QByteArray("a/**/b") << QByteArray("a/x/y/b") << true << true;
        QTest::newRow("leading double star") << QByteArray("**/b") << QByteArray("x/y/b") << true << true;
        QTest::newRow("trailing double star") << QByteArray("a/**") << QByteArray("a/x/y") << true << true;
        // `**` has its wider meaning only between slashes or at an end of the pattern. Here it
        // stands between letters, so it acts as one star and stops at the slash.
        QTest::newRow("double star inside a name is a star") << QByteArray("a**b") << QByteArray("a/b") << true << false;
        QTest::newRow("class range") << QByteArray("[a-c]x") << QByteArray("bx") << true << true;
        QTest::newRow("negated class") << QByteArray("[!a-c]x") << QByteArray("bx") << true << false;
        QTest::newRow("caret negates") << QByteArray("[^a]") << QByteArray("b") << true << true;
        // A `]` right after the opening bracket is a member, and the second one closes the class.
        // Taking the first as the end would leave an empty class followed by a literal `]`.
        QTest::newRow("bracket first is a member") << QByteArray("[]]") << QByteArray("]") << true << true;
        // A slash is not `x`, so the negated class alone would take it; the pathname rule is what
        // refuses.
        QTest::newRow("class never matches slash") << QByteArray("a[!x]b") << QByteArray("a/b") << true << false;
        QTest::newRow("named class") << QByteArray("[[:digit:]]*") << QByteArray("7up") << true << true;
        QTest::newRow("unknown class fails") << QByteArray("[[:nope:]]") << QByteArray("a") << true << false;
        QTest::newRow("escaped star is literal") << QByteArray("a\\*") << QByteArray("ab") << true << false;
        QTest::newRow("unclosed bracket fails") << QByteArray("[ab") << QByteArray("a") << true << false;
        QTest::newRow("case counts") << QByteArray("Foo") << QByteArray("foo") << true << false;
        QTest::newRow("escaped slash after ** is no folder bypass")
            << QByteArray("a/**\\/b") << QByteArray("a/b") << true << false;
        QTest::newRow("escaped slash after **: folders") << QByteArray("a/**\\/b") << QByteArray("a/x/y/b") << true << true;
        // The backslash has nothing to escape, so the pattern matches no text, not even the `a` in
        // front of it.
        QTest::newRow("trailing backslash fails") << QByteArray("a\\") << QByteArray("a") << true << false;
        // With no `:]` to end a class name, the inner `[` is an ordinary member. The set is then
        // `[`, `:` and `a`, and it contains the colon.
        QTest::newRow("[: without :] is a member") << QByteArray("[[:a]") << QByteArray(":") << true << true;
        // Bytes have to be compared as unsigned: 0xfe lies between 0x61 and 0xff. As signed chars
        // 0xff would be -1, below `a`, and the range would be empty.
        QTest::newRow("range to the last byte") << QByteArray("[a-\xff]") << QByteArray("\xfe") << true << true;
        // A star that ends the pattern must still look for a slash in the rest of the text; simply
        // accepting whatever remains would let `a*` match `ab/c`.
        QTest::newRow("star stays in folder at the end") << QByteArray("a*") << QByteArray("ab/c") << true << false;
    }

    void wildmatch()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(QByteArray, text);
        QFETCH(bool, pathname);
        QFETCH(bool, expected);
        QCOMPARE(gitignore::wildmatch(pattern, text, pathname), expected);
    }

    // Lines an attacker or an odd editor may write: the matcher must neither
    // crash nor take time beyond the line's size, and must give git's
    // verdicts. git itself runs out of stack or time on the first two, so
    // their verdicts are written here.
    void hostilePatternsAgreeWithGit_data()
    {
        QTest::addColumn<QByteArray>("ignoreFile");
        QTest::addColumn<QByteArrayList>("files");
        // A subset of `files`; the test expects all the others to be kept.
        QTest::addColumn<QByteArrayList>("ignoredFiles");
        QTest::addColumn<bool>("askGit");
        QByteArray deep;
        for (int i = 0; i < 100000; ++i)
            deep += "**/";
        // `r` and `qq` show that the long prefix does not loosen the last segment, which must be
        // exactly `q`.
        QTest::newRow("**/ x 100000 then q")
            << deep + "q\n" << QByteArrayList{"q", "a/q", "b/c/q", "r", "qq"}
            << QByteArrayList{"q", "a/q", "b/c/q"} << false;
        // The name ending in `0` is the costly one. It has no `b`, so plain backtracking would try
        // every way of sharing the sixty letters among the stars before giving up. `ab` stays
        // because the pattern asks for more than one `a`.
        const QByteArray sixty(60, 'a');
        QTest::newRow("a*a*...*b against sixty a's")
            << QByteArray("a*a*a*a*a*a*a*a*a*a*b\n") << QByteArrayList{sixty + "0", sixty + "b", "ab"}
            << QByteArrayList{sixty + "b"} << false;
        QTest::newRow("a**/b: the literal a, then **/b")
            << QByteArray("a**/b\n") << QByteArrayList{"ab/f", "ab/x/b", "a/b", "axb/b", "c/b", "axb/f"}
            << QByteArrayList{"ab/f", "ab/x/b", "a/b", "axb/b"} << true;
        // The second line brings back the folder `x/foo1` but, being for folders only, says
        // nothing of the file in it. For `x/foo1/bar` the first line still decides: after the
        // literal `x/foo` the `**` takes `1/bar`, slash included.
        QTest::newRow("x/foo** reaches into folders")
            << QByteArray("x/foo**\n!x/foo1/\n") << QByteArrayList{"x/foo1/bar", "x/foo", "x/bar", "x/foo2/z"}
            << QByteArrayList{"x/foo1/bar", "x/foo", "x/foo2/z"} << true;
        // The length is given because a QByteArray made from a plain C string would end at the
        // first NUL. It counts 8 bytes for the first line (foo, NUL, bar, line feed) and 5 for the
        // second. What follows the NUL is dropped, so `bar` and `foobar` stay.
        QTest::newRow("NUL ends the line")
            << QByteArray("foo\0bar\nbaz\0\n", 13) << QByteArrayList{"foo", "foobar", "bar", "baz"}
            << QByteArrayList{"foo", "baz"} << true;
    }

    void hostilePatternsAgreeWithGit()
    {
        QFETCH(QByteArray, ignoreFile);
        QFETCH(QByteArrayList, files);
        QFETCH(QByteArrayList, ignoredFiles);
        QFETCH(bool, askGit);
        Repo repo;
        QVERIFY(repo.init());
        QList<std::pair<QByteArray, QByteArray>> tree{{".gitignore", ignoreFile}};
        for (const QByteArray &file : files)
            tree.append({file, "x"});
        writeTree(repo.top, tree);
        // The ignore file is itself an untracked file that no row's patterns match, so git and the
        // matcher must both list it.
        QSet<QByteArray> expected{repo.top + "/.gitignore"};
        for (const QByteArray &file : files) {
            if (!ignoredFiles.contains(file))
                expected.insert(repo.top + '/' + file);
        }
        // git is held against the written verdicts first, so a row with a wrong expectation fails
        // here and not as a fault of the matcher.
        if (askGit) {
            const auto git = repo.gitUntracked(repo.top);
            QVERIFY(git);
            QCOMPARE(describe(*git), describe(expected));
        }
        QCOMPARE(describe(repo.keptFiles(repo.top)), describe(expected));
    }

    // Every rule of the pattern language in nested ignore files, with
    // info/exclude and the user's excludes file; the kept files must be
    // exactly git's untracked, not ignored files, scanned from the top and
    // from a folder inside the work tree.
    void fixtureEqualsGit_data()
    {
        // Both rows apply the same user patterns and differ only in how they are found: through
        // the default XDG place or through the setting.
        QTest::addColumn<bool>("excludesFromConfig");
        QTest::newRow("XDG ignore file") << false;
        QTest::newRow("core.excludesFile") << true;
    }

    void fixtureEqualsGit()
    {
        QFETCH(bool, excludesFromConfig);
        Repo repo;
        QVERIFY(repo.init());
        const QByteArray globalPatterns = "*.swp\nglobal-only/\n";
        if (excludesFromConfig) {
            // Exercises the config reader too: the value is quoted because of its blank, starts
            // with `~/` for the home folder, and is followed by a comment that must not become
            // part of the path.
            QVERIFY(writeFile(repo.home + "/.gitconfig", "[core]\n\texcludesFile = \"~/my ignore\" ; note\n"));
            QVERIFY(writeFile(repo.home + "/my ignore", globalPatterns));
            QVERIFY(writeFile(repo.xdg + "/git/ignore", "*.c\n")); // not read: the setting wins
        } else {
            QVERIFY(writeFile(repo.xdg + "/git/ignore", globalPatterns));
        }
        QVERIFY(writeFile(repo.top + "/.git/info/exclude", "# local only\n*.local\n"));

        writeTree(repo.top, {
            {".gitignore",
             "# comment\n"
             "\n"
             "*.log\n"
             "!keep.log\n"
             "/root-only.txt\n"
             "build/\n"
             "docs/*.md\n"
             "!docs/README.md\n"
             "**/cache\n"
             "deep/**/x.tmp\n"
             "logs/**\n"
             "\\#hash.txt\n"
             "\\!bang.txt\n"
             "trail.txt   \n"
             "space\\ \n"
             "q?.bin\n"
             "[abc]-class.txt\n"
             "[!x]-neg.txt\n"
             "excluded-dir/\n"
             "!excluded-dir/inside.txt\n"
             "star\\*.txt\n"
             "crlf.txt\r\n"
             "only-dir/\n"},
            {"keep.log", "k"},
            {"other.log", "o"},
            {"root-only.txt", "r"},
            {"sub/root-only.txt", "not anchored here"},
            {"build/out.o", "b"},
            {"sub/build/out.o", "b"},
            {"docs/a.md", "a"},
            {"docs/README.md", "r"},
            {"docs/deeper/b.md", "inner slash: not matched"},
            {"a/b/cache/c.bin", "c"},
            {"cache", "a file named cache"},
            {"deep/x.tmp", "x"},
            {"deep/1/2/x.tmp", "x"},
            {"deep/1/y.tmp", "y"},
            {"logs/one/two.txt", "t"},
            {"#hash.txt", "h"},
            {"!bang.txt", "b"},
            {"trail.txt", "t"},
            {"space ", "s"},
            {"space", "s"},
            {"q1.bin", "q"},
            {"q12.bin", "q"},
            {"a-class.txt", "a"},
            {"d-class.txt", "d"},
            {"x-neg.txt", "x"},
            {"y-neg.txt", "y"},
            {"excluded-dir/inside.txt", "a negation cannot reach inside an excluded folder"},
            {"star*.txt", "s"},
            {"starX.txt", "s"},
            {"crlf.txt", "c"},
            {"only-dir", "a file, not a folder"},
            {"edit.swp", "s"},
            {"global-only/g.txt", "g"},
            {"note.local", "n"},
            {"sub/.gitignore", "!other.log\n*.txt\n!/keep-*.txt\n/anchored/\nnested/deeper/\n"},
            {"sub/other.log", "re-included below"},
            {"sub/file.txt", "f"},
            {"sub/keep-me.txt", "k"},
            {"sub/x/keep-me.txt", "anchored negation: not here"},
            {"sub/anchored/a.bin", "a"},
            {"sub/x/anchored/a.bin", "a"},
            {"sub/nested/deeper/z.bin", "z"},
            {"sub/deeper/z.bin", "z"},
            {"sub/inner/.gitignore", "!*.txt\n"},
            {"sub/inner/back.txt", "re-included one level further down"},
            {"plain/file.bin", "p"},
        });

        const auto expected = repo.gitUntracked(repo.top);
        QVERIFY(expected);
        // Two fixed points for git's own answer: a negated file must be there and a file in an
        // excluded folder must not. They catch a setup in which git did not read the ignore file,
        // which a mere comparison of two lists could miss.
        QVERIFY(expected->contains(repo.top + "/keep.log"));
        QVERIFY(!expected->contains(repo.top + "/excluded-dir/inside.txt"));
        QCOMPARE(describe(repo.keptFiles(repo.top)), describe(*expected));

        // From inside the work tree: the ignore files above apply too.
        const auto fromSub = repo.gitUntracked(repo.top + "/sub");
        QVERIFY(fromSub);
        QCOMPARE(describe(repo.keptFiles(repo.top + "/sub")), describe(*fromSub));

        // A folder that is itself ignored has nothing to list.
        QVERIFY(repo.keptFiles(repo.top + "/build").isEmpty());

        // quarvo-list gives the same files.
        QProcess list;
        list.setProcessEnvironment(repo.processEnvironment());
        // The options shape the output to fit git's list: all items, so that .gitignore itself is
        // shown, files only, and full paths like those in `expected`.
        list.start(QStringLiteral(QUARVO_LIST_PATH),
                   {u"--gitignore"_s, u"--depth"_s, u"recursive"_s, u"--visibility"_s, u"all"_s, u"--item-type"_s,
                    u"filesOnly"_s, u"--path-mode"_s, u"fullPath"_s, QFile::decodeName(repo.top)});
        QVERIFY(list.waitForFinished(120000));
        QCOMPARE(list.exitCode(), 0);
        QSet<QByteArray> listed;
        // Lines are not trimmed, because the tree holds a file named `space ` whose last blank
        // counts. Splitting at line feeds works since no name in this tree contains one.
        for (const QByteArray &line : list.readAllStandardOutput().split('\n')) {
            if (!line.isEmpty())
                listed.insert(line);
        }
        QCOMPARE(describe(listed), describe(*expected));
    }

    // Whoever can write into a scanned tree, or into a user's settings, may
    // put a FIFO or a device where an ignore file is looked for: reading it
    // would never end. Each place is named and skipped, and the other files
    // still apply.
    void specialIgnoreFilesAreSkipped_data()
    {
        QTest::addColumn<QByteArray>("place"); // relative to the temporary folder
        QTest::newRow(".gitignore at the top") << QByteArray("work/.gitignore");
        QTest::newRow(".gitignore below") << QByteArray("work/sub/.gitignore");
        QTest::newRow("info/exclude") << QByteArray("work/.git/info/exclude");
        // git looks at this path only because the test writes a .gitconfig that names it.
        QTest::newRow("core.excludesFile target") << QByteArray("home/special");
        QTest::newRow("global git config") << QByteArray("xdg/git/config");
        QTest::newRow("XDG ignore file") << QByteArray("xdg/git/ignore");
    }

    // Puts a FIFO in one place per row, with a working `*.log` rule in another, and checks three
    // things: a single warning with the FIFO's path, the verdicts on two files, and what
    // quarvo-list prints.
    void specialIgnoreFilesAreSkipped()
    {
        QFETCH(QByteArray, place);
        Repo repo;
        QVERIFY(repo.init());
        // Cuts `/work` off again to get the temporary folder, since the places in the table reach
        // into home and xdg as well as the work tree.
        const QByteArray root = repo.top.chopped(int(qstrlen("/work")));
        // Also makes `sub`, which has to exist before the FIFO `work/sub/.gitignore` can be made.
        writeTree(repo.top, {{"sub/keep.txt", "k"}, {"sub/drop.log", "d"}});
        // The rule that must still hold lives somewhere else than the FIFO.
        QVERIFY(writeFile(place.endsWith("info/exclude") ? repo.top + "/.gitignore" : repo.top + "/.git/info/exclude",
                          "*.log\n"));
        if (place.startsWith("home/"))
            QVERIFY(writeFile(repo.home + "/.gitconfig", "[core]\n\texcludesFile = ~/special\n"));
        // mkfifo() fails when the path exists, and `git init` may already have put an info/exclude
        // there. The result of unlink() is not checked, because in other rows there is nothing to
        // remove.
        const QByteArray path = root + '/' + place;
        ::unlink(path.constData());
        // Nobody ever opens this FIFO for writing, so an ordinary open for reading would block for
        // good.
        QVERIFY(::mkfifo(path.constData(), 0666) == 0);

        const ScanResult scan = FileScanner::scan(repo.top, ScanDepth::recursive);
        const auto rules = gitignore::Rules::load(repo.top, scan.items, repo.matcherEnvironment());
        // Compares the whole list, so a second warning, or the same one given twice, fails as
        // well.
        QCOMPARE(rules->warnings(),
                 (std::vector<gitignore::Warning>{{messages::IgnoreSkip::notRegularFile, path, 0}}));
        const std::vector<bool> ignored = rules->ignored(scan.items);
        for (qsizetype i = 0; i < scan.items.size(); ++i) {
            const QByteArray rel = scan.items[i].relativePathBytes();
            if (rel == "sub/drop.log" || rel == "sub/keep.txt")
                QCOMPARE(ignored[std::size_t(i)], rel == "sub/drop.log");
        }

        // quarvo-list names it on standard error and lists the rest.
        QProcess list;
        list.setProcessEnvironment(repo.processEnvironment());
        list.start(QStringLiteral(QUARVO_LIST_PATH), {u"--gitignore"_s, u"--depth"_s, u"recursive"_s,
                                                      u"--path-mode"_s, u"fullPath"_s, QFile::decodeName(repo.top)});
        // Were the program to block on the FIFO, this limit would turn the hang into a failure.
        // The exit code below must be 0: a skipped ignore file is reported but is no error.
        QVERIFY(list.waitForFinished(60000));
        QCOMPARE(list.exitCode(), 0);
        QCOMPARE(list.readAllStandardError(),
                 "quarvo-list: Ignore file not read, it is not a regular file: " + path + '\n');
        const QList<QByteArray> listed = list.readAllStandardOutput().split('\n');
        QVERIFY(listed.contains(repo.top + "/sub/keep.txt"));
        QVERIFY(!listed.contains(repo.top + "/sub/drop.log"));
    }

    // Decided while the walk goes, the folders git ignores are never opened:
    // what the walk finds gets the decisions a whole walk gives it, and a
    // FIFO named .gitignore in an ignored folder is never met, so never named.
    void ignoredFoldersAreNotWalked()
    {
        Repo repo;
        QVERIFY(repo.init());
        writeTree(repo.top, {
            {".gitignore", "build/\n*.log\ncache*/\n"},
            {"keep.txt", "k"},
            {"drop.log", "d"},
            {"build/out.o", "o"},
            {"src/.gitignore", "!keep.log\n/gen/\n"},
            {"src/keep.log", "k"},
            {"src/main.c", "m"},
            {"src/gen/made.c", "g"},
            {"src/deep/cache1/blob", "b"},
            {"src/deep/kept.c", "c"},
            {"src/deep/gen/not-anchored.c", "n"},
        });
        QVERIFY(makeFolder(repo.top + "/build/inner"));
        // The whole scan below goes into `build` and meets this FIFO; only the pruned walk must
        // come out without a warning.
        QVERIFY(::mkfifo((repo.top + "/build/inner/.gitignore").constData(), 0666) == 0);

        const ScanResult whole = FileScanner::scan(repo.top, ScanDepth::recursive);
        const std::vector<bool> wholeIgnored =
            gitignore::Rules::load(repo.top, whole.items, repo.matcherEnvironment())->ignored(whole.items);
        // Keyed by path because the two scans return different numbers of items, so an index in
        // one says nothing about the other.
        QHash<QByteArray, bool> expected;
        for (qsizetype i = 0; i < whole.items.size(); ++i)
            expected.insert(whole.items[i].relativePathBytes(), wholeIgnored[std::size_t(i)]);

        // The rules grow with the walk: the scanner asks about each folder through pruneFolder,
        // and finish() then gives the rules for the items found. The callback holds `walk` and
        // `pruned` by reference, so both must outlive the scan.
        gitignore::WalkRules walk(repo.top, repo.matcherEnvironment());
        FileScanner::ScanOptions options;
        QByteArrayList pruned;
        options.pruneFolder = [&](const ScannedItem &folder, QByteArrayView path) {
            // A folder's verdict is also the answer to the scanner: true means it is not opened.
            // It is noted first, so that the list can be checked afterwards.
            const bool ignored = walk.ignores(folder, path);
            if (ignored)
                pruned << folder.relativePathBytes();
            return ignored;
        };
        const ScanResult walked = FileScanner::scan(repo.top, options);
        const auto rules = walk.finish(walked.items);
        QVERIFY(rules->warnings().empty());
        // The order in which the walk reaches folders is not part of what is tested.
        std::sort(pruned.begin(), pruned.end());
        // `.git` is pruned although no pattern names it. Nothing below a pruned folder appears
        // here, since the callback is not asked about what is never reached.
        QCOMPARE(pruned, (QByteArrayList{".git", "build", "src/deep/cache1", "src/gen"}));
        const std::vector<bool> ignored = rules->ignored(walked.items);
        // Only what lies in the pruned folders is missing.
        qsizetype inside = 0;
        for (const ScannedItem &item : whole.items) {
            const QByteArray rel = item.relativePathBytes();
            // any_of() adds 0 or 1, so an item counts once at most. The slash keeps the pruned
            // folder itself out of the count, as it still appears in the walk's result, and keeps
            // `build` from covering a name that merely starts with it.
            inside += std::any_of(pruned.begin(), pruned.end(),
                                  [&rel](const QByteArray &folder) { return rel.startsWith(folder + '/'); });
        }
        QCOMPARE(walked.items.size(), whole.items.size() - inside);
        for (qsizetype i = 0; i < walked.items.size(); ++i) {
            const QByteArray rel = walked.items[i].relativePathBytes();
            // Checked before the verdicts, because value() would give false for an unknown path
            // and could hide it.
            QVERIFY2(expected.contains(rel), rel.constData());
            QVERIFY2(ignored[std::size_t(i)] == expected.value(rel), rel.constData());
        }

        // quarvo-list: the same listing, and nothing said of the FIFO.
        QProcess list;
        list.setProcessEnvironment(repo.processEnvironment());
        list.start(QStringLiteral(QUARVO_LIST_PATH), {u"--gitignore"_s, u"--depth"_s, u"recursive"_s,
                                                      u"--visibility"_s, u"all"_s, QFile::decodeName(repo.top)});
        QVERIFY(list.waitForFinished(60000));
        QCOMPARE(list.exitCode(), 0);
        QCOMPARE(list.readAllStandardError(), QByteArray());
        QCOMPARE(list.readAllStandardOutput(),
                 QByteArray("deep\ngen\nsrc\n.gitignore\n.gitignore\nkeep.log\nkeep.txt\nkept.c\nmain.c\nnot-anchored.c\n"));
    }

    // The cap is the file's size: one byte over it and the whole file is
    // left out, rather than half a file's patterns applied.
    void oversizeIgnoreFileIsSkipped_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        // The limit itself is still read; the first size refused is one byte more.
        QTest::newRow("at the cap") << messages::ignoreFileSizeLimit << true;
        QTest::newRow("one byte over") << messages::ignoreFileSizeLimit + 1 << false;
    }

    void oversizeIgnoreFileIsSkipped()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        Repo repo;
        QVERIFY(repo.init());
        writeTree(repo.top, {{"drop.log", "d"}, {".gitignore", "drop.log\n"}});
        const QByteArray file = repo.top + "/.gitignore";
        // Growing a file with truncate() fills it with NUL bytes. They follow `drop.log` and its
        // line feed as a last line that is empty, since a NUL ends a line, so at the cap the
        // pattern still applies unchanged.
        QVERIFY(::truncate(file.constData(), off_t(size)) == 0);

        const ScanResult scan = FileScanner::scan(repo.top, ScanDepth::shallow);
        const auto rules = gitignore::Rules::load(repo.top, scan.items, repo.matcherEnvironment());
        const std::vector<bool> ignored = rules->ignored(scan.items);
        for (qsizetype i = 0; i < scan.items.size(); ++i) {
            // The visible effect of reading the file: at the cap drop.log is ignored, one byte
            // over it is kept.
            if (scan.items[i].nameBytes() == "drop.log")
                QCOMPARE(bool(ignored[std::size_t(i)]), read);
        }
        // A file that is read gives no warning; one that is too large gives exactly one, with its
        // path.
        const std::vector<gitignore::Warning> expected =
            read ? std::vector<gitignore::Warning>{}
                 : std::vector<gitignore::Warning>{{messages::IgnoreSkip::tooLarge, file, 0}};
        QCOMPARE(rules->warnings(), expected);
    }

    // Another user's .git planted in a shared folder is refused as git
    // refuses it ("dubious ownership"), unless safe.directory names it.
    void foreignRepositoryIsNotObeyed_data()
    {
        QTest::addColumn<QByteArray>("safeSetting"); // lines of a [safe] section, VICTIM for the path
        QTest::addColumn<bool>("trusted");
        QTest::newRow("no setting") << QByteArray() << false;
        QTest::newRow("named") << QByteArray("\tdirectory = VICTIM\n") << true;
        QTest::newRow("any") << QByteArray("\tdirectory = *\n") << true;
        // An empty value clears the directories listed before it, so the order of the two lines
        // matters.
        QTest::newRow("named, then cleared") << QByteArray("\tdirectory = VICTIM\n\tdirectory =\n") << false;
        QTest::newRow("another folder") << QByteArray("\tdirectory = /nowhere\n") << false;
    }

    void foreignRepositoryIsNotObeyed()
    {
        QFETCH(QByteArray, safeSetting);
        QFETCH(bool, trusted);
        // Only root may give files to another user, so for others the rows are skipped and not
        // failed.
        if (::geteuid() != 0)
            QSKIP("giving files to another user needs root");
        Repo repo;
        const QByteArray shared = repo.top + "/shared";
        const QByteArray victim = shared + "/victim";
        QVERIFY(makeFolder(shared));
        // World-writable with the sticky bit, like /tmp: a place where anyone may create a folder.
        // The mode is set by chmod(), which the umask does not reduce.
        QVERIFY(::chmod(shared.constData(), 01777) == 0);
        QVERIFY(makeFolder(victim));
        // HEAD, `objects` and `refs` are what git needs to take a folder for a repository. The `*`
        // in info/exclude makes the outcome plain: if the repository is obeyed, file.txt is
        // ignored.
        writeTree(victim, {{".git/HEAD", "ref: refs/heads/main\n"},
                           {".git/info/exclude", "*\n"},
                           {".git/objects/", {}},
                           {".git/refs/", {}},
                           {"file.txt", "f"}});
        // The empty string stands for the victim folder itself. Ownership changes only after
        // everything is written, and the paths are listed one by one, so a file added to the tree
        // above needs an entry here too.
        for (const QByteArray rel : {"", "/.git", "/.git/HEAD", "/.git/info", "/.git/info/exclude", "/.git/objects",
                                     "/.git/refs", "/file.txt"})
            QVERIFY(::lchown((victim + rel).constData(), 65534, 65534) == 0);
        // Written on a copy, which leaves the row's value as it was. Without a setting there is no
        // .gitconfig at all.
        if (!safeSetting.isEmpty())
            QVERIFY(writeFile(repo.home + "/.gitconfig", "[safe]\n" + QByteArray(safeSetting).replace("VICTIM", victim)));

        // git itself tells whether it trusts the repository.
        QCOMPARE(repo.git({u"rev-parse"_s, u"--git-dir"_s}, {}, victim).has_value(), trusted);

        const ScanResult scan = FileScanner::scan(victim, ScanDepth::shallow);
        const auto rules = gitignore::Rules::load(victim, scan.items, repo.matcherEnvironment());
        const std::vector<bool> ignored = rules->ignored(scan.items);
        for (qsizetype i = 0; i < scan.items.size(); ++i) {
            // The `*` rule applies only when the repository is obeyed, so the verdict on this one
            // file equals `trusted`.
            if (scan.items[i].nameBytes() == "file.txt")
                QCOMPARE(bool(ignored[std::size_t(i)]), trusted);
        }
        const std::vector<gitignore::Warning> expected =
            trusted ? std::vector<gitignore::Warning>{}
                    : std::vector<gitignore::Warning>{{messages::IgnoreSkip::foreignRepository, victim, 0}};
        QCOMPARE(rules->warnings(), expected);
    }

    // Random trees with random ignore files at every level, info/exclude
    // and the excludes file: every path's verdict must be git's.
    void randomCorpusAgreesWithCheckIgnore_data()
    {
        QTest::addColumn<unsigned>("seed");
        // Each seed is a row of its own, so a failing tree can be run again alone by its name.
        for (unsigned seed = 1; seed <= 8; ++seed)
            QTest::addRow("seed %u", seed) << seed;
    }

    // Writes random settings and a random tree, lets the matcher judge every scanned path, puts
    // the same paths to git in one call, and collects each difference.
    void randomCorpusAgreesWithCheckIgnore()
    {
        QFETCH(unsigned, seed);
        // The generator's numbers are fixed by the C++ standard, but the distributions' results
        // are not, so a seed gives the same tree only with the same standard library.
        std::mt19937 rng(seed);
        Repo repo;
        QVERIFY(repo.init());
        QVERIFY(writeFile(repo.top + "/.git/info/exclude", randomIgnoreFile(rng)));
        QVERIFY(writeFile(repo.xdg + "/git/ignore", randomIgnoreFile(rng)));

        // Folders three levels deep, a few files in each, an ignore file in
        // about half of them.
        QList<QByteArray> folders{QByteArray()};
        std::uniform_int_distribution<qsizetype> pick(0, names().size() - 1);
        std::uniform_int_distribution<int> percent(0, 99);
        // The list grows while it is walked: folders made below are appended and get their turn
        // later. That is why the loop uses an index and why `folder` is a copy; a reference could
        // dangle after an append.
        for (qsizetype f = 0; f < folders.size(); ++f) {
            const QByteArray folder = folders[f];
            const QByteArray path = folder.isEmpty() ? repo.top : repo.top + '/' + folder;
            // The top is 0, `a` is 1 and `a/b/c`, with two slashes, is 3.
            const int depth = folder.isEmpty() ? 0 : int(folder.count('/')) + 1;
            if (percent(rng) < 55)
                QVERIFY(writeFile(path + "/.gitignore", randomIgnoreFile(rng)));
            const int entries = depth < 3 ? 12 : 8;
            for (int e = 0; e < entries; ++e) {
                const QByteArray name = names()[pick(rng)];
                const QByteArray child = folder.isEmpty() ? name : folder + '/' + name;
                struct stat st;
                // The same name can be drawn twice in a folder. The first one stands, which keeps
                // a file from being written where a folder is, so a folder may end up with fewer
                // entries than planned.
                if (::lstat((path + '/' + name).constData(), &st) == 0)
                    continue;
                // Folders are made only above level three, and this is what ends the outer loop.
                if (depth < 3 && percent(rng) < 45) {
                    QVERIFY(makeFolder(path + '/' + name));
                    folders.append(child);
                } else {
                    QVERIFY(writeFile(path + '/' + name, "x"));
                }
            }
        }

        const ScanResult scan = FileScanner::scan(repo.top, ScanDepth::recursive);
        const std::vector<bool> ignored =
            gitignore::Rules::load(repo.top, scan.items, repo.matcherEnvironment())->ignored(scan.items);

        QByteArray input;
        QList<qsizetype> asked;
        for (qsizetype i = 0; i < scan.items.size(); ++i) {
            const QByteArray rel = scan.items[i].relativePathBytes();
            // The matcher must count .git and everything in it as ignored. These paths are checked
            // here and not passed on to git.
            if (rel == ".git" || rel.startsWith(".git/")) {
                QVERIFY(ignored[std::size_t(i)]);
                continue;
            }
            // One NUL after each path, as -z expects on standard input; names may hold blanks and
            // backslashes without any quoting.
            input += rel + '\0';
            asked.append(i);
        }
        // Guards against a tree so small that agreement would prove little.
        QVERIFY(asked.size() > 500);
        // check-ignore prints back only the ignored paths, so a path missing from its answer is a
        // kept one. An answer with no paths at all is valid too, as git() accepts exit code 1
        // here.
        const auto out = repo.git({u"check-ignore"_s, u"--stdin"_s, u"-z"_s}, input);
        QVERIFY(out);
        QSet<QByteArray> gitIgnored;
        for (const QByteArray &p : out->split('\0')) {
            if (!p.isEmpty())
                gitIgnored.insert(p);
        }

        // Differences are collected instead of stopping at the first, because several together
        // often show which rule is at work.
        QStringList disagreements;
        for (qsizetype i : asked) {
            const QByteArray rel = scan.items[i].relativePathBytes();
            if (gitIgnored.contains(rel) != ignored[std::size_t(i)])
                disagreements.append(u"%1 (git: %2)"_s.arg(QString::fromUtf8(rel),
                                                            gitIgnored.contains(rel) ? u"ignored"_s : u"kept"_s));
        }
        if (!disagreements.isEmpty()) {
            // Show the ignore files that decided, to make the case reproducible.
            for (const QByteArray &folder : folders) {
                const QByteArray file = (folder.isEmpty() ? repo.top : repo.top + '/' + folder) + "/.gitignore";
                QFile f(QFile::decodeName(file));
                // Many folders have no ignore file; for those open() fails and nothing is printed.
                if (f.open(QIODevice::ReadOnly))
                    qInfo().noquote() << file << ":\n" << f.readAll();
            }
        }
        // At most 20 paths are shown, as one wrong rule high in the tree can affect hundreds.
        QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements.mid(0, 20).join(u'\n')));
        qInfo("%lld paths agree with git", qlonglong(asked.size()));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestGitIgnore)
#include "tst_gitignore.moc"
