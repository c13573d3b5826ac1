#include "ContentView.h"

#include "Accessibility.h"
#include "AppState.h"
#include "AppStateServices.h"
#include "DropZoneView.h"
#include "ExportBarView.h"
#include "FocusRing.h"
#include "FolderNotification.h"
#include "ListingPrinter.h"
#include "OptionsPanelView.h"
#include "PreviewAreaView.h"
#include "SaveDialog.h"
#include "Style.h"
#include "UiLanguage.h"
#include "UrlDrop.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QEvent>
#include <QLineEdit>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Holds the options panel (and the exclusions editor inside it) at its full
// height, and scrolls it when the window is too short or too narrow for it:
// the listing keeps its lines and the export bar stays in sight.
class OptionsScroller : public QScrollArea
{
public:
    OptionsScroller(QWidget *panel, QWidget *parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("optionsScroller"));
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setWidgetResizable(false);
        viewport()->setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setWidget(panel);
        panel->installEventFilter(this);
        // A control reached with Tab is scrolled into view, the whole of it
        // (ensureWidgetVisible() would show only a text field's cursor).
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            if (!now || !widget()->isAncestorOf(now))
                return;
            const QRect at(now->mapTo(widget(), QPoint()), now->size());
            ensureVisible(at.center().x(), at.center().y(), at.width() / 2 + 4, at.height() / 2 + 4);
        });
    }

    QSize sizeHint() const override
    {
        const int w = widget()->sizeHint().width();
        return {w, naturalHeight(qMax(w, viewport()->width()))};
    }

    // The listing's eight lines and the export bar come first: in a window
    // too short for all of it, the options get what is left.
    QSize minimumSizeHint() const override
    {
        return {qMin(widget()->minimumSizeHint().width(), 240), 0};
    }

    // How much of `room` to take: the whole panel where it fits, else whole
    // rows of options (the exclusions editor's part scrolls as it is), so
    // that no row shows only the tops of its labels.
    int heightFor(int room) const
    {
        auto *options = static_cast<const OptionsPanelView *>(widget());
        const int w = qMax(viewport()->width(), options->minimumSizeHint().width());
        const int bar = options->minimumSizeHint().width() > width() ? horizontalScrollBar()->sizeHint().height() : 0;
        const int full = naturalHeight(w) + bar;
        if (room >= full)
            return full;
        if (room >= options->secondRowEnd() + bar)
            return room;
        if (room >= options->firstRowEnd() + bar)
            return options->firstRowEnd() + bar;
        return qMax(0, room);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The panel grew or shrank (the editor opened, rules added).
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            fit();
            updateGeometry();
        }
        return QScrollArea::eventFilter(watched, event);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        fit();
    }

private:
    int naturalHeight(int width) const
    {
        QWidget *panel = widget();
        return panel->hasHeightForWidth() ? panel->heightForWidth(width) : panel->sizeHint().height();
    }

    void fit()
    {
        QWidget *panel = widget();
        const int w = qMax(viewport()->width(), panel->minimumSizeHint().width());
        const QSize wanted(w, naturalHeight(w));
        if (panel->size() != wanted)
            panel->resize(wanted);
    }
};


ContentView::ContentView(QWidget *parent)
    : QWidget(parent)
    , m_state(new AppState(AppStateServices::system(AppStateServices::Dialogs{
                               modelessSaveDialog(this), modelessOpenDialog(this), modelessQuestion(this)}),
                           this))
{
    setObjectName(QStringLiteral("contentView"));
    setMinimumSize(designedMinimum);
    setAcceptDrops(true);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    FocusRingStyle::install();
    accessibility::install();
    FolderNotification::subscribe(*m_state);
    // A window opened after a language switch starts in that language.
    m_state->setLanguage(uilanguage::installed());
    uilanguage::install(m_state->language());
    connect(m_state, &AppState::scanChanged, this, &ContentView::refresh);
    connect(m_state, &AppState::languageChanged, this, &ContentView::refresh);
    addShortcuts();
    build();
    new FocusRing(this);
}

void ContentView::addShortcuts()
{
    // Keys of the whole window; they find their controls by name when pressed.
    auto focusField = [this](const QString &name) {
        if (auto *field = m_content ? m_content->findChild<QLineEdit *>(name) : nullptr) {
            field->setFocus(Qt::ShortcutFocusReason);
            field->selectAll();
        }
    };
    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [focusField] { focusField(QStringLiteral("searchField")); });
    auto *location = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    connect(location, &QShortcut::activated, this, [focusField] { focusField(QStringLiteral("pathField")); });
    // Like Rescan, which cannot be pressed while a scan runs.
    auto *rescan = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(rescan, &QShortcut::activated, this, [this] {
        if (!m_state->isScanning())
            m_state->scanCurrentDirectory();
    });
    // Only while a scan runs, so that Esc keeps its other uses (the search
    // field clears itself with it) the rest of the time.
    m_stopShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_stopShortcut->setObjectName(QStringLiteral("stopScanShortcut"));
    m_stopShortcut->setEnabled(false);
    connect(m_stopShortcut, &QShortcut::activated, m_state, &AppState::stopScan);
}

ContentView::~ContentView()
{
    // A print job still running ends before the state it reports to.
    delete m_printing;
    m_printing = nullptr;
    // The panels observe the state; let them go before it does.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    m_content = nullptr;
}

void ContentView::build()
{
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("panels"));
    auto *column = new QVBoxLayout(m_content);
    m_column = column;
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    m_dropZone = new DropZoneView(m_state, m_content);
    m_options = new OptionsPanelView(m_state, m_content);
    m_preview = new PreviewAreaView(m_state, m_content);
    m_exportBar = new ExportBarView(m_state, m_content);
    column->addWidget(m_dropZone);
    m_scroller = new OptionsScroller(m_options, m_content);
    column->addWidget(m_scroller);
    column->addWidget(m_preview, 1);
    column->addWidget(m_exportBar);
    // The pages take the preview's shape as it is when a print starts.
    m_printing = new ListingPrinter(m_state, [preview = m_preview] { return preview->previewMode(); }, this);
    m_exportBar->addSaveAction(m_printing->saveAsPdfAction());
    connect(m_options, &OptionsPanelView::tabChainChanged, this, &ContentView::orderTabs);
    connect(m_preview, &PreviewAreaView::tabChainChanged, this, &ContentView::orderTabs);
    orderTabs();
    // Text fields would take a dragged folder as text; the window selects it.
    for (QLineEdit *edit : m_content->findChildren<QLineEdit *>())
        edit->setAcceptDrops(false);
    m_layout->addWidget(m_content);
    // Banners, the comparison bar and the editor come and go: the options
    // get what the rest leaves.
    m_content->installEventFilter(this);
}

void ContentView::fitOptions()
{
    if (!m_scroller)
        return;
    const QMargins margins = m_column->contentsMargins();
    const int width = m_content->width() - margins.left() - margins.right();
    // The listing's eight lines and the export bar first.
    int others = 0;
    int shown = 0;
    for (int i = 0; i < m_column->count(); ++i) {
        QLayoutItem *item = m_column->itemAt(i);
        if (item->isEmpty())
            continue;
        ++shown;
        if (item->widget() == m_scroller)
            continue;
        if (item->widget() == m_preview)
            others += item->minimumSize().height();
        else
            others += item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    }
    const int room = m_content->height() - margins.top() - margins.bottom() - (shown - 1) * m_column->spacing() - others;
    const int height = m_scroller->heightFor(room);
    if (m_scroller->minimumHeight() != height || m_scroller->maximumHeight() != height)
        m_scroller->setFixedHeight(height);
}

void ContentView::orderTabs()
{
    // Top to bottom, and left to right within a row, whatever order the
    // controls were made in (the exclusions editor and the preview's content
    // come and go).
    const QList<QWidget *> chain = m_dropZone->tabChain() + m_options->tabChain() + m_preview->tabChain()
                                   + m_exportBar->tabChain();
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void ContentView::refresh()
{
    if (m_stopShortcut->isEnabled() != m_state->isScanning())
        m_stopShortcut->setEnabled(m_state->isScanning());
    if (m_state->isScanning() != m_scanning) {
        m_scanning = m_state->isScanning();
        if (m_scanning)
            scanStarted();
        else
            scanEnded();
    }
    // The language switch sets the state's language; the window's texts
    // follow the catalogue installed, which every widget hears of.
    uilanguage::install(m_state->language());
}

void ContentView::scanStarted()
{
    // A scan takes controls away for a while (Rescan is disabled, the
    // listing gives way to the progress); when it ends, the keys go back to
    // where they were, unless the user has moved them meanwhile.
    QWidget *focused = QApplication::focusWidget();
    m_focusBeforeScan = focused && isAncestorOf(focused) ? focused : nullptr;
    m_focusMovedDuringScan = false;
    qApp->installEventFilter(this);
}

void ContentView::scanEnded()
{
    qApp->removeEventFilter(this);
    // After the panels have shown the scan's outcome.
    QMetaObject::invokeMethod(this, [this] {
        QWidget *back = m_focusBeforeScan;
        if (m_focusMovedDuringScan || !back || back->hasFocus() || !back->isVisible() || !back->isEnabled())
            return;
        back->setFocus(Qt::OtherFocusReason);
    }, Qt::QueuedConnection);
}

bool ContentView::eventFilter(QObject *watched, QEvent *event)
{
    // Only Tab and a click move the keys on purpose; a control taken away
    // moves them too, and that is what is undone when the scan ends.
    if (watched == m_content && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        fitOptions();
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget && isAncestorOf(widget)) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                m_focusMovedDuringScan = true;
        } else if (event->type() == QEvent::MouseButtonPress && widget->objectName() != u"stopScanButton"_s
                   && (widget->focusPolicy() & Qt::ClickFocus)) {
            m_focusMovedDuringScan = true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ContentView::changeEvent(QEvent *event)
{
    // Another window switched the language: this one's state follows, so
    // that its files and messages speak the language its widgets show.
    if (event->type() == QEvent::LanguageChange && m_state->language() != uilanguage::installed())
        m_state->setLanguage(uilanguage::installed());
    QWidget::changeEvent(event);
}

void ContentView::fitToScreen()
{
    // Never a minimum the screen cannot show: below the designed one the
    // options scroll instead.
    const QScreen *screen = window()->screen();
    if (!screen)
        return;
    QWidget *top = window();
    QSize room = screen->availableGeometry().size() - frameAllowance(top);
    if (top != this) {
        // What the window holds besides this view: the menu bar.
        if (QLayout *layout = top->layout())
            layout->activate();
        room.rheight() -= qMax(0, top->height() - height());
    }
    const QSize fitting = designedMinimum.boundedTo(room).expandedTo(QSize(320, 240));
    if (minimumSize() == fitting)
        return;
    setMinimumSize(fitting);
    // The window's own minimum follows now, so that it can be made this small.
    if (top != this && top->layout())
        top->layout()->activate();
}

QSize ContentView::frameAllowance(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    if (handle && handle->isExposed())
        return window->frameGeometry().size() - window->geometry().size();
    return {16, 48};
}

void ContentView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A window shorter than designed (a small or magnified screen) spends
    // less on margins and gaps, for the listing's lines.
    const bool compact = height() < designedMinimum.height();
    const int margin = compact ? 8 : 16;
    if (m_column && m_column->contentsMargins().top() != margin) {
        m_column->setContentsMargins(margin, margin, margin, margin);
        m_column->setSpacing(compact ? 8 : 14);
        m_dropZone->setCompact(compact);
        m_preview->setCompact(compact);
        m_exportBar->setCompact(compact);
    }
}

void ContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fitToScreen();
    if (QWindow *handle = window()->windowHandle()) {
        connect(handle, &QWindow::screenChanged, this, &ContentView::fitToScreen, Qt::UniqueConnection);
    }
}

void ContentView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), style::windowBackground());
}

void ContentView::dragEnterEvent(QDragEnterEvent *event)
{
    urldrop::enter(m_dropZone, event);
}

void ContentView::dragMoveEvent(QDragMoveEvent *event)
{
    urldrop::enter(m_dropZone, event);
}

void ContentView::dragLeaveEvent(QDragLeaveEvent *)
{
    urldrop::leave(m_dropZone);
}

void ContentView::dropEvent(QDropEvent *event)
{
    urldrop::drop(m_state, m_dropZone, event, this);
}
