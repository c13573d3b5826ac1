#include "ListingPrinter.h"

#include "AppState.h"
#include "PdfFile.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintEngine>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Where Qt's print dialog keeps what it asks of CUPS beyond QPrinter's own
// settings (pages per sheet, the pages typed in as "1-3,7", banners, when
// to print): a key its CUPS engine has used since Qt 4, not in the public
// headers.
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// A printer for one print job, set up as `chosen` is: the same printer or
// file, paper, resolution, copies, sides, colour, page order and range.
std::unique_ptr<QPrinter> jobPrinter(QPrinter &chosen)
{
    const bool native = chosen.outputFormat() == QPrinter::NativeFormat;
    auto job = std::make_unique<QPrinter>(native ? QPrinterInfo::printerInfo(chosen.printerName()) : QPrinterInfo(),
                                          QPrinter::HighResolution);
    // The name first: a name that ends in .pdf chooses PDF, an empty one
    // the printer.
    job->setOutputFileName(chosen.outputFileName());
    job->setOutputFormat(chosen.outputFormat());
    job->setResolution(chosen.resolution());
    job->setFullPage(chosen.fullPage());
    job->setPageLayout(chosen.pageLayout());
    job->setCopyCount(chosen.copyCount());
    job->setCollateCopies(chosen.collateCopies());
    job->setDuplex(chosen.duplex());
    job->setColorMode(chosen.colorMode());
    job->setPageOrder(chosen.pageOrder());
    job->setPaperSource(chosen.paperSource());
    job->setPrintRange(chosen.printRange());
    job->setPageRanges(chosen.pageRanges());
    job->setDocName(chosen.docName());
    job->setCreator(chosen.creator());
    job->setFontEmbeddingEnabled(chosen.fontEmbeddingEnabled());
    job->setPdfVersion(chosen.pdfVersion());
    if (const QVariant options = chosen.printEngine()->property(kCupsOptions); options.isValid())
        job->printEngine()->setProperty(kCupsOptions, options);
    return job;
}

} // namespace

ListingPrinter::ListingPrinter(AppState *state, ShapeFunction shape, QWidget *window)
    : QObject(window), m_state(state), m_shape(std::move(shape)), m_window(window)
{
    setObjectName(u"listingPrinter"_s);
    m_pool.setMaxThreadCount(1);

    m_printAction = new QAction(this);
    m_printAction->setObjectName(u"printAction"_s);
    m_printAction->setShortcut(QKeySequence::Print);
    m_printAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_printAction, &QAction::triggered, this, &ListingPrinter::print);
    m_saveAsPdfAction = new QAction(this);
    m_saveAsPdfAction->setObjectName(u"saveAsPdfAction"_s);
    connect(m_saveAsPdfAction, &QAction::triggered, this, &ListingPrinter::saveAsPdf);

    // Like the other ways out: nothing while a scan runs or nothing is listed.
    connect(m_state, &AppState::scanChanged, this, &ListingPrinter::refreshEnabled);
    connect(m_state, &AppState::listingChanged, this, &ListingPrinter::refreshEnabled);
    window->installEventFilter(this);
    retranslate();
    refreshEnabled();
}

ListingPrinter::~ListingPrinter()
{
    // A job holds the printer and the pages: it ends first.
    if (m_control)
        m_control->stop = true;
    m_pool.waitForDone();
}

QPrintPreviewDialog *ListingPrinter::preview() const
{
    return m_preview.data();
}

bool ListingPrinter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::eventFilter(watched, event);
}

void ListingPrinter::retranslate()
{
    m_printAction->setText(tr("Print..."));
    m_saveAsPdfAction->setText(tr("Save As PDF..."));
}

void ListingPrinter::refreshEnabled()
{
    const bool enabled = !m_running && m_state->canExport() && !m_state->listing().isEmpty();
    m_printAction->setEnabled(enabled);
    m_saveAsPdfAction->setEnabled(enabled);
}

QPrinter *ListingPrinter::printer()
{
    if (!m_printer) {
        // The system's printer and paper; margins any desk printer prints
        // within, unless the page setup chooses others.
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setPageMargins(print::deskMargins(), QPageLayout::Millimeter);
        m_printer->setDocName(u"Quarvo"_s);
    }
    return m_printer.get();
}

template <typename Result>
void ListingPrinter::run(const QString &label, std::function<Result(print::JobControl &)> work,
                         std::function<void(Result)> done)
{
    m_running = true;
    refreshEnabled();
    auto control = std::make_shared<print::JobControl>();
    m_control = control;

    // Shown only when the job takes a while; Cancel asks the worker to stop
    // at its next page or thousand rows.
    m_progress = new QProgressDialog(label, tr("Cancel"), 0, 1000, m_window);
    m_progress->setObjectName(u"pagesProgress"_s);
    m_progress->setWindowTitle(u"Quarvo"_s);
    m_progress->setAccessibleName(label);
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setMinimumDuration(400);
    m_progress->setValue(0);
    connect(m_progress, &QProgressDialog::canceled, this, [control] { control->stop = true; });
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(100);
    connect(m_progressTimer, &QTimer::timeout, this, [this, control] {
        const qint64 total = control->total.load();
        if (m_progress && total > 0 && !m_progress->wasCanceled())
            m_progress->setValue(int(std::min<qint64>(999, control->done.load() * 1000 / total)));
    });
    m_progressTimer->start();

    // The result is posted from the worker, so it never arrives inside this
    // call, however soon the work ends: jobs start inside the preview's
    // request for its pages, and what follows a job may ask the preview for
    // them again, which Qt's preview cannot take before it has its answer
    // (while it asks, its printer's engines are its own, and a second
    // request makes them their own proxies).
    m_pool.start([this, control, work = std::move(work), done = std::move(done)] {
        Result result = work(*control);
        QMetaObject::invokeMethod(
            this,
            [this, done, result = std::move(result)]() mutable {
                finishJob();
                if (done)
                    done(std::move(result));
                Q_EMIT jobFinished();
                if (std::unique_ptr<QPrinter> job = std::move(m_printWanted))
                    startPrint(std::move(job));
                else if (std::exchange(m_previewWanted, false))
                    redrawPreview();
            },
            Qt::QueuedConnection);
    });
}

void ListingPrinter::finishJob()
{
    m_running = false;
    m_control.reset();
    delete m_progressTimer;
    m_progressTimer = nullptr;
    if (m_progress) {
        m_progress->hide();
        m_progress->deleteLater();
        m_progress = nullptr;
    }
    refreshEnabled();
}

bool ListingPrinter::paginatedFor(const QPageLayout &layout, int resolution) const
{
    return m_pagination && m_pagination->resolution == resolution && m_pagination->layout.isEquivalentTo(layout);
}

void ListingPrinter::paginate(const QPageLayout &layout, int resolution, std::function<void()> then)
{
    const std::shared_ptr<const print::PageContent> content = m_content;
    run<std::optional<Pagination>>(
        tr("Preparing pages..."),
        [content, layout, resolution](print::JobControl &control) -> std::optional<Pagination> {
            print::ListingPages pages(*content, layout, resolution);
            control.total = std::max<qsizetype>(pages.rowCount(), 1);
            if (!pages.paginate(&control))
                return std::nullopt;
            return Pagination{layout, resolution, pages.pageStarts()};
        },
        [this, then = std::move(then)](std::optional<Pagination> found) {
            if (!found)
                return;
            m_pagination = std::move(found);
            then();
        });
}

void ListingPrinter::print()
{
    if (m_running || !m_state->canExport() || m_state->listing().isEmpty())
        return;
    // The listing and the shape are those of this moment; the pages are
    // found on the printer's paper before the preview opens.
    const ListingSnapshot listing = m_state->settledSnapshot();
    const PreviewMode shape = m_shape ? m_shape() : PreviewMode::table;
    m_pagination.reset();
    m_content.reset();
    QPrinter *target = printer();
    const QPageLayout layout = target->pageLayout();
    const int resolution = target->resolution();
    struct Prepared
    {
        std::shared_ptr<const print::PageContent> content;
        Pagination pagination;
    };
    run<std::optional<Prepared>>(
        tr("Preparing pages..."),
        [listing, shape, layout, resolution](print::JobControl &control) -> std::optional<Prepared> {
            // Made here: the Tree's rows and totals may still have to be
            // counted for a large listing.
            auto content = std::make_shared<const print::PageContent>(listing, shape);
            print::ListingPages pages(*content, layout, resolution);
            control.total = std::max<qsizetype>(pages.rowCount(), 1);
            if (!pages.paginate(&control))
                return std::nullopt;
            return Prepared{content, Pagination{layout, resolution, pages.pageStarts()}};
        },
        [this](std::optional<Prepared> prepared) {
            if (!prepared)
                return;
            m_content = prepared->content;
            m_pagination = std::move(prepared->pagination);
            openPreview();
        });
}

void ListingPrinter::openPreview()
{
    auto *dialog = new QPrintPreviewDialog(printer(), m_window);
    dialog->setObjectName(u"printPreviewDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const auto title = [this, dialog] {
        const int pages = m_pagination ? int(m_pagination->starts.size()) : 0;
        dialog->setWindowTitle(pages > previewPages
                                   ? tr("Print Preview: pages 1\u2013%1 of %2").arg(previewPages).arg(pages)
                                   : tr("Print Preview"));
    };
    title();
    connect(dialog, &QPrintPreviewDialog::paintRequested, this, [this, title](QPrinter *target) {
        paintPages(target);
        title();
    });
    m_preview = dialog;
    // Modal for the window, as print dialogs are, without a loop of its own.
    dialog->open();
}

void ListingPrinter::redrawPreview()
{
    if (QPrintPreviewWidget *widget = m_preview ? m_preview->findChild<QPrintPreviewWidget *>() : nullptr)
        widget->updatePreview();
}

void ListingPrinter::paintPages(QPrinter *target)
{
    // The preview paints into pictures (its own engine); any other engine
    // is the print itself, which goes to the worker on a printer of its own.
    const QPaintEngine *engine = target->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Picture) {
        if (m_content)
            startPrint(jobPrinter(*target));
        return;
    }
    if (!m_content)
        return;
    const QPageLayout layout = target->pageLayout();
    const int resolution = target->resolution();
    if (!paginatedFor(layout, resolution)) {
        // Another paper or orientation, chosen in the preview: its pages are
        // found first (after the job that runs, if one does), then the
        // preview asks again.
        if (m_running)
            m_previewWanted = true;
        else
            paginate(layout, resolution, [this] { redrawPreview(); });
        return;
    }
    print::ListingPages pages(*m_content, layout, resolution);
    pages.setPageStarts(m_pagination->starts);
    QPainter painter(target);
    print::drawPages(pages, painter, *target, 0, std::min(pages.pageCount(), previewPages));
}

void ListingPrinter::startPrint(std::unique_ptr<QPrinter> job)
{
    if (!m_content)
        return;
    if (m_running) {
        // The preview's pages are still being found for a paper just
        // chosen, or another print runs: this one follows as soon as that
        // job ends, on the paper chosen when it was asked for.
        m_printWanted = std::move(job);
        return;
    }
    const std::shared_ptr<const print::PageContent> content = m_content;
    const QPageLayout layout = job->pageLayout();
    const int resolution = job->resolution();
    const std::optional<Pagination> known = paginatedFor(layout, resolution) ? m_pagination : std::nullopt;
    // The pages the print dialog asked for (numbered from 1 there).
    int from = 0;
    int to = INT_MAX;
    if (job->printRange() == QPrinter::PageRange && job->fromPage() > 0) {
        from = job->fromPage() - 1;
        to = job->toPage();
    }
    // Where the printing system cannot make copies, each is printed.
    const int copies = job->supportsMultipleCopies() ? 1 : std::max(1, job->copyCount());
    enum class Printed { done, stopped, failed };
    // Only the worker touches the job's printer from here on; it goes with
    // the job.
    run<Printed>(
        tr("Printing..."),
        [content, known, layout, resolution, from, to, copies,
         target = std::shared_ptr<QPrinter>(std::move(job))](print::JobControl &control) {
            print::ListingPages pages(*content, layout, resolution);
            if (known) {
                pages.setPageStarts(known->starts);
            } else {
                control.total = 2 * std::max<qsizetype>(pages.rowCount(), 1);
                if (!pages.paginate(&control))
                    return Printed::stopped;
            }
            const int last = std::min(to, pages.pageCount());
            if (from >= last)
                return Printed::done;
            control.total = control.done + copies * (pages.endRow(last - 1) - pages.firstRow(from));
            QPainter painter;
            if (!painter.begin(target.get()))
                return Printed::failed;
            bool drawn = true;
            for (int copy = 0; copy < copies && drawn; ++copy) {
                if (copy > 0)
                    target->newPage();
                drawn = print::drawPages(pages, painter, *target, from, last, &control);
            }
            if (!drawn)
                target->abort();
            painter.end();
            return drawn ? Printed::done : Printed::stopped;
        },
        [this](Printed printed) {
            if (printed == Printed::failed)
                m_state->setErrorMessage(tr("Could not print: the printer did not accept the pages"));
        });
}

void ListingPrinter::saveAsPdf()
{
    if (m_running)
        return;
    QPointer<ListingPrinter> self(this);
    m_state->saveAsPdf([self](const QString &path, const ListingSnapshot &listing) {
        if (!self)
            return;
        if (self->m_running) {
            // A print started while the save dialog was open.
            self->m_state->setErrorMessage(tr("Not saved: pages are being printed; save again when they are done"));
            return;
        }
        const PreviewMode shape = self->m_shape ? self->m_shape() : PreviewMode::table;
        const QPageLayout layout = print::pageLayout(print::defaultPageSize());
        self->run<print::PdfOutcome>(
            tr("Writing PDF..."),
            [listing, shape, layout, path](print::JobControl &control) {
                return print::writePdf(print::PageContent(listing, shape), layout, path, &control);
            },
            [self, path](print::PdfOutcome outcome) {
                if (self && !outcome.stopped)
                    self->m_state->reportSaved(path, outcome.written);
            });
    });
}
