// The folder tree's model over listings made the way the window makes them
// (the listing pipeline): which rows show under
// every option, their order within each folder, the way to search matches,
// the totals columns, and Qt's own consistency checks.

#include "Formatting.h"
#include "ItemTreeModel.h"
#include "UiLanguage.h"

#include "../../common/Listings.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QTest>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

// One scanned entry in short form. In kTree no two entries share a day and no two files share a
// size, so the date and size orders expected below have no ties among files.
struct Entry
{
    const char *path; // below /p; a trailing "/" makes a folder
    qint64 size;
    int day;          // of December 2025
};

// Scan order: each folder before what it holds.
const Entry kTree[] = {
    {"src/", 0, 3},         {"src/main.cpp", 500, 9},   {"src/File10.h", 20, 4},
    {"src/file2.h", 30, 5}, {"src/util/", 0, 2},        {"src/util/report.txt", 10, 1},
    {"docs/", 0, 8},        {"docs/report.md", 1000, 7}, {"docs/Notes.txt", 5, 6},
    {".git/", 0, 10},       {".git/config", 7, 11},     {"zeta.txt", 2000, 12},
    {"alpha.log", 1, 13},   {"empty/", 0, 14},
};

// Builds a new Scan at each call, with equal contents. Tests that need the model to stay on one
// scan keep a single result and pass it on; calling again stands for a rescan.
std::shared_ptr<const Scan> scanned()
{
    QList<ScannedItem> items;
    for (const Entry &e : kTree) {
        QString rel = QString::fromUtf8(e.path);
        const bool folder = rel.endsWith(u'/');
        if (folder)
            rel.chop(1);
        // Looks at the last part of the path only, so ".git" is hidden but ".git/config" is not.
        // The slash has to be chopped off before this, or a folder's last part would be empty.
        const bool hidden = rel.section(u'/', -1).startsWith(u'.');
        items.append(ScannedItem::fromPaths(u"/p/"_s + rel, u"/p"_s, folder, hidden, e.size,
                                            QDateTime(QDate(2025, 12, e.day), QTime(12, 0))));
    }
    return scanOf(items, "/p");
}

// What a test row asks of a listing. Each argument has a default, so a row names only the leading
// ones it needs and fills gaps with {}. An empty enum value stands for folders first, every item
// type and visible entries only, as the first row of rowsFollowTheListing shows.
struct Options
{
    Options(SortOrder sort = {}, ItemTypeFilter type = {}, VisibilityFilter visibility = {}, QString search = {},
            QStringList rules = {}, std::vector<bool> leftOut = {})
        : sort(sort), type(type), visibility(visibility), search(std::move(search)), rules(std::move(rules)),
          leftOut(std::move(leftOut))
    {
    }
    SortOrder sort;
    ItemTypeFilter type;
    VisibilityFilter visibility;
    QString search;
    QStringList rules; // enabled exclusion patterns
    // One flag for each record, in the order of kTree: index 1 is src/main.cpp. Empty means that
    // .gitignore plays no part.
    std::vector<bool> leftOut; // as the scan's .gitignore decisions
};

// Turns the short options into a snapshot from the listing pipeline. Without ignore flags the
// snapshot is made from the very scan passed in, which the tests for a listing without a reset
// depend on.
ListingSnapshot listingFor(const std::shared_ptr<const Scan> &scan, const Options &o)
{
    ListingOptions options;
    options.sortOrder = o.sort;
    options.itemType = o.type;
    options.visibility = o.visibility;
    options.query = o.search;
    options.patterns = o.rules;
    if (o.leftOut.empty())
        return ListingPipeline::run(scan, options);
    // The decisions belong to a scan, so the same records and folder go into a new one that
    // carries the flags; the option then puts them to use.
    options.gitignore = true;
    return ListingPipeline::run(scanOf(scan->records(), scan->folder(), o.leftOut), options);
}

// Every row, indented by depth; a folder that is only the way to listed
// entries in parentheses.
void render(const ItemTreeModel &model, const QModelIndex &parent, int depth, QStringList &out)
{
    // Walks depth first through the model's public interface, so under a QAbstractItemModelTester
    // each row of the listing is also visited.
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const ScannedItem *item = model.record(index);
        // The scan has no record for the scanned folder itself; a row without one gets the slash
        // of a folder and is not put in parentheses.
        QString name = index.data().toString() + (!item || item->isDirectory() ? u"/"_s : QString());
        if (item && !model.isListed(index))
            name = u'(' + name + u')';
        // Two spaces for each level: report.txt in src/util lies at depth 3, below p, src and
        // util, and gets six.
        out.append(QString(depth * 2, u' ') + name);
        render(model, index, depth + 1, out);
    }
}

// Starts from the invalid index, so the scanned folder's own row comes first and counts in the
// sizes the tests compare.
QStringList render(const ItemTreeModel &model)
{
    QStringList out;
    render(model, {}, 0, out);
    return out;
}

} // namespace

// The tests share no state through this class: each makes its own model and feeds it listings from
// the helpers above.
class TestItemTreeModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsFollowTheListing_data()
    {
        QTest::addColumn<Options>("options");
        QTest::addColumn<QStringList>("rows");

        // file2.h comes before File10.h because 2 is less than 10 and case does not count. The
        // .git folder is hidden and so not listed itself, but config in it is, which keeps the
        // folder as a way.
        QTest::newRow("folders first, natural order in each folder")
            << Options{}
            << QStringList{u"p/"_s,           u"  (.git/)"_s,      u"    config"_s, u"  docs/"_s,
                           u"    Notes.txt"_s, u"    report.md"_s,  u"  empty/"_s, u"  src/"_s,
                           u"    util/"_s,     u"      report.txt"_s, u"    file2.h"_s, u"    File10.h"_s,
                           u"    main.cpp"_s,  u"  alpha.log"_s,    u"  zeta.txt"_s};
        // Only files go by size: .git/ with 7 bytes beneath it still comes before docs/ with 1005.
        // With everything visible, .git/ is listed in its own right and loses its parentheses.
        QTest::newRow("size: folders first, then the largest file")
            << Options{SortOrder::size, ItemTypeFilter::all, VisibilityFilter::all}
            << QStringList{u"p/"_s,         u"  .git/"_s,          u"    config"_s,   u"  docs/"_s,
                           u"    report.md"_s, u"    Notes.txt"_s, u"  empty/"_s,     u"  src/"_s,
                           u"    util/"_s,  u"      report.txt"_s, u"    main.cpp"_s, u"    file2.h"_s,
                           u"    File10.h"_s, u"  zeta.txt"_s,     u"  alpha.log"_s};
        // Folders kept only as the way to files take their place in the
        // order among the files: newest first, not grouped.
        QTest::newRow("files only by date: folders on the way sorted with them")
            << Options{SortOrder::date, ItemTypeFilter::filesOnly, VisibilityFilter::visibleOnly}
            << QStringList{u"p/"_s,          u"  alpha.log"_s,   u"  zeta.txt"_s,     u"  (.git/)"_s,
                           u"    config"_s,  u"  (docs/)"_s,     u"    report.md"_s,  u"    Notes.txt"_s,
                           u"  (src/)"_s,    u"    main.cpp"_s,  u"    file2.h"_s,    u"    File10.h"_s,
                           u"    (util/)"_s, u"      report.txt"_s};
        // The query is in capitals and the names are not, so this row also covers matching without
        // regard to case.
        QTest::newRow("search keeps the folders that lead to a match")
            << Options{SortOrder::alphabetical, ItemTypeFilter::all, VisibilityFilter::visibleOnly, u"REPORT"_s}
            << QStringList{u"p/"_s, u"  (docs/)"_s, u"    report.md"_s, u"  (src/)"_s, u"    (util/)"_s,
                           u"      report.txt"_s};
        // The name report.txt lacks the word, but its path src/util/report.txt has it, so the file
        // stays; the other files in src go.
        QTest::newRow("a folder that matches keeps only matches beneath")
            << Options{SortOrder::foldersFirst, ItemTypeFilter::all, VisibilityFilter::visibleOnly, u"util"_s}
            << QStringList{u"p/"_s, u"  (src/)"_s, u"    util/"_s, u"      report.txt"_s};
        // A folder with nothing in it is still listed, and none is in parentheses, since each is
        // here for itself and not as a way to a file.
        QTest::newRow("folders only: no file rows")
            << Options{SortOrder::foldersFirst, ItemTypeFilter::foldersOnly, VisibilityFilter::visibleOnly}
            << QStringList{u"p/"_s, u"  docs/"_s, u"  empty/"_s, u"  src/"_s, u"    util/"_s};
        // Hidden goes by an entry's own name, so config does not count as hidden for lying in
        // .git.
        QTest::newRow("hidden only: a hidden folder without its visible file")
            << Options{SortOrder::foldersFirst, ItemTypeFilter::all, VisibilityFilter::hiddenOnly}
            << QStringList{u"p/"_s, u"  .git/"_s};
    }

    void rowsFollowTheListing()
    {
        QFETCH(Options, options);
        QFETCH(QStringList, rows);
        ItemTreeModel model;
        // Attached while the model is empty, so it follows the change to the first listing too; in
        // this mode a broken rule fails the test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // True means that the model was reset, which a first listing has to do. False, as other
        // tests here expect, means that the rows stayed and only their contents changed.
        QVERIFY(model.setListing(listingFor(scanned(), options)));
        QCOMPARE(render(model), rows);
    }

    // One model through a series of listings of one scan and of another,
    // every row visited after each, under Qt's consistency checks; folders
    // the user opened stay remembered while they still show.
    void staysConsistentAcrossListings()
    {
        ItemTreeModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const std::shared_ptr<const Scan> all = scanned();
        QVERIFY(model.setListing(listingFor(all, {})));
        // Folders come first and in name order, .git, docs, empty, src, which puts src at row 3.
        const QModelIndex src = model.index(3, 0, model.folderIndex());
        QCOMPARE(src.data().toString(), u"src"_s);
        // The test plays the part of the view here, telling the model which folders the user
        // opened.
        model.noteExpanded(src, true);
        model.noteExpanded(model.index(0, 0, src), true); // util

        QVERIFY(model.setListing(listingFor(all, {SortOrder::date, ItemTypeFilter::filesOnly})));
        // The 14 entries and the scanned folder make 15 rows; empty/ holds no file and drops out,
        // which leaves 14.
        QCOMPARE(render(model).size(), 14);
        QStringList remembered;
        for (const QModelIndex &index : model.rememberedExpanded())
            remembered.append(index.data().toString());
        QCOMPARE(remembered, (QStringList{u"src"_s, u"util"_s}));

        // Nothing matches, so only the scanned folder's row is left, and neither src nor util
        // shows to be remembered.
        QVERIFY(model.setListing(listingFor(all, {{}, {}, {}, u"zzz"_s})));
        QCOMPARE(render(model), QStringList{u"p/"_s});
        QVERIFY(model.rememberedExpanded().isEmpty());

        // Only texts change: no reset, same rows.
        ListingPipeline pipeline(all);
        ListingOptions texts;
        QVERIFY(model.setListing(pipeline.snapshot(texts)));
        texts.extensionMode = ExtensionMode::withoutExtension;
        // Leaving out extensions changes what the rows say and not which rows there are, so the
        // model must not reset.
        QVERIFY(!model.setListing(pipeline.snapshot(texts)));
        uilanguage::install(AppLanguage::ru);
        model.retranslate();
        QCOMPARE(model.headerData(ItemTreeModel::ItemsColumn, Qt::Horizontal).toString(), u"Элементы"_s);
        // The installed language holds for the whole program, so it is set back for the tests that
        // compare English texts.
        uilanguage::install(AppLanguage::en);
        // Row 1 of src is file2.h, after the folder util; it reads "file2" now, so the new texts
        // did arrive without a reset.
        QCOMPARE(model.index(1, 0, model.index(3, 0, model.folderIndex())).data().toString(), u"file2"_s);

        // Another scan forgets what was opened.
        QVERIFY(model.setListing(listingFor(scanned(), {})));
        // The new scan has the same paths as the old one, so an equal path alone does not carry an
        // opened folder over.
        QVERIFY(model.rememberedExpanded().isEmpty());
        QCOMPARE(render(model).size(), 15);
    }

    // A listing after another clears only what the one before it set: one
    // model taken through searches, filters and orders in turn shows what a
    // fresh model shows for each, with the folders it already ordered.
    void eachListingShowsAsIfFirst()
    {
        // One scan serves the whole sequence, so the model goes from listing to listing and does
        // not start over with a new scan.
        const std::shared_ptr<const Scan> all = scanned();
        // The searches narrow from "r" to "report", go through one without a match and widen again
        // to "re", so rows have to come back as well as go; the empty options at both ends check
        // the return to the start.
        const QList<Options> sequence{
            {},
            {SortOrder::foldersFirst, {}, {}, u"r"_s},
            {SortOrder::foldersFirst, {}, {}, u"re"_s},
            {SortOrder::foldersFirst, {}, {}, u"report"_s},
            {SortOrder::foldersFirst, {}, {}, u"zzz"_s},
            {SortOrder::foldersFirst, {}, {}, u"re"_s},
            {SortOrder::date, ItemTypeFilter::filesOnly},
            {SortOrder::date, ItemTypeFilter::filesOnly, {}, u"t"_s},
            {SortOrder::size, ItemTypeFilter::foldersOnly, VisibilityFilter::all},
            {SortOrder::alphabetical, {}, VisibilityFilter::hiddenOnly},
            {},
        };
        ItemTreeModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (const Options &options : sequence) {
            model.setListing(listingFor(all, options));
            // Has held no other listing, so a mark the long-lived model failed to clear shows up
            // as a difference between the two.
            ItemTreeModel fresh;
            fresh.setListing(listingFor(all, options));
            QCOMPARE(render(model), render(fresh));
        }
    }

    void searchOpensTheWayToMatchesWithinABudget()
    {
        ItemTreeModel model;
        model.setListing(listingFor(scanned(), {SortOrder::foldersFirst, {}, {}, u"report"_s}));
        auto names = [](const QModelIndexList &list) {
            QStringList out;
            for (const QModelIndex &index : list)
                out.append(index.data().toString());
            return out;
        };
        // Nearest the top first.
        QCOMPARE(names(model.foldersLeadingToListed(100)), (QStringList{u"p"_s, u"docs"_s, u"src"_s, u"util"_s}));
        // The numbers fit a budget spent on the rows that opening shows: p shows docs and src,
        // docs shows report.md, which makes three; src would need a fourth. The scanned folder is
        // given even with a budget of 0, as the next line checks.
        QCOMPARE(names(model.foldersLeadingToListed(3)), (QStringList{u"p"_s, u"docs"_s}));
        QCOMPARE(names(model.foldersLeadingToListed(0)), QStringList{u"p"_s});
    }

    // Folder totals count what passes visibility, the rules and the ignore
    // decisions, whatever the item type or the search leave in the rows.
    void totalsColumns_data()
    {
        QTest::addColumn<Options>("options");
        QTest::addColumn<qint64>("rootBytes");
        QTest::addColumn<QString>("rootItems");
        QTest::addColumn<qint64>("srcBytes");
        QTest::addColumn<QString>("srcItems");

        // Visible: everything but the .git folder itself (its visible file counts).
        QTest::newRow("visible") << Options{} << qint64(3573) << u"13"_s << qint64(560) << u"5"_s;
        // Only main.cpp and the way to it are in the rows, yet the totals are those of the row
        // above.
        QTest::newRow("files only, searched: same totals")
            << Options{SortOrder::size, ItemTypeFilter::filesOnly, {}, u"main"_s} << qint64(3573) << u"13"_s
            << qint64(560) << u"5"_s;
        // With everything visible there are 14 entries. The rule takes out util and the 10 bytes
        // of report.txt in it: 12 entries and 3573 - 10 = 3563 bytes, and for src 5 - 2 = 3
        // entries and 550 bytes.
        QTest::newRow("a rule leaves a folder out with what it holds")
            << Options{{}, {}, VisibilityFilter::all, {}, {u"util"_s}} << qint64(3563) << u"12"_s << qint64(550)
            << u"3"_s;
        std::vector<bool> ignored(std::size(kTree), false);
        ignored[1] = true; // src/main.cpp
        // Without the 500 bytes of main.cpp, 13 of the 14 entries and 3073 bytes are left; src
        // keeps 4 entries and 60 bytes.
        QTest::newRow("ignore decisions")
            << Options{{}, {}, VisibilityFilter::all, {}, {}, ignored} << qint64(3073) << u"13"_s << qint64(60)
            << u"4"_s;
    }

    void totalsColumns()
    {
        QFETCH(Options, options);
        QFETCH(qint64, rootBytes);
        QFETCH(QString, rootItems);
        QFETCH(qint64, srcBytes);
        QFETCH(QString, srcItems);
        const std::shared_ptr<const Scan> all = scanned();
        ItemTreeModel model;
        model.setListing(listingFor(all, options));
        auto cell = [](const QModelIndex &row, int column) { return row.siblingAtColumn(column).data().toString(); };
        // Finds a direct child by the name it shows, since its row number changes with the
        // options; an invalid index means there is no such row.
        auto child = [&](const QModelIndex &parent, const QString &name) {
            for (int row = 0; row < model.rowCount(parent); ++row) {
                if (model.index(row, 0, parent).data().toString() == name)
                    return model.index(row, 0, parent);
            }
            return QModelIndex();
        };
        const QModelIndex root = model.folderIndex();
        const QModelIndex src = child(root, u"src"_s);
        QVERIFY(src.isValid());
        QCOMPARE(cell(root, ItemTreeModel::SizeColumn), formatting::byteCount(rootBytes));
        QCOMPARE(cell(root, ItemTreeModel::ItemsColumn), rootItems);
        QCOMPARE(cell(src, ItemTreeModel::SizeColumn), formatting::byteCount(srcBytes));
        QCOMPARE(cell(src, ItemTreeModel::ItemsColumn), srcItems);
        // Record 0 is src: a folder shows its own date, not the newest one beneath it. The scanned
        // folder has no record, so its cell is empty.
        QCOMPARE(cell(src, ItemTreeModel::ModifiedColumn), all->records().at(0).formattedDate());
        QCOMPARE(cell(root, ItemTreeModel::ModifiedColumn), QString());

        // A file shows its own size and no count.
        const QModelIndex main = child(src, u"main.cpp"_s);
        // The row with ignore decisions leaves main.cpp out of the listing, so there is no such
        // row to check there.
        if (main.isValid()) {
            QCOMPARE(cell(main, ItemTreeModel::SizeColumn), all->records().at(1).formattedSize());
            QCOMPARE(cell(main, ItemTreeModel::ItemsColumn), QString());
        }
    }

    // Switching a rule changes the totals without a reset: what the view
    // opened stays open.
    void totalsFollowRulesWithoutReset()
    {
        const std::shared_ptr<const Scan> all = scanned();
        ItemTreeModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const Options options{{}, ItemTypeFilter::filesOnly, {}, u"main"_s};
        QVERIFY(model.setListing(listingFor(all, options)));
        QCOMPARE(model.folderIndex().siblingAtColumn(ItemTreeModel::ItemsColumn).data().toString(), u"13"_s);
        // The same rows (no .md file matches anyway), one more rule.
        Options withRule = options;
        withRule.rules = {u"*.md"_s};
        // Both listings come from the same scan and show p, src and main.cpp, so the model can
        // keep its rows. The rule takes docs/report.md out of the count, 13 to 12.
        QVERIFY(!model.setListing(listingFor(all, withRule)));
        QCOMPARE(model.folderIndex().siblingAtColumn(ItemTreeModel::ItemsColumn).data().toString(), u"12"_s);
    }

    // A folder the scan could not read is marked, not shown as empty.
    void unreadableFolderIsMarked()
    {
        ScanResult walked;
        walked.items = scanned()->records();
        // The walk reports a folder it could not read with its path and the errno; the tooltip
        // checked below ends with the system's text for that error.
        walked.unreadable = {{"/p/empty", EACCES}};
        ItemTreeModel model;
        QVERIFY(model.setListing(listingFor(Scan::make("/p", ScanDepth::recursive, 0, walked, false), {})));
        QModelIndex empty, docs;
        for (int row = 0; row < model.rowCount(model.folderIndex()); ++row) {
            const QModelIndex index = model.index(row, 0, model.folderIndex());
            if (index.data().toString() == u"empty"_s)
                empty = index;
            if (index.data().toString() == u"docs"_s)
                docs = index;
        }
        QVERIFY(empty.isValid() && docs.isValid());
        QCOMPARE(empty.siblingAtColumn(ItemTreeModel::ItemsColumn).data().toString(), u"not read"_s);
        // A mark in place of a size: 0 bytes would claim that the folder had been read and found
        // empty.
        QCOMPARE(empty.siblingAtColumn(ItemTreeModel::SizeColumn).data().toString(), formatting::missingMark());
        QVERIFY(empty.data(Qt::ToolTipRole).toString().endsWith(u"Could not be read: Permission denied"_s));
        // Cache keys tell two icons apart without drawing them; the readable docs serves as the
        // ordinary folder.
        QVERIFY(empty.data(Qt::DecorationRole).value<QIcon>().cacheKey()
                != docs.data(Qt::DecorationRole).value<QIcon>().cacheKey());
        QCOMPARE(docs.siblingAtColumn(ItemTreeModel::ItemsColumn).data().toString(), u"2"_s);
        uilanguage::install(AppLanguage::ru);
        // The same index answers in Russian without a call to retranslate: the text is made when
        // it is asked for, not kept from the listing.
        QCOMPARE(empty.siblingAtColumn(ItemTreeModel::ItemsColumn).data().toString(), u"не прочитано"_s);
        QVERIFY(empty.data(Qt::ToolTipRole).toString().endsWith(u"Не удалось прочитать: Отказано в доступе"_s));
        uilanguage::install(AppLanguage::en);
    }
};

// The model hands out icons, so this test needs a GUI application object.
QTEST_MAIN(TestItemTreeModel)
#include "tst_item_tree_model.moc"
