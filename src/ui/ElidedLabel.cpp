#include "ElidedLabel.h"

#include <QResizeEvent>

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

ElidedLabel::ElidedLabel(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ElidedLabel::setText(const QString &text)
{
    m_lineCount = -1;
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ElidedLabel::setMaximumLines(int lines)
{
    m_maxLines = std::max(1, lines);
    updateGeometry();
    update();
}

QStringList ElidedLabel::linesForWidth(int width, bool *elided) const
{
    if (elided)
        *elided = false;
    QStringList lines;
    if (m_text.isEmpty() || width <= 0)
        return lines;
    const QFontMetrics fm(font());

    QTextLayout layout(m_text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() + 1 == m_maxLines) {
            // The last allowed line takes whatever is left, cut to fit.
            const QString rest = m_text.mid(line.textStart());
            QString flat = rest;
            flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
            const QString cut = fm.elidedText(flat, Qt::ElideRight, width);
            if (elided)
                *elided = cut != flat;
            lines.append(cut);
            break;
        }
        lines.append(m_text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QStringList ElidedLabel::displayedLines() const
{
    return linesForWidth(contentsRect().width());
}

bool ElidedLabel::isElided() const
{
    bool elided = false;
    linesForWidth(contentsRect().width(), &elided);
    return elided;
}

// Some fonts have a negative leading: lines that far apart overlap, and a
// block measured with it cuts its last line. A line takes at least the
// font's height.
static int lineStep(const QFontMetrics &fm)
{
    return std::max(fm.lineSpacing(), fm.height());
}

// A parent layout asks for heightForWidth() only when every level above it
// passes the question on; banners in a column that sizes by hints do not.
// So the hints themselves carry the height the text needs at the width the
// label has now, and a resize that changes the line count asks again.
int ElidedLabel::hintHeight() const
{
    const QFontMetrics fm(font());
    const QMargins m = contentsMargins();
    if (m_maxLines > 1 && width() > 0)
        return heightForWidth(width());
    return fm.height() + m.top() + m.bottom();
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    const QMargins m = contentsMargins();
    return QSize(fm.horizontalAdvance(m_text) + m.left() + m.right(), hintHeight());
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics fm(font());
    const QMargins m = contentsMargins();
    return QSize(fm.horizontalAdvance(QStringLiteral("W…")) + m.left() + m.right(), hintHeight());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_maxLines < 2)
        return;
    const auto lines = linesForWidth(contentsRect().width()).size();
    if (lines != m_lineCount) {
        m_lineCount = lines;
        updateGeometry();
    }
}

bool ElidedLabel::hasHeightForWidth() const
{
    return m_maxLines > 1;
}

int ElidedLabel::heightForWidth(int width) const
{
    const QFontMetrics fm(font());
    const QMargins m = contentsMargins();
    const auto lines = std::max<qsizetype>(1, linesForWidth(width - m.left() - m.right()).size());
    return int(lines) * lineStep(fm) + m.top() + m.bottom();
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics fm(font());
    const QRect area = contentsRect();
    const QStringList lines = linesForWidth(area.width());
    // Centre the block vertically, like a one-line label would be.
    const int blockHeight = int(lines.size()) * lineStep(fm);
    int y = area.y() + std::max(0, (area.height() - blockHeight) / 2) + fm.ascent();
    for (const QString &line : lines) {
        painter.drawText(area.x(), y, line);
        y += lineStep(fm);
    }
}

void ElidedLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
