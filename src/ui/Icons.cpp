/*
 * Turns symbol names into icons, taking a theme icon where a matching one is available and a
 * vector drawing otherwise. symbol() makes that choice; the fallback is a SymbolEngine, which
 * looks its drawing up in a shared table and runs it through a Canvas onto a transparent image.
 * Finished pixmaps go into QPixmapCache, keyed by what affects their look. Colours are worked out
 * at render time, so untinted icons follow the application palette.
 */
#include "Icons.h"

#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>

#include <functional>

using namespace Qt::StringLiterals;

namespace icons {

namespace {

// Every drawing works in a 24 x 24 box. `ink` paints with the icon colour,
// `cut` removes what lies under it, so knocked-out marks (the cross in a
// filled circle, the arrow in a document) stay transparent on any
// background.
struct Canvas
{
    QPainter &p;
    QColor color;
    // Lines get heavier in small icons, so they stay at least about one
    // device pixel wide.
    qreal weight = 1.0;

    // Each drawing method sets its own composition mode, pen and brush, because a preceding cut
    // leaves the painter in Clear mode.
    void stroke(const QPainterPath &path, qreal width, Qt::PenCapStyle cap = Qt::RoundCap)
    {
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(QPen(color, width * weight, Qt::SolidLine, cap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    // A roundingWidth above zero also strokes the edge in the same colour, which rounds the
    // corners and grows the shape by half that width: 1.5 adds 0.75 units on each side. Unlike
    // stroke(), it is not multiplied by weight.
    void fill(const QPainterPath &path, qreal roundingWidth = 0)
    {
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (roundingWidth > 0)
            p.setPen(QPen(color, roundingWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        else
            p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(path);
    }
    // Clear mode erases to transparent whatever the pen colour, so black merely stands for an
    // opaque pen. It needs a target with an alpha channel, which is why drawings go to an image
    // first and not straight to the widget.
    void cutStroke(const QPainterPath &path, qreal width)
    {
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(QPen(Qt::black, width * weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    void cutFill(const QPainterPath &path)
    {
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(path);
    }
};

QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF &pt : points) {
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
    return path;
}

QPainterPath circle(QPointF centre, qreal r)
{
    QPainterPath path;
    path.addEllipse(centre, r, r);
    return path;
}

// The tab overlaps the top of the body; uniting them leaves a single outline, so stroking it shows
// no lines inside the folder.
QPainterPath folderShape()
{
    QPainterPath body;
    body.addRoundedRect(QRectF(2.5, 6, 19, 13.5), 2, 2);
    QPainterPath tab;
    tab.addRoundedRect(QRectF(2.5, 4, 8, 4.5), 1.5, 1.5);
    return body.united(tab);
}

// The first point is repeated at the end, otherwise a stroke would lack the left edge.
QPainterPath documentShape()
{
    return polyline({{5.5, 2.5}, {13.5, 2.5}, {19, 8}, {19, 21.5}, {5.5, 21.5}, {5.5, 2.5}});
}

void documentFill(Canvas &c)
{
    c.fill(documentShape(), 1.5);
    // The folded corner, set apart by a thin gap.
    c.cutStroke(polyline({{13.2, 2.2}, {13.2, 8.3}, {19.3, 8.3}}), 1.1);
}

void documentOutline(Canvas &c)
{
    c.stroke(documentShape(), 1.6);
    c.stroke(polyline({{13.5, 2.5}, {13.5, 8}, {19, 8}}), 1.4);
}

// Draws a shaft from `top` down to the tip and a head reaching 3 units back on both sides. From
// (12.25, 10) with length 8 the tip is at y 18 and the head starts at y 15. With `cut` the arrow
// is erased from what is already drawn, so the filled shape has to come first.
void downArrow(Canvas &c, QPointF top, qreal length, bool cut)
{
    const QPointF tip(top.x(), top.y() + length);
    QPainterPath path = polyline({top, tip});
    path.addPath(polyline({{tip.x() - 3, tip.y() - 3}, tip, {tip.x() + 3, tip.y() - 3}}));
    if (cut)
        c.cutStroke(path, 1.9);
    else
        c.stroke(path, 1.7);
}

void gear(Canvas &c, QPointF centre)
{
    QPainterPath teeth;
    for (int i = 0; i < 8; ++i) {
        QTransform t;
        // The transform rotates a point first and then moves it, so the teeth turn about the
        // gear's own centre.
        t.translate(centre.x(), centre.y());
        t.rotate(i * 45.0);
        QPainterPath tooth;
        tooth.addRect(QRectF(-1.0, -4.9, 2.0, 2.2));
        teeth.addPath(t.map(tooth));
    }
    // The teeth reach from 2.7 to 4.9 units out and so overlap the disc of radius 3.5. They are
    // united with it because the default odd-even fill would turn the overlaps into holes.
    c.fill(circle(centre, 3.5).united(teeth));
    c.cutFill(circle(centre, 1.4));
}

using Drawing = std::function<void(Canvas &)>;

// The table is built on first use and then shared by the engine and hasDrawing(). Within an entry
// the order of calls matters, since a cut erases only what was drawn before it.
const QHash<QString, Drawing> &drawings()
{
    static const QHash<QString, Drawing> table = {
        {u"arrow.down.doc.fill"_s, [](Canvas &c) {
             documentFill(c);
             downArrow(c, {12.25, 10}, 8, true);
         }},
        {u"folder.badge.gearshape"_s, [](Canvas &c) {
             c.stroke(folderShape(), 1.6);
             // Clears a disc wider than the gear, whose teeth end at 4.9, so a transparent ring
             // separates the badge from the folder outline.
             c.cutFill(circle({18, 17.5}, 6.2));
             gear(c, {18, 17.5});
         }},
        {u"folder"_s, [](Canvas &c) { c.stroke(folderShape(), 1.6); }},
        {u"folder.fill"_s, [](Canvas &c) { c.fill(folderShape()); }},
        {u"folder.badge.plus"_s, [](Canvas &c) {
             c.stroke(folderShape(), 1.6);
             c.cutFill(circle({18, 17.5}, 6));
             QPainterPath plus = polyline({{18, 13.8}, {18, 21.2}});
             plus.addPath(polyline({{14.3, 17.5}, {21.7, 17.5}}));
             c.stroke(plus, 1.9);
         }},
        {u"arrow.clockwise"_s, [](Canvas &c) {
             const QRectF r(4.5, 4.5, 15, 15);
             QPainterPath arc;
             arc.arcMoveTo(r, 90);
             // Qt measures arc angles counter-clockwise from three o'clock. The arc starts at the
             // top and sweeps 300 degrees to end at 30, leaving the gap at the upper right, where
             // the arrowhead points clockwise.
             arc.arcTo(r, 90, 300);
             c.stroke(arc, 1.9);
             c.stroke(polyline({{10, 1.2}, {13.2, 4.5}, {10, 7.8}}), 1.9);
         }},
        {u"terminal"_s, [](Canvas &c) {
             QPainterPath frame;
             frame.addRoundedRect(QRectF(2.5, 4, 19, 16), 2.5, 2.5);
             c.stroke(frame, 1.6);
             c.stroke(polyline({{6.5, 9}, {9.5, 12}, {6.5, 15}}), 1.7);
             c.stroke(polyline({{11.5, 15}, {16.5, 15}}), 1.7);
         }},
        {u"xmark.circle.fill"_s, [](Canvas &c) {
             c.fill(circle({12, 12}, 10));
             QPainterPath x = polyline({{8.5, 8.5}, {15.5, 15.5}});
             x.addPath(polyline({{15.5, 8.5}, {8.5, 15.5}}));
             c.cutStroke(x, 2.1);
         }},
        {u"doc.fill"_s, [](Canvas &c) { documentFill(c); }},
        {u"magnifyingglass"_s, [](Canvas &c) {
             c.stroke(circle({10.5, 10.5}, 6.5), 2.0);
             c.stroke(polyline({{15.4, 15.4}, {20.5, 20.5}}), 2.6);
         }},
        {u"line.3.horizontal.decrease.circle"_s, [](Canvas &c) {
             c.stroke(circle({12, 12}, 9.5), 1.6);
             QPainterPath lines = polyline({{7, 8.8}, {17, 8.8}});
             lines.addPath(polyline({{9, 12.2}, {15, 12.2}}));
             lines.addPath(polyline({{10.8, 15.6}, {13.2, 15.6}}));
             c.stroke(lines, 1.6);
         }},
        {u"chevron.down"_s, [](Canvas &c) { c.stroke(polyline({{6, 9}, {12, 15}, {18, 9}}), 2.2); }},
        {u"chevron.right"_s, [](Canvas &c) { c.stroke(polyline({{9, 6}, {15, 12}, {9, 18}}), 2.2); }},
        {u"xmark"_s, [](Canvas &c) {
             QPainterPath x = polyline({{6, 6}, {18, 18}});
             x.addPath(polyline({{18, 6}, {6, 18}}));
             c.stroke(x, 2.4);
         }},
        {u"plus.circle"_s, [](Canvas &c) {
             c.stroke(circle({12, 12}, 9.5), 1.6);
             QPainterPath plus = polyline({{12, 7.5}, {12, 16.5}});
             plus.addPath(polyline({{7.5, 12}, {16.5, 12}}));
             c.stroke(plus, 1.7);
         }},
        {u"checkmark"_s, [](Canvas &c) { c.stroke(polyline({{5, 12.5}, {10, 17.5}, {19, 6.5}}), 2.4); }},
        {u"checkmark.circle.fill"_s, [](Canvas &c) {
             c.fill(circle({12, 12}, 10));
             c.cutStroke(polyline({{7.5, 12.3}, {10.7, 15.5}, {16.5, 8.8}}), 2.1);
         }},
        {u"exclamationmark.triangle.fill"_s, [](Canvas &c) {
             c.fill(polyline({{12, 3}, {21.7, 20}, {2.3, 20}, {12, 3}}), 2.2);
             c.cutStroke(polyline({{12, 8.8}, {12, 13.6}}), 2.2);
             c.cutFill(circle({12, 16.9}, 1.3));
         }},
        {u"doc.on.doc"_s, [](Canvas &c) {
             QPainterPath back;
             back.addRoundedRect(QRectF(8.5, 2.5, 12, 14.5), 2, 2);
             c.stroke(back, 1.6);
             QPainterPath front;
             front.addRoundedRect(QRectF(3.5, 7, 12, 14.5), 2, 2);
             // Erases the part of the back sheet behind the front one, which would otherwise show
             // through the front outline.
             c.cutFill(front);
             c.stroke(front, 1.6);
         }},
        {u"arrow.down.doc"_s, [](Canvas &c) {
             documentOutline(c);
             downArrow(c, {12.25, 11}, 7, false);
         }},
        {u"tablecells.badge.ellipsis"_s, [](Canvas &c) {
             QPainterPath grid;
             grid.addRoundedRect(QRectF(2.5, 3.5, 17, 15), 2, 2);
             grid.addPath(polyline({{2.5, 8.5}, {19.5, 8.5}}));
             grid.addPath(polyline({{2.5, 13.5}, {19.5, 13.5}}));
             grid.addPath(polyline({{8.5, 3.5}, {8.5, 18.5}}));
             c.stroke(grid, 1.5);
             // Clears radius 6 for a badge of radius 4.8, leaving a gap of 1.2 units around it;
             // the dots are then cut out of the badge.
             c.cutFill(circle({18.5, 18}, 6));
             c.fill(circle({18.5, 18}, 4.8));
             for (qreal x : {16.2, 18.5, 20.8})
                 c.cutFill(circle({x, 18}, 0.9));
         }},
        {u"exclamationmark.triangle"_s, [](Canvas &c) {
             c.stroke(polyline({{12, 3.5}, {21.2, 19.5}, {2.8, 19.5}, {12, 3.5}}), 1.6);
             c.stroke(polyline({{12, 9}, {12, 13.6}}), 1.9);
             c.fill(circle({12, 16.6}, 1.15));
         }},
        {u"stop.fill"_s, [](Canvas &c) {
             QPainterPath square;
             square.addRoundedRect(QRectF(6, 6, 12, 12), 2, 2);
             c.fill(square);
         }},
        {u"ellipsis.circle"_s, [](Canvas &c) {
             c.stroke(circle({12, 12}, 9.5), 1.6);
             for (qreal x : {7.8, 12.0, 16.2})
                 c.fill(circle({x, 12}, 1.35));
         }},
    };
    return table;
}

// Theme names of the same meaning in the freedesktop naming rules. Symbols
// left out have no theme icon that means the same thing.
QString themeName(const QString &symbol)
{
    static const QHash<QString, QString> table = {
        {u"folder"_s, u"folder"_s},
        {u"folder.fill"_s, u"folder"_s},
        {u"folder.badge.plus"_s, u"folder-new"_s},
        {u"arrow.clockwise"_s, u"view-refresh"_s},
        {u"terminal"_s, u"utilities-terminal"_s},
        {u"doc.fill"_s, u"text-x-generic"_s},
        {u"magnifyingglass"_s, u"edit-find"_s},
        {u"plus.circle"_s, u"list-add"_s},
        {u"exclamationmark.triangle.fill"_s, u"dialog-warning"_s},
        {u"stop.fill"_s, u"process-stop"_s},
        {u"doc.on.doc"_s, u"edit-copy"_s},
        {u"arrow.down.doc"_s, u"document-save"_s},
    };
    // A symbol not listed yields an empty string, which symbol() takes as having no theme
    // counterpart.
    return table.value(symbol);
}

void drawUnknown(Canvas &c)
{
    c.stroke(circle({12, 12}, 9), 1.6);
    c.fill(circle({12, 12}, 3));
}

// Renders one named symbol at whatever size and scale is asked for. paint() and pixmap() both go
// through scaledPixmap(), so they share its cache.
class SymbolEngine : public QIconEngine
{
public:
    SymbolEngine(QString name, QColor tint)
        : m_name(std::move(name))
        , m_tint(std::move(tint))
    {
    }

    QIconEngine *clone() const override { return new SymbolEngine(m_name, m_tint); }
    QString key() const override { return u"QuarvoSymbol"_s; }
    QString iconName() override { return m_name; }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // Drawings are square, so a request for 32 x 20 is answered with 20 x 20.
        const int side = qMin(size.width(), size.height());
        return {side, side};
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap pm = scaledPixmap(rect.size(), mode, state, dpr);
        // The pixmap is measured in device pixels, so its size is divided by its ratio before
        // centring. In a 40 x 24 rectangle at ratio 2 it has 48 pixels, counts as 24 wide and is
        // moved 8 to the right.
        const QSizeF logical = QSizeF(pm.size()) / pm.devicePixelRatio();
        const QPointF topLeft(rect.x() + (rect.width() - logical.width()) / 2,
                              rect.y() + (rect.height() - logical.height()) / 2);
        painter->drawPixmap(topLeft, pm);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const int side = qMax(1, qMin(size.width(), size.height()));
        const QColor color = colorFor(mode);
        // The mode enters the key through the colour, alpha included, because a disabled icon may
        // differ from a normal one in alpha alone. A palette change yields another colour and thus
        // another key, so no outdated pixmap is returned. The state plays no part in the drawing
        // and is left out.
        const QString cacheKey = u"quarvo-symbol:%1:%2:%3:%4"_s.arg(m_name, color.name(QColor::HexArgb))
                                     .arg(side)
                                     .arg(scale);
        QPixmap pm;
        if (QPixmapCache::find(cacheKey, &pm))
            return pm;

        const int px = qMax(1, qRound(side * scale));
        QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, so it must be cleared before anything is blended
        // onto it.
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is moved into the pixmap.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(px / 24.0, px / 24.0);
            // Weight stays 1 from 18 pixels up and reaches its limit of 1.5 at 12. At 16 pixels it
            // is 1.125, so a line of 1.6 units comes out at 1.6 x 1.125 x 16 / 24 = 1.2 pixels.
            Canvas canvas{p, color, qBound(1.0, 18.0 / px, 1.5)};
            const auto &table = drawings();
            const auto it = table.constFind(m_name);
            if (it != table.constEnd())
                (*it)(canvas);
            else
                drawUnknown(canvas);
        }
        pm = QPixmap::fromImage(std::move(image));
        // Set before caching, so that a cache hit also carries the right ratio.
        pm.setDevicePixelRatio(scale);
        QPixmapCache::insert(cacheKey, pm);
        return pm;
    }

private:
    QColor colorFor(QIcon::Mode mode) const
    {
        const QPalette pal = QGuiApplication::palette();
        QColor c = m_tint.isValid() ? m_tint : pal.color(QPalette::Active, QPalette::WindowText);
        if (mode == QIcon::Disabled) {
            // Scales the existing alpha instead of replacing it, so a half-transparent tint drops
            // to 0.175.
            c.setAlphaF(c.alphaF() * 0.35f);
        } else if (mode == QIcon::Selected && !m_tint.isValid()) {
            // Only untinted icons switch to the highlighted text colour; a tinted one keeps its
            // colour when selected.
            c = pal.color(QPalette::Active, QPalette::HighlightedText);
        }
        return c;
    }

    QString m_name;
    QColor m_tint;
};

} // namespace

QIcon symbol(const QString &symbolName, const QColor &tint)
{
    const QString theme = themeName(symbolName);
    // An icon the current theme lacks falls through to the drawing, even when a theme name is
    // known.
    if (!theme.isEmpty() && QIcon::hasThemeIcon(theme))
        return QIcon::fromTheme(theme);
    return QIcon(new SymbolEngine(symbolName, tint));
}

bool hasDrawing(const QString &symbolName)
{
    return drawings().contains(symbolName);
}

} // namespace icons
