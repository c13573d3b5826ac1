/*
 * Draws one line of text shortened to the current width. The setters store their value and ask for
 * a repaint, and paintEvent() elides the text afresh, so a resize needs no bookkeeping. Height
 * comes from lineHeight() in both size hints and in painting, which keeps layout and drawing in
 * agreement.
 */
#include "SingleLineLabel.h"

#include <QEvent>
#include <QPainter>

SingleLineLabel::SingleLineLabel(QWidget *parent)
    : QWidget(parent)
{
    // Ignored makes the layout disregard the hint's width, so long text cannot push its row wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void SingleLineLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setToolTip(text);
    updateGeometry();
    update();
}

void SingleLineLabel::setElideMode(Qt::TextElideMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    update();
}

void SingleLineLabel::setAlignment(Qt::Alignment horizontal)
{
    m_alignment = horizontal & Qt::AlignHorizontal_Mask;
    update();
}

int SingleLineLabel::lineHeight() const
{
    const QFontMetrics fm = fontMetrics();
    // bottom() counts from the baseline: with ascent 9, height 11 and an underscore bottom of 2,
    // max(11, 12) + 1 gives 13.
    return qMax(fm.height(), fm.ascent() + fm.boundingRect(u'_').bottom() + 1) + 1;
}

QString SingleLineLabel::displayedText() const
{
    return fontMetrics().elidedText(m_text, m_mode, width());
}

QSize SingleLineLabel::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    return {fm.horizontalAdvance(m_text), lineHeight()};
}

QSize SingleLineLabel::minimumSizeHint() const
{
    return {0, lineHeight()};
}

void SingleLineLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    // The baseline where a label of the font's own height has it; the
    // extra room below it is inside the drawn rectangle, which clips.
    const int top = (height() - lineHeight()) / 2;
    p.drawText(QRect(0, top, width(), height() - top), m_alignment | Qt::AlignTop, displayedText());
}

void SingleLineLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
}
