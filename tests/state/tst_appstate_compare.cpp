// The window's comparison with a saved listing: the file asked for, the
// listing of another folder asked about, the saved options taken over, the
// removed entries listed among the others under every option and the search,
// Changes only, the notice when options differ, and exports that hold the
// bytes quarvo-list --compare writes; the same on a worker for a large one.

#include "AppState.h"
#include "Formats.h"
#include "ListingPipeline.h"
#include "StateTestSupport.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>
#include <utime.h>

using namespace Qt::StringLiterals;

namespace {

void setTime(const QString &path, qint64 seconds)
{
    const struct utimbuf times{time_t(seconds), time_t(seconds)};
    QVERIFY(::utime(QFile::encodeName(path).constData(), &times) == 0);
}

// "+ a.txt" of each row the listing shows, by status: what the window's
// comparison lists.
QStringList rowsOf(const AppState &state)
{
    QStringList rows;
    const std::shared_ptr<const ComparedMarks> marks = state.comparisonMarks();
    const ListingView &view = state.listing();
    for (qsizetype i = 0; i < view.size(); ++i) {
        const qsizetype position = view.order()[i];
        const char *mark = "=";
        switch (marks->status(position)) {
        case comparison::Status::added: mark = "+"; break;
        case comparison::Status::removed: mark = "-"; break;
        case comparison::Status::changed: mark = "~"; break;
        case comparison::Status::moved: mark = ">"; break;
        case comparison::Status::unchanged: break;
        }
        rows << QLatin1StringView(mark) + u' ' + view.at(i).relativePath();
    }
    rows.sort();
    return rows;
}

} // namespace

class TestAppStateCompare : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    int m_case = 0;

    QString root() const { return QFileInfo(m_tmp.path()).canonicalFilePath(); }

    // A folder, its listing saved as JSON (recursive, as `args` add), then
    // changed: a file added, one removed, one grown, one moved, a folder
    // removed with what it held.
    QString changedFolder(QString *saved, const QStringList &args = {})
    {
        const QString folder = root() + u"/tree%1"_s.arg(++m_case);
        writeTestFile(folder + u"/keep.txt"_s, "keep");
        writeTestFile(folder + u"/grow.txt"_s, "12");
        writeTestFile(folder + u"/gone.txt"_s, "bye");
        writeTestFile(folder + u"/a/moved.bin"_s, "payload");
        writeTestFile(folder + u"/old/x.txt"_s, "x");
        writeTestFile(folder + u"/old/deep/y.txt"_s, "yy");
        writeTestFile(folder + u"/.hidden"_s, "h");
        QDir().mkpath(folder + u"/b"_s);
        for (const QString &file : {u"keep.txt"_s, u"grow.txt"_s, u"gone.txt"_s, u"a/moved.bin"_s, u"old/x.txt"_s,
                                    u"old/deep/y.txt"_s, u".hidden"_s})
            setTime(folder + u'/' + file, 1700000000);
        *saved = folder + u".json"_s;
        QProcess list;
        list.setStandardOutputFile(*saved);
        list.start(QStringLiteral(QUARVO_LIST_PATH), QStringList{u"-r"_s, u"--format"_s, u"json"_s} + args
                                                          << folder);
        list.waitForFinished(60000);
        writeTestFile(folder + u"/added.txt"_s, "new");
        QFile::remove(folder + u"/gone.txt"_s);
        writeTestFile(folder + u"/grow.txt"_s, "12345");
        QFile::rename(folder + u"/a/moved.bin"_s, folder + u"/b/moved.bin"_s);
        QDir(folder + u"/old"_s).removeRecursively();
        return folder;
    }

    QByteArray quarvoListCompare(const QString &saved, const QStringList &args)
    {
        QProcess process;
        process.start(QStringLiteral(QUARVO_LIST_PATH), QStringList{u"--compare"_s, saved} + args);
        process.waitForFinished(60000);
        QByteArray out = process.readAllStandardOutput();
        if (out.endsWith('\n') && !args.contains(u"csv"_s) && !args.contains(u"json"_s))
            out.chop(1); // the line feed quarvo-list ends its text with
        return out;
    }

    // Compares through the file dialog and waits until it is made.
    static bool compare(AppState &state, ScriptedServices &services, const QString &saved)
    {
        state.compareWithSavedListing();
        if (!services.pendingOpen)
            return false;
        services.answerOpen(saved);
        return QTest::qWaitFor([&] { return state.comparisonMarks() && !state.isScanning(); }, 20000);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_tmp.isValid()); }

    void comparesWithWhatWasSaved()
    {
        QString saved;
        const QString folder = changedFolder(&saved);
        auto services = std::make_shared<ScriptedServices>();
        AppState state(services);
        QVERIFY(selectAndWait(state, folder));
        QSignalSpy compared(&state, &AppState::comparisonChanged);
        QVERIFY(compare(state, *services, saved));
        QVERIFY(services->pendingOpen == std::nullopt);
        QVERIFY(compared.count() > 0);
        QCOMPARE(state.comparisonFileName(), QFileInfo(saved).fileName());
        // The saved options came with it: recursive, hidden entries left out.
        QCOMPARE(state.scanDepth(), ScanDepth::recursive);
        QCOMPARE(state.comparisonNotice(), QString());

        const comparison::Counts counts = state.comparisonCounts();
        QCOMPARE(counts, (comparison::Counts{1, 2, 1, 1}));
        QCOMPARE(rowsOf(state), (QStringList{u"+ added.txt"_s, u"- gone.txt"_s, u"- old"_s, u"- old/deep"_s,
                                             u"- old/deep/y.txt"_s, u"- old/x.txt"_s, u"= a"_s, u"= b"_s,
                                             u"= keep.txt"_s, u"> b/moved.bin"_s, u"~ grow.txt"_s}));
        // Only the differences, a removed folder as one row with what it held.
        state.setShowsChangesOnly(true);
        QCOMPARE(rowsOf(state), (QStringList{u"+ added.txt"_s, u"- gone.txt"_s, u"- old"_s, u"> b/moved.bin"_s,
                                             u"~ grow.txt"_s}));
        const ListingView &shown = state.listing();
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (shown.at(i).name() == u"old"_s)
                QCOMPARE(state.comparisonMarks()->details(shown.order()[i], AppLanguage::en),
                         u"1 folder, 2 files, 3 bytes"_s);
        }

        // The text forms are quarvo-list's, whatever the toggle shows.
        QCOMPARE(state.listingBytes(ExportFormat::txt), quarvoListCompare(saved, {}));
        QCOMPARE(state.listingBytes(ExportFormat::csv), quarvoListCompare(saved, {u"--format"_s, u"csv"_s}));
        QCOMPARE(state.listingBytes(ExportFormat::json), quarvoListCompare(saved, {u"--format"_s, u"json"_s}));
        QVERIFY(state.exportFileName(ExportFormat::txt).contains(u"_changes_"_s));
        state.copyToClipboard();
        QCOMPARE(services->clipboard.last(), QString::fromUtf8(quarvoListCompare(saved, {})));
        // Forms quarvo-list does not compare in hold the folder now.
        QVERIFY(!state.listingBytes(ExportFormat::tree).contains("y.txt"));

        // Options and the search apply to the comparison; differing from
        // the saved ones, they are said to.
        state.setShowsChangesOnly(false);
        state.setItemTypeFilter(ItemTypeFilter::filesOnly);
        QVERIFY(!state.comparisonNotice().isEmpty());
        QCOMPARE(rowsOf(state), (QStringList{u"+ added.txt"_s, u"- gone.txt"_s, u"- old/deep/y.txt"_s,
                                             u"- old/x.txt"_s, u"= keep.txt"_s, u"> b/moved.bin"_s,
                                             u"~ grow.txt"_s}));
        state.setSearchQuery(u"old"_s);
        QCOMPARE(rowsOf(state), (QStringList{u"- old/deep/y.txt"_s, u"- old/x.txt"_s}));
        QCOMPARE(state.listingBytes(ExportFormat::txt),
                 quarvoListCompare(saved, {u"--item-type"_s, u"filesOnly"_s, u"--search"_s, u"old"_s}));
        state.setSearchQuery(QString());
        state.setItemTypeFilter(ItemTypeFilter::all);
        QCOMPARE(state.comparisonNotice(), QString());
        state.setVisibilityFilter(VisibilityFilter::all);
        QVERIFY(rowsOf(state).contains(u"+ .hidden"_s));

        // The tree's totals count what is there now.
        state.setVisibilityFilter(VisibilityFilter::visibleOnly);
        QCOMPARE(state.snapshot().totals().grand().files, 4);

        state.endComparison();
        QVERIFY(!state.isComparing());
        QVERIFY(!state.comparisonMarks());
        QCOMPARE(state.totalCount(), 6); // a, b, added, grow, keep, b/moved.bin
        QCOMPARE(staleness(state), QString());
    }

    void otherFolderIsAskedAbout()
    {
        QString saved;
        changedFolder(&saved);
        const QString other = root() + u"/other%1"_s.arg(m_case);
        writeTestFile(other + u"/keep.txt"_s, "keep");
        auto services = std::make_shared<ScriptedServices>();
        AppState state(services);
        QVERIFY(selectAndWait(state, other));
        state.compareWith(saved);
        QTRY_VERIFY(services->pendingQuestion.has_value());
        QVERIFY(services->pendingQuestion->question.contains(QFileInfo(saved).completeBaseName()));
        services->answerQuestion(false);
        QVERIFY(!state.isComparing());

        state.compareWith(saved);
        QTRY_VERIFY(services->pendingQuestion.has_value());
        services->answerQuestion(true);
        QTRY_VERIFY(state.comparisonMarks() && !state.isScanning());
        QCOMPARE(state.listingBytes(ExportFormat::txt), quarvoListCompare(saved, {other}));

        // Another folder chosen ends it.
        QVERIFY(selectAndWait(state, root() + u"/tree%1"_s.arg(m_case)));
        QVERIFY(!state.isComparing());
    }

    void withoutFolderOpensTheListed()
    {
        QString saved;
        const QString folder = changedFolder(&saved);
        auto services = std::make_shared<ScriptedServices>();
        AppState state(services);
        state.compareWith(saved);
        QTRY_VERIFY(state.comparisonMarks() && !state.isScanning());
        QCOMPARE(state.currentFolder()->displayText(), folder);
        QCOMPARE(state.comparisonCounts().total(), 5);
    }

    void badListingSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("said");
        QTest::newRow("not a listing") << QByteArray("[1, 2]") << u"is not a listing saved by Quarvo"_s;
        QTest::newRow("cut off") << QByteArray("{\"folder\": \"/x\", \"items\": [") << u"is cut off"_s;
    }

    void badListingSaysWhy()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, said);
        const QString file = root() + u"/bad%1.json"_s.arg(++m_case);
        writeTestFile(file, contents);
        auto services = std::make_shared<ScriptedServices>();
        AppState state(services);
        QVERIFY(selectAndWait(state, root()));
        const qsizetype shown = state.totalCount();
        state.compareWith(file);
        QTRY_VERIFY(state.errorMessage().has_value());
        QVERIFY2(state.errorMessage()->contains(said), qPrintable(*state.errorMessage()));
        QVERIFY(!state.isComparing());
        QCOMPARE(state.totalCount(), shown);
    }

    // More records than are derived on the spot: the saved listing and the
    // scan are made one, and marked, on a worker; exports wait for it.
    void largeOnAWorker()
    {
        const QString folder = root() + u"/large"_s;
        QDir().mkpath(folder);
        auto services = std::make_shared<ScriptedServices>();
        AppState state(services);
        const int records = 30000;
        bool removeSome = false;
        state.setScanFunction([&removeSome, folder](const FolderPath &, ScanDepth, ScanControl &) {
            ScanResult result;
            const QByteArray base = QFile::encodeName(folder);
            ScannedItem::Builder builder(base);
            for (int i = 0; i < records; ++i) {
                if (removeSome && i % 1000 == 0)
                    continue;
                const QByteArray path = base + "/f" + QByteArray::number(i) + ".txt";
                result.items.append(builder.add(path, base.size() + 1, false, false, i, FileTime{1700000000, 0}));
            }
            return result;
        });
        QVERIFY(selectAndWait(state, folder));
        const QString saved = root() + u"/large.json"_s;
        writeTestFile(saved, state.listingBytes(ExportFormat::json));
        removeSome = true;
        state.compareWith(saved);
        QTRY_VERIFY_WITH_TIMEOUT(state.comparisonMarks() && !state.isScanning(), 20000);
        QCOMPARE(state.comparisonCounts(), (comparison::Counts{0, records / 1000, 0, 0}));
        QCOMPARE(state.totalCount(), records);
        state.setShowsChangesOnly(true);
        QTRY_COMPARE(state.totalCount(), records / 1000);
        // A search narrows the comparison on the worker; a save made at once
        // holds the narrowed one.
        state.setSearchQuery(u"f2000"_s);
        const QByteArray text = state.listingBytes(ExportFormat::txt);
        QVERIFY2(text.startsWith("- f2000.txt\n- f20000.txt\n"), text.left(80).constData());
        QVERIFY(text.endsWith("0 added, 2 removed, 0 changed, 0 moved"));
        QVERIFY(settleWorkers());
    }
};

QTEST_GUILESS_MAIN(TestAppStateCompare)
#include "tst_appstate_compare.moc"
