#include "ListingPages.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace print {

namespace {

constexpr int kNameLines = 6;  // names and paths wrap this far, then are shortened in the middle
constexpr int kTitleLines = 2;
constexpr int kPathLines = 3;
constexpr int kOptionsLines = 4;

const QColor kText(0x1a, 0x1a, 0x1a);
const QColor kSecondary(0x4d, 0x4d, 0x4d);
const QColor kDimmed(0x8c, 0x8c, 0x8c);
const QColor kRule(0x99, 0x99, 0x99);
const QColor kStripe(0xf1, 0xf1, 0xf1);
const QColor kFolder(0x3b, 0x7a, 0xc4);
const QColor kFile(0x80, 0x80, 0x80);

// The page font at `points` for a device of `pixelsPerPoint`. Unhinted, so
// that lengths measured here are the lengths drawn on any device; with the
// families most desktops have before the system's own fallback, and
// Symbola before the colour emoji font, whose glyphs a PDF cannot hold.
QFont pageFont(qreal points, qreal pixelsPerPoint, bool bold = false)
{
    QFont font;
    font.setFamilies({u"DejaVu Sans"_s, u"Noto Sans"_s, u"Liberation Sans"_s, u"Symbola"_s});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, int(std::lround(points * pixelsPerPoint))));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setBold(bold);
    // Any letter spacing turns the optional ligatures off (scripts that need
    // them keep theirs), so that "office" is not written with an "ffi" glyph
    // that text extraction reads as one character.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.02);
    return font;
}

QTextOption wrapping(bool trailing)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(trailing ? Qt::AlignRight : Qt::AlignLeft);
    return option;
}

// Lays out `layout`'s text in lines of `width`, `spacing` apart, as far as
// `limit` + 1 lines; returns how many there are (that far).
int layLines(QTextLayout &layout, qreal width, qreal spacing, int limit)
{
    layout.beginLayout();
    int lines = 0;
    while (lines <= limit) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, lines * spacing));
        ++lines;
    }
    layout.endLayout();
    return lines;
}

// Lines `text` takes when wrapped in `width`, counting no further than
// `limit` + 1.
int wrappedLines(const QString &text, const QFont &font, qreal width, int limit)
{
    QTextLayout layout(text, font);
    layout.setTextOption(wrapping(false));
    return std::max(layLines(layout, width, 0, limit), 1);
}

} // namespace

ListingPages::ListingPages(PageContent content, const QPageLayout &layout, int resolution)
    : m_content(std::move(content))
    , m_layout(layout)
    , m_resolution(resolution)
    , m_pt(resolution / 72.0)
    , m_size(layout.paintRectPixels(resolution).size())
    , m_rowCount(m_content.rowCount())
    , m_body(pageFont(8.5, m_pt))
    , m_bold(pageFont(8.5, m_pt, true))
    , m_titleFont(pageFont(15, m_pt, true))
    , m_small(pageFont(7.5, m_pt))
    , m_bodyMetrics(m_body)
    , m_boldMetrics(m_bold)
    , m_titleMetrics(m_titleFont)
    , m_smallMetrics(m_small)
    , m_scratch(std::make_unique<Scratch>())
{
    m_padding = 3 * m_pt;
    m_lineHeight = m_bodyMetrics.lineSpacing();
    m_rowPadding = 1.6 * m_pt;
    m_headingHeight = m_boldMetrics.lineSpacing() + 2 * m_rowPadding + 1.5 * m_pt;
    m_footerHeight = m_smallMetrics.lineSpacing() + 6 * m_pt;
    m_indentStep = 9 * m_pt;

    // Columns that do not wrap take what their heading and their widest
    // texts need; the names (and paths) share the rest.
    const QList<PageContent::Column> &columns = m_content.columns();
    m_columnWidth.assign(std::size_t(columns.size()), 0);
    qreal fixed = 0;
    int wrapping = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const PageContent::Column &column = columns[i];
        if (column.role == PageContent::Role::name || column.role == PageContent::Role::path
            || column.role == PageContent::Role::line) {
            ++wrapping;
            continue;
        }
        qreal width = m_boldMetrics.horizontalAdvance(column.heading);
        for (const QString &sample : m_content.widthSamples(column.role))
            width = std::max(width, m_bodyMetrics.horizontalAdvance(sample));
        m_columnWidth[std::size_t(i)] = width + 2 * m_padding;
        fixed += m_columnWidth[std::size_t(i)];
    }
    // However long a locale writes its dates, the names keep half the page.
    const qreal rest = std::max(m_size.width() - fixed, m_size.width() / 2);
    if (fixed > m_size.width() - rest) {
        const qreal shrink = (m_size.width() - rest) / fixed;
        for (qreal &width : m_columnWidth)
            width *= shrink;
    }
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const PageContent::Role role = columns[i].role;
        if (role == PageContent::Role::path)
            m_columnWidth[std::size_t(i)] = rest * 0.6;
        else if (role == PageContent::Role::name)
            m_columnWidth[std::size_t(i)] = wrapping > 1 ? rest * 0.4 : rest;
        else if (role == PageContent::Role::line)
            m_columnWidth[std::size_t(i)] = rest;
        if (role == PageContent::Role::name)
            m_nameColumn = int(i);
    }
    m_columnX.assign(m_columnWidth.size(), 0);
    for (std::size_t i = 1; i < m_columnWidth.size(); ++i)
        m_columnX[i] = m_columnX[i - 1] + m_columnWidth[i - 1];
    m_maxIndentLevels = std::max(1, int(m_columnWidth[std::size_t(m_nameColumn)] * 0.4 / m_indentStep));
}

ListingPages::~ListingPages() = default;
ListingPages::ListingPages(ListingPages &&) noexcept = default;
ListingPages &ListingPages::operator=(ListingPages &&) noexcept = default;

int ListingPages::measureCell(const QString &text, const QFont &font, const QFontMetricsF &metrics, qreal width,
                              int maxLines, QString *fitted) const
{
    if (metrics.horizontalAdvance(text) <= width)
        return 1;
    const int lines = wrappedLines(text, font, width, maxLines);
    if (lines <= maxLines)
        return lines;
    // Shortened in the middle: both ends of a name or path tell the most.
    qreal budget = width * maxLines * 0.92;
    for (int attempt = 0; attempt < 8; ++attempt, budget *= 0.85) {
        const QString shorter = metrics.elidedText(text, Qt::ElideMiddle, budget);
        const int shorterLines = wrappedLines(shorter, font, width, maxLines);
        if (shorterLines <= maxLines) {
            if (fitted)
                *fitted = shorter;
            return shorterLines;
        }
    }
    if (fitted)
        *fitted = metrics.elidedText(text, Qt::ElideMiddle, width);
    return 1;
}

qreal ListingPages::nameIndent(qsizetype row, QString *prefix) const
{
    // The scanned folder's entries sit one step in, as in the window's
    // tree; a level too deep to show by its indentation is written out.
    const int depth = m_content.depth(row);
    if (depth > m_maxIndentLevels && prefix)
        *prefix = u"\u2026"_s + QString::number(depth) + u' ';
    return std::min(depth, m_maxIndentLevels) * m_indentStep;
}

struct ListingPages::Laid
{
    explicit Laid(const QFont &font) : layout(std::make_unique<QTextLayout>()) { layout->setFont(font); }

    bool fromCache = false; // a repeated text: its glyphs in `shaped`
    Shaped shaped;
    std::unique_ptr<QTextLayout> layout; // otherwise laid out here, shaped once
    int lines = 0;          // none: nothing to draw
    bool trailing = false;
    QString prefix;         // the Tree's written-out level, before the name
};

struct ListingPages::Scratch
{
    std::vector<std::vector<Laid>> rows;
    std::vector<Laid> measured;
};

namespace {

// Columns of few distinct texts, worth shaping each text once: sizes have
// three digits at most and a unit, counts of items are small numbers. Names
// and dates are nearly all different.
bool repeats(PageContent::Role role)
{
    return role == PageContent::Role::type || role == PageContent::Role::extension
        || role == PageContent::Role::size || role == PageContent::Role::items;
}

} // namespace

const ListingPages::Shaped &ListingPages::shaped(const QString &text) const
{
    auto it = m_shaped.constFind(text);
    if (it != m_shaped.cend())
        return *it;
    // Bounded: dates alone can be as many as the rows.
    if (m_shaped.size() >= 16384)
        m_shaped.clear();
    QTextLayout layout(text, m_body);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    Shaped entry;
    entry.width = line.isValid() ? line.naturalTextWidth() : 0;
    entry.runs = layout.glyphRuns();
    return *m_shaped.insert(text, std::move(entry));
}

void ListingPages::layOut(Laid &laid, QString text, qreal width, const PageContent::Column &column,
                          bool repeated) const
{
    const bool trailing = column.trailing;
    laid.fromCache = false;
    laid.trailing = trailing;
    laid.lines = 0;
    if (text.isEmpty())
        return;
    if (repeated) {
        const Shaped &entry = shaped(text);
        if (entry.width <= width) {
            laid.fromCache = true;
            laid.shaped = entry;
            laid.lines = 1;
            return;
        }
    }
    // Most texts fit on one line: laid out unwrapped first, which spares
    // finding where lines may break.
    laid.layout->setText(text);
    QTextOption oneLine = wrapping(trailing);
    oneLine.setWrapMode(QTextOption::NoWrap);
    laid.layout->setTextOption(oneLine);
    laid.layout->beginLayout();
    QTextLine line = laid.layout->createLine();
    line.setLineWidth(width);
    laid.layout->endLayout();
    laid.lines = 1;
    if (line.naturalTextWidth() <= width)
        return;
    if (!column.wraps) {
        // Sized for its widest text; should a locale write one wider still,
        // it ends in an ellipsis rather than past the column.
        laid.layout->setText(m_bodyMetrics.elidedText(text, Qt::ElideRight, width));
        layLines(*laid.layout, width, m_lineHeight, 0);
        return;
    }
    laid.layout->setTextOption(wrapping(trailing));
    laid.lines = layLines(*laid.layout, width, m_lineHeight, kNameLines);
    if (laid.lines <= kNameLines)
        return;
    // Shortened in the middle: both ends of a name or path tell the most.
    qreal budget = width * kNameLines * 0.92;
    for (int attempt = 0; attempt < 8; ++attempt, budget *= 0.85) {
        laid.layout->setText(m_bodyMetrics.elidedText(text, Qt::ElideMiddle, budget));
        laid.lines = layLines(*laid.layout, width, m_lineHeight, kNameLines);
        if (laid.lines <= kNameLines)
            return;
    }
    laid.layout->setText(m_bodyMetrics.elidedText(text, Qt::ElideMiddle, width));
    laid.lines = std::min(layLines(*laid.layout, width, m_lineHeight, 1), 1);
}

qreal ListingPages::nameInset(qsizetype row, QString *prefix) const
{
    // The icon before each name, and in the Tree the indentation.
    return nameIndent(row, prefix) + m_bodyMetrics.ascent() + 2 * m_pt;
}

qreal ListingPages::layOutRow(qsizetype row, std::vector<Laid> &cells, bool wrappingOnly) const
{
    const QList<PageContent::Column> &columns = m_content.columns();
    int lines = 1;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (wrappingOnly && !columns[i].wraps)
            continue;
        Laid &laid = cells[std::size_t(i)];
        QString text = m_content.cell(row, int(i));
        qreal width = m_columnWidth[std::size_t(i)] - 2 * m_padding;
        laid.prefix.clear();
        if (int(i) == m_nameColumn && m_content.shape() != PreviewMode::text) {
            width -= nameInset(row, &laid.prefix);
            text.prepend(laid.prefix);
        }
        layOut(laid, std::move(text), width, columns[i], repeats(columns[i].role));
        lines = std::max(lines, laid.lines);
    }
    return lines * m_lineHeight + 2 * m_rowPadding;
}

qreal ListingPages::titleHeight() const
{
    const qreal width = m_size.width();
    qreal height = measureCell(m_content.title(), m_titleFont, m_titleMetrics, width, kTitleLines, nullptr)
        * m_titleMetrics.lineSpacing();
    height += 2 * m_pt
        + measureCell(m_content.folderPath(), m_body, m_bodyMetrics, width, kPathLines, nullptr) * m_lineHeight;
    height += 4 * m_pt
        + measureCell(m_content.optionsText(), m_body, m_bodyMetrics, width, kOptionsLines, nullptr) * m_lineHeight;
    height += 2 * m_pt + m_lineHeight; // the counts
    if (!m_content.scannedText().isEmpty())
        height += m_lineHeight;
    return height + 10 * m_pt;
}

bool ListingPages::paginate(JobControl *control)
{
    m_pageStarts.clear();
    std::vector<qsizetype> starts{0};
    const qreal bottom = m_size.height() - m_footerHeight;
    const qreal headings = m_content.hasHeadings() ? m_headingHeight : 0;
    qreal y = titleHeight() + headings;
    constexpr qsizetype kReport = 1024;
    for (qsizetype row = 0; row < m_rowCount; ++row) {
        if ((row % kReport) == 0 && control) {
            if (control->stopped())
                return false;
            if (row > 0)
                control->advance(kReport);
        }
        const qreal height = measureRow(row);
        if (y + height > bottom && row > starts.back()) {
            starts.push_back(row);
            y = headings;
        }
        y += height;
    }
    if (control)
        control->advance(m_rowCount == 0 ? 0 : (m_rowCount - 1) % kReport + 1);
    m_pageStarts = std::move(starts);
    return true;
}

qsizetype ListingPages::endRow(int page) const
{
    return std::size_t(page) + 1 < m_pageStarts.size() ? m_pageStarts[std::size_t(page) + 1] : m_rowCount;
}

void ListingPages::drawText(QPainter &painter, const QString &text, const QFont &font, const QFontMetricsF &metrics,
                            const QRectF &box, int maxLines, bool trailing) const
{
    QString fitted;
    const int lines = measureCell(text, font, metrics, box.width(), maxLines, &fitted);
    const QString &shown = fitted.isNull() ? text : fitted;
    if (lines == 1 && metrics.horizontalAdvance(shown) <= box.width()) {
        const qreal x = trailing ? box.right() - metrics.horizontalAdvance(shown) : box.left();
        painter.drawText(QPointF(x, box.top() + metrics.ascent()), shown);
        return;
    }
    QTextLayout layout(shown, font);
    layout.setTextOption(wrapping(trailing));
    layLines(layout, box.width(), metrics.lineSpacing(), lines - 1);
    layout.draw(&painter, box.topLeft());
}

void ListingPages::drawTitle(QPainter &painter) const
{
    const qreal width = m_size.width();
    qreal y = 0;
    auto block = [&](const QString &text, const QFont &font, const QFontMetricsF &metrics, int maxLines,
                     const QColor &colour, qreal gapBefore) {
        y += gapBefore;
        painter.setFont(font);
        painter.setPen(colour);
        const int lines = measureCell(text, font, metrics, width, maxLines, nullptr);
        drawText(painter, text, font, metrics, QRectF(0, y, width, lines * metrics.lineSpacing()), maxLines, false);
        y += lines * metrics.lineSpacing();
    };
    block(m_content.title(), m_titleFont, m_titleMetrics, kTitleLines, kText, 0);
    block(m_content.folderPath(), m_body, m_bodyMetrics, kPathLines, kSecondary, 2 * m_pt);
    block(m_content.optionsText(), m_body, m_bodyMetrics, kOptionsLines, kText, 4 * m_pt);
    block(m_content.countsText(), m_body, m_bodyMetrics, 1, kText, 2 * m_pt);
    const QString scanned = m_content.scannedText();
    if (!scanned.isEmpty())
        block(scanned, m_body, m_bodyMetrics, 1, kSecondary, 0);
}

void ListingPages::drawHeadings(QPainter &painter, qreal top) const
{
    painter.setFont(m_bold);
    painter.setPen(kText);
    const QList<PageContent::Column> &columns = m_content.columns();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QRectF box(m_columnX[std::size_t(i)] + m_padding, top + m_rowPadding,
                         m_columnWidth[std::size_t(i)] - 2 * m_padding, m_boldMetrics.lineSpacing());
        const QString heading = m_boldMetrics.elidedText(columns[i].heading, Qt::ElideRight, box.width());
        const qreal x = columns[i].trailing ? box.right() - m_boldMetrics.horizontalAdvance(heading) : box.left();
        painter.drawText(QPointF(x, box.top() + m_boldMetrics.ascent()), heading);
    }
    const qreal rule = top + m_headingHeight - 0.75 * m_pt;
    painter.setPen(QPen(kRule, 0.75 * m_pt));
    painter.drawLine(QPointF(0, rule), QPointF(m_size.width(), rule));
}

qreal ListingPages::measureRow(qsizetype row) const
{
    // Laid out as drawing lays it out, so that both agree on every height,
    // but only what wraps: nothing else can make a row taller than a line.
    const QList<PageContent::Column> &columns = m_content.columns();
    std::vector<Laid> &measured = m_scratch->measured;
    if (measured.empty()) {
        for (qsizetype i = 0; i < columns.size(); ++i)
            measured.emplace_back(m_body);
    }
    return layOutRow(row, measured, true);
}

void ListingPages::drawRows(QPainter &painter, int page, qreal top) const
{
    // The page's rows are laid out first and then drawn a kind of mark at
    // a time (stripes, folder icons, file icons, each colour of text), so
    // that the pen and brush change a few times a page rather than a few
    // times a row.
    const qsizetype first = firstRow(page);
    const std::size_t count = std::size_t(endRow(page) - first);
    const QList<PageContent::Column> &columns = m_content.columns();
    std::vector<std::vector<Laid>> &laidRows = m_scratch->rows;
    while (laidRows.size() < count) {
        std::vector<Laid> cells;
        for (qsizetype i = 0; i < columns.size(); ++i)
            cells.emplace_back(m_body);
        laidRows.push_back(std::move(cells));
    }
    std::vector<qreal> tops(count + 1, top);
    for (std::size_t k = 0; k < count; ++k)
        tops[k + 1] = tops[k] + layOutRow(first + qsizetype(k), laidRows[k], false);

    for (std::size_t k = 0; k < count; ++k) {
        if ((first + qsizetype(k)) % 2 == 1)
            painter.fillRect(QRectF(0, tops[k], m_size.width(), tops[k + 1] - tops[k]), kStripe);
    }

    const bool icons = m_content.shape() != PreviewMode::text;
    const qreal nameLeft = m_columnX[std::size_t(m_nameColumn)] + m_padding;
    if (icons) {
        const qreal size = m_bodyMetrics.ascent() * 0.8;
        const qreal iconTop = m_rowPadding + m_bodyMetrics.ascent() - size;
        auto iconBox = [&](std::size_t k) {
            return QRectF(nameLeft + nameIndent(first + qsizetype(k), nullptr), tops[k] + iconTop, size, size);
        };
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // A folder: a body with a tab on its top left.
        painter.setPen(Qt::NoPen);
        painter.setBrush(kFolder);
        for (std::size_t k = 0; k < count; ++k) {
            if (!m_content.isFolder(first + qsizetype(k)))
                continue;
            const QRectF box = iconBox(k);
            const qreal tab = box.height() * 0.22;
            const QPointF outline[] = {{box.left(), box.top()},
                                       {box.left() + box.width() * 0.35, box.top()},
                                       {box.left() + box.width() * 0.45, box.top() + tab},
                                       {box.right(), box.top() + tab},
                                       {box.right(), box.bottom()},
                                       {box.left(), box.bottom()}};
            painter.drawPolygon(outline, 6);
        }
        // A page with its top right corner folded.
        painter.setPen(QPen(kFile, 0.6 * m_pt));
        painter.setBrush(Qt::NoBrush);
        for (std::size_t k = 0; k < count; ++k) {
            if (m_content.isFolder(first + qsizetype(k)))
                continue;
            const QRectF box = iconBox(k);
            const qreal fold = box.width() * 0.35;
            const QPointF outline[] = {{box.left(), box.top()},
                                       {box.right() - fold, box.top()},
                                       {box.right(), box.top() + fold},
                                       {box.right(), box.bottom()},
                                       {box.left(), box.bottom()}};
            painter.drawPolygon(outline, 5);
        }
        painter.restore();
    }

    // Names in the text colour, the other columns in the secondary one, the
    // Tree's folders shown only on the way to listed entries dimmed.
    painter.setFont(m_body);
    const qreal inset = m_bodyMetrics.ascent() + 2 * m_pt;
    const QColor pens[] = {kText, kSecondary, kDimmed};
    for (int pen = 0; pen < 3; ++pen) {
        painter.setPen(pens[pen]);
        for (std::size_t k = 0; k < count; ++k) {
            const qsizetype row = first + qsizetype(k);
            const bool dimmed = m_content.isDimmed(row);
            for (qsizetype i = 0; i < columns.size(); ++i) {
                const bool name = int(i) == m_nameColumn || columns[i].role == PageContent::Role::line;
                if ((dimmed ? 2 : name ? 0 : 1) != pen)
                    continue;
                const Laid &laid = laidRows[k][std::size_t(i)];
                if (laid.lines == 0)
                    continue;
                QRectF box(m_columnX[std::size_t(i)] + m_padding, tops[k] + m_rowPadding,
                           m_columnWidth[std::size_t(i)] - 2 * m_padding, tops[k + 1] - tops[k] - 2 * m_rowPadding);
                if (int(i) == m_nameColumn && icons)
                    box.setLeft(box.left() + nameIndent(row, nullptr) + inset);
                if (laid.fromCache) {
                    const QPointF origin(laid.trailing ? box.right() - laid.shaped.width : box.left(), box.top());
                    for (const QGlyphRun &run : laid.shaped.runs)
                        painter.drawGlyphRun(origin, run);
                } else {
                    laid.layout->draw(&painter, box.topLeft());
                }
            }
        }
    }
}

void ListingPages::drawFooter(QPainter &painter, int page) const
{
    const qreal top = m_size.height() - m_smallMetrics.lineSpacing();
    painter.setPen(QPen(kRule, 0.5 * m_pt));
    painter.drawLine(QPointF(0, top - 3 * m_pt), QPointF(m_size.width(), top - 3 * m_pt));
    painter.setFont(m_small);
    painter.setPen(kSecondary);
    const QString number = m_content.pageText(page + 1, pageCount());
    const qreal numberWidth = m_smallMetrics.horizontalAdvance(number);
    const qreal baseline = top + m_smallMetrics.ascent();
    painter.drawText(QPointF(m_size.width() - numberWidth, baseline), number);
    const QString folder =
        m_smallMetrics.elidedText(m_content.title(), Qt::ElideMiddle, m_size.width() - numberWidth - 12 * m_pt);
    painter.drawText(QPointF(0, baseline), folder);
}

void ListingPages::drawPage(QPainter &painter, int page) const
{
    Q_ASSERT(page >= 0 && page < pageCount());
    // Each cell a left-to-right paragraph, as the window's table draws
    // them: a name in a right-to-left script keeps its extension on the
    // right.
    painter.setLayoutDirection(Qt::LeftToRight);
    qreal y = 0;
    if (page == 0) {
        drawTitle(painter);
        y = titleHeight();
    }
    if (m_content.hasHeadings()) {
        drawHeadings(painter, y);
        y += m_headingHeight;
    }
    drawRows(painter, page, y);
    drawFooter(painter, page);
}

} // namespace print
