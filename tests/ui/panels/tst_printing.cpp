// Print... and Save As PDF... against a real AppState: the file holds the
// pages quarvo-list draws of the same listing, the preview shows real pages
// (and only the first ones of a long listing), a print goes to the printer
// off the window's thread, Cancel leaves nothing, and both wait while a
// scan runs. Read back with poppler's tools.

#include "PanelTestSupport.h"

#include "../../print/PdfTools.h"

#include "ContentView.h"
#include "ExportBarView.h"
#include "ItemTableModel.h"
#include "ItemTreeModel.h"
#include "ListingPages.h"
#include "ListingPrinter.h"
#include "PageContent.h"

#include <QAction>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The pages' text without the one line that differs between two files of
// the same listing: when each scan was made.
QString withoutScanDate(const QStringList &pages)
{
    static const QRegularExpression scanned(u"^(Scanned|Просканировано) .*$"_s, QRegularExpression::MultilineOption);
    return pages.join(u'\f').remove(scanned);
}

QStringList quarvoListPages(const QStringList &args, const QString &pdf)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"QT_QPA_PLATFORM"_s);
    const Run run = runProcess(QStringLiteral(QUARVO_LIST_PATH),
                               args + QStringList{u"--format=pdf"_s, u"--output"_s, pdf}, {}, environment);
    if (run.exitCode != 0)
        qWarning("quarvo-list: %s", run.err.constData());
    return pdftools::pages(pdf);
}

// `count` files in one folder, made without touching the disk.
AppState::ScanFunction syntheticFolder(int count)
{
    return [count](const FolderPath &folder, ScanDepth, ScanControl &) {
        ScanResult walked;
        ScannedItem::Builder records(folder.bytes());
        for (int i = 0; i < count; ++i) {
            const QByteArray path = folder.bytes() + "/entry-" + QByteArray::number(i).rightJustified(6, '0') + ".txt";
            walked.items.append(records.add(path, folder.bytes().size() + 1, false, false, i, FileTime{1772373909, 0}));
        }
        return walked;
    };
}

// A shown window that prints the Table of `state` on Letter paper into a
// PDF file.
struct LetterPreview
{
    explicit LetterPreview(AppState &state)
        : printing(&state, [] { return PreviewMode::table; }, &window)
        , finished(&printing, &ListingPrinter::jobFinished)
    {
        window.show();
        printing.printer()->setOutputFormat(QPrinter::PdfFormat);
        printing.printer()->setPageSize(QPageSize(QPageSize::Letter));
    }

    // Print...: the preview, once its pages are found and it shows.
    QPrintPreviewWidget *open()
    {
        printing.printAction()->trigger();
        if (!finished.wait(60000)
            || !QTest::qWaitFor([&] { return printing.preview() && printing.preview()->isVisible(); }))
            return nullptr;
        return printing.preview()->findChild<QPrintPreviewWidget *>();
    }

    QWidget window;
    ListingPrinter printing;
    QSignalSpy finished;
};

} // namespace

class PrintingTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tree;
    QTemporaryDir m_out;
    QString m_root;

    std::shared_ptr<PanelServices> services(const QString &answer)
    {
        auto scripted = std::make_shared<PanelServices>();
        scripted->saveAnswer = answer;
        return scripted;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tree.isValid() && m_out.isValid());
        m_root = m_tree.filePath(u"project"_s);
        makeProjectTree(m_root);
        for (int i = 0; i < 200; ++i)
            writeTestFile(m_root + u"/docs/page-%1.md"_s.arg(i, 3, 10, QLatin1Char('0')), i);
    }

    // Each test starts in English, whatever the one before switched to.
    void init()
    {
        uilanguage::install(AppLanguage::en);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    }

    // The window's file and quarvo-list's of the same folder and options
    // read the same, page for page.
    void saveAsPdfIsWhatQuarvoListDraws_data()
    {
        QTest::addColumn<PreviewMode>("shape");
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("table") << PreviewMode::table << AppLanguage::en << QStringList{};
        QTest::newRow("tree, Russian") << PreviewMode::tree << AppLanguage::ru
                                       << QStringList{u"--tree"_s, u"--lang=RU"_s};
    }

    void saveAsPdfIsWhatQuarvoListDraws()
    {
        QFETCH(PreviewMode, shape);
        QFETCH(AppLanguage, language);
        QFETCH(QStringList, args);
        const QString saved = m_out.filePath(u"window.pdf"_s);
        auto scripted = services(saved);
        AppState state(scripted);
        switchLanguage(state, language);
        state.setScanDepth(ScanDepth::recursive);
        QVERIFY(selectAndWait(state, m_root));
        state.setSearchQuery(u"page-0"_s);
        QWidget window;
        ListingPrinter printing(&state, [shape] { return shape; }, &window);
        QSignalSpy finished(&printing, &ListingPrinter::jobFinished);

        printing.saveAsPdfAction()->trigger();
        QVERIFY(finished.wait(60000));
        QCOMPARE(scripted->saveRequests.size(), 1);
        QVERIFY2(QRegularExpression(u"^project_list_\\d{8}_\\d{6}\\.pdf$"_s)
                     .match(scripted->saveRequests.first().proposedName).hasMatch(),
                 qPrintable(scripted->saveRequests.first().proposedName));
        QCOMPARE(scripted->saveRequests.first().suffix, u"pdf"_s);
        QVERIFY(scripted->saveRequests.first().filter.contains(u"(*.pdf)"_s));
        QVERIFY(state.exportFeedback());
        QVERIFY(state.exportFeedback()->message.endsWith(u"window.pdf"_s));

        const QStringList window_ = pdftools::pages(saved);
        const QStringList cli = quarvoListPages(args + QStringList{u"--depth=recursive"_s, u"--search=page-0"_s, m_root},
                                                m_out.filePath(u"cli.pdf"_s));
        QVERIFY(window_.size() >= 2);
        QCOMPARE(withoutScanDate(window_), withoutScanDate(cli));
        QCOMPARE(pdftools::info(saved).value(u"Page size"_s), u"595 x 842 pts (A4)"_s);
    }

    void textShapeIsTheTextList()
    {
        const QString saved = m_out.filePath(u"text.pdf"_s);
        AppState state(services(saved));
        QVERIFY(selectAndWait(state, m_root));
        state.setPathMode(PathMode::fullPath);
        QWidget window;
        ListingPrinter printing(&state, [] { return PreviewMode::text; }, &window);
        QSignalSpy finished(&printing, &ListingPrinter::jobFinished);
        printing.saveAsPdf();
        QVERIFY(finished.wait(60000));
        const QString text = pdftools::pages(saved).join(u'\n');
        // One full path per line, no column headings.
        for (const QString &line : state.plainTextOutput().split(u'\n'))
            QVERIFY2(pdftools::hasLine(text, {line}), qPrintable(line));
        QVERIFY(!text.contains(u"Modified"_s));
    }

    // Nothing goes out while a scan runs or nothing is listed; a cancelled
    // PDF leaves no file and says nothing.
    void enabledAndCancelled()
    {
        const QString saved = m_out.filePath(u"cancelled.pdf"_s);
        auto scripted = services(saved);
        AppState state(scripted);
        QWidget window;
        window.show();
        ListingPrinter printing(&state, [] { return PreviewMode::table; }, &window);
        QVERIFY(!printing.printAction()->isEnabled());
        QVERIFY(!printing.saveAsPdfAction()->isEnabled());

        state.setScanFunction(syntheticFolder(150000));
        state.selectFolder(QUrl::fromLocalFile(m_root));
        QVERIFY(state.isScanning());
        QVERIFY(!printing.saveAsPdfAction()->isEnabled());
        QVERIFY(QTest::qWaitFor([&] { return !state.isScanning(); }, 20000));
        QTRY_VERIFY(printing.saveAsPdfAction()->isEnabled());
        QCOMPARE(printing.printAction()->shortcut(), QKeySequence(QKeySequence::Print));

        QSignalSpy finished(&printing, &ListingPrinter::jobFinished);
        printing.saveAsPdfAction()->trigger();
        QTRY_VERIFY(printing.isBusy());
        QVERIFY(!printing.saveAsPdfAction()->isEnabled());
        QVERIFY(!printing.printAction()->isEnabled());
        // The progress shows once the job has taken a moment; its Cancel
        // ends it.
        QProgressDialog *progress = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((progress = window.findChild<QProgressDialog *>(u"pagesProgress"_s))
                                     && progress->isVisible(),
                                 20000);
        QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
        QVERIFY(finished.wait(20000));
        QVERIFY(!QFileInfo::exists(saved));
        QVERIFY(!state.exportFeedback());
        QVERIFY(!state.errorMessage());
        QVERIFY(printing.saveAsPdfAction()->isEnabled());
    }

    // The preview shows the pages the printer will get, found on its paper
    // off the window's thread; a long listing shows its first pages only.
    // Printing from it draws every page on the worker.
    void previewThenPrint()
    {
        AppState state(services({}));
        state.setScanDepth(ScanDepth::recursive);
        QVERIFY(selectAndWait(state, m_root));
        LetterPreview letter(state);
        auto *preview = letter.open();
        QVERIFY(preview);
        ListingPrinter &printing = letter.printing;
        QSignalSpy &finished = letter.finished;
        const QString printed = m_out.filePath(u"printed.pdf"_s);
        printing.printer()->setOutputFileName(printed);
        const QStringList cli = quarvoListPages({u"--depth=recursive"_s, u"--page-size=Letter"_s, m_root},
                                                m_out.filePath(u"letter.pdf"_s));
        QTRY_COMPARE(preview->pageCount(), cli.size());
        QCOMPARE(printing.preview()->windowTitle(), u"Print Preview"_s);

        // Turned in the preview: its pages are found again, then shown.
        const int landscape = int(quarvoListPages({u"--depth=recursive"_s, u"--page-size=Letter"_s,
                                                   u"--landscape"_s, m_root},
                                                  m_out.filePath(u"landscape.pdf"_s)).size());
        QVERIFY(landscape > cli.size());
        preview->setLandscapeOrientation();
        QTRY_COMPARE_WITH_TIMEOUT(preview->pageCount(), landscape, 20000);
        // Printed while the portrait pages are still being found: the
        // print waits for them.
        finished.clear();
        preview->setPortraitOrientation();
        QVERIFY(printing.isBusy());
        preview->print();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 60000);
        QTRY_COMPARE(preview->pageCount(), cli.size());
        QVERIFY2(!state.errorMessage(), qPrintable(state.errorMessage().value_or(QString())));
        QVERIFY(QFileInfo(printed).size() > 0);
        QCOMPARE(withoutScanDate(pdftools::pages(printed)), withoutScanDate(cli));
        QCOMPARE(pdftools::info(printed).value(u"Page size"_s), u"612 x 792 pts (letter)"_s);
        printing.preview()->close();

        // A hundred and fifty thousand entries: the preview holds the first
        // pages, its title says how many there are.
        state.setScanFunction(syntheticFolder(150000));
        state.scanCurrentDirectory();
        QVERIFY(QTest::qWaitFor([&] { return !state.isScanning(); }, 20000));
        finished.clear();
        printing.print();
        QVERIFY(finished.wait(120000));
        QTRY_VERIFY(printing.preview() && printing.preview()->isVisible());
        QCOMPARE(printing.preview()->findChild<QPrintPreviewWidget *>()->pageCount(), ListingPrinter::previewPages);
        QVERIFY2(QRegularExpression(u"^Print Preview: pages 1\u2013%1 of \\d{4}$"_s.arg(ListingPrinter::previewPages))
                     .match(printing.preview()->windowTitle()).hasMatch(),
                 qPrintable(printing.preview()->windowTitle()));
        printing.preview()->close();
    }

    // The print draws into a printer of its own: the preview turned while
    // the pages are printed, and turned back, changes neither the printed
    // pages nor its own, however the threads run. Each print has every
    // page, on the paper it was asked on.
    void turningThePaperWhilePrinting()
    {
        constexpr int entries = 3000;
        AppState state(services({}));
        state.setScanFunction(syntheticFolder(entries));
        QVERIFY(selectAndWait(state, m_root));
        LetterPreview letter(state);
        auto *preview = letter.open();
        QVERIFY(preview);
        ListingPrinter &printing = letter.printing;
        QSignalSpy &finished = letter.finished;
        QPrinter *printer = printing.printer();

        const print::PageContent content(state.settledSnapshot(), PreviewMode::table);
        const auto pageCount = [&](QPageLayout::Orientation orientation) {
            QPageLayout layout = printer->pageLayout();
            layout.setOrientation(orientation);
            print::ListingPages pages(content, layout, printer->resolution());
            pages.paginate();
            return pages.pageCount();
        };
        const auto paperName = [](QPageLayout::Orientation orientation) {
            return orientation == QPageLayout::Portrait ? u"612 x 792 pts (letter)"_s : u"792 x 612 pts (letter)"_s;
        };
        QVERIFY(pageCount(QPageLayout::Landscape) > pageCount(QPageLayout::Portrait));
        QStringList names;
        for (int i = 0; i < entries; ++i)
            names << u"entry-%1.txt"_s.arg(i, 6, 10, QLatin1Char('0'));
        const auto printedNames = [](const QString &pdf) {
            static const QRegularExpression name(u"entry-\\d{6}\\.txt"_s);
            QStringList found;
            for (auto match = name.globalMatch(pdftools::pages(pdf).join(u'\f')); match.hasNext();)
                found << match.next().captured();
            return found;
        };

        QPageLayout::Orientation asked = QPageLayout::Portrait;
        for (int round = 0; round < 4; ++round) {
            const QPageLayout::Orientation turned =
                asked == QPageLayout::Portrait ? QPageLayout::Landscape : QPageLayout::Portrait;
            const QString printed = m_out.filePath(u"turned-%1.pdf"_s.arg(round));
            printer->setOutputFileName(printed);
            finished.clear();
            preview->print();
            QVERIFY(printing.isBusy());
            // The turned pages are found once the print is done; turned back,
            // the preview draws the pages it has.
            preview->setOrientation(turned);
            preview->setOrientation(asked);
            preview->setOrientation(turned);
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 60000);
            QTRY_COMPARE(preview->pageCount(), std::min(pageCount(turned), ListingPrinter::previewPages));
            QVERIFY2(!state.errorMessage(), qPrintable(state.errorMessage().value_or(QString())));
            const QStringList sizes = pdftools::pageSizes(printed);
            QCOMPARE(sizes.size(), pageCount(asked));
            QCOMPARE(sizes.count(paperName(asked)), sizes.size());
            QCOMPARE(printedNames(printed), names);
            asked = turned;
        }
        printing.preview()->close();
    }

    // Paper and screen say the same words: the pages' headings are the
    // window's Table and Tree headings, in both languages.
    void headingsAreTheTablesHeadings()
    {
        AppState state(services({}));
        for (const AppLanguage language : {AppLanguage::en, AppLanguage::ru}) {
            switchLanguage(state, language);
            using Role = print::PageContent::Role;
            const std::pair<Role, ItemTableModel::Column> table[] = {
                {Role::name, ItemTableModel::NameColumn}, {Role::type, ItemTableModel::TypeColumn},
                {Role::extension, ItemTableModel::ExtColumn}, {Role::size, ItemTableModel::SizeColumn},
                {Role::modified, ItemTableModel::ModifiedColumn}};
            for (const auto &[role, column] : table)
                QCOMPARE(print::PageContent::heading(role, language), ItemTableModel::columnTitle(column));
            ItemTreeModel tree;
            QCOMPARE(print::PageContent::heading(Role::items, language),
                     tree.headerData(ItemTreeModel::ItemsColumn, Qt::Horizontal).toString());
        }
        switchLanguage(state, AppLanguage::en);
    }

    // The window's "..." menu lists Save As PDF... after the other saves.
    void windowHasTheEntries()
    {
        ContentView view;
        auto *menu = view.findChild<QToolButton *>(u"moreButton"_s)->menu();
        QStringList names;
        for (QAction *action : menu->actions())
            names << (action->isSeparator() ? u"|"_s : action->objectName());
        QCOMPARE(names.join(u' '), u"saveAsTxtAction saveAsCsvAction | saveAsTreeAction saveAsJsonAction "
                                   u"saveAsMarkdownAction saveAsHtmlAction saveAsPdfAction | compareAction | openDownloadsAction"_s);
        QCOMPARE(view.printing()->saveAsPdfAction()->text(), u"Save As PDF..."_s);
        switchLanguage(*view.state(), AppLanguage::ru);
        QCOMPARE(view.printing()->saveAsPdfAction()->text(), u"Сохранить как PDF..."_s);
        QCOMPARE(view.printing()->printAction()->text(), u"Печать..."_s);
        switchLanguage(*view.state(), AppLanguage::en);
    }
};

QUARVO_PANEL_TEST_MAIN(PrintingTest)
#include "tst_printing.moc"
