#pragma once

// The band of listing options between the drop zone and the preview: item
// type, path, extension, depth, visibility and sort, and the button that
// opens and closes the exclusions editor below them. Only a depth change
// rescans; every other option just changes what AppState derives.

#include "Style.h"

class AppState;
class ExclusionsView;
class QBoxLayout;
class QComboBox;
class QLabel;
class QParallelAnimationGroup;
class QPushButton;
class RevealBox;
class SegmentedControl;

class OptionsPanelView : public RoundedPanel
{
    Q_OBJECT

public:
    explicit OptionsPanelView(AppState *state, QWidget *parent = nullptr);
    ~OptionsPanelView() override;

    // Its controls in the order Tab visits them, the editor's included.
    QList<QWidget *> tabChain() const;

    // Open and close run this long (ease-in-out).
    static constexpr int revealDurationMs = 200;

    // Whether the exclusions editor is shown; closed at first.
    bool isExclusionsExpanded() const { return m_expanded; }
    void setExclusionsExpanded(bool expanded);

    // Where its first and its second row of options end, from its top: a
    // view too short for the whole panel shows whole rows.
    int firstRowEnd() const;
    int secondRowEnd() const;

protected:
    void changeEvent(QEvent *event) override;

Q_SIGNALS:
    void tabChainChanged();

private:
    void retranslate();
    void refresh();
    void showEditor(bool expanded, bool animated);

    static constexpr int rowGap = 14; // the margins and the gap between the rows

    AppState *m_state;
    QBoxLayout *m_rows[2] = {};
    SegmentedControl *m_itemType = nullptr;
    SegmentedControl *m_pathMode = nullptr;
    SegmentedControl *m_extensionMode = nullptr;
    SegmentedControl *m_depth = nullptr;
    QComboBox *m_visibility = nullptr;
    QComboBox *m_sortOrder = nullptr;
    QPushButton *m_exclusionsButton = nullptr;
    QLabel *m_captions[6] = {};
    QLabel *m_gitignoreNote = nullptr;
    RevealBox *m_reveal = nullptr;
    ExclusionsView *m_editor = nullptr;
    QParallelAnimationGroup *m_animation = nullptr;
    bool m_expanded = false;
    int m_shownExpanded = -1; // the chevron and editor shown: -1 none yet, 0 closed, 1 open
};
