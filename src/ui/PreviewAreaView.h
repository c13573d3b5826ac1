#pragma once

// The listing panel: counts, search and the Text/Table/Tree switch in a
// header, and below it a state message (scanning, no folder, nothing
// matches), the text preview, the item table or the folder tree. It reads
// the listing from the window's AppState and writes only the search text
// there; which of Text, Table and Tree it shows is its own.

#include "Enums.h"

#include <QWidget>

class AppState;
class SingleLineLabel;
class ItemTableModel;
class ItemTreeModel;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTreeView;
class QToolButton;
class QVBoxLayout;
class SegmentedControl;
class SelectableTextView;

class PreviewAreaView : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewAreaView(AppState *state, QWidget *parent = nullptr);

    // Text, Table or Tree: the switch in the header; text at first.
    PreviewMode previewMode() const { return m_previewMode; }
    void setPreviewMode(PreviewMode mode);

    // What the content area shows, in the order the conditions are tested.
    enum class Content { none, scanning, noFolder, scanFailed, noMatch, noChanges, text, table, tree };
    Content content() const { return m_content; }

    // Its controls in the order Tab visits them: the search, the mode, the
    // comparison's switches while one is shown, then what the content area
    // shows.
    QList<QWidget *> tabChain() const;

    // A window shorter than designed: the header and the comparison bar
    // spend less height on air.
    void setCompact(bool compact);

Q_SIGNALS:
    void tabChainChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static QStringList modeTitles();
    void retranslate();
    void retranslateContent();
    void refresh();
    void refreshCounts();
    void refreshListing();
    void clearSearch();
    Content wantedContent() const;
    void showContent(Content content);
    QWidget *makeMessage(const QString &objectName, const QString &symbol, int iconSize);
    QWidget *makeScanning();
    void refreshProgress();
    QWidget *makeTextPreview();
    QWidget *makeTable();
    QWidget *makeTree();
    void fitTableColumns();
    void fitTreeColumns();
    void refreshTree();
    void refreshComparison();

    AppState *m_state;
    PreviewMode m_previewMode = PreviewMode::text;

    QWidget *m_header;
    QLabel *m_folderCount;
    QLabel *m_fileCount;
    QLabel *m_totalCount;
    QLineEdit *m_search;
    QToolButton *m_searchClear;
    SegmentedControl *m_mode;
    QWidget *m_overlay;

    QVBoxLayout *m_contentLayout;
    QHBoxLayout *m_compareRow = nullptr;
    bool m_compact = false;
    QWidget *m_contentWidget = nullptr;
    Content m_content = Content::none;
    SelectableTextView *m_textView = nullptr;
    QTableView *m_table = nullptr;
    ItemTableModel *m_model = nullptr;
    QTreeView *m_tree = nullptr;
    ItemTreeModel *m_treeModel = nullptr;
    bool m_expandingTree = false; // the view opens folders itself: not the user's choice
    QLabel *m_pageTitle = nullptr;    // of a state message or the scanning state
    QLabel *m_pageSubtitle = nullptr; // of a state message
    QPushButton *m_stopButton = nullptr;
    QLabel *m_progressCount = nullptr; // in the scanning state
    SingleLineLabel *m_progressFolder = nullptr;

    // Shown while a comparison is: what is compared, its counts, the notice
    // when options differ, Changes only and End Comparison.
    QWidget *m_compareBar;
    SingleLineLabel *m_compareTitle;
    QLabel *m_compareCounts[4];
    QLabel *m_compareNotice;
    QCheckBox *m_changesOnly;
    QPushButton *m_endComparison;
    bool m_viewsCompare = false; // the table or tree shown was made for a comparison
};
