// The virtualized text preview: keeping or replacing the text, read-only
// keys, mouse and keyboard selection, Ctrl+C against a window-wide Copy
// action, a listing of a million lines, and lines made on demand.

#include "SelectableTextView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString numberedLines(int count)
{
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines.append(u"line %1 of the listing"_s.arg(i));
    return lines.join(u'\n');
}

// Numbered lines made on demand, counting how many were asked for.
class CountingLines final : public TextLines
{
public:
    explicit CountingLines(qsizetype count, int version = 0)
        : m_count(count), m_version(version)
    {
    }
    qsizetype count() const override { return m_count; }
    QString line(qsizetype i) const override
    {
        ++made;
        return u"line %1 of the listing"_s.arg(i);
    }
    qsizetype lineLength(qsizetype i) const override { return 20 + QString::number(i).size(); }
    qsizetype longestLine() const override { return m_count - 1; }
    bool sameLinesAs(const TextLines &other) const override
    {
        const auto *o = dynamic_cast<const CountingLines *>(&other);
        return o != nullptr && o->m_count == m_count && o->m_version == m_version;
    }
    mutable qsizetype made = 0;

private:
    qsizetype m_count;
    int m_version;
};

// A window with a window-wide Copy action, as the export bar installs one.
struct Window
{
    QWidget top;
    SelectableTextView *view = new SelectableTextView;
    QAction *windowCopy = new QAction(&top);
    int windowCopies = 0;

    Window()
    {
        auto *layout = new QVBoxLayout(&top);
        layout->addWidget(view);
        windowCopy->setShortcut(QKeySequence::Copy);
        windowCopy->setShortcutContext(Qt::WindowShortcut);
        top.addAction(windowCopy);
        QObject::connect(windowCopy, &QAction::triggered, &top, [this] { ++windowCopies; });
        top.resize(400, 300);
        top.show();
        top.activateWindow();
        view->setFocus();
    }
};

} // namespace

class TestTextView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameTextKeepsSelectionAndScroll();
    void differentTextReplacesEverything();
    void readOnlyIgnoresEditingKeys();
    void copyShortcutWhileSelected();
    void mouseSelection();
    void doubleClickSelectsWord();
    void longLinesScrollSideways();
    void millionLines();
    void linesMadeOnlyWhereNeeded();
};

void TestTextView::sameTextKeepsSelectionAndScroll()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.top));
    const QString text = numberedLines(500);
    w.view->setText(text);
    w.view->setSelection(10, 40);
    w.view->verticalScrollBar()->setValue(300);

    // A copy of the same text (another string object, equal contents), as a
    // recomputed listing would be.
    w.view->setText(QString(text.constData(), text.size()));
    QCOMPARE(w.view->selectionStart(), 10);
    QCOMPARE(w.view->selectionEnd(), 40);
    QCOMPARE(w.view->verticalScrollBar()->value(), 300);
}

void TestTextView::differentTextReplacesEverything()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.top));
    w.view->setText(numberedLines(500));
    w.view->setSelection(10, 40);
    w.view->verticalScrollBar()->setValue(300);

    w.view->setText(u"alpha\nbeta"_s);
    QCOMPARE(w.view->text(), u"alpha\nbeta"_s);
    QCOMPARE(w.view->lineCount(), 2);
    QVERIFY(!w.view->hasSelection());
    QCOMPARE(w.view->verticalScrollBar()->value(), 0);

    w.view->setText(QString());
    QCOMPARE(w.view->lineCount(), 1);
    QVERIFY(w.view->selectedText().isEmpty());
}

void TestTextView::readOnlyIgnoresEditingKeys()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.top));
    const QString text = u"first\nsecond"_s;
    w.view->setText(text);
    QGuiApplication::clipboard()->setText(u"pasted"_s);
    w.view->setSelection(0, 5);

    QTest::keyClicks(w.view, u"typed"_s);
    QTest::keyClick(w.view, Qt::Key_Backspace);
    QTest::keyClick(w.view, Qt::Key_Delete);
    QTest::keySequence(w.view, QKeySequence::Paste);
    QTest::keySequence(w.view, QKeySequence::Cut);
    QTest::keySequence(w.view, QKeySequence::Undo);
    QCOMPARE(w.view->text(), text);
}

void TestTextView::copyShortcutWhileSelected()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.top));
    w.view->setText(u"alpha\nbeta\ngamma"_s);

    // Nothing selected: the window's Copy runs.
    QTest::keySequence(w.view, QKeySequence::Copy);
    QCOMPARE(w.windowCopies, 1);

    // With a selection the view copies it and the window's Copy does not run.
    QGuiApplication::clipboard()->clear();
    w.view->setSelection(3, 10); // "ha\nbeta"
    QTest::keySequence(w.view, QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"ha\nbeta"_s);
    QCOMPARE(w.windowCopies, 1);

    // Select All from the keyboard, then copy everything.
    QTest::keySequence(w.view, QKeySequence::SelectAll);
    QTest::keySequence(w.view, QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"alpha\nbeta\ngamma"_s);
    QCOMPARE(w.windowCopies, 1);
}

void TestTextView::mouseSelection()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.top));
    w.view->setText(u"alpha\nbeta\ngamma"_s);
    QWidget *vp = w.view->viewport();
    const int half = w.view->fontMetrics().height() / 2;
    auto at = [&](qsizetype offset) { return w.view->pointForOffset(offset) + QPoint(0, half); };

    // Press in "alpha" after "al", drag to "gam", release.
    QTest::mousePress(vp, Qt::LeftButton, {}, at(2));
    QMouseEvent move(QEvent::MouseMove, QPointF(at(14)), vp->mapToGlobal(QPointF(at(14))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, at(14));
    QCOMPARE(w.view->selectedText(), u"pha\nbeta\ngam"_s);

    // Shift+click moves the far end and keeps the anchor.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, at(8));
    QCOMPARE(w.view->selectedText(), u"pha\nbe"_s);

    // A plain click elsewhere drops the selection.
    QTest::mouseClick(vp, Qt::LeftButton, {}, at(12));
    QVERIFY(!w.view->hasSelection());

    // Offsets map back from the points they give.
    for (qsizetype offset : {0, 3, 5, 6, 11, 16})
        QCOMPARE(w.view->offsetAt(at(offset)), offset);
}

void TestTextView::doubleClickSelectsWord()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.top));
    w.view->setText(u"src/main_window.cpp notes"_s);
    const int half = w.view->fontMetrics().height() / 2;
    const QPoint inWord = w.view->pointForOffset(7) + QPoint(2, half);
    QTest::mouseDClick(w.view->viewport(), Qt::LeftButton, {}, inWord);
    QCOMPARE(w.view->selectedText(), u"main_window"_s);
}

void TestTextView::longLinesScrollSideways()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.top));
    w.view->setText(u"short\n"_s + QString(2000, u'x'));
    // Not wrapped: the second line is one line, reachable by scrolling.
    QCOMPARE(w.view->lineCount(), 2);
    QVERIFY(w.view->horizontalScrollBar()->maximum() > 1000);
    w.view->horizontalScrollBar()->setValue(w.view->horizontalScrollBar()->maximum());
    const int half = w.view->fontMetrics().height() / 2;
    const QPoint lastLineEnd(w.view->viewport()->width() - 11, w.view->pointForOffset(6).y() + half);
    QVERIFY(w.view->offsetAt(lastLineEnd) > 6 + 1900);
}

void TestTextView::millionLines()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.top));
    const int count = 1'000'000;
    const QString text = numberedLines(count);
    w.view->setText(text);
    QCOMPARE(w.view->lineCount(), count);

    // The last line is reachable and maps to its own offset.
    QScrollBar *v = w.view->verticalScrollBar();
    v->setValue(v->maximum());
    const qsizetype lastLine = text.lastIndexOf(u'\n') + 1;
    const QPoint p = w.view->pointForOffset(lastLine);
    QVERIFY(w.view->viewport()->rect().contains(p));
    QCOMPARE(w.view->offsetAt(p + QPoint(1, 2)), lastLine);
    w.view->viewport()->repaint();

    w.view->selectAll();
    QCOMPARE(w.view->selectedText().size(), text.size());
}

void TestTextView::linesMadeOnlyWhereNeeded()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.top));
    const qsizetype count = 1'000'000;
    auto lines = std::make_shared<CountingLines>(count);
    w.view->setLines(lines);
    w.view->viewport()->repaint();
    QCOMPARE(w.view->lineCount(), count);
    // The screen's lines and the first guess of the width, nothing more.
    QVERIFY2(lines->made < 100, qPrintable(QString::number(lines->made)));

    // A selection across lines copies exactly that range, made from its
    // lines alone.
    const qsizetype second = 20 + 1 + 1; // "line 0 of the listing\n"
    w.view->setSelection(second + 5, second + 22 + 4); // "1 of the listing\nline"
    lines->made = 0;
    QCOMPARE(w.view->selectedText(), u"1 of the listing\nline"_s);
    QVERIFY(lines->made <= 2);

    // The same lines again keep selection and scroll; other lines reset them.
    w.view->verticalScrollBar()->setValue(5000);
    w.view->setLines(std::make_shared<CountingLines>(count));
    QVERIFY(w.view->hasSelection());
    QCOMPARE(w.view->verticalScrollBar()->value(), 5000);
    w.view->setLines(std::make_shared<CountingLines>(count, 1));
    QVERIFY(!w.view->hasSelection());
    QCOMPARE(w.view->verticalScrollBar()->value(), 0);

    // The whole text, when asked for, is the lines joined.
    w.view->setLines(std::make_shared<CountingLines>(3));
    QCOMPARE(w.view->text(), u"line 0 of the listing\nline 1 of the listing\nline 2 of the listing"_s);
}

QTEST_MAIN(TestTextView)
#include "tst_text_view.moc"
