// What assistive technology is told, without a bus: every control that takes
// the keys has a name and a role in the window's language, the table and the
// tree tell their rows and which one is current, and a notice is an alert
// named by what it says. Offscreen no events go out: accessibility_bus hears
// them through AT-SPI.

#include "AppState.h"
#include "ContentView.h"
#include "OptionsPanelView.h"
#include "PreviewAreaView.h"
#include "SmallWindow.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString nameOf(QWidget *w)
{
    return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyControlIsNamed();
    void listingsTellRowsAndTheCurrentOne();
    void noticesAreAlerts();
};

void TestAccessibility::everyControlIsNamed()
{
    SmallWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    w.state->selectFolder(QUrl::fromLocalFile(w.dir.path()));
    QTRY_VERIFY(!w.state->isScanning());
    w.view.options()->setExclusionsExpanded(true);
    w.state->setCustomExclusionInput(u"*.tmp"_s);
    w.state->addCustomExclusion();

    QHash<QWidget *, QString> english;
    for (const AppLanguage language : {AppLanguage::en, AppLanguage::ru}) {
        w.state->setLanguage(language);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        for (QWidget *widget : w.view.findChildren<QWidget *>()) {
            if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() || !widget->isVisible())
                continue;
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(face);
            const QString name = face->text(QAccessible::Name);
            QVERIFY2(!name.trimmed().isEmpty(), qPrintable(widget->objectName()));
            QVERIFY2(face->role() != QAccessible::Client && face->role() != QAccessible::NoRole,
                     qPrintable(widget->objectName()));
            if (language == AppLanguage::en)
                english.insert(widget, name);
        }
    }
    // Named in the window's language (the patterns and the language codes are no words).
    QCOMPARE(nameOf(w.view.findChild<QWidget *>(u"pathField"_s)), u"Путь к папке"_s);
    QCOMPARE(nameOf(w.view.findChild<QWidget *>(u"moreButton"_s)), u"Ещё"_s);
    QCOMPARE(nameOf(w.view.findChild<QWidget *>(u"removeRuleButton"_s)), u"Удалить *.tmp"_s);
    QCOMPARE(english.value(w.view.findChild<QWidget *>(u"itemTypeControl"_s)), u"Show"_s);
    auto *segments = QAccessible::queryAccessibleInterface(w.view.findChild<QWidget *>(u"itemTypeControl"_s));
    QCOMPARE(segments->role(), QAccessible::PageTabList);
    QCOMPARE(segments->text(QAccessible::Value), u"Все"_s);
    QCOMPARE(segments->childCount(), 3);
    QCOMPARE(segments->child(0)->role(), QAccessible::PageTab);
    QVERIFY(segments->child(0)->state().selected);
    QVERIFY(!segments->child(1)->state().selected);
}

void TestAccessibility::listingsTellRowsAndTheCurrentOne()
{
    SmallWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    w.state->selectFolder(QUrl::fromLocalFile(w.dir.path()));
    QTRY_VERIFY(!w.state->isScanning());
    for (const auto &[mode, name] : {std::pair{PreviewMode::table, u"itemTable"_s}, {PreviewMode::tree, u"itemTree"_s}}) {
        w.view.preview()->setPreviewMode(mode);
        auto *view = w.view.findChild<QAbstractItemView *>(name);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(view);
        QVERIFY(face->tableInterface());
        // The tree's rows are laid out when it is next drawn: the scanned folder and its three.
        QTRY_COMPARE(face->tableInterface()->rowCount(), mode == PreviewMode::table ? 3 : 4);
        view->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view, Qt::Key_Down);
        // The current row has the focus.
        QAccessibleInterface *current = face->focusChild();
        QVERIFY(current);
        QCOMPARE(current->text(QAccessible::Name), view->currentIndex().data().toString());
    }
}

void TestAccessibility::noticesAreAlerts()
{
    SmallWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    auto *banner = w.view.findChild<QWidget *>(u"errorBanner"_s);
    QCOMPARE(QAccessible::queryAccessibleInterface(banner)->role(), QAccessible::AlertMessage);
    w.state->setErrorMessage(u"Scan error: gone"_s);
    QCOMPARE(nameOf(banner), u"Scan error: gone"_s);
    w.state->setErrorMessage(u"Scan error: other"_s);
    QCOMPARE(nameOf(banner), u"Scan error: other"_s);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
