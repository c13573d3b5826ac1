// The window's files in the formats beyond .TXT and .CSV hold what
// quarvo-list writes for the same folder and options.

#include "AppState.h"
#include "Formats.h"
#include "StateTestSupport.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// Each format is produced twice for the same folder, once by running the program at
// QUARVO_LIST_PATH and once by AppState::listingBytes, and the bytes must be equal. The tree under
// m_folder is written once and read by both tests. Files that the tests produce go into m_tmp
// beside that folder, not into it, so they cannot turn up in a later listing.
class TestAppStateFormats : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    QString m_folder;

    // Runs the program with the given options and returns the bytes it wrote. A failed start, a
    // run longer than 60 seconds or a non-zero exit code gives an empty array and a warning, so
    // callers check for emptiness before they trust a comparison.
    QByteArray quarvoList(const QStringList &args)
    {
        const QString output = m_tmp.filePath(u"out"_s);
        // The same output path serves every run. Without the removal, a run that wrote nothing
        // could be judged by the bytes of the run before.
        QFile::remove(output);
        QProcess process;
        process.start(QStringLiteral(QUARVO_LIST_PATH), QStringList(args) << u"--output"_s << output << m_folder);
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            qWarning("%s", process.readAllStandardError().constData());
            return {};
        }
        return readTestFile(output);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_folder = QFileInfo(m_tmp.path()).canonicalFilePath() + u"/Project"_s;
        writeTestFile(m_folder + u"/src/main.cpp"_s, "int main() {}\n");
        writeTestFile(m_folder + u"/src/util/strings.h"_s, "#pragma once\n");
        writeTestFile(m_folder + u"/docs/readme.md"_s, "# Project\n");
        writeTestFile(m_folder + u"/.config"_s, "x");
        writeTestFile(m_folder + u"/build/out.o"_s, QByteArray(2000, 'o'));
        // The bar and the asterisk have a meaning in Markdown, so this name also compares how both
        // sides write such characters.
        writeTestFile(m_folder + u"/notes|draft*.txt"_s, "a|b");
    }

    void sameBytesAsQuarvoList_data()
    {
        QTest::addColumn<QStringList>("args"); // as the window's options are set below
        QTest::newRow("recursive, folders first") << QStringList{u"--depth=recursive"_s};
        // The search text keeps its outer spaces on both sides, so both have to treat them alike.
        QTest::newRow("files only, a rule, search, Russian, by size")
            << QStringList{u"--depth=recursive"_s, u"--item-type=filesOnly"_s, u"--exclude=build"_s,
                           u"--search=  s  "_s, u"--lang=RU"_s, u"--sort=size"_s, u"--visibility=all"_s};
    }

    void sameBytesAsQuarvoList()
    {
        QFETCH(QStringList, args);
        auto services = std::make_shared<ScriptedServices>();
        AppState state(services);
        state.setScanDepth(ScanDepth::recursive);
        // This one argument stands for the whole second row. A further row with other options
        // needs its own settings here, or the window and the program would list different things.
        if (args.contains(u"--item-type=filesOnly"_s)) {
            state.setItemTypeFilter(ItemTypeFilter::filesOnly);
            state.setCustomExclusionInput(u"build"_s);
            state.addCustomExclusion();
            state.setSearchQuery(u"  s  "_s);
            state.setLanguage(AppLanguage::ru);
            state.setSortOrder(SortOrder::size);
            state.setVisibilityFilter(VisibilityFilter::all);
        }
        QVERIFY(selectAndWait(state, m_folder));
        // An empty listing would make the comparisons below say very little.
        QVERIFY(!state.listing().isEmpty());

        for (const ExportFormat format : {ExportFormat::tree, ExportFormat::json, ExportFormat::markdown,
                                           ExportFormat::html}) {
            QStringList formatArgs = QStringList(args) << u"--format="_s + rawValue(format);
            // For these two formats the window's bytes are compared with output that includes the
            // totals, which the program is asked for separately.
            if (format == ExportFormat::tree || format == ExportFormat::markdown)
                formatArgs << u"--totals"_s;
            const QByteArray expected = quarvoList(formatArgs);
            QVERIFY2(!expected.isEmpty(), qPrintable(rawValue(format)));
            QCOMPARE(state.listingBytes(format), expected);
        }
        // The first two are the .TXT and .CSV files themselves.
        QCOMPARE(state.listingBytes(ExportFormat::txt), quarvoList(QStringList(args) << u"--format=txt"_s));
        QCOMPARE(state.listingBytes(ExportFormat::csv), quarvoList(QStringList(args) << u"--format=csv"_s));
    }

    void saveAsNamesTheFormat()
    {
        auto services = std::make_shared<ScriptedServices>();
        AppState state(services);
        QVERIFY(selectAndWait(state, m_folder));
        const QString target = m_tmp.filePath(u"chosen.json"_s);
        // The call only leaves a request in the services. The proposed name, suffix and filter are
        // checked while it is pending, and answerSave below then plays the user's choice of a
        // path.
        state.saveAs(ExportFormat::json);
        QVERIFY(services->pendingSave);
        QVERIFY(services->pendingSave->proposedName.startsWith(u"Project_list_"_s));
        QVERIFY(services->pendingSave->proposedName.endsWith(u".json"_s));
        QCOMPARE(services->pendingSave->suffix, u"json"_s);
        QCOMPARE(services->pendingSave->filter, u"JSON files (*.json)"_s);
        // The tree, a .txt as well, is named apart from the plain list.
        QVERIFY(state.exportFileName(ExportFormat::tree).startsWith(u"Project_tree_"_s));
        QVERIFY(state.exportFileName(ExportFormat::tree).endsWith(u".txt"_s));
        QVERIFY(state.exportFileName(ExportFormat::txt).startsWith(u"Project_list_"_s));
        services->answerSave(target);
        QCOMPARE(readTestFile(target), state.listingBytes(ExportFormat::json));
        // The message names the file that was chosen, not the proposed Project_list_ name.
        QCOMPARE(state.exportFeedback()->message, u"Saved: chosen.json"_s);
    }
};

QTEST_GUILESS_MAIN(TestAppStateFormats)
#include "tst_appstate_formats.moc"
