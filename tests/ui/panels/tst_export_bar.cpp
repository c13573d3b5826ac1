// The export bar driven like a user would, against a real AppState: copy,
// the two saves into Downloads, Save As, the banners and what is enabled;
// and the modeless save dialog the window gives Save As.

#include "PanelTestSupport.h"
#include "Formats.h"

#include "ElidedLabel.h"
#include "ExportBarView.h"
#include "SaveDialog.h"
#include "Style.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Receives the URLs the bar asks the desktop to open.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    // Kept as a list, so that a test can also show that no second URL came after the first.
    QList<QUrl> opened;

public Q_SLOTS:
    // QDesktopServices calls this by its name, given as the string "open", so it has to stay an
    // invokable slot that takes one QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

// A shown export bar bound to a state, with lookups by object name. The view works on the caller's
// state, so the tests declare the state first and the Bar after it; the Bar is then destroyed
// first.
struct Bar
{
    explicit Bar(AppState &state) : view(&state)
    {
        view.resize(760, view.sizeHint().height());
        view.show();
    }

    // Gives null when no child has both this name and this type. The default QWidget is enough for
    // checks of visibility, geometry and enabling.
    template <typename T = QWidget>
    T *find(const QString &name) { return view.findChild<T *>(name); }

    // The actions are looked up in the menu of the "..." button, so the menu need not be opened to
    // read or trigger them.
    QAction *action(const QString &name)
    {
        return view.findChild<QToolButton *>(u"moreButton"_s)->menu()->findChild<QAction *>(name);
    }

    // Reads the label's text(), not displayedLines(), which longMessagesAreCut uses to see what is
    // left after cutting.
    QString errorText() { return find<ElidedLabel>(u"errorMessage"_s)->text(); }
    QString exportText() { return find<ElidedLabel>(u"exportMessage"_s)->text(); }

    ExportBarView view;
};

// Where a save lands when the state uses the desktop's own services, as in saveIntoDownloads.
QString downloadsOf(const QString &home)
{
    return home + u"/Downloads"_s;
}

} // namespace

// Each test makes its own AppState and Bar over one shared project tree, acts through clicks, keys
// or menu actions, and then checks both the bar and what reached the disk, the clipboard or the
// scripted services. The tree is only read, so the tests don't depend on their order. Saves go to
// a temporary folder or to the test's HOME.
class ExportBarTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tree;
    // The resolved path of m_tree. Expected file names are built from its last part.
    QString m_root;

    // Services with a Downloads folder of the test's choice. The test keeps the returned pointer
    // when it wants to script an error or a dialog answer, or to read back what the state asked
    // for.
    std::shared_ptr<PanelServices> scripted(const QString &downloads)
    {
        auto services = std::make_shared<PanelServices>();
        services->downloads = downloads;
        return services;
    }

private Q_SLOTS:
    void initTestCase();
    // Qt Test runs this after every test and data row, also after a failed one. A test that
    // switched to Russian and stopped early therefore doesn't leave its language to the next.
    void cleanup() { uilanguage::install(AppLanguage::en); }

    void emptyListDisablesTheWaysOut();
    void copyPutsListingOnClipboardAndTurnsGreen();
    void copyShortcutFollowsTheButton();
    void saveIntoDownloads_data();
    void saveIntoDownloads();
    void revealShowsTheSavedFile();
    void failedSaveShowsErrorUntilDismissed_data();
    void failedSaveShowsErrorUntilDismissed();
    void bannersStackGreenAboveRed();
    void longMessagesAreCut();
    void saveAsThroughDialog_data();
    void saveAsThroughDialog();
    void openDownloadsFolder();
    void languageSwitchKeepsBannerTexts();

    void saveDialogIsModelessAndAnswersOnce();
};

void ExportBarTest::initTestCase()
{
    QVERIFY(m_tree.isValid());
    makeProjectTree(m_tree.path());
    m_root = QFileInfo(m_tree.path()).canonicalFilePath();
    // saveIntoDownloads deletes the Downloads folder under this home with all it holds. If the
    // home is /root this check fails, and Qt Test then runs none of the tests.
    QVERIFY(QDir::homePath() != QDir(u"/root"_s).path()); // the test's own HOME
}

void ExportBarTest::emptyListDisablesTheWaysOut()
{
    AppState state(scripted(m_tree.path()));
    Bar bar(state);
    // Reads the enabled state afresh at each call: three buttons, then the six Save As actions.
    // Comparing whole lists shows at which position one of them differs.
    const auto waysOut = [&] {
        return QList<bool>{bar.find(u"copyButton"_s)->isEnabled(), bar.find(u"saveTxtButton"_s)->isEnabled(),
                           bar.find(u"saveCsvButton"_s)->isEnabled(), bar.action(u"saveAsTxtAction"_s)->isEnabled(),
                           bar.action(u"saveAsCsvAction"_s)->isEnabled(), bar.action(u"saveAsTreeAction"_s)->isEnabled(),
                           bar.action(u"saveAsJsonAction"_s)->isEnabled(),
                           bar.action(u"saveAsMarkdownAction"_s)->isEnabled(),
                           bar.action(u"saveAsHtmlAction"_s)->isEnabled()};
    };
    // The parentheses make nine equal entries. With braces the two arguments would be taken as the
    // entries themselves.
    const QList<bool> none(9, false);
    const QList<bool> all(9, true);

    QCOMPARE(waysOut(), none);
    // The menu stays reachable without a listing, because opening the Downloads folder needs none.
    QVERIFY(bar.find(u"moreButton"_s)->isEnabled());
    QVERIFY(bar.action(u"openDownloadsAction"_s)->isEnabled());

    QVERIFY(selectAndWait(state, m_root));
    QCOMPARE(waysOut(), all);
    // The folder is still selected here, but the search matches nothing. What counts is whether
    // any item is shown, not whether a folder was chosen.
    state.setSearchQuery(u"no such name"_s);
    QCOMPARE(waysOut(), none);
    state.setSearchQuery(u"readme"_s);
    QCOMPARE(waysOut(), all);
}

void ExportBarTest::copyPutsListingOnClipboardAndTurnsGreen()
{
    AppState state(scripted(m_tree.path()));
    // The message on the button has to run out within the five seconds that QTRY_COMPARE waits by
    // default.
    state.setFeedbackDelays(300, 5000);
    Bar bar(state);
    QVERIFY(selectAndWait(state, m_root));
    auto *copy = bar.find<QPushButton>(u"copyButton"_s);
    QCOMPARE(copy->text(), u"Copy"_s);
    // Emptied first, so that text left by an earlier test can't pass for the copied listing.
    QGuiApplication::clipboard()->clear();

    QTest::mouseClick(copy, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8(engineText(state)));
    QCOMPARE(copy->text(), u"Copied to clipboard (4 items)"_s);
    // The style sheet is searched for the colour in its #AARRGGBB form, so the button has to write
    // its colours in that form too.
    QVERIFY(copy->styleSheet().contains(style::green().name(QColor::HexArgb)));
    QVERIFY(copy->minimumWidth() >= 120);

    // The button goes back by itself, first checked by its text and then by its accent colour.
    QTRY_COMPARE(copy->text(), u"Copy"_s);
    QVERIFY(copy->styleSheet().contains(style::accent().name(QColor::HexArgb)));
}

void ExportBarTest::copyShortcutFollowsTheButton()
{
    AppState state(scripted(m_tree.path()));
    Bar bar(state);
    bar.view.activateWindow();
    // Qt delivers shortcuts to the active window, so the key presses below would be lost before
    // the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&bar.view));
    QGuiApplication::clipboard()->setText(u"before"_s);

    // Nothing to copy: the key does nothing.
    QTest::keySequence(&bar.view, QKeySequence::Copy);
    // Nothing is expected to happen, so there is no condition to wait for. A fixed pause gives a
    // wrong copy the time to show up.
    QTest::qWait(300);
    QCOMPARE(state.copyFeedback(), std::nullopt);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);

    QVERIFY(selectAndWait(state, m_root));
    QTest::keySequence(&bar.view, QKeySequence::Copy);
    QTRY_COMPARE(state.copyFeedback(), std::optional<QString>(u"Copied to clipboard (4 items)"_s));
    QCOMPARE(QGuiApplication::clipboard()->text(), state.plainTextOutput());
}

void ExportBarTest::saveIntoDownloads_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("extension");

    QTest::newRow("txt") << u"saveTxtButton"_s << u"txt"_s;
    QTest::newRow("csv") << u"saveCsvButton"_s << u"csv"_s;
}

void ExportBarTest::saveIntoDownloads()
{
    QFETCH(QString, button);
    QFETCH(QString, extension);

    // The desktop's own services: the file lands in HOME/Downloads.
    AppState state;
    state.setLanguage(AppLanguage::ru); // the CSV header follows the language
    Bar bar(state);
    QVERIFY(selectAndWait(state, m_root));
    const QString downloads = downloadsOf(QDir::homePath());
    // With the folder gone, the save has to create it. It also keeps the file of the "txt" row
    // from being counted in the "csv" row, which expects exactly one file.
    QDir(downloads).removeRecursively();

    QTest::mouseClick(bar.find(button), Qt::LeftButton);

    const QStringList files = QDir(downloads).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString name = files.first();
    // The name is the folder's name, "_list_", the date and the time: a folder "demo" could give
    // demo_list_20250305_140709.txt. Just the shape is checked, since the time of the save isn't
    // known here.
    const QRegularExpression pattern(u"^%1_list_\\d{8}_\\d{6}\\.%2$"_s.arg(QFileInfo(m_root).fileName(), extension));
    QVERIFY2(pattern.match(name).hasMatch(), qPrintable(name));
    // Compared byte for byte. The state is Russian, so the CSV row also checks the header in that
    // language.
    QCOMPARE(readTestFile(downloads + u'/' + name), extension == u"txt"_s ? engineText(state) : engineCsv(state));

    QVERIFY(bar.find(u"exportBanner"_s)->isVisible());
    QCOMPARE(bar.exportText(), u"Сохранено в Downloads: "_s + name);
    QVERIFY(bar.find(u"revealButton"_s)->isVisible());
    QVERIFY(!bar.find(u"errorBanner"_s)->isVisible());
}

void ExportBarTest::revealShowsTheSavedFile()
{
    QTemporaryDir downloads;
    auto services = scripted(downloads.path());
    AppState state(services);
    Bar bar(state);
    QVERIFY(selectAndWait(state, m_root));
    QTest::mouseClick(bar.find(u"saveCsvButton"_s), Qt::LeftButton);
    // value(0) gives an empty string when nothing was saved, where first() would stop the program.
    // The comparison below then fails in the ordinary way.
    const QString saved = downloads.path() + u'/' + QDir(downloads.path()).entryList(QDir::Files).value(0);

    auto *reveal = bar.find<QPushButton>(u"revealButton"_s);
#ifdef Q_OS_MACOS
    QCOMPARE(reveal->text(), u"Show in Finder"_s);
#else
    QCOMPARE(reveal->text(), u"Show in File Manager"_s);
#endif
    QTest::mouseClick(reveal, Qt::LeftButton);
    // The list must hold the full path exactly once, so a second reveal from one click would fail
    // too.
    QCOMPARE(services->revealed, QStringList{saved});
}

void ExportBarTest::failedSaveShowsErrorUntilDismissed_data()
{
    QTest::addColumn<bool>("hasDownloads");
    QTest::addColumn<QString>("message");

    QTest::newRow("write fails") << true << u"Failed to save file: Permission denied"_s;
    // The write error is set in this row as well. The expected message thus also shows that a
    // missing folder is reported in place of a write error.
    QTest::newRow("no Downloads folder") << false << u"Could not locate Downloads folder"_s;
}

void ExportBarTest::failedSaveShowsErrorUntilDismissed()
{
    QFETCH(bool, hasDownloads);
    QFETCH(QString, message);

    QTemporaryDir downloads;
    auto services = scripted(downloads.path());
    services->writeError = u"Permission denied"_s;
    if (!hasDownloads)
        services->downloads.reset();
    AppState state(services);
    Bar bar(state);
    QVERIFY(selectAndWait(state, m_root));

    QTest::mouseClick(bar.find(u"saveTxtButton"_s), Qt::LeftButton);
    QVERIFY(bar.find(u"errorBanner"_s)->isVisible());
    QCOMPARE(bar.errorText(), message);
    QVERIFY(!bar.find(u"exportBanner"_s)->isVisible());
    // A failed save leaves nothing behind, not even an empty file.
    QVERIFY(QDir(downloads.path()).isEmpty());

    QTest::mouseClick(bar.find(u"dismissErrorButton"_s), Qt::LeftButton);
    // Dismissing clears the message in the state, not just the banner, so the banner can't come
    // back with the old text.
    QCOMPARE(state.errorMessage(), std::nullopt);
    QVERIFY(!bar.find(u"errorBanner"_s)->isVisible());
}

void ExportBarTest::bannersStackGreenAboveRed()
{
    QTemporaryDir downloads;
    AppState state(scripted(downloads.path()));
    Bar bar(state);
    QVERIFY(selectAndWait(state, m_root));
    // The error is set before the save, to see that a success does not clear it.
    state.setErrorMessage(u"Scan error: something"_s);
    QTest::mouseClick(bar.find(u"saveTxtButton"_s), Qt::LeftButton);

    // A later success leaves the older error in place, below the feedback.
    QWidget *green = bar.find(u"exportBanner"_s);
    QWidget *red = bar.find(u"errorBanner"_s);
    QVERIFY(green->isVisible() && red->isVisible());
    // bottom() is the last row of pixels inside: a banner at 10 with a height of 30 ends at 39, so
    // the next may start at 40. The geometries are relative to the parent, so these comparisons
    // need the widgets to be laid out in the same one.
    QVERIFY(green->geometry().bottom() < red->geometry().top());
    QVERIFY(red->geometry().bottom() < bar.find(u"copyButton"_s)->geometry().top());

    QTest::mouseClick(bar.find(u"dismissErrorButton"_s), Qt::LeftButton);
    QVERIFY(!red->isVisible());
    QVERIFY(green->isVisible());
}

void ExportBarTest::longMessagesAreCut()
{
    // 33 characters six times make 198. With "_list_", the date and time and ".txt" the saved name
    // has 223, still under the usual limit of 255 for a file name.
    const QString longName = u"a_folder_with_a_rather_long_name_"_s.repeated(6);
    QTemporaryDir parent;
    QVERIFY(QDir(parent.path()).mkpath(longName));
    writeTestFile(parent.path() + u'/' + longName + u"/x.txt"_s, 1);
    QTemporaryDir downloads;
    AppState state(scripted(downloads.path()));
    Bar bar(state);
    // Narrow enough that neither message fits: the feedback gets one line and the error two.
    bar.view.resize(420, bar.view.height());
    QVERIFY(selectAndWait(state, parent.path() + u'/' + longName));

    QTest::mouseClick(bar.find(u"saveTxtButton"_s), Qt::LeftButton);
    state.setErrorMessage(u"Failed to save file: "_s + u"the disk said no, "_s.repeated(30));
    QTRY_VERIFY(bar.find(u"errorBanner"_s)->isVisible());

    auto *feedback = bar.find<ElidedLabel>(u"exportMessage"_s);
    auto *error = bar.find<ElidedLabel>(u"errorMessage"_s);
    // The two labels have different limits: the feedback is cut after one line, the error after
    // two.
    QCOMPARE(feedback->displayedLines().size(), 1);
    QVERIFY(feedback->isElided());
    QCOMPARE(error->displayedLines().size(), 2);
    QVERIFY(error->isElided());
    QVERIFY(error->displayedLines().last().endsWith(u"…"_s));
    // The long texts must not push the bar wider than it was set, which an uncut label's minimum
    // size would do.
    QVERIFY(bar.view.width() <= 420);
}

void ExportBarTest::saveAsThroughDialog_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("chosen"); // empty: the user cancels
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("format"); // of the formats beyond .TXT and .CSV

    // An empty format means the plain list or CSV, whose bytes are checked against the engine's.
    // The other rows name a raw ExportFormat value, which the test turns back into the format.
    QTest::newRow("csv") << u"saveAsCsvAction"_s << u"chosen.csv"_s << u"csv"_s << QString();
    QTest::newRow("txt") << u"saveAsTxtAction"_s << u"chosen.txt"_s << u"txt"_s << QString();
    QTest::newRow("cancelled") << u"saveAsTxtAction"_s << QString() << u"txt"_s << QString();
    QTest::newRow("tree") << u"saveAsTreeAction"_s << u"chosen.txt"_s << u"txt"_s << u"tree"_s;
    QTest::newRow("json") << u"saveAsJsonAction"_s << u"chosen.json"_s << u"json"_s << u"json"_s;
    QTest::newRow("markdown") << u"saveAsMarkdownAction"_s << u"chosen.md"_s << u"md"_s << u"markdown"_s;
    QTest::newRow("html") << u"saveAsHtmlAction"_s << u"chosen.html"_s << u"html"_s << u"html"_s;
}

void ExportBarTest::saveAsThroughDialog()
{
    QFETCH(QString, action);
    QFETCH(QString, chosen);
    QFETCH(QString, suffix);
    QFETCH(QString, format);

    QTemporaryDir target;
    auto services = scripted(target.path());
    // Left unset, the scripted dialog has no path to answer with, which stands for the user
    // cancelling.
    if (!chosen.isEmpty())
        services->saveAnswer = target.path() + u'/' + chosen;
    AppState state(services);
    Bar bar(state);
    QVERIFY(selectAndWait(state, m_root));

    bar.action(action)->trigger();
    // The state must ask exactly once. The request it made is recorded, so the proposed name and
    // the filter can be checked without a real dialog.
    QCOMPARE(services->saveRequests.size(), 1);
    const auto request = services->saveRequests.first();
    QVERIFY(request.proposedName.endsWith(u'.' + suffix));
    // The tree, a .txt too, is named apart from the plain list.
    const QString kind = format == u"tree"_s ? u"_tree_"_s : u"_list_"_s;
    QVERIFY(request.proposedName.startsWith(QFileInfo(m_root).fileName() + kind));
    QVERIFY(request.filter.contains(u"*."_s + suffix));
    QCOMPARE(request.suffix, suffix);

    if (chosen.isEmpty()) {
        // A cancelled save gives no signal to wait for, so a short pause comes before checking
        // that no file and no banner appeared.
        QTest::qWait(50);
        QVERIFY(QDir(target.path()).isEmpty());
        QVERIFY(!bar.find(u"exportBanner"_s)->isVisible());
        return;
    }
    QTRY_VERIFY(bar.find(u"exportBanner"_s)->isVisible());
    // The banner names the file the user chose, not the name that was proposed.
    QCOMPARE(bar.exportText(), u"Saved: "_s + chosen);
    // fromRaw has to recognise the string, as its result is dereferenced at once. The format
    // strings in the data rows must therefore be valid raw values.
    if (!format.isEmpty())
        QCOMPARE(readTestFile(*services->saveAnswer), state.listingBytes(*fromRaw<ExportFormat>(format)));
    else
        QCOMPARE(readTestFile(*services->saveAnswer), suffix == u"csv"_s ? engineCsv(state) : engineText(state));
}

void ExportBarTest::openDownloadsFolder()
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(u"file"_s, &recorder, "open");
    // The handler points at the local recorder, so it has to be taken off before the recorder
    // goes. The guard is declared later and so runs first, also when a failed check returns early.
    const auto cleanup = qScopeGuard([] { QDesktopServices::unsetUrlHandler(u"file"_s); });

    QTemporaryDir downloads;
    auto services = scripted(downloads.path());
    AppState state(services);
    Bar bar(state);
    bar.action(u"openDownloadsAction"_s)->trigger();
    QCOMPARE(recorder.opened, QList<QUrl>{QUrl::fromLocalFile(downloads.path())});

    // No Downloads folder: nothing opens and nothing is reported.
    services->downloads.reset();
    bar.action(u"openDownloadsAction"_s)->trigger();
    QCOMPARE(recorder.opened.size(), 1);
    QCOMPARE(state.errorMessage(), std::nullopt);
}

void ExportBarTest::languageSwitchKeepsBannerTexts()
{
    QTemporaryDir downloads;
    AppState state(scripted(downloads.path()));
    Bar bar(state);
    QVERIFY(selectAndWait(state, m_root));
    QTest::mouseClick(bar.find(u"saveTxtButton"_s), Qt::LeftButton);
    state.setErrorMessage(u"Scan error: gone"_s);
    // The text holds the time of the save, so it is remembered rather than written out here.
    const QString feedback = bar.exportText();

    // The banners' texts come from the state and stay; the bar's own words change.
    switchLanguage(state, AppLanguage::ru);
    QCOMPARE(bar.exportText(), feedback);
    QCOMPARE(bar.errorText(), u"Scan error: gone"_s);
    QCOMPARE(bar.find<QPushButton>(u"copyButton"_s)->text(), u"Скопировать"_s);
    QCOMPARE(bar.find<QPushButton>(u"saveTxtButton"_s)->text(), u"Скачать .TXT"_s);
    QCOMPARE(bar.find(u"saveCsvButton"_s)->toolTip(), u"Сохранить таблицу CSV в ~/Downloads"_s);
    QCOMPARE(bar.action(u"openDownloadsAction"_s)->text(), u"Открыть папку Загрузки"_s);
    QCOMPARE(bar.action(u"saveAsJsonAction"_s)->text(), u"Сохранить как JSON..."_s);
#ifndef Q_OS_MACOS
    QCOMPARE(bar.find<QPushButton>(u"revealButton"_s)->text(), u"Показать в файловом менеджере"_s);
#endif
}

void ExportBarTest::saveDialogIsModelessAndAnswersOnce()
{
    QWidget window;
    auto *other = new QPushButton(u"other"_s, &window);
    window.show();
    QTemporaryDir target;

    // Accepting comes first on purpose: the second pass checks that its dialog opens in the folder
    // where the first one saved.
    for (const bool accept : {true, false}) {
        QList<std::optional<QString>> answers;
        // The callback refers to the local answers. The wait for the dialog's deletion at the end
        // of the pass keeps it from outliving the list.
        modelessSaveDialog(&window)(u"Projects_list_20250305_140709.csv"_s, u"CSV files (*.csv)"_s, u"csv"_s,
                                    [&](std::optional<QString> path) { answers.append(path); });

        // A QPointer turns null when the dialog is deleted, which the end of the pass waits for.
        // That also leaves the next findChild just the new dialog to find.
        QPointer<QFileDialog> dialog = window.findChild<QFileDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::NonModal);
        // No dialog may block the rest of the window, so the modality is checked on the dialog and
        // in the application as a whole.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(other->isEnabled());
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->nameFilters(), QStringList{u"CSV files (*.csv)"_s});
        QCOMPARE(dialog->defaultSuffix(), u"csv"_s);
        QVERIFY(!dialog->testOption(QFileDialog::ReadOnly)); // folders can be made
        QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), u"Projects_list_20250305_140709.csv"_s);
        // Opening the dialog returns at once, and no answer may come before the user closes it.
        QVERIFY(answers.isEmpty());
        // After a save, the next dialog of the run starts where it saved.
        if (!accept)
            QCOMPARE(QFileInfo(dialog->directory().absolutePath()).canonicalFilePath(),
                     QFileInfo(target.path()).canonicalFilePath());

        if (accept) {
            dialog->setDirectory(target.path());
            // Chosen without an extension, so that the default suffix has to turn "mine" into
            // mine.csv.
            dialog->selectFile(u"mine"_s);
            // Called through QDialog, where accept() is public. It is virtual, so QFileDialog's
            // own version still runs and adds the suffix.
            static_cast<QDialog *>(dialog.data())->accept(); // QFileDialog hides it
            QCOMPARE(answers, (QList<std::optional<QString>>{target.path() + u"/mine.csv"_s}));
        } else {
            dialog->reject();
            // Cancelling is answered too, with an empty optional, so the caller learns that the
            // dialog is finished.
            QCOMPARE(answers, (QList<std::optional<QString>>{std::nullopt}));
        }
        // The deletion happens in the event loop, so the check has to retry while events are
        // handled.
        QTRY_VERIFY(!dialog); // deleted on close
        // Counted again after the deletion, as closing and destroying the dialog must not send a
        // second answer.
        QCOMPARE(answers.size(), 1);
    }
}

QUARVO_PANEL_TEST_MAIN(ExportBarTest)
#include "tst_export_bar.moc"
