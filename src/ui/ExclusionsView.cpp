#include "ExclusionsView.h"

#include "AppState.h"
#include "FlowGridLayout.h"
#include "Icons.h"
#include "Messages.h"
#include "Style.h"
#include "Text.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Texts from users are shown as typed, never as markup or mnemonics.
QString plainToolTip(const QString &text)
{
    // The conversion escapes the signs of markup and returns rich text, which a tooltip wraps at
    // word boundaries instead of drawing one long line.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

// Doubles each ampersand: R&D becomes R&&D, which Qt draws as R&D again instead of underlining the
// D.
QString withoutMnemonics(QString text)
{
    return text.replace(u'&', u"&&"_s);
}

// A checkbox whose label stays on one line and is cut at its end when the
// cell is too narrow. Its size hint is that of the whole label, so it gets
// the full text back as soon as there is room.
class ElidedCheckBox : public QCheckBox
{
public:
    explicit ElidedCheckBox(const QString &fullText, QWidget *parent = nullptr)
        : QCheckBox(parent), m_fullText(fullText)
    {
        setText(withoutMnemonics(fullText));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    const QString &fullText() const { return m_fullText; }

    QSize sizeHint() const override { return hintFor(withoutMnemonics(m_fullText)); }
    QSize minimumSizeHint() const override { return hintFor(u"W…"_s); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QCheckBox::resizeEvent(event);
        elide();
    }

    void changeEvent(QEvent *event) override
    {
        QCheckBox::changeEvent(event);
        // A new font or style changes the width of the text without a resize event, so the cut has
        // to be worked out again.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            elide();
    }

private:
    // Measures the box as if label were its text; the style adds the indicator and its spacing.
    // TextShowMnemonic counts a doubled ampersand as the single one that is drawn.
    QSize hintFor(const QString &label) const
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text = label;
        const QSize textSize = style()->itemTextRect(fontMetrics(), QRect(), Qt::TextShowMnemonic,
                                                     false, label).size();
        return style()->sizeFromContents(QStyle::CT_CheckBox, &option, textSize, this);
    }

    // The cut comes before the ampersands are doubled; the other way round it could split a pair.
    // A new text asks for a new layout, but the size hints do not depend on the shown text, so
    // this settles.
    void elide()
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        const QRect contents = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
        const QString shown = withoutMnemonics(
            fontMetrics().elidedText(m_fullText, Qt::ElideRight, std::max(0, contents.width())));
        if (text() != shown)
            setText(shown);
    }

    QString m_fullText;
};

// The grid's scroll area: as tall as the grid needs for its width, at most
// the editor's limit; taller grids scroll.
class GridScrollArea : public QScrollArea
{
public:
    GridScrollArea(FlowGridLayout *flow, QWidget *parent) : QScrollArea(parent), m_flow(flow)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }

    // A grid taller than the limit shows whole rows only, so that no chip
    // is seen cut in half above the scrolling.
    int heightForWidth(int width) const override
    {
        const int full = m_flow->heightForWidth(width);
        if (full <= ExclusionsView::maximumGridHeight || m_flow->count() == 0)
            return full;
        const QMargins m = m_flow->contentsMargins();
        const int row = m_flow->itemAt(0)->sizeHint().height();
        const int gap = m_flow->verticalGap();
        const int rows = std::max(1, (ExclusionsView::maximumGridHeight - m.top() - m.bottom() + gap) / (row + gap));
        return rows * row + (rows - 1) * gap + m.top() + m.bottom();
    }

    QSize sizeHint() const override
    {
        const int width = std::max(this->width(), m_flow->sizeHint().width());
        return QSize(m_flow->sizeHint().width(), heightForWidth(width));
    }

    // One row: in a window too short for the whole grid, the rest scrolls.
    QSize minimumSizeHint() const override
    {
        const QMargins m = m_flow->contentsMargins();
        // The first item stands for the height of a row; an empty grid has none. With a row of 28
        // and margins of 2 above and below, the minimum is 32, or less if the whole grid needs
        // less.
        const int row = m_flow->count() > 0 ? m_flow->itemAt(0)->sizeHint().height() : 0;
        return QSize(m_flow->minimumSize().width(),
                     std::min(heightForWidth(std::max(width(), 1)), row + m.top() + m.bottom()));
    }

private:
    FlowGridLayout *m_flow;
};

} // namespace

// One rule: its checkbox and, for a custom rule, the remove button.
class RuleCell : public RoundedPanel
{
public:
    RuleCell(const ExclusionItem &rule, QWidget *parent)
        : RoundedPanel(parent), m_rule(rule)
    {
        setObjectName(u"ruleCell"_s);
        setProperty("ruleId", rule.id());
        setRadius(6);
        setFill(style::withAlpha(style::controlBackground(), 0.6));

        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 5, 8, 5);
        row->setSpacing(6);

        m_check = new ElidedCheckBox(rule.pattern, this);
        m_check->setObjectName(u"ruleCheckBox"_s);
        m_check->setFont(style::monospace(12));
        m_check->setChecked(rule.isEnabled);
        m_check->setAccessibleName(rule.pattern);
        if (rule.holdsSlash()) {
            // It matches nothing, which the user would otherwise never learn.
            setProperty("matchesNothing", true);
            setFill(style::withAlpha(style::orange(), 0.12));
            setOutline(style::withAlpha(style::orange(), 0.5), 1);
            m_sign = new QLabel(this);
            m_sign->setObjectName(u"ruleWarningSign"_s);
            m_sign->setPixmap(icons::symbol(u"exclamationmark.triangle.fill"_s, style::orange())
                                  .pixmap(QSize(12, 12), devicePixelRatioF()));
            row->addWidget(m_sign);
        }
        row->addWidget(m_check);

        if (rule.isCustom) {
            m_remove = new QToolButton(this);
            m_remove->setObjectName(u"removeRuleButton"_s);
            m_remove->setAutoRaise(true);
            m_remove->setFocusPolicy(Qt::TabFocus);
            m_remove->setIcon(icons::symbol(u"xmark"_s, style::secondaryText()));
            m_remove->setIconSize(QSize(9, 9));
            m_remove->setStyleSheet(u"QToolButton { border: 1px solid transparent; padding: 0px; }"_s);
            row->addWidget(m_remove);
        }
        row->addStretch(1);
    }

    // `language`: the state's, in which the shared warning is worded.
    void retranslate(AppLanguage language)
    {
        m_check->setToolTip(plainToolTip(m_rule.localizedDesc()));
        if (m_sign) {
            QString warning = messages::patternMatchesNothing(language, m_rule.pattern);
            warning[0] = warning[0].toUpper();
            m_sign->setToolTip(plainToolTip(warning));
            m_check->setToolTip(plainToolTip(warning));
            m_check->setAccessibleDescription(warning);
        } else {
            m_check->setAccessibleDescription(m_rule.localizedDesc());
        }
        if (m_remove) {
            //: The remove button of a custom rule's cell, named after its pattern.
            m_remove->setToolTip(ExclusionsView::tr("Remove custom exclusion"));
            m_remove->setAccessibleName(ExclusionsView::tr("Remove %1").arg(m_rule.pattern));
        }
    }

    QCheckBox *checkBox() const { return m_check; }
    // Null for a rule that is not custom, so callers have to check.
    QToolButton *removeButton() const { return m_remove; }

private:
    ExclusionItem m_rule;
    ElidedCheckBox *m_check = nullptr;
    QLabel *m_sign = nullptr;
    QToolButton *m_remove = nullptr;
};

ExclusionsView::ExclusionsView(AppState *state, QWidget *parent)
    : RoundedPanel(parent), m_state(state)
{
    setObjectName(u"exclusionsView"_s);
    setRadius(8);
    setFill(style::withAlpha(style::windowBackground(), 0.8));
    setOutline(style::separator(), 0.5);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);

    // Header: title, then the bulk switches at the trailing edge.
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *title = new QLabel(this);
    title->setObjectName(u"exclusionsTitle"_s);
    m_title = title;
    QFont titleFont = style::subheadline();
    titleFont.setWeight(QFont::Medium);
    title->setFont(titleFont);
    header->addWidget(title);
    header->addStretch(1);

    auto makeLinkButton = [this](const QString &objectName, const QString &label) {
        auto *button = new QToolButton(this);
        button->setObjectName(objectName);
        button->setText(label);
        button->setAutoRaise(true);
        button->setFont(style::caption());
        button->setCursor(Qt::PointingHandCursor);
        QPalette pal = button->palette();
        pal.setColor(QPalette::ButtonText, style::accent());
        button->setPalette(pal);
        return button;
    };
    auto *enableAll = makeLinkButton(u"enableAllButton"_s, QString());
    m_enableAll = enableAll;
    auto *bullet = new QLabel(u"•"_s, this);
    bullet->setFont(style::caption());
    QPalette bulletPalette = bullet->palette();
    bulletPalette.setColor(QPalette::WindowText, style::secondaryText());
    bullet->setPalette(bulletPalette);
    auto *disableAll = makeLinkButton(u"disableAllButton"_s, QString());
    m_disableAll = disableAll;
    header->addWidget(enableAll);
    header->addWidget(bullet);
    header->addWidget(disableAll);
    column->addLayout(header);

    // Not a rule: it brings the project's own ignore files in beside them.
    m_gitignore = new QCheckBox(this);
    m_gitignore->setObjectName(u"gitignoreCheckBox"_s);
    m_gitignore->setFont(style::subheadline());
    m_gitignore->setChecked(m_state->respectsGitignore());
    column->addWidget(m_gitignore);

    // The rule grid, scrolling once it is taller than the limit. The grid
    // widget is sized here (not by the scroll area) so the scroll range is
    // right the moment the rules change.
    m_grid = new QWidget;
    m_grid->setObjectName(u"ruleGrid"_s);
    m_flow = new FlowGridLayout(m_grid);
    m_flow->setMinimumColumnWidth(150);
    m_flow->setGaps(8, 8);
    m_flow->setContentsMargins(0, 2, 2, 2);

    m_scroll = new GridScrollArea(m_flow, this);
    m_scroll->setObjectName(u"ruleScrollArea"_s);
    // The chips take the keys; the area only shows the one that has them.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidgetResizable(false);
    m_scroll->setMaximumHeight(maximumGridHeight);
    m_scroll->setWidget(m_grid);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_grid->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);
    column->addWidget(m_scroll);

    m_scrollAnimation = new QPropertyAnimation(m_scroll->verticalScrollBar(), "value", this);
    m_scrollAnimation->setDuration(200);
    m_scrollAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_scrollAnimation, &QPropertyAnimation::finished, this, [this] {
        // The range may have grown while the animation ran.
        QScrollBar *bar = m_scroll->verticalScrollBar();
        bar->setValue(bar->maximum());
    });

    // Add row.
    auto *addRow = new QHBoxLayout;
    addRow->setSpacing(10);
    auto *plus = new QLabel(this);
    plus->setPixmap(icons::symbol(u"plus.circle"_s, style::secondaryText()).pixmap(QSize(16, 16), devicePixelRatioF()));
    addRow->addWidget(plus);
    m_input = new QLineEdit(this);
    m_input->setObjectName(u"addPatternField"_s);
    m_input->setFont(style::monospace(12));
    addRow->addWidget(m_input, 1);
    m_addButton = new QPushButton(this);
    m_addButton->setObjectName(u"addPatternButton"_s);
    m_addButton->setFont(style::subheadline());
    m_addButton->setAutoDefault(false);
    addRow->addWidget(m_addButton);
    column->addLayout(addRow);

    connect(enableAll, &QToolButton::clicked, this, [this] { m_state->setAllExclusions(true); });
    connect(disableAll, &QToolButton::clicked, this, [this] { m_state->setAllExclusions(false); });
    connect(m_input, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_state->setCustomExclusionInput(text); });
    connect(m_input, &QLineEdit::returnPressed, this, [this] { m_state->addCustomExclusion(); });
    connect(m_addButton, &QPushButton::clicked, this, [this] { m_state->addCustomExclusion(); });
    connect(m_gitignore, &QCheckBox::clicked, this, [this](bool on) { m_state->setRespectsGitignore(on); });
    connect(m_state, &AppState::optionsChanged, this, &ExclusionsView::refresh);
    connect(m_state, &AppState::exclusionInputChanged, this, &ExclusionsView::refresh);

    m_shown = m_state->exclusions();
    rebuildCells();
    retranslate();
}

QList<QWidget *> ExclusionsView::tabChain() const
{
    QList<QWidget *> chain{m_enableAll, m_disableAll, m_gitignore};
    for (RuleCell *cell : m_cells) {
        chain.append(cell->checkBox());
        if (QToolButton *remove = cell->removeButton())
            chain.append(remove);
    }
    chain << m_input << m_addButton;
    return chain;
}

void ExclusionsView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    RoundedPanel::changeEvent(event);
}

void ExclusionsView::retranslate()
{
    m_title->setText(tr("Excluded files and folders:"));
    m_enableAll->setText(tr("Enable all"));
    m_disableAll->setText(tr("Disable all"));
    m_gitignore->setText(tr("Respect .gitignore files"));
    m_input->setPlaceholderText(tr("Add pattern(s), e.g. .log, .pdf, dist..."));
    m_input->setAccessibleName(tr("New exclusion patterns"));
    m_addButton->setText(tr("Add"));
    m_scroll->setAccessibleName(tr("Exclusion rules"));
    for (RuleCell *cell : std::as_const(m_cells))
        cell->retranslate(m_state->language());
    refresh();
}

ExclusionsView::~ExclusionsView() = default;

bool ExclusionsView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        fitGridToViewport();
    // A chip reached with Tab from outside the grid is scrolled into view.
    if (event->type() == QEvent::FocusIn && watched != m_scroll->viewport()) {
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && m_grid->isAncestorOf(widget))
            m_scroll->ensureWidgetVisible(widget, 0, 8);
    }
    return RoundedPanel::eventFilter(watched, event);
}

void ExclusionsView::refresh()
{
    const QString input = m_state->customExclusionInput();
    // Setting the text moves the cursor to the end, so an equal text is left alone; otherwise the
    // cursor would jump while someone types in the middle.
    if (m_input->text() != input)
        m_input->setText(input);
    const bool canAdd = !text::trimmed(input).isEmpty();
    if (m_addButton->isEnabled() != canAdd)
        m_addButton->setEnabled(canAdd);
    if (m_gitignore->isChecked() != m_state->respectsGitignore())
        m_gitignore->setChecked(m_state->respectsGitignore());
    syncRules();
}

void ExclusionsView::syncRules()
{
    const QList<ExclusionItem> &rules = m_state->exclusions();
    // Unchanged data is shared with the copy the cells were built from;
    // checking that first keeps a keystroke elsewhere free.
    if (rules.isSharedWith(m_shown))
        return;

    bool sameCells = rules.size() == m_shown.size();
    for (qsizetype i = 0; sameCells && i < rules.size(); ++i)
        sameCells = rules[i].pattern == m_shown[i].pattern && rules[i].isCustom == m_shown[i].isCustom
                    && rules[i].description == m_shown[i].description;
    const bool countChanged = rules.size() != m_shown.size();
    m_shown = rules;
    if (sameCells) {
        syncChecks();
        return;
    }
    rebuildCells();
    if (countChanged && !rules.isEmpty())
        scrollToLastCell();
}

void ExclusionsView::rebuildCells()
{
    // A cell may be the sender of the click that changed the list, so it
    // leaves the grid now and is deleted once the event is over.
    for (RuleCell *cell : std::as_const(m_cells)) {
        m_flow->removeWidget(cell);
        cell->hide();
        cell->deleteLater();
    }
    m_cells.clear();
    m_cells.reserve(m_shown.size());
    for (const ExclusionItem &rule : std::as_const(m_shown)) {
        auto *cell = new RuleCell(rule, m_grid);
        cell->retranslate(m_state->language());
        const QString id = rule.id();
        cell->checkBox()->installEventFilter(this);
        if (cell->removeButton())
            cell->removeButton()->installEventFilter(this);
        connect(cell->checkBox(), &QCheckBox::clicked, this, [this, id] {
            // The click already flipped the box; the state decides what it shows.
            m_state->toggleExclusion(id);
            syncChecks();
        });
        if (QToolButton *remove = cell->removeButton()) {
            connect(remove, &QToolButton::clicked, this, [this, id] { m_state->removeCustomExclusion(id); });
        }
        m_flow->addWidget(cell);
        cell->show(); // at once, not when the layout gets round to it
        m_cells.append(cell);
    }
    fitGridToViewport();
    m_scroll->updateGeometry();
    Q_EMIT tabChainChanged();
}

// Matches cells and rules by position. The loop stops at the shorter list, since the state may
// have moved on before the cells were rebuilt. setChecked emits no clicked, so nothing is toggled
// back.
void ExclusionsView::syncChecks()
{
    const QList<ExclusionItem> &rules = m_state->exclusions();
    for (qsizetype i = 0; i < m_cells.size() && i < rules.size(); ++i) {
        QCheckBox *check = m_cells[i]->checkBox();
        if (check->isChecked() != rules[i].isEnabled)
            check->setChecked(rules[i].isEnabled);
    }
}

// With a viewport of 400 by 140 and rules that need a height of 210 at that width, the grid
// becomes 400 by 210 and the bar can travel 70.
void ExclusionsView::fitGridToViewport()
{
    const int width = m_scroll->viewport()->width();
    const int height = m_flow->heightForWidth(width);
    if (m_grid->size() != QSize(width, height))
        m_grid->resize(width, height);
    // Places the cells now and not on the next turn of the event loop; new cells need it even when
    // the grid keeps its size.
    m_flow->activate();
}

void ExclusionsView::scrollToLastCell()
{
    // The last cell sits in the last row, so showing its bottom edge at the
    // bottom of the area is scrolling to the end.
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // Stopping short of the end emits no finished, so a restart goes on from the present position
    // without a jump.
    m_scrollAnimation->stop();
    m_scrollAnimation->setStartValue(bar->value());
    // The bar may not know the new height yet, so the end is also worked out: 210 of grid in a
    // viewport of 140 gives 70, even if the bar still ends at 30. A grid of 90 gives -50, and the
    // bar's maximum of 0 wins.
    m_scrollAnimation->setEndValue(std::max(bar->maximum(), m_flow->heightForWidth(m_scroll->viewport()->width())
                                                                - m_scroll->viewport()->height()));
    m_scrollAnimation->start();
}
