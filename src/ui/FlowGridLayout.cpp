/*
 * Arranges layout items in rows of equally wide columns, with the column count derived from the
 * available width. Measuring and placing share doLayout(): heightForWidth() runs it without moving
 * anything, setGeometry() runs it again to place the items, so both agree on the result. Changes
 * to the items, gaps or column width call invalidate(), so cached size hints are recomputed.
 */
#include "FlowGridLayout.h"

#include <QWidget>

#include <algorithm>

FlowGridLayout::FlowGridLayout(QWidget *parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowGridLayout::~FlowGridLayout()
{
    // takeAt() answers null once the list is empty, which ends the loop. Deleting an item frees
    // the layout's wrapper, not the widget inside it.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowGridLayout::setMinimumColumnWidth(int width)
{
    m_minColumnWidth = std::max(1, width);
    invalidate();
}

void FlowGridLayout::setGaps(int horizontal, int vertical)
{
    m_hGap = std::max(0, horizontal);
    m_vGap = std::max(0, vertical);
    invalidate();
}

int FlowGridLayout::columnsForWidth(int contentWidth) const
{
    // n columns need n widths but only n - 1 gaps, so one gap is added to the width before
    // dividing: with 150 and 8, a width of 500 gives 508 / 158 = 3.
    return std::max(1, (contentWidth + m_hGap) / (m_minColumnWidth + m_hGap));
}

void FlowGridLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

int FlowGridLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowGridLayout::itemAt(int index) const
{
    // value() gives null for an index out of range, which callers walking a layout rely on to
    // stop.
    return m_items.value(index);
}

QLayoutItem *FlowGridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowGridLayout::expandingDirections() const
{
    return {};
}

bool FlowGridLayout::hasHeightForWidth() const
{
    return true;
}

int FlowGridLayout::heightForWidth(int width) const
{
    return doLayout(QRect(0, 0, width, 0), false);
}

QSize FlowGridLayout::minimumSize() const
{
    // One narrow column: the grid never forces its parent wider.
    int width = 0;
    for (const QLayoutItem *item : m_items)
        width = std::max(width, item->minimumSize().width());
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), 0);
}

QSize FlowGridLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    const int width = m_minColumnWidth + m.left() + m.right();
    return QSize(width, heightForWidth(width));
}

void FlowGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

int FlowGridLayout::doLayout(const QRect &rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    const int columns = columnsForWidth(area.width());
    // With 500 pixels and 3 columns, spare is 484 and the columns span 0-161, 169-330 and 338-500.
    const int spare = std::max(0, area.width() - (columns - 1) * m_hGap);

    int y = area.y();
    int used = 0;
    for (qsizetype rowStart = 0; rowStart < m_items.size(); rowStart += columns) {
        const qsizetype rowEnd = std::min<qsizetype>(rowStart + columns, m_items.size());
        int rowHeight = 0;
        for (qsizetype i = rowStart; i < rowEnd; ++i)
            rowHeight = std::max(rowHeight, m_items[i]->sizeHint().height());
        if (apply) {
            for (qsizetype i = rowStart; i < rowEnd; ++i) {
                const int column = int(i - rowStart);
                // Spread the remainder pixels so the columns fill the width exactly.
                const int left = area.x() + column * m_hGap + spare * column / columns;
                const int right = area.x() + column * m_hGap + spare * (column + 1) / columns;
                m_items[i]->setGeometry(QRect(left, y, right - left, rowHeight));
            }
        }
        y += rowHeight + m_vGap;
        // The gap is counted only before later rows, so the height has none after the last one.
        used += rowHeight + (rowStart > 0 ? m_vGap : 0);
    }
    return used + m.top() + m.bottom();
}
