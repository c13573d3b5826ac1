// quarvo-list's whole output, byte for byte, for every format over a table
// of option sets, and its messages and exit statuses over a table of command
// lines, held against files stored beside this test in golden/.
// Any change to what quarvo-list writes shows here as a difference, so a
// refactoring can prove it changed nothing, and a deliberate change is seen
// in review as a diff of the stored files.
//
// To write the stored files anew after a deliberate change, run the test with
// QUARVO_UPDATE_GOLDEN=1 in the environment:
//
//     QUARVO_UPDATE_GOLDEN=1 build/tests/scanner/tst_listing_golden
//
// and read the diff of tests/scanner/golden/ before committing it.
//
// The fixture is made by the test with fixed sizes and dates, under a folder
// whose path has the same length on every run (its random part is written
// as XXXXXX in the stored files); dates are shown in UTC under C.UTF-8, and
// git's own settings are kept out of --gitignore by a HOME of the test's own.
// Every name and size in the fixture is different, so no sort order depends
// on the order in which the file system lists a folder.

#include "Fixture.h"
#include "Process.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace fixture;

namespace {

// One entry of the fixture: a folder, a file of `size` bytes (sparse when
// large) or holding `text`, or a link to `text`.
struct Node
{
    const char *path;
    enum { folder, file, link } kind;
    qint64 size = 0;
    const char *text = nullptr;
};

// Folders before what they hold; dates are given in the order below.
const Node kTree[] = {
    {".git", Node::folder},
    {".git/HEAD", Node::file, 0, "ref: refs/heads/main\n"},
    {".git/info", Node::folder},
    {".git/info/exclude", Node::file, 0, "*.tmp\n"},
    {".gitignore", Node::file, 0, "*.log\nbuild/\n!keep.log\n"},
    {".env", Node::file, 11},
    {".hidden", Node::file, 1},
    {".config", Node::folder},
    {".config/settings.json", Node::file, 37},
    {"alpha.txt", Node::file, 10},
    {"Beta.md", Node::file, 20},
    {"file2.txt", Node::file, 12},
    {"File10.txt", Node::file, 5},
    {"R&D, \"notes\" <v2>.txt", Node::file, 7},
    {"Отчёт за год.txt", Node::file, 3},
    {"app.log", Node::file, 44},
    {"keep.log", Node::file, 45},
    {"scratch.tmp", Node::file, 46},
    {"link-to-alpha", Node::link, 0, "alpha.txt"},
    {"empty", Node::folder},
    {"build", Node::folder},
    {"build/out.o", Node::file, 4096},
    {"build/nested", Node::folder},
    {"build/nested/gen.bin", Node::file, 100},
    {"node_modules", Node::folder},
    {"node_modules/pkg", Node::folder},
    {"node_modules/pkg/index.js", Node::file, 300},
    {"node_modules/pkg/.npmrc", Node::file, 8},
    {"src", Node::folder},
    {"src/main.cpp", Node::file, 1500},
    {"src/util.h", Node::file, 640},
    {"src/debug.log", Node::file, 2048},
    {"src/__pycache__", Node::folder},
    {"src/__pycache__/mod.pyc", Node::file, 512},
    {"src/sub", Node::folder},
    {"src/sub/deep.txt", Node::file, 9},
    {"src/sub/.cache", Node::folder},
    {"src/sub/.cache/blob.bin", Node::file, 77},
    {"src/sub/leaf", Node::folder},
    {"src/sub/leaf/last.md", Node::file, 13},
    {"docs", Node::folder},
    {"docs/guide.md", Node::file, 2600},
    {"docs/huge.iso", Node::file, 3'221'225'472},
    {"docs/Справка.txt", Node::file, 15},
};

// Option sets, each listed in every format. Named for the stored file.
struct OptionSet
{
    const char *name;
    QStringList args;
};

QList<OptionSet> optionSets()
{
    const QString rec = u"--depth=recursive"_s;
    return {
        {"shallow", {}},
        {"recursive", {rec}},
        {"recursive-all", {rec, u"--visibility"_s, u"all"_s}},
        {"hidden-only", {rec, u"--visibility"_s, u"hiddenOnly"_s}},
        {"max-depth-2", {u"--max-depth"_s, u"2"_s, u"--visibility"_s, u"all"_s}},
        {"sort-alphabetical", {rec, u"--sort"_s, u"alphabetical"_s}},
        {"sort-size", {rec, u"--sort"_s, u"size"_s, u"--visibility"_s, u"all"_s}},
        {"sort-date", {rec, u"--sort=date"_s}},
        {"files-only-full-path", {rec, u"--item-type"_s, u"filesOnly"_s, u"--path-mode"_s, u"fullPath"_s}},
        {"folders-only", {rec, u"--item-type"_s, u"foldersOnly"_s, u"--visibility"_s, u"all"_s}},
        {"without-ext", {rec, u"--extension-mode"_s, u"withoutExt"_s}},
        {"builtin", {rec, u"--visibility"_s, u"all"_s, u"--enable-builtin"_s}},
        {"builtin-files-only",
         {rec, u"--visibility"_s, u"all"_s, u"--enable-builtin"_s, u"--item-type"_s, u"filesOnly"_s}},
        {"builtin-max-depth-2", {u"--max-depth=2"_s, u"--visibility"_s, u"all"_s, u"--enable-builtin"_s}},
        {"exclude",
         {rec, u"--visibility"_s, u"all"_s, u"--exclude"_s, u"*.log;build"_s, u"--exclude"_s, u"sub, *.md"_s}},
        {"exclude-folder-glob", {rec, u"--visibility"_s, u"all"_s, u"--exclude=*e*"_s}},
        {"search-ascii", {rec, u"--visibility"_s, u"all"_s, u"--search"_s, u"E"_s}},
        {"search-cyrillic", {rec, u"--search"_s, u"отч"_s}},
        {"search-path", {rec, u"--visibility"_s, u"all"_s, u"--search"_s, u"src/sub"_s}},
        {"gitignore", {rec, u"--visibility"_s, u"all"_s, u"--gitignore"_s}},
        {"gitignore-builtin-exclude",
         {rec, u"--visibility"_s, u"all"_s, u"--gitignore"_s, u"--enable-builtin"_s, u"--exclude"_s, u"docs"_s}},
        {"russian", {rec, u"--lang"_s, u"RU"_s, u"--visibility"_s, u"all"_s, u"--sort"_s, u"size"_s}},
        {"russian-shallow", {u"--lang=RU"_s, u"--path-mode"_s, u"fullPath"_s}},
    };
}

// Command lines that go wrong, or ask for help, or are odd but fine: the
// messages, exit statuses and which of several faults is named. FOLDER is
// the fixture, FILE a file in it; they run in the fixture's folder src.
// Shallow listings, so that the stored file stays short.
QList<QStringList> commandLines()
{
    const QStringList lines[] = {
        {},
        {u"--help"_s},
        {u"-h"_s, u"FOLDER"_s},
        {u"--version"_s},
        {u"--version"_s, u"--help"_s},
        {u"--help"_s, u"--colour"_s},
        {u"--colour"_s, u"--help"_s},
        {u"FOLDER"_s, u"--help"_s},
        {u"--search"_s, u"--help"_s, u"FOLDER"_s},
        {u"--colour"_s, u"FOLDER"_s},
        {u"--colour=red"_s, u"FOLDER"_s},
        {u"-x"_s, u"FOLDER"_s},
        {u"-hx"_s, u"FOLDER"_s},
        {u"-depth"_s, u"shallow"_s, u"FOLDER"_s},
        {u"--gitignore=yes"_s, u"FOLDER"_s},
        {u"--=x"_s, u"FOLDER"_s},
        {u"--sort=name"_s, u"FOLDER"_s},
        {u"--lang"_s, u"en"_s, u"FOLDER"_s},
        {u"--format"_s, u"xml"_s, u"FOLDER"_s},
        {u"--depth"_s, u""_s, u"FOLDER"_s},
        {u"--tree"_s, u"--format=json"_s, u"FOLDER"_s},
        {u"--totals"_s, u"FOLDER"_s},
        {u"--totals"_s, u"--tree"_s, u"FOLDER"_s},
        {u"--max-depth=0"_s, u"FOLDER"_s},
        {u"--max-depth"_s, u"two"_s, u"FOLDER"_s},
        {u"--max-depth"_s, u"+3"_s, u"FOLDER"_s},
        {u"--max-depth"_s, u" 2"_s, u"FOLDER"_s},
        {u"FOLDER"_s, u"--depth"_s},
        {u"--output"_s},
        {u"--depth"_s, u"shallow"_s},
        {u"FOLDER"_s, u"/tmp"_s},
        {u"FOLDER"_s, u"/tmp"_s, u"--colour"_s},
        {u"--depth"_s, u"deep"_s, u"--colour"_s, u"FOLDER"_s},
        {u"--colour"_s, u"--depth"_s, u"deep"_s, u"FOLDER"_s},
        {u"--sort"_s, u"name"_s, u"--depth"_s, u"deep"_s, u"FOLDER"_s},
        {u"--depth"_s, u"deep"_s, u"FOLDER"_s, u"/tmp"_s},
        {u"FOLDER"_s, u"/tmp"_s, u"--depth"_s, u"deep"_s},
        {u"--tree"_s, u"--sort"_s, u"name"_s, u"FOLDER"_s},
        {u"--depth=recursive"_s, u"--depth=shallow"_s, u"--sort"_s, u"size"_s, u"--sort=date"_s, u"FOLDER"_s},
        {u"--exclude="_s, u"--search="_s, u"FOLDER"_s},
        {u"--lang"_s, u"RU"_s, u"--colour"_s, u"FOLDER"_s},
        {u"--lang=RU"_s, u"FILE"_s},
        {u"FILE"_s},
        {u"FOLDER/missing/"_s},
        {u""_s},
        {u"  "_s},
        {u"'"_s},
        {u"-"_s},
        {u"--"_s, u"-x"_s},
        {u"--"_s, u"--help"_s},
        {u"--"_s, u"FOLDER"_s, u"--"_s},
        {u"FOLDER"_s, u"--"_s, u"--colour"_s},
        {u"--search"_s, u"alpha"_s, u"FOLDER"_s, u"--format"_s, u"csv"_s},
        // The short forms, alone and combined, and the current folder.
        {u"-a"_s},
        {u"-ra"_s, u"--max-depth=1"_s},
        {u"-aL1"_s, u"-t"_s, u"f"_s, u".."_s},
        {u"-L"_s, u"1"_s, u"-td"_s, u"FOLDER"_s},
        {u"-E"_s, u"*.log,*.txt"_s, u"-o"_s, u"/dev/null/x"_s, u"FOLDER"_s},
        {u"-0"_s, u"--format=csv"_s},
        {u"-L"_s},
        {u"-rL"_s},
        {u"-ax"_s},
        {u"-t"_s, u"x"_s},
        {u"-t"_s, u"file"_s},
        {u"--path-mode"_s, u"relativePath"_s, u"-L2"_s, u"-t"_s, u"f"_s},
        {u"--path-mode=relativePath"_s, u"--extension-mode=withoutExt"_s, u"--format=json"_s, u"-t"_s, u"f"_s},
        {u"--path-mode=relative"_s},
        // What was most likely meant.
        {u"--max-dept"_s, u"2"_s},
        {u"--sort"_s, u"sise"_s},
        {u"--lang=ru"_s},
        {u"--visibility"_s, u"hidden"_s},
        {u"--recursiv"_s},
        {u"-recursive"_s},
        {u"--exc"_s},
        {u"--color"_s, u"alwys"_s},
        {u"--color=never"_s, u"--format"_s, u"jsn"_s},
        // Patterns that can never match.
        {u"--exclude"_s, u"docs/*.pdf, main.cpp"_s, u"-E"_s, u"/"_s},
    };
    return {std::begin(lines), std::end(lines)};
}

// Each option set is written in each of these.
const QList<QStringList> &formats()
{
    static const QList<QStringList> list{
        {},
        {u"--format"_s, u"csv"_s},
        {u"--format"_s, u"tree"_s},
        {u"--format"_s, u"tree"_s, u"--totals"_s},
        {u"--format"_s, u"json"_s},
        {u"--format"_s, u"markdown"_s},
        {u"--format"_s, u"markdown"_s, u"--totals"_s},
        {u"--format"_s, u"markdown"_s, u"--tree"_s},
        {u"--format"_s, u"markdown"_s, u"--tree"_s, u"--totals"_s},
        {u"--format"_s, u"html"_s},
    };
    return list;
}

QString goldenPath(const char *name)
{
    return QStringLiteral(QUARVO_GOLDEN_DIR "/") + QLatin1StringView(name) + u".txt"_s;
}

// The line (1-based) that holds byte `offset`, and the text of that line.
std::pair<int, QByteArray> lineAt(const QByteArray &text, qsizetype offset)
{
    const int line = int(text.first(offset).count('\n')) + 1;
    const qsizetype begin = text.lastIndexOf('\n', offset - 1) + 1;
    qsizetype end = text.indexOf('\n', offset);
    if (end < 0)
        end = text.size();
    return {line, text.sliced(begin, end - begin)};
}

} // namespace

class TestListingGolden : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir{u"/tmp/quarvo-golden-XXXXXX"_s};
    QByteArray m_base; // m_dir's path; its random part is masked in the output
    QByteArray m_root; // the listed folder
    QProcessEnvironment m_environment;

    // Every run of one option set, with its exit status, standard error and
    // standard output, as one text.
    QByteArray transcript(const OptionSet &set) const
    {
        QByteArray text;
        for (const QStringList &format : formats()) {
            const QStringList args = set.args + format;
            const Run run = runProcess(QStringLiteral(QUARVO_LIST_PATH), args + QStringList{QFile::decodeName(m_root)},
                                       {}, m_environment);
            text += "==== quarvo-list " + args.join(u' ').toUtf8() + " FOLDER\n";
            text += "exit " + QByteArray::number(run.exitCode) + '\n';
            if (!run.err.isEmpty())
                text += "---- stderr\n" + run.err + '\n';
            text += "---- stdout\n" + run.out + "\n";
        }
        return masked(text);
    }

    // `text` without the random part of the fixture's path; it keeps its length.
    QByteArray masked(QByteArray text) const
    {
        return text.replace(m_base, m_base.first(m_base.size() - 6) + "XXXXXX");
    }

    static void compareWithStored(const QByteArray &actual, const QString &path)
    {
        QFile stored(path);
        if (qEnvironmentVariableIntValue("QUARVO_UPDATE_GOLDEN") == 1) {
            QVERIFY(stored.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(stored.write(actual), actual.size());
            return;
        }
        QVERIFY2(stored.open(QIODevice::ReadOnly),
                 qPrintable(stored.fileName() + u" is missing (QUARVO_UPDATE_GOLDEN=1 writes it)"_s));
        const QByteArray expected = stored.readAll();
        if (actual == expected)
            return;
        qsizetype at = 0;
        while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
            ++at;
        const auto [line, expectedLine] = lineAt(expected, at);
        const QByteArray actualLine = lineAt(actual, at).second;
        const qsizetype run = expected.lastIndexOf("==== ", at);
        const QByteArray command = run < 0 ? QByteArray() : lineAt(expected, run).second;
        QFAIL(qPrintable(u"%1:%2 differs (%3)\n  stored: %4\n  now:    %5"_s.arg(
            stored.fileName(), QString::number(line), QString::fromUtf8(command),
            QString::fromUtf8(expectedLine), QString::fromUtf8(actualLine))));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_base = QFile::encodeName(m_dir.path());
        QVERIFY2(QFileInfo(m_dir.path()).canonicalFilePath() == m_dir.path(),
                 "the fixture's folder must not be reached through a link");
        m_root = m_base + "/demo";
        QVERIFY(makeFolder(m_root));
        for (const Node &node : kTree) {
            const QByteArray path = join(m_root, node.path);
            switch (node.kind) {
            case Node::folder:
                QVERIFY2(makeFolder(path), node.path);
                break;
            case Node::link:
                QVERIFY2(makeLink(node.text, path), node.path);
                break;
            case Node::file:
                if (node.size > 1'000'000) {
                    QVERIFY2(writeFile(path, {}), node.path);
                    QVERIFY2(::truncate(path.constData(), node.size) == 0, node.path);
                } else {
                    QVERIFY2(writeFile(path, node.text ? QByteArray(node.text) : QByteArray(node.size, 'x')),
                             node.path);
                }
                break;
            }
        }
        // Dates last, since filling a folder changes its own. Spread over
        // decades, so the date order and the date texts both get a workout.
        qint64 seconds = 946'684'800; // 2000-01-01
        for (const Node &node : kTree) {
            QVERIFY2(setTime(join(m_root, node.path), seconds), node.path);
            seconds += 86'400 * 97 + 3'671;
        }
        QVERIFY(setTime(m_root, 1'700'000'000));

        const QByteArray home = m_base + "/home";
        QVERIFY(makeFolder(home));
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
        m_environment.insert(u"TZ"_s, u"UTC"_s);
        m_environment.insert(u"HOME"_s, QFile::decodeName(home));
        m_environment.insert(u"XDG_CONFIG_HOME"_s, QFile::decodeName(home + "/.config"));
        m_environment.insert(u"GIT_CONFIG_NOSYSTEM"_s, u"1"_s);
        m_environment.remove(u"GIT_CONFIG_GLOBAL"_s);
        m_environment.remove(u"GIT_CONFIG_SYSTEM"_s);
        m_environment.remove(u"GIT_DIR"_s);
    }

    void outputIsTheStoredOne_data()
    {
        QTest::addColumn<int>("index");
        const QList<OptionSet> sets = optionSets();
        for (int i = 0; i < sets.size(); ++i)
            QTest::newRow(sets[i].name) << i;
    }

    void outputIsTheStoredOne()
    {
        QFETCH(int, index);
        const OptionSet set = optionSets().at(index);
        compareWithStored(transcript(set), goldenPath(set.name));
    }

    // One stored file for all of them, since most are a line or two.
    void commandLinesAreTheStoredOnes()
    {
        QByteArray actual;
        for (QStringList args : commandLines()) {
            const QStringList shown = args;
            args.replaceInStrings(u"FOLDER"_s, QFile::decodeName(m_root));
            args.replaceInStrings(u"FILE"_s, QFile::decodeName(m_root + "/alpha.txt"));
            const Run run = runProcess(QStringLiteral(QUARVO_LIST_PATH), args, {}, m_environment,
                                       QFile::decodeName(m_root + "/src"));
            actual += "==== quarvo-list";
            for (const QString &arg : shown)
                actual += " [" + arg.toUtf8() + ']';
            actual += "\nexit " + QByteArray::number(run.exitCode) + '\n';
            if (!run.err.isEmpty())
                actual += "---- stderr\n" + run.err + '\n';
            actual += "---- stdout\n" + run.out + "\n";
        }
        compareWithStored(masked(actual), goldenPath("command-lines"));
    }

    // QTemporaryDir cannot remove a tree it did not make itself in every case.
    void cleanupTestCase() { QVERIFY(removeContents(m_base)); }
};

QTEST_GUILESS_MAIN(TestListingGolden)
#include "tst_listing_golden.moc"
