/*
 * Builds a column of notice banners above a row of export controls and keeps both in step with
 * AppState. The constructor creates the banners hidden and the buttons without texts, connects the
 * controls to AppState and ends in retranslate(), which fills in the fixed texts and calls
 * refresh(). From then on AppState's signals lead to refresh() or refreshEnabled(), which read the
 * state afresh instead of taking values from the signal. A click on a banner or export button
 * therefore changes AppState, and the panel follows when AppState signals back.
 */
#include "ExportBarView.h"

#include "Accessibility.h"
#include "AppState.h"
#include "AppStateServices.h"
#include "ElidedLabel.h"
#include "Icons.h"
#include "Messages.h"
#include "Style.h"

#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QPlainTextEdit>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The pixmap is made once, for the parent's pixel ratio at that moment: 16 by 16 points at a ratio
// of 2 asks for 32 by 32 pixels. The fixed size policy leaves spare width to the text beside it.
QLabel *symbolLabel(const QString &name, const QColor &tint, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(icons::symbol(name, tint).pixmap(QSize(16, 16), parent->devicePixelRatioF()));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

// The panel comes back hidden and with an empty QHBoxLayout installed. Callers fetch that layout
// through layout() and cast it without a check, so its type must not change here alone.
RoundedPanel *banner(const QString &objectName, const QColor &role, QWidget *parent)
{
    auto *panel = new RoundedPanel(parent);
    panel->setObjectName(objectName);
    panel->setRadius(6);
    panel->setFill(style::withAlpha(role, 0.12));
    panel->setOutline(style::withAlpha(role, 0.3), 1);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    // An explicitly hidden child stays hidden when its window is shown, so no empty banner appears
    // before refresh() has decided.
    panel->hide();
    accessibility::markAlert(panel);
    return panel;
}

// A text-only button in the link colour, as in a banner.
QPushButton *linkButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    // In a QDialog a push button is auto-default unless told otherwise and could then be triggered
    // by Enter.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(style::subheadline());
    // HexArgb writes the colour as #AARRGGBB, so a translucent link colour keeps its alpha in the
    // style sheet.
    button->setStyleSheet(
        u"QPushButton { border: 2px solid transparent; padding: 0px; color: %1; } QPushButton:pressed { color: %2; }"_s.arg(
            style::link().name(QColor::HexArgb), style::link().darker(130).name(QColor::HexArgb)));
    return button;
}

// The button carries only an icon, so whoever creates one must also give it an accessible name and
// a tooltip; retranslate() does that for both.
QToolButton *dismissButton(const QString &objectName, QWidget *parent)
{
    auto *dismiss = new QToolButton(parent);
    dismiss->setObjectName(objectName);
    dismiss->setAutoRaise(true);
    dismiss->setIcon(icons::symbol(u"xmark"_s, style::secondaryText()));
    dismiss->setIconSize(QSize(10, 10));
    dismiss->setStyleSheet(u"QToolButton { border: 2px solid transparent; padding: 0px; }"_s);
    return dismiss;
}

} // namespace

// The non-compact values repeat those set in the constructor and must change together with them.
// With two banners showing above the controls there are two gaps, so compact saves 4 + 2 * 2 = 8
// pixels of height; hidden banners take no spacing.
void ExportBarView::setCompact(bool compact)
{
    m_column->setContentsMargins(0, compact ? 0 : 4, 0, 0);
    m_column->setSpacing(compact ? 6 : 8);
}

// The view keeps `state` as a plain pointer without owning it. It must not be null, since the
// connections and the first refresh() already use it. Widgets enter the column in the order they
// appear on screen, which tabChain() repeats by hand.
ExportBarView::ExportBarView(AppState *state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(u"exportBar"_s);
    // Maximum keeps the panel from growing past its size hint, so spare window height goes to its
    // neighbours.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    auto *column = new QVBoxLayout(this);
    m_column = column;
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(8);

    // Feedback of the last save, with the way to the written file.
    m_exportBanner = banner(u"exportBanner"_s, style::green(), this);
    auto *exportRow = static_cast<QHBoxLayout *>(m_exportBanner->layout());
    exportRow->addWidget(symbolLabel(u"checkmark.circle.fill"_s, style::green(), m_exportBanner));
    m_exportText = new ElidedLabel(m_exportBanner);
    m_exportText->setObjectName(u"exportMessage"_s);
    m_exportText->setFont(style::subheadline());
    m_exportText->setMaximumLines(1);
    // The stretch of 1 gives the text all the width left over, which pushes the button to the
    // trailing edge.
    exportRow->addWidget(m_exportText, 1);
    m_revealButton = linkButton(QString(), u"revealButton"_s, m_exportBanner);
    // Hidden apart from its banner, because feedback can arrive without a file to reveal.
    m_revealButton->hide();
    exportRow->addWidget(m_revealButton);
    column->addWidget(m_exportBanner);

    // The window's one error line; it stays until dismissed or replaced.
    m_errorBanner = banner(u"errorBanner"_s, style::red(), this);
    auto *errorRow = static_cast<QHBoxLayout *>(m_errorBanner->layout());
    errorRow->addWidget(symbolLabel(u"exclamationmark.triangle.fill"_s, style::red(), m_errorBanner));
    m_errorText = new ElidedLabel(m_errorBanner);
    m_errorText->setObjectName(u"errorMessage"_s);
    m_errorText->setFont(style::subheadline());
    m_errorText->setMaximumLines(2);
    errorRow->addWidget(m_errorText, 1);
    auto *dismiss = dismissButton(u"dismissErrorButton"_s, m_errorBanner);
    m_dismissError = dismiss;
    errorRow->addWidget(dismiss);
    column->addWidget(m_errorBanner);

    // A stopped scan's listing is only what was found before the stop; it
    // says so until the next scan.
    m_incompleteBanner = banner(u"incompleteBanner"_s, style::orange(), this);
    auto *incompleteRow = static_cast<QHBoxLayout *>(m_incompleteBanner->layout());
    incompleteRow->addWidget(symbolLabel(u"exclamationmark.triangle.fill"_s, style::orange(), m_incompleteBanner));
    m_incompleteText = new ElidedLabel(m_incompleteBanner);
    m_incompleteText->setObjectName(u"incompleteMessage"_s);
    m_incompleteText->setFont(style::subheadline());
    incompleteRow->addWidget(m_incompleteText, 1);
    column->addWidget(m_incompleteBanner);

    // What the last scan could not read: a count, the list on demand.
    m_unreadableBanner = banner(u"unreadableBanner"_s, style::orange(), this);
    auto *unreadableRow = static_cast<QHBoxLayout *>(m_unreadableBanner->layout());
    unreadableRow->addWidget(symbolLabel(u"exclamationmark.triangle.fill"_s, style::orange(), m_unreadableBanner));
    m_unreadableText = new ElidedLabel(m_unreadableBanner);
    m_unreadableText->setObjectName(u"unreadableMessage"_s);
    m_unreadableText->setFont(style::subheadline());
    unreadableRow->addWidget(m_unreadableText, 1);
    QPushButton *showList = linkButton(QString(), u"showUnreadableButton"_s, m_unreadableBanner);
    m_showList = showList;
    unreadableRow->addWidget(showList);
    QToolButton *dismissUnreadable = dismissButton(u"dismissUnreadableButton"_s, m_unreadableBanner);
    m_dismissUnreadable = dismissUnreadable;
    unreadableRow->addWidget(dismissUnreadable);
    column->addWidget(m_unreadableBanner);
    connect(showList, &QPushButton::clicked, this, &ExportBarView::showUnreadableList);
    // The click only tells AppState; the banner itself goes when refresh() finds
    // isUnreadableNoticeShown() false.
    connect(dismissUnreadable, &QToolButton::clicked, m_state, &AppState::dismissUnreadableNotice);

    // Controls: Copy at the leading edge, the save group at the trailing one.
    auto *controls = new QHBoxLayout;
    controls->setSpacing(14);
    m_copyButton = new QPushButton(this);
    m_copyButton->setObjectName(u"copyButton"_s);
    m_copyButton->setMinimumWidth(120);
    m_copyButton->setAutoDefault(false);
    // A button's own shortcut is reset by every setText, so the key lives
    // in a shortcut of the window. The text preview takes the key for
    // itself while it has a selection.
    m_copyShortcut = new QShortcut(QKeySequence::Copy, this);
    m_copyShortcut->setContext(Qt::WindowShortcut);
    // animateClick() shows the button being pressed and then emits clicked, so the key ends in the
    // same copyToClipboard() connection as the mouse.
    connect(m_copyShortcut, &QShortcut::activated, this, [this] {
        if (m_copyButton->isEnabled())
            m_copyButton->animateClick();
    });
    controls->addWidget(m_copyButton);
    controls->addStretch(1);

    auto *saveGroup = new QHBoxLayout;
    saveGroup->setSpacing(8);
    m_saveTxtButton = new QPushButton(icons::symbol(u"arrow.down.doc"_s), QString(), this);
    m_saveTxtButton->setObjectName(u"saveTxtButton"_s);
    m_saveCsvButton = new QPushButton(icons::symbol(u"tablecells.badge.ellipsis"_s), QString(), this);
    m_saveCsvButton->setObjectName(u"saveCsvButton"_s);
    for (QPushButton *button : {m_saveTxtButton, m_saveCsvButton}) {
        button->setAutoDefault(false);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        saveGroup->addWidget(button);
    }

    m_moreButton = new QToolButton(this);
    m_moreButton->setObjectName(u"moreButton"_s);
    m_moreButton->setIcon(icons::symbol(u"ellipsis.circle"_s));
    m_moreButton->setIconSize(QSize(18, 18));
    m_moreButton->setAutoRaise(true);
    // The button has no action of its own, so a press opens the menu at once.
    m_moreButton->setPopupMode(QToolButton::InstantPopup);
    m_moreButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_moreButton->setStyleSheet(u"QToolButton { border: 2px solid transparent; padding: 0px; }"
                                u" QToolButton::menu-indicator { image: none; width: 0px; }"_s);
    // QToolButton::setMenu() does not take ownership, so the button is made the menu's parent to
    // have it deleted along with it.
    auto *menu = new QMenu(m_moreButton);
    menu->setObjectName(u"moreMenu"_s);
    m_saveAsTxt = menu->addAction(QString());
    m_saveAsTxt->setObjectName(u"saveAsTxtAction"_s);
    m_saveAsCsv = menu->addAction(QString());
    m_saveAsCsv->setObjectName(u"saveAsCsvAction"_s);
    // The formats that keep the folder's shape, each saved like quarvo-list
    // writes it: tree, JSON, Markdown, HTML, in that order.
    const struct
    {
        ExportFormat format;
        QString objectName;
    } shaped[] = {
        {ExportFormat::tree, u"saveAsTreeAction"_s},
        {ExportFormat::json, u"saveAsJsonAction"_s},
        {ExportFormat::markdown, u"saveAsMarkdownAction"_s},
        {ExportFormat::html, u"saveAsHtmlAction"_s},
    };
    menu->addSeparator();
    for (const auto &entry : shaped) {
        QAction *action = menu->addAction(QString());
        action->setObjectName(entry.objectName);
        // Copied out so that the lambda holds its own value: `shaped` is a local array and is gone
        // long before the action is triggered.
        const ExportFormat format = entry.format;
        connect(action, &QAction::triggered, this, [this, format] { m_state->saveAs(format); });
        // The position in this list is what ties an action to its text in retranslate(), so both
        // orders must match.
        m_saveAsShaped << action;
    }
    // Kept as a member because addSaveAction() inserts in front of it.
    m_afterSaves = menu->addSeparator();
    // A listing saved as JSON held against the folder now.
    m_compare = menu->addAction(QString());
    m_compare->setObjectName(u"compareAction"_s);
    connect(m_compare, &QAction::triggered, this, [this] { m_state->compareWithSavedListing(); });
    menu->addSeparator();
    QAction *openDownloads = menu->addAction(QString());
    m_openDownloads = openDownloads;
    openDownloads->setObjectName(u"openDownloadsAction"_s);
    m_moreButton->setMenu(menu);
    saveGroup->addWidget(m_moreButton);
    controls->addLayout(saveGroup);
    column->addLayout(controls);

    // The feedback is read again at the click, not remembered from the last refresh(), so the file
    // revealed is the one AppState holds now.
    connect(m_revealButton, &QPushButton::clicked, this, [this] {
        const auto feedback = m_state->exportFeedback();
        if (feedback && feedback->fileURL)
            m_state->revealInFinder(*feedback->fileURL);
    });
    connect(dismiss, &QToolButton::clicked, this, [this] { m_state->setErrorMessage(std::nullopt); });
    connect(m_copyButton, &QPushButton::clicked, this, [this] { m_state->copyToClipboard(); });
    connect(m_saveTxtButton, &QPushButton::clicked, this, [this] { m_state->exportToDownloads(ExportFormat::txt); });
    connect(m_saveCsvButton, &QPushButton::clicked, this, [this] { m_state->exportToDownloads(ExportFormat::csv); });
    connect(m_saveAsTxt, &QAction::triggered, this, [this] { m_state->saveAs(ExportFormat::txt); });
    connect(m_saveAsCsv, &QAction::triggered, this, [this] { m_state->saveAs(ExportFormat::csv); });
    connect(openDownloads, &QAction::triggered, this, &ExportBarView::openDownloadsFolder);
    connect(m_state, &AppState::feedbackChanged, this, &ExportBarView::refresh);
    connect(m_state, &AppState::scanChanged, this, &ExportBarView::refresh);
    // Message texts come from AppState in its language, so they are fetched anew here; the tr()
    // texts are renewed through changeEvent().
    connect(m_state, &AppState::languageChanged, this, &ExportBarView::refresh);
    // A changed listing affects only what can be pressed, so the banners are left alone and
    // nothing is announced again.
    connect(m_state, &AppState::listingChanged, this, &ExportBarView::refreshEnabled);

    // Must stay last: it writes to nearly every widget and action created above without checking
    // for null.
    retranslate();
}

// Each action goes directly before the separator, so several keep their call order: adding A and
// then B gives HTML, A, B, separator. The menu does not take ownership, and refreshEnabled() does
// not touch these actions.
void ExportBarView::addSaveAction(QAction *action)
{
    m_moreButton->menu()->insertAction(m_afterSaves, action);
}

// Hidden and disabled buttons are listed too. Qt passes over them when Tab is pressed, so the
// chain need not be rebuilt as banners come and go. The incomplete banner has no button and so no
// entry.
QList<QWidget *> ExportBarView::tabChain() const
{
    return {m_revealButton, m_dismissError, m_showList, m_dismissUnreadable,
            m_copyButton,   m_saveTxtButton, m_saveCsvButton, m_moreButton};
}

// Qt sends LanguageChange when a translator is installed or removed. The base class still gets the
// event afterwards.
void ExportBarView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ExportBarView::retranslate()
{
#ifdef Q_OS_MACOS
    m_revealButton->setText(tr("Show in Finder"));
#else
    m_revealButton->setText(tr("Show in File Manager"));
#endif
    m_dismissError->setAccessibleName(tr("Dismiss error"));
    m_dismissError->setToolTip(tr("Dismiss error"));
    m_showList->setText(tr("Show list"));
    m_dismissUnreadable->setAccessibleName(tr("Dismiss notice"));
    m_dismissUnreadable->setToolTip(tr("Dismiss notice"));
    m_saveTxtButton->setText(tr("Save .TXT"));
    m_saveTxtButton->setToolTip(tr("Save list to ~/Downloads"));
    m_saveCsvButton->setText(tr("Save .CSV"));
    m_saveCsvButton->setToolTip(tr("Save CSV table to ~/Downloads"));
    m_moreButton->setAccessibleName(tr("More"));
    m_saveAsTxt->setText(tr("Save As .TXT..."));
    m_saveAsCsv->setText(tr("Save As .CSV..."));
    // Same order as m_saveAsShaped: index 0 is tree, 3 is HTML. The loop runs to the size of that
    // list, so a format added in the constructor needs its text here as well, or the loop would
    // read past this array.
    const QString shaped[] = {tr("Save As Tree (.txt)..."), tr("Save As JSON..."), tr("Save As Markdown..."),
                              tr("Save As HTML Page...")};
    for (qsizetype i = 0; i < m_saveAsShaped.size(); ++i)
        m_saveAsShaped[i]->setText(shaped[i]);
    m_compare->setText(tr("Compare with Saved Listing..."));
    m_openDownloads->setText(tr("Open Downloads Folder"));
    // The Copy label and the notices depend on the language too, but also on the state, so
    // refresh() sets them.
    refresh();
}

// Safe to repeat, as everything is derived from AppState's present values. A banner's text is
// written only while its notice exists; a hidden banner may keep its old text until then.
void ExportBarView::refresh()
{
    const auto feedback = m_state->exportFeedback();
    style::setShown(m_exportBanner, feedback.has_value());
    if (feedback)
        m_exportText->setText(feedback->message);
    style::setShown(m_revealButton, feedback && feedback->fileURL);

    const auto error = m_state->errorMessage();
    style::setShown(m_errorBanner, error.has_value());
    if (error)
        m_errorText->setText(*error);

    // While a new scan runs the notice about the stopped one is held back, even if the listing
    // still counts as incomplete.
    style::setShown(m_incompleteBanner, m_state->isListingIncomplete() && !m_state->isScanning());
    const bool unreadable = m_state->isUnreadableNoticeShown();
    style::setShown(m_unreadableBanner, unreadable);
    if (unreadable)
        m_unreadableText->setText(m_state->unreadableNotice());
    // isHidden() reports the banner's own flag. isVisible() would also be false while the window
    // has not been shown yet, and the text would then stay unset.
    if (!m_incompleteBanner->isHidden())
        m_incompleteText->setText(messages::scanStopped(m_state->language()));
    // A screen reader says each notice as it appears.
    accessibility::announce(m_exportBanner, m_exportText->text());
    accessibility::announce(m_errorBanner, m_errorText->text());
    accessibility::announce(m_incompleteBanner, m_incompleteText->text());
    accessibility::announce(m_unreadableBanner, m_unreadableText->text());

    const auto copied = m_state->copyFeedback();
    updateCopyLook(copied.has_value());
    // The feedback text takes the place of the label for as long as AppState holds it; the
    // refresh() after it is cleared brings "Copy" back.
    const QString copyText = copied ? *copied : tr("Copy");
    if (m_copyButton->text() != copyText)
        m_copyButton->setText(copyText);

    // While a scan runs nothing goes out, whatever is still held.
    refreshEnabled();
}

// Both conditions are needed: an empty listing disables the exports even when canExport() is true.
// Compare and Open Downloads Folder are left out because they do not need a listing to be held.
void ExportBarView::refreshEnabled()
{
    const bool hasItems = m_state->canExport() && !m_state->listing().isEmpty();
    style::setEnabledIfChanged(m_copyButton, hasItems);
    // The shortcut is switched along with the button, so that it does not claim the copy key when
    // there is nothing to copy.
    if (m_copyShortcut->isEnabled() != hasItems)
        m_copyShortcut->setEnabled(hasItems);
    style::setEnabledIfChanged(m_saveTxtButton, hasItems);
    style::setEnabledIfChanged(m_saveCsvButton, hasItems);
    m_saveAsTxt->setEnabled(hasItems);
    m_saveAsCsv->setEnabled(hasItems);
    // as_const keeps the range loop from detaching the QList, which would copy it if it were
    // shared.
    for (QAction *action : std::as_const(m_saveAsShaped))
        action->setEnabled(hasItems);
}

void ExportBarView::updateCopyLook(bool feedback)
{
    // The member starts at -1, which equals neither 0 nor 1, so the first call always draws. Later
    // calls with the same value return early and spare the button a new icon and style sheet on
    // each refresh().
    if (m_copyFeedbackShown == int(feedback))
        return;
    m_copyFeedbackShown = int(feedback);
    m_copyButton->setIcon(icons::symbol(feedback ? u"checkmark"_s : u"doc.on.doc"_s, QColor(Qt::white)));
    m_copyButton->setStyleSheet(style::prominentStyleSheet(feedback ? style::green() : style::accent()));
    m_copyButton->setProperty("feedback", feedback);
}

void ExportBarView::openDownloadsFolder()
{
    // The same folder the Save buttons write into; nothing when there is none.
    if (const auto folder = m_state->services().downloadsFolder())
        QDesktopServices::openUrl(FolderPath::fromText(*folder).toUrl());
}

void ExportBarView::showUnreadableList()
{
    // Modeless: the window stays usable while the list is open.
    auto *dialog = new QDialog(window());
    dialog->setObjectName(u"unreadableDialog"_s);
    // No pointer to the dialog is kept, so it deletes itself on closing. Each click makes a new
    // one, and several can be open at once, each with the report as it was when opened.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(m_state->unreadableNotice());
    auto *column = new QVBoxLayout(dialog);
    auto *list = new QPlainTextEdit(dialog);
    list->setObjectName(u"unreadableList"_s);
    list->setReadOnly(true);
    // Long lines scroll sideways instead of wrapping, so each line of the report stays one line on
    // screen.
    list->setLineWrapMode(QPlainTextEdit::NoWrap);
    list->setFont(style::monospace(12));
    list->setPlainText(m_state->unreadableReport());
    column->addWidget(list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // ActionRole leaves the dialog open after a click, unlike the Close button, which emits
    // rejected.
    QPushButton *copy = buttons->addButton(tr("Copy"), QDialogButtonBox::ActionRole);
    copy->setObjectName(u"copyUnreadableButton"_s);
    // Copying goes through AppState and not through the text in this dialog.
    connect(copy, &QPushButton::clicked, m_state, &AppState::copyUnreadableReport);
    buttons->button(QDialogButtonBox::Close)->setText(tr("Close"));
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    column->addWidget(buttons);
    dialog->resize(640, 320);
    // show() returns at once, unlike exec(), which is why the dialog has to live on the heap.
    dialog->show();
}
