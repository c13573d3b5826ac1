#pragma once

// The top panel: the drop box (current folder, Browse..., Rescan, the
// language switch) and the path bar below it. What it shows comes from the
// window's AppState, except the drop box's highlight while a folder is
// dragged over the window, which is its own; everything it does is an
// AppState action.

#include <QWidget>

#include <optional>

class AppState;
class SingleLineLabel;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class RoundedPanel;
class SegmentedControl;

class DropZoneView : public QWidget
{
    Q_OBJECT

public:
    explicit DropZoneView(AppState *state, QWidget *parent = nullptr);

    // Browse...: asks the folder dialog (in the interface language) and
    // selects the answer directly.
    void openFolderDialog();

    // Its controls in the order Tab visits them.
    QList<QWidget *> tabChain() const;

    // A file location is dragged over the window or the drop box.
    bool isDropTargeted() const { return m_targeted; }
    void setDropTargeted(bool targeted);

    // A window shorter than designed: the drop box is lower, for the
    // listing's lines.
    void setCompact(bool compact);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void refresh();
    void applyTargeted(bool targeted);

    AppState *m_state;

    QBoxLayout *m_column;
    QBoxLayout *m_boxRow;
    RoundedPanel *m_box;
    QLabel *m_icon;
    SingleLineLabel *m_title;
    SingleLineLabel *m_subtitle;
    QPushButton *m_browse;
    QPushButton *m_rescan;
    SegmentedControl *m_language;

    QLineEdit *m_path;
    QToolButton *m_clear;
    QPushButton *m_go;

    bool m_targeted = false;
    bool m_compact = false;
    // What the widgets show now, so a refresh touches only what changed.
    std::optional<bool> m_shownTargeted;
};
