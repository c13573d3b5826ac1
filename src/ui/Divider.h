#pragma once

// A one-pixel horizontal rule in the separator colour, as wide as its
// layout lets it be.

#include <QWidget>

class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};
