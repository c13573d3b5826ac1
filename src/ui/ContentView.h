#pragma once

// The root view of a main window. It owns the window's AppState, stacks the
// four panels (drop zone, options, preview, export bar), takes dropped
// folders anywhere on the window, follows the menu's folder notification,
// and installs the interface language's catalogue, on which every panel sets
// its texts again in place.

#include "Enums.h"

#include <QPointer>
#include <QWidget>

class AppState;
class DropZoneView;
class ExportBarView;
class OptionsPanelView;
class PreviewAreaView;
class ListingPrinter;
class OptionsScroller;
class QShortcut;
class QVBoxLayout;

class ContentView : public QWidget
{
    Q_OBJECT

public:
    explicit ContentView(QWidget *parent = nullptr);
    ~ContentView() override;

    AppState *state() const { return m_state; }

    // The smallest the window is made to be; a smaller screen gets a window
    // as small as the screen, whose options scroll.
    static constexpr QSize designedMinimum{820, 640};
    void fitToScreen();
    // What the window manager's frame adds to the window: known once the
    // window is on screen (nothing at all without a window manager), a
    // guess before.
    static QSize frameAllowance(const QWidget *window);

    // The panels' container, and the panels that keep something of their
    // own (the drop highlight, the exclusions editor's expander, the preview
    // mode).
    QWidget *content() const { return m_content; }
    DropZoneView *dropZone() const { return m_dropZone; }
    OptionsPanelView *options() const { return m_options; }
    PreviewAreaView *preview() const { return m_preview; }
    // Print... and Save As PDF... of this window.
    ListingPrinter *printing() const { return m_printing; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void build();
    void orderTabs();
    void scanStarted();
    void scanEnded();
    void addShortcuts();
    void refresh();
    void fitOptions();

    AppState *m_state;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    DropZoneView *m_dropZone = nullptr;
    OptionsPanelView *m_options = nullptr;
    OptionsScroller *m_scroller = nullptr;
    PreviewAreaView *m_preview = nullptr;
    ExportBarView *m_exportBar = nullptr;
    ListingPrinter *m_printing = nullptr;
    QShortcut *m_stopShortcut = nullptr;
    bool m_scanning = false;
    QPointer<QWidget> m_focusBeforeScan;
    bool m_focusMovedDuringScan = false;
};
