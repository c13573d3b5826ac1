#pragma once

// The window's look in Qt terms. Sizes are given in points, which are
// logical pixels here; font styles are sizes relative to the application
// font; named colours are palette roles, so light and dark themes both work.

#include <QColor>
#include <QFont>
#include <QList>
#include <QWidget>

namespace style {

QFont headline();                 // application font size, semibold
QFont subheadline();              // about 11/13 of the application font
QFont caption();                  // about 10/13 of the application font
QFont system(int pixelSize, QFont::Weight weight = QFont::Normal);
QFont monospace(int pixelSize);   // the system's fixed-pitch font

QColor accent();
QColor separator();
QColor controlBackground();
QColor windowBackground();
QColor textBackground();
QColor text();
QColor secondaryText();
QColor link();
QColor blue();
QColor green();
QColor red();
QColor focusRing(); // the keyboard focus ring: the palette's highlight
QColor orange(); // notices: something is missing, nothing failed
QColor withAlpha(QColor c, qreal alpha);

// A filled button in the given colour: the look of the primary action.
QString prominentStyleSheet(const QColor &tint);

// Views refresh on every change of the state object; these touch a widget
// only when its value really changes, so a refresh costs next to nothing.
void setTextColor(QWidget *w, const QColor &c);
void setShown(QWidget *w, bool shown);
void setEnabledIfChanged(QWidget *w, bool enabled);
template <typename W>
void setTextIfChanged(W *w, const QString &text)
{
    if (w->text() != text)
        w->setText(text);
}

} // namespace style

// A widget that paints a rounded rectangle behind its children: a fill and
// an optional outline drawn inside the edge, solid or dashed. Panels,
// banners and cells are made of it, so their corners really are round.
class RoundedPanel : public QWidget
{
    Q_OBJECT

public:
    explicit RoundedPanel(QWidget *parent = nullptr);

    void setRadius(qreal radius);
    void setFill(const QColor &fill);
    // width 0 removes the outline; dashes in units of the line width are
    // converted from points: {6, 3} draws 6 and leaves 3.
    void setOutline(const QColor &color, qreal width, const QList<qreal> &dashPoints = {});

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius = 8;
    QColor m_fill;
    QColor m_outline;
    qreal m_outlineWidth = 0;
    QList<qreal> m_dashes;
};
