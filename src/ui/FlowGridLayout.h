#pragma once

// A grid that flows its items into as many equal columns as fit, each at
// least a minimum width (always at least one column), filling rows from the
// leading edge. Every item stretches to the full width of its column; a row
// is as tall as its tallest item. The height follows the width, so the
// layout reports heightForWidth.

#include <QLayout>
#include <QList>

class FlowGridLayout : public QLayout
{
public:
    explicit FlowGridLayout(QWidget *parent = nullptr);
    ~FlowGridLayout() override;

    void setMinimumColumnWidth(int width);
    int minimumColumnWidth() const { return m_minColumnWidth; }
    void setGaps(int horizontal, int vertical);
    int verticalGap() const { return m_vGap; }

    // Number of columns for a content width (margins excluded).
    int columnsForWidth(int contentWidth) const;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Lays out into `rect`; returns the used height. Moves items only when
    // `apply` is set.
    int doLayout(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_minColumnWidth = 150;
    int m_hGap = 8;
    int m_vGap = 8;
};
