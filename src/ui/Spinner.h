#pragma once

// The indeterminate busy indicator: twelve spokes, the brightest turning.
// It turns only while shown.

#include <QBasicTimer>
#include <QWidget>

class Spinner : public QWidget
{
public:
    Spinner(int size, QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QBasicTimer m_timer;
    int m_step = 0;
};
