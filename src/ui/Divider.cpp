/*
 * Fixes the widget's height at one pixel, so that filling its whole rectangle draws the line.
 */
#include "Divider.h"

#include "Style.h"

#include <QPainter>

Divider::Divider(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), style::separator());
}
