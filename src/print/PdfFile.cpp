/*
 * Turns a listing into a PDF in two passes. writePdf() first paginates, since the page count must
 * be known before drawing, then paints the pages inside the callback of an atomic file write. A
 * small QIODevice passes the PDF writer's bytes on as they come and remembers a refusal.
 * drawPages() knows only a painter and a paged device, so it is not tied to PDF.
 */
#include "PdfFile.h"

#include <QIODevice>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>

#include <functional>

using namespace Qt::StringLiterals;

namespace print {

namespace {

// The PDF writer's output handed to a writer of pieces (an atomic file's),
// as it comes: the writer streams each finished page to its device.
class SinkDevice final : public QIODevice
{
public:
    explicit SinkDevice(const std::function<bool(QByteArrayView)> &sink) : m_sink(sink) {}

    bool isSequential() const override { return true; }
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // One refused piece fails the device for good: later pieces are not even offered, so nothing
    // follows a gap.
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_failed || !m_sink(QByteArrayView(data, size))) {
            m_failed = true;
            return -1;
        }
        return size;
    }

private:
    // A reference, not a copy: the function must outlive the device, as the callback's parameter
    // in writePdf() does.
    const std::function<bool(QByteArrayView)> &m_sink;
    bool m_failed = false;
};

// Fine enough that positions on the page lose nothing; the file holds
// coordinates in points whatever it is.
constexpr int kPdfResolution = 1200;

} // namespace

QPageSize defaultPageSize()
{
    return QPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                         : QPageSize::A4);
}

QMarginsF deskMargins()
{
    return QMarginsF(15, 15, 15, 15);
}

QPageLayout pageLayout(const QPageSize &size, QPageLayout::Orientation orientation)
{
    return QPageLayout(size, orientation, deskMargins(), QPageLayout::Millimeter);
}

// With from 2 and to 5 it draws pages 2, 3 and 4 and calls newPage() before 3 and 4. An empty
// range draws nothing and returns true.
bool drawPages(const ListingPages &pages, QPainter &painter, QPagedPaintDevice &device, int from, int to,
               JobControl *control)
{
    for (int page = from; page < to; ++page) {
        if (control && control->stopped())
            return false;
        if (page > from)
            device.newPage();
        pages.drawPage(painter, page);
        if (control)
            control->advance(pages.endRow(page) - pages.firstRow(page));
    }
    return true;
}

PdfOutcome writePdf(const PageContent &content, const QPageLayout &layout, const QString &path, JobControl *control)
{
    PdfOutcome outcome;
    ListingPages pages(content, layout, kPdfResolution);
    // 100 rows give 200 steps; an empty listing still gets 2, so the total is never zero.
    if (control)
        control->total.store(2 * std::max<qsizetype>(pages.rowCount(), 1));
    if (!pages.paginate(control)) {
        outcome.stopped = true;
        return outcome;
    }
    outcome.written = files::writeFileAtomically(path, [&](const std::function<bool(QByteArrayView)> &write) {
        SinkDevice device(write);
        device.open(QIODevice::WriteOnly);
        QPdfWriter writer(&device);
        writer.setPageLayout(layout);
        // Must equal the resolution the pages were laid out with, or their positions would land
        // elsewhere on the paper.
        writer.setResolution(kPdfResolution);
        writer.setCreator(u"Quarvo"_s);
        writer.setTitle(content.title());
        QPainter painter(&writer);
        const bool drawn = drawPages(pages, painter, writer, 0, pages.pageCount(), control);
        // Ending the painter writes the rest of the PDF, so failed() is read only afterwards.
        painter.end();
        outcome.stopped = !drawn;
        return drawn && !device.failed();
    });
    return outcome;
}

} // namespace print
