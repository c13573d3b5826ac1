/*
 * Lays out the scan and listing options as two rows of captioned controls with a foldable
 * exclusions editor below, and keeps them in step with AppState. A choice made in a control goes
 * to a setter of the state; refresh(), run on optionsChanged, reads the options back and moves the
 * controls whose index differs. A control's index is a position in allCases of its enum, for
 * titles and values alike. The editor lives only from opening to the end of closing:
 * setExclusionsExpanded() records the wish, refresh() compares it with what is shown, and
 * showEditor() builds, slides or removes the editor.
 */
#include "OptionsPanelView.h"

#include "AppState.h"
#include "ExclusionsView.h"
#include "Icons.h"
#include "SegmentedControl.h"

#include <QComboBox>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// Holds the exclusions editor below a gap. While sliding, it shows as much
// of the editor as its height allows, bottom edge first, so that animating
// the maximum height slides the editor in from the top. Otherwise a window
// too short for the whole editor gets it squeezed (its grid scrolls)
// rather than cut.
class RevealBox : public QWidget
{
public:
    explicit RevealBox(int gap, QWidget *parent) : QWidget(parent), m_gap(gap)
    {
        setObjectName(u"exclusionsReveal"_s);
        // With a fixed vertical policy the layout gives the box the height it asks for at its
        // width, capped by maximumHeight, the property the slide animates.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Makes the box the parent of new content. Null only forgets the old content, which stays a
    // child of the box until the caller deletes it.
    void setContent(QWidget *content)
    {
        m_content = content;
        if (content) {
            content->setParent(this);
            content->show();
        }
        place();
        updateGeometry();
    }

    QWidget *content() const { return m_content; }

    // Places the editor again at once: the flag changes the rule in place(), while the box may
    // keep its size and so get no resize event.
    void setSliding(bool sliding)
    {
        m_sliding = sliding;
        place();
    }

    // The height that shows the whole editor, gap included. A preferred height below the minimum
    // hint is raised to it: with a gap of 10, heights of 80 and 100 give 110. Without an editor
    // the gap goes too, and the result is 0.
    int fullHeight(int width) const
    {
        if (!m_content)
            return 0;
        const int h = m_content->hasHeightForWidth() ? m_content->heightForWidth(width)
                                                     : m_content->sizeHint().height();
        return m_gap + std::max(h, m_content->minimumSizeHint().height());
    }

    QSize sizeHint() const override
    {
        const int w = m_content ? m_content->sizeHint().width() : 0;
        // While the box has no width yet, the height is worked out for the editor's preferred
        // width instead.
        return QSize(w, fullHeight(width() > 0 ? width() : w));
    }
    QSize minimumSizeHint() const override
    {
        return QSize(m_content ? m_content->minimumSizeHint().width() : 0, 0);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return fullHeight(width); }

protected:
    // Each step of the slide that changes the box's height arrives here, and this is what moves
    // the editor along.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

    bool event(QEvent *event) override
    {
        // The editor grew or shrank (rules added, wider window).
        if (event->type() == QEvent::LayoutRequest) {
            // The box has no layout of its own, so it must pass the changed hint on to the panel's
            // layout itself. It also places the editor now, since its own size may stay as it is.
            updateGeometry();
            place();
        }
        return QWidget::event(event);
    }

private:
    // Puts the editor's bottom edge on the box's. While sliding the editor keeps its full height:
    // 300 in a box of 100 goes to y = -200, so its lowest 100 pixels show. At rest it takes the
    // space under the gap: a box of 200 with a gap of 10 leaves 190, at y = 10, if its minimum
    // hint allows that.
    void place()
    {
        if (!m_content)
            return;
        const int full = fullHeight(width()) - m_gap;
        int h = full;
        // std::clamp needs a low bound no greater than the high one, which the inner min ensures.
        // An editor already at its minimum hint is squeezed no further; a lower box cuts its top.
        if (!m_sliding)
            h = std::clamp(height() - m_gap, std::min(full, m_content->minimumSizeHint().height()), full);
        m_content->setGeometry(0, height() - h, width(), h);
    }

    int m_gap;
    bool m_sliding = false;
    QWidget *m_content = nullptr;
};

namespace {

// Gives -1 for a value that allCases does not hold. The index fits the control because titles()
// walks the same list in the same order.
template <typename E>
int indexOf(E value)
{
    return int(allCases<E>().indexOf(value));
}

template <typename E>
QStringList titles()
{
    QStringList list;
    for (E value : allCases<E>())
        list.append(title(value));
    return list;
}

// A caption above its control; the caption's text is set by retranslate().
QWidget *optionColumn(QLabel **caption, QWidget *control, QWidget *parent)
{
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *text = new QLabel(column);
    text->setFont(style::caption());
    QPalette pal = text->palette();
    pal.setColor(QPalette::WindowText, style::secondaryText());
    text->setPalette(pal);
    text->setBuddy(control);
    layout->addWidget(text, 0, Qt::AlignLeft);
    // The layout makes the column the control's parent, in place of the panel it was created with.
    layout->addWidget(control, 0, Qt::AlignLeft);
    *caption = text;
    return column;
}

// Changes the texts in place, so the current index survives a change of language; clearing and
// refilling the box would lose it.
template <typename E>
void retitle(QComboBox *combo)
{
    const QStringList names = titles<E>();
    for (int i = 0; i < combo->count() && i < names.size(); ++i)
        combo->setItemText(i, names[i]);
}

SegmentedControl *segmented(const QString &objectName, const QStringList &segments, int width, QWidget *parent)
{
    auto *control = new SegmentedControl(parent);
    control->setObjectName(objectName);
    control->setSegments(segments);
    control->setFixedWidth(width);
    return control;
}

QComboBox *popUp(const QString &objectName, const QStringList &entries, int minimumWidth, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(objectName);
    combo->addItems(entries);
    combo->setMinimumWidth(minimumWidth);
    // The box widens for longer titles after a change of language; the minimum width is only its
    // floor.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

void syncIndex(SegmentedControl *control, int index)
{
    if (control->currentIndex() != index)
        control->setCurrentIndex(index);
}

// Setting the index from code does not emit QComboBox::activated, which is kept for the user's
// choices, so a refresh does not write back to the state.
void syncIndex(QComboBox *combo, int index)
{
    if (combo->currentIndex() != index)
        combo->setCurrentIndex(index);
}

} // namespace

OptionsPanelView::OptionsPanelView(AppState *state, QWidget *parent)
    : RoundedPanel(parent), m_state(state)
{
    setObjectName(u"optionsPanel"_s);
    setRadius(10);
    setFill(style::withAlpha(style::controlBackground(), 0.5));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    // The same gap serves as margin and as row spacing; firstRowEnd() and secondRowEnd() count on
    // that.
    constexpr int gap = rowGap;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(gap, gap, gap, gap);
    column->setSpacing(0); // the gaps are explicit so the editor's can animate

    m_itemType = segmented(u"itemTypeControl"_s, titles<ItemTypeFilter>(), 200, this);
    m_pathMode = segmented(u"pathModeControl"_s, titles<PathMode>(), 195, this);
    m_extensionMode = segmented(u"extensionModeControl"_s, titles<ExtensionMode>(), 180, this);
    m_depth = segmented(u"depthControl"_s, titles<ScanDepth>(), 220, this);
    m_visibility = popUp(u"visibilityControl"_s, titles<VisibilityFilter>(), 165, this);
    m_sortOrder = popUp(u"sortOrderControl"_s, titles<SortOrder>(), 160, this);

    auto *row1 = new QHBoxLayout;
    m_rows[0] = row1;
    row1->setSpacing(16);
    row1->addWidget(optionColumn(&m_captions[0], m_itemType, this));
    row1->addWidget(optionColumn(&m_captions[1], m_pathMode, this));
    row1->addWidget(optionColumn(&m_captions[2], m_extensionMode, this));
    row1->addStretch(1);
    column->addLayout(row1);
    column->addSpacing(gap);

    auto *row2 = new QHBoxLayout;
    m_rows[1] = row2;
    row2->setSpacing(14);
    row2->addWidget(optionColumn(&m_captions[3], m_depth, this));
    row2->addWidget(optionColumn(&m_captions[4], m_visibility, this));
    row2->addWidget(optionColumn(&m_captions[5], m_sortOrder, this));
    row2->addStretch(1);

    // A one-space caption stands in for a label so the button lines up
    // with the pickers of its row.
    auto *exclusionsColumn = new QWidget(this);
    auto *exclusionsLayout = new QVBoxLayout(exclusionsColumn);
    exclusionsLayout->setContentsMargins(0, 0, 0, 0);
    exclusionsLayout->setSpacing(4);
    // It also says, with the editor closed, that .gitignore files are obeyed.
    m_gitignoreNote = new QLabel(u" "_s, exclusionsColumn);
    m_gitignoreNote->setObjectName(u"gitignoreNote"_s);
    m_gitignoreNote->setFont(style::caption());
    style::setTextColor(m_gitignoreNote, style::secondaryText());
    exclusionsLayout->addWidget(m_gitignoreNote, 0, Qt::AlignRight);
    m_exclusionsButton = new QPushButton(exclusionsColumn);
    m_exclusionsButton->setObjectName(u"exclusionsButton"_s);
    m_exclusionsButton->setAutoDefault(false);
    exclusionsLayout->addWidget(m_exclusionsButton, 0, Qt::AlignRight);
    row2->addWidget(exclusionsColumn);
    column->addLayout(row2);

    m_reveal = new RevealBox(gap, this);
    // A hidden box takes no room in the column, so the closed panel ends right after its second
    // row and margin.
    m_reveal->hide();
    column->addWidget(m_reveal);

    connect(m_itemType, &SegmentedControl::activated, this, [this](int i) {
        m_state->setItemTypeFilter(allCases<ItemTypeFilter>().value(i));
    });
    connect(m_pathMode, &SegmentedControl::activated, this, [this](int i) {
        m_state->setPathMode(allCases<PathMode>().value(i));
    });
    connect(m_extensionMode, &SegmentedControl::activated, this, [this](int i) {
        m_state->setExtensionMode(allCases<ExtensionMode>().value(i));
    });
    connect(m_depth, &SegmentedControl::activated, this, [this](int i) {
        const QList<ScanDepth> depths = allCases<ScanDepth>();
        // An index outside the list is dropped here, whereas value(i) in the other handlers turns
        // one into the enum's zero value.
        if (i >= 0 && i < depths.size())
            m_state->setScanDepth(depths[i]);
    });
    connect(m_visibility, &QComboBox::activated, this, [this](int i) {
        m_state->setVisibilityFilter(allCases<VisibilityFilter>().value(i));
    });
    connect(m_sortOrder, &QComboBox::activated, this, [this](int i) {
        m_state->setSortOrder(allCases<SortOrder>().value(i));
    });
    connect(m_exclusionsButton, &QPushButton::clicked, this, [this] { setExclusionsExpanded(!m_expanded); });
    connect(m_state, &AppState::optionsChanged, this, &OptionsPanelView::refresh);

    // Has to come last: it goes on to refresh(), which uses the controls, the button and the note,
    // and through showEditor() the box.
    retranslate();
}

OptionsPanelView::~OptionsPanelView() = default;

// Only records the wish. refresh() does the work, by comparing it with m_shownExpanded.
void OptionsPanelView::setExclusionsExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    refresh();
}

int OptionsPanelView::firstRowEnd() const
{
    // With half the gap below it, so that the row does not touch the edge.
    return rowGap + m_rows[0]->sizeHint().height() + rowGap / 2;
}

// Three gaps: the top margin, the one between the rows and the one below the second. With a gap of
// 10 and rows of 40 and 45 that makes 115.
int OptionsPanelView::secondRowEnd() const
{
    return 3 * rowGap + m_rows[0]->sizeHint().height() + m_rows[1]->sizeHint().height();
}

// In the order the controls appear. The editor's part comes and goes with the editor, so a chain
// taken earlier is out of date once tabChainChanged is emitted.
QList<QWidget *> OptionsPanelView::tabChain() const
{
    QList<QWidget *> chain{m_itemType, m_pathMode, m_extensionMode, m_depth, m_visibility, m_sortOrder,
                           m_exclusionsButton};
    if (m_editor)
        chain += m_editor->tabChain();
    return chain;
}

void OptionsPanelView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    RoundedPanel::changeEvent(event);
}

void OptionsPanelView::retranslate()
{
    // Both arrays follow the order in which the constructor filled m_captions, as one index serves
    // all three; a new option has to take the same place in each.
    const QString captions[] = {tr("Show:"), tr("Path:"), tr("Extension:"),
                                tr("Depth:"), tr("Visibility:"), tr("Sort by:")};
    QWidget *controls[] = {m_itemType, m_pathMode, m_extensionMode, m_depth, m_visibility, m_sortOrder};
    for (std::size_t i = 0; i < std::size(captions); ++i) {
        m_captions[i]->setText(captions[i]);
        // Read without its colon by a screen reader.
        QString name = captions[i];
        while (name.endsWith(u':'))
            name.chop(1);
        controls[i]->setAccessibleName(name);
    }
    m_itemType->retitle(titles<ItemTypeFilter>());
    m_pathMode->retitle(titles<PathMode>());
    m_extensionMode->retitle(titles<ExtensionMode>());
    m_depth->retitle(titles<ScanDepth>());
    retitle<VisibilityFilter>(m_visibility);
    retitle<SortOrder>(m_sortOrder);
    // The button's count and the .gitignore note are translated in refresh(), so they need it
    // after a change of language too.
    refresh();
}

void OptionsPanelView::refresh()
{
    syncIndex(m_itemType, indexOf(m_state->itemTypeFilter()));
    syncIndex(m_pathMode, indexOf(m_state->pathMode()));
    syncIndex(m_extensionMode, indexOf(m_state->extensionMode()));
    syncIndex(m_depth, indexOf(m_state->scanDepth()));
    syncIndex(m_visibility, indexOf(m_state->visibilityFilter()));
    syncIndex(m_sortOrder, indexOf(m_state->sortOrder()));

    const auto &rules = m_state->exclusions();
    // Rules switched off are left out: five rules with two of them off read "Exclusions (3)".
    const auto enabled = std::count_if(rules.cbegin(), rules.cend(),
                                       [](const ExclusionItem &rule) { return rule.isEnabled; });
    const QString label = tr("Exclusions (%1)").arg(enabled);
    if (m_exclusionsButton->text() != label)
        m_exclusionsButton->setText(label);
    const QString note = m_state->respectsGitignore() ? tr("+ .gitignore files") : u" "_s;
    if (m_gitignoreNote->text() != note) {
        m_gitignoreNote->setText(note);
        m_exclusionsButton->setAccessibleDescription(m_state->respectsGitignore() ? tr("Respecting .gitignore files")
                                                                                   : QString());
    }

    const bool expanded = m_expanded;
    // refresh() runs for any change of options, so the editor is touched only when the wish
    // differs from what is shown. A negative m_shownExpanded means nothing has been shown yet,
    // which makes the first call differ either way.
    if (m_shownExpanded != int(expanded)) {
        const bool first = m_shownExpanded < 0;
        m_shownExpanded = int(expanded);
        m_exclusionsButton->setIcon(icons::symbol(expanded ? u"chevron.down"_s : u"chevron.right"_s));
        // A panel not shown yet shows the editor at once; only a change
        // that can be seen animates.
        showEditor(expanded, !first && isVisible());
    }
}

// Opens or closes the editor, from wherever an unfinished slide has left it.
void OptionsPanelView::showEditor(bool expanded, bool animated)
{
    if (m_animation) {
        // stop() does not emit finished, so the old slide's finish does not run: an editor that
        // was closing is still there and is used again when reopened.
        m_animation->stop();
        delete m_animation;
        m_animation = nullptr;
    }
    // Read before show() below, because a hidden box still reports the height it had when last
    // shown, and an opening slide has to start from 0.
    const int startHeight = m_reveal->isVisible() ? m_reveal->height() : 0;
    // An estimate of the box's width, needed before the layout has placed it. It only sets where
    // the slide ends; after that the layout decides.
    const int contentWidth = std::max(0, contentsRect().width() - 28);

    if (expanded) {
        if (!m_editor) {
            // Created without a parent; setContent() makes it a child of the box.
            m_editor = new ExclusionsView(m_state);
            m_reveal->setContent(m_editor);
            connect(m_editor, &ExclusionsView::tabChainChanged, this, &OptionsPanelView::tabChainChanged);
            Q_EMIT tabChainChanged();
        }
        m_reveal->show();
    } else if (!m_editor) {
        // Closed and never opened, as on the first refresh of a closed panel: there is nothing to
        // remove.
        return;
    }

    // The settled state, reached at once or at the end of the slide. Opened, the height cap is
    // lifted so that the box can grow with its rules; closed, the editor is removed.
    auto finish = [this, expanded] {
        // Removing the effect also deletes it, so the next slide starts with a fresh one.
        m_reveal->setGraphicsEffect(nullptr);
        m_reveal->setSliding(false);
        if (expanded) {
            m_reveal->setMaximumHeight(QWIDGETSIZE_MAX);
        } else {
            m_reveal->hide();
            // The box has to forget the editor before it is deleted, or place() would use a
            // dangling pointer.
            m_reveal->setContent(nullptr);
            m_editor->deleteLater();
            // Cleared before the signal, so that a slot calling tabChain() no longer gets the
            // editor's widgets.
            m_editor = nullptr;
            Q_EMIT tabChainChanged();
        }
    };
    if (!animated) {
        finish();
        return;
    }

    const int endHeight = expanded ? m_reveal->heightForWidth(contentWidth) : 0;
    m_reveal->setSliding(true);
    // Capped before the layout runs again, or an opening box would flash at its full height first.
    m_reveal->setMaximumHeight(startHeight);

    // A reversal half-way keeps the fade it has reached.
    auto *opacity = qobject_cast<QGraphicsOpacityEffect *>(m_reveal->graphicsEffect());
    if (!opacity) {
        opacity = new QGraphicsOpacityEffect(m_reveal);
        opacity->setOpacity(expanded ? 0.0 : 1.0);
        m_reveal->setGraphicsEffect(opacity);
    }

    m_animation = new QParallelAnimationGroup(this);
    auto *height = new QPropertyAnimation(m_reveal, "maximumHeight", m_animation);
    height->setDuration(revealDurationMs);
    height->setEasingCurve(QEasingCurve::InOutQuad);
    height->setStartValue(startHeight);
    height->setEndValue(endHeight);
    auto *fade = new QPropertyAnimation(opacity, "opacity", m_animation);
    fade->setDuration(revealDurationMs);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    // Starts from the opacity reached: closing at 0.4 fades from 0.4 to 0, over the full duration
    // although the way is shorter.
    fade->setStartValue(opacity->opacity());
    fade->setEndValue(expanded ? 1.0 : 0.0);
    m_animation->addAnimation(height);
    m_animation->addAnimation(fade);
    connect(m_animation, &QParallelAnimationGroup::finished, this, [this, finish] {
        finish();
        // The group is still emitting its own signal here, so it is deleted later, unlike the
        // stopped one above.
        m_animation->deleteLater();
        m_animation = nullptr;
    });
    m_animation->start();
}
