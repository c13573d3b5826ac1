// One user's whole path through the real window: drop a folder, list it
// recursively, exclude node_modules, search, look at the table, save the
// CSV and switch the language, checking what the window shows on the way.

#include "PanelTestSupport.h"

#include "ContentView.h"
#include "ElidedLabel.h"
#include "ExclusionsView.h"
#include "SegmentedControl.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Keeps the listing's order, so comparing the result checks sorting as well as content.
QStringList names(const QList<ScannedItem> &items)
{
    QStringList list;
    for (const ScannedItem &item : items)
        list.append(item.name());
    return list;
}

void chooseSegment(QWidget *window, const QString &control, int index)
{
    auto *segments = window->findChild<SegmentedControl *>(control);
    // On a missing control this returns from the helper before the null pointer is used.
    QVERIFY2(segments, qPrintable(control));
    QTest::mouseClick(segments->segmentButton(index), Qt::LeftButton);
}

// Returns the first visible match, because several widgets may share an object name and findChild
// could pick a hidden one. The result is null when none is visible; T defaults to QWidget for
// callers that only need something to click.
template <typename T = QWidget>
T *shown(QWidget *window, const QString &name)
{
    const auto all = window->findChildren<T *>(name);
    for (T *widget : all) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace

// A single slot holds the whole path, since each step starts from the state the previous one left.
class UserPathTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dropExcludeSearchTableSave();
};

void UserPathTest::dropExcludeSearchTableSave()
{
    QTemporaryDir tree;
    makeProjectTree(tree.path());
    // The drop uses the path as given, while the state is compared with the resolved one; the two
    // differ when the temporary directory lies behind a symbolic link.
    const QString root = QFileInfo(tree.path()).canonicalFilePath();
    const QString downloads = QDir::homePath() + u"/Downloads"_s;

    ContentView window;
    window.resize(1000, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    AppState &state = *window.state();

    // Drop the folder anywhere on the window.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(tree.path())});
    const QPoint middle = window.rect().center();
    // The events are sent straight to the window, without a platform drag. They hold only a
    // pointer to the mime data, so it must outlive both.
    QDragEnterEvent enter(middle, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(middle), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &drop);
    // Waiting for the folder first matters: before the drop takes effect, "not scanning" could
    // already be true.
    QTRY_COMPARE(state.currentFolderURL(), std::optional<QUrl>(QUrl::fromLocalFile(root)));
    QTRY_VERIFY(!state.isScanning());
    // One level only, folders first, then files regardless of case: notes.txt comes before
    // README.md.
    QCOMPARE(names(state.listing().toList()), (QStringList{u"node_modules"_s, u"src"_s, u"notes.txt"_s, u"README.md"_s}));

    // The whole tree.
    chooseSegment(&window, u"depthControl"_s, 1);
    QTRY_VERIFY(!state.isScanning());
    // lib.js was absent from the one-level listing, so finding it proves the deeper scan took
    // effect.
    QVERIFY(names(state.listing().toList()).contains(u"lib.js"_s));

    // Exclude node_modules from the editor's grid.
    QTest::mouseClick(shown<QPushButton>(&window, u"exclusionsButton"_s), Qt::LeftButton);
    auto *editor = window.findChild<ExclusionsView *>();
    QVERIFY(editor);
    QCheckBox *nodeModules = nullptr;
    // The cells share one object name, so the rule is picked by its ruleId property.
    for (QWidget *cell : editor->findChildren<QWidget *>(u"ruleCell"_s)) {
        if (cell->property("ruleId").toString() == u"node_modules"_s)
            nodeModules = cell->findChild<QCheckBox *>();
    }
    QVERIFY(nodeModules);
    QTRY_VERIFY(nodeModules->isVisible());
    QTest::mouseClick(nodeModules, Qt::LeftButton);
    QCOMPARE(shown<QPushButton>(&window, u"exclusionsButton"_s)->text(), u"Exclusions (1)"_s);
    // No retry here: the click must have updated the listing by the time it returns. lib.js goes
    // along with its folder, and main.cpp now follows src.
    QCOMPARE(names(state.listing().toList()), (QStringList{u"src"_s, u"main.cpp"_s, u"notes.txt"_s, u"README.md"_s}));

    // Search: the folder's name also finds what lies below it.
    auto *search = shown<QLineEdit>(&window, u"searchField"_s);
    QVERIFY(search);
    search->setFocus();
    QTest::keyClicks(search, u"src"_s);
    QCOMPARE(names(state.listing().toList()), (QStringList{u"src"_s, u"main.cpp"_s}));

    // The table shows the same two rows.
    chooseSegment(&window, u"previewModeControl"_s, 1);
    auto *table = shown<QAbstractItemView>(&window, u"itemTable"_s);
    QVERIFY(table);
    QCOMPARE(table->model()->rowCount(), 2);

    // Save the CSV into Downloads: exactly the engine's bytes.
    QDir(downloads).removeRecursively();
    QTest::mouseClick(shown(&window, u"saveCsvButton"_s), Qt::LeftButton);
    const QStringList saved = QDir(downloads).entryList(QDir::Files);
    // Downloads was removed just before the click, so the save has to create it again and the one
    // file must come from this save.
    QCOMPARE(saved.size(), 1);
    QVERIFY(saved.first().startsWith(QFileInfo(root).fileName() + u"_list_"_s));
    QVERIFY(saved.first().endsWith(u".csv"_s));
    const QByteArray bytes = readTestFile(downloads + u'/' + saved.first());
    QCOMPARE(bytes, engineCsv(state));
    // Checked apart from the engine's output, so a filter ignored by both sides would still be
    // caught.
    QVERIFY(bytes.contains("main.cpp") && !bytes.contains("lib.js") && !bytes.contains("notes.txt"));
    auto *banner = shown<ElidedLabel>(&window, u"exportMessage"_s);
    QVERIFY(banner);
    const QString feedback = banner->text();
    QCOMPARE(feedback, u"Saved to Downloads: "_s + saved.first());

    // Switch to Russian: new texts, the same editor state, banner and search.
    chooseSegment(&window, u"languageControl"_s, 1);
    // Delivers the language change events still waiting in the queue, for all receivers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // The button is looked up afresh on each try, and the first half guards the text call against
    // a null result.
    QTRY_VERIFY(shown<QPushButton>(&window, u"exclusionsButton"_s)
                && shown<QPushButton>(&window, u"exclusionsButton"_s)->text() == u"Исключения (1)"_s);
    QTRY_VERIFY(shown(&window, u"exclusionsView"_s));
    // The banner keeps the wording it had when the file was saved, so it is compared with the
    // English text taken before the switch.
    QCOMPARE(shown<ElidedLabel>(&window, u"exportMessage"_s)->text(), feedback);
    QCOMPARE(shown<QPushButton>(&window, u"saveCsvButton"_s)->text(), u"Скачать .CSV"_s);
    QCOMPARE(shown<QLineEdit>(&window, u"searchField"_s)->text(), u"src"_s);
    QCOMPARE(names(state.listing().toList()), (QStringList{u"src"_s, u"main.cpp"_s}));
}

QUARVO_PANEL_TEST_MAIN(UserPathTest)
#include "tst_user_path.moc"
