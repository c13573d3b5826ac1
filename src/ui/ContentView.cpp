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
#include "UrlDrop.h"

#include <QApplication>
#include <QDragEnterEvent>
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
    connect(m_state, &AppState::changed, this, &ContentView::refresh);
    addShortcuts();
    build();
}

void ContentView::addShortcuts()
{
    // Keys of the whole window; they outlive the panels a language change
    // rebuilds, so they find their controls by name when pressed.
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
    // The panels (also a set awaiting deletion after a language change)
    // observe the state; let them go before it does.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    m_content = nullptr;
}

void ContentView::build()
{
    // Remember which control had the focus, so the rebuilt one gets it.
    QWidget *focused = QApplication::focusWidget();
    QString focusName;
    int cursor = -1;
    if (m_content && focused && m_content->isAncestorOf(focused)) {
        focusName = focused->objectName();
        if (auto *edit = qobject_cast<QLineEdit *>(focused))
            cursor = edit->cursorPosition();
    }

    setUpdatesEnabled(false);
    if (m_content) {
        // Deleted later: the change may come from a control inside it that
        // is still handling its own signal.
        QWidget *old = m_content;
        old->hide();
        m_layout->removeWidget(old);
        old->disconnect();
        old->deleteLater();
        // Observers in the old panels must not react meanwhile.
        for (QObject *o : old->findChildren<QObject *>())
            QObject::disconnect(m_state, nullptr, o, nullptr);
    }

    m_builtLanguage = m_state->language();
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
    setUpdatesEnabled(true);

    if (!focusName.isEmpty()) {
        if (auto *again = m_content->findChild<QWidget *>(focusName)) {
            again->setFocus(Qt::OtherFocusReason);
            if (auto *edit = qobject_cast<QLineEdit *>(again); edit && cursor >= 0)
                edit->setCursorPosition(cursor);
        }
    }
}

void ContentView::refresh()
{
    if (m_stopShortcut->isEnabled() != m_state->isScanning())
        m_stopShortcut->setEnabled(m_state->isScanning());
    if (m_state->language() != m_builtLanguage)
        build();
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
