/*
 * Draws a rounded frame above a panel's content. resizeEvent() prepares the corner mask that
 * paintEvent() fills before the outline goes on top.
 */
#include "FrameOverlay.h"

#include "Style.h"

#include <QPainter>

FrameOverlay::FrameOverlay(qreal radius, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
{
    // Clicks must reach the widgets underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

// Repainted with every scroll of the content below, so the corner shape is
// made once per size.
void FrameOverlay::resizeEvent(QResizeEvent *)
{
    const QRectF r(rect());
    QPainterPath outside;
    outside.addRect(r);
    QPainterPath card;
    card.addRoundedRect(r, m_radius, m_radius);
    m_corners = outside.subtracted(card);
}

void FrameOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(m_corners, style::windowBackground());
    p.setPen(QPen(style::separator(), 1.0));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the one-pixel line inside the widget, and the radius shrinks
    // equally to stay parallel to the corner.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius - 0.5, m_radius - 0.5);
}
