// A walk's records are placed in their folders through the folder table
// they share; records made one by one are placed by their paths. Both must
// give the same tree, totals and bytes in every format, including folders
// drawn only because they lead to a listed entry.

#include "FileScanner.h"
#include "FolderIndex.h"
#include "Formats.h"
#include "ScanTotals.h"

#include "../common/Listings.h"
#include "Fixture.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace fixture;

// initTestCase scans one fixture once and both tests only read the result. m_scan.items and
// m_alone hold the same entries in the same order, so index i means the same entry in either list.
class TestPlacement : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QByteArray m_root;
    ScanResult m_scan;
    QList<ScannedItem> m_alone; // the same records, each with a table of its own

    QByteArray path(const QByteArray &relative) const { return join(m_root, relative); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_root = QFile::encodeName(m_dir.path()) + "/root";
        QVERIFY(makeFolder(m_root));
        for (const char *folder : {"src", "src/util", "src/.cache", "docs", "empty", "n", "n/n", "n/n/n", "n/n/n/n"})
            QVERIFY(makeFolder(path(folder)));
        // The four nested folders named n share a last name, so a lookup by name instead of whole
        // path would pick a wrong holder. Sizes differ so that totals and the order by size have
        // something to show.
        const std::pair<const char *, int> files[] = {
            {"src/main.cpp", 500}, {"src/util/report.txt", 10}, {"src/.cache/blob", 70}, {"docs/report.md", 1000},
            {"docs/Notes.txt", 5}, {"n/n/n/n/report.log", 3}, {"n/n/x.txt", 9}, {"zeta.txt", 2000}, {".dot", 1},
        };
        for (const auto &[name, size] : files)
            QVERIFY(writeFile(path(name), QByteArray(size, 'x')));
        // The target is resolved from src, where there is no zeta.txt, so the scan also meets a
        // link that leads nowhere.
        QVERIFY(makeLink("zeta.txt", path("src/link")));
        m_scan = FileScanner::scan(m_root, ScanDepth::recursive);
        QVERIFY(!m_scan.failed());
        for (const ScannedItem &item : std::as_const(m_scan.items)) {
            // fromScan takes the full path and the root, with no reference to the other records,
            // which is what makes these records stand alone.
            ScannedItem copy = ScannedItem::fromScan(item.rawPath(), m_root, item.isDirectory(), item.isHidden(),
                                                     item.size(), item.modificationTime());
            // fromScan is not given the kind, so it is carried over here; otherwise the two lists
            // could differ in more than their folder table.
            copy.setKind(item.kind());
            m_alone.append(copy);
        }
    }

    void sameFolders()
    {
        const FolderIndex shared(m_scan.items);
        const FolderIndex alone(m_alone);
        QCOMPARE(shared.holders(m_scan.items), alone.holders(m_alone));
        for (qsizetype i = 0; i < m_scan.items.size(); ++i) {
            // A folder's position is its own index in the list; a record that is not a folder has
            // to give FolderIndex::none.
            const std::int32_t expected = m_scan.items[i].isDirectory() ? std::int32_t(i) : FolderIndex::none;
            QCOMPARE(shared.positionOf(m_scan.items[i]), expected);
            QCOMPARE(alone.positionOf(m_alone[i]), expected);
        }
        // The holder of a nested record is the folder its path says.
        const std::vector<std::int32_t> holders = shared.holders(m_scan.items);
        for (qsizetype i = 0; i < m_scan.items.size(); ++i) {
            const QByteArray itemPath = m_scan.items[i].rawPath();
            const QByteArray folder = itemPath.first(itemPath.lastIndexOf('/'));
            // A negative holder stands for the scanned root, which is not in the list itself. For
            // src/main.cpp the holder is the index of src; for zeta.txt it is negative and the
            // path left is m_root.
            const std::int32_t h = holders[std::size_t(i)];
            QCOMPARE(h < 0 ? m_root : m_scan.items[h].rawPath(), folder);
        }
    }

    void sameBytesInEveryFormat_data()
    {
        QTest::addColumn<ItemTypeFilter>("type");
        QTest::addColumn<VisibilityFilter>("visibility");
        QTest::addColumn<QString>("search");
        QTest::addColumn<SortOrder>("sort");
        QTest::newRow("all") << ItemTypeFilter::all << VisibilityFilter::all << QString() << SortOrder::foldersFirst;
        QTest::newRow("files, by size") << ItemTypeFilter::filesOnly << VisibilityFilter::visibleOnly << QString()
                                        << SortOrder::size;
        QTest::newRow("search through leading folders") << ItemTypeFilter::all << VisibilityFilter::all
                                                        << u"report"_s << SortOrder::date;
        QTest::newRow("folders only") << ItemTypeFilter::foldersOnly << VisibilityFilter::hiddenOnly << QString()
                                      << SortOrder::alphabetical;
    }

    void sameBytesInEveryFormat()
    {
        QFETCH(ItemTypeFilter, type);
        QFETCH(VisibilityFilter, visibility);
        QFETCH(QString, search);
        QFETCH(SortOrder, sort);
        ListingOptions options;
        options.itemType = type;
        options.visibility = visibility;
        options.query = search;
        options.sortOrder = sort;
        options.patterns = {u"util"_s};
        options.folderTotals = true;
        for (const bool markdownTree : {false, true}) {
            options.markdownTree = markdownTree;
            // Slot 0 collects the output for m_scan.items and slot 1 that for m_alone; k moves on
            // once per list.
            QByteArray written[2];
            int k = 0;
            for (const QList<ScannedItem> *records : {&m_scan.items, &m_alone}) {
                const ListingSnapshot listing = ListingPipeline::run(scanOf(*records, m_root), options);
                // The bytes of all formats are appended in the same order, so a difference in any
                // one format makes the final comparison fail.
                for (const ExportFormat format : allCases<ExportFormat>())
                    written[k] += formats::bytes(format, listing);
                ++k;
            }
            // Two empty outputs would compare equal, so emptiness is ruled out first.
            QVERIFY(!written[0].isEmpty());
            QCOMPARE(written[0], written[1]);
        }
    }
};

QTEST_GUILESS_MAIN(TestPlacement)
#include "tst_placement.moc"
