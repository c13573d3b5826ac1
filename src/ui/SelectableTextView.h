#pragma once

// A read-only, selectable, monospaced text view for listings of any length.
//
// The text is kept as one (implicitly shared) string plus the start offset
// of every line; only the lines in view are laid out and painted, so a
// listing of a million lines scrolls as smoothly as one of ten. Lines are
// never wrapped: the horizontal scroll bar reaches the end of the longest.
//
// Selection works with the mouse (drag, Shift+click, double-click for a
// word, triple-click for a line) and Ctrl+A; Ctrl+C copies it. While there
// is a selection the view claims the Copy shortcut, so a window-wide Copy
// action does not take it away.

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QList>
#include <QString>

class SelectableTextView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit SelectableTextView(QWidget *parent = nullptr);

    // Shows `text`. The same text again keeps the selection and the scroll
    // position; a different one replaces everything and scrolls to the top.
    void setText(const QString &text);
    const QString &text() const { return m_text; }

    qsizetype lineCount() const { return m_lineStarts.size(); }

    // Selection as offsets into text(); `anchor` stays when the other end
    // moves. Offsets are clamped to the text.
    void setSelection(qsizetype anchor, qsizetype position);
    bool hasSelection() const { return m_anchor != m_position; }
    qsizetype selectionStart() const { return qMin(m_anchor, m_position); }
    qsizetype selectionEnd() const { return qMax(m_anchor, m_position); }
    QString selectedText() const;

    void selectAll();
    void clearSelection();
    void copy() const;

    // The point in viewport coordinates where the character at `offset`
    // starts (top of its line); for tests and for keeping a spot visible.
    QPoint pointForOffset(qsizetype offset) const;
    qsizetype offsetAt(const QPoint &viewportPoint) const;

    // Titles of the context menu's two commands, in the interface language.
    void setContextMenuTexts(const QString &copyText, const QString &selectAllText);

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    enum class Unit { Character, Word, Line };

    void rebuildIndex();
    void updateMetrics();
    void updateScrollBars();
    void noteLineWidth(qreal width);
    QStringView lineAt(qsizetype line) const;
    qsizetype lineOfOffset(qsizetype offset) const;
    qreal xOfColumn(QStringView line, qsizetype column) const;
    qsizetype columnAtX(QStringView line, qreal x) const;
    void extendSelectionTo(qsizetype offset);
    void setSelectionInternal(qsizetype anchor, qsizetype position);
    void publishPrimarySelection() const;
    void autoScrollStep();

    QString m_text;
    QString m_copyText = QStringLiteral("Copy");
    QString m_selectAllText = QStringLiteral("Select All");
    QList<qsizetype> m_lineStarts; // offset of each line's first character

    qsizetype m_anchor = 0;
    qsizetype m_position = 0;
    // The unit of the current mouse selection and the span it started with
    // (a double-click's word stays selected while the drag extends it).
    Unit m_unit = Unit::Character;
    qsizetype m_unitStart = 0;
    qsizetype m_unitEnd = 0;
    bool m_dragging = false;
    QPoint m_lastMousePos;
    QBasicTimer m_autoScroll;
    QElapsedTimer m_sinceDoubleClick;
    QPoint m_doubleClickPos;

    int m_lineHeight = 16;
    int m_ascent = 12;
    qreal m_charWidth = 7;
    qreal m_contentWidth = 0;
    static constexpr int inset = 10;
};
