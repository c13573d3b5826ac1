// The window for someone on the keyboard: Tab visits every control in the
// order they are seen, in every preview mode and with the exclusions editor
// open, never sticks (in the table and the tree neither), and comes back the
// same way with Shift+Tab; one focus ring marks the control that has the
// keys; after a scan the keys are where they were.

#include "AppState.h"
#include "ContentView.h"
#include "DropZoneView.h"
#include "OptionsPanelView.h"
#include "PreviewAreaView.h"
#include "SmallWindow.h"
#include "FileScanner.h"
#include "FocusRing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString nameOf(QWidget *w)
{
    return w ? w->objectName() : u"(none)"_s;
}

// Presses Tab (or Shift+Tab) until the focus comes back to where it started.
QList<QWidget *> walk(QWidget *start, bool backwards)
{
    QList<QWidget *> visited;
    start->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 200; ++i) {
        QWidget *before = QApplication::focusWidget();
        visited.append(before);
        QTest::keyClick(before, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget *after = QApplication::focusWidget();
        if (after == before) {
            qWarning("Tab is stuck on %s", qPrintable(nameOf(before)));
            return visited;
        }
        if (after == start)
            return visited;
    }
    qWarning("Tab never came back to %s", qPrintable(nameOf(start)));
    return visited;
}

QStringList names(const QList<QWidget *> &widgets)
{
    QStringList out;
    for (QWidget *w : widgets)
        out.append(nameOf(w));
    return out;
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tabFollowsWhatIsSeen_data();
    void tabFollowsWhatIsSeen();
    void oneRingOnTheFocusedControl();
    void keysReturnAfterStopAndRescan();
};

void TestKeyboard::tabFollowsWhatIsSeen_data()
{
    QTest::addColumn<PreviewMode>("mode");
    QTest::addColumn<QString>("content");
    QTest::newRow("text") << PreviewMode::text << u"textPreview"_s;
    QTest::newRow("table") << PreviewMode::table << u"itemTable"_s;
    QTest::newRow("tree") << PreviewMode::tree << u"itemTree"_s;
}

void TestKeyboard::tabFollowsWhatIsSeen()
{
    QFETCH(PreviewMode, mode);
    QFETCH(QString, content);
    SmallWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    w.state->selectFolder(QUrl::fromLocalFile(w.dir.path()));
    QTRY_VERIFY(!w.state->isScanning());
    w.view.preview()->setPreviewMode(mode);
    w.view.options()->setExclusionsExpanded(true);
    // A custom rule brings a remove button among the chips.
    w.state->setCustomExclusionInput(u"*.tmp"_s);
    w.state->addCustomExclusion();
    QTRY_VERIFY(w.view.findChild<QWidget *>(u"exclusionsView"_s));
    QTest::qWait(2 * 200); // the editor's reveal

    QWidget *browse = w.view.findChild<QWidget *>(u"browseButton"_s);
    const QList<QWidget *> forward = walk(browse, false);

    QStringList expected{u"browseButton"_s, u"rescanButton"_s, u"languageControl"_s, u"pathField"_s,
                         u"goButton"_s, u"itemTypeControl"_s, u"pathModeControl"_s, u"extensionModeControl"_s,
                         u"depthControl"_s, u"visibilityControl"_s, u"sortOrderControl"_s, u"exclusionsButton"_s,
                         u"enableAllButton"_s, u"disableAllButton"_s, u"gitignoreCheckBox"_s};
    for (int i = 0; i < 12; ++i)
        expected << u"ruleCheckBox"_s;
    expected << u"ruleCheckBox"_s << u"removeRuleButton"_s; // the custom rule, last
    expected << u"addPatternField"_s << u"searchField"_s << u"previewModeControl"_s << content << u"copyButton"_s
             << u"saveTxtButton"_s << u"saveCsvButton"_s << u"moreButton"_s;
    QCOMPARE(names(forward), expected);

    // Every control that takes the keys is on the way: none is left out.
    for (QWidget *widget : w.view.findChildren<QWidget *>()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled()
            && !widget->focusProxy())
            QVERIFY2(forward.contains(widget), qPrintable(nameOf(widget)));
    }

    // In the order seen: each next control lies further right on the same
    // row, or on a row below.
    for (qsizetype i = 1; i < forward.size(); ++i) {
        const QRect a(forward[i - 1]->mapTo(&w.view, QPoint()), forward[i - 1]->size());
        const QRect b(forward[i]->mapTo(&w.view, QPoint()), forward[i]->size());
        const bool sameRow = b.top() < a.bottom() && a.top() < b.bottom();
        QVERIFY2(sameRow ? b.left() >= a.right() : b.top() >= a.top(),
                 qPrintable(nameOf(forward[i - 1]) + u" then "_s + nameOf(forward[i])));
    }

    // Shift+Tab goes back the same way.
    const QList<QWidget *> backward = walk(browse, true);
    QList<QWidget *> reversed(forward.crbegin(), forward.crend());
    reversed.prepend(reversed.takeLast());
    QCOMPARE(names(backward), names(reversed));
}

void TestKeyboard::oneRingOnTheFocusedControl()
{
    SmallWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    w.state->selectFolder(QUrl::fromLocalFile(w.dir.path()));
    QTRY_VERIFY(!w.state->isScanning());
    w.view.preview()->setPreviewMode(PreviewMode::table);
    auto *ring = w.view.findChild<FocusRing *>();
    QVERIFY(ring);

    // Around a control, a point away; inside the edge of the listing.
    for (const QString &name : {u"browseButton"_s, u"copyButton"_s, u"depthControl"_s, u"searchField"_s}) {
        auto *control = w.view.findChild<QWidget *>(name);
        control->setFocus(Qt::TabFocusReason);
        QCOMPARE(ring->target(), control);
        // The search field is ringed with the box it sits in.
        QWidget *ringed = name == u"searchField"_s ? w.view.findChild<QWidget *>(u"searchBox"_s) : control;
        const QRect area(ringed->mapTo(&w.view, QPoint()), ringed->size());
        QCOMPARE(ring->ringRect(), area.adjusted(-3, -3, 3, 3));
    }
    auto *table = w.view.findChild<QAbstractItemView *>(u"itemTable"_s);
    table->setFocus(Qt::TabFocusReason);
    QCOMPARE(ring->ringRect(), QRect(table->mapTo(&w.view, QPoint()), table->size()));
    // The current row is there to be seen and moved.
    QVERIFY(table->currentIndex().isValid());
    const int row = table->currentIndex().row();
    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(table->currentIndex().row(), row + 1);
    // A control that goes away takes the ring with it.
    w.view.preview()->setPreviewMode(PreviewMode::text);
    QVERIFY(ring->target() != table);
}

void TestKeyboard::keysReturnAfterStopAndRescan()
{
    SmallWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    w.state->selectFolder(QUrl::fromLocalFile(w.dir.path()));
    QTRY_VERIFY(!w.state->isScanning());
    auto gate = std::make_shared<std::atomic<bool>>(false);
    w.state->setScanFunction([gate](const FolderPath &folder, ScanDepth depth, const std::atomic<bool> *stop) {
        while (!gate->load() && !stop->load())
            QThread::msleep(1);
        return FileScanner::scan(folder, depth);
    });

    // F5 in the listing: the keys wait on Stop, Esc stops, the listing has them again.
    w.view.preview()->setPreviewMode(PreviewMode::table);
    auto *table = w.view.findChild<QAbstractItemView *>(u"itemTable"_s);
    table->setFocus(Qt::TabFocusReason);
    QTest::keyClick(table, Qt::Key_F5);
    QVERIFY(w.state->isScanning());
    QCOMPARE(nameOf(QApplication::focusWidget()), u"stopScanButton"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!w.state->isScanning());
    QTRY_COMPARE(nameOf(QApplication::focusWidget()), u"itemTable"_s);

    // Rescan from the keyboard: disabled while it scans, it has the keys again after.
    auto *rescan = w.view.findChild<QWidget *>(u"rescanButton"_s);
    rescan->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rescan, Qt::Key_Space);
    QVERIFY(w.state->isScanning());
    QVERIFY(!rescan->hasFocus());
    gate->store(true);
    QTRY_VERIFY(!w.state->isScanning());
    QTRY_VERIFY(rescan->hasFocus());

    // Moved by the user while it scans: left where the user put it.
    gate->store(false);
    rescan->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rescan, Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget *chosen = QApplication::focusWidget();
    gate->store(true);
    QTRY_VERIFY(!w.state->isScanning());
    QTest::qWait(10);
    QCOMPARE(QApplication::focusWidget(), chosen);
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
