#pragma once

// A printed listing laid out on pages of one size: where each page begins,
// and each page drawn with any painter (a PDF file, a printer, the print
// preview). Every page shows the column headings and a footer with the
// folder's name and "Page N of M"; the first one starts with the title
// block. Long names and paths wrap within their column and are shortened in
// the middle past a few lines, so no text runs off the page.
//
// Only where each page starts is kept, never the laid-out rows: a listing
// of a million entries is measured once to count its pages and measured
// again as each page is drawn. Texts are drawn in a sans-serif font with
// the system's fallback for scripts it lacks, and with ligatures off, so
// that "ffi" in a name stays three letters in the PDF's text.
//
// One thread at a time; the pages may be laid out and drawn on any thread.

#include "PageContent.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPageLayout>

#include <atomic>
#include <memory>
#include <vector>

class QPainter;

namespace print {

// The progress of a long job and the way to stop it, shared with the
// thread that watches it.
struct JobControl
{
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> stop{false};

    bool stopped() const { return stop.load(std::memory_order_relaxed); }
    void advance(qint64 steps) { done.fetch_add(steps, std::memory_order_relaxed); }
};

class ListingPages
{
public:
    // Pages of `layout`'s paint rectangle, in device pixels at `resolution`
    // dots per inch.
    ListingPages(PageContent content, const QPageLayout &layout, int resolution);
    ~ListingPages();
    ListingPages(ListingPages &&) noexcept;
    ListingPages &operator=(ListingPages &&) noexcept;

    const PageContent &content() const { return m_content; }
    const QPageLayout &layout() const { return m_layout; }
    int resolution() const { return m_resolution; }

    // Finds where each page starts. Tells `control` (when given) of each
    // row measured; returns false, leaving no pages, once it is asked to
    // stop. Steps for the progress: one per row.
    bool paginate(JobControl *control = nullptr);
    bool isPaginated() const { return !m_pageStarts.empty(); }
    int pageCount() const { return int(m_pageStarts.size()); }
    qsizetype rowCount() const { return m_rowCount; }
    // Where each page starts: pages of the same content, paper and
    // resolution made on another thread take them instead of finding them
    // again (the fonts and shaped texts of one stay on its thread).
    const std::vector<qsizetype> &pageStarts() const { return m_pageStarts; }
    void setPageStarts(std::vector<qsizetype> starts) { m_pageStarts = std::move(starts); }
    // The rows of page `page` (0-based): [first, end).
    qsizetype firstRow(int page) const { return m_pageStarts[std::size_t(page)]; }
    qsizetype endRow(int page) const;

    // Draws page `page` with `painter`, whose origin is the top left of the
    // layout's paint rectangle at the pages' resolution.
    void drawPage(QPainter &painter, int page) const;

private:
    // A short text that many rows repeat (a type, an extension, a size, a
    // date), shaped once and drawn from its glyphs: shaping is what drawing
    // a million rows costs most.
    struct Shaped
    {
        QList<QGlyphRun> runs;
        qreal width = 0;
    };
    // One cell's text laid out for its box, for measuring and drawing alike.
    struct Laid;

    // How many lines a cell's text takes in `width` (at most `maxLines`),
    // and the text shortened to fit that many.
    int measureCell(const QString &text, const QFont &font, const QFontMetricsF &metrics, qreal width,
                    int maxLines, QString *fitted) const;
    const Shaped &shaped(const QString &text) const;
    void layOut(Laid &laid, QString text, qreal width, const PageContent::Column &column, bool repeats) const;
    // The texts of a row laid out in their boxes (with `wrappingOnly`, only
    // those that may wrap); returns the row's height.
    qreal layOutRow(qsizetype row, std::vector<Laid> &cells, bool wrappingOnly) const;
    // The same row's height, measuring only what may wrap.
    qreal measureRow(qsizetype row) const;
    qreal titleHeight() const;
    qreal nameIndent(qsizetype row, QString *prefix) const;
    qreal nameInset(qsizetype row, QString *prefix) const;
    void drawText(QPainter &painter, const QString &text, const QFont &font, const QFontMetricsF &metrics,
                  const QRectF &box, int maxLines, bool trailing) const;
    void drawTitle(QPainter &painter) const;
    void drawHeadings(QPainter &painter, qreal top) const;
    void drawRows(QPainter &painter, int page, qreal top) const;
    void drawFooter(QPainter &painter, int page) const;

    PageContent m_content;
    QPageLayout m_layout;
    int m_resolution;
    qreal m_pt; // device pixels per point
    QSizeF m_size;
    qsizetype m_rowCount = 0;

    QFont m_body;
    QFont m_bold;
    QFont m_titleFont;
    QFont m_small;
    QFontMetricsF m_bodyMetrics;
    QFontMetricsF m_boldMetrics;
    QFontMetricsF m_titleMetrics;
    QFontMetricsF m_smallMetrics;

    // Column boxes, left to right: x and width of each.
    std::vector<qreal> m_columnX;
    std::vector<qreal> m_columnWidth;
    int m_nameColumn = 0; // where the icon and the Tree's indentation go
    qreal m_padding;
    qreal m_lineHeight;
    qreal m_rowPadding;
    qreal m_headingHeight;
    qreal m_footerHeight;
    qreal m_indentStep;
    int m_maxIndentLevels;

    std::vector<qsizetype> m_pageStarts;
    mutable QHash<QString, Shaped> m_shaped;
    // Laid-out cells kept for reuse: one page's rows while it is drawn, one
    // row's while the pages are found.
    struct Scratch;
    std::unique_ptr<Scratch> m_scratch;
};

} // namespace print
