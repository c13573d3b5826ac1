#include "FileScanner.h"
#include "FilterSort.h"
#include "ScanTotals.h"

#include "../common/Listings.h"
#include "Fixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace fixture;

namespace {

// What the listing of the same options (every item type, no search) holds
// beneath `folder`: the meaning the totals must have, counted the slow way.
FolderTotals countedInListing(const QList<ScannedItem> &listed, const QByteArray &folder)
{
    FolderTotals totals;
    for (const ScannedItem &item : listed) {
        if (!item.rawPath().startsWith(folder + '/'))
            continue;
        if (item.isDirectory()) {
            ++totals.folders;
        } else {
            ++totals.files;
            totals.bytes += item.size();
        }
    }
    return totals;
}

QList<ExclusionItem> customRules(const QString &patterns)
{
    QList<ExclusionItem> rules;
    for (const QString &pattern : patterns.split(u',', Qt::SkipEmptyParts))
        rules << ExclusionItem(pattern, true, true);
    return rules;
}

} // namespace

char *toString(const FolderTotals &totals)
{
    return QTest::toString(u"{%1 files, %2 folders, %3 bytes}"_s.arg(totals.files).arg(totals.folders).arg(totals.bytes));
}

class TestTotals : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QByteArray m_root;
    ScanResult m_scan;

    QByteArray path(const QByteArray &relative) const { return join(m_root, relative); }

    // The totals of the folder record at `relative` among `items`.
    const FolderTotals *at(const ScanTotals &totals, const QList<ScannedItem> &items, const QByteArray &relative) const
    {
        for (const ScannedItem &item : items) {
            if (item.rawPath() == path(relative))
                return totals.of(item);
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_root = QFile::encodeName(m_dir.path()) + "/root";
        QVERIFY(makeFolder(m_root));
        QVERIFY(writeFile(path("a.txt"), "12345"));
        QVERIFY(writeFile(path(".hidden.txt"), "123"));
        QVERIFY(makeFolder(path("empty")));
        QVERIFY(makeFolder(path("sub")));
        QVERIFY(writeFile(path("sub/b.bin"), QByteArray(10, 'b')));
        QVERIFY(makeFolder(path("sub/.secret")));
        QVERIFY(writeFile(path("sub/.secret/c.txt"), QByteArray(7, 'c')));
        QVERIFY(makeFolder(path("sub/node_modules")));
        QVERIFY(writeFile(path("sub/node_modules/d.js"), QByteArray(100, 'd')));
        QVERIFY(makeLink("a.txt", path("sub/link")));
        m_scan = FileScanner::scan(m_root, ScanDepth::recursive);
        QVERIFY(!m_scan.failed());
    }

    void knownTotals_data()
    {
        QTest::addColumn<VisibilityFilter>("visibility");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<FolderTotals>("grand");
        QTest::addColumn<FolderTotals>("sub");

        // What lies in a hidden folder is hidden with it, whatever its own
        // name; the link counts as a file of its own size (its target's length).
        QTest::newRow("visible") << VisibilityFilter::visibleOnly << QString()
                                 << FolderTotals{4, 3, 5 + 10 + 100 + 5} << FolderTotals{3, 1, 10 + 100 + 5};
        QTest::newRow("all") << VisibilityFilter::all << QString()
                             << FolderTotals{6, 4, 3 + 5 + 10 + 7 + 100 + 5} << FolderTotals{4, 2, 10 + 7 + 100 + 5};
        QTest::newRow("hidden only") << VisibilityFilter::hiddenOnly << QString()
                                     << FolderTotals{2, 1, 3 + 7} << FolderTotals{1, 1, 7};
        QTest::newRow("excluded folder takes its contents")
            << VisibilityFilter::visibleOnly << u"node_modules"_s
            << FolderTotals{3, 2, 5 + 10 + 5} << FolderTotals{2, 0, 10 + 5};
        QTest::newRow("excluded names") << VisibilityFilter::all << u"*.txt,link"_s
                                        << FolderTotals{2, 4, 110} << FolderTotals{2, 2, 110};
    }

    void knownTotals()
    {
        QFETCH(VisibilityFilter, visibility);
        QFETCH(QString, rules);
        QFETCH(FolderTotals, grand);
        QFETCH(FolderTotals, sub);

        const QList<ExclusionItem> exclusions = customRules(rules);
        const ScanTotals totals = totalsOf(m_scan.items, visibility, exclusions);
        QCOMPARE(totals.grand(), grand);
        QVERIFY(at(totals, m_scan.items, "sub"));
        QCOMPARE(*at(totals, m_scan.items, "sub"), sub);

        // Every folder, listed or not, against the listing counted by hand;
        // by position and by record (or a copy of it) alike.
        const QList<ScannedItem> listed = listing::filterAndSort(
            m_scan.items, ItemTypeFilter::all, visibility, exclusions, SortOrder::alphabetical);
        QCOMPARE(countedInListing(listed, m_root), grand);
        for (qsizetype i = 0; i < m_scan.items.size(); ++i) {
            const ScannedItem &item = m_scan.items[i];
            const FolderTotals *atRecord = totals.atRecord(i);
            QCOMPARE(atRecord != nullptr, item.isDirectory());
            QCOMPARE(totals.of(item), atRecord);
            QCOMPARE(totals.of(ScannedItem(item)), atRecord);
            if (atRecord)
                QCOMPARE(*atRecord, countedInListing(listed, item.rawPath()));
        }
        QCOMPARE(totals.folderCount(), 4);
        QVERIFY(!totals.atRecord(-1));
        QVERIFY(!totals.atRecord(m_scan.items.size()));
    }

    void itemTypeAndLeftOutRecords()
    {
        // What filterAndSort would leave out by flag is not counted; the
        // records' order does not matter, and the item-type filter is not
        // the totals' business.
        QList<ScannedItem> items = m_scan.items;
        std::reverse(items.begin(), items.end());
        std::vector<bool> leftOut(std::size_t(items.size()), false);
        for (qsizetype i = 0; i < items.size(); ++i)
            leftOut[std::size_t(i)] = items[i].relativePathBytes() == "sub/b.bin";
        const ScanTotals totals = totalsOf(items, VisibilityFilter::visibleOnly, {}, leftOut);
        QCOMPARE(totals.grand(), (FolderTotals{3, 3, 5 + 100 + 5}));
        QCOMPARE(*at(totals, items, "sub"), (FolderTotals{2, 1, 100 + 5}));
        QCOMPARE(*at(totals, items, "sub/node_modules"), (FolderTotals{1, 0, 100}));
        QCOMPARE(*at(totals, items, "empty"), FolderTotals{});
    }

    void recordsWithoutSharedTable()
    {
        // Records made one by one share no folder table and are placed by
        // their paths; the totals must not depend on it.
        QList<ScannedItem> alone;
        for (const ScannedItem &item : std::as_const(m_scan.items)) {
            alone.append(ScannedItem::fromScan(item.rawPath(), m_root, item.isDirectory(), item.isHidden(), item.size(),
                                               item.hasModificationDate() ? std::optional(item.modificationTime())
                                                                          : std::nullopt));
        }
        for (const VisibilityFilter visibility : {VisibilityFilter::visibleOnly, VisibilityFilter::all}) {
            const QList<ExclusionItem> rules = customRules(u"node_modules"_s);
            const ScanTotals shared = totalsOf(m_scan.items, visibility, rules);
            const ScanTotals separate = totalsOf(alone, visibility, rules);
            QCOMPARE(separate.grand(), shared.grand());
            for (qsizetype i = 0; i < alone.size(); ++i) {
                QCOMPARE(separate.atRecord(i) != nullptr, shared.atRecord(i) != nullptr);
                if (shared.atRecord(i))
                    QCOMPARE(*separate.of(alone[i]), *shared.atRecord(i));
            }
        }
    }

    void shallowAndEmptyScans()
    {
        const ScanResult shallow = FileScanner::scan(m_root, ScanDepth::shallow);
        const ScanTotals totals = totalsOf(shallow.items, VisibilityFilter::all, {});
        QCOMPARE(totals.grand(), (FolderTotals{2, 2, 8}));
        // A folder that was not walked holds nothing the scan knows of.
        QCOMPARE(*at(totals, shallow.items, "sub"), FolderTotals{});

        const ScanTotals none = totalsOf({}, VisibilityFilter::all, {});
        QCOMPARE(none.grand(), FolderTotals{});
        QCOMPARE(none.folderCount(), 0);
    }

    // QTemporaryDir removes the fixture.
};

QTEST_GUILESS_MAIN(TestTotals)
#include "tst_totals.moc"
