#pragma once

// The one keyboard focus ring of a window: 2 points wide in the palette's
// highlight, a point away from the focused control, or just inside the edge
// of a view that fills its panel (the listing, the rule grid). It is drawn
// over the window's content by a widget that takes no input, so every kind
// of control shows focus alike; FocusRingStyle takes away the cues Qt's own
// style would draw besides it.

#include <QPointer>
#include <QProxyStyle>
#include <QWidget>

class FocusRing : public QWidget
{
    Q_OBJECT

public:
    // Lies over the whole of `window` (a window's root view) and rings the
    // focus widget while it is inside `window`.
    explicit FocusRing(QWidget *window);

    QWidget *target() const { return m_target; }
    // Where the ring is drawn, in this widget's coordinates; empty when none.
    QRect ringRect() const { return m_ring; }

    static constexpr int width = 2;
    // A widget's property naming the widget (an ancestor) its ring goes around.
    static constexpr const char *ringAroundProperty = "focusRingAround";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow(QWidget *focused);
    void place();

    QPointer<QWidget> m_target;
    QList<QPointer<QWidget>> m_watched; // the target and its parents, for moves and resizes
    QRect m_ring;
    QRect m_clip;
    bool m_inside = false;
};

// Qt's style without its own focus cues (a highlighted frame, a dotted
// rectangle), which would otherwise come on top of the ring.
class FocusRingStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    // Makes the application's style one of these, once.
    static void install();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};
