#pragma once

// A row of mutually exclusive segments in one rounded track, like a
// two- or three-way switch. Each segment is a checkable button, so the
// keyboard, accessibility and tests can reach it like any button.

#include <QAbstractButton>
#include <QList>
#include <QStringList>
#include <QWidget>

class QButtonGroup;

class SegmentedControl : public QWidget
{
    Q_OBJECT

public:
    explicit SegmentedControl(QWidget *parent = nullptr);

    // Replaces the segments; the current index becomes -1 (none).
    void setSegments(const QStringList &titles);
    // New titles for the same segments (a language change): the choice and
    // the focus stay.
    void retitle(const QStringList &titles);
    QStringList segments() const;

    // Programmatic selection; emits nothing. Out-of-range indexes select none.
    void setCurrentIndex(int index);
    int currentIndex() const;

    QAbstractButton *segmentButton(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user chose a segment (mouse or keyboard); not sent by setCurrentIndex.
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void layoutSegments();
    void choose(int index);

    QButtonGroup *m_group;
    QList<QAbstractButton *> m_buttons;
};
