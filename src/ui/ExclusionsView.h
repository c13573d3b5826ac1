#pragma once

// The editor of the exclusion rules: bulk switches, a scrolling grid with
// one checkbox per rule and a row for adding custom patterns. Every edit
// goes through AppState's rule actions; the editor only mirrors the list.

#include "Enums.h"
#include "ExclusionItem.h"
#include "Style.h"

#include <QList>

class AppState;
class QCheckBox;
class FlowGridLayout;
class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QToolButton;
class RuleCell;

class ExclusionsView : public RoundedPanel
{
    Q_OBJECT

public:
    explicit ExclusionsView(AppState *state, QWidget *parent = nullptr);
    ~ExclusionsView() override;

    // Its controls in the order Tab visits them: the switches, the chips row
    // by row, then the pattern field and Add.
    QList<QWidget *> tabChain() const;

    // The grid's scroll area is never taller than this.
    static constexpr int maximumGridHeight = 140;

Q_SIGNALS:
    void tabChainChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void refresh();
    void syncRules();
    void rebuildCells();
    void syncChecks();
    void fitGridToViewport();
    void scrollToLastCell();

    AppState *m_state;
    QLabel *m_title = nullptr;
    QToolButton *m_enableAll = nullptr;
    QToolButton *m_disableAll = nullptr;
    QCheckBox *m_gitignore = nullptr;
    QLineEdit *m_input = nullptr;
    QPushButton *m_addButton = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_grid = nullptr;
    FlowGridLayout *m_flow = nullptr;
    QPropertyAnimation *m_scrollAnimation = nullptr;
    QList<RuleCell *> m_cells;
    QList<ExclusionItem> m_shown; // the rules the cells were built from
};
