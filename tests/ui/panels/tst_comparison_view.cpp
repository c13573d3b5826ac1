// The preview of a comparison with a saved listing: the bar with the file,
// the counts, Changes only and End Comparison (named, and in the Tab order),
// the Table's Status column with removed rows in grey, the Tree's changes
// beneath each folder, the Text's differences, in both languages.

#include "PanelTestSupport.h"

#include "ItemTableModel.h"
#include "ItemTreeModel.h"
#include "PreviewAreaView.h"
#include "SegmentedControl.h"
#include "SelectableTextView.h"

#include <QCheckBox>
#include <QSet>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTreeView>

#include <cerrno>
#include <functional>

using namespace Qt::StringLiterals;

// Builds a project folder, saves its listing as JSON, then changes the folder, so that comparing
// the two gives one removed and one added file. The setup runs once, and the tests share its
// folder and saved listing without writing to them. showsTheComparison takes one view through the
// whole life of a comparison, so its steps depend on the state the earlier ones left.
// cellsFitTheirColumns makes a new view for each data row and measures the texts against the
// column widths.
class TestComparisonView : public QObject
{
    Q_OBJECT

private:
    // Holds both the project folder and the saved listing. The listing lies beside the project,
    // not in it, so a scan of the project doesn't meet it.
    QTemporaryDir m_dir;
    QString m_folder;
    QString m_saved;

    // Finds a descendant by object name and type. It returns null after printing the name, so the
    // log tells which lookup failed.
    template <typename T>
    T *child(QWidget &parent, const QString &name)
    {
        T *found = parent.findChild<T *>(name);
        if (!found)
            qWarning("no %s", qPrintable(name));
        return found;
    }

private Q_SLOTS:
    // The order matters: the listing is saved while the folder is whole, and the folder is changed
    // only afterwards. The other way round, the comparison would find no differences.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The temporary path can lead through a symlink, as it does on macOS. It is resolved here,
        // so that every path built from m_folder has the same resolved start.
        m_folder = QFileInfo(m_dir.path()).canonicalFilePath() + u"/project"_s;
        makeProjectTree(m_folder);
        {
            AppState saving(std::make_shared<PanelServices>());
            // Without the recursive depth the listing would lack the files inside src, and
            // src/extra.cpp would not be the one difference there.
            saving.setScanDepth(ScanDepth::recursive);
            QVERIFY(selectAndWait(saving, m_folder));
            m_saved = m_dir.filePath(u"project.json"_s);
            QFile out(m_saved);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(saving.listingBytes(ExportFormat::json));
        }
        // In the listing but no longer on disk: the removed file. The next line makes the opposite
        // case, on disk but not in the listing.
        QVERIFY(QFile::remove(m_folder + u"/notes.txt"_s));
        writeTestFile(m_folder + u"/src/extra.cpp"_s, 9);
    }

    void showsTheComparison()
    {
        // The language is set before the view is built, because the expected texts below are
        // English.
        uilanguage::install(AppLanguage::en);
        AppState state(std::make_shared<PanelServices>());
        PreviewAreaView view(&state);
        view.resize(900, 500);
        view.show();
        QVERIFY(selectAndWait(state, m_folder));
        auto *bar = child<QWidget>(view, u"comparisonBar"_s);
        // The bar is there from the start and merely hidden, so the same pointer serves up to the
        // end of the test.
        QVERIFY(bar && bar->isHidden());

        state.compareWith(m_saved);
        // The marks and the end of the scan are awaited together, since the checks below need
        // both.
        QTRY_VERIFY(state.comparisonMarks() && !state.isScanning());
        QVERIFY(!bar->isHidden());
        QCOMPARE(child<QLabel>(view, u"addedCount"_s)->text(), u"+1"_s);
        // The count is written with the minus sign U+2212, as is the Status column, while the text
        // output below uses a plain hyphen.
        QCOMPARE(child<QLabel>(view, u"removedCount"_s)->text(), u"\u22121"_s);
        auto *changesOnly = child<QCheckBox>(view, u"changesOnlyCheck"_s);
        auto *end = child<QPushButton>(view, u"endComparisonButton"_s);
        QCOMPARE(changesOnly->accessibleName(), u"Changes only"_s);
        QCOMPARE(end->accessibleName(), u"End Comparison"_s);
        // Tab: the search, the mode, then the comparison's switches.
        const QList<QWidget *> chain = view.tabChain();
        QCOMPARE(chain.indexOf(changesOnly), 2);
        QCOMPARE(chain.indexOf(end), 3);

        // Text: the differences as quarvo-list --compare writes them.
        view.setPreviewMode(PreviewMode::text);
        QCOMPARE(state.plainTextOutput(),
                 u"- notes.txt\n+ src/extra.cpp\n\n1 added, 1 removed, 0 changed, 0 moved"_s);

        // Table: a Status column first, the removed row in grey.
        view.setPreviewMode(PreviewMode::table);
        auto *table = child<QTableView>(view, u"itemTable"_s);
        QVERIFY(table);
        QAbstractItemModel *model = table->model();
        // ColumnCount leaves out the Status column, so a comparison shows one column more. After
        // End Comparison the count is ColumnCount again.
        QCOMPARE(model->columnCount(), ItemTableModel::ColumnCount + 1);
        // logicalIndex(0) tells which model column is drawn leftmost. This checks the order on
        // screen, whatever number the column has in the model.
        QCOMPARE(table->horizontalHeader()->logicalIndex(0), int(ItemTableModel::StatusColumn));
        // Without this flag the loop would pass even if the table had no row for notes.txt.
        bool sawRemoved = false;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString name = model->index(row, ItemTableModel::NameColumn).data().toString();
            const QString status = model->index(row, ItemTableModel::StatusColumn).data().toString();
            if (name == u"notes.txt"_s) {
                sawRemoved = true;
                QCOMPARE(status, u"\u2212 Removed"_s);
                QCOMPARE(model->index(row, ItemTableModel::NameColumn).data(Qt::ForegroundRole).value<QBrush>().color(),
                         ItemTableModel::statusColor(comparison::Status::removed));
            }
            // An unchanged file has an empty status, not a word for "unchanged".
            if (name == u"README.md"_s)
                QCOMPARE(status, QString());
        }
        QVERIFY(sawRemoved);

        // Changes only, from its switch.
        changesOnly->click();
        QVERIFY(state.showsChangesOnly());
        // The two differences remain, out of all the rows. The check retries, as the model may be
        // refreshed after the click.
        QTRY_COMPARE(model->rowCount(), 2);

        // Tree: the folder with a change beneath says so.
        changesOnly->click();
        view.setPreviewMode(PreviewMode::tree);
        auto *tree = child<QTreeView>(view, u"itemTree"_s);
        QVERIFY(tree);
        const QModelIndex root = tree->model()->index(0, 0);
        // The root counts changes at any depth: notes.txt directly in it and extra.cpp in src make
        // 2. The src folder below counts just its own 1.
        QCOMPARE(root.siblingAtColumn(ItemTreeModel::StatusColumn).data().toString(), u"2 changes"_s);
        bool sawSrc = false;
        for (int row = 0; row < tree->model()->rowCount(root); ++row) {
            const QModelIndex index = tree->model()->index(row, 0, root);
            if (index.data().toString() == u"src"_s) {
                sawSrc = true;
                QCOMPARE(index.siblingAtColumn(ItemTreeModel::StatusColumn).data().toString(), u"1 change"_s);
            }
        }
        QVERIFY(sawSrc);

        // Russian, in place.
        switchLanguage(state, AppLanguage::ru);
        QCOMPARE(changesOnly->text(), u"Только изменения"_s);
        QCOMPARE(end->text(), u"Завершить сравнение"_s);
        // The index taken before the switch is used again, so the model has to keep its rows and
        // not reset. Russian chooses the word by the number: 2 takes "изменения", where 1 would
        // take "изменение" and 5 "изменений".
        QCOMPARE(root.siblingAtColumn(ItemTreeModel::StatusColumn).data().toString(), u"2 изменения"_s);
        switchLanguage(state, AppLanguage::en);

        // End Comparison: the plain listing, without the column.
        end->click();
        QVERIFY(!state.isComparing());
        QVERIFY(bar->isHidden());
        view.setPreviewMode(PreviewMode::table);
        QCOMPARE(child<QTableView>(view, u"itemTable"_s)->model()->columnCount(), int(ItemTableModel::ColumnCount));
        // The hidden button must leave the Tab order too, not just the screen.
        QVERIFY(!view.tabChain().contains(end));
    }

    // The short columns hold their words whole, in the language the view
    // was made in and after a switch in place: the Status column's
    // statuses and counts of changes, "not read", the headings.
    void cellsFitTheirColumns_data()
    {
        QTest::addColumn<PreviewMode>("mode");
        QTest::addColumn<AppLanguage>("first");
        QTest::addColumn<AppLanguage>("then");
        QTest::addColumn<bool>("comparing");
        // Twelve rows: with and without a comparison, by two modes, by three language pairs. In
        // the last pair both languages are Russian, so it tests the widths the view was given when
        // made.
        for (const bool comparing : {false, true}) {
            for (const PreviewMode mode : {PreviewMode::table, PreviewMode::tree}) {
                const QByteArray name = QByteArray(mode == PreviewMode::table ? "table" : "tree")
                                        + (comparing ? " compared" : "");
                QTest::newRow((name + ", English to Russian").constData())
                    << mode << AppLanguage::en << AppLanguage::ru << comparing;
                QTest::newRow((name + ", Russian to English").constData())
                    << mode << AppLanguage::ru << AppLanguage::en << comparing;
                QTest::newRow((name + ", Russian").constData()) << mode << AppLanguage::ru << AppLanguage::ru << comparing;
            }
        }
    }

    void cellsFitTheirColumns()
    {
        QFETCH(PreviewMode, mode);
        QFETCH(AppLanguage, first);
        QFETCH(AppLanguage, then);
        QFETCH(bool, comparing);
        // Installed before the view exists, so that its first column widths are worked out in this
        // language.
        uilanguage::install(first);
        AppState state(std::make_shared<PanelServices>());
        state.setLanguage(first);
        const QByteArray src = QFile::encodeName(m_folder + u"/src"_s);
        // Runs the real scan, then reports src as unreadable, so "not read" has a cell to appear
        // in. Taking away the folder's permissions would not do for a run as root, which reads it
        // anyway.
        state.setScanFunction([src](const FolderPath &url, ScanDepth depth, ScanControl &control) {
            ScanResult result = FileScanner::scan(url, depth, control);
            result.unreadable = {{src, EACCES}};
            return result;
        });
        PreviewAreaView view(&state);
        view.resize(900, 500);
        view.show();
        state.setScanDepth(ScanDepth::recursive);
        QVERIFY(selectAndWait(state, m_folder));
        if (comparing) {
            state.compareWith(m_saved);
            QTRY_VERIFY(state.comparisonMarks() && !state.isScanning());
        }
        view.setPreviewMode(mode);
        // The mode is chosen first, so the list under test is already on show when its words
        // change.
        switchLanguage(state, then);

        auto *list = view.findChild<QAbstractItemView *>(mode == PreviewMode::table ? u"itemTable"_s : u"itemTree"_s);
        QVERIFY(list);
        QHeaderView *header = nullptr;
        if (auto *tree = qobject_cast<QTreeView *>(list)) {
            tree->expandAll();
            header = tree->header();
        } else {
            header = static_cast<QTableView *>(list)->horizontalHeader();
        }
        QAbstractItemModel *model = list->model();
        // Qt's styles indent an item's text by the focus frame margin plus one pixel on each side.
        // With a metric of 2 that makes 2 * (2 + 1) = 6 pixels.
        const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        const QFontMetrics cells(list->font());
        const QFontMetrics heads(header->font());
        QStringList cut;
        QSet<QString> seen;
        // A std::function, because the lambda calls itself for the children and needs a name it
        // can capture.
        std::function<void(const QModelIndex &)> visit = [&](const QModelIndex &parent) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                // Column 0 is not measured. In the Tree it holds the names, which can be of any
                // length.
                for (int column = 1; column < model->columnCount(parent); ++column) {
                    const QString text = model->index(row, column, parent).data().toString();
                    // A text 60 pixels wide with margins of 6 needs a section of at least 66. A
                    // text found too wide is listed once, however many rows repeat it.
                    if (cells.horizontalAdvance(text) + margins > header->sectionSize(column) && !seen.contains(text)) {
                        seen.insert(text);
                        cut.append(text);
                    }
                }
                visit(model->index(row, 0, parent));
            }
        };
        visit(QModelIndex());
        // The headings are measured apart, with the header's own font, which may differ from that
        // of the cells.
        for (int column = 1; column < model->columnCount(); ++column) {
            const QString head = model->headerData(column, Qt::Horizontal).toString();
            if (heads.horizontalAdvance(head) + margins > header->sectionSize(column))
                cut.append(head);
        }
        // The failure message lists the cut texts themselves, so the column to widen can be told
        // from the log.
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", "_s)));
        switchLanguage(state, AppLanguage::en);
    }
};

QUARVO_PANEL_TEST_MAIN(TestComparisonView)
#include "tst_comparison_view.moc"
