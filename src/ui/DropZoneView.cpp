/*
 * Shows the window's folder controls: a box with the current folder, Browse, Rescan and the
 * language switch, and below it a field to type a path. User input goes out to the AppState, and
 * what is shown comes back from it: the state's three change signals all lead to refresh(), which
 * copies its values into the widgets. Texts that depend on the language are set in retranslate(),
 * which ends in refresh(). The drop highlight is the exception: it is kept here, set through
 * setDropTargeted() and drawn by applyTargeted().
 */
#include "DropZoneView.h"

#include "AppState.h"
#include "FolderDialog.h"
#include "Icons.h"
#include "SingleLineLabel.h"
#include "Paths.h"
#include "SegmentedControl.h"
#include "Style.h"
#include "Text.h"
#include "UrlDrop.h"

#include <QDragEnterEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Side of the square icon; its label is 4 pixels larger, so 36 normally and 28 when compact.
constexpr int boxIconSize = 32;
constexpr int compactIconSize = 24;

// The drop box: its own drop target, with the same effect as the window's.
class DropBox : public RoundedPanel
{
public:
    DropBox(AppState *state, DropZoneView *zone, QWidget *parent)
        : RoundedPanel(parent)
        , m_state(state)
        , m_zone(zone)
    {
        setAcceptDrops(true);
    }

protected:
    // A child that accepts drops gets the drag events itself and the window's handlers do not see
    // them, so they are passed on here. The target is the zone, not this box, because the zone
    // keeps the highlight.
    void dragEnterEvent(QDragEnterEvent *event) override { urldrop::enter(m_zone, event); }
    void dragMoveEvent(QDragMoveEvent *event) override { urldrop::enter(m_zone, event); }
    void dragLeaveEvent(QDragLeaveEvent *) override { urldrop::leave(m_zone); }
    void dropEvent(QDropEvent *event) override { urldrop::drop(m_state, m_zone, event, this); }

private:
    // Neither is owned. The zone is also this box's parent, so it outlives the box.
    AppState *m_state;
    DropZoneView *m_zone;
};

} // namespace

DropZoneView::DropZoneView(AppState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(u"dropZone"_s);

    auto *column = new QVBoxLayout(this);
    m_column = column;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // ---- drop box ----
    m_box = new DropBox(state, this, this);
    m_box->setObjectName(u"dropBox"_s);
    m_box->setRadius(12);
    // This height, the margins and the spacings match the roomy values in setCompact(); change
    // them in both places, or leaving compact mode will not restore the first layout.
    m_box->setFixedHeight(72);
    auto *row = new QHBoxLayout(m_box);
    m_boxRow = row;
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);

    m_icon = new QLabel(m_box);
    m_icon->setObjectName(u"dropIcon"_s);
    m_icon->setFixedSize(boxIconSize + 4, boxIconSize + 4);
    m_icon->setAlignment(Qt::AlignCenter);
    row->addWidget(m_icon);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->setContentsMargins(0, 0, 0, 0);
    m_title = new SingleLineLabel(m_box);
    m_title->setObjectName(u"folderTitle"_s);
    m_title->setFont(style::headline());
    m_title->setElideMode(Qt::ElideRight);
    m_subtitle = new SingleLineLabel(m_box);
    m_subtitle->setObjectName(u"folderSubtitle"_s);
    m_subtitle->setFont(style::subheadline());
    style::setTextColor(m_subtitle, style::secondaryText());
    texts->addStretch();
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    texts->addStretch();
    row->addLayout(texts, 1);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(10);
    m_browse = new QPushButton(icons::symbol(u"folder"_s), QString(), m_box);
    m_browse->setObjectName(u"browseButton"_s);
    m_rescan = new QPushButton(icons::symbol(u"arrow.clockwise"_s), QString(), m_box);
    m_rescan->setObjectName(u"rescanButton"_s);
    m_language = new SegmentedControl(m_box);
    m_language->setObjectName(u"languageControl"_s);
    // Segments follow the order of allCases(), because the position is the only link between a
    // segment and its language: the handler below and refresh() both convert by index.
    QStringList languageTitles;
    for (AppLanguage l : allCases<AppLanguage>())
        languageTitles.append(rawValue(l));
    m_language->setSegments(languageTitles);
    // 38 pixels for each title and at least 76: one or two titles give 76, three give 114.
    m_language->setFixedWidth(std::max(76, 38 * int(languageTitles.size())));
    for (QWidget *w : {static_cast<QWidget *>(m_browse), static_cast<QWidget *>(m_rescan),
                       static_cast<QWidget *>(m_language)}) {
        w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        controls->addWidget(w);
    }
    row->addLayout(controls);
    column->addWidget(m_box);

    connect(m_browse, &QPushButton::clicked, this, &DropZoneView::openFolderDialog);
    connect(m_rescan, &QPushButton::clicked, this, [this] { m_state->scanCurrentDirectory(); });
    connect(m_language, &SegmentedControl::activated, this, [this](int index) {
        const QList<AppLanguage> cases = allCases<AppLanguage>();
        if (index >= 0 && index < cases.size())
            m_state->setLanguage(cases.at(index));
    });

    // ---- path bar ----
    auto *bar = new QHBoxLayout;
    bar->setSpacing(10);
    bar->setContentsMargins(0, 0, 0, 0);
    auto *terminal = new QLabel(this);
    terminal->setObjectName(u"terminalIcon"_s);
    // The icon is as tall as a line of this widget's font. It is drawn once here and no later
    // refresh redraws it.
    const int barIcon = QFontMetrics(font()).height();
    terminal->setPixmap(icons::symbol(u"terminal"_s, style::secondaryText())
                            .pixmap(QSize(barIcon, barIcon), devicePixelRatioF()));
    bar->addWidget(terminal);

    m_path = new QLineEdit(this);
    m_path->setObjectName(u"pathField"_s);
    m_path->setFont(style::monospace(13));
    // A dragged folder is selected by the window, not typed into the field.
    m_path->setAcceptDrops(false);
    bar->addWidget(m_path, 1);

    m_clear = new QToolButton(this);
    m_clear->setObjectName(u"pathClearButton"_s);
    m_clear->setIcon(icons::symbol(u"xmark.circle.fill"_s, style::secondaryText()));
    m_clear->setAutoRaise(true);
    // A click on the button leaves the keyboard focus where it is, so typing can go on in the
    // field. For the same reason it is missing from tabChain().
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setCursor(Qt::ArrowCursor);
    m_clear->setStyleSheet(u"QToolButton { border: none; padding: 2px; background: transparent; }"_s);
    bar->addWidget(m_clear);

    m_go = new QPushButton(this);
    m_go->setObjectName(u"goButton"_s);
    m_go->setStyleSheet(style::prominentStyleSheet(style::accent()));
    bar->addWidget(m_go);
    column->addLayout(bar);

    // Every change counts, typed or set by assistive technology; the state's
    // own text coming back changes nothing.
    connect(m_path, &QLineEdit::textChanged, this, [this](const QString &text) { m_state->setFolderPathInput(text); });
    // Return does the same as Go, but does not depend on Go being enabled, so it also reaches the
    // state when the field is blank.
    connect(m_path, &QLineEdit::returnPressed, this, [this] { m_state->applyPathInput(); });
    // The field itself is not touched here; refresh() is what copies the state's text into it.
    connect(m_clear, &QToolButton::clicked, this, [this] { m_state->setFolderPathInput(QString()); });
    connect(m_go, &QPushButton::clicked, this, [this] { m_state->applyPathInput(); });

    connect(state, &AppState::folderChanged, this, &DropZoneView::refresh);
    connect(state, &AppState::scanChanged, this, &DropZoneView::refresh);
    connect(state, &AppState::languageChanged, this, &DropZoneView::refresh);
    // Comes last because it reaches, through refresh(), nearly every widget made above.
    retranslate();
}

void DropZoneView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void DropZoneView::retranslate()
{
    m_browse->setText(tr("Browse..."));
    m_rescan->setText(tr("Rescan"));
    m_language->setToolTip(tr("Interface language"));
    m_language->setAccessibleName(tr("Interface language"));
    m_path->setPlaceholderText(tr("Enter folder path (e.g. ~/Documents, /var/log)..."));
    m_path->setAccessibleName(tr("Folder path"));
    m_clear->setAccessibleName(tr("Clear path"));
    m_clear->setToolTip(tr("Clear path"));
    m_go->setText(tr("Go"));
    // The title and subtitle hold translated hints while no folder is chosen, and refresh() is
    // what sets those.
    refresh();
}

QList<QWidget *> DropZoneView::tabChain() const
{
    // In the order seen on screen, box first and then path bar; ContentView joins this list to
    // those of the other panels.
    return {m_browse, m_rescan, m_language, m_path, m_go};
}

void DropZoneView::openFolderDialog()
{
    const std::optional<QUrl> url = folderDialog()(window(), tr("Choose"), tr("Choose folder to scan"));
    // No value means no folder was chosen, and the current one stays.
    if (url)
        m_state->selectFolder(*url);
}

void DropZoneView::applyTargeted(bool targeted)
{
    // refresh() calls this on every state change, so a look already drawn is not drawn again.
    // While m_shownTargeted is empty it equals neither true nor false, and the drawing goes ahead.
    if (m_shownTargeted == targeted)
        return;
    m_shownTargeted = targeted;
    if (targeted) {
        m_box->setFill(style::withAlpha(style::accent(), 0.12));
        m_box->setOutline(style::accent(), 2, {6, 3});
    } else {
        m_box->setFill(style::controlBackground());
        m_box->setOutline(style::separator(), 1, {6, 3});
    }
    const QIcon icon = targeted ? icons::symbol(u"arrow.down.doc.fill"_s, style::accent())
                                : icons::symbol(u"folder.badge.gearshape"_s, style::secondaryText());
    const int side = m_compact ? compactIconSize : boxIconSize;
    m_icon->setPixmap(icon.pixmap(QSize(side, side), devicePixelRatioF()));
    // A pixmap does not tell which icon it came from, so the name is kept beside it.
    m_icon->setProperty("symbol", targeted ? u"arrow.down.doc.fill"_s : u"folder.badge.gearshape"_s);
}

void DropZoneView::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    // The box keeps both lines and every button, with less air around them.
    m_box->setFixedHeight(compact ? 50 : 72);
    m_boxRow->setContentsMargins(compact ? QMargins(12, 4, 12, 4) : QMargins(16, 12, 16, 12));
    m_boxRow->setSpacing(compact ? 12 : 16);
    m_column->setSpacing(compact ? 6 : 12);
    const int side = compact ? compactIconSize : boxIconSize;
    m_icon->setFixedSize(side + 4, side + 4);
    // The highlight has not changed but the icon's size has. Without this reset applyTargeted()
    // would return early and leave a 32 pixel icon in a 28 pixel label.
    m_shownTargeted.reset();
    applyTargeted(m_targeted);
}

void DropZoneView::setDropTargeted(bool targeted)
{
    // Remembered apart from what is drawn, so that refresh() and setCompact() can draw the same
    // look again.
    m_targeted = targeted;
    applyTargeted(targeted);
}

void DropZoneView::refresh()
{
    applyTargeted(m_targeted);

    const std::optional<FolderPath> folder = m_state->currentFolder();
    if (folder) {
        style::setTextIfChanged(m_title, folder->displayName());
        style::setTextIfChanged(m_subtitle, folder->displayText());
    } else {
        style::setTextIfChanged(m_title, tr("Drop folder here"));
        style::setTextIfChanged(m_subtitle, tr("or paste/enter path below"));
    }
    // Without a folder Rescan is hidden; with one it stays visible and is only disabled while a
    // scan runs.
    style::setShown(m_rescan, folder.has_value());
    style::setEnabledIfChanged(m_rescan, !m_state->isScanning());

    const int languageIndex = int(allCases<AppLanguage>().indexOf(m_state->language()));
    if (m_language->currentIndex() != languageIndex)
        m_language->setCurrentIndex(languageIndex);

    const QString input = m_state->folderPathInput();
    // Typing comes back here through the state. Setting the same text again on a QLineEdit would
    // move the cursor to the end and drop the undo history, so only a different text is set.
    style::setTextIfChanged(m_path, input);
    style::setShown(m_clear, !input.isEmpty());
    // Go needs more than blanks, the clear button just any character: with three spaces typed,
    // clear is shown and Go is disabled.
    style::setEnabledIfChanged(m_go, !text::trimmed(input).isEmpty());
}
