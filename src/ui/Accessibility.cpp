#include "Accessibility.h"

#include "SegmentedControl.h"
#include "SelectableTextView.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr const char *alertProperty = "quarvoAlert";
constexpr const char *alertShownProperty = "quarvoAlertShown"; // whether it was shown when last announced

// One segment: a tab of its control, selected when chosen, pressed to choose.
class AccessibleSegment : public QAccessibleWidget
{
public:
    explicit AccessibleSegment(QAbstractButton *button) : QAccessibleWidget(button, QAccessible::PageTab) {}

    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = button()->isChecked();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return button()->text();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == pressAction() && button()->isEnabled())
            button()->click();
    }
};

// The control: a list of tabs whose focus is on the chosen one.
class AccessibleSegments : public QAccessibleWidget
{
public:
    explicit AccessibleSegments(SegmentedControl *control) : QAccessibleWidget(control, QAccessible::PageTabList) {}

    SegmentedControl *control() const { return static_cast<SegmentedControl *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        // The chosen segment is the control's value.
        if (t == QAccessible::Value || t == QAccessible::Description) {
            if (QAbstractButton *chosen = control()->segmentButton(control()->currentIndex()))
                return chosen->text();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessibleInterface *focusChild() const override
    {
        if (!control()->hasFocus())
            return nullptr;
        return QAccessible::queryAccessibleInterface(control()->segmentButton(control()->currentIndex()));
    }
};

// The text preview: text to read and select, not to edit.
class AccessibleTextPreview : public QAccessibleWidget
{
public:
    explicit AccessibleTextPreview(SelectableTextView *view) : QAccessibleWidget(view, QAccessible::EditableText) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }
};

// A button whose menu pops up at once ("..."): Qt offers a screen reader
// only "ShowMenu" for it and does nothing on it, so the menu could not be
// opened but with the keyboard. Both actions open the menu, after the
// reader's request has its answer, since the menu runs until it closes.
// The menu is the button's last child, as a menu bar's menus are its
// items': Qt leaves pop-ups out of the application's windows, so a reader
// could not find it otherwise.
class AccessibleMenuButton : public QAccessibleWidget
{
public:
    explicit AccessibleMenuButton(QToolButton *button) : QAccessibleWidget(button, QAccessible::ButtonMenu) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.hasPopup = true;
        return s;
    }

    int childCount() const override { return QAccessibleWidget::childCount() + (menuInterface() ? 1 : 0); }

    QAccessibleInterface *child(int index) const override
    {
        const int own = QAccessibleWidget::childCount();
        return index < own ? QAccessibleWidget::child(index) : index == own ? menuInterface() : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child && child == menuInterface())
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction(), showMenuAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override
    {
        auto *button = static_cast<QToolButton *>(widget());
        if ((name == pressAction() || name == showMenuAction()) && button->isEnabled())
            QMetaObject::invokeMethod(button, &QToolButton::showMenu, Qt::QueuedConnection);
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QAccessibleInterface *menuInterface() const
    {
        QMenu *menu = static_cast<QToolButton *>(widget())->menu();
        return menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    }
};

// A banner: an alert whose name is its message.
class AccessibleAlert : public QAccessibleWidget
{
public:
    explicit AccessibleAlert(QWidget *banner) : QAccessibleWidget(banner, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return widget()->property(alertProperty).toString();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *describe(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (auto *control = qobject_cast<SegmentedControl *>(widget))
        return new AccessibleSegments(control);
    if (auto *button = qobject_cast<QAbstractButton *>(widget);
        button && qobject_cast<SegmentedControl *>(button->parentWidget()))
        return new AccessibleSegment(button);
    if (auto *button = qobject_cast<QToolButton *>(widget);
        button && button->menu() && button->popupMode() == QToolButton::InstantPopup)
        return new AccessibleMenuButton(button);
    if (auto *view = qobject_cast<SelectableTextView *>(widget))
        return new AccessibleTextPreview(view);
    if (widget->property(alertProperty).isValid())
        return new AccessibleAlert(widget);
    return nullptr;
}

} // namespace

namespace accessibility {

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(describe);
        return true;
    }();
    (void)installed;
}

void markAlert(QWidget *banner)
{
    banner->setProperty(alertProperty, QString());
    banner->setProperty(alertShownProperty, false);
}

void announce(QWidget *banner, const QString &text)
{
    const bool shown = banner->isVisibleTo(banner->parentWidget());
    const bool renamed = banner->property(alertProperty).toString() != text;
    const bool appeared = shown && !banner->property(alertShownProperty).toBool();
    banner->setProperty(alertProperty, text);
    banner->setProperty(alertShownProperty, shown);
    if (renamed) {
        QAccessibleEvent event(banner, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    if (shown && (renamed || appeared)) {
        QAccessibleEvent alert(banner, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

} // namespace accessibility
