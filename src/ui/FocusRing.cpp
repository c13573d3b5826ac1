#include "FocusRing.h"

#include "Style.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

#include <memory>

namespace {

constexpr int gap = 1; // between a control and its ring

// Views that fill their panel edge to edge: a ring outside them would be
// cut off, so it goes just inside.
bool ringsInside(const QWidget *w)
{
    return qobject_cast<const QAbstractScrollArea *>(w) != nullptr;
}

// QStyleOption's destructor is not virtual: a copy must be deleted as the
// kind it was made as.
using OptionCopy = std::unique_ptr<QStyleOption, void (*)(QStyleOption *)>;

template <typename Option>
void deleteAs(QStyleOption *option)
{
    delete static_cast<Option *>(option);
}

OptionCopy noCopy()
{
    return OptionCopy(nullptr, &deleteAs<QStyleOption>);
}

// Options with the focus state taken out, for the style beneath.
template <typename Option>
OptionCopy withoutFocus(const QStyleOption *option)
{
    if (auto *typed = qstyleoption_cast<const Option *>(option)) {
        OptionCopy copy(new Option(*typed), &deleteAs<Option>);
        copy->state &= ~QStyle::State_HasFocus;
        return copy;
    }
    return noCopy();
}

// The first of `Options` that `option` is, copied without the focus.
template <typename... Options>
OptionCopy firstWithoutFocus(const QStyleOption *option)
{
    OptionCopy copy = noCopy();
    ((copy = copy ? std::move(copy) : withoutFocus<Options>(option)), ...);
    return copy;
}

OptionCopy unfocused(const QStyleOption *option)
{
    if (!option || !(option->state & QStyle::State_HasFocus))
        return noCopy();
    if (auto copy = firstWithoutFocus<QStyleOptionButton, QStyleOptionFrame, QStyleOptionComboBox,
                                      QStyleOptionToolButton, QStyleOptionViewItem, QStyleOptionSlider,
                                      QStyleOptionSpinBox, QStyleOptionHeader>(option))
        return copy;
    // A kind not named above is passed on as it is, focus and all: copied
    // as its base class it would lose what the style needs of it.
    if (option->type != QStyleOption::SO_Default)
        return noCopy();
    OptionCopy copy(new QStyleOption(*option), &deleteAs<QStyleOption>);
    copy->state &= ~QStyle::State_HasFocus;
    return copy;
}

} // namespace

FocusRing::FocusRing(QWidget *window) : QWidget(window)
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(window->rect());
    window->installEventFilter(this);
    raise();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
    follow(QApplication::focusWidget());
}

void FocusRing::follow(QWidget *focused)
{
    QWidget *window = parentWidget();
    if (focused && !window->isAncestorOf(focused))
        focused = nullptr;
    for (const QPointer<QWidget> &w : std::as_const(m_watched)) {
        if (w && w != window)
            w->removeEventFilter(this);
    }
    m_watched.clear();
    m_target = focused;
    for (QWidget *w = focused; w && w != window; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
    }
    place();
}

void FocusRing::place()
{
    const QRect before = m_ring;
    const QRect beforeClip = m_clip;
    m_ring = {};
    m_clip = rect();
    QWidget *target = m_target;
    // A field drawn inside a box of its own (the search) is ringed with it.
    if (target) {
        if (auto *around = qobject_cast<QWidget *>(target->property(ringAroundProperty).value<QObject *>()))
            target = around;
    }
    if (target && target->isVisible() && target->window()->isActiveWindow()) {
        m_inside = ringsInside(target);
        const QRect area(target->mapTo(parentWidget(), QPoint(0, 0)), target->size());
        m_ring = m_inside ? area : area.adjusted(-gap - width, -gap - width, gap + width, gap + width);
        // Within a scrolling area the ring ends at its edge, like the control.
        for (QWidget *w = target->parentWidget(); w && w != parentWidget(); w = w->parentWidget()) {
            if (auto *scroll = qobject_cast<QAbstractScrollArea *>(w->parentWidget()); scroll && scroll->viewport() == w)
                m_clip &= QRect(w->mapTo(parentWidget(), QPoint(0, 0)), w->size());
        }
    }
    if (m_ring != before || m_clip != beforeClip) {
        update(before.adjusted(-1, -1, 1, 1));
        update(m_ring.adjusted(-1, -1, 1, 1));
    }
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == parentWidget())
            setGeometry(parentWidget()->rect());
        place();
        break;
    case QEvent::ChildAdded:
        // Whatever the window adds later must stay beneath the ring.
        if (watched == parentWidget())
            raise();
        break;
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        place();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent *)
{
    if (m_ring.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(m_clip);
    const qreal half = width / 2.0;
    const QRectF ring = QRectF(m_ring).adjusted(half, half, -half, -half);
    const qreal radius = m_inside ? 3 : 6;
    p.setPen(QPen(style::focusRing(), width));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(ring, radius, radius);
}

void FocusRingStyle::install()
{
    if (!qobject_cast<FocusRingStyle *>(QApplication::style()))
        QApplication::setStyle(new FocusRingStyle(QApplication::style()->name()));
}

void FocusRingStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    if (element == PE_FrameFocusRect)
        return;
    const auto copy = unfocused(option);
    QProxyStyle::drawPrimitive(element, copy ? copy.get() : option, painter, widget);
}

void FocusRingStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    const auto copy = unfocused(option);
    QProxyStyle::drawControl(element, copy ? copy.get() : option, painter, widget);
}

void FocusRingStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                        QPainter *painter, const QWidget *widget) const
{
    const auto copy = unfocused(option);
    QProxyStyle::drawComplexControl(control, copy ? static_cast<const QStyleOptionComplex *>(copy.get()) : option,
                                    painter, widget);
}
