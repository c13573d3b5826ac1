#include "SelectableTextView.h"

#include "Style.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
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
    return c.isLetterOrNumber() || c == u'_' || c.isMark();
}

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
    setFont(style::monospace(12));
    rebuildIndex();
    updateMetrics();
}

void SelectableTextView::setContextMenuTexts(const QString &copyText, const QString &selectAllText)
{
    m_copyText = copyText;
    m_selectAllText = selectAllText;
}

void SelectableTextView::setText(const QString &text)
{
    // The common redraw hands back the very same shared string: no scan.
    if (text.constData() == m_text.constData() && text.size() == m_text.size())
        return;
    if (text == m_text) {
        m_text = text; // share the caller's copy; keeps memory single
        return;
    }
    m_text = text;
    m_anchor = m_position = 0;
    m_dragging = false;
    m_autoScroll.stop();
    rebuildIndex();
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void SelectableTextView::rebuildIndex()
{
    m_lineStarts.clear();
    m_lineStarts.append(0);
    const QStringView all(m_text);
    qsizetype longest = 0;
    qsizetype longestStart = 0;
    qsizetype start = 0;
    for (;;) {
        const qsizetype nl = all.indexOf(u'\n', start);
        const qsizetype end = nl < 0 ? all.size() : nl;
        if (end - start > longest) {
            longest = end - start;
            longestStart = start;
        }
        if (nl < 0)
            break;
        start = nl + 1;
        m_lineStarts.append(start);
    }
    // The line with the most characters sets the first guess of the
    // content width; wider lines found while painting widen it further.
    const QFontMetricsF fm(font());
    m_contentWidth = 0;
    noteLineWidth(longest > 0 ? fm.horizontalAdvance(all.sliced(longestStart, longest).toString()) : 0);
}

void SelectableTextView::updateMetrics()
{
    const QFontMetricsF fm(font());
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
    const qint64 contentHeight = qint64(m_lineStarts.size()) * m_lineHeight + 2 * inset;
    const qint64 maxV = qMax<qint64>(0, contentHeight - vp.height());
    verticalScrollBar()->setRange(0, int(qMin<qint64>(maxV, std::numeric_limits<int>::max())));
    verticalScrollBar()->setPageStep(qMax(m_lineHeight, vp.height() - m_lineHeight));
    const int contentWidth = qCeil(m_contentWidth) + 2 * inset;
    horizontalScrollBar()->setRange(0, qMax(0, contentWidth - vp.width()));
    horizontalScrollBar()->setPageStep(qMax(1, vp.width()));
}

void SelectableTextView::noteLineWidth(qreal width)
{
    if (width <= m_contentWidth)
        return;
    m_contentWidth = width;
    const int contentWidth = qCeil(m_contentWidth) + 2 * inset;
    horizontalScrollBar()->setRange(0, qMax(0, contentWidth - viewport()->width()));
}

QStringView SelectableTextView::lineAt(qsizetype line) const
{
    const qsizetype start = m_lineStarts.at(line);
    const qsizetype end = line + 1 < m_lineStarts.size() ? m_lineStarts.at(line + 1) - 1 : m_text.size();
    return QStringView(m_text).sliced(start, end - start);
}

qsizetype SelectableTextView::lineOfOffset(qsizetype offset) const
{
    const auto it = std::upper_bound(m_lineStarts.cbegin(), m_lineStarts.cend(), offset);
    return qMax<qsizetype>(0, (it - m_lineStarts.cbegin()) - 1);
}

qreal SelectableTextView::xOfColumn(QStringView line, qsizetype column) const
{
    if (column <= 0)
        return 0;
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
        const qsizetype n = (line.at(i).isHighSurrogate() && i + 1 < line.size()) ? 2 : 1;
        const qreal advance = fm.horizontalAdvance(line.sliced(i, n).toString());
        if (x < left + advance / 2)
            return i;
        left += advance;
        i += n;
    }
    return line.size();
}

QPoint SelectableTextView::pointForOffset(qsizetype offset) const
{
    offset = qBound<qsizetype>(0, offset, m_text.size());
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
    if (line >= m_lineStarts.size())
        return m_text.size();
    const qreal x = p.x() + horizontalScrollBar()->value() - inset;
    return m_lineStarts.at(line) + columnAtX(lineAt(line), x);
}

void SelectableTextView::setSelection(qsizetype anchor, qsizetype position)
{
    m_unit = Unit::Character;
    setSelectionInternal(anchor, position);
}

void SelectableTextView::setSelectionInternal(qsizetype anchor, qsizetype position)
{
    anchor = qBound<qsizetype>(0, anchor, m_text.size());
    position = qBound<qsizetype>(0, position, m_text.size());
    if (anchor == m_anchor && position == m_position)
        return;
    m_anchor = anchor;
    m_position = position;
    viewport()->update();
}

QString SelectableTextView::selectedText() const
{
    return m_text.sliced(selectionStart(), selectionEnd() - selectionStart());
}

void SelectableTextView::selectAll()
{
    setSelection(0, m_text.size());
    publishPrimarySelection();
}

void SelectableTextView::clearSelection()
{
    setSelection(m_position, m_position);
}

void SelectableTextView::copy() const
{
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText(), QClipboard::Clipboard);
}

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
    if (m_text.isEmpty())
        return;

    p.setFont(font());
    const QFontMetricsF fm(font());
    const int scrollX = horizontalScrollBar()->value();
    const int scrollY = verticalScrollBar()->value();
    const QRect area = event->rect();

    const qint64 firstY = qint64(area.top()) + scrollY - inset;
    const qint64 lastY = qint64(area.bottom()) + scrollY - inset;
    const qsizetype first = qBound<qsizetype>(0, qsizetype(qMax<qint64>(0, firstY) / m_lineHeight),
                                              m_lineStarts.size() - 1);
    const qsizetype last = qBound<qsizetype>(0, qsizetype(qMax<qint64>(0, lastY) / m_lineHeight),
                                             m_lineStarts.size() - 1);

    const qsizetype selStart = selectionStart();
    const qsizetype selEnd = selectionEnd();
    const QColor textColor = pal.color(QPalette::Text);
    const bool active = hasFocus() || !isActiveWindow();
    const QColor selectionFill = active ? pal.color(QPalette::Active, QPalette::Highlight)
                                        : style::withAlpha(pal.color(QPalette::WindowText), 0.18);
    const QColor selectionText = active ? pal.color(QPalette::Active, QPalette::HighlightedText) : textColor;
    const qreal newlineWidth = fm.horizontalAdvance(u' ');

    qreal widest = 0;
    for (qsizetype line = first; line <= last; ++line) {
        const QStringView view = lineAt(line);
        const QString lineText = view.toString();
        const int top = inset + int(line) * m_lineHeight - scrollY;
        const qreal left = inset - scrollX;
        const qreal width = fm.horizontalAdvance(lineText);
        widest = qMax(widest, width);

        const qsizetype lineStart = m_lineStarts.at(line);
        const qsizetype lineEnd = lineStart + view.size(); // the newline's offset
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
        if (selEnd > lineEnd && line + 1 < m_lineStarts.size())
            x1 += newlineWidth; // the line break itself is selected
        const QRectF band(x0, top, x1 - x0, m_lineHeight);
        p.fillRect(band, selectionFill);
        p.setPen(textColor);
        p.drawText(QPointF(left, top + m_ascent), lineText);
        if (selectionText != textColor) {
            p.save();
            p.setClipRect(band, Qt::IntersectClip);
            p.setPen(selectionText);
            p.drawText(QPointF(left, top + m_ascent), lineText);
            p.restore();
        }
    }
    if (hasFocus()) {
        // A read-only view gets no caret: the outline says where the keys go.
        p.setPen(QPen(style::focusRing(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(viewport()->rect()).adjusted(1, 1, -1, -1));
    }
    if (widest > m_contentWidth)
        noteLineWidth(widest);
}

void SelectableTextView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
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
        updateMetrics();
        rebuildIndex();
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
        m_sinceDoubleClick.invalidate();
        const qsizetype line = lineOfOffset(offset);
        m_unit = Unit::Line;
        m_unitStart = m_lineStarts.at(line);
        m_unitEnd = line + 1 < m_lineStarts.size() ? m_lineStarts.at(line + 1) : m_text.size();
        setSelectionInternal(m_unitStart, m_unitEnd);
        m_dragging = true;
        m_lastMousePos = pos;
        return;
    }

    if (event->modifiers() & Qt::ShiftModifier) {
        m_unit = Unit::Character;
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
    const QStringView view = lineAt(line);
    const qsizetype lineStart = m_lineStarts.at(line);
    qsizetype col = offset - lineStart;
    // Clicking past a word's last letter still means that word.
    if (col == view.size() && col > 0)
        --col;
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
    m_sinceDoubleClick.start();
    m_doubleClickPos = pos;
}

void SelectableTextView::extendSelectionTo(qsizetype offset)
{
    switch (m_unit) {
    case Unit::Character:
        setSelectionInternal(m_anchor, offset);
        break;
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
    if (m_lastMousePos.y() < vp.top())
        v->setValue(v->value() - qMax(m_lineHeight, vp.top() - m_lastMousePos.y()));
    else if (m_lastMousePos.y() > vp.bottom())
        v->setValue(v->value() + qMax(m_lineHeight, m_lastMousePos.y() - vp.bottom()));
    if (m_lastMousePos.x() < vp.left())
        h->setValue(h->value() - qMax(int(m_charWidth), vp.left() - m_lastMousePos.x()));
    else if (m_lastMousePos.x() > vp.right())
        h->setValue(h->value() + qMax(int(m_charWidth), m_lastMousePos.x() - vp.right()));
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
    allAction->setEnabled(!m_text.isEmpty());
    QAction *chosen = menu.exec(event->globalPos());
    if (chosen == copyAction)
        copy();
    else if (chosen == allAction)
        selectAll();
}
