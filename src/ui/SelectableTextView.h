#pragma once

// A read-only, selectable, monospaced text view for listings of any length.
//
// The lines come from a TextLines source that makes each line when asked
// (one string, or a listing that is never turned into one); only the lines
// in view are asked for, laid out and painted, so a listing of a million
// lines shows and scrolls as quickly as one of ten. Lines are never wrapped:
// the horizontal scroll bar reaches the end of the longest.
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

#include <memory>
#include <optional>

// The lines a SelectableTextView shows. "\n" joins them into the text that
// offsets, selection and copy refer to.
class TextLines
{
public:
    virtual ~TextLines() = default;
    virtual qsizetype count() const = 0;
    virtual QString line(qsizetype i) const = 0; // without its line break
    virtual qsizetype lineLength(qsizetype i) const { return line(i).size(); }
    // A line among the longest, for the first guess of the content width
    // (wider lines found while painting widen it further); -1 for none.
    virtual qsizetype longestLine() const = 0;
    // Whether `other` holds the same lines, decided without making them when
    // the sources allow.
    virtual bool sameLinesAs(const TextLines &other) const = 0;
};

class SelectableTextView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit SelectableTextView(QWidget *parent = nullptr);

    // Shows `text`. The same text again keeps the selection and the scroll
    // position; a different one replaces everything and scrolls to the top.
    void setText(const QString &text);
    // Shows `lines`, with the same rule: the same lines keep the selection
    // and the scroll position.
    void setLines(std::shared_ptr<const TextLines> lines);
    // The whole text; made from the lines when they are no string.
    const QString &text() const;

    qsizetype lineCount() const { return qMax<qsizetype>(1, m_lines->count()); }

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

public:
    // Space around the text, on every side.
    static constexpr int inset = 10;

private:
    enum class Unit { Character, Word, Line };

    void linesReplaced();
    void ensureLineStarts() const;
    qsizetype textLength() const;
    bool isEmptyText() const;
    void updateMetrics();
    void updateScrollBars();
    void noteLineWidth(qreal width);
    QString lineAt(qsizetype line) const;
    qsizetype lineOfOffset(qsizetype offset) const;
    qreal xOfColumn(QStringView line, qsizetype column) const;
    qsizetype columnAtX(QStringView line, qreal x) const;
    void extendSelectionTo(qsizetype offset);
    void setSelectionInternal(qsizetype anchor, qsizetype position);
    void publishPrimarySelection() const;
    void autoScrollStep();

    std::shared_ptr<const TextLines> m_lines;
    QString m_copyText = QStringLiteral("Copy");
    QString m_selectAllText = QStringLiteral("Select All");
    // Offset of each line's first character, and the whole text: made when
    // first needed (a selection, an offset, text()), not when lines arrive.
    mutable QList<qsizetype> m_lineStarts;
    mutable qsizetype m_textLength = 0;
    mutable bool m_lineStartsKnown = false;
    mutable std::optional<QString> m_joined;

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
};
