#include "PreviewAreaView.h"

#include "AppState.h"
#include "Divider.h"
#include "FocusRing.h"
#include "FrameOverlay.h"
#include "Formatting.h"
#include "Icons.h"
#include "ItemTableModel.h"
#include "ItemTreeModel.h"
#include "ListingTextLines.h"
#include "SegmentedControl.h"
#include "SelectableTextView.h"
#include "SingleLineLabel.h"
#include "Spinner.h"
#include "Style.h"
#include "Text.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QItemSelectionModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <array>
#include <climits>
#include <span>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal panelRadius = 8;

QLabel *iconLabel(const QString &symbol, const QColor &tint, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(icons::symbol(symbol, tint).pixmap(QSize(size, size), parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    label->setProperty("symbol", symbol);
    return label;
}

// The table and the tree show, they do not pick: no cell is selected, but
// the row the keys move (the current one) is marked across the whole row
// while the view has the focus, so the keyboard user sees where it is.
class ListingDelegate : public QStyledItemDelegate
{
public:
    explicit ListingDelegate(QAbstractItemView *view)
        : QStyledItemDelegate(view), m_view(view), m_viewport(view->viewport())
    {
        view->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The view itself, never an editor (there are none): the delegate's
        // own filter would take its Tab and focus events for an editor's.
        if (watched == m_view) {
            // Through its own pointer: a view that loses the focus as it is
            // destroyed is no longer a scroll area then.
            if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && m_viewport)
                m_viewport->update();
            return false;
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QModelIndex current = m_view->currentIndex();
        if (m_view->hasFocus() && current.isValid() && current.row() == index.row()
            && current.parent() == index.parent())
            painter->fillRect(option.rect, style::withAlpha(style::accent(), 0.22));
        QStyledItemDelegate::paint(painter, option, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
        // A path keeps its start and its end; the other columns their start.
        option->textElideMode = index.column() == ItemTableModel::NameColumn ? Qt::ElideMiddle : Qt::ElideRight;
    }

private:
    QAbstractItemView *m_view;
    QPointer<QWidget> m_viewport;
};

struct ColumnWidth
{
    int minimum;
    int ideal;
};

// The last of each is the Status column, there only while comparing.
constexpr std::array<ColumnWidth, ItemTableModel::ColumnCount + 1> columnWidths{{
    {220, 300}, // Name
    {60, 80},   // Type
    {60, 80},   // Ext
    {80, 100},  // Size
    {110, 130}, // Modified
    {90, 110},  // Status
}};

constexpr std::array<ColumnWidth, ItemTreeModel::ColumnCount + 1> treeColumnWidths{{
    {220, 300}, // Name
    {80, 100},  // Size
    {60, 80},   // Items
    {110, 130}, // Modified
    {110, 170}, // Status
}};

// The short columns get what the widest of their usual texts needs
// (`widest`, per column, in the language shown), never less than their
// ideal: measuring a million rows is not an option, and a cut date is
// useless. The first column takes what the others leave.
void sizeColumns(QAbstractItemView *view, QHeaderView *columns, std::span<const ColumnWidth> widths)
{
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setSectionsClickable(false);
    columns->setSortIndicatorShown(false);
    columns->setHighlightSections(false);
    columns->setStretchLastSection(false);
    int smallest = widths.front().minimum;
    for (const ColumnWidth &w : widths)
        smallest = qMin(smallest, w.minimum);
    columns->setMinimumSectionSize(smallest);
    for (int c = 0; c < int(widths.size()); ++c) {
        columns->setSectionResizeMode(c, QHeaderView::Interactive);
        columns->resizeSection(c, widths[std::size_t(c)].ideal);
    }
    columns->setSectionResizeMode(0, QHeaderView::Stretch);
    QObject::connect(columns, &QHeaderView::sectionResized, view, [columns, widths](int section, int, int size) {
        if (section >= 0 && section < int(widths.size()) && size < widths[std::size_t(section)].minimum
            && columns->sectionResizeMode(section) == QHeaderView::Interactive)
            columns->resizeSection(section, widths[std::size_t(section)].minimum);
    });
}

// Widens the short columns to their texts, as made and again when the
// language changes; a column the user made wider stays so.
void fitColumns(QAbstractItemView *view, QHeaderView *columns, std::span<const QStringList> widest)
{
    const QFontMetrics cellMetrics(view->font());
    const QFontMetrics headMetrics(columns->font());
    const int padding = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 12;
    for (int c = 1; c < int(widest.size()) && c < columns->count(); ++c) {
        int needed = headMetrics.horizontalAdvance(view->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        for (const QString &text : widest[std::size_t(c)])
            needed = qMax(needed, cellMetrics.horizontalAdvance(text));
        if (columns->sectionSize(c) < needed + padding)
            columns->resizeSection(c, needed + padding);
    }
}

QStringList statusTexts()
{
    QStringList texts;
    for (const comparison::Status status : {comparison::Status::added, comparison::Status::removed,
                                           comparison::Status::changed, comparison::Status::moved})
        texts.append(ItemTableModel::statusText(status));
    return texts;
}

// The table and the tree show, they do not edit or pick. Tab leaves them
// for the next control, as everywhere else; the arrows move the current row.
void setUpListingView(QAbstractItemView *view)
{
    view->setItemDelegate(new ListingDelegate(view));
    view->setTabKeyNavigation(false);
    // Whole rows repaint when the current one moves or the focus comes and goes.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view->viewport(),
                     qOverload<>(&QWidget::update));
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setAlternatingRowColors(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setIconSize(QSize(14, 14));
    if (auto *table = qobject_cast<QTableView *>(view))
        table->setWordWrap(false);
    else if (auto *tree = qobject_cast<QTreeView *>(view))
        tree->setWordWrap(false);
}

// Every row is one line high, so the views never measure rows.
int rowHeight(const QWidget *view)
{
    return qMax(QFontMetrics(style::monospace(12)).height(), view->fontMetrics().height()) + 6;
}

// A date with two-digit day and hour in this locale, a size in the longest
// unit word.
QString widestDate()
{
    return formatting::shortDateTime(QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)));
}
QString widestSize()
{
    return formatting::byteCount(999'999'999'999) + u"9"_s;
}

} // namespace

void PreviewAreaView::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    const int air = compact ? 4 : 9;
    m_header->layout()->setContentsMargins(14, air, 14, air);
    m_compareRow->setContentsMargins(14, compact ? 3 : 6, 14, compact ? 3 : 6);
}

PreviewAreaView::PreviewAreaView(AppState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(u"previewArea"_s);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // ---- header ----
    m_header = new QWidget(this);
    m_header->setObjectName(u"previewHeader"_s);
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(14, 9, 14, 9);
    header->setSpacing(14);

    auto *counts = new QHBoxLayout;
    counts->setSpacing(8);
    const QFont sub = style::subheadline();
    const int countIcon = QFontMetrics(sub).height();
    auto addIconText = [&](const QString &symbol, const QColor &color, const QString &objectName) {
        auto *group = new QHBoxLayout;
        group->setSpacing(4);
        group->addWidget(iconLabel(symbol, color, countIcon, m_header));
        auto *label = new QLabel(m_header);
        label->setObjectName(objectName);
        label->setFont(sub);
        style::setTextColor(label, color);
        group->addWidget(label);
        counts->addLayout(group);
        return label;
    };
    m_folderCount = addIconText(u"folder.fill"_s, style::blue(), u"folderCountLabel"_s);
    auto *bullet = new QLabel(u"\u2022"_s, m_header);
    style::setTextColor(bullet, style::secondaryText());
    counts->addWidget(bullet);
    m_fileCount = addIconText(u"doc.fill"_s, style::green(), u"fileCountLabel"_s);
    m_totalCount = new QLabel(m_header);
    m_totalCount->setObjectName(u"totalCountLabel"_s);
    m_totalCount->setFont(style::caption());
    style::setTextColor(m_totalCount, style::secondaryText());
    counts->addWidget(m_totalCount);
    header->addLayout(counts);
    header->addStretch(1);

    auto *searchBox = new RoundedPanel(m_header);
    searchBox->setObjectName(u"searchBox"_s);
    searchBox->setRadius(6);
    searchBox->setFill(style::textBackground());
    searchBox->setOutline(style::separator(), 1.0);
    auto *search = new QHBoxLayout(searchBox);
    search->setContentsMargins(8, 4, 8, 4);
    search->setSpacing(6);
    const int captionIcon = QFontMetrics(style::caption()).height();
    search->addWidget(iconLabel(u"magnifyingglass"_s, style::secondaryText(), captionIcon, searchBox));
    m_search = new QLineEdit(searchBox);
    m_search->setObjectName(u"searchField"_s);
    m_search->setFrame(false);
    m_search->setFont(style::system(12));
    m_search->setAcceptDrops(false);
    m_search->setProperty(FocusRing::ringAroundProperty, QVariant::fromValue<QObject *>(searchBox));
    {
        QPalette pal = m_search->palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        m_search->setPalette(pal);
    }
    search->addWidget(m_search);
    m_searchClear = new QToolButton(searchBox);
    m_searchClear->setObjectName(u"searchClearButton"_s);
    m_searchClear->setIcon(icons::symbol(u"xmark.circle.fill"_s, style::secondaryText()));
    m_searchClear->setIconSize(QSize(captionIcon, captionIcon));
    m_searchClear->setAutoRaise(true);
    m_searchClear->setFocusPolicy(Qt::NoFocus);
    m_searchClear->setStyleSheet(u"QToolButton { border: none; padding: 0px; background: transparent; }"_s);
    search->addWidget(m_searchClear);
    header->addWidget(searchBox);

    m_mode = new SegmentedControl(m_header);
    m_mode->setObjectName(u"previewModeControl"_s);
    m_mode->setSegments(modeTitles());
    header->addWidget(m_mode);
    column->addWidget(m_header);

    column->addWidget(new Divider(this));

    // ---- comparison bar ----
    m_compareBar = new QWidget(this);
    m_compareBar->setObjectName(u"comparisonBar"_s);
    auto *compareColumn = new QVBoxLayout(m_compareBar);
    compareColumn->setContentsMargins(0, 0, 0, 0);
    compareColumn->setSpacing(0);
    auto *compareRow = new QHBoxLayout;
    m_compareRow = compareRow;
    compareRow->setContentsMargins(14, 6, 14, 6);
    compareRow->setSpacing(10);
    m_compareTitle = new SingleLineLabel(m_compareBar);
    m_compareTitle->setObjectName(u"comparisonTitle"_s);
    m_compareTitle->setFont(sub);
    m_compareTitle->setElideMode(Qt::ElideMiddle);
    m_compareTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    compareRow->addWidget(m_compareTitle, 1);
    const QColor countColors[4] = {style::green(), ItemTableModel::statusColor(comparison::Status::removed),
                                   style::orange(), style::blue()};
    const QString countNames[4] = {u"addedCount"_s, u"removedCount"_s, u"changedCount"_s, u"movedCount"_s};
    for (int i = 0; i < 4; ++i) {
        m_compareCounts[i] = new QLabel(m_compareBar);
        m_compareCounts[i]->setObjectName(countNames[i]);
        m_compareCounts[i]->setFont(sub);
        style::setTextColor(m_compareCounts[i], countColors[i]);
        compareRow->addWidget(m_compareCounts[i]);
    }
    m_changesOnly = new QCheckBox(m_compareBar);
    m_changesOnly->setObjectName(u"changesOnlyCheck"_s);
    compareRow->addWidget(m_changesOnly);
    m_endComparison = new QPushButton(m_compareBar);
    m_endComparison->setObjectName(u"endComparisonButton"_s);
    m_endComparison->setAutoDefault(false);
    compareRow->addWidget(m_endComparison);
    compareColumn->addLayout(compareRow);
    m_compareNotice = new QLabel(m_compareBar);
    m_compareNotice->setObjectName(u"comparisonNotice"_s);
    m_compareNotice->setFont(style::caption());
    m_compareNotice->setWordWrap(true);
    m_compareNotice->setContentsMargins(14, 0, 14, 6);
    style::setTextColor(m_compareNotice, style::orange());
    compareColumn->addWidget(m_compareNotice);
    compareColumn->addWidget(new Divider(m_compareBar));
    m_compareBar->hide();
    column->addWidget(m_compareBar);
    connect(m_changesOnly, &QCheckBox::toggled, this, [this](bool on) { m_state->setShowsChangesOnly(on); });
    connect(m_endComparison, &QPushButton::clicked, m_state, &AppState::endComparison);

    // ---- content ----
    auto *content = new QWidget(this);
    content->setObjectName(u"previewContent"_s);
    m_contentLayout = new QVBoxLayout(content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    // However short the window, eight lines of the listing stay in sight.
    content->setMinimumHeight(8 * QFontMetrics(style::monospace(12)).lineSpacing() + 2 * SelectableTextView::inset);
    column->addWidget(content, 1);

    m_overlay = new FrameOverlay(panelRadius, this);
    m_overlay->setGeometry(rect());
    m_overlay->raise();

    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { m_state->setSearchQuery(text); });
    connect(m_searchClear, &QToolButton::clicked, this, &PreviewAreaView::clearSearch);
    connect(m_mode, &SegmentedControl::activated, this, [this](int index) {
        const QList<PreviewMode> cases = allCases<PreviewMode>();
        if (index >= 0 && index < cases.size())
            setPreviewMode(cases.at(index));
    });

    // The search text and the content follow the options, the scan and the
    // folder; the rows follow the shown listing.
    connect(state, &AppState::optionsChanged, this, &PreviewAreaView::refresh);
    connect(state, &AppState::scanChanged, this, &PreviewAreaView::refresh);
    connect(state, &AppState::folderChanged, this, &PreviewAreaView::refresh);
    connect(state, &AppState::listingChanged, this, &PreviewAreaView::refreshListing);
    connect(state, &AppState::comparisonChanged, this, &PreviewAreaView::refreshComparison);
    connect(state, &AppState::optionsChanged, this, &PreviewAreaView::refreshComparison);
    m_search->setText(state->searchQuery());
    connect(state, &AppState::scanProgressChanged, this, &PreviewAreaView::refreshProgress);
    retranslate();
}

QList<QWidget *> PreviewAreaView::tabChain() const
{
    QList<QWidget *> chain{m_search, m_mode};
    if (m_state->isComparing())
        chain << m_changesOnly << m_endComparison;
    if (m_contentWidget) {
        if (m_contentWidget->focusPolicy() & Qt::TabFocus)
            chain.append(m_contentWidget);
        for (QWidget *child : m_contentWidget->findChildren<QWidget *>()) {
            if ((child->focusPolicy() & Qt::TabFocus) && !child->focusProxy())
                chain.append(child);
        }
    }
    return chain;
}

QStringList PreviewAreaView::modeTitles()
{
    QStringList titles;
    for (PreviewMode mode : allCases<PreviewMode>())
        titles.append(title(mode));
    return titles;
}

void PreviewAreaView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void PreviewAreaView::retranslate()
{
    m_search->setPlaceholderText(tr("Filter results..."));
    m_search->setAccessibleName(tr("Filter results"));
    // 150 wide, unless the placeholder needs more (the Russian one does).
    m_search->setFixedWidth(qMax(150, QFontMetrics(m_search->font()).horizontalAdvance(m_search->placeholderText())
                                          + 2 * m_search->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8));
    m_searchClear->setAccessibleName(tr("Clear filter"));
    m_searchClear->setToolTip(tr("Clear filter"));
    m_mode->retitle(modeTitles());
    m_mode->setAccessibleName(tr("Preview"));
    // 140 wide, unless the titles need more.
    m_mode->setFixedWidth(qMax(140, m_mode->sizeHint().width()));
    m_changesOnly->setText(tr("Changes only"));
    m_changesOnly->setAccessibleName(tr("Changes only"));
    m_changesOnly->setToolTip(tr("Only what was added, removed, changed or moved since the listing was saved"));
    m_endComparison->setText(tr("End Comparison"));
    m_endComparison->setAccessibleName(tr("End Comparison"));
    retranslateContent();
    refresh();
    refreshComparison();
}

void PreviewAreaView::retranslateContent()
{
    // The page shown keeps its widgets (a focused Stop button stays
    // focused); only its words change.
    switch (m_content) {
    case Content::none:
        break;
    case Content::scanning:
        m_pageTitle->setText(tr("Scanning directory..."));
        m_stopButton->setText(tr("Stop"));
        m_stopButton->setToolTip(tr("Stop scanning (Esc); what was found so far stays listed"));
        refreshProgress();
        break;
    case Content::noFolder:
        m_pageTitle->setText(tr("Drop a folder here or enter path above"));
        m_pageSubtitle->setText(tr("Contents will appear here automatically"));
        break;
    case Content::scanFailed:
        m_pageTitle->setText(tr("The folder could not be read"));
        m_pageSubtitle->setText(m_state->scanFailureReason().value_or(QString()));
        break;
    case Content::noMatch:
        m_pageTitle->setText(tr("No items matching selected filters"));
        m_pageSubtitle->setText(tr("Check visibility, item type, or exclusion settings"));
        break;
    case Content::noChanges:
        m_pageTitle->setText(tr("No differences"));
        m_pageSubtitle->setText(tr("The folder holds what the saved listing holds"));
        break;
    case Content::text:
        m_textView->setContextMenuTexts(tr("Copy"), tr("Select All"));
        m_textView->setAccessibleName(tr("Listing"));
        break;
    case Content::table:
        m_model->retranslate();
        m_table->setAccessibleName(tr("Listing"));
        fitTableColumns();
        break;
    case Content::tree:
        m_treeModel->retranslate();
        m_tree->setAccessibleName(tr("Listing by folder"));
        fitTreeColumns();
        break;
    }
}

bool PreviewAreaView::eventFilter(QObject *watched, QEvent *event)
{
    // Esc in a search field with text clears it, before any window key
    // (stopping a scan) gets it.
    if (watched == m_search && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !m_search->text().isEmpty()) {
            if (event->type() == QEvent::KeyPress)
                clearSearch();
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PreviewAreaView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), panelRadius, panelRadius);
    p.fillPath(card, style::textBackground());
    p.setClipPath(card);
    p.fillRect(m_header->geometry(), style::windowBackground());
}

void PreviewAreaView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_overlay->setGeometry(rect());
    m_overlay->raise();
}

PreviewAreaView::Content PreviewAreaView::wantedContent() const
{
    if (m_state->isScanning())
        return Content::scanning;
    if (!m_state->currentFolder())
        return Content::noFolder;
    if (m_state->scanFailed())
        return Content::scanFailed;
    if (m_state->listing().isEmpty())
        return m_state->showsChangesOnly() && m_state->comparisonMarks() ? Content::noChanges : Content::noMatch;
    switch (m_previewMode) {
    case PreviewMode::text: return Content::text;
    case PreviewMode::table: return Content::table;
    case PreviewMode::tree: return Content::tree;
    }
    return Content::text;
}

void PreviewAreaView::setPreviewMode(PreviewMode mode)
{
    if (m_previewMode == mode)
        return;
    m_previewMode = mode;
    refresh();
}

void PreviewAreaView::clearSearch()
{
    m_search->clear();
    m_state->setSearchQuery(QString());
}

void PreviewAreaView::refresh()
{
    // The field is where the query comes from; it follows the state only
    // when someone else set another one.
    const QString query = m_state->searchQuery();
    if (m_search->text() != query)
        m_search->setText(query);
    style::setShown(m_searchClear, !query.isEmpty());

    const int modeIndex = int(allCases<PreviewMode>().indexOf(m_previewMode));
    if (m_mode->currentIndex() != modeIndex)
        m_mode->setCurrentIndex(modeIndex);

    // The listing's own changes come with listingChanged(); here only what
    // the properties decide: the counts' scanning dash and which content.
    refreshCounts();
    if (wantedContent() != m_content)
        refreshListing();
}

void PreviewAreaView::refreshCounts()
{
    // While a scan runs the listing still held is the previous folder's,
    // and the drop box already names the new one: no counts until it is in.
    const bool scanning = m_state->isScanning();
    auto count = [scanning](qsizetype n) { return scanning ? u"\u2014"_s : QString::number(n); };
    // The same word after every number.
    style::setTextIfChanged(m_folderCount, tr("%1 folders").arg(count(m_state->folderCount())));
    style::setTextIfChanged(m_fileCount, tr("%1 files").arg(count(m_state->fileCount())));
    style::setTextIfChanged(m_totalCount, tr("(Total: %1)").arg(count(m_state->totalCount())));
}

void PreviewAreaView::refreshListing()
{
    refreshCounts();

    // Both read the shown listing itself; neither has its text made.
    showContent(wantedContent());
    // How the rows are written is the shown listing's, which a large one
    // keeps until the listing for newer options is ready.
    const ListingSnapshot &shown = m_state->snapshot();
    const ListingOptions &options = shown.options();
    // A comparison's rows are records of its own scan: the marks come with
    // them, and the text is its differences.
    const std::shared_ptr<const ComparedMarks> marks = m_state->comparisonMarks();
    const bool compared = marks && shown.sharedScan() == marks->compared().merged();
    if (m_content == Content::text) {
        if (compared)
            m_textView->setLines(std::make_shared<ComparisonTextLines>(marks, m_state->language()));
        else
            m_textView->setLines(std::make_shared<ListingTextLines>(shown));
    } else if (m_content == Content::table) {
        m_model->setComparison(compared ? marks : nullptr);
        m_model->setContents(shown.view(), options.pathMode, options.extensionMode);
    } else if (m_content == Content::tree) {
        m_treeModel->setComparison(compared ? marks : nullptr);
        refreshTree();
    }
}

void PreviewAreaView::showContent(Content content)
{
    if (content == m_content)
        return;
    const bool hadFocus = m_contentWidget && m_contentWidget->isAncestorOf(QApplication::focusWidget());
    QWidget *next = nullptr;
    switch (content) {
    case Content::none:
        break;
    case Content::scanning:
        next = makeScanning();
        break;
    case Content::noFolder:
        next = makeMessage(u"noFolderState"_s, u"folder.badge.plus"_s, 48);
        break;
    case Content::scanFailed:
        next = makeMessage(u"scanFailedState"_s, u"exclamationmark.triangle"_s, 42);
        break;
    case Content::noMatch:
        next = makeMessage(u"noMatchState"_s, u"line.3.horizontal.decrease.circle"_s, 42);
        break;
    case Content::noChanges:
        next = makeMessage(u"noChangesState"_s, u"checkmark.circle.fill"_s, 42);
        break;
    case Content::text:
        next = makeTextPreview();
        break;
    case Content::table:
        next = makeTable();
        break;
    case Content::tree:
        next = makeTree();
        break;
    }

    // The old content goes at once: a text view or table left behind would
    // keep its copy of the listing alive.
    if (m_contentWidget) {
        // Out of the tree now, deleted once the current event is done (the
        // change may come from a handler further up the stack).
        m_contentWidget->hide();
        m_contentLayout->removeWidget(m_contentWidget);
        m_contentWidget->setParent(nullptr);
        m_contentWidget->deleteLater();
    }
    if (content != Content::text)
        m_textView = nullptr;
    if (content != Content::scanning) {
        m_progressCount = nullptr;
        m_progressFolder = nullptr;
        m_stopButton = nullptr;
    }
    if (content != Content::scanning && content != Content::noFolder && content != Content::scanFailed
        && content != Content::noMatch && content != Content::noChanges) {
        m_pageTitle = nullptr;
        m_pageSubtitle = nullptr;
    }
    if (content != Content::table) {
        m_table = nullptr;
        m_model = nullptr;
    }
    if (content != Content::tree) {
        m_tree = nullptr;
        m_treeModel = nullptr;
    }
    m_contentWidget = next;
    m_content = content;
    retranslateContent();
    if (next) {
        m_contentLayout->addWidget(next);
        next->show();
        Q_EMIT tabChainChanged();
        // The keys stay in the content area: on its new view, on Stop while
        // a scan runs, or on the mode switch above a message.
        if (hadFocus) {
            const QList<QWidget *> chain = tabChain();
            const qsizetype first = m_state->isComparing() ? 4 : 2; // the content's first control
            QWidget *focusable = chain.size() > first ? chain.at(first) : m_mode;
            focusable->setFocus(Qt::OtherFocusReason);
        }
    }
}

QWidget *PreviewAreaView::makeMessage(const QString &objectName, const QString &symbol, int iconSize)
{
    auto *page = new QWidget;
    page->setObjectName(objectName);
    auto *col = new QVBoxLayout(page);
    col->setSpacing(12);
    col->addStretch(1);
    QLabel *icon = iconLabel(symbol, style::withAlpha(style::secondaryText(), 0.6), iconSize, page);
    icon->setObjectName(objectName + u"Icon"_s);
    col->addWidget(icon, 0, Qt::AlignHCenter);
    auto *titleLabel = new QLabel(page);
    m_pageTitle = titleLabel;
    titleLabel->setObjectName(objectName + u"Title"_s);
    titleLabel->setFont(style::headline());
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    style::setTextColor(titleLabel, style::secondaryText());
    col->addWidget(titleLabel);
    auto *subtitleLabel = new QLabel(page);
    m_pageSubtitle = subtitleLabel;
    subtitleLabel->setObjectName(objectName + u"Subtitle"_s);
    subtitleLabel->setFont(style::subheadline());
    subtitleLabel->setAlignment(Qt::AlignCenter);
    subtitleLabel->setWordWrap(true);
    style::setTextColor(subtitleLabel, style::withAlpha(style::secondaryText(), 0.8));
    col->addWidget(subtitleLabel);
    col->addStretch(1);
    return page;
}

QWidget *PreviewAreaView::makeScanning()
{
    auto *page = new QWidget;
    page->setObjectName(u"scanningState"_s);
    auto *col = new QVBoxLayout(page);
    col->setSpacing(12);
    col->addStretch(1);
    // The platform's default spinner is 32 pixels; this one is 1.2 times that.
    auto *spinner = new Spinner(38, page);
    spinner->setObjectName(u"scanningSpinner"_s);
    col->addWidget(spinner, 0, Qt::AlignHCenter);
    auto *label = new QLabel(page);
    m_pageTitle = label;
    m_pageSubtitle = nullptr;
    label->setObjectName(u"scanningStateTitle"_s);
    label->setFont(style::subheadline());
    label->setAlignment(Qt::AlignCenter);
    style::setTextColor(label, style::secondaryText());
    col->addWidget(label);

    // How far it has come, and the way to end it early.
    m_progressCount = new QLabel(page);
    m_progressCount->setObjectName(u"scanProgressCount"_s);
    m_progressCount->setFont(style::subheadline());
    m_progressCount->setAlignment(Qt::AlignCenter);
    style::setTextColor(m_progressCount, style::secondaryText());
    col->addWidget(m_progressCount);
    m_progressFolder = new SingleLineLabel(page);
    m_progressFolder->setObjectName(u"scanProgressFolder"_s);
    m_progressFolder->setFont(style::caption());
    m_progressFolder->setElideMode(Qt::ElideMiddle);
    m_progressFolder->setAlignment(Qt::AlignHCenter);
    m_progressFolder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    style::setTextColor(m_progressFolder, style::secondaryText());
    auto *folderRow = new QHBoxLayout;
    folderRow->setContentsMargins(24, 0, 24, 0);
    folderRow->addWidget(m_progressFolder);
    col->addLayout(folderRow);
    auto *stop = new QPushButton(icons::symbol(u"stop.fill"_s), QString(), page);
    stop->setObjectName(u"stopScanButton"_s);
    stop->setAutoDefault(false);
    m_stopButton = stop;
    connect(stop, &QPushButton::clicked, m_state, &AppState::stopScan);
    col->addWidget(stop, 0, Qt::AlignHCenter);
    col->addStretch(1);
    return page;
}

void PreviewAreaView::refreshProgress()
{
    if (!m_progressCount)
        return;
    const ScanProgress progress = m_state->scanProgress();
    style::setTextIfChanged(m_progressCount, tr("Entries found: %1").arg(progress.entriesFound));
    m_progressFolder->setText(progress.folder);
}

QWidget *PreviewAreaView::makeTextPreview()
{
    m_textView = new SelectableTextView;
    m_textView->setObjectName(u"textPreview"_s);
    return m_textView;
}

QWidget *PreviewAreaView::makeTable()
{
    m_table = new QTableView;
    m_table->setObjectName(u"itemTable"_s);
    m_model = new ItemTableModel(m_table);
    m_table->setModel(m_model);
    setUpListingView(m_table);
    m_table->setSortingEnabled(false);
    m_table->setShowGrid(false);

    QHeaderView *rows = m_table->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(rowHeight(m_table));
    rows->setMinimumSectionSize(rowHeight(m_table));

    m_viewsCompare = m_state->comparisonMarks() != nullptr;
    m_model->setComparison(m_state->comparisonMarks());
    const std::size_t columns = std::size_t(m_model->columnCount());
    sizeColumns(m_table, m_table->horizontalHeader(), std::span(columnWidths).first(columns));
    fitTableColumns();
    // What a row is reads first.
    if (m_viewsCompare)
        m_table->horizontalHeader()->moveSection(ItemTableModel::StatusColumn, 0);
    return m_table;
}

void PreviewAreaView::fitTableColumns()
{
    const std::array<QStringList, ItemTableModel::ColumnCount + 1> widest{
        QStringList(), QStringList{ItemTableModel::tr("Folder"), ItemTableModel::tr("File")}, QStringList{u"WWWWWW"_s},
        QStringList{widestSize()}, QStringList{widestDate()}, statusTexts()};
    fitColumns(m_table, m_table->horizontalHeader(), std::span(widest).first(std::size_t(m_model->columnCount())));
}

void PreviewAreaView::fitTreeColumns()
{
    // A folder's Status says how many changes lie beneath it, after its own
    // change if it has one; the Items column says when it could not be read.
    QStringList status = statusTexts();
    const qint64 most = qMax<qint64>(9999, m_state->comparisonCounts().total());
    for (const qint64 count : {most, most - 1, most - 4}) {
        const qint32 beneath = qint32(qMin<qint64>(count, INT_MAX));
        for (const comparison::Status own :
             {comparison::Status::unchanged, comparison::Status::changed, comparison::Status::moved})
            status.append(ItemTreeModel::statusText(own, beneath));
    }
    const std::array<QStringList, ItemTreeModel::ColumnCount + 1> widest{
        QStringList(), QStringList{widestSize()}, QStringList{ItemTreeModel::tr("not read"), u"9999999"_s},
        QStringList{widestDate()}, status};
    fitColumns(m_tree, m_tree->header(), std::span(widest).first(std::size_t(m_treeModel->columnCount())));
}

QWidget *PreviewAreaView::makeTree()
{
    m_tree = new QTreeView;
    m_tree->setObjectName(u"itemTree"_s);
    m_treeModel = new ItemTreeModel(m_tree);
    m_tree->setModel(m_treeModel);
    setUpListingView(m_tree);
    m_tree->setSortingEnabled(false);
    // One height for every row: a folder of 100,000 entries opens without
    // measuring them.
    m_tree->setUniformRowHeights(true);
    m_tree->setAnimated(false);
    m_tree->setExpandsOnDoubleClick(true);

    m_viewsCompare = m_state->comparisonMarks() != nullptr;
    m_treeModel->setComparison(m_state->comparisonMarks());
    const std::size_t columns = std::size_t(m_treeModel->columnCount());
    sizeColumns(m_tree, m_tree->header(), std::span(treeColumnWidths).first(columns));
    fitTreeColumns();
    if (m_viewsCompare)
        m_tree->header()->moveSection(ItemTreeModel::StatusColumn, 1);

    connect(m_tree, &QTreeView::expanded, m_tree, [this](const QModelIndex &index) {
        if (!m_expandingTree)
            m_treeModel->noteExpanded(index, true);
    });
    connect(m_tree, &QTreeView::collapsed, m_tree, [this](const QModelIndex &index) {
        if (!m_expandingTree)
            m_treeModel->noteExpanded(index, false);
    });
    return m_tree;
}

void PreviewAreaView::refreshTree()
{
    if (!m_treeModel->setListing(m_state->snapshot()))
        return;

    // Opened one level at first; folders the user opened stay open while
    // only options change; a search opens the way to its matches, as far as
    // a screenful or so of rows goes.
    constexpr qsizetype searchRowBudget = 2000;
    m_expandingTree = true;
    m_tree->expand(m_treeModel->folderIndex());
    for (const QModelIndex &index : m_treeModel->rememberedExpanded())
        m_tree->expand(index);
    if (!text::trimmed(m_state->searchQuery()).isEmpty()) {
        for (const QModelIndex &index : m_treeModel->foldersLeadingToListed(searchRowBudget))
            m_tree->expand(index);
    }
    m_expandingTree = false;
}

void PreviewAreaView::refreshComparison()
{
    const bool comparing = m_state->isComparing();
    const bool barWas = !m_compareBar->isHidden();
    style::setShown(m_compareBar, comparing);
    if (comparing) {
        const QString folder = m_state->comparisonFolder();
        m_compareTitle->setText(tr("Compared with %1").arg(m_state->comparisonFileName()));
        m_compareTitle->setToolTip(tr("A listing saved of %1").arg(folder));
        const std::shared_ptr<const ComparedMarks> marks = m_state->comparisonMarks();
        const comparison::Counts counts = m_state->comparisonCounts();
        // "+3 −1 ~2 ↦1", each in its colour; read out as words.
        const qint64 values[4] = {counts.added, counts.removed, counts.changed, counts.moved};
        const QString signs[4] = {u"+"_s, u"\u2212"_s, u"~"_s, u"\u21A6"_s};
        for (int i = 0; i < 4; ++i) {
            style::setTextIfChanged(m_compareCounts[i], marks ? signs[i] + QString::number(values[i]) : signs[i] + u"\u2026"_s);
            m_compareCounts[i]->setAccessibleName(marks ? comparison::summary(counts, m_state->language()) : QString());
        }
        const QString notice = m_state->comparisonNotice();
        m_compareNotice->setText(notice);
        style::setShown(m_compareNotice, !notice.isEmpty());
        if (m_changesOnly->isChecked() != m_state->showsChangesOnly()) {
            const QSignalBlocker quiet(m_changesOnly);
            m_changesOnly->setChecked(m_state->showsChangesOnly());
        }
    }
    if (barWas != comparing)
        Q_EMIT tabChainChanged();
    // The table and the tree gain or lose their Status column: made anew.
    const bool viewsCompare = m_state->comparisonMarks() != nullptr;
    if ((m_content == Content::table || m_content == Content::tree) && viewsCompare != m_viewsCompare) {
        const Content shown = m_content;
        showContent(Content::none);
        showContent(shown);
    } else if (m_content == Content::tree && viewsCompare) {
        fitTreeColumns(); // the folder's total of changes may have grown
    }
    refreshListing();
}
