/*
 * Paints a ring of twelve fading spokes and advances it one spoke per timer tick. Showing the
 * widget starts the timer and hiding it stops it; m_step is all that passes from the tick to the
 * painting.
 */
#include "Spinner.h"

#include "Style.h"

#include <QPainter>
#include <QTimerEvent>

Spinner::Spinner(int size, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(size, size);
}

void Spinner::showEvent(QShowEvent *)
{
    m_timer.start(80, this);
}

void Spinner::hideEvent(QHideEvent *)
{
    m_timer.stop();
}

void Spinner::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId())
        return;
    m_step = (m_step + 1) % 12;
    update();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    const QColor base = palette().color(QPalette::WindowText);
    const qreal inner = side * 0.25;
    const qreal outer = side * 0.47;
    for (int i = 0; i < 12; ++i) {
        // Adding 12 keeps the remainder from going negative. At step 2, spoke 2 has age 0 (alpha
        // 0.85), spoke 3 age 11 (0.19).
        const int age = (m_step - i + 12) % 12;
        QPen pen(style::withAlpha(base, 0.85 - age * 0.06), side * 0.08, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        p.save();
        p.rotate(i * 30.0);
        p.drawLine(QPointF(0, -inner), QPointF(0, -outer));
        p.restore();
    }
}
