#pragma once

// One line of text that gives up a part when it does not fit: by default
// its middle ("/home/…/Projects/app"), so both the start and the end of a
// path stay readable. It asks for little width, so a long text never
// widens its row; the whole text is its tooltip.

#include <QString>
#include <QWidget>

class SingleLineLabel : public QWidget
{
    Q_OBJECT

public:
    explicit SingleLineLabel(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }

    void setElideMode(Qt::TextElideMode mode);
    void setAlignment(Qt::Alignment horizontal); // left by default

    // The text as drawn at the current width.
    QString displayedText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Tall enough for what hangs below the descent in some fonts (an
    // underscore in a small size), which the font's height alone cuts off.
    int lineHeight() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_text;
    Qt::TextElideMode m_mode = Qt::ElideMiddle;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};
