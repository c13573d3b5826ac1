/*
 * Shows a row of equal-width checkable buttons on one rounded track and reports which one the user
 * picks. The button group holds the selection, with each button's list position as its id, so the
 * checked id is also the current index. Clicks arrive through the group and key presses through
 * the control itself, and both end in choose(), which emits activated(). A programmatic change
 * checks the button directly and emits nothing. The control paints the track and the dividers, and
 * the buttons paint their fill and text on top.
 */
#include "SegmentedControl.h"

#include "Style.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal trackRadius = 6;
constexpr int inset = 2;
constexpr int horizontalPadding = 10;

// One segment. It refuses focus so that the keyboard stays with the control, which moves the
// choice itself.
class SegmentButton : public QAbstractButton
{
public:
    explicit SegmentButton(const QString &title, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setCheckable(true);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(title);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        return {fm.horizontalAdvance(text()) + 2 * horizontalPadding, fm.height() + 10};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The fill leaves 2 pixels of track visible on each side, and its corner radius shrinks by
        // the same amount, 6 - 2 = 4, so that both curves run parallel.
        const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        if (isChecked()) {
            QPainterPath path;
            path.addRoundedRect(r, trackRadius - inset, trackRadius - inset);
            const QPalette pal = palette();
            // The palette counts as dark when the window colour is darker than its text. The base
            // colour is used for the fill only in a light palette.
            const bool dark = pal.color(QPalette::Window).lightness() < pal.color(QPalette::WindowText).lightness();
            QColor fill = dark ? pal.color(QPalette::Button).lighter(150) : pal.color(QPalette::Base);
            p.fillPath(path, fill);
            p.setPen(QPen(style::separator(), 0.5));
            p.drawPath(path);
        } else if (isDown() || underMouse()) {
            QPainterPath path;
            path.addRoundedRect(r, trackRadius - inset, trackRadius - inset);
            p.fillPath(path, style::withAlpha(palette().color(QPalette::WindowText), isDown() ? 0.10 : 0.05));
        }
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        const QFontMetrics fm(font());
        // The control's layout sets the width without regard to this title, so the text may have
        // to be shortened.
        p.drawText(rect(), Qt::AlignCenter, fm.elidedText(text(), Qt::ElideRight, width() - 2 * inset));
    }

    void enterEvent(QEnterEvent *e) override
    {
        QAbstractButton::enterEvent(e);
        update();
    }
    void leaveEvent(QEvent *e) override
    {
        QAbstractButton::leaveEvent(e);
        update();
    }
};

} // namespace

SegmentedControl::SegmentedControl(QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    // idClicked follows a click, not setChecked(), which is why setCurrentIndex() does not end up
    // in choose().
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedControl::choose);
}

void SegmentedControl::setSegments(const QStringList &titles)
{
    // The same titles leave the buttons and the current choice as they are.
    if (titles == segments())
        return;
    // A deleted button leaves its group, so the ids can start from 0 again and nothing is checked
    // afterwards.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    for (int i = 0; i < titles.size(); ++i) {
        auto *b = new SegmentButton(titles.at(i), this);
        b->setObjectName(u"segment%1"_s.arg(i));
        m_group->addButton(b, i);
        m_buttons.append(b);
        // A child added to a parent that is already visible stays hidden until it is shown.
        b->show();
    }
    layoutSegments();
    updateGeometry();
    update();
}

void SegmentedControl::retitle(const QStringList &titles)
{
    // Surplus titles are ignored, and segments without a new title keep the old one.
    for (qsizetype i = 0; i < titles.size() && i < m_buttons.size(); ++i) {
        m_buttons[i]->setText(titles[i]);
        m_buttons[i]->setAccessibleName(titles[i]);
    }
    updateGeometry();
    update();
}

QStringList SegmentedControl::segments() const
{
    QStringList out;
    out.reserve(m_buttons.size());
    for (const QAbstractButton *b : m_buttons)
        out.append(b->text());
    return out;
}

void SegmentedControl::setCurrentIndex(int index)
{
    if (index == currentIndex())
        return;
    if (index < 0 || index >= m_buttons.size()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while
        // all of them are cleared.
        m_group->setExclusive(false);
        for (QAbstractButton *b : std::as_const(m_buttons))
            b->setChecked(false);
        m_group->setExclusive(true);
    } else {
        m_buttons.at(index)->setChecked(true);
    }
    update();
}

int SegmentedControl::currentIndex() const
{
    // The group returns -1 when nothing is checked.
    return m_group->checkedId();
}

QAbstractButton *SegmentedControl::segmentButton(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

QSize SegmentedControl::sizeHint() const
{
    int w = 0;
    int h = fontMetrics().height() + 10;
    for (const QAbstractButton *b : m_buttons) {
        w = qMax(w, b->sizeHint().width());
        h = qMax(h, b->sizeHint().height());
    }
    // Every segment gets the width of the widest: hints of 50, 70 and 60 ask for 3 * 70 = 210.
    // Without segments the width is still 1.
    return {qMax(1, int(w * m_buttons.size())), h};
}

QSize SegmentedControl::minimumSizeHint() const
{
    // Titles can be elided, so each segment needs only 4 pixels here: three segments give 3 * 4 +
    // 8 = 20.
    return {int(m_buttons.size()) * 2 * inset + 8, sizeHint().height()};
}

void SegmentedControl::choose(int index)
{
    // The button group has already checked the clicked segment.
    if (index < 0 || index >= m_buttons.size())
        return;
    // For a key press this is what moves the selection; after a click it changes nothing.
    m_buttons.at(index)->setChecked(true);
    update();
    if (hasFocus() && QAccessible::isActive()) {
        // A screen reader follows the chosen segment, which has the focus.
        QAccessibleEvent focus(m_buttons.at(index), QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
    // Sent last, so a receiver already reads the new currentIndex(). Clicking the segment that is
    // already chosen sends it again.
    Q_EMIT activated(index);
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel so that the outline, 1 wide, lies inside the widget instead of
    // being cut at its edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath track;
    track.addRoundedRect(r, trackRadius, trackRadius);
    p.fillPath(track, style::withAlpha(palette().color(QPalette::WindowText), 0.07));
    p.setPen(QPen(style::separator(), 1));
    p.drawPath(track);

    // Dividers only between two unselected segments, as the selected one
    // already stands out.
    const int current = currentIndex();
    p.setPen(QPen(style::separator(), 1));
    // With four segments and segment 1 chosen, only the divider before segment 3 is drawn.
    for (int i = 1; i < m_buttons.size(); ++i) {
        if (i == current || i - 1 == current)
            continue;
        const qreal x = m_buttons.at(i)->geometry().left() + 0.5;
        p.drawLine(QPointF(x, height() * 0.25), QPointF(x, height() * 0.75));
    }
}

void SegmentedControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSegments();
}

void SegmentedControl::keyPressEvent(QKeyEvent *event)
{
    const int n = int(m_buttons.size());
    if (n == 0 || !isEnabled()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int current = currentIndex();
    int next = current;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        // The choice does not wrap at either end, and with nothing chosen (-1) the arrow keys all
        // start at segment 0.
        next = current <= 0 ? 0 : current - 1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        next = current < 0 ? 0 : qMin(n - 1, current + 1);
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = n - 1;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (next != current)
        choose(next);
    // Accepted even when the choice did not move, so an arrow key at the end of the row does not
    // go on to the parent.
    event->accept();
}

void SegmentedControl::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::EnabledChange) {
        // A new font changes the size hints as well as the look.
        updateGeometry();
        update();
    }
}

void SegmentedControl::layoutSegments()
{
    const int n = int(m_buttons.size());
    if (n == 0)
        return;
    // Equal widths; the last segment takes the rounding remainder.
    const int w = width() / n;
    // A width of 100 with three segments gives w = 33: they start at 0, 33 and 66, and the last is
    // 34 wide.
    for (int i = 0; i < n; ++i) {
        const int x = i * w;
        const int segWidth = i == n - 1 ? width() - x : w;
        m_buttons.at(i)->setGeometry(x, 0, segWidth, height());
    }
}
