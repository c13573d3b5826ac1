#pragma once

// The bottom panel: the green banner of the last save and the red error
// banner above the row of ways out (Copy, Save .TXT, Save .CSV and the More
// menu). The work is AppState's; this panel shows the outcome and decides
// what can be pressed.

#include <QList>
#include <QWidget>

class AppState;
class ElidedLabel;
class QAction;
class QPushButton;
class QVBoxLayout;
class QShortcut;
class QToolButton;
class RoundedPanel;

class ExportBarView : public QWidget
{
    Q_OBJECT

public:
    explicit ExportBarView(AppState *state, QWidget *parent = nullptr);

    // A further way to save, made elsewhere (Save As PDF...): the "..."
    // menu lists it after its own, and its owner keeps it enabled.
    void addSaveAction(QAction *action);

    // Its controls in the order Tab visits them: the banners' buttons top
    // to bottom, then the row.
    QList<QWidget *> tabChain() const;

    // A window shorter than designed: the banners sit closer together.
    void setCompact(bool compact);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void refresh();
    void refreshEnabled();
    void updateCopyLook(bool feedback);
    void openDownloadsFolder();
    void showUnreadableList();

    AppState *m_state;
    QVBoxLayout *m_column = nullptr;
    RoundedPanel *m_exportBanner = nullptr;
    ElidedLabel *m_exportText = nullptr;
    QPushButton *m_revealButton = nullptr;
    RoundedPanel *m_errorBanner = nullptr;
    ElidedLabel *m_errorText = nullptr;
    QPushButton *m_copyButton = nullptr;
    QShortcut *m_copyShortcut = nullptr;
    QPushButton *m_saveTxtButton = nullptr;
    QPushButton *m_saveCsvButton = nullptr;
    QToolButton *m_moreButton = nullptr;
    QAction *m_saveAsTxt = nullptr;
    QAction *m_saveAsCsv = nullptr;
    QList<QAction *> m_saveAsShaped; // tree, JSON, Markdown, HTML
    QAction *m_compare = nullptr;
    QToolButton *m_dismissError = nullptr;
    QPushButton *m_showList = nullptr;
    QToolButton *m_dismissUnreadable = nullptr;
    QAction *m_openDownloads = nullptr;
    QAction *m_afterSaves = nullptr; // the separator after the Save As entries
    ElidedLabel *m_incompleteText = nullptr;
    RoundedPanel *m_incompleteBanner = nullptr;
    RoundedPanel *m_unreadableBanner = nullptr;
    ElidedLabel *m_unreadableText = nullptr;
    int m_copyFeedbackShown = -1; // -1 not yet drawn, else whether the green look is on
};
