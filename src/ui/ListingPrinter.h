#pragma once

// Print... and Save As PDF... of one window: the listing the window shows
// (the listing Copy and the saves take), in the shape of its preview (Text,
// Table or Tree), on pages laid out and drawn off the window's thread, with
// their progress and a Cancel. The print preview shows real pages first:
// all of a short listing, the first ones of a long one.
//
// Qt's preview asks for its pages on the window's thread and keeps them in
// memory, so it is given at most previewPages of them; the print itself
// draws every page the print dialog asks for, on a worker, into a printer
// of its own set up as the dialog left the preview's: the preview swaps
// the engines of the printer it was given whenever it draws its pages
// again (another paper, the paper turned), so that printer stays on the
// window's thread.

#include "Enums.h"
#include "ListingPages.h"

#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppState;
class QAction;
class QPrinter;
class QPrintPreviewDialog;
class QProgressDialog;
class QTimer;
class QWidget;

class ListingPrinter : public QObject
{
    Q_OBJECT

public:
    using ShapeFunction = std::function<PreviewMode()>;

    // `shape` tells the preview's mode when a job starts; dialogs are
    // children of `window`, whose language changes the texts.
    ListingPrinter(AppState *state, ShapeFunction shape, QWidget *window);
    ~ListingPrinter() override;

    // File > Print... (Ctrl+P) and the "..." menu's Save As PDF...; both
    // can be used while the listing can be saved and no job runs.
    QAction *printAction() const { return m_printAction; }
    QAction *saveAsPdfAction() const { return m_saveAsPdfAction; }

    void print();
    void saveAsPdf();

    // The printer the preview and the print dialog set up, kept for the
    // window's life so that the printer and paper chosen stay chosen; each
    // print copies it. Tests point it at a file.
    QPrinter *printer();
    // The open preview, if any.
    QPrintPreviewDialog *preview() const;
    bool isBusy() const { return m_running; }

    static constexpr int previewPages = 50;

Q_SIGNALS:
    // A job (pages laid out, a PDF written, a print) ended, however.
    void jobFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Pagination
    {
        QPageLayout layout;
        int resolution = 0;
        std::vector<qsizetype> starts;
    };

    void retranslate();
    void refreshEnabled();
    // Runs `work` on the worker with a progress dialog saying `label`, then
    // `done` with its result here, from the event loop (never inside this
    // call, however soon the work ends), unless this ListingPrinter is gone
    // by then.
    template <typename Result>
    void run(const QString &label, std::function<Result(print::JobControl &)> work, std::function<void(Result)> done);
    void finishJob();
    void paginate(const QPageLayout &layout, int resolution, std::function<void()> then);
    bool paginatedFor(const QPageLayout &layout, int resolution) const;
    void openPreview();
    void redrawPreview();
    void paintPages(QPrinter *printer);
    void startPrint(std::unique_ptr<QPrinter> job);

    AppState *m_state;
    ShapeFunction m_shape;
    QPointer<QWidget> m_window;
    QAction *m_printAction;
    QAction *m_saveAsPdfAction;
    std::unique_ptr<QPrinter> m_printer;
    QPointer<QPrintPreviewDialog> m_preview;

    // The job: one at a time, on a thread of its own.
    QThreadPool m_pool;
    bool m_running = false;
    std::shared_ptr<print::JobControl> m_control;
    QProgressDialog *m_progress = nullptr;
    QTimer *m_progressTimer = nullptr;

    // What Print... prints, fixed when it was chosen, and where its pages
    // begin on the printer's paper.
    std::shared_ptr<const print::PageContent> m_content;
    std::optional<Pagination> m_pagination;
    // Asked for while a job ran, done after it: a print (its printer set
    // up when it was asked for), the preview's pages on another paper.
    std::unique_ptr<QPrinter> m_printWanted;
    bool m_previewWanted = false;
};
