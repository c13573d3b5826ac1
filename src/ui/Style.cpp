/*
 * Turns the application's current font and palette into the fonts and colours the window uses, and
 * paints a rounded panel. Fonts and colours are worked out anew on each call, so a caller that
 * keeps a result has to ask again after a theme or font change. The panel keeps its look in
 * fields, and its setters ask for a repaint only when a value differs.
 */
#include "Style.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

using namespace Qt::StringLiterals;

namespace style {

namespace {

// Sizes are chosen against a 13-point body text; scaling by the
// application font keeps the proportions whatever the desktop's font is.
constexpr qreal bodyPoints = 13.0;

// A font set in pixels reports a point size of -1, so 10 then serves as the base. With a 10-point
// application font, a design size of 11 gives 10 * 11 / 13, about 8.5 points.
QFont scaled(qreal designPoints, QFont::Weight weight = QFont::Normal)
{
    QFont f = QGuiApplication::font();
    const qreal base = f.pointSizeF() > 0 ? f.pointSizeF() : 10.0;
    f.setPointSizeF(base * designPoints / bodyPoints);
    f.setWeight(weight);
    return f;
}

QPalette pal()
{
    return QGuiApplication::palette();
}

// Judges by the palette's own colours, so a custom theme counts as dark when its text is lighter
// than its window. Equal lightness counts as light.
bool isDark()
{
    const QPalette p = pal();
    return p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
}

} // namespace

QFont headline()
{
    return scaled(13.0, QFont::DemiBold);
}

QFont subheadline()
{
    return scaled(11.0);
}

QFont caption()
{
    return scaled(10.0);
}

QFont system(int pixelSize, QFont::Weight weight)
{
    QFont f = QGuiApplication::font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QFont monospace(int pixelSize)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    f.setFixedPitch(true);
    f.setPixelSize(pixelSize);
    return f;
}

QColor accent()
{
    return pal().color(QPalette::Active, QPalette::Highlight);
}

QColor separator()
{
    // A hairline colour: the text colour faded, so it reads the same on the
    // window and on the text background, light or dark.
    return withAlpha(pal().color(QPalette::WindowText), isDark() ? 0.22 : 0.18);
}

QColor controlBackground()
{
    return pal().color(QPalette::Base);
}

QColor windowBackground()
{
    return pal().color(QPalette::Window);
}

QColor textBackground()
{
    return pal().color(QPalette::Base);
}

QColor text()
{
    return pal().color(QPalette::Text);
}

QColor secondaryText()
{
    return withAlpha(pal().color(QPalette::WindowText), isDark() ? 0.55 : 0.50);
}

QColor link()
{
    return pal().color(QPalette::Link);
}

QColor blue()
{
    return isDark() ? QColor(10, 132, 255) : QColor(0, 122, 255);
}

QColor green()
{
    return isDark() ? QColor(48, 209, 88) : QColor(40, 167, 69);
}

QColor red()
{
    return isDark() ? QColor(255, 69, 58) : QColor(255, 59, 48);
}

QColor focusRing()
{
    return pal().color(QPalette::Active, QPalette::Highlight);
}

QColor orange()
{
    // Darker than the system orange in light mode, so text in it stays legible.
    return isDark() ? QColor(255, 159, 10) : QColor(201, 110, 0);
}

// Multiplies the alpha the colour already has: 0.5 faded by 0.4 ends at 0.2.
QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

QString prominentStyleSheet(const QColor &tint)
{
    const QColor pressed = tint.darker(120);
    const QColor disabled = withAlpha(tint, 0.4);
    // The transparent border keeps the size of the bordered buttons beside it.
    return uR"(QPushButton { background-color: %1; color: white; border: 2px solid transparent; border-radius: 6px;
                padding: 3px 12px; }
QPushButton:pressed { background-color: %2; }
QPushButton:disabled { background-color: %3; color: rgba(255, 255, 255, 190); })"_s
        .arg(tint.name(QColor::HexArgb), pressed.name(QColor::HexArgb), disabled.name(QColor::HexArgb));
}

void setTextColor(QWidget *w, const QColor &c)
{
    // Starting from the widget's own palette keeps its other roles. Both text roles are set
    // because labels draw with WindowText and text fields with Text.
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::Text, c);
    w->setPalette(pal);
}

void setShown(QWidget *w, bool shown)
{
    // isHidden() is the widget's own flag. isVisible() is also false while a parent is not shown,
    // and would make each refresh of an unshown window call setVisible() again.
    if (w->isHidden() == shown)
        w->setVisible(shown);
}

void setEnabledIfChanged(QWidget *w, bool enabled)
{
    if (w->isEnabled() != enabled)
        w->setEnabled(enabled);
}

} // namespace style

RoundedPanel::RoundedPanel(QWidget *parent)
    : QWidget(parent)
{
}

void RoundedPanel::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    update();
}

void RoundedPanel::setFill(const QColor &fill)
{
    if (m_fill == fill)
        return;
    m_fill = fill;
    update();
}

void RoundedPanel::setOutline(const QColor &color, qreal width, const QList<qreal> &dashPoints)
{
    // The 1 is added because qFuzzyCompare is relative and cannot judge closeness to 0, the width
    // that means no outline.
    if (m_outline == color && qFuzzyCompare(m_outlineWidth + 1, width + 1) && m_dashes == dashPoints)
        return;
    m_outline = color;
    m_outlineWidth = width;
    m_dashes = dashPoints;
    update();
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    if (m_fill.isValid() && m_fill.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(r, m_radius, m_radius);
        p.fillPath(path, m_fill);
    }
    if (m_outlineWidth > 0 && m_outline.isValid()) {
        // Inside the edge: the stroke's centre line is half a width in.
        const qreal half = m_outlineWidth / 2;
        // A width of 2 and a radius of 8 give an inset of 1 and a radius of 7, so the stroke's
        // outer edge follows the fill's.
        const QRectF inner = r.adjusted(half, half, -half, -half);
        const qreal radius = qMax<qreal>(0, m_radius - half);
        QPen pen(m_outline, m_outlineWidth);
        // Flat caps end a dash at its exact length; QPen's default square caps would add half the
        // line width at both ends and eat into the gaps.
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        if (!m_dashes.isEmpty()) {
            // QPen counts dashes in line widths; ours are given in points.
            QList<qreal> pattern;
            pattern.reserve(m_dashes.size());
            // With a width of 2, dashes of 6 and 3 become 3 and 1.5. The enclosing test keeps the
            // divisor above 0.
            for (qreal d : m_dashes)
                pattern.append(d / m_outlineWidth);
            pen.setDashPattern(pattern);
            pen.setDashOffset(0);
        }
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(inner, radius, radius);
    }
}
