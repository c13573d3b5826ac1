/*
 * Shows read-only text in a scroll area and lets the user select and copy it. Text comes line by
 * line from a TextLines object, so painting asks only for the lines in view; a plain string is
 * wrapped in such an object and gets shortcuts. The selection is two character offsets, an anchor
 * and a moving end, counted as if the lines were joined by newlines. Mouse handling turns points
 * into offsets, and painting turns offsets back into positions. Both use a table of line starts
 * that is built on first need and dropped when the lines change.
 */
#include "SelectableTextView.h"

#include "Style.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

bool isWordChar(QChar c)
{
    // Marks count as part of a word, so a letter followed by a combining accent is not split.
    return c.isLetterOrNumber() || c == u'_' || c.isMark();
}

// One string's lines.
class StringLines final : public TextLines
{
public:
    explicit StringLines(const QString &text)
        : m_text(text)
    {
        m_starts.append(0);
        const QStringView all(m_text);
        qsizetype longest = -1;
        for (qsizetype start = 0;;) {
            const qsizetype nl = all.indexOf(u'\n', start);
            const qsizetype end = nl < 0 ? all.size() : nl;
            // The strict comparison keeps the first of several equally long lines.
            if (end - start > longest) {
                longest = end - start;
                m_longest = m_starts.size() - 1;
            }
            if (nl < 0)
                break;
            start = nl + 1;
            m_starts.append(start);
        }
    }

    qsizetype count() const override { return m_starts.size(); }
    QString line(qsizetype i) const override { return m_text.sliced(m_starts.at(i), lineLength(i)); }
    qsizetype lineLength(qsizetype i) const override
    {
        return (i + 1 < m_starts.size() ? m_starts.at(i + 1) - 1 : m_text.size()) - m_starts.at(i);
    }
    qsizetype longestLine() const override { return m_longest; }
    bool sameLinesAs(const TextLines &other) const override
    {
        // Another kind of TextLines counts as different here, even if its content is equal.
        const auto *o = dynamic_cast<const StringLines *>(&other);
        return o != nullptr && o->m_text == m_text;
    }

    const QString &text() const { return m_text; }
    const QList<qsizetype> &starts() const { return m_starts; }

private:
    QString m_text;
    QList<qsizetype> m_starts;
    qsizetype m_longest = 0;
};

} // namespace

SelectableTextView::SelectableTextView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    // m_lines must not be null, as the other methods use it unchecked. It is set before setFont()
    // because a font change runs changeEvent(), which reads the lines.
    m_lines = std::make_shared<StringLines>(QString());
    setFont(style::monospace(12));
    linesReplaced();
    updateMetrics();
}

void SelectableTextView::setContextMenuTexts(const QString &copyText, const QString &selectAllText)
{
    m_copyText = copyText;
    m_selectAllText = selectAllText;
}

void SelectableTextView::setText(const QString &text)
{
    if (const auto *shown = dynamic_cast<const StringLines *>(m_lines.get())) {
        // The common redraw hands back the very same shared string: no scan.
        if (text.constData() == shown->text().constData() && text.size() == shown->text().size())
            return;
    }
    setLines(std::make_shared<StringLines>(text));
}

void SelectableTextView::setLines(std::shared_ptr<const TextLines> lines)
{
    if (!lines)
        lines = std::make_shared<StringLines>(QString());
    // Equal lines keep the selection, the scroll position and the cached offsets, so a periodic
    // redraw does not disturb the reader.
    if (m_lines->sameLinesAs(*lines)) {
        // Take the caller's copy, so that one listing is held, not two.
        m_lines = std::move(lines);
        return;
    }
    m_lines = std::move(lines);
    // Offsets into the old lines mean nothing in the new ones, so the selection, a running drag
    // and its scroll timer all end here.
    m_anchor = m_position = 0;
    m_dragging = false;
    m_autoScroll.stop();
    // Must come before updateScrollBars(), which uses the content width estimated here.
    linesReplaced();
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

// A plain string is returned directly; other lines are joined on the first request and the result
// is kept until they are replaced. The reference points into the view's own state, so do not hold
// it across setText() or setLines().
const QString &SelectableTextView::text() const
{
    if (const auto *shown = dynamic_cast<const StringLines *>(m_lines.get()))
        return shown->text();
    if (!m_joined) {
        QString all;
        for (qsizetype i = 0; i < m_lines->count(); ++i) {
            if (i > 0)
                all += u'\n';
            all += m_lines->line(i);
        }
        m_joined = std::move(all);
    }
    return *m_joined;
}

// Drops what was derived from the lines and estimates the content width anew. It also runs after a
// font change, because that width is measured in the current font.
void SelectableTextView::linesReplaced()
{
    m_lineStarts.clear();
    m_lineStartsKnown = false;
    m_joined.reset();
    // The line with the most characters sets the first guess of the
    // content width; wider lines found while painting widen it further.
    m_contentWidth = 0;
    const qsizetype longest = m_lines->count() > 0 ? m_lines->longestLine() : -1;
    // A width of 0 makes noteLineWidth() return without touching the scroll range, so callers must
    // follow with updateScrollBars().
    noteLineWidth(longest >= 0 ? QFontMetricsF(font()).horizontalAdvance(m_lines->line(longest)) : 0);
}

// Fills the caches of line starts and text length. Code that indexes m_lineStarts must call this
// first, directly or through textLength() or lineOfOffset().
void SelectableTextView::ensureLineStarts() const
{
    if (m_lineStartsKnown)
        return;
    if (const auto *shown = dynamic_cast<const StringLines *>(m_lines.get())) {
        m_lineStarts = shown->starts();
        m_textLength = shown->text().size();
    } else {
        const qsizetype n = lineCount();
        m_lineStarts.resize(n);
        qsizetype offset = 0;
        for (qsizetype i = 0; i < n; ++i) {
            m_lineStarts[i] = offset;
            // Each line takes its length plus 1 for the newline: lengths 2, 0 and 3 give starts 0,
            // 3 and 4. A row beyond the supplied lines counts as empty.
            offset += (i < m_lines->count() ? m_lines->lineLength(i) : 0) + 1;
        }
        // The last line has no newline after it, so the one counted in the loop is taken off: 8 -
        // 1 = 7 in that example.
        m_textLength = offset - 1;
    }
    m_lineStartsKnown = true;
}

qsizetype SelectableTextView::textLength() const
{
    ensureLineStarts();
    return m_textLength;
}

bool SelectableTextView::isEmptyText() const
{
    // Two empty lines are not empty text, since the newline between them can be selected. Asking
    // the lines directly avoids building the table of starts.
    return m_lines->count() == 0 || (m_lines->count() == 1 && m_lines->lineLength(0) == 0);
}

void SelectableTextView::updateMetrics()
{
    const QFontMetricsF fm(font());
    // At least 1, because offsetAt() and paintEvent() divide by it, and rounded up so that each
    // line begins on a whole pixel.
    m_lineHeight = qMax(1, qCeil(fm.height()));
    m_ascent = qCeil(fm.ascent());
    m_charWidth = qMax<qreal>(1, fm.horizontalAdvance(u'x'));
    verticalScrollBar()->setSingleStep(m_lineHeight);
    horizontalScrollBar()->setSingleStep(qCeil(m_charWidth * 2));
    updateScrollBars();
}

void SelectableTextView::updateScrollBars()
{
    const QSize vp = viewport()->size();
    // Worked out in 64 bits: 200 million lines of 16 pixels make 3.2 billion, more than an int
    // holds. The scroll range is then capped at the largest int.
    const qint64 contentHeight = qint64(lineCount()) * m_lineHeight + 2 * inset;
    const qint64 maxV = qMax<qint64>(0, contentHeight - vp.height());
    verticalScrollBar()->setRange(0, int(qMin<qint64>(maxV, std::numeric_limits<int>::max())));
    // A page is one line less than the viewport, so one line of the old page stays in view.
    verticalScrollBar()->setPageStep(qMax(m_lineHeight, vp.height() - m_lineHeight));
    const int contentWidth = qCeil(m_contentWidth) + 2 * inset;
    horizontalScrollBar()->setRange(0, qMax(0, contentWidth - vp.width()));
    horizontalScrollBar()->setPageStep(qMax(1, vp.width()));
}

void SelectableTextView::noteLineWidth(qreal width)
{
    // The width only grows here, so the horizontal range does not shrink as long lines scroll out
    // of view.
    if (width <= m_contentWidth)
        return;
    m_contentWidth = width;
    const int contentWidth = qCeil(m_contentWidth) + 2 * inset;
    horizontalScrollBar()->setRange(0, qMax(0, contentWidth - viewport()->width()));
}

QString SelectableTextView::lineAt(qsizetype line) const
{
    return line < m_lines->count() ? m_lines->line(line) : QString();
}

qsizetype SelectableTextView::lineOfOffset(qsizetype offset) const
{
    ensureLineStarts();
    const auto it = std::upper_bound(m_lineStarts.cbegin(), m_lineStarts.cend(), offset);
    return qMax<qsizetype>(0, (it - m_lineStarts.cbegin()) - 1);
}

qreal SelectableTextView::xOfColumn(QStringView line, qsizetype column) const
{
    if (column <= 0)
        return 0;
    // The prefix is measured as one string, so kerning between its characters is included. A
    // column past the end of the line means its end.
    return QFontMetricsF(font()).horizontalAdvance(line.first(qMin(column, line.size())).toString());
}

qsizetype SelectableTextView::columnAtX(QStringView line, qreal x) const
{
    if (x <= 0 || line.isEmpty())
        return 0;
    const QFontMetricsF fm(font());
    qreal left = 0;
    qsizetype i = 0;
    while (i < line.size()) {
        // A surrogate pair is taken as one step, so the result never falls between its halves.
        const qsizetype n = (line.at(i).isHighSurrogate() && i + 1 < line.size()) ? 2 : 1;
        const qreal advance = fm.horizontalAdvance(line.sliced(i, n).toString());
        // A point belongs to the nearer edge of a character: with advances of 8, x = 11 gives
        // column 1 and x = 13 gives column 2.
        if (x < left + advance / 2)
            return i;
        left += advance;
        i += n;
    }
    return line.size();
}

QPoint SelectableTextView::pointForOffset(qsizetype offset) const
{
    // Besides limiting the offset, textLength() builds the line starts indexed below.
    offset = qBound<qsizetype>(0, offset, textLength());
    const qsizetype line = lineOfOffset(offset);
    const qreal x = xOfColumn(lineAt(line), offset - m_lineStarts.at(line));
    return {inset + qRound(x) - horizontalScrollBar()->value(),
            inset + int(line) * m_lineHeight - verticalScrollBar()->value()};
}

qsizetype SelectableTextView::offsetAt(const QPoint &p) const
{
    const qint64 y = qint64(p.y()) + verticalScrollBar()->value() - inset;
    if (y < 0)
        return 0;
    const qsizetype line = qsizetype(y / m_lineHeight);
    ensureLineStarts();
    // Below the last line the answer is the end of the text, whatever x is, so dragging past the
    // bottom selects everything to the end.
    if (line >= m_lineStarts.size())
        return m_textLength;
    const qreal x = p.x() + horizontalScrollBar()->value() - inset;
    return m_lineStarts.at(line) + columnAtX(lineAt(line), x);
}

void SelectableTextView::setSelection(qsizetype anchor, qsizetype position)
{
    // A selection set from outside has no starting word or line to preserve, so a drag still under
    // way goes on by characters.
    m_unit = Unit::Character;
    setSelectionInternal(anchor, position);
}

void SelectableTextView::setSelectionInternal(qsizetype anchor, qsizetype position)
{
    // Both ends are limited to the text but not sorted: after a backward drag the anchor lies
    // behind the position. An unchanged pair causes no repaint.
    anchor = qBound<qsizetype>(0, anchor, textLength());
    position = qBound<qsizetype>(0, position, textLength());
    if (anchor == m_anchor && position == m_position)
        return;
    m_anchor = anchor;
    m_position = position;
    viewport()->update();
}

QString SelectableTextView::selectedText() const
{
    if (!hasSelection())
        return QString();
    if (const auto *shown = dynamic_cast<const StringLines *>(m_lines.get()))
        return shown->text().sliced(selectionStart(), selectionEnd() - selectionStart());
    // Only the selected lines are made.
    const qsizetype start = selectionStart();
    const qsizetype end = selectionEnd();
    // This call also builds the line starts that the loop reads.
    const qsizetype firstLine = lineOfOffset(start);
    const qsizetype lastLine = lineOfOffset(end);
    QString out;
    for (qsizetype line = firstLine; line <= lastLine; ++line) {
        if (line > firstLine)
            out += u'\n';
        const qsizetype lineStart = m_lineStarts.at(line);
        const QString text = lineAt(line);
        // Cuts the selection down to this line. For the lines "ab", "" and "cde", a selection from
        // 1 to 5 takes "b", nothing and "c", which join to "b\n\nc".
        const qsizetype from = qMax<qsizetype>(0, start - lineStart);
        const qsizetype to = qMin<qsizetype>(text.size(), end - lineStart);
        if (to > from)
            out += QStringView(text).sliced(from, to - from);
    }
    return out;
}

void SelectableTextView::selectAll()
{
    setSelection(0, textLength());
    publishPrimarySelection();
}

void SelectableTextView::clearSelection()
{
    // Collapses onto the moving end, not the anchor, so a later Shift+click extends from there.
    setSelection(m_position, m_position);
}

void SelectableTextView::copy() const
{
    // With nothing selected the clipboard keeps what it had.
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText(), QClipboard::Clipboard);
}

// Offers the selection for middle-click paste where the platform has such a clipboard, leaving the
// ordinary one alone. It runs when a drag ends rather than on each move, as it builds the whole
// selected text.
void SelectableTextView::publishPrimarySelection() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (hasSelection() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

QSize SelectableTextView::sizeHint() const
{
    return {400, 300};
}

bool SelectableTextView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Claim Copy and Select All while focused, so a window-wide action on
        // the same keys does not run instead of copying what is selected.
        auto *key = static_cast<QKeyEvent *>(event);
        // Copy is claimed only with a selection; otherwise a window-wide action on the same keys
        // may still run.
        if ((key == QKeySequence::Copy && hasSelection()) || key == QKeySequence::SelectAll) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void SelectableTextView::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    const QPalette pal = palette();
    p.fillRect(event->rect(), pal.color(QPalette::Base));
    if (isEmptyText())
        return;

    p.setFont(font());
    const QFontMetricsF fm(font());
    const int scrollX = horizontalScrollBar()->value();
    const int scrollY = verticalScrollBar()->value();
    const QRect area = event->rect();

    const qint64 firstY = qint64(area.top()) + scrollY - inset;
    const qint64 lastY = qint64(area.bottom()) + scrollY - inset;
    const qsizetype first = qBound<qsizetype>(0, qsizetype(qMax<qint64>(0, firstY) / m_lineHeight),
                                              lineCount() - 1);
    const qsizetype last = qBound<qsizetype>(0, qsizetype(qMax<qint64>(0, lastY) / m_lineHeight),
                                             lineCount() - 1);

    const qsizetype selStart = selectionStart();
    const qsizetype selEnd = selectionEnd();
    // Offsets matter only where something is selected.
    if (selStart < selEnd)
        ensureLineStarts();
    const QColor textColor = pal.color(QPalette::Text);
    // The selection is muted only when another widget of the active window has the focus. In an
    // inactive window it keeps the full highlight.
    const bool active = hasFocus() || !isActiveWindow();
    const QColor selectionFill = active ? pal.color(QPalette::Active, QPalette::Highlight)
                                        : style::withAlpha(pal.color(QPalette::WindowText), 0.18);
    const QColor selectionText = active ? pal.color(QPalette::Active, QPalette::HighlightedText) : textColor;
    const qreal newlineWidth = fm.horizontalAdvance(u' ');

    qreal widest = 0;
    for (qsizetype line = first; line <= last; ++line) {
        const QString lineText = lineAt(line);
        const QStringView view(lineText);
        const int top = inset + int(line) * m_lineHeight - scrollY;
        const qreal left = inset - scrollX;
        const qreal width = fm.horizontalAdvance(lineText);
        widest = qMax(widest, width);

        const qsizetype lineStart = selStart < selEnd ? m_lineStarts.at(line) : 0;
        const qsizetype lineEnd = lineStart + view.size(); // the newline's offset
        // The start may equal lineEnd, so a selection that begins at the newline still marks this
        // line. That is how a selected empty line gets a band one space wide.
        const bool selected = selStart < selEnd && selStart <= lineEnd && selEnd > lineStart;
        if (!selected) {
            p.setPen(textColor);
            p.drawText(QPointF(left, top + m_ascent), lineText);
            continue;
        }
        const qsizetype from = qMax(selStart, lineStart) - lineStart;
        const qsizetype to = qMin(selEnd, lineEnd) - lineStart;
        const qreal x0 = left + xOfColumn(view, from);
        qreal x1 = left + xOfColumn(view, to);
        if (selEnd > lineEnd && line + 1 < lineCount())
            x1 += newlineWidth; // the line break itself is selected
        const QRectF band(x0, top, x1 - x0, m_lineHeight);
        p.fillRect(band, selectionFill);
        p.setPen(textColor);
        p.drawText(QPointF(left, top + m_ascent), lineText);
        // The whole line is drawn a second time, clipped to the band, instead of in pieces, so the
        // glyphs do not shift at the edges of the selection.
        if (selectionText != textColor) {
            p.save();
            p.setClipRect(band, Qt::IntersectClip);
            p.setPen(selectionText);
            p.drawText(QPointF(left, top + m_ascent), lineText);
            p.restore();
        }
    }
    // Done after the loop, so one paint changes the scroll range at most once.
    if (widest > m_contentWidth)
        noteLineWidth(widest);
}

void SelectableTextView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The colours of the selection depend on the focus.
    viewport()->update();
}

void SelectableTextView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void SelectableTextView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void SelectableTextView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The line height comes first, then the width estimate in the new font, then the scroll
        // ranges that need both.
        updateMetrics();
        linesReplaced();
        updateScrollBars();
        viewport()->update();
    }
}

void SelectableTextView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const qsizetype offset = offsetAt(pos);

    // A press soon after a double-click at the same spot selects the line.
    if (m_sinceDoubleClick.isValid()
        && m_sinceDoubleClick.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval()
        && (pos - m_doubleClickPos).manhattanLength() < QGuiApplication::styleHints()->startDragDistance()) {
        // Used up at once, so a fourth press starts an ordinary selection.
        m_sinceDoubleClick.invalidate();
        const qsizetype line = lineOfOffset(offset);
        m_unit = Unit::Line;
        m_unitStart = m_lineStarts.at(line);
        m_unitEnd = line + 1 < m_lineStarts.size() ? m_lineStarts.at(line + 1) : m_textLength;
        setSelectionInternal(m_unitStart, m_unitEnd);
        m_dragging = true;
        m_lastMousePos = pos;
        return;
    }

    if (event->modifiers() & Qt::ShiftModifier) {
        m_unit = Unit::Character;
        // The anchor stays where the earlier selection began, and only the moving end follows the
        // click.
        setSelectionInternal(m_anchor, offset);
    } else {
        m_unit = Unit::Character;
        setSelectionInternal(offset, offset);
    }
    m_dragging = true;
    m_lastMousePos = pos;
}

void SelectableTextView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    m_lastMousePos = event->position().toPoint();
    extendSelectionTo(offsetAt(m_lastMousePos));
    // Inside the viewport the move events are enough. Outside it, a timer scrolls every 50 ms even
    // while the pointer rests; it is not restarted when already running, since steady movement
    // would then keep putting off its next tick.
    if (viewport()->rect().contains(m_lastMousePos))
        m_autoScroll.stop();
    else if (!m_autoScroll.isActive())
        m_autoScroll.start(50, this);
}

void SelectableTextView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        m_autoScroll.stop();
        publishPrimarySelection();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void SelectableTextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const qsizetype offset = offsetAt(pos);
    const qsizetype line = lineOfOffset(offset);
    const QString lineText = lineAt(line);
    const QStringView view(lineText);
    const qsizetype lineStart = m_lineStarts.at(line);
    qsizetype col = offset - lineStart;
    // Clicking past a word's last letter still means that word.
    if (col == view.size() && col > 0)
        --col;
    // The range grows both ways from the clicked column. In "foo_bar+1", column 4 gives 0 to 7 and
    // the plus sign at column 7 gives 7 to 8; an empty line gives an empty range.
    qsizetype a = col;
    qsizetype b = col;
    if (col < view.size()) {
        if (isWordChar(view.at(col))) {
            while (a > 0 && isWordChar(view.at(a - 1)))
                --a;
            while (b < view.size() && isWordChar(view.at(b)))
                ++b;
        } else {
            b = col + 1;
        }
    }
    m_unit = Unit::Word;
    m_unitStart = lineStart + a;
    m_unitEnd = lineStart + b;
    setSelectionInternal(m_unitStart, m_unitEnd);
    m_dragging = true;
    m_lastMousePos = pos;
    // Starts the interval in which mousePressEvent() takes the next press for the third click.
    m_sinceDoubleClick.start();
    m_doubleClickPos = pos;
}

void SelectableTextView::extendSelectionTo(qsizetype offset)
{
    switch (m_unit) {
    case Unit::Character:
        setSelectionInternal(m_anchor, offset);
        break;
    // With a word from 10 to 15, dragging to 4 selects from 15 back to 4, dragging to 12 keeps 10
    // to 15, and dragging to 20 gives 10 to 20. The moving end goes by characters, not by whole
    // words.
    case Unit::Word:
    case Unit::Line: {
        // Keep the whole word or line that started the gesture selected.
        if (offset < m_unitStart)
            setSelectionInternal(m_unitEnd, offset);
        else
            setSelectionInternal(m_unitStart, qMax(offset, m_unitEnd));
        break;
    }
    }
}

void SelectableTextView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_autoScroll.timerId()) {
        autoScrollStep();
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}

void SelectableTextView::autoScrollStep()
{
    const QRect vp = viewport()->rect();
    QScrollBar *v = verticalScrollBar();
    QScrollBar *h = horizontalScrollBar();
    // The step grows with the distance from the edge but is at least one line: 40 pixels outside
    // scrolls by 40 per tick when a line is 16 high.
    if (m_lastMousePos.y() < vp.top())
        v->setValue(v->value() - qMax(m_lineHeight, vp.top() - m_lastMousePos.y()));
    else if (m_lastMousePos.y() > vp.bottom())
        v->setValue(v->value() + qMax(m_lineHeight, m_lastMousePos.y() - vp.bottom()));
    if (m_lastMousePos.x() < vp.left())
        h->setValue(h->value() - qMax(int(m_charWidth), vp.left() - m_lastMousePos.x()));
    else if (m_lastMousePos.x() > vp.right())
        h->setValue(h->value() + qMax(int(m_charWidth), m_lastMousePos.x() - vp.right()));
    // The pointer may not have moved, but the text under it has, so the end of the selection is
    // worked out again.
    extendSelectionTo(offsetAt(m_lastMousePos));
}

void SelectableTextView::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        copy();
        event->accept();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        event->accept();
        return;
    }
    QScrollBar *v = verticalScrollBar();
    QScrollBar *h = horizontalScrollBar();
    // Checked before the switch: where these shortcuts are Ctrl+Home and Ctrl+End, their key codes
    // would match the cases below and scroll sideways instead.
    if (event == QKeySequence::MoveToStartOfDocument) {
        v->setValue(v->minimum());
        event->accept();
        return;
    }
    if (event == QKeySequence::MoveToEndOfDocument) {
        v->setValue(v->maximum());
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Home:
        h->setValue(h->minimum());
        event->accept();
        return;
    case Qt::Key_End:
        h->setValue(h->maximum());
        event->accept();
        return;
    case Qt::Key_Space:
        v->triggerAction(event->modifiers() & Qt::ShiftModifier ? QAbstractSlider::SliderPageStepSub
                                                                : QAbstractSlider::SliderPageStepAdd);
        event->accept();
        return;
    case Qt::Key_Escape:
        // Escape is consumed only while there is a selection to clear; otherwise it goes on to the
        // base class, where a surrounding dialog can still get it.
        if (hasSelection()) {
            clearSelection();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    // Arrows and Page Up/Down scroll; everything else (typing, paste, undo)
    // has no effect on a read-only view and goes to the parent.
    QAbstractScrollArea::keyPressEvent(event);
}

void SelectableTextView::inputMethodEvent(QInputMethodEvent *event)
{
    event->ignore();
}

void SelectableTextView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copyAction = menu.addAction(m_copyText);
    copyAction->setEnabled(hasSelection());
    QAction *allAction = menu.addAction(m_selectAllText);
    allAction->setEnabled(!isEmptyText());
    // exec() waits in its own event loop and returns null when the menu is dismissed, which
    // matches neither action. The selection can change meanwhile, but copy() checks it again.
    QAction *chosen = menu.exec(event->globalPos());
    if (chosen == copyAction)
        copy();
    else if (chosen == allAction)
        selectAll();
}
