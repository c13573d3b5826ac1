/*
 * Runs the listing program as a child process and holds its tree, JSON and Markdown output against
 * tree, jq and cmark-gfm, and against text written out in full. A demo tree is built once before
 * the tests, and the first two tests read it without changing it. The later tests make folders of
 * their own beside it in the same temporary folder, so their odd names never show up in the demo
 * listing. Child processes start through one helper that fixes locale and time zone, since dates
 * and messages are compared byte by byte. A helper program that is not installed fails the test
 * that needs it.
 */
#include "Fixture.h"
#include "Process.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <climits>

using namespace Qt::StringLiterals;
using namespace fixture;

namespace {

// `zone` is a POSIX TZ value, whose sign counts westwards: "IST-5:30" is five and a half hours
// ahead of UTC, "BRT+3" three hours behind it.
Run run(const QString &program, const QStringList &args, const QByteArray &input = {},
        const QString &zone = u"UTC"_s)
{
    // The child keeps the rest of the caller's environment; just these two variables are replaced,
    // so the machine's own language and zone cannot change the output.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    environment.insert(u"TZ"_s, zone);
    return runProcess(program, args, input, environment);
}

Run list(const QStringList &args)
{
    return run(QStringLiteral(QUARVO_LIST_PATH), args);
}

// Returns an empty string, after a warning, when the program is not found. Callers check for that
// before they run it, so the test fails with the reason in its log.
QString tool(const QString &name)
{
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        qWarning("%s is needed (build.sh installs it)", qPrintable(name));
    return path;
}

// "N folders, M files" or tree's "N directories, M files" as two numbers.
std::pair<int, int> counts(const QByteArray &summary)
{
    // Anchored at both ends, so the whole line must be a summary: "4 folders, 4 files" gives {4,
    // 4}, and a line with anything before or after it gives {-1, -1}. The pattern is compiled once
    // and kept between calls.
    static const QRegularExpression re(u"^(\\d+) \\w+, (\\d+) \\w+$"_s);
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(summary));
    return m.hasMatch() ? std::pair{m.captured(1).toInt(), m.captured(2).toInt()} : std::pair{-1, -1};
}

} // namespace

class TestFormats : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_root;

    // Works in bytes, not QString, so the result can go straight to the fixture helpers and system
    // calls.
    QByteArray path(const QByteArray &relative) const { return QFile::encodeName(m_root) + '/' + relative; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Links in the temporary path are resolved first, so the root line expected from a tree is
        // the same whether or not a program resolves the path it is given. "/demo" is added
        // afterwards because canonicalFilePath() returns an empty string for a path that does not
        // exist yet.
        m_root = QFileInfo(m_dir.path()).canonicalFilePath() + u"/demo"_s;
        QVERIFY(makeFolder(QFile::encodeName(m_root)));
        for (const char *folder : {"alpha", "alpha/beta", "alpha/.dot", "empty", "zeta"})
            QVERIFY(makeFolder(path(folder)));
        // The sizes matter to the totals expected later: 5 bytes in gamma.txt and 8 in delta.md
        // make the 13 of alpha, and eta.log makes the 3 of zeta.
        const std::pair<const char *, QByteArray> files[] = {
            {"alpha/beta/gamma.txt", "gamma"}, {"alpha/delta.md", "# delta\n"}, {"alpha/.dot/inner.txt", "in"},
            {"epsilon.txt", QByteArray(1500, 'e')}, {".hidden", ""}, {"zeta/eta.log", "eta"},
        };
        for (const auto &[name, contents] : files)
            QVERIFY(writeFile(path(name), contents));
    }

    // QTemporaryDir cannot remove names that are not UTF-8.
    void cleanupTestCase() { QVERIFY(removeContents(QFile::encodeName(m_dir.path()))); }

    // Each row pairs options of the two programs that must draw the same tree. What both sides
    // need in every row, such as the format and the root, is added by the test itself.
    void treeAgreesWithTheTreeProgram_data()
    {
        QTest::addColumn<QStringList>("ours");
        QTest::addColumn<QStringList>("theirs");
        QTest::newRow("whole tree") << QStringList{u"--depth=recursive"_s, u"--visibility=all"_s}
                                    << QStringList{u"-a"_s};
        // A hidden folder's contents are left out with it.
        QTest::newRow("visible only") << QStringList{u"--depth=recursive"_s} << QStringList{};
        // Folders that lead to a listed file are drawn; others are not.
        QTest::newRow("files only")
            << QStringList{u"--depth=recursive"_s, u"--visibility=all"_s, u"--item-type=filesOnly"_s}
            << QStringList{u"-a"_s, u"--prune"_s};
        // Level two still shows alpha/beta and alpha/.dot as folders, but not gamma.txt and
        // inner.txt inside them.
        QTest::newRow("depth limit") << QStringList{u"--max-depth=2"_s, u"--visibility=all"_s}
                                     << QStringList{u"-a"_s, u"-L"_s, u"2"_s};
        // With no options of ours the listing is one level deep and leaves hidden entries out,
        // which tree does with -L 1.
        QTest::newRow("shallow") << QStringList{} << QStringList{u"-L"_s, u"1"_s};
    }

    void treeAgreesWithTheTreeProgram()
    {
        QFETCH(QStringList, ours);
        QFETCH(QStringList, theirs);
        const QString treeProgram = tool(u"tree"_s);
        QVERIFY(!treeProgram.isEmpty());
        const Run mine = list(QStringList(ours) << u"--format=tree"_s << m_root);
        // The lines are compared in order, so tree is told to put folders before files, as our
        // listing does.
        const Run reference = run(treeProgram, QStringList(theirs) << u"--dirsfirst"_s << u"--charset=UTF-8"_s << m_root);
        QCOMPARE(mine.exitCode, 0);
        QCOMPARE(reference.exitCode, 0);
        QByteArrayList mineLines = mine.out.split('\n');
        // tree pads its vertical lines with no-break spaces; ours are plain.
        QByteArrayList referenceLines = QByteArray(reference.out).replace("\xC2\xA0", " ").split('\n');
        // Both end with a blank line, the counts and a line end; tree counts
        // the folder it starts from too.
        QVERIFY(mine.out.endsWith('\n'));
        // Splitting text that ends in a line end leaves an empty last piece, so the counts are the
        // second piece from the end. The check above guarantees at least two pieces, which keeps
        // this index from going negative.
        const auto [folders, files] = counts(mineLines.at(mineLines.size() - 2));
        // For the whole demo tree ours counts 5 folders and tree 6. Adding one also keeps two
        // unreadable summaries from passing as equal: they would give {0, -1} against {-1, -1}.
        QCOMPARE(std::pair(folders + 1, files), counts(referenceLines.at(referenceLines.size() - 2)));
        // The three pieces dropped are the blank line, the counts and the empty piece after the
        // last line end.
        QCOMPARE(mineLines.mid(0, mineLines.size() - 3), referenceLines.mid(0, referenceLines.size() - 3));
    }

    void treeWithTotalsAndInOrder()
    {
        const Run en = list({u"--depth=recursive"_s, u"--format=tree"_s, u"--totals"_s, u"--sort=size"_s, m_root});
        QCOMPARE(en.exitCode, 0);
        // Sorting by size leaves folders in name order and ahead of files: alpha, empty and zeta
        // hold 13, 0 and 3 bytes. A folder's totals reach down through its subfolders, so alpha
        // includes the 5 bytes of beta.
        QCOMPARE(en.out, QFile::encodeName(m_root) + "\n"
                 "├── alpha  [2 files, 13 bytes]\n" // .dot is hidden, and inner.txt with it
                 "│   ├── beta  [1 file, 5 bytes]\n"
                 "│   │   └── gamma.txt\n"
                 "│   └── delta.md\n"
                 "├── empty  [0 files, 0 bytes]\n"
                 "├── zeta  [1 file, 3 bytes]\n"
                 "│   └── eta.log\n"
                 "└── epsilon.txt\n"
                 "\n"
                 "4 folders, 4 files\n");
        const Run ru = list({u"--format=tree"_s, u"--lang=RU"_s, u"--extension-mode=withoutExt"_s,
                             u"--search=eps"_s, m_root});
        // Russian picks the noun's form by number: 0 папок and 1 файл here, 3 папки and 0 файлов
        // below.
        QCOMPARE(ru.out, QFile::encodeName(m_root) + "\n└── epsilon\n\n0 папок, 1 файл\n");
        const Run folders = list({u"--max-depth=1"_s, u"--format=tree"_s, u"--totals"_s, u"--lang=RU"_s,
                                  u"--item-type=foldersOnly"_s, m_root});
        // Totals count what is listed, not what is on disk: alpha holds visible files, yet with
        // folders only it shows 0.
        QCOMPARE(folders.out, QFile::encodeName(m_root) + "\n"
                 "├── alpha  [0 файлов, 0 bytes]\n"
                 "├── empty  [0 файлов, 0 bytes]\n"
                 "└── zeta  [0 файлов, 0 bytes]\n"
                 "\n"
                 "3 папки, 0 файлов\n");
    }

    void jsonReadsBackWithJq()
    {
        const QByteArray folder = QFile::encodeName(m_dir.path()) + "/json";
        QVERIFY(makeFolder(folder));
        QVERIFY(makeFolder(folder + "/sub"));
        // The byte 0xff is never valid in UTF-8, so a JSON string cannot carry this name as it is.
        // The link below has the same byte in its target.
        QVERIFY(writeFile(folder + "/sub/bad\xff name.txt", "12345"));
        QVERIFY(writeFile(folder + "/quote\"and\\back\tslash", "1"));
        QVERIFY(makeLink("sub/bad\xff name.txt", folder + "/link"));
        QVERIFY(::mkfifo((folder + "/pipe").constData(), 0644) == 0);
        // Set after the file inside was written, since adding an entry to a folder changes the
        // folder's own modification time.
        QVERIFY(setTime(folder + "/sub", 1700000000));
        const QString jq = tool(u"jq"_s);
        QVERIFY(!jq.isEmpty());

        // The exclusion matches no entry here; it is given so that it can be found again among the
        // options the JSON records.
        const QStringList args{u"--depth=recursive"_s, u"--sort=alphabetical"_s, u"--exclude=nothing"_s,
                               QFile::decodeName(folder)};
        const Run json = list(QStringList(args) << u"--format=json"_s);
        QCOMPARE(json.exitCode, 0);
        // jq reads it, and what it reads is what was written.
        const Run compact = run(jq, {u"-c"_s, u"."_s}, json.out);
        QCOMPARE(compact.exitCode, 0);
        // Compared as parsed documents, because jq may space and escape the same values
        // differently.
        QCOMPARE(QJsonDocument::fromJson(compact.out), QJsonDocument::fromJson(json.out));
        // Two documents that both failed to parse would be null and compare equal, so that is
        // ruled out here.
        QVERIFY(!QJsonDocument::fromJson(json.out).isNull());
        // The paths are the listing's, in its order.
        const Run paths = run(jq, {u"-r"_s, u".items[].path"_s}, json.out);
        const Run txt = list(QStringList(args) << u"--path-mode=fullPath"_s);
        // The text listing gives full paths; with the folder's prefix removed they must be the
        // relative paths in the JSON.
        QCOMPARE(paths.out, QByteArray(txt.out).replace(QFile::encodeName(QFile::decodeName(folder)) + '/', ""));
        const Run checks = run(jq, {u"-c"_s, u"[.count == (.items | length), .totals, .options.depth, "
                                              ".options.exclusions, (.items | map(.type))]"_s},
                               json.out);
        // Whatever is not a folder counts as a file, so the link and the pipe bring the files to
        // 4. A link's size is the length of its target, 17 bytes, and the pipe adds nothing: 5 + 1
        // + 17 = 23.
        QCOMPARE(checks.out, QByteArray("[true,{\"files\":4,\"folders\":1,\"bytes\":"
                                        + QByteArray::number(5 + 1 + QByteArray("sub/bad\xff name.txt").size())
                                        + "},\"recursive\",[\"nothing\"],[\"file\",\"symlink\",\"other\",\"file\",\"folder\"]]\n"));

        // The indexes used from here on follow from sorting by name: 0 the bad name, 1 link, 2
        // pipe, 3 the quoted name, 4 sub.
        const QJsonArray items = QJsonDocument::fromJson(json.out).object().value(u"items"_s).toArray();
        // Alphabetical: the whole listing, not folder by folder.
        const QJsonObject link = items.at(1).toObject();
        QCOMPARE(link.value(u"target"_s).toString(), u"sub/bad\uFFFD name.txt"_s);
        QCOMPARE(QByteArray::fromBase64(link.value(u"target_base64"_s).toString().toLatin1()),
                 QByteArray("sub/bad\xff name.txt"));
        // The base64 form appears just where the plain string had to lose bytes: this link's
        // target has one, its name does not.
        QVERIFY(!link.contains(u"name_base64"_s));
        const QJsonObject quoted = items.at(3).toObject();
        QCOMPARE(quoted.value(u"name"_s).toString(), u"quote\"and\\back\tslash"_s);
        const QJsonObject sub = items.at(4).toObject();
        QCOMPARE(sub.value(u"modified"_s).toString(), u"2023-11-14T22:13:20+00:00"_s);
        // Local time with its offset, on either side of UTC and off the hour.
        for (const auto &[zone, stamp] : {std::pair{u"IST-5:30"_s, u"2023-11-15T03:43:20+05:30"_s},
                                          std::pair{u"BRT+3"_s, u"2023-11-14T19:13:20-03:00"_s}}) {
            // Calls run() directly because list() has no way to pass a zone. From 22:13:20 UTC,
            // adding 5:30 crosses midnight to 03:43:20 on the 15th, and taking 3 hours gives
            // 19:13:20 on the 14th.
            const Run zoned = run(QStringLiteral(QUARVO_LIST_PATH),
                                  {u"--format=json"_s, u"--search=sub"_s, u"--item-type=foldersOnly"_s,
                                   QFile::decodeName(folder)}, {}, zone);
            const QJsonObject item = QJsonDocument::fromJson(zoned.out).object().value(u"items"_s).toArray().at(0).toObject();
            QCOMPARE(item.value(u"modified"_s).toString(), stamp);
        }
        QCOMPARE(sub.value(u"totals"_s).toObject(),
                 (QJsonObject{{u"files"_s, 1}, {u"folders"_s, 0}, {u"bytes"_s, 5}}));
        QVERIFY(!sub.contains(u"size"_s));
        const QJsonObject bad = items.at(0).toObject();
        QCOMPARE(bad.value(u"name"_s).toString(), u"bad\uFFFD name.txt"_s);
        QCOMPARE(QByteArray::fromBase64(bad.value(u"name_base64"_s).toString().toLatin1()), QByteArray("bad\xff name.txt"));
        QCOMPARE(QByteArray::fromBase64(bad.value(u"path_base64"_s).toString().toLatin1()),
                 QByteArray("sub/bad\xff name.txt"));
        QCOMPARE(bad.value(u"size"_s).toInt(), 5);
        // The fallback of true makes a missing or non-boolean value fail instead of passing as
        // false.
        QCOMPARE(bad.value(u"hidden"_s).toBool(true), false);
    }

    void markdownEscapesWhatMarkdownReads()
    {
        const QByteArray folder = QFile::encodeName(m_dir.path()) + "/md|*";
        QVERIFY(makeFolder(folder));
        const QByteArrayList names{"a|b.txt", "back\\slash_1.md", "<b>&amp;", "line\nfeed", "`code`"};
        for (const QByteArray &name : names) {
            QVERIFY(writeFile(folder + '/' + name, "xy"));
            QVERIFY(setTime(folder + '/' + name, 1700000000));
        }
        const Run md = list({u"--format=markdown"_s, u"--sort=alphabetical"_s, QFile::decodeName(folder)});
        QCOMPARE(md.exitCode, 0);
        // The path runs through the temporary folder, whose name may contain an underscore, so
        // that is escaped too although "md|*" has none.
        const QByteArray escapedFolder =
            QByteArray(folder).replace("|", "\\|").replace("*", "\\*").replace("_", "\\_");
        // A real line feed would end the table row, so the name shows the picture U+240A instead.
        // The literals are split after \x8A because the letters of "feed" are hex digits and would
        // be read as part of the escape.
        QCOMPARE(md.out, "# md\\|\\*\n\n" + escapedFolder + " \xE2\x80\x94 0 folders, 5 files, 10 bytes\n\n"
                 "| Name | Type | Extension | Size | Modified | Path |\n"
                 "| --- | --- | --- | ---: | --- | --- |\n"
                 "| \\<b\\>\\&amp; | File |  | 2 bytes | 14 Nov 2023 22:13:20 | \\<b\\>\\&amp; |\n"
                 "| \\`code\\` | File |  | 2 bytes | 14 Nov 2023 22:13:20 | \\`code\\` |\n"
                 "| a\\|b.txt | File | txt | 2 bytes | 14 Nov 2023 22:13:20 | a\\|b.txt |\n"
                 "| back\\\\slash\\_1.md | File | md | 2 bytes | 14 Nov 2023 22:13:20 | back\\\\slash\\_1.md |\n"
                 "| line\xE2\x90\x8A""feed | File |  | 2 bytes | 14 Nov 2023 22:13:20 | line\xE2\x90\x8A""feed |\n");

        // In a fenced block nothing is escaped, and the fence outlasts the
        // backticks of any name.
        const Run tree = list({u"--format=markdown"_s, u"--tree"_s, u"--sort=alphabetical"_s,
                               u"--search=code"_s, QFile::decodeName(folder)});
        // The longest run of backticks here is one, so the usual fence of three is enough. The
        // root line keeps its "|" and "*" unescaped.
        QVERIFY2(tree.out.endsWith("\n\n```\n" + folder + "\n\xE2\x94\x94\xE2\x94\x80\xE2\x94\x80 `code`\n```\n"),
                 tree.out.constData());
    }

    // A link deeper than PATH_MAX: its target is read all the same.
    void jsonTargetOfADeepLink()
    {
        const QByteArray folder = QFile::encodeName(m_dir.path()) + "/deep";
        QVERIFY(makeFolder(folder));
        const QByteArray name(200, 'd');
        // The folders are made one level at a time from an open descriptor, because a path this
        // long cannot be handed to the kernel in one call. 25 names of 200 bytes with their
        // separators come to 5024, past the 4096 of PATH_MAX on Linux.
        int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 0; level < 25 && fd >= 0; ++level) {
            QCOMPARE(::mkdirat(fd, name.constData(), 0755), 0);
            const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            // The parent is closed once its child is open, so the depth costs no descriptors. A
            // failed open leaves -1 here, which ends the loop and fails the check after it.
            fd = next;
        }
        QVERIFY(fd >= 0);
        // The target does not exist: the listing has to read the link's text, not follow it.
        QCOMPARE(::symlinkat("../target", fd, "link"), 0);
        ::close(fd);
        const Run json = list({u"--format=json"_s, u"--depth=recursive"_s, u"--search=link"_s, QFile::decodeName(folder)});
        QCOMPARE(json.exitCode, 0);
        const QJsonArray items = QJsonDocument::fromJson(json.out).object().value(u"items"_s).toArray();
        QCOMPARE(items.size(), 1);
        // Makes sure the case is still the one meant, should the depth or the name length be
        // changed.
        QVERIFY(items.at(0).toObject().value(u"path"_s).toString().size() > PATH_MAX);
        QCOMPARE(items.at(0).toObject().value(u"target"_s), QJsonValue(u"../target"_s));
    }

    // Names that try to draw entries of their own, close the fenced block,
    // or become links or markup once the Markdown is rendered.
    void hostileNamesStayText()
    {
        const QByteArray folder = QFile::encodeName(m_dir.path()) + "/x\n```\n<img src=x onerror=alert(1)>";
        QVERIFY(makeFolder(folder));
        // In turn: a forged tree line, a web address and two mail-like names that a Markdown
        // renderer may turn into links, a name with "@" but nothing before it, a run of backticks
        // longer than the folder's, and terminal control bytes.
        const QByteArrayList names{"evil\n\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80 fake-entry.txt", // "├── "
                                   "www.evil.example", "user@evil.example", "icon@2x.png", "@types",
                                   "tick````tock", "esc\x1b[2J\r\x7f"};
        for (const QByteArray &name : names)
            QVERIFY(writeFile(folder + '/' + name, ""));
        const QString cmark = tool(u"cmark-gfm"_s);
        QVERIFY(!cmark.isEmpty());
        const QStringList args{u"--sort=alphabetical"_s, QFile::decodeName(folder)};

        // One line per entry, each a picture of what it holds.
        const Run tree = list(QStringList(args) << u"--format=tree"_s);
        QCOMPARE(tree.exitCode, 0);
        const QByteArrayList lines = tree.out.split('\n');
        // The root, 7 entries, then the blank line, the counts and the empty piece after the last
        // line end: 11 pieces. A line feed let through from a name would add one.
        QCOMPARE(lines.size(), 1 + names.size() + 3);
        QCOMPARE(lines.at(0), QByteArray(folder).replace('\n', "\xE2\x90\x8A"));
        QVERIFY(lines.contains("\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80 evil\xE2\x90\x8A\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80 fake-entry.txt"));
        QVERIFY(lines.contains("\xE2\x94\x94\xE2\x94\x80\xE2\x94\x80 www.evil.example"));
        // Escape, carriage return and delete each become their picture character, so "[2J" is left
        // as plain text and cannot clear a terminal.
        QVERIFY(lines.contains("\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80 esc\xE2\x90\x9B[2J\xE2\x90\x8D\xE2\x90\xA1"));
        QCOMPARE(lines.at(lines.size() - 2), "0 folders, 7 files");

        // Rendered, both forms keep every name as text: no link, no element
        // beyond what the form itself makes, and one fenced block holding the
        // whole tree.
        const Run table = list(QStringList(args) << u"--format=markdown"_s);
        QVERIFY(table.out.contains("| www\\.evil.example |"));
        QVERIFY(table.out.contains("| user@&#x2060;evil.example |"));
        QVERIFY(table.out.contains("| @types |"));
        const Run fenced = list(QStringList(args) << u"--format=markdown"_s << u"--tree"_s);
        // The folder's name has a run of three backticks and a file's a run of four, so the fence
        // needs five.
        QVERIFY(fenced.out.contains("\n`````\n"));
        // The table joins an address to its "@" with an invisible word joiner.
        const QByteArrayList addresses[] = {{"user@\xE2\x81\xA0" "evil.example", "icon@\xE2\x81\xA0" "2x.png"},
                                            {"user@evil.example", "icon@2x.png"}};
        for (int form = 0; form < 2; ++form) {
            const Run &md = form == 0 ? table : fenced;
            QCOMPARE(md.exitCode, 0);
            // Both extensions are switched on because plain CommonMark neither links bare
            // addresses nor knows tables; without them the check for links would prove little.
            const Run html = run(cmark, {u"--extension"_s, u"autolink"_s, u"--extension"_s, u"table"_s}, md.out);
            QCOMPARE(html.exitCode, 0);
            // By default cmark-gfm replaces raw HTML with a comment that says so. Finding those
            // words would mean a name had been taken for markup, even though no <img> came out.
            QVERIFY2(!html.out.contains("<a ") && !html.out.contains("<img") && !html.out.contains("raw HTML"),
                     html.out.constData());
            for (const QByteArray &shown : QByteArrayList{"www.evil.example", "@types", "tick````tock",
                                                          "&lt;img src=x onerror=alert(1)&gt;"} + addresses[form])
                QVERIFY2(html.out.contains(shown), shown.constData());
        }
        // Fenced blocks are part of CommonMark itself, so no extension is needed. A fence closed
        // early by a name would leave text after the block, and the output would then not end with
        // it.
        const Run html = run(cmark, {}, fenced.out);
        QCOMPARE(html.out.count("<pre>"), 1);
        QVERIFY(html.out.contains("fake-entry.txt\n"));
        QVERIFY(html.out.endsWith("</code></pre>\n"));
    }
};

QTEST_GUILESS_MAIN(TestFormats)
#include "tst_formats.moc"
