#pragma once

// Paints over a panel's children what makes the panel a rounded card: the
// corners outside the rounded rectangle in the window colour, and the
// hairline outline. Children with their own backgrounds (a text view, a
// table) are thereby clipped to the round corners as well. Lay it over the
// whole panel and keep it raised.

#include <QPainterPath>
#include <QWidget>

class FrameOverlay : public QWidget
{
public:
    FrameOverlay(qreal radius, QWidget *parent);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
    QPainterPath m_corners;
};
