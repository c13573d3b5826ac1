// The options panel and the exclusions editor driven like a user would,
// against a real AppState and a small folder tree.

#include "PanelTestSupport.h"

#include "ExclusionsView.h"
#include "FlowGridLayout.h"
#include "Icons.h"
#include "OptionsPanelView.h"
#include "SegmentedControl.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTextDocumentFragment>
#include <QToolButton>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Counts the scans the state starts, running the real scanner.
std::shared_ptr<std::atomic<int>> countScans(AppState &state)
{
    // The lambda and the caller share the counter, so it stays valid whichever of them goes first.
    // It is atomic, so the count holds whatever thread runs the scan. Call this before selecting a
    // folder, or the first scan goes uncounted.
    auto count = std::make_shared<std::atomic<int>>(0);
    state.setScanFunction([count](const FolderPath &folder, ScanDepth depth, const std::atomic<bool> *cancel) {
        count->fetch_add(1);
        return FileScanner::scan(folder, depth, cancel);
    });
    return count;
}

// Picks entry `index` of a segmented control or a pop-up menu with the mouse.
void choose(QWidget *control, int index)
{
    // A failed QVERIFY returns from this helper and not from the test that called it. The failure
    // is recorded, but the caller runs on to its next check.
    if (auto *segments = qobject_cast<SegmentedControl *>(control)) {
        QAbstractButton *button = segments->segmentButton(index);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        return;
    }
    auto *combo = qobject_cast<QComboBox *>(control);
    QVERIFY(combo);
    // The pop-up has to be open before the row is located and clicked. The waits on both sides let
    // the event loop show the list and then close it, so the choice has been made when the helper
    // returns.
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    QTRY_VERIFY(view->isVisible());
    const QRect rect = view->visualRect(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QTRY_VERIFY(!view->isVisible());
}

// Tests isHidden() and not isVisible(), so a cell scrolled out of view, or one in an editor not
// yet shown, still counts. A cell hidden explicitly is left out.
QList<QWidget *> visibleCells(QWidget *editor)
{
    QList<QWidget *> cells;
    const auto all = editor->findChildren<QWidget *>(u"ruleCell"_s);
    for (QWidget *cell : all) {
        if (!cell->isHidden())
            cells.append(cell);
    }
    return cells;
}

// Finds a cell by its "ruleId" property, compared with case, and not by its checkbox text, which
// may be shortened. Returns null when no unhidden cell has the pattern, which the tests also use
// to prove that a rule is gone.
QWidget *cellFor(QWidget *editor, const QString &pattern)
{
    for (QWidget *cell : visibleCells(editor)) {
        if (cell->property("ruleId").toString() == pattern)
            return cell;
    }
    return nullptr;
}

// Keeps the state's order, so an index found in this list is also valid in state.exclusions().
QStringList patterns(const AppState &state)
{
    QStringList list;
    for (const ExclusionItem &rule : state.exclusions())
        list.append(rule.pattern);
    return list;
}

qsizetype enabledCount(const AppState &state)
{
    qsizetype n = 0;
    for (const ExclusionItem &rule : state.exclusions())
        n += rule.isEnabled;
    return n;
}

// QIcon has no equality operator, so the icons are compared by the pixels they render at 16 by 16.
bool sameIcon(const QIcon &a, const QIcon &b)
{
    return a.pixmap(16, 16).toImage() == b.pixmap(16, 16).toImage();
}

} // namespace

// The folder tree is shared by the tests, while a test that needs an AppState builds its own, so
// options and rules do not carry over. The interface language does reach beyond one state, which
// is why cleanup() puts English back after every test function and data row, failed ones included.
class OptionsPanelTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tree;
    QString m_root; // m_tree's path with links resolved, as the state keeps it

private Q_SLOTS:
    void initTestCase();
    void cleanup() { uilanguage::install(AppLanguage::en); }

    void pickerChangesOptionWithoutRescan_data();
    void pickerChangesOptionWithoutRescan();
    void depthChangeRescansOnce();
    void depthWithoutFolderIsUsedByLaterScan();
    void exclusionsButtonCountsEnabledRules();
    void exclusionsButtonOpensAndClosesEditor();
    void languageSwitchKeepsTheOpenEditor();

    void bulkSwitches();
    void checkboxTogglesThroughState();
    void gitignoreBoxIsNotARule_data();
    void gitignoreBoxIsNotARule();
    void addPatterns_data();
    void addPatterns();
    void removeCustomRule();
    void patternWithSlashWarns();
    void gridScrollsToLastCellWhenCountChanges();
    void longPatternStaysOnOneLine();
    void gridColumns_data();
    void gridColumns();
};

void OptionsPanelTest::initTestCase()
{
    // A failure here makes Qt Test skip the remaining test functions, so they need not check the
    // tree again.
    QVERIFY(m_tree.isValid());
    makeProjectTree(m_tree.path());
    m_root = QFileInfo(m_tree.path()).canonicalFilePath();
}

// Each row starts from a fresh state and changes one option, so its listing differs from the
// starting one by that option alone. The indexes are positions in the control, counted from 0.
void OptionsPanelTest::pickerChangesOptionWithoutRescan_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("listing");

    QTest::newRow("files only") << u"itemTypeControl"_s << 1 << QStringList{u"notes.txt"_s, u"README.md"_s};
    QTest::newRow("folders only") << u"itemTypeControl"_s << 2 << QStringList{u"node_modules"_s, u"src"_s};
    // "%1" stands for the tree's root, which the test fills in when it joins the expected lines.
    QTest::newRow("full path") << u"pathModeControl"_s << 1
                               << QStringList{u"%1/node_modules"_s, u"%1/src"_s, u"%1/notes.txt"_s,
                                              u"%1/README.md"_s};
    // Files lose their extension while folder names stay whole: "notes.txt" becomes "notes" and
    // "src" is unchanged.
    QTest::newRow("no extension") << u"extensionModeControl"_s << 1
                                  << QStringList{u"node_modules"_s, u"src"_s, u"notes"_s, u"README"_s};
    QTest::newRow("visible and hidden") << u"visibilityControl"_s << 1
                                        << QStringList{u"node_modules"_s, u"src"_s, u".env"_s, u"notes.txt"_s,
                                                       u"README.md"_s};
    QTest::newRow("hidden only") << u"visibilityControl"_s << 2 << QStringList{u".env"_s};
    // Folders and files are mixed and case is ignored: "node_modules", "notes.txt", "README.md",
    // "src". Sorting by character code would put the capital R first.
    QTest::newRow("alphabetical") << u"sortOrderControl"_s << 1
                                  << QStringList{u"node_modules"_s, u"notes.txt"_s, u"README.md"_s, u"src"_s};
    // Folders still lead, but the two files swap places compared with the starting order, so this
    // row cannot pass if the sort order is left unchanged.
    QTest::newRow("size") << u"sortOrderControl"_s << 2
                          << QStringList{u"node_modules"_s, u"src"_s, u"README.md"_s, u"notes.txt"_s};
}

void OptionsPanelTest::pickerChangesOptionWithoutRescan()
{
    QFETCH(QString, control);
    QFETCH(int, index);
    QFETCH(QStringList, listing);

    AppState state;
    const auto scans = countScans(state);
    OptionsPanelView panel(&state);
    panel.resize(900, 200);
    panel.show();
    QVERIFY(selectAndWait(state, m_root));
    // The starting point for every row: folders before files, names with extensions, and no
    // ".env", because hidden entries are left out.
    QCOMPARE(state.plainTextOutput(), u"node_modules\nsrc\nnotes.txt\nREADME.md"_s);

    auto *picker = panel.findChild<QWidget *>(control);
    QVERIFY(picker);
    choose(picker, index);

    // Read straight after the click, with no waiting: the new option has to be applied to the
    // entries already scanned. The count of 1 below is the scan made by selectAndWait.
    QCOMPARE(state.plainTextOutput(), listing.join(u'\n').replace(u"%1"_s, m_root));
    QCOMPARE(state.isScanning(), false);
    QCOMPARE(scans->load(), 1);
}

// Unlike the other pickers, depth decides which entries are read at all, so each real change costs
// one scan: the count goes 1, 2, stays at 2 for a repeated choice, then reaches 3.
void OptionsPanelTest::depthChangeRescansOnce()
{
    AppState state;
    const auto scans = countScans(state);
    OptionsPanelView panel(&state);
    panel.show();
    QVERIFY(selectAndWait(state, m_root));
    QCOMPARE(scans->load(), 1);
    auto *depth = panel.findChild<SegmentedControl *>(u"depthControl"_s);
    QVERIFY(depth);

    choose(depth, 1);
    // The option changes at once, while the listing follows when the scan ends, so the listing is
    // checked after the wait.
    QCOMPARE(state.scanDepth(), ScanDepth::recursive);
    QTRY_VERIFY(!state.isScanning());
    QCOMPARE(scans->load(), 2);
    QVERIFY(state.plainTextOutput().contains(u"main.cpp"_s));

    // The depth already chosen starts nothing.
    choose(depth, 1);
    // Checked without a wait: a scan started by the click would already show as running or in the
    // count.
    QCOMPARE(state.isScanning(), false);
    QCOMPARE(scans->load(), 2);

    choose(depth, 0);
    QTRY_VERIFY(!state.isScanning());
    QCOMPARE(scans->load(), 3);
    // "main.cpp" lies below the first level, so its absence shows that the listing was replaced
    // and not added to.
    QVERIFY(!state.plainTextOutput().contains(u"main.cpp"_s));
    QCOMPARE(depth->currentIndex(), 0);
}

// With no folder there is nothing to scan, so the choice is just stored. The scan that a later
// selection starts must pick it up.
void OptionsPanelTest::depthWithoutFolderIsUsedByLaterScan()
{
    AppState state;
    const auto scans = countScans(state);
    OptionsPanelView panel(&state);
    panel.show();

    choose(panel.findChild<SegmentedControl *>(u"depthControl"_s), 1);
    QCOMPARE(state.scanDepth(), ScanDepth::recursive);
    QCOMPARE(state.isScanning(), false);
    QCOMPARE(scans->load(), 0);

    QVERIFY(selectAndWait(state, m_root));
    QCOMPARE(scans->load(), 1);
    // "lib.js" is not in the first-level listing, so finding it proves that this single scan was
    // recursive.
    QVERIFY(state.plainTextOutput().contains(u"lib.js"_s));
}

void OptionsPanelTest::exclusionsButtonCountsEnabledRules()
{
    AppState state;
    OptionsPanelView panel(&state);
    // A closed panel has no ExclusionsView child at all, so it must be expanded before the editor
    // can be looked up.
    panel.setExclusionsExpanded(true);
    panel.show();
    auto *button = panel.findChild<QPushButton *>(u"exclusionsButton"_s);
    auto *editor = panel.findChild<ExclusionsView *>();
    QVERIFY(button && editor);
    // Taken before custom rules are added, so the expected text follows the built-in list and
    // needs no change when that list grows.
    const auto builtIn = state.exclusions().size();

    QCOMPARE(button->text(), u"Exclusions (0)"_s);
    QTest::mouseClick(editor->findChild<QToolButton *>(u"enableAllButton"_s), Qt::LeftButton);
    QCOMPARE(button->text(), u"Exclusions (%1)"_s.arg(builtIn));
    QTest::mouseClick(editor->findChild<QToolButton *>(u"disableAllButton"_s), Qt::LeftButton);
    QCOMPARE(button->text(), u"Exclusions (0)"_s);

    // Custom rules count while enabled, like built-in ones.
    state.setCustomExclusionInput(u"build, dist"_s);
    state.addCustomExclusion();
    QCOMPARE(button->text(), u"Exclusions (2)"_s);
    // Traced from zero enabled rules: adding "build" and "dist" gives 2, switching "dist" off
    // gives 1, and switching the built-in ".git" on gives 2 again.
    state.toggleExclusion(u"dist"_s);
    QCOMPARE(button->text(), u"Exclusions (1)"_s);
    state.toggleExclusion(u".git"_s);
    QCOMPARE(button->text(), u"Exclusions (2)"_s);
}

void OptionsPanelTest::exclusionsButtonOpensAndClosesEditor()
{
    AppState state;
    OptionsPanelView panel(&state);
    panel.resize(900, panel.sizeHint().height());
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto *button = panel.findChild<QPushButton *>(u"exclusionsButton"_s);
    auto *reveal = panel.findChild<QWidget *>(u"exclusionsReveal"_s);
    QVERIFY(button && reveal);
    // The editor is created when opened and destroyed after closing, so a pointer to it must not
    // be kept across a close.
    QVERIFY(!panel.findChild<ExclusionsView *>());
    QVERIFY(sameIcon(button->icon(), icons::symbol(u"chevron.right"_s)));
    // The reference for both later height checks: the open panel must be over 100 pixels taller,
    // and the closed one must return to exactly this height.
    const int closedHeight = panel.sizeHint().height();

    QTest::mouseClick(button, Qt::LeftButton);
    // The flag and the arrow change with the click itself, while the height follows over time.
    // That is why these are plain checks and the height is waited for.
    QCOMPARE(panel.isExclusionsExpanded(), true);
    QVERIFY(sameIcon(button->icon(), icons::symbol(u"chevron.down"_s)));
    auto *editor = panel.findChild<ExclusionsView *>();
    QVERIFY(editor);
    // It grows from nothing to the editor's full height.
    QCOMPARE(reveal->maximumHeight(), 0);
    // QWIDGETSIZE_MAX is Qt's value for no limit. Reaching it means the opening has finished and
    // the height cap is lifted, so the layout alone sizes the editor from here on.
    QTRY_COMPARE(reveal->maximumHeight(), QWIDGETSIZE_MAX);
    QTRY_VERIFY(reveal->height() >= editor->minimumSizeHint().height());
    QVERIFY(panel.sizeHint().height() > closedHeight + 100);
    QVERIFY(editor->isVisible());

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(panel.isExclusionsExpanded(), false);
    QVERIFY(sameIcon(button->icon(), icons::symbol(u"chevron.right"_s)));
    QVERIFY(panel.findChild<ExclusionsView *>()); // still closing
    QTRY_VERIFY(!panel.findChild<ExclusionsView *>());
    QVERIFY(reveal->isHidden());
    // The layout takes in the hidden area on a later pass of the event loop, so the size hint is
    // waited for.
    QTRY_COMPARE(panel.sizeHint().height(), closedHeight);
}

void OptionsPanelTest::languageSwitchKeepsTheOpenEditor()
{
    // The same widgets take the new texts: the editor stays open, with what
    // was typed, the grid where it was scrolled and the focus where it was.
    AppState state;
    // Nine patterns starting with "a" and four with "b" make 13 enabled rules, the number expected
    // on the button below. They also give the grid enough rows to scroll.
    state.setCustomExclusionInput(u"a1, a2, a3, a4, a5, a6, a7, a8, a9, b1, b2, b3, b4"_s);
    state.addCustomExclusion();
    state.setCustomExclusionInput(u"typed"_s);
    OptionsPanelView panel(&state);
    panel.setExclusionsExpanded(true);
    panel.resize(820, 420);
    panel.show();
    // Keyboard focus needs an active window, not merely an exposed one, or the hasFocus() check
    // below could fail for reasons unrelated to the language.
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    auto *editor = panel.findChild<ExclusionsView *>();
    QVERIFY(editor);
    auto *bar = editor->findChild<QScrollArea *>(u"ruleScrollArea"_s)->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    // The middle is chosen because a grid that was rebuilt or scrolled by the switch would most
    // likely land at an end, which this value tells apart.
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    auto *field = editor->findChild<QLineEdit *>(u"addPatternField"_s);
    field->setFocus();
    field->setCursorPosition(2);
    auto *depth = panel.findChild<SegmentedControl *>(u"depthControl"_s);
    // Moves the picker off entry 0, so a control that lost its selection while taking new texts
    // would be noticed. No folder is selected, so this starts no scan.
    state.setScanDepth(ScanDepth::recursive);

    switchLanguage(state, AppLanguage::ru);
    // Compares pointers: an editor that was destroyed and built again would fail here even if it
    // looked the same.
    QCOMPARE(panel.findChild<ExclusionsView *>(), editor);
    QVERIFY(editor->isVisible());
    QCOMPARE(panel.findChild<QPushButton *>(u"exclusionsButton"_s)->text(), u"Исключения (13)"_s);
    QCOMPARE(editor->findChild<QToolButton *>(u"enableAllButton"_s)->text(), u"Включить все"_s);
    QCOMPARE(editor->findChild<QPushButton *>(u"addPatternButton"_s)->text(), u"Добавить"_s);
    QCOMPARE(field->placeholderText(), u"Добавить исключения, напр. .log, .pdf, dist..."_s);
    QVERIFY(cellFor(editor, u".git"_s)->findChild<QCheckBox *>()->toolTip().contains(
        u"Каталог системы контроля версий Git"_s));
    QVERIFY(cellFor(editor, u"a1"_s)->findChild<QCheckBox *>()->toolTip().contains(u"Исключение: a1"_s));
    QCOMPARE(depth->segments(), (QStringList{u"1-й уровень"_s, u"Рекурсивно"_s}));
    QCOMPARE(depth->currentIndex(), 1);
    QCOMPARE(panel.findChild<QComboBox *>(u"sortOrderControl"_s)->currentText(), u"Сначала папки"_s);
    QCOMPARE(field->text(), u"typed"_s);
    QVERIFY(field->hasFocus());
    // The cursor sits inside "typed", after "ty". Setting the field's text again would move it to
    // the end, at 5.
    QCOMPARE(field->cursorPosition(), 2);
    QCOMPARE(bar->value(), scrolled);

    // Switching back shows that the texts follow every switch and not just the first.
    switchLanguage(state, AppLanguage::en);
    QCOMPARE(panel.findChild<QPushButton *>(u"exclusionsButton"_s)->text(), u"Exclusions (13)"_s);
    QCOMPARE(depth->segments(), (QStringList{u"1st level"_s, u"Recursive"_s}));
}

void OptionsPanelTest::bulkSwitches()
{
    AppState state;
    ExclusionsView editor(&state);
    editor.show();
    // Looks the boxes up afresh on each call, so no pointer is kept from before a bulk change.
    const auto checkBoxes = [&] {
        QList<QCheckBox *> boxes;
        for (QWidget *cell : visibleCells(&editor))
            boxes.append(cell->findChild<QCheckBox *>());
        return boxes;
    };
    // A custom rule is added so that the bulk buttons are checked on both kinds of rule.
    state.setCustomExclusionInput(u"build"_s);
    state.addCustomExclusion();

    QTest::mouseClick(editor.findChild<QToolButton *>(u"enableAllButton"_s), Qt::LeftButton);
    QCOMPARE(enabledCount(state), state.exclusions().size());
    for (QCheckBox *box : checkBoxes())
        QVERIFY2(box->isChecked(), qPrintable(box->text()));

    QTest::mouseClick(editor.findChild<QToolButton *>(u"disableAllButton"_s), Qt::LeftButton);
    QCOMPARE(enabledCount(state), 0);
    for (QCheckBox *box : checkBoxes())
        QVERIFY2(!box->isChecked(), qPrintable(box->text()));
}

void OptionsPanelTest::checkboxTogglesThroughState()
{
    AppState state;
    ExclusionsView editor(&state);
    editor.resize(700, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // The same box is used to the end of the test, so a toggle must update the existing cell and
    // not replace it.
    auto *box = cellFor(&editor, u"node_modules"_s)->findChild<QCheckBox *>();
    QVERIFY(box);
    QVERIFY(box->toolTip().contains(u"Node.js package directory"_s));

    QTest::mouseClick(box, Qt::LeftButton);
    // patterns() keeps the order of the rules, so the index fits exclusions(). The pattern must be
    // present: indexOf() gives -1 otherwise, which at() does not accept.
    QVERIFY(state.exclusions().at(patterns(state).indexOf(u"node_modules"_s)).isEnabled);
    QVERIFY(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(!state.exclusions().at(patterns(state).indexOf(u"node_modules"_s)).isEnabled);
    QVERIFY(!box->isChecked());

    // The box shows the state's flag, also when the state changes elsewhere.
    state.toggleExclusion(u"node_modules"_s);
    QVERIFY(box->isChecked());
}

// The expected button text counts zero rules in both languages, since switching this box on must
// not add to the number.
void OptionsPanelTest::gitignoreBoxIsNotARule_data()
{
    QTest::addColumn<AppLanguage>("language");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("exclusions");
    QTest::newRow("en") << AppLanguage::en << u"Respect .gitignore files"_s << u"Exclusions (0)"_s;
    QTest::newRow("ru") << AppLanguage::ru << u"Учитывать файлы .gitignore"_s << u"Исключения (0)"_s;
}

void OptionsPanelTest::gitignoreBoxIsNotARule()
{
    QFETCH(AppLanguage, language);
    QFETCH(QString, label);
    QFETCH(QString, exclusions);
    AppState state;
    switchLanguage(state, language);
    OptionsPanelView panel(&state);
    panel.setExclusionsExpanded(true);
    panel.resize(800, 500);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto *editor = panel.findChild<ExclusionsView *>();
    auto *box = editor->findChild<QCheckBox *>(u"gitignoreCheckBox"_s);
    QVERIFY(box);
    QCOMPARE(box->text(), label);
    QVERIFY(!box->isChecked());
    // Above the rule grid, and not one of its cells.
    auto *grid = editor->findChild<QWidget *>(u"ruleScrollArea"_s);
    // Both points are mapped into the editor's coordinates, because the two widgets may have
    // different parents. The box's bottom edge may touch the grid's top but not pass it.
    QVERIFY(box->mapTo(editor, QPoint(0, box->height())).y() <= grid->mapTo(editor, QPoint()).y());
    QVERIFY(!cellFor(editor, label));

    box->click();
    QVERIFY(state.respectsGitignore());
    QCOMPARE(panel.findChild<QPushButton *>(u"exclusionsButton"_s)->text(), exclusions);
    QCOMPARE(enabledCount(state), 0);
    // Above the button, seen with the editor closed too.
    auto *note = panel.findChild<QLabel *>(u"gitignoreNote"_s);
    QCOMPARE(note->text(), language == AppLanguage::en ? u"+ .gitignore files"_s : u"+ файлы .gitignore"_s);
    // The editor goes away after its closing has run, so its absence is waited for before the note
    // is checked on its own.
    panel.setExclusionsExpanded(false);
    QTRY_VERIFY(!panel.findChild<ExclusionsView *>());
    QVERIFY(note->isVisible());
    state.setRespectsGitignore(false);
    QCOMPARE(note->text(), u" "_s);
}

// "added" lists the rules expected at the end of the list, and "inputAfter" the text left in the
// field. Input that names at least one pattern is cleared, even if nothing new comes of it.
void OptionsPanelTest::addPatterns_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("withReturn");
    QTest::addColumn<bool>("buttonEnabled");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QString>("inputAfter");

    // Commas and semicolons both separate patterns, and the spaces around them are dropped:
    // "build, dist;cache" gives three rules.
    const QStringList batch{u"build"_s, u"dist"_s, u"cache"_s};
    QTest::newRow("batch with Return") << u"build, dist;cache"_s << true << true << batch << QString();
    QTest::newRow("batch with Add") << u"build, dist;cache"_s << false << true << batch << QString();
    QTest::newRow("blank: Return changes nothing") << u"   "_s << true << false << QStringList() << u"   "_s;
    // The text is not blank, so the button is enabled, yet splitting it yields no pattern. The
    // input then stays as typed.
    QTest::newRow("separators only") << u" , ;"_s << false << true << QStringList() << u" , ;"_s;
    // Patterns are matched against existing ones without regard to case. ".GIT" therefore adds no
    // rule but switches the built-in ".git" on, as checked at the end of the test.
    QTest::newRow("built-in in other case") << u".GIT"_s << false << true << QStringList() << QString();
    // The second spelling is a duplicate of the first, so one rule is added and it keeps the
    // spelling "tmp".
    QTest::newRow("same pattern twice") << u"tmp, TMP"_s << true << true << QStringList{u"tmp"_s} << QString();
}

void OptionsPanelTest::addPatterns()
{
    QFETCH(QString, typed);
    QFETCH(bool, withReturn);
    QFETCH(bool, buttonEnabled);
    QFETCH(QStringList, added);
    QFETCH(QString, inputAfter);

    AppState state;
    ExclusionsView editor(&state);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto *field = editor.findChild<QLineEdit *>(u"addPatternField"_s);
    auto *add = editor.findChild<QPushButton *>(u"addPatternButton"_s);
    QVERIFY(field && add);
    QVERIFY(!add->isEnabled());
    const QStringList before = patterns(state);

    field->setFocus();
    QTest::keyClicks(field, typed);
    // The field and the state must agree before anything is submitted, since adding works on the
    // state's text.
    QCOMPARE(state.customExclusionInput(), typed);
    QCOMPARE(add->isEnabled(), buttonEnabled);
    if (withReturn)
        QTest::keyClick(field, Qt::Key_Return);
    else
        QTest::mouseClick(add, Qt::LeftButton);

    // Also fixes the order: new rules go after all existing ones, in the order typed.
    QCOMPARE(patterns(state), before + added);
    QCOMPARE(state.customExclusionInput(), inputAfter);
    QCOMPARE(field->text(), inputAfter);
    for (const QString &pattern : added) {
        QWidget *cell = cellFor(&editor, pattern);
        QVERIFY2(cell, qPrintable(pattern));
        QVERIFY(cell->findChild<QCheckBox *>()->isChecked());
    }
    // This row adds nothing, so the loop above checks no cell. What it must prove is that the
    // built-in rule got switched on.
    if (QTest::currentDataTag() == QByteArrayView("built-in in other case"))
        QVERIFY(cellFor(&editor, u".git"_s)->findChild<QCheckBox *>()->isChecked());
}

void OptionsPanelTest::removeCustomRule()
{
    AppState state;
    ExclusionsView editor(&state);
    editor.show();
    state.setCustomExclusionInput(u"tmp1, tmp2"_s);
    state.addCustomExclusion();
    // New rules are appended, so leaving out the last two gives the built-in patterns.
    const QStringList builtIn = patterns(state).mid(0, state.exclusions().size() - 2);

    // Only custom rules can be removed.
    for (QWidget *cell : visibleCells(&editor)) {
        // Tells custom rules by the prefix, which relies on no built-in pattern starting with
        // "tmp".
        const bool custom = cell->property("ruleId").toString().startsWith(u"tmp"_s);
        QCOMPARE(cell->findChild<QToolButton *>(u"removeRuleButton"_s) != nullptr, custom);
    }
    auto *remove = cellFor(&editor, u"tmp1"_s)->findChild<QToolButton *>(u"removeRuleButton"_s);
    QCOMPARE(remove->toolTip(), u"Remove custom exclusion"_s);
    QTest::mouseClick(remove, Qt::LeftButton);

    QCOMPARE(patterns(state), builtIn + QStringList{u"tmp2"_s});
    // cellFor passes over hidden cells, so this holds whether the cell is already deleted or just
    // hidden until then.
    QVERIFY(!cellFor(&editor, u"tmp1"_s));
    QCOMPARE(visibleCells(&editor).size(), state.exclusions().size());
}

// A pattern that holds "/" matches nothing: its cell says so, in either
// language, and the others do not.
void OptionsPanelTest::patternWithSlashWarns()
{
    const std::pair<AppLanguage, QString> cases[] = {
        {AppLanguage::en, u"Pattern 'docs/*.pdf' contains '/' and matches nothing; patterns match names"_s},
        {AppLanguage::ru, u"Шаблон 'docs/*.pdf' содержит '/' и ни с чем не совпадает; шаблоны сравниваются с именами"_s},
    };
    // Each language gets its own state and editor, so the warning is built in that language from
    // the start and not by a switch.
    for (const auto &[language, warning] : cases) {
        AppState state;
        state.setLanguage(language);
        state.setCustomExclusionInput(u"docs/*.pdf, *.log"_s);
        state.addCustomExclusion();
        ExclusionsView editor(&state);
        editor.show();
        QWidget *slashed = cellFor(&editor, u"docs/*.pdf"_s);
        QWidget *plain = cellFor(&editor, u"*.log"_s);
        QVERIFY(slashed && plain);
        QVERIFY(slashed->property("matchesNothing").toBool());
        QVERIFY(!plain->property("matchesNothing").toBool());
        QVERIFY(slashed->findChild<QLabel *>(u"ruleWarningSign"_s));
        QVERIFY(!plain->findChild<QLabel *>(u"ruleWarningSign"_s));
        const auto *check = slashed->findChild<QCheckBox *>(u"ruleCheckBox"_s);
        // The tooltip is rich text. Comparing its plain text leaves out the markup and any escaped
        // characters, so the whole message can be matched exactly.
        QCOMPARE(QTextDocumentFragment::fromHtml(check->toolTip()).toPlainText(), warning);
        const QString plainTip = plain->findChild<QCheckBox *>(u"ruleCheckBox"_s)->toolTip();
        // Converted to plain text first, because a closing HTML tag holds a "/" of its own and
        // would fail the check.
        QVERIFY(!QTextDocumentFragment::fromHtml(plainTip).toPlainText().contains(u'/'));
    }
}

void OptionsPanelTest::gridScrollsToLastCellWhenCountChanges()
{
    AppState state;
    ExclusionsView editor(&state);
    editor.resize(520, 320);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto *area = editor.findChild<QScrollArea *>(u"ruleScrollArea"_s);
    QVERIFY(area);
    QScrollBar *bar = area->verticalScrollBar();
    // True when the bar is at its end and the whole last cell lies inside the viewport. The rule
    // and its cell are looked up on every call, so the check can be repeated while rules are
    // added, removed and laid out.
    const auto lastCellShown = [&] {
        QWidget *last = cellFor(&editor, state.exclusions().last().pattern);
        if (!last)
            return false;
        const QRect inViewport(last->mapTo(area->viewport(), QPoint(0, 0)), last->size());
        return bar->value() == bar->maximum() && area->viewport()->rect().contains(inViewport);
    };

    QStringList many;
    for (int i = 0; i < 20; ++i)
        many.append(u"pattern%1"_s.arg(i));
    state.setCustomExclusionInput(many.join(u','));
    state.addCustomExclusion();
    // The range grows when the layout has run, so it is waited for before the position is judged.
    QTRY_VERIFY(bar->maximum() > 0);
    QTRY_VERIFY(lastCellShown());
    QVERIFY(area->height() <= ExclusionsView::maximumGridHeight);

    // Same number of rules: no scrolling.
    bar->setValue(0);
    // Toggling one rule, switching all on and adding a rule that exists each leave the number of
    // rules alone, so the bar must stay at the 0 just set.
    QTest::mouseClick(cellFor(&editor, u".git"_s)->findChild<QCheckBox *>(), Qt::LeftButton);
    state.setAllExclusions(true);
    state.setCustomExclusionInput(u"pattern3"_s); // present and enabled: nothing changes
    state.addCustomExclusion();
    // Something that must not happen cannot be polled for. The fixed pause gives a delayed or
    // gradual scroll time to show itself.
    QTest::qWait(400);
    QCOMPARE(bar->value(), 0);

    // A removal scrolls to the rule that is now last.
    state.removeCustomExclusion(u"pattern19"_s);
    // The bar was at 0 before the removal, so reaching the end proves that the removal itself
    // scrolled the grid.
    QTRY_VERIFY(lastCellShown());
    QCOMPARE(state.exclusions().last().pattern, u"pattern18"_s);
}

void OptionsPanelTest::longPatternStaysOnOneLine()
{
    AppState state;
    ExclusionsView editor(&state);
    editor.resize(600, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // 22 characters repeated 10 times make 220, far wider than a cell in a 600 pixel editor.
    const QString longPattern = u"very_long_folder_name_"_s.repeated(10);
    state.setCustomExclusionInput(longPattern);
    state.addCustomExclusion();

    QWidget *cell = cellFor(&editor, longPattern);
    QVERIFY(cell);
    // The shortening depends on the width the cell gets from the layout, so the ellipsis is waited
    // for.
    QTRY_VERIFY(cell->findChild<QCheckBox *>()->text().endsWith(u"…"_s));
    auto *box = cell->findChild<QCheckBox *>();
    // The ellipsis is one character. With it cut off, the rest must be the start of the pattern,
    // so the text is shortened at its end.
    QVERIFY(longPattern.startsWith(box->text().chopped(1)));
    QCOMPARE(cell->height(), cellFor(&editor, u".git"_s)->height());
    QVERIFY(cell->width() < editor.width());
}

// The widths follow from columns at least 150 wide with gaps of 8. Two need 150 + 8 + 150 = 308,
// so 307 still gives one. At 1000 six fit, needing 940, while seven would need 1098. Below 150
// there is still one column.
void OptionsPanelTest::gridColumns_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");

    QTest::newRow("narrower than one column") << 90 << 1;
    QTest::newRow("exactly one") << 150 << 1;
    QTest::newRow("just short of two") << 307 << 1;
    QTest::newRow("exactly two") << 308 << 2;
    QTest::newRow("wide") << 1000 << 6;
}

void OptionsPanelTest::gridColumns()
{
    QFETCH(int, width);
    QFETCH(int, columns);

    // The widget is never shown. The test sets the layout's geometry itself, so the result does
    // not depend on a window system's sizes.
    QWidget grid;
    auto *flow = new FlowGridLayout(&grid);
    QList<QWidget *> cells;
    for (int i = 0; i < 13; ++i) {
        auto *cell = new QWidget(&grid);
        cell->setMinimumSize(20, 24);
        flow->addWidget(cell);
        cells.append(cell);
    }
    // Rounds up, so a partly filled last row counts. With 6 columns, 13 cells take 18 / 6 = 3
    // rows, and the height is 3 * 24 + 2 * 8 = 88.
    const int rows = (13 + columns - 1) / columns;
    QCOMPARE(flow->heightForWidth(width), rows * 24 + (rows - 1) * 8);
    flow->setGeometry(QRect(0, 0, width, flow->heightForWidth(width)));

    // Columns share the width equally (to a pixel), 8 apart, filling it.
    QSet<int> lefts;
    for (int i = 0; i < columns && i < cells.size(); ++i)
        lefts.insert(cells[i]->x());
    QCOMPARE(lefts.size(), columns);
    // QRect::right() is x + width - 1, so a row that fills the layout ends at width - 1.
    QCOMPARE(cells[columns - 1]->geometry().right(), width - 1);
    // At 1000 the six columns share 1000 - 40 = 960, which is 160 each. The tolerance of one pixel
    // allows for widths that do not divide evenly.
    for (int i = 0; i < columns; ++i)
        QVERIFY(qAbs(cells[i]->width() - (width - 8 * (columns - 1)) / columns) <= 1);
    // The cell after a full row must start at the left edge again, which shows that the row wraps
    // after exactly this many cells.
    QCOMPARE(cells.at(columns < 13 ? columns : 0)->x(), 0);
}

QUARVO_PANEL_TEST_MAIN(OptionsPanelTest)
#include "tst_options_panel.moc"
