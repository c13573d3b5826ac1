// The window's building blocks on their own: the item table model, the
// segmented control and the bundled icons.

#include "Icons.h"
#include "ItemTableModel.h"
#include "SegmentedControl.h"
#include "UiLanguage.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Rows are addressed by number in the tests, so this order matters: 0 is a folder, 1 a file
// without an extension, 2 a file with an extension and no date. Each call builds a fresh list,
// which the reset test relies on to get equal contents in a different listing.
QList<ScannedItem> sampleItems()
{
    const QString base = u"/base"_s;
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 30));
    return {
        ScannedItem::fromPaths(u"/base/alpha"_s, base, true, false, 0, when),
        ScannedItem::fromPaths(u"/base/Makefile"_s, base, false, false, 12, when),
        ScannedItem::fromPaths(u"/base/notes.txt"_s, base, false, false, 1234, std::nullopt),
    };
}

} // namespace

// Qt Test runs the slots in declaration order in one process, and a slot ending in _data supplies
// the rows for its namesake. The installed language outlives a single test, so the tests that
// switch it to Russian install English again at their end.
class TestWindowParts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tableModelPassesTester();
    void tableCells_data();
    void tableCells();
    void tableResetsOnlyOnChange();
    void segmentedControlReportsUserChoicesOnly();
    void everySymbolIsDrawn_data();
    void everySymbolIsDrawn();
    void symbolsKnockOutTheirMarks();
};

void TestWindowParts::tableModelPassesTester()
{
    ItemTableModel model;
    // The tester must be attached before the first change: it listens to the model's signals and
    // rechecks its consistency as they arrive. In QtTest mode a broken rule is reported as a test
    // failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setContents(ListingView::inOrder(sampleItems()), PathMode::nameOnly, ExtensionMode::withExtension);
    model.setContents(ListingView::inOrder(sampleItems()), PathMode::fullPath, ExtensionMode::withoutExtension);
    model.retranslate();
    model.setContents({}, PathMode::nameOnly, ExtensionMode::withExtension);
    // Emptying the listing removes the rows but keeps the five columns.
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 5);
}

void TestWindowParts::tableCells_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");

    // QFETCH needs the exact type named in addColumn, so enum values travel as int and are cast
    // back in the test.
    const int en = int(AppLanguage::en);
    const int ru = int(AppLanguage::ru);
    QTest::newRow("folder type en") << en << 0 << int(ItemTableModel::TypeColumn) << u"Folder"_s;
    QTest::newRow("folder type ru") << ru << 0 << int(ItemTableModel::TypeColumn) << u"Папка"_s;
    QTest::newRow("file type en") << en << 1 << int(ItemTableModel::TypeColumn) << u"File"_s;
    QTest::newRow("file type ru") << ru << 1 << int(ItemTableModel::TypeColumn) << u"Файл"_s;
    // Row 1 is Makefile, which has no dot, so the cell shows a dash rather than staying blank.
    QTest::newRow("no extension is a dash") << en << 1 << int(ItemTableModel::ExtColumn) << u"\u2014"_s;
    QTest::newRow("folder extension is a dash") << en << 0 << int(ItemTableModel::ExtColumn) << u"\u2014"_s;
    QTest::newRow("extension") << en << 2 << int(ItemTableModel::ExtColumn) << u"txt"_s;
    QTest::newRow("name") << en << 2 << int(ItemTableModel::NameColumn) << u"notes.txt"_s;
}

void TestWindowParts::tableCells()
{
    QFETCH(int, language);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, expected);

    // The language is installed before the model exists, so the cells come out translated without
    // a call to retranslate().
    uilanguage::install(AppLanguage(language));
    ItemTableModel model;
    model.setContents(ListingView::inOrder(sampleItems()), PathMode::nameOnly, ExtensionMode::withExtension);
    QCOMPARE(model.data(model.index(row, column)).toString(), expected);
    uilanguage::install(AppLanguage::en);
}

void TestWindowParts::tableResetsOnlyOnChange()
{
    ItemTableModel model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // One view is kept and passed repeatedly, because the model is expected to recognise the same
    // list and skip the reset.
    const ListingView items = ListingView::inOrder(sampleItems());

    model.setContents(items, PathMode::nameOnly, ExtensionMode::withExtension);
    QCOMPARE(resets.size(), 1);
    // The same shared list again: nothing to do.
    model.setContents(items, PathMode::nameOnly, ExtensionMode::withExtension);
    QCOMPARE(resets.size(), 1);
    QCOMPARE(changes.size(), 0);

    // Another name rendering: the names change, the rows stay.
    model.setContents(items, PathMode::fullPath, ExtensionMode::withoutExtension);
    QCOMPARE(resets.size(), 1);
    // A single dataChanged is expected for the whole update, not one per row.
    QCOMPARE(changes.size(), 1);
    // Row 2 combines both modes: /base/notes.txt as a full path without its extension gives
    // /base/notes.
    QCOMPARE(model.data(model.index(2, ItemTableModel::NameColumn)).toString(), u"/base/notes"_s);

    // Another language: headers and type words change, the rows stay.
    QSignalSpy headerChanges(&model, &QAbstractItemModel::headerDataChanged);
    uilanguage::install(AppLanguage::ru);
    model.retranslate();
    QCOMPARE(resets.size(), 1);
    QCOMPARE(headerChanges.size(), 1);
    // The spy counts from the start of the test: one change from the new name rendering plus one
    // from retranslate().
    QCOMPARE(changes.size(), 2);
    QCOMPARE(model.data(model.index(0, ItemTableModel::TypeColumn)).toString(), u"Папка"_s);
    const QStringList headers = [&] {
        QStringList out;
        for (int c = 0; c < model.columnCount(); ++c)
            out.append(model.headerData(c, Qt::Horizontal).toString());
        return out;
    }();
    QCOMPARE(headers, (QStringList{u"Имя"_s, u"Тип"_s, u"Расш."_s, u"Размер"_s, u"Дата"_s}));
    uilanguage::install(AppLanguage::en);

    // A new list with equal contents is another listing: reset.
    model.setContents(ListingView::inOrder(sampleItems()), PathMode::fullPath, ExtensionMode::withoutExtension);
    // Both modes are the same as in the previous call, so only the new list can have caused this
    // second reset.
    QCOMPARE(resets.size(), 2);

    // Rows show, they are not picked.
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsSelectable));
    QVERIFY(!model.data(model.index(0, ItemTableModel::NameColumn), Qt::DecorationRole).value<QIcon>().isNull());
}

void TestWindowParts::segmentedControlReportsUserChoicesOnly()
{
    SegmentedControl control;
    control.setSegments({u"Text"_s, u"Table"_s});
    control.setFixedWidth(140);
    control.show();
    // The control must be on screen and laid out first, since mouseClick aims at the centre of the
    // segment's button.
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    QSignalSpy activated(&control, &SegmentedControl::activated);

    control.setCurrentIndex(0);
    QCOMPARE(control.currentIndex(), 0);
    QCOMPARE(activated.size(), 0);

    QTest::mouseClick(control.segmentButton(1), Qt::LeftButton);
    QCOMPARE(control.currentIndex(), 1);
    QCOMPARE(activated.size(), 1);
    // The first emission's first argument is the index of the chosen segment.
    QCOMPARE(activated.at(0).at(0).toInt(), 1);

    control.setFocus();
    // A key press counts as a user choice: Left moves from segment 1 to 0 and emits, unlike
    // setCurrentIndex().
    QTest::keyClick(&control, Qt::Key_Left);
    QCOMPARE(control.currentIndex(), 0);
    QCOMPARE(activated.size(), 2);

    // An index of -1 clears the choice, again without a signal.
    control.setCurrentIndex(-1);
    QCOMPARE(control.currentIndex(), -1);
    QCOMPARE(activated.size(), 2);

    // The same titles again keep the buttons (and the choice).
    control.setCurrentIndex(1);
    QAbstractButton *before = control.segmentButton(1);
    control.setSegments({u"Text"_s, u"Table"_s});
    // Comparing pointers proves the button was kept, not replaced by one with the same title.
    QCOMPARE(control.segmentButton(1), before);
    QCOMPARE(control.currentIndex(), 1);
}

void TestWindowParts::everySymbolIsDrawn_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name :
         {"arrow.down.doc.fill", "folder.badge.gearshape", "folder", "arrow.clockwise", "terminal",
          "xmark.circle.fill", "folder.fill", "doc.fill", "magnifyingglass", "folder.badge.plus",
          "line.3.horizontal.decrease.circle", "chevron.down", "chevron.right", "xmark", "plus.circle",
          "checkmark", "checkmark.circle.fill", "exclamationmark.triangle.fill", "doc.on.doc", "arrow.down.doc",
          "tablecells.badge.ellipsis", "ellipsis.circle"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestWindowParts::everySymbolIsDrawn()
{
    QFETCH(QString, name);
    // This is checked first because an unknown name also draws something, so counting pixels alone
    // would not reveal a missing drawing.
    QVERIFY(icons::hasDrawing(name));
    // No icon theme offscreen: the bundled drawing, in the tint, at any size.
    const QColor tint(10, 120, 250);
    for (int size : {12, 24, 48}) {
        const QImage image = icons::symbol(name, tint).pixmap(size, size).toImage();
        QCOMPARE(image.width(), size);
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Faint edge pixels are skipped because premultiplied storage rounds their colour
                // too coarsely. At alpha 10 a blue of 250 is stored as 10 and reads back as 255,
                // outside the tolerance of 3; at alpha 128 it reads back as about 249.
                if (c.alpha() >= 128) {
                    ++inked;
                    QVERIFY(qAbs(c.red() - tint.red()) <= 3 && qAbs(c.green() - tint.green()) <= 3
                            && qAbs(c.blue() - tint.blue()) <= 3);
                }
            }
        }
        // The least ink grows with the size: 6 pixels at 12, 12 at 24 and 24 at 48. This catches
        // blank or nearly blank drawings while letting thin strokes pass.
        QVERIFY2(inked >= size / 2, qPrintable(u"%1 at %2 px has %3 inked pixels"_s.arg(name).arg(size).arg(inked)));
    }
}

void TestWindowParts::symbolsKnockOutTheirMarks()
{
    // The cross of xmark.circle.fill runs through the centre; the filled
    // circle around it must not cover it.
    const QImage cross = icons::symbol(u"xmark.circle.fill"_s, Qt::black).pixmap(48, 48).toImage();
    QCOMPARE(cross.pixelColor(24, 24).alpha(), 0);
    // This point is 16 pixels straight above the centre, inside the circle but clear of the
    // diagonal strokes, so it must be fully opaque.
    QCOMPARE(cross.pixelColor(24, 8).alpha(), 255);

    // An unknown name still draws something visible.
    QVERIFY(!icons::hasDrawing(u"no.such.symbol"_s));
    const QImage unknown = icons::symbol(u"no.such.symbol"_s).pixmap(24, 24).toImage();
    QCOMPARE(unknown.pixelColor(12, 12).alpha(), 255);
}

// With QApplication included, this macro creates a full widget application, which the control and
// the pixmaps need. The moc file is included below because the Q_OBJECT class is declared in a
// .cpp file.
QTEST_MAIN(TestWindowParts)
#include "tst_window_parts.moc"
