/*
 * Runs the built quarvo-list program as a separate process and checks its output, messages, exit
 * status and saved files. runList captures the streams apart, runListUnprivileged gives up root so
 * that file modes count, and runOnTerminal gives the program a pseudo-terminal, where it colours
 * and escapes names. initTestCase builds a folder from the entries() table, which many tests list
 * through m_root; tests that need odd names, modes or links make folders of their own. The
 * environment is shared by all tests and inherited by the program, so a test that changes it has
 * to put it back.
 */
#include "ScannedItem.h"

#include "Fixture.h"
#include "Process.h"
#include "../common/Unprivileged.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QTest>

#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>

#include <vector>

using namespace Qt::StringLiterals;
using namespace fixture;

namespace {

// The program can be replaced by a shell, setpriv or unshare, which then starts quarvo-list from
// its own arguments. A working directory is given where the default FOLDER is tested.
Run runList(const QStringList &args, const QString &program = QStringLiteral(QUARVO_LIST_PATH),
            const QString &workingDirectory = {})
{
    return runProcess(program, args, {}, {}, workingDirectory);
}

// quarvo-list run as an ordinary user: as nobody when the tests run as root,
// from a copy nobody may run.
Run runListUnprivileged(const QStringList &args)
{
    // Root may read a folder whatever its mode, so the permission tests would see no error if they
    // ran as root.
    if (!runningAsRoot())
        return runList(args);
    // A QTemporaryDir deletes its folder when it is destroyed, so this one has to live until the
    // run below has returned.
    QTemporaryDir holder;
    const QString program = unprivileged::runnableCopy(QStringLiteral(QUARVO_LIST_PATH), holder);
    if (program.isEmpty())
        return {};
    // setpriv is the program started here; quarvo-list and its arguments are part of the list
    // asNobody makes.
    return runList(unprivileged::asNobody(program, args), u"setpriv"_s);
}

// quarvo-list's standard output and error as a terminal shows them: run on
// a pseudo-terminal in raw mode, so the bytes arrive as written.
QByteArray runOnTerminal(const QStringList &args)
{
    // storage owns the bytes argv points into. It is filled completely before any pointer is taken
    // and must not change until execv has run.
    std::vector<QByteArray> storage{QByteArray(QUARVO_LIST_PATH)};
    for (const QString &arg : args)
        storage.push_back(QFile::encodeName(arg));
    std::vector<char *> argv;
    for (QByteArray &arg : storage)
        argv.push_back(arg.data());
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);

    // Raw mode switches off output processing. Without it the terminal would turn each line feed
    // into carriage return and line feed, and the exact comparisons in the tests would fail.
    termios raw{};
    ::cfmakeraw(&raw);
    int master = -1;
    // forkpty makes the terminal the child's standard input, output and error, so both output
    // streams arrive mixed through master.
    const pid_t pid = ::forkpty(&master, nullptr, &raw, nullptr);
    if (pid < 0)
        return "<forkpty failed>";
    // Everything the child needs was built before the fork. If execv fails, _exit ends the child
    // without running the test program's exit handlers or flushing its copied buffers.
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    QByteArray out;
    char buffer[4096];
    // The output is drained before waitpid: a child with more to write than the terminal holds
    // would block, and waiting for it first would never end. A read interrupted by a signal is
    // tried again.
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0)
            out.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break; // EIO once the child has closed its side
    }
    ::close(master);
    // The status is collected only so that the child does not stay behind as a zombie. Callers get
    // the text alone and use runList where the exit status matters.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return out;
}

// A folder every user may enter, for fixtures an ordinary user reads.
bool openToAll(const QTemporaryDir &dir)
{
    // QTemporaryDir makes its folder for the owner alone. With 0755 another user can enter and
    // list it, but not write in it.
    return dir.isValid() && ::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0;
}

// One entry of the hand-made fixture.
struct Entry
{
    QByteArray name;
    bool folder;
    QByteArray contents;
    qint64 seconds; // modification time
};

// One static list is returned by reference, so begin() and end() from separate calls belong
// together. Sizes and times are chosen to give each sort order a different result, with a tie at
// 10 bytes between alpha.txt and file2.txt.
const QList<Entry> &entries()
{
    static const QList<Entry> list{
        {"alpha.txt", false, "0123456789", 1700000100},
        {"Beta.md", false, "01234567890123456789", 1700000300},
        {"file2.txt", false, "0123456789", 1700000200},
        {"File10.txt", false, "01234", 1700000400},
        {"zeta", true, {}, 1700000250},
        {"node_modules", true, {}, 1700000050},
        {".hidden", false, "h", 1700000500},
    };
    return list;
}

// Fields are quoted whether they need it or not, and an inner quote is doubled: a"b becomes
// "a""b", and an empty field becomes "".
QString csvField(const QString &text)
{
    QString quoted = text;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

} // namespace

// The tests share m_dir for their output files and extra folders, under names that do not clash.
// These are put beside the fixture folder and not in it, so listings of m_root stay the same from
// test to test.
class TestQuarvoList : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_root; // the fixture folder, links resolved

    // Rebuilds the record a scan would make of the entry without touching the disk. A leading dot
    // makes it hidden, and a folder gets size 0 because its contents are empty.
    ScannedItem record(const Entry &entry) const
    {
        return ScannedItem::fromScan(QFile::encodeName(m_root) + '/' + entry.name,
                                     QFile::encodeName(m_root), entry.folder,
                                     entry.name.startsWith('.'), entry.contents.size(),
                                     FileTime{entry.seconds, 0});
    }

    // Writes the CSV text expected for these names, in the order given. The caller decides the
    // order; this method sorts and filters nothing.
    QByteArray expectedCsv(const QByteArrayList &names, AppLanguage lang) const
    {
        const bool en = lang == AppLanguage::en;
        QStringList lines;
        lines << (en ? u"\"Name\",\"Type\",\"Extension\",\"Size (bytes)\",\"Size\",\"Modified\",\"Full Path\""_s
                     : u"\"Имя\",\"Тип\",\"Расширение\",\"Размер (байт)\",\"Размер\",\"Дата изменения\",\"Полный путь\""_s);
        for (const QByteArray &name : names) {
            // Each name must be in entries(), because the iterator found here is dereferenced at
            // once.
            const auto it = std::find_if(entries().begin(), entries().end(),
                                         [&](const Entry &e) { return e.name == name; });
            // Size and date texts come from ScannedItem, so the comparison covers the columns,
            // their order and their quoting, not how those texts are formed.
            const ScannedItem item = record(*it);
            const QString type = item.isDirectory() ? (en ? u"Folder"_s : u"Папка"_s)
                                                    : (en ? u"File"_s : u"Файл"_s);
            // A folder has an empty byte count, not 0. The file alpha.txt has "10" in that column.
            lines << QStringList{csvField(item.name()), csvField(type),
                                 csvField(item.fileExtension()),
                                 csvField(item.isDirectory() ? QString() : QString::number(item.size())),
                                 csvField(item.formattedSize()), csvField(item.formattedDate()),
                                 csvField(item.fullPath())}
                         .join(u',');
        }
        // The text starts with U+FEFF, which is EF BB BF in UTF-8. Lines are joined by CR LF with
        // none after the last, so a header and six entries hold six line ends.
        return (QChar(0xFEFF) + lines.join(u"\r\n"_s)).toUtf8();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QFileInfo::exists(QStringLiteral(QUARVO_LIST_PATH)));
        // Full paths are printed with links resolved. The temporary folder may itself be reached
        // through a link, so the expected root is resolved as well.
        m_root = QFileInfo(m_dir.path()).canonicalFilePath() + u"/fixture"_s;
        const QByteArray root = QFile::encodeName(m_root);
        QVERIFY(makeFolder(root));
        for (const Entry &entry : entries()) {
            const QByteArray path = root + '/' + entry.name;
            QVERIFY(entry.folder ? makeFolder(path) : writeFile(path, entry.contents));
        }
        // These two lie one level down, so a plain listing leaves them out and a recursive one
        // shows them.
        QVERIFY(writeFile(root + "/zeta/inner.csv", "abc"));
        QVERIFY(makeFolder(root + "/node_modules/pkg"));
        // Times are set last, because making inner.csv and pkg changed the modification times of
        // zeta and node_modules, which the order by date depends on.
        for (const Entry &entry : entries())
            QVERIFY(setTime(root + '/' + entry.name, entry.seconds));
        // Colours only where a test asks for them.
        qputenv("NO_COLOR", "1");
    }

    // QTemporaryDir cannot see names that are not UTF-8.
    void cleanupTestCase() { QVERIFY(removeContents(QFile::encodeName(m_dir.path()))); }

    // Four orders, two formats and two languages give 16 rows, named like "size csv RU".
    void listingInEveryOrderFormatAndLanguage_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QByteArrayList>("names");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("lang");

        // Names compare without case and with digits as numbers, so file2 comes before File10. By
        // size, folders lead, then 20 bytes, the two files of 10 in name order, then 5. By date
        // the newest leads: File10.txt ends in 400, Beta.md in 300, zeta in 250. The entry .hidden
        // is missing because hidden names are left out by default.
        const QList<std::pair<QString, QByteArrayList>> orders{
            {u"foldersFirst"_s, {"node_modules", "zeta", "alpha.txt", "Beta.md", "file2.txt", "File10.txt"}},
            {u"alphabetical"_s, {"alpha.txt", "Beta.md", "file2.txt", "File10.txt", "node_modules", "zeta"}},
            {u"size"_s, {"node_modules", "zeta", "Beta.md", "alpha.txt", "file2.txt", "File10.txt"}},
            {u"date"_s, {"File10.txt", "Beta.md", "zeta", "file2.txt", "alpha.txt", "node_modules"}},
        };
        for (const auto &[sort, names] : orders) {
            for (const QString &format : {u"txt"_s, u"csv"_s}) {
                for (const QString &lang : {u"EN"_s, u"RU"_s}) {
                    const QByteArray row = (sort + u' ' + format + u' ' + lang).toUtf8();
                    QTest::newRow(row.constData()) << sort << names << format << lang;
                }
            }
        }
    }

    void listingInEveryOrderFormatAndLanguage()
    {
        QFETCH(QString, sort);
        QFETCH(QByteArrayList, names);
        QFETCH(QString, format);
        QFETCH(QString, lang);

        // Plain text ends with a line feed on standard output, while CSV gets nothing added. The
        // language changes the CSV header and type names but not the text listing.
        const QByteArray expected = format == u"txt"_s
            ? names.join('\n') + '\n'
            : expectedCsv(names, lang == u"EN"_s ? AppLanguage::en : AppLanguage::ru);
        // Options are given both as two arguments and joined by an equals sign, so each row passes
        // through both ways of reading a value.
        const QStringList args{u"--sort"_s, sort, u"--format="_s + format, u"--lang"_s, lang, m_root};
        const Run run = runList(args);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, expected);

        // The export file holds the listing without the line feed added for
        // line tools.
        const QString output = m_dir.filePath(u"export."_s + format);
        // --output follows the folder here, so this also shows that options may come after FOLDER.
        const Run saved = runList(QStringList(args) << u"--output"_s << output);
        QCOMPARE(saved.exitCode, 0);
        QVERIFY(saved.out.isEmpty());
        QFile file(output);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // For text the saved file is one byte shorter than standard output, the final line feed;
        // for CSV the two are the same.
        QCOMPARE(file.readAll(), format == u"txt"_s ? expected.chopped(1) : expected);
    }

    // Rows that give no --sort expect the foldersFirst order. An expected line that begins with a
    // slash is short for a path below m_root.
    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArrayList>("lines"); // before the folder path is put in front of "/"

        // inner.csv is sorted by its name among the files of the folder above, not grouped under
        // zeta.
        QTest::newRow("recursive files")
            << QStringList{u"--depth=recursive"_s, u"--item-type"_s, u"filesOnly"_s, u"--sort"_s, u"alphabetical"_s}
            << QByteArrayList{"alpha.txt", "Beta.md", "file2.txt", "File10.txt", "inner.csv"};
        QTest::newRow("recursive folders, full paths")
            << QStringList{u"--depth"_s, u"recursive"_s, u"--item-type"_s, u"foldersOnly"_s, u"--path-mode"_s, u"fullPath"_s}
            << QByteArrayList{"/node_modules", "/node_modules/pkg", "/zeta"};
        QTest::newRow("depth limit: own entries only")
            << QStringList{u"--max-depth"_s, u"1"_s, u"--item-type"_s, u"filesOnly"_s, u"--sort"_s, u"alphabetical"_s}
            << QByteArrayList{"alpha.txt", "Beta.md", "file2.txt", "File10.txt"};
        // Depth 2 reaches zeta/inner.csv, which is two levels below the root. The --depth=shallow
        // that comes later does not cancel the limit.
        QTest::newRow("depth limit: recursive without --depth")
            << QStringList{u"--max-depth=2"_s, u"--item-type=filesOnly"_s, u"--sort=alphabetical"_s, u"--depth=shallow"_s}
            << QByteArrayList{"alpha.txt", "Beta.md", "file2.txt", "File10.txt", "inner.csv"};
        QTest::newRow("hidden only")
            << QStringList{u"--visibility"_s, u"hiddenOnly"_s} << QByteArrayList{".hidden"};
        QTest::newRow("without extension, full path")
            << QStringList{u"--extension-mode"_s, u"withoutExt"_s, u"--path-mode"_s, u"fullPath"_s, u"--item-type"_s, u"filesOnly"_s}
            << QByteArrayList{"/alpha", "/Beta", "/file2", "/File10"};
        // The built-in rules drop node_modules, which leaves zeta as the only visible folder.
        QTest::newRow("built-in rules")
            << QStringList{u"--enable-builtin"_s, u"--item-type=foldersOnly"_s} << QByteArrayList{"zeta"};
        // The first value splits at the semicolon and loses the blank, giving *.txt and zeta. With
        // node_modules from the second option, Beta.md is all that remains.
        QTest::newRow("excludes split and repeated, after the built-in switch")
            << QStringList{u"--exclude"_s, u"*.txt; zeta"_s, u"--exclude=node_modules"_s, u"--enable-builtin"_s}
            << QByteArrayList{"Beta.md"};
        // The blanks around the search text are dropped and case is ignored, so FILE finds both
        // file2.txt and File10.txt.
        QTest::newRow("search ignores case")
            << QStringList{u"--search"_s, u" FILE "_s} << QByteArrayList{"file2.txt", "File10.txt"};
        QTest::newRow("nothing left") << QStringList{u"--search"_s, u"no match"_s} << QByteArrayList{};
    }

    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArrayList, lines);
        // A line such as /zeta becomes m_root followed by /zeta; lines that are bare names stay as
        // they are.
        for (QByteArray &line : lines) {
            if (line.startsWith('/'))
                line.prepend(QFile::encodeName(m_root));
        }
        const Run run = runList(QStringList(args) << m_root);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        // An empty listing prints nothing at all, not a lone line feed.
        QCOMPARE(run.out, lines.isEmpty() ? QByteArray() : lines.join('\n') + '\n');
    }

    void folderIsReadLikeThePathField()
    {
        // Quotes and white space as pasted, ".." and a link resolved.
        QVERIFY(makeLink(QFile::encodeName(m_root), QFile::encodeName(m_dir.filePath(u"link"_s))));
        // Once the blanks and quotes are gone, link leads to the fixture, and zeta/.. goes down
        // one folder and back up, so the folder meant is m_root.
        const QString typed = u" '"_s + m_dir.filePath(u"link/zeta/.."_s) + u"'\n"_s;
        const Run run = runList({u"--path-mode"_s, u"fullPath"_s, u"--item-type"_s, u"foldersOnly"_s, typed});
        QCOMPARE(run.exitCode, 0);
        // The paths printed start with the resolved root, not with the link that was typed.
        QCOMPARE(run.out, QFile::encodeName(m_root) + "/node_modules\n" + QFile::encodeName(m_root) + "/zeta\n");
    }

    void folderNameThatIsNotUtf8()
    {
        // The name's bytes must reach the file system as they are: built by
        // the shell, since QProcess passes arguments as UTF-8.
        const QByteArray folder = QFile::encodeName(m_dir.path()) + "/bad\xff";
        QVERIFY(makeFolder(folder));
        QVERIFY(writeFile(folder + "/inside.txt", ""));
        // Inside the script $0 is the program and $1 the temporary folder; printf turns the octal
        // \377 into the byte FF. exec replaces the shell, so the exit status read below is that of
        // quarvo-list.
        const Run run = runList({u"-c"_s, u"exec \"$0\" \"$(printf '%s/bad\\377' \"$1\")\""_s,
                                 QStringLiteral(QUARVO_LIST_PATH), m_dir.path()},
                                u"/bin/sh"_s);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray("inside.txt\n"));
    }

    // A pattern holding "/" can never match a name: said once per pattern,
    // in the --lang language, and the listing and exit status are as they
    // would be without it.
    void patternWithSlashWarnsOnce()
    {
        const QStringList args{u"--exclude"_s, u"docs/*.pdf"_s, u"--exclude"_s, u"DOCS/*.pdf; *.txt; a/b"_s,
                               u"--item-type=filesOnly"_s, m_root};
        const Run en = runList(args);
        QCOMPARE(en.exitCode, 0);
        QCOMPARE(en.out, QByteArray("Beta.md\n"));
        QCOMPARE(en.err, QByteArray("quarvo-list: pattern 'docs/*.pdf' contains '/' and matches nothing; patterns match names\n"
                                    "quarvo-list: pattern 'a/b' contains '/' and matches nothing; patterns match names\n"));
        // The option goes in front this time, and the warnings, which concern other options, still
        // use its language.
        const Run ru = runList(QStringList{u"--lang=RU"_s} + args);
        QCOMPARE(ru.exitCode, 0);
        QVERIFY2(ru.err.startsWith("quarvo-list: шаблон 'docs/*.pdf' содержит '/' и ни с чем не совпадает; шаблоны "
                                   "сравниваются с именами\n"), ru.err.constData());
    }

    // The short forms scripts and fingers know from tree, fd and find give
    // what their long forms give, alone or combined, and FOLDER defaults to
    // the current folder.
    void shortFormsAreTheLongOnes_data()
    {
        QTest::addColumn<QStringList>("shortForm");
        QTest::addColumn<QStringList>("longForm");
        const QString rec = u"--depth=recursive"_s;
        QTest::newRow("-r") << QStringList{u"-r"_s} << QStringList{rec};
        QTest::newRow("-a") << QStringList{u"-a"_s} << QStringList{u"--visibility"_s, u"all"_s};
        QTest::newRow("-ra") << QStringList{u"-ra"_s} << QStringList{rec, u"--visibility=all"_s};
        QTest::newRow("-L 1") << QStringList{u"-L"_s, u"1"_s} << QStringList{u"--max-depth"_s, u"1"_s};
        // An option that takes a value uses up the rest of its group, so -aL2 reads as -a and -L
        // 2.
        QTest::newRow("-aL2") << QStringList{u"-aL2"_s} << QStringList{u"--visibility=all"_s, u"--max-depth=2"_s};
        QTest::newRow("-t f") << QStringList{u"-r"_s, u"-t"_s, u"f"_s} << QStringList{rec, u"--item-type=filesOnly"_s};
        // By the same rule this is -r and -t d, with d as the value and not as one more option.
        QTest::newRow("-rtd") << QStringList{u"-rtd"_s} << QStringList{rec, u"--item-type=foldersOnly"_s};
        QTest::newRow("-E") << QStringList{u"-rE"_s, u"*.txt;zeta"_s} << QStringList{rec, u"--exclude=*.txt;zeta"_s};
        // Exclusions add up over both spellings, in contrast to the next row, where a later
        // --item-type or -t replaces the earlier one.
        QTest::newRow("-E and --exclude") << QStringList{u"-E"_s, u"*.md"_s, u"--exclude"_s, u"*.txt"_s, u"-E"_s, u"zeta"_s}
                                          << QStringList{u"--exclude=*.md,*.txt,zeta"_s};
        QTest::newRow("last one wins") << QStringList{u"-t"_s, u"d"_s, u"--item-type=all"_s, u"-t"_s, u"f"_s}
                                       << QStringList{u"--item-type=filesOnly"_s};
        QTest::newRow("--recursive, --all, --type")
            << QStringList{u"--recursive"_s, u"--all"_s, u"--type=f"_s}
            << QStringList{rec, u"--visibility=all"_s, u"--item-type=filesOnly"_s};
    }

    void shortFormsAreTheLongOnes()
    {
        QFETCH(QStringList, shortForm);
        QFETCH(QStringList, longForm);
        const Run longRun = runList(QStringList(longForm) << m_root);
        QCOMPARE(longRun.exitCode, 0);
        // Both runs failing alike would make the comparison below pass, so the long form must
        // first have listed something.
        QVERIFY(!longRun.out.isEmpty());
        const Run shortRun = runList(QStringList(shortForm) << m_root);
        QCOMPARE(shortRun.err, QByteArray());
        QCOMPARE(shortRun.out, longRun.out);
        // Without FOLDER, the current one.
        const Run here = runList(shortForm, QStringLiteral(QUARVO_LIST_PATH), m_root);
        QCOMPARE(here.exitCode, 0);
        QCOMPARE(here.out, longRun.out);
        // -o is --output.
        const QString file = m_dir.filePath(u"short.txt"_s);
        // Each row writes to the same short.txt, so a run also has to replace what the row before
        // left there.
        QCOMPARE(runList(QStringList(shortForm) << u"-o"_s << file << m_root).exitCode, 0);
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The saved file lacks the line feed that ends standard output, so it is added back before
        // comparing.
        QCOMPARE(saved.readAll() + '\n', longRun.out);
    }

    // Paths below FOLDER, the form scripts want; the window has no such mode.
    void relativePaths()
    {
        // The group -rt followed by f means -r and -t f, so the listing holds files alone, from
        // all levels.
        const QStringList args{u"-rt"_s, u"f"_s, u"--sort=alphabetical"_s, u"--path-mode"_s, u"relativePath"_s, m_root};
        const Run run = runList(args);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray("alpha.txt\nBeta.md\nfile2.txt\nFile10.txt\nzeta/inner.csv\n"));
        // The extension goes from the last part of the path and the folder in front stays:
        // zeta/inner.csv becomes zeta/inner.
        const Run bare = runList(QStringList(args) << u"--extension-mode=withoutExt"_s);
        QCOMPARE(bare.out, QByteArray("alpha\nBeta\nfile2\nFile10\nzeta/inner\n"));
    }

    // A NUL after each entry, so that xargs -0 gets every name whole, line
    // feeds and all; a file written with -o ends its last entry the same way.
    void print0KeepsNamesWhole()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray root = QFile::encodeName(dir.path());
        // A line feed, outer blanks and quotes are what line-based reading or a plain xargs would
        // split, trim or interpret.
        const QByteArrayList names{"a\nb.txt", " c ", "d'e\"f"};
        for (const QByteArray &name : names)
            QVERIFY(writeFile(root + '/' + name, ""));
        const QStringList args{u"-0"_s, u"--sort=alphabetical"_s, dir.path()};
        const Run run = runList(args);
        QCOMPARE(run.exitCode, 0);
        // The length is given because the text holds NUL bytes, and without it the array would end
        // at the first. The entries take 4, 8 and 6 bytes with their NULs, 18 in all.
        QCOMPARE(run.out, QByteArray(" c \0a\nb.txt\0d'e\"f\0", 18));
        // With -n1 printf runs once for each name and puts it in brackets, so a name split in two
        // or joined to the next would show.
        const Run xargs = runList({u"-c"_s, u"\"$0\" -0 \"$1\" | xargs -0 -n1 printf '[%s]'"_s,
                                   QStringLiteral(QUARVO_LIST_PATH), dir.path()},
                                  u"/bin/sh"_s);
        QCOMPARE(xargs.out, QByteArray("[ c ][a\nb.txt][d'e\"f]"));
        const QString file = m_dir.filePath(u"nul.txt"_s);
        QCOMPARE(runList(QStringList(args) << u"-o"_s << file).exitCode, 0);
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Unlike the line feed of a plain text listing, the last NUL is kept in the file, so file
        // and standard output are equal.
        QCOMPARE(saved.readAll(), run.out);
    }

    // A reader that stops early (`| head`) ends quarvo-list as it ends
    // find: by SIGPIPE, status 141 under pipefail, without a message.
    void closedPipeEndsBySigpipe()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray root = QFile::encodeName(dir.path());
        // Far more than a pipe holds, so the writer is still writing when
        // the reader goes.
        const QByteArray stem(120, 'n');
        for (int i = 0; i < 4000; ++i)
            QVERIFY(writeFile(root + '/' + stem + QByteArray::number(i), ""));
        // pipefail is the reason for bash: without it the status would be that of head, which
        // succeeds. 141 is 128 plus 13, the number of SIGPIPE.
        const Run run = runList({u"-o"_s, u"pipefail"_s, u"-c"_s,
                                 u"\"$0\" --path-mode fullPath \"$1\" | head -c 10 >/dev/null; echo \"status $?\""_s,
                                 QStringLiteral(QUARVO_LIST_PATH), dir.path()},
                                u"/bin/bash"_s);
        QCOMPARE(run.out, QByteArray("status 141\n"));
        QCOMPARE(run.err, QByteArray());
    }

    // Folders, links, executables and special files in LS_COLORS's
    // colours on a terminal, names still escaped; never in a pipe or file
    // unless asked for, never with NO_COLOR.
    void colours()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray root = QFile::encodeName(dir.path());
        QVERIFY(makeFolder(root + "/folder"));
        QVERIFY(writeFile(root + "/notes.md", ""));
        QVERIFY(writeFile(root + "/plain", ""));
        QVERIFY(writeFile(root + "/run.sh", ""));
        QVERIFY(::chmod((root + "/run.sh").constData(), 0755) == 0);
        // This name carries a colour sequence of its own, which must come out as text inside the
        // colour quarvo-list adds.
        QVERIFY(writeFile(root + "/x\x1b[31mred", ""));
        // The target plain exists beside the link while the next one, missing, does not, so
        // LS_COLORS can paint the two links by ln and by or.
        QVERIFY(makeLink("plain", root + "/link"));
        QVERIFY(makeLink("missing", root + "/orphan"));
        QVERIFY(::mkfifo((root + "/pipe").constData(), 0644) == 0);
        const QStringList args{u"--sort=alphabetical"_s, dir.path()};
        // link, orphan, notes.md and the last name take their colours from the LS_COLORS set
        // below. folder, pipe and run.sh have no entry there and show the program's defaults, and
        // plain stays unpainted.
        const QByteArray painted = "\x1b[01;34mfolder\x1b[0m\n"
                                   "\x1b[36mlink\x1b[0m\n"
                                   "\x1b[35mnotes.md\x1b[0m\n"
                                   "\x1b[31;01morphan\x1b[0m\n"
                                   "\x1b[33mpipe\x1b[0m\n"
                                   "plain\n"
                                   "\x1b[01;32mrun.sh\x1b[0m\n"
                                   "\x1b[35mx\\x1b[31mred\x1b[0m\n";
        const QByteArray plain = "folder\nlink\nnotes.md\norphan\npipe\nplain\nrun.sh\nx\\x1b[31mred\n";

        // The fi value is a control sequence and not a colour. The file plain is expected without
        // anything around it, so that value must not reach the terminal.
        qputenv("LS_COLORS", "ln=36:or=31;01:*.md=35:*red=35:fi=\x1b]0;x\x07");
        qunsetenv("NO_COLOR");
        // All runs are made before the first check. A failing check leaves the function at once,
        // and the changed environment would then leak into later tests.
        const QByteArray onTerminal = runOnTerminal(args);
        const QByteArray never = runOnTerminal(QStringList{u"--color=never"_s} + args);
        const QByteArray tree = runOnTerminal(QStringList{u"--format=tree"_s} + args);
        const Run piped = runList(args);
        const Run always = runList(QStringList{u"--color"_s, u"always"_s} + args);
        const QString file = m_dir.filePath(u"coloured.txt"_s);
        const Run saved = runList(QStringList{u"--color=always"_s, u"-o"_s, file} + args);
        // This restores the setting of initTestCase and also serves the next run, which has to
        // show that NO_COLOR wins while LS_COLORS is still set.
        qputenv("NO_COLOR", "1");
        const QByteArray noColor = runOnTerminal(args);
        qunsetenv("LS_COLORS");

        QCOMPARE(onTerminal, painted);
        QCOMPARE(never, plain);
        // The tree as tree -C paints it: the names, not the lines.
        QVERIFY2(tree.contains("\n\xe2\x94\x9c\xe2\x94\x80\xe2\x94\x80 \x1b[01;34mfolder\x1b[0m\n"), tree.constData());
        QVERIFY2(tree.contains("\x1b[35mx\\x1b[31mred\x1b[0m\n"), tree.constData());
        QCOMPARE(noColor, plain);
        // A pipe gets the real escape byte of the name, so the escaped text in plain is turned
        // back into that byte for the comparison.
        QCOMPARE(piped.out, QByteArray(plain).replace("x\\x1b", "x\x1b"));
        // --color=always paints in a pipe too, but the file written with -o, checked below, stays
        // without the colour of the folder even then.
        QVERIFY2(always.out.contains("\x1b[01;34mfolder\x1b[0m\n"), always.out.constData());
        QCOMPARE(saved.exitCode, 0);
        QFile savedFile(file);
        QVERIFY(savedFile.open(QIODevice::ReadOnly));
        QVERIFY(!savedFile.readAll().contains("\x1b[01;34m"));
    }

    // FOLDER stands for m_root and is replaced before the run. Each message is a part of the
    // expected error, so a row may leave out the rest of the line.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown option") << QStringList{u"--colour"_s, u"FOLDER"_s} << u"unknown option '--colour'"_s;
        QTest::newRow("bad value")
            << QStringList{u"--sort=name"_s, u"FOLDER"_s}
            << u"invalid value 'name' for --sort (valid: foldersFirst, alphabetical, size, date)"_s;
        // Values are matched with their case, although patterns and searches ignore it: en is
        // refused where EN is valid.
        QTest::newRow("value case matters")
            << QStringList{u"--lang"_s, u"en"_s, u"FOLDER"_s} << u"(valid: EN, RU)"_s;
        QTest::newRow("bad format")
            << QStringList{u"--format"_s, u"xml"_s, u"FOLDER"_s} << u"(valid: txt, csv, tree, json, markdown, html, pdf)"_s;
        QTest::newRow("tree without markdown")
            << QStringList{u"--tree"_s, u"--format=json"_s, u"FOLDER"_s} << u"--tree needs --format markdown or pdf"_s;
        QTest::newRow("totals of a flat listing")
            << QStringList{u"--totals"_s, u"FOLDER"_s} << u"--totals needs --format tree, json, markdown or html"_s;
        // An output file is named so that the missing --output of a pdf, an error with a row of
        // its own, cannot be the one reported.
        QTest::newRow("totals on pages")
            << QStringList{u"--totals"_s, u"--format=pdf"_s, u"--output=x.pdf"_s, u"FOLDER"_s}
            << u"--totals needs --format tree"_s;
        QTest::newRow("pages to standard output")
            << QStringList{u"--format"_s, u"pdf"_s, u"FOLDER"_s} << u"--format pdf needs --output FILE"_s;
        QTest::newRow("paper without pages")
            << QStringList{u"--page-size=A4"_s, u"--format=csv"_s, u"FOLDER"_s} << u"--page-size needs --format pdf"_s;
        QTest::newRow("landscape text")
            << QStringList{u"--landscape"_s, u"FOLDER"_s} << u"--landscape needs --format pdf"_s;
        // As with totals, --format and --output are both in order here, which leaves the paper
        // name as the one mistake.
        QTest::newRow("unknown paper")
            << QStringList{u"--page-size"_s, u"a4"_s, u"--format=pdf"_s, u"--output=x.pdf"_s, u"FOLDER"_s}
            << u"invalid value 'a4' for --page-size (valid: A4, Letter, Legal, A3, A5)"_s;
        QTest::newRow("depth limit below 1")
            << QStringList{u"--max-depth=0"_s, u"FOLDER"_s}
            << u"invalid value '0' for --max-depth (a whole number, at least 1)"_s;
        QTest::newRow("depth limit not a number") << QStringList{u"--max-depth"_s, u"two"_s, u"FOLDER"_s}
                                                  << u"invalid value 'two' for --max-depth"_s;
        // The option comes last, so nothing is left to be its value.
        QTest::newRow("value missing") << QStringList{u"FOLDER"_s, u"--depth"_s} << u"'--depth' needs a value"_s;
        QTest::newRow("two folders") << QStringList{u"FOLDER"_s, u"/tmp"_s} << u"unexpected argument '/tmp'"_s;
    }

    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        args.replaceInStrings(u"FOLDER"_s, m_root);
        const Run run = runList(args);
        // Status 2 is for a wrong call; errors while scanning or writing give 1. Nothing may reach
        // standard output, where a script could take it for a listing.
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
    }

    void notAFolder_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("file EN") << u"EN"_s << u"alpha.txt"_s << QByteArray("Specified path is not a folder: alpha.txt\n");
        // The message names the last part of the path, and the slash typed after missing is
        // dropped first.
        QTest::newRow("missing RU") << u"RU"_s << u"missing/"_s << QByteArray("Указанный путь не является папкой: missing\n");
    }

    void notAFolder()
    {
        QFETCH(QString, lang);
        QFETCH(QString, path);
        QFETCH(QByteArray, message);
        const Run run = runList({u"--lang"_s, lang, m_root + u'/' + path});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(run.err, message);
    }

    void writeErrors()
    {
        // The output path is an existing folder, so the save has to fail, and the folder must
        // still be there afterwards.
        const QString folder = m_dir.filePath(u"occupied"_s);
        QVERIFY(makeFolder(QFile::encodeName(folder)));
        Run run = runList({u"--output"_s, folder, m_root});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QByteArray("Failed to save file: Is a directory\n"));
        QVERIFY(QFileInfo(folder).isDir());

        // Here the parent folder does not exist. Only the start of the message is compared; the
        // system's reason after it is left open.
        run = runList({u"--lang=RU"_s, u"--output"_s, m_dir.filePath(u"missing/out.txt"_s), m_root});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith("Не удалось сохранить файл: "), run.err.constData());
    }

    // Another user's link planted in a shared folder is not written through.
    void plantedLinkIsRefused()
    {
        if (!runningAsRoot())
            QSKIP("only root can make a link that belongs to another user");
        const QByteArray base = QFile::encodeName(m_dir.filePath(u"planted"_s));
        // private can be entered by its owner alone, while shared gets mode 01777: open for
        // writing to all, with the sticky bit, as /tmp usually is.
        QVERIFY(makeFolder(base) && makeFolder(base + "/private") && makeFolder(base + "/shared"));
        QVERIFY(::chmod((base + "/private").constData(), 0700) == 0);
        QVERIFY(::chmod((base + "/shared").constData(), 01777) == 0);
        QVERIFY(writeFile(base + "/private/victim.conf", "secret"));
        const QByteArray link = base + "/shared/list.txt";
        QVERIFY(makeLink(base + "/private/victim.conf", link));
        // lchown changes the owner of the link itself. chown would follow it and give away
        // victim.conf instead.
        QVERIFY(::lchown(link.constData(), 65534, 65534) == 0);

        Run run = runList({u"--output"_s, QFile::decodeName(link), m_root});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, "Failed to save file: Refused to follow another user's link in a shared folder: "
                              + link + '\n');
        run = runList({u"--lang=RU"_s, u"--output"_s, QFile::decodeName(link), m_root});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromUtf8(run.err),
                 u"Не удалось сохранить файл: Отказано в переходе по ссылке другого пользователя в общей папке: "_s
                     + QFile::decodeName(link) + u'\n');
        QFile victim(QFile::decodeName(base + "/private/victim.conf"));
        QVERIFY(victim.open(QIODevice::ReadOnly));
        // The refusal has to come before anything is written, so the old contents must still be
        // there after both runs.
        QCOMPARE(victim.readAll(), QByteArray("secret"));
    }

    // A full disk is named as such, not as an unknown error. The small file
    // system is mounted in a namespace of its own, so this runs for anyone
    // whose system allows user namespaces, and always for root.
    void fullDisk()
    {
        QTemporaryDir mountPoint;
        QVERIFY(mountPoint.isValid());
        const QString unshare = QStandardPaths::findExecutable(u"unshare"_s);
        if (unshare.isEmpty())
            QSKIP("unshare (util-linux) is needed to mount a small file system");
        // In the script $0 is the mount point, $1 the program and $2 the folder. cat writes zeros
        // until the 16 KiB are used up, and exec makes the final status that of quarvo-list.
        // Status 99 marks a mount that failed.
        const QString script = u"mount -t tmpfs -o size=16k tmpfs \"$0\" || exit 99; "
                               "cat /dev/zero > \"$0/fill\" 2>/dev/null; "
                               "exec \"$1\" --output \"$0/out.txt\" \"$2\""_s;
        // Both cases share one list. Root drops the first item and runs with --mount alone;
        // another user keeps --map-root-user, which gives root rights inside a new user namespace.
        const QStringList args = {runningAsRoot() ? u"--mount"_s : u"--map-root-user"_s, u"--mount"_s,
                                  u"sh"_s, u"-c"_s, script, mountPoint.path(),
                                  QStringLiteral(QUARVO_LIST_PATH), m_root};
        const Run run = runList(runningAsRoot() ? args.mid(1) : args, unshare);
        // Status 1 alone does not tell a failed unshare from the expected save error, so the
        // prefix of the message decides.
        if (run.exitCode == 99 || (run.exitCode == 1 && run.err.startsWith("unshare:")))
            QSKIP(qPrintable(u"no small file system can be mounted here: "_s + QString::fromUtf8(run.err)));
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QByteArray("Failed to save file: No space left on device\n"));
    }

    // On a terminal, control characters in names are shown escaped; a pipe
    // or a file gets the exact bytes.
    void controlCharactersOnATerminal()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray root = QFile::encodeName(dir.path());
        // The third name holds a real backslash and the text x41, so escaping must double the
        // backslash to keep it apart from an escaped byte. U+009B is a control character of two
        // bytes in UTF-8. Its literal is split because the digits 31 would otherwise belong to the
        // \x9b escape.
        const QByteArrayList names = {"a\x1b]0;owned\x07\x1b[2J", "b\nnext", "c\\x41", "d\xc2\x9b" "31m",
                                      "e\r\x7f", "f-caf\xc3\xa9"};
        for (const QByteArray &name : names)
            QVERIFY(writeFile(root + '/' + name, ""));
        const QStringList args = {u"--sort"_s, u"alphabetical"_s, QFile::decodeName(root)};

        const QByteArray shown = runOnTerminal(args);
        // The accented letter in the last name is printable and comes through unchanged; only
        // control characters and the backslash are rewritten.
        QCOMPARE(shown, QByteArray("a\\x1b]0;owned\\x07\\x1b[2J\nb\\nnext\nc\\\\x41\nd\\xc2\\x9b31m\ne\\r\\x7f\n"
                                   "f-caf\xc3\xa9\n"));
        const QByteArray csv = runOnTerminal(QStringList{u"--format"_s, u"csv"_s} + args);
        QVERIFY2(csv.contains("\"b\\nnext\",\"File\""), csv.constData());
        QVERIFY(!csv.contains('\x1b'));
        // The shaped formats too: the tree escapes as it writes, JSON and
        // the page by their own escapes.
        for (const QString &format : {u"tree"_s, u"markdown"_s, u"json"_s, u"html"_s}) {
            // The checks look for ESC, for U+009B and for DEL. Line feeds are left out of them,
            // since the formats use those themselves.
            const QByteArray shaped = runOnTerminal(QStringList{u"--format"_s, format} + args);
            QVERIFY2(!shaped.contains('\x1b') && !shaped.contains("\xc2\x9b") && !shaped.contains('\x7f'),
                     qPrintable(format));
        }
        QVERIFY(runOnTerminal(QStringList{u"--format=tree"_s} + args).contains("\xe2\x94\x9c\xe2\x94\x80\xe2\x94\x80 b\\nnext\n"));

        const Run piped = runList(args);
        QCOMPARE(piped.exitCode, 0);
        // In a pipe each name arrives byte for byte, and the list above is already in the
        // alphabetical order asked for.
        QCOMPARE(piped.out, names.join('\n') + '\n');
    }

    // The folder's own path reaches the terminal escaped in every shaped
    // format, the page's title and headings included; a pipe gets it as it is.
    void folderPathOnATerminal()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray folder = QFile::encodeName(dir.path()) + "/t\x1b]0;owned\x07\xc2\x9b" "31m";
        QVERIFY(makeFolder(folder));
        QVERIFY(writeFile(folder + "/a.txt", ""));
        for (const QString &format : {u"tree"_s, u"markdown"_s, u"json"_s, u"html"_s}) {
            const QByteArray shown = runOnTerminal({u"--format"_s, format, QFile::decodeName(folder)});
            // The file name must be there, so that an empty or failed run does not pass the checks
            // for absent bytes that follow.
            QVERIFY2(shown.contains("a.txt"), qPrintable(format));
            QVERIFY2(!shown.contains('\x1b') && !shown.contains('\x07') && !shown.contains("\xc2\x9b"),
                     qPrintable(format));
        }
        const QByteArray page = runOnTerminal({u"--format=html"_s, QFile::decodeName(folder)});
        // The title holds just the folder's own name, with each control byte written as \x and two
        // hex digits.
        QVERIFY2(page.contains("<title>t\\x1b]0;owned\\x07\\xc2\\x9b31m</title>"), page.left(2000).constData());
        const Run piped = runList({u"--format=html"_s, QFile::decodeName(folder)});
        QCOMPARE(piped.exitCode, 0);
        QVERIFY(piped.out.contains("<title>t\x1b]0;owned\x07\xc2\x9b" "31m</title>"));
    }

    // What names an argument on standard error escapes it there too: a
    // folder name or a stray argument must not rewrite the terminal.
    void argumentsOnATerminalAreEscaped_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("message");
        // The text would set a terminal's title, from ESC ]0; up to BEL, then clear the screen
        // with ESC [2J. It ends with U+009B, which is C2 9B in UTF-8.
        const QString evil = u"x\x1b]0;owned\x07\x1b[2J\u009b"_s;
        QTest::newRow("not a folder") << QStringList{u"/nonexistent/"_s + evil}
                                      << QByteArray("Specified path is not a folder: x\\x1b]0;owned\\x07\\x1b[2J\\xc2\\x9b\n");
        QTest::newRow("second folder") << QStringList{u"FOLDER"_s, evil}
                                       << QByteArray("unexpected argument 'x\\x1b]0;owned\\x07\\x1b[2J\\xc2\\x9b'");
        // The text is put behind two dashes, so it is read as an option name and comes back in the
        // message for unknown options.
        QTest::newRow("unknown option") << QStringList{u"--"_s + evil, u"FOLDER"_s}
                                        << QByteArray("unknown option '--x\\x1b]0;owned");
        QTest::newRow("bad value") << QStringList{u"--sort"_s, evil, u"FOLDER"_s}
                                   << QByteArray("invalid value 'x\\x1b]0;owned");
    }

    void argumentsOnATerminalAreEscaped()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        args.replaceInStrings(u"FOLDER"_s, m_root);
        // Standard error goes to the same terminal as standard output here, so the message is
        // found in the one text returned.
        const QByteArray shown = runOnTerminal(args);
        QVERIFY2(shown.contains(message), shown.constData());
        QVERIFY(!shown.contains('\x1b') && !shown.contains('\x07') && !shown.contains("\xc2\x9b"));
        // A pipe still gets the argument as it was given.
        QVERIFY(runList(args).err.contains("x\x1b]0;owned\x07\x1b[2J\xc2\x9b"));
    }

    // A leading U+FEFF is a character of the value, not a byte-order mark.
    void leadingZeroWidthNoBreakSpaceIsKept()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray root = QFile::encodeName(dir.path());
        // These are the UTF-8 bytes of U+FEFF and then b. The literal is split because b is a hex
        // digit and would join the last escape.
        const QByteArray marked = "\xef\xbb\xbf" "b";
        // Not through QString::fromUtf8, which drops the mark itself.
        const QString markedText = QChar(0xFEFF) + u"b"_s;
        // This file differs from the folder below by the mark alone. If the mark were lost, the
        // search would find both and the exclusion would act on the wrong name.
        QVERIFY(writeFile(root + "/b", ""));
        QVERIFY(makeFolder(root + '/' + marked));
        QVERIFY(writeFile(root + '/' + marked + "/inside", ""));

        Run run = runList({u"--search"_s, markedText, QFile::decodeName(root)});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, marked + '\n');
        run = runList({u"--exclude"_s, markedText, QFile::decodeName(root)});
        QCOMPARE(run.out, QByteArray("b\n"));
        // The folder as typed: quotes and blanks around it go, the mark stays.
        run = runList({u" '"_s + QFile::decodeName(root) + u'/' + markedText + u"' "_s});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, QByteArray("inside\n"));
    }

    // Thousands of --exclude options are one list of patterns, in order,
    // a repeat (in any case) enabling the rule its first mention added.
    void manyExcludeOptionsAreOneList()
    {
        QStringList separate;
        QStringList parts;
        // Each pair of steps gives one number in two cases: no-match-0, NO-MATCH-0, no-match-1 and
        // so on. That is 4000 options but 2000 different patterns when case is ignored.
        for (int i = 0; i < 4000; ++i) {
            const QString pattern = i % 2 ? u"NO-MATCH-%1"_s.arg(i / 2) : u"no-match-%1"_s.arg(i / 2);
            separate << u"--exclude"_s << pattern;
            parts << pattern;
        }
        // The patterns that match something come last, so they take effect only if the whole list
        // was read. They remove the three .txt files and zeta.
        separate << u"--exclude=*.txt"_s << u"--exclude"_s << u"ZETA"_s;
        const Run many = runList(separate + QStringList{m_root});
        // The same patterns go in as one value, with both a semicolon and a comma as separators,
        // and must give the same listing.
        const Run one = runList({u"--exclude"_s, parts.join(u';') + u",*.txt;ZETA"_s, m_root});
        QCOMPARE(many.exitCode, 0);
        QCOMPARE(many.out, QByteArray("node_modules\nBeta.md\n"));
        QCOMPARE(many.out, one.out);
    }

    void scanError()
    {
        QTemporaryDir dir;
        QVERIFY(openToAll(dir));
        const QByteArray locked = QFile::encodeName(dir.filePath(u"locked"_s));
        QVERIFY(makeFolder(locked));
        QVERIFY(::chmod(locked.constData(), 0300) == 0); // searchable, not listable
        const Run run = runListUnprivileged({QFile::decodeName(locked)});
        ::chmod(locked.constData(), 0755);
        // A folder that exists but cannot be listed is a failure of the scan with status 1, not
        // the wrong call with status 2 that notAFolder expects.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, "Scan error: " + locked + ": Permission denied\n");
    }

    void unreadableEntriesOnStandardError_data()
    {
        // In the expected line %1 is a placeholder that the test replaces with the path of the
        // locked folder.
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("en") << u"EN"_s << QByteArray("quarvo-list: cannot read '%1': Permission denied\n");
        QTest::newRow("ru") << u"RU"_s
                            << QByteArray("quarvo-list: не удалось прочитать '%1': Отказано в доступе\n");
    }

    void unreadableEntriesOnStandardError()
    {
        QFETCH(QString, lang);
        QFETCH(QByteArray, line);
        QTemporaryDir dir;
        QVERIFY(openToAll(dir));
        const QByteArray root = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());
        QVERIFY(makeFolder(root + "/locked"));
        QVERIFY(writeFile(root + "/locked/secret", ""));
        QVERIFY(makeFolder(root + "/open"));
        QVERIFY(writeFile(root + "/open/visible", ""));
        // Mode 0 keeps the folder from being opened, while its own entry can still be read from
        // root, so locked is listed and secret inside it is not.
        QVERIFY(::chmod((root + "/locked").constData(), 0) == 0);

        for (const QString &format : {u"txt"_s, u"csv"_s}) {
            const Run run = runListUnprivileged({u"--depth=recursive"_s, u"--sort=alphabetical"_s,
                                                 u"--path-mode=fullPath"_s, u"--lang"_s, lang,
                                                 u"--format"_s, format, QFile::decodeName(root)});
            QCOMPARE(run.err, QByteArray(line).replace("%1", root + "/locked"));
            // One unreadable folder makes the status 1 even though the listing itself is written.
            // In CSV the header and three entries make four lines with three CR LF between them.
            QCOMPARE(run.exitCode, 1);
            // Everything readable is still listed, the locked folder included.
            if (format == u"txt"_s)
                QCOMPARE(run.out, root + "/locked\n" + root + "/open\n" + root + "/open/visible\n");
            else
                QCOMPARE(run.out.count("\r\n"), 3);
        }
        ::chmod((root + "/locked").constData(), 0755);
    }

    // A folder the rules leave out is never opened, however many requests
    // the walk keeps in flight: what cannot be read inside it is never
    // listed, so it is not named either.
    void excludedFoldersAreNotWalked()
    {
        QTemporaryDir dir;
        QVERIFY(openToAll(dir));
        const QByteArray root = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());
        QVERIFY(makeFolder(root + "/node_modules"));
        QVERIFY(makeFolder(root + "/node_modules/locked"));
        QVERIFY(writeFile(root + "/kept.txt", ""));
        // This folder reveals an unwanted walk: whoever enters node_modules meets it, reports an
        // error and ends with status 1.
        QVERIFY(::chmod((root + "/node_modules/locked").constData(), 0) == 0);
        // One more among enough names that threads are well ahead of the
        // caller by the time it is visited.
        QVERIFY(makeFolder(root + "/lib"));
        for (int i = 0; i < 300; ++i)
            QVERIFY(writeFile(root + "/lib/f" + QByteArray::number(i), ""));
        QVERIFY(makeFolder(root + "/lib/node_modules"));
        QVERIFY(writeFile(root + "/lib/node_modules/index.js", ""));
        // Both watches are set up before the first run, so that no opening of the two folders goes
        // unseen.
        OpenWatch top(root + "/node_modules");
        OpenWatch inLib(root + "/lib/node_modules");
        QVERIFY(top.ok() && inLib.ok());

        const QStringList args{u"--depth=recursive"_s, u"--path-mode=fullPath"_s, QFile::decodeName(root)};
        Run run;
        // One request at a time and 64 must give the same results, so rules have to be applied
        // before a folder is opened, not after the walk got ahead.
        for (const char *requests : {"1", "64"}) {
            qputenv("QUARVO_REQUESTS_IN_FLIGHT", requests);
            run = runListUnprivileged(QStringList{u"--enable-builtin"_s} + args);
            QCOMPARE(run.err, QByteArray());
            QCOMPARE(run.exitCode, 0);
            QVERIFY(run.out.startsWith(root + "/lib\n"));
            QVERIFY(run.out.endsWith("\n" + root + "/kept.txt\n"));
            // The lines are lib, its 300 files and kept.txt, 302 together.
            QCOMPARE(run.out.count('\n'), 302);
            QVERIFY(!run.out.contains("node_modules"));
            // The second round expects false again after the first one ended with true, so
            // touched() has to answer for the time since it was last asked.
            QVERIFY2(!top.touched() && !inLib.touched(), requests);
            // LOCKED excludes locked in spite of its case. Both node_modules folders are now
            // walked, which proves that the watches do notice an opening.
            run = runListUnprivileged(QStringList{u"--exclude=LOCKED"_s} + args);
            QCOMPARE(run.exitCode, 0);
            QVERIFY(run.out.startsWith(root + "/lib\n" + root + "/node_modules\n"));
            QVERIFY(run.out.endsWith("\n" + root + "/lib/node_modules/index.js\n" + root + "/kept.txt\n"));
            QVERIFY(top.touched() && inLib.touched());
        }
        // Later tests run with the program's own number of requests again.
        qunsetenv("QUARVO_REQUESTS_IN_FLIGHT");
        // Without the rule the folder is walked, and its unreadable part named.
        run = runListUnprivileged(args);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(root + "/node_modules/locked"), run.err.constData());
        ::chmod((root + "/node_modules/locked").constData(), 0755);
    }

    void helpAndVersion()
    {
        const Run help = runList({u"--help"_s});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.startsWith("Usage: quarvo-list [options] [FOLDER]\n"));
        const Run version = runList({u"--version"_s});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, QByteArray("quarvo-list " QUARVO_VERSION "\n"));
    }

    void deepTreeUnderFewDescriptors()
    {
        // The chain is built in memory where /dev/shm exists and can be written to; otherwise it
        // goes below m_dir.
        QTemporaryDir memoryDir(u"/dev/shm/tst_quarvo_list-XXXXXX"_s);
        QTemporaryDir &dir = memoryDir.isValid() ? memoryDir : m_dir;
        const QByteArray root = QFile::encodeName(dir.path()) + "/deep";
        QVERIFY(makeFolder(root));
        QVERIFY(!makeDeepChain(root, 3000).isEmpty());

        // The limit set in the shell carries over through exec. With 64 descriptors for 3000
        // levels, a walk that kept one folder open per level would fail long before the bottom.
        const Run run = runList({u"-c"_s, u"ulimit -n 64 && exec \"$0\" \"$@\""_s,
                                 QStringLiteral(QUARVO_LIST_PATH), u"--depth"_s, u"recursive"_s,
                                 QFile::decodeName(root)},
                                u"/bin/sh"_s);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        // 6000 lines for 3000 levels means two entries on each level.
        QCOMPARE(run.out.count('\n'), 6000);

        // A reader that stops early ends the listing quietly.
        QProcess process;
        process.start(QStringLiteral(QUARVO_LIST_PATH),
                      {u"--depth"_s, u"recursive"_s, u"--path-mode"_s, u"fullPath"_s, QFile::decodeName(root)});
        QVERIFY(process.waitForStarted());
        // Unlike in closedPipeEndsBySigpipe, the program is expected to end normally here, with
        // status 0 and no message.
        process.closeReadChannel(QProcess::StandardOutput);
        // The limit is two minutes, given in milliseconds.
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardError(), QByteArray());

        // The chain is taken down here and checked, not left to the temporary folder's destructor,
        // which could not report a failure to the test.
        QVERIFY(removeContents(root));
    }
};

QTEST_GUILESS_MAIN(TestQuarvoList)
#include "tst_quarvo_list.moc"
