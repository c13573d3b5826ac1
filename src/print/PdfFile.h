#pragma once

// A printed listing written as a PDF file: the pages a printer would get,
// streamed to the file page by page, so that a listing of a million
// entries never has its pages in memory.

#include "Files.h"
#include "ListingPages.h"
#include "PageContent.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

class QPagedPaintDevice;
class QPainter;

namespace print {

// The paper nobody chose: Letter where the system's locale measures in
// inches, A4 everywhere else.
QPageSize defaultPageSize();
// Margins any desk printer can print within (15 mm).
QMarginsF deskMargins();
// A page of `size` and `orientation` with those margins.
QPageLayout pageLayout(const QPageSize &size, QPageLayout::Orientation orientation = QPageLayout::Portrait);

// Draws pages [from, to) of `pages` on `device`, which `painter` paints on,
// a new page before each but the first. Tells `control` of each row drawn;
// stops (false) once it is asked to.
bool drawPages(const ListingPages &pages, QPainter &painter, QPagedPaintDevice &device, int from, int to,
               JobControl *control = nullptr);

struct PdfOutcome
{
    bool stopped = false;       // asked to stop: nothing was written
    files::WriteResult written; // otherwise whether the file was written, and why not
};

// Lays out `content` on pages of `layout` and writes them to `path` as one
// PDF, atomically like every save. Progress on `control`: one step per row
// laid out and one per row drawn, of two steps per row in all.
PdfOutcome writePdf(const PageContent &content, const QPageLayout &layout, const QString &path,
                    JobControl *control = nullptr);

} // namespace print
