#pragma once

// A label that wraps its text into at most a given number of lines and cuts
// the last one with "…" when the text needs more. It never asks for more
// width than it gets, so a long message cannot widen its panel.

#include <QString>
#include <QWidget>

class ElidedLabel : public QWidget
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }

    void setMaximumLines(int lines);
    int maximumLines() const { return m_maxLines; }

    // The lines as drawn at the current width (the last one possibly cut).
    QStringList displayedLines() const;
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int hintHeight() const;
    QStringList linesForWidth(int width, bool *elided = nullptr) const;

    QString m_text;
    int m_maxLines = 1;
    qsizetype m_lineCount = -1; // at the current width, for labels of several lines
};
