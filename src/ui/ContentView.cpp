#include "ContentView.h"

#include "AppState.h"
#include "AppStateServices.h"
#include "DropZoneView.h"
#include "ExportBarView.h"
#include "FolderNotification.h"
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
#include <QKeySequence>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

ContentView::ContentView(QWidget *parent)
    : QWidget(parent)
    , m_state(new AppState(AppStateServices::system(modelessSaveDialog(this)), this))
{
    setObjectName(QStringLiteral("contentView"));
    setMinimumSize(820, 640);
    setAcceptDrops(true);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    FolderNotification::subscribe(*m_state);
    // A window opened after a language switch starts in that language.
    m_state->setLanguage(uilanguage::installed());
    uilanguage::install(m_state->language());
    connect(m_state, &AppState::changed, this, &ContentView::refresh);
    addShortcuts();
    build();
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
    // The panels observe the state; let them go before it does.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    m_content = nullptr;
}

void ContentView::build()
{
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("panels"));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    column->addWidget(new DropZoneView(m_state, m_content));
    column->addWidget(new OptionsPanelView(m_state, m_content));
    column->addWidget(new PreviewAreaView(m_state, m_content), 1);
    column->addWidget(new ExportBarView(m_state, m_content));
    // Text fields would take a dragged folder as text; the window selects it.
    for (QLineEdit *edit : m_content->findChildren<QLineEdit *>())
        edit->setAcceptDrops(false);
    m_layout->addWidget(m_content);
}

void ContentView::refresh()
{
    if (m_stopShortcut->isEnabled() != m_state->isScanning())
        m_stopShortcut->setEnabled(m_state->isScanning());
    // The language switch sets the state's language; the window's texts
    // follow the catalogue installed, which every widget hears of.
    uilanguage::install(m_state->language());
}

void ContentView::changeEvent(QEvent *event)
{
    // Another window switched the language: this one's state follows, so
    // that its files and messages speak the language its widgets show.
    if (event->type() == QEvent::LanguageChange && m_state->language() != uilanguage::installed())
        m_state->setLanguage(uilanguage::installed());
    QWidget::changeEvent(event);
}

void ContentView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), style::windowBackground());
}

void ContentView::dragEnterEvent(QDragEnterEvent *event)
{
    urldrop::enter(m_state, event);
}

void ContentView::dragMoveEvent(QDragMoveEvent *event)
{
    urldrop::enter(m_state, event);
}

void ContentView::dragLeaveEvent(QDragLeaveEvent *)
{
    urldrop::leave(m_state);
}

void ContentView::dropEvent(QDropEvent *event)
{
    urldrop::drop(m_state, event, this);
}
