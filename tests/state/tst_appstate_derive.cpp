// The derived list is built in stages (filter, sort, search, text), partly
// on the scan's worker thread. Whatever path a value takes, it must equal a
// fresh computation from the stored properties.

#include "AppState.h"
#include "FileScanner.h"
#include "Search.h"
#include "StateTestSupport.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {


// Names that tie under every order: the same name in several folders, the
// same size, the same date, names that differ only in case or digits.
QList<ScannedItem> trickyRecords()
{
    const QByteArray base = "/r";
    struct Row
    {
        const char *path;
        bool folder;
        bool hidden;
        qint64 size;
        std::optional<FileTime> mtime;
    };
    const Row rows[] = {
        {"/r/b", true, false, 0, FileTime{3, 0}},
        {"/r/b/x.txt", false, false, 5, FileTime{2, 0}},
        {"/r/b/10.txt", false, false, 5, FileTime{2, 0}},
        {"/r/b/.env", false, true, 1, std::nullopt},
        {"/r/a", true, false, 0, FileTime{3, 0}},
        {"/r/a/x.txt", false, false, 5, FileTime{2, 0}},
        {"/r/a/X.txt", false, false, 7, std::nullopt},
        {"/r/a/9.txt", false, false, 5, FileTime{1, 0}},
        {"/r/.hid", true, true, 0, FileTime{3, 0}},
        {"/r/.hid/x.txt", false, true, 5, FileTime{2, 0}},
        {"/r/node_modules", true, false, 0, FileTime{1, 0}},
        {"/r/node_modules/x.txt", false, false, 5, FileTime{2, 0}},
        {"/r/x.txt", false, false, 5, FileTime{2, 0}},
    };
    QList<ScannedItem> out;
    for (const Row &row : rows)
        out.append(ScannedItem::fromScan(QByteArray(row.path), base, row.folder, row.hidden, row.size,
                                         row.mtime));
    // The same record twice, and two records on one path buffer that a type
    // filter keeps apart.
    out.append(out.at(1));
    const QByteArray shared = "/r/both";
    out.append(ScannedItem::fromScan(shared, base, true, false, 0, FileTime{4, 0}));
    out.append(ScannedItem::fromScan(shared, base, false, false, 9, FileTime{4, 0}));
    return out;
}


// Scans that give the tricky records once the test lets them.
struct Gate
{
    std::shared_ptr<QSemaphore> open = std::make_shared<QSemaphore>();

    AppState::ScanFunction function() const
    {
        return [open = open](const FolderPath &, ScanDepth, const std::atomic<bool> *) {
            open->acquire();
            ScanResult result;
            result.items = trickyRecords();
            return result;
        };
    }
};

using Step = std::function<void(AppState &)>;

// A flat folder of `count` files f00000.txt, f00001.txt, ...
AppState::ScanFunction flatFolder(int count)
{
    return [count](const FolderPath &, ScanDepth, const std::atomic<bool> *) {
        ScanResult result;
        const QByteArray base = "/r";
        for (int i = 0; i < count; ++i)
            result.items.append(ScannedItem::fromScan(base + "/f" + QByteArray::number(i).rightJustified(5, '0')
                                                          + ".txt",
                                                      base, false, false, i, FileTime{i, 0}));
        return result;
    };
}

} // namespace

class TestAppStateDerive : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_tmp.isValid()); }

    // Sort changes reuse the filter's result; filter changes after them
    // must not reuse a stale one.
    void sortChangesAfterEveryFilter_data()
    {
        QTest::addColumn<Step>("filter");
        QTest::newRow("no filter") << Step([](AppState &s) { s.setVisibilityFilter(VisibilityFilter::all); });
        QTest::newRow("visible only") << Step([](AppState &) {});
        QTest::newRow("hidden only")
            << Step([](AppState &s) { s.setVisibilityFilter(VisibilityFilter::hiddenOnly); });
        QTest::newRow("files only") << Step([](AppState &s) { s.setItemTypeFilter(ItemTypeFilter::filesOnly); });
        QTest::newRow("folders only")
            << Step([](AppState &s) { s.setItemTypeFilter(ItemTypeFilter::foldersOnly); });
        QTest::newRow("rules") << Step([](AppState &s) {
            s.toggleExclusion(u"node_modules"_s);
            s.setCustomExclusionInput(u"10.txt"_s);
            s.addCustomExclusion();
        });
        QTest::newRow("everything excluded") << Step([](AppState &s) {
            s.setCustomExclusionInput(u"*"_s);
            s.addCustomExclusion();
        });
    }

    void sortChangesAfterEveryFilter()
    {
        QFETCH(Step, filter);
        AppState state(std::make_shared<ScriptedServices>());
        Gate gate;
        gate.open->release(4);
        state.setScanFunction(gate.function());
        QVERIFY(selectAndWait(state, m_tmp.path()));
        QCOMPARE(staleness(state), QString());

        filter(state);
        const QList<SortOrder> orders = {SortOrder::size,       SortOrder::alphabetical, SortOrder::date,
                                         SortOrder::foldersFirst, SortOrder::date,       SortOrder::size};
        for (SortOrder order : orders) {
            state.setSortOrder(order);
            QVERIFY2(staleness(state).isEmpty(), qPrintable(rawValue(order)));
            state.setSearchQuery(u"X"_s);
            QVERIFY2(staleness(state).isEmpty(), qPrintable(rawValue(order) + u" searched"_s));
            state.setSearchQuery(QString());
        }
        // A filter change after the sort changes starts over.
        state.setVisibilityFilter(VisibilityFilter::all);
        state.setItemTypeFilter(ItemTypeFilter::all);
        QCOMPARE(staleness(state), QString());
        state.setSortOrder(SortOrder::alphabetical);
        QCOMPARE(staleness(state), QString());
    }

    // The listing tells itself once per change of what it shows, whether it
    // is derived on the spot or on a worker.
    void listingSignals_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("burstSignals"); // on the spot, each keystroke that changes what is shown
        QTest::newRow("on the spot") << 300 << 3;
        QTest::newRow("on a worker") << 30000 << 1;
    }

    void listingSignals()
    {
        QFETCH(int, records);
        QFETCH(int, burstSignals);
        auto services = std::make_shared<ScriptedServices>();
        AppState state(services);
        state.setScanFunction(flatFolder(records));
        QVERIFY(selectAndWait(state, m_tmp.path()));
        QCOMPARE(state.totalCount(), records);
        QSignalSpy listing(&state, &AppState::listingChanged);
        QSignalSpy changed(&state, &AppState::changed);
        auto settled = [&state] {
            return QTest::qWaitFor([&state] { return !state.isDerivingListing(); }, 10000);
        };

        // One keystroke: one signal, and the listing is the searched one.
        state.setSearchQuery(u"f001"_s);
        const bool onWorker = burstSignals == 1;
        QCOMPARE(state.isDerivingListing(), onWorker);
        QCOMPARE(listing.count(), onWorker ? 0 : 1);
        QTRY_COMPARE(listing.count(), 1);
        QVERIFY(settled());
        QCoreApplication::processEvents();
        QCOMPARE(listing.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(state.totalCount(), 100);
        QCOMPARE(staleness(state), QString());

        // A query that keeps the same records changes no listing.
        state.setSearchQuery(u" f001 "_s);
        QVERIFY(settled());
        QCoreApplication::processEvents();
        QCOMPARE(listing.count(), 1);
        QCOMPARE(changed.count(), 2);

        // A burst of keystrokes: a worker tells the listing once, finished.
        listing.clear();
        for (const QString &query : {u"f0"_s, u"f00"_s, u"f000"_s, u"f0001"_s})
            state.setSearchQuery(query);
        QTRY_COMPARE(listing.count(), burstSignals);
        QVERIFY(settled());
        QCoreApplication::processEvents();
        QCOMPARE(listing.count(), burstSignals);
        QCOMPARE(state.totalCount(), 10);
        QCOMPARE(staleness(state), QString());

        // Enable all: one change of properties, one of the listing.
        listing.clear();
        state.setCustomExclusionInput(u"f0001*"_s);
        state.addCustomExclusion();
        QVERIFY(settled());
        QCOMPARE(listing.count(), 1);
        QCOMPARE(state.totalCount(), 0);
        state.setAllExclusions(false);
        QVERIFY(settled());
        QCOMPARE(listing.count(), 2);
        QCOMPARE(state.totalCount(), 10);
        changed.clear();
        state.setAllExclusions(true);
        QCOMPARE(changed.count(), 1);
        QVERIFY(settled());
        QCOMPARE(listing.count(), 3);
        QCOMPARE(state.totalCount(), 0);
        QCOMPARE(staleness(state), QString());

        // A path mode change keeps the records but not their lines.
        listing.clear();
        state.setPathMode(PathMode::fullPath);
        QCOMPARE(listing.count(), 1);

        // What goes out is the listing of the current options, even while
        // a worker still derives it.
        state.setAllExclusions(false);
        state.setSearchQuery(u"f0002"_s);
        state.copyToClipboard();
        QCOMPARE(services->clipboard.last(),
                 formats::plainText(ListingView::inOrder(listing::applySearch(state.allScannedItems(), u"f0002"_s)),
                                    PathMode::fullPath, ExtensionMode::withExtension));
        QVERIFY(settled());
        QCOMPARE(staleness(state), QString());
    }

    // The worker derives the list for the options of the scan's start; what
    // changed meanwhile must win at hand-over.
    void optionsChangedDuringScan_data()
    {
        QTest::addColumn<Step>("change");
        QTest::newRow("nothing") << Step([](AppState &) {});
        QTest::newRow("item type") << Step([](AppState &s) { s.setItemTypeFilter(ItemTypeFilter::filesOnly); });
        QTest::newRow("visibility") << Step([](AppState &s) { s.setVisibilityFilter(VisibilityFilter::all); });
        QTest::newRow("rule") << Step([](AppState &s) { s.toggleExclusion(u"node_modules"_s); });
        QTest::newRow("sort order") << Step([](AppState &s) { s.setSortOrder(SortOrder::size); });
        QTest::newRow("search") << Step([](AppState &s) { s.setSearchQuery(u" x "_s); });
        QTest::newRow("path mode") << Step([](AppState &s) { s.setPathMode(PathMode::fullPath); });
        QTest::newRow("extension mode")
            << Step([](AppState &s) { s.setExtensionMode(ExtensionMode::withoutExtension); });
    }

    void optionsChangedDuringScan()
    {
        QFETCH(Step, change);
        AppState state(std::make_shared<ScriptedServices>());
        state.setSearchQuery(u"txt"_s);
        Gate gate;
        state.setScanFunction(gate.function());
        state.selectFolder(QUrl::fromLocalFile(m_tmp.path()));
        QVERIFY(state.isScanning());
        change(state);
        gate.open->release();
        QTRY_VERIFY(!state.isScanning());
        QCOMPARE(state.allScannedItems().size(), trickyRecords().size());
        QCOMPARE(staleness(state), QString());
        // And the next sort change after a seeded hand-over.
        state.setSortOrder(SortOrder::date);
        QCOMPARE(staleness(state), QString());
    }
};

QTEST_MAIN(TestAppStateDerive)
#include "tst_appstate_derive.moc"
