// Copy, export to Downloads, Save As, reveal, and the feedback delays.

#include "AppState.h"
#include "StateTestSupport.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

// Drives AppState through copying, exporting and saving, with ScriptedServices standing in for the
// clipboard, the save dialog and the reveal action, then checks the texts, files and messages that
// come out. makeState() replaces m_services together with the state, so a test sets up or reads
// the services only after that call. The twelve listed files are made once and shared, while
// Downloads is emptied before each test. Delay tests install a manual clock before the first timed
// action; one test runs the real timers instead. Export names carry the real clock's second even
// then, so tests that predict or compare names must allow for a second passing.
class TestAppStateExport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    // The canonical form, so that paths built from it can be compared as text with listed full
    // paths even when the temporary directory is reached through a symbolic link.
    QString m_root;
    QString m_folder;    // twelve files
    QString m_downloads;
    // Shared with the state under test and held here too, so a dialog can still be answered after
    // the state has been destroyed, as the end of saveAs() does.
    std::shared_ptr<ScriptedServices> m_services;

    // Gives null when selecting m_folder or waiting for its scan fails, because QVERIFY cannot
    // return from a function that has a result; callers check the pointer themselves. Without a
    // folder nothing is scanned and the result is never null.
    std::unique_ptr<AppState> makeState(bool withFolder = true)
    {
        m_services = std::make_shared<ScriptedServices>();
        m_services->downloads = m_downloads;
        auto state = std::make_unique<AppState>(m_services);
        if (withFolder && !selectAndWait(*state, m_folder))
            return nullptr;
        return state;
    }

    // Delays of `state` from now on run on a clock the test moves.
    std::shared_ptr<ManualClock> manualClock()
    {
        // Goes into the services of the latest makeState(), so it has to be called after that and
        // before the copy or export to be timed.
        m_services->clock = std::make_shared<ManualClock>();
        return m_services->clock;
    }

    // For "Projects_list_20240102_030405.txt" this gives "20240102_030405". A name that does not
    // match gives an empty string, so two such names would compare as equal.
    static QString stampOf(const QString &name)
    {
        static const QRegularExpression re(u"_list_(\\d{8}_\\d{6})\\."_s);
        return re.match(name).captured(1);
    }

    // Waits for the start of a second, so that what follows within the next
    // few hundred milliseconds shares one time stamp.
    static void waitForFreshSecond()
    {
        // Division cuts the time to whole seconds, and the wait ends when that number changes, at
        // most about one second later. A failed wait returns from this helper only; the calling
        // test goes on.
        const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
        QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentMSecsSinceEpoch() / 1000 != second, 2000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_root = QFileInfo(m_tmp.path()).canonicalFilePath();
        m_folder = m_root + u"/Projects"_s;
        // Padding to two digits matters to the searches: "f1" finds f10, f11 and f12 but not f01,
        // so it leaves three of the twelve files.
        for (int i = 1; i <= 12; ++i)
            writeTestFile(m_folder + u"/f%1.txt"_s.arg(i, 2, 10, QChar(u'0')), "data");
    }

    void init()
    {
        m_downloads = m_root + u"/Downloads"_s;
        // This runs before each data row as well. With mkpath() alone, files of the row before
        // would remain and break the checks that expect exactly one file.
        QDir(m_downloads).removeRecursively();
        QVERIFY(QDir().mkpath(m_downloads));
    }

    void copyToClipboard_data()
    {
        QTest::addColumn<AppLanguage>("lang");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("emptyMessage");
        QTest::newRow("en") << AppLanguage::en << u"Copied to clipboard (12 items)"_s
                            << u"Copied to clipboard (0 items)"_s;
        QTest::newRow("ru") << AppLanguage::ru << u"Скопировано в буфер (12 эл.)"_s
                            << u"Скопировано в буфер (0 эл.)"_s;
    }

    void copyToClipboard()
    {
        QFETCH(AppLanguage, lang);
        QFETCH(QString, message);
        QFETCH(QString, emptyMessage);
        auto state = makeState();
        QVERIFY(state);
        state->setLanguage(lang);
        state->setPathMode(PathMode::fullPath);

        state->copyToClipboard();
        QCOMPARE(m_services->clipboard.size(), 1);
        QCOMPARE(m_services->clipboard.last(), state->plainTextOutput());
        // Line feeds stand between lines only: twelve names give eleven, with none after the last.
        QCOMPARE(m_services->clipboard.last().count(u'\n'), 11);
        QVERIFY(m_services->clipboard.last().startsWith(m_folder + u"/f01.txt"_s));
        QCOMPARE(state->copyFeedback(), message);

        // No guard for an empty listing.
        state->setSearchQuery(u"no such name"_s);
        // The search leaves no items, so the copy replaces the earlier clipboard text with an
        // empty one and still reports its count, 0.
        state->copyToClipboard();
        QCOMPARE(m_services->clipboard.last(), QString());
        QCOMPARE(state->copyFeedback(), emptyMessage);
    }

    void copyFeedbackDelay_data()
    {
        QTest::addColumn<bool>("sameCount");
        QTest::newRow("same count: the first delay clears it") << true;
        QTest::newRow("other count: it stays its full delay") << false;
    }

    void copyFeedbackDelay()
    {
        QFETCH(bool, sameCount);
        const int delay = 1000;
        auto state = makeState();
        QVERIFY(state);
        const auto clock = manualClock();
        // The first argument is the copy delay, the second the export delay, both in milliseconds.
        state->setFeedbackDelays(delay, 5000);

        state->copyToClipboard();
        clock->advance(300);
        if (!sameCount)
            state->setSearchQuery(u"f1"_s); // f10, f11, f12
        state->copyToClipboard();
        QVERIFY(state->copyFeedback());
        // The same message is cleared by the first copy's delay, another
        // one only by its own.
        const qint64 clearedAt = sameCount ? delay : 300 + delay;
        // Stops one millisecond before the expected end, counted from the first copy at 0. With
        // the same count, the clock goes from 300 to 999 and the message must vanish at 1000; with
        // three items instead of twelve, it goes to 1299 and the end is 1300.
        clock->advance(clearedAt - 1 - clock->now());
        QVERIFY(state->copyFeedback());
        clock->advance(1);
        QVERIFY(!state->copyFeedback());

        // A pending delay dies with its state object.
        state->copyToClipboard();
        state.reset();
        // There is no state left to ask. Moving past the end of the dropped delay would run any
        // callback that still used the destroyed object.
        clock->advance(delay);
    }

    void productDelays()
    {
        auto state = makeState();
        QVERIFY(state);
        const auto clock = manualClock();
        state->copyToClipboard();
        state->exportToDownloads(ExportFormat::txt);
        // The ends are absolute times on a clock that starts at 0. As setFeedbackDelays() is not
        // called, they show the built-in lengths: 2500 ms for a copy and 5000 ms for an export.
        // The advances below stop just before and then exactly on each end.
        QCOMPARE(clock->pendingEnds(), (QList<qint64>{2500, 5000}));
        clock->advance(2499);
        QVERIFY(state->copyFeedback() && state->exportFeedback());
        clock->advance(1);
        QVERIFY(!state->copyFeedback() && state->exportFeedback());
        clock->advance(2499);
        QVERIFY(state->exportFeedback());
        clock->advance(1);
        QVERIFY(!state->exportFeedback());
    }

    void realDelaysNeverEndEarly()
    {
        // The real timers, begun at staggered moments: a coarse timer would
        // end some of them up to a twentieth early. Late is not tested: a
        // busy machine may wake the loop late by any amount, and the length
        // of each delay is tested on the manual clock.
        constexpr int copyDelay = 2000;
        constexpr int exportDelay = 2200;
        // One state with its own measurements. The value -1 means that the feedback has not yet
        // been seen to clear.
        struct Run
        {
            std::unique_ptr<AppState> state;
            QElapsedTimer sinceCopy;
            QElapsedTimer sinceExport;
            qint64 copyCleared = -1;
            qint64 exportCleared = -1;
        };
        // Sized once and not grown afterwards: the lambdas connected below hold references to the
        // elements, which a reallocation would leave dangling.
        std::vector<Run> runs(5);
        for (Run &run : runs) {
            // No folder means no scan to wait for; copying and exporting an empty listing give
            // feedback all the same.
            run.state = makeState(false);
            run.state->setFeedbackDelays(copyDelay, exportDelay);
            // Started before the copy, so the measured time contains the whole delay. Started
            // after it, a delay of the right length could measure short and fail the test. The
            // export timer follows the same order.
            run.sinceCopy.start();
            run.state->copyToClipboard();
            run.sinceExport.start();
            run.state->exportToDownloads(ExportFormat::txt);
            QVERIFY(run.state->copyFeedback() && run.state->exportFeedback());
            // The signal also comes for changes other than a cleared message, so each handler call
            // looks at the feedback itself, and the test for a negative value keeps the first time
            // it was found gone.
            connect(run.state.get(), &AppState::changed, this, [&run] {
                if (run.copyCleared < 0 && !run.state->copyFeedback())
                    run.copyCleared = run.sinceCopy.elapsed();
                if (run.exportCleared < 0 && !run.state->exportFeedback())
                    run.exportCleared = run.sinceExport.elapsed();
            });
            // Processes events while it shifts the start of the next run. Five waits add up to
            // about 185 ms, far less than the shorter delay, so the runs overlap.
            QTest::qWait(37);
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(runs.begin(), runs.end(), [](const Run &run) {
            return run.copyCleared >= 0 && run.exportCleared >= 0;
        }), 60000);
        for (const Run &run : runs) {
            QVERIFY2(run.copyCleared >= copyDelay, qPrintable(QString::number(run.copyCleared)));
            QVERIFY2(run.exportCleared >= exportDelay, qPrintable(QString::number(run.exportCleared)));
        }
    }

    void exportToDownloads_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<AppLanguage>("lang");
        QTest::addColumn<bool>("withFolder");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("messagePrefix");
        QTest::newRow("txt en") << ExportFormat::txt << AppLanguage::en << true << u"Projects_list_"_s
                                << u"Saved to Downloads: "_s;
        QTest::newRow("csv ru") << ExportFormat::csv << AppLanguage::ru << true << u"Projects_list_"_s
                                << u"Сохранено в Downloads: "_s;
        // With no folder chosen, the name begins with "Folder" and the listing is empty, yet a
        // file is still written and reported.
        QTest::newRow("no folder") << ExportFormat::csv << AppLanguage::en << false << u"Folder_list_"_s
                                   << u"Saved to Downloads: "_s;
    }

    void exportToDownloads()
    {
        QFETCH(ExportFormat, format);
        QFETCH(AppLanguage, lang);
        QFETCH(bool, withFolder);
        QFETCH(QString, prefix);
        QFETCH(QString, messagePrefix);
        auto state = makeState(withFolder);
        QVERIFY(state);
        state->setLanguage(lang);
        state->setExtensionMode(ExtensionMode::withoutExtension);
        state->setErrorMessage(u"older error"_s);

        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        state->exportToDownloads(format);
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);

        const QStringList files = QDir(m_downloads).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString name = files.first();
        const QString ext = format == ExportFormat::csv ? u"csv"_s : u"txt"_s;
        QVERIFY2(QRegularExpression(u"^"_s + QRegularExpression::escape(prefix) + u"\\d{8}_\\d{6}\\."_s + ext + u"$"_s)
                     .match(name).hasMatch(), qPrintable(name));
        const QDateTime stamp = QDateTime::fromString(stampOf(name), u"yyyyMMdd_HHmmss"_s);
        // The name holds whole seconds, so an export at 12:00:05.700 reads as 12:00:05.000,
        // earlier than the moment before the call. The lower bound therefore goes back a second
        // and drops its milliseconds, here to 12:00:04.000.
        QVERIFY(stamp >= before.addMSecs(-before.time().msec()) && stamp <= after);

        const QByteArray expected = format == ExportFormat::csv ? state->csvOutput().toUtf8()
                                                                : state->plainTextOutput().toUtf8();
        QCOMPARE(readTestFile(m_downloads + u'/' + name), expected);
        // These are the bytes of the UTF-8 byte order mark. They come from csvOutput() itself,
        // since the expected bytes are just its text encoded.
        if (format == ExportFormat::csv)
            QVERIFY(expected.startsWith("\xEF\xBB\xBF"));

        QVERIFY(state->exportFeedback());
        QCOMPARE(state->exportFeedback()->message, messagePrefix + name);
        QCOMPARE(state->exportFeedback()->fileURL, QUrl::fromLocalFile(m_downloads + u'/' + name));
        QCOMPARE(state->errorMessage(), u"older error"_s); // success leaves the error line

        state->revealInFinder(*state->exportFeedback()->fileURL);
        QCOMPARE(m_services->revealed, QStringList{m_downloads + u'/' + name});
    }

    void rootFolderExportName()
    {
        // "/" cannot be part of a file name; the root exports like no folder.
        auto state = makeState(false);
        // Lists the real root directory of the machine, but only asks for the name and writes
        // nothing there.
        QVERIFY(selectAndWait(*state, u"/"_s));
        QVERIFY2(state->exportFileName(ExportFormat::csv).startsWith(u"Folder_list_"_s),
                 qPrintable(state->exportFileName(ExportFormat::csv)));
    }

    // A folder whose name is not valid UTF-8 exports under its shown name
    // (U+FFFD where the byte is, a name any file system takes), and the
    // written file is the one revealed.
    void folderNotUtf8ExportsUnderItsShownName()
    {
        // The byte 0xFF never occurs in valid UTF-8. The underscore also ends the hex escape; a
        // letter from a to f in its place would be read as part of the number.
        const QByteArray folder = QFile::encodeName(m_root) + "/bad\xff_dir";
        // Made with system calls on raw bytes, because a QString path could not carry this byte to
        // the file system. The file system has to accept such names.
        QVERIFY(::mkdir(folder.constData(), 0755) == 0 || errno == EEXIST);
        QVERIFY(::close(::open((folder + "/one.txt").constData(), O_CREAT | O_WRONLY, 0644)) == 0);
        auto state = makeState(false);
        // Passed as bytes for the same reason. The folder keeps its exact bytes, as checked below,
        // and only the shown name has the replacement character.
        state->selectFolder(FolderPath::fromBytes(folder));
        QTRY_VERIFY(!state->isScanning());
        QCOMPARE(state->currentFolder()->bytes(), folder);
        QVERIFY(state->exportFileName(ExportFormat::txt).startsWith(u"bad\uFFFD_dir_list_"_s));

        state->exportToDownloads(ExportFormat::txt);
        const QStringList files = QDir(m_downloads).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY(files.first().startsWith(u"bad\uFFFD_dir_list_"_s));
        QCOMPARE(readTestFile(m_downloads + u'/' + files.first()), QByteArray("one.txt"));
        state->revealInFinder(*state->exportFeedback()->fileURL);
        QCOMPARE(m_services->revealed, QStringList{m_downloads + u'/' + files.first()});
        QVERIFY(QFileInfo::exists(m_services->revealed.first()));
        // QTemporaryDir lists through QDir, which never sees such a name.
        ::unlink((folder + "/one.txt").constData());
        ::rmdir(folder.constData());
    }

    void exportFeedbackDelay_data()
    {
        QTest::addColumn<ExportFormat>("second");
        QTest::newRow("same name replaces the file; first delay clears it") << ExportFormat::txt;
        QTest::newRow("other name: it stays its full delay") << ExportFormat::csv;
    }

    void exportFeedbackDelay()
    {
        QFETCH(ExportFormat, second);
        const int delay = 1500;
        auto state = makeState();
        QVERIFY(state);
        const auto clock = manualClock();
        state->setFeedbackDelays(2500, delay);

        // The file names come from the real clock's second: both exports
        // must fall within one.
        QString firstName;
        QString secondName;
        qint64 firstAt = 0;
        // Only the real clock can part the two names, as the 400 ms pass on the manual one. If a
        // second turned between the exports, the round is repeated, up to three times in all.
        for (int attempt = 0; attempt < 3; ++attempt) {
            waitForFreshSecond();
            // A repeated round would otherwise start with the search "f1" left by the one before.
            state->setSearchQuery(QString());
            firstAt = clock->now();
            state->exportToDownloads(ExportFormat::txt);
            firstName = state->exportFeedback()->fileURL->fileName();
            clock->advance(400);
            state->setSearchQuery(u"f1"_s);
            state->exportToDownloads(second);
            secondName = state->exportFeedback()->fileURL->fileName();
            if (stampOf(firstName) == stampOf(secondName))
                break;
            // Clears both messages before the next round: 400 ms after the first export, another
            // 1500 ms pass the ends of both delays, so no old one can clear a new message.
            clock->advance(delay);
            QVERIFY(!state->exportFeedback());
            QVERIFY(QDir(m_downloads).removeRecursively() && QDir().mkpath(m_downloads));
        }
        QCOMPARE(stampOf(firstName), stampOf(secondName));

        if (second == ExportFormat::txt) {
            QCOMPARE(secondName, firstName);
            QCOMPARE(QDir(m_downloads).entryList(QDir::Files), QStringList{firstName});
            QCOMPARE(readTestFile(m_downloads + u'/' + firstName), state->plainTextOutput().toUtf8());
            // Three items, not twelve: the file compared above holds the second, searched listing,
            // so it was replaced rather than kept.
            QCOMPARE(state->totalCount(), 3);
        } else {
            // The same listing in both formats: names differ in the extension only.
            QCOMPARE(QFileInfo(secondName).completeBaseName(), QFileInfo(firstName).completeBaseName());
            QCOMPARE(QFileInfo(secondName).suffix(), u"csv"_s);
        }

        // Same name: the first delay clears it; another name: its own.
        const qint64 clearedAt = firstAt + (second == ExportFormat::txt ? delay : 400 + delay);
        // In a first round that began at 0 the clock now stands at 400. The same name ends at
        // 1500, so it advances 1099 to 1499; another name ends at 1900, so it advances 1499 to
        // 1899.
        clock->advance(clearedAt - 1 - clock->now());
        QVERIFY(state->exportFeedback());
        clock->advance(1);
        QVERIFY(!state->exportFeedback());
    }

    void exportFailures()
    {
        auto state = makeState();
        QVERIFY(state);

        // No Downloads folder.
        m_services->downloads.reset();
        QSignalSpy spy(state.get(), &AppState::changed);
        state->exportToDownloads(ExportFormat::txt);
        QCOMPARE(state->errorMessage(), u"Could not locate Downloads folder"_s);
        state->setLanguage(AppLanguage::ru);
        state->exportToDownloads(ExportFormat::csv);
        QCOMPARE(state->errorMessage(), u"Не удалось найти папку Загрузки"_s);
        QVERIFY(!state->exportFeedback());
        // Two failed exports and the language change between them, one signal each.
        QCOMPARE(spy.count(), 3);
        state->setLanguage(AppLanguage::en);

        // The target name is taken by a folder: an error, the folder intact.
        m_services->downloads = m_downloads;
        const QDateTime now = QDateTime::currentDateTime();
        // The second in which the export will run is not known in advance, so folders block the
        // names of this second and the next three.
        for (int s = 0; s < 4; ++s) {
            const QString blocker = m_downloads + u"/Projects_list_"_s
                                    + now.addSecs(s).toString(u"yyyyMMdd_HHmmss"_s) + u".txt"_s;
            writeTestFile(blocker + u"/keep"_s, "kept");
        }
        state->exportToDownloads(ExportFormat::txt);
        const QString error = state->errorMessage().value_or(QString());
        // The prefix is 21 characters long, so a longer text means that a reason follows it.
        QVERIFY2(error.startsWith(u"Failed to save file: "_s) && error.size() > 21, qPrintable(error));
        QVERIFY(!state->exportFeedback());
        QCOMPARE(QDir(m_downloads).entryList(QDir::Files), QStringList());
        for (const QString &dir : QDir(m_downloads).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QCOMPARE(readTestFile(m_downloads + u'/' + dir + u"/keep"_s), QByteArray("kept"));

        // A later success shows its feedback and leaves the error line.
        state->exportToDownloads(ExportFormat::csv);
        // The blocking folders end in .txt, so the csv name is free whichever second the export
        // falls in.
        QVERIFY(state->exportFeedback());
        QCOMPARE(state->errorMessage(), error);
    }

    void saveAsFeedbackComparesMessageOnly()
    {
        // The same name saved into two folders: equal messages, other files.
        // The first delay clears the second feedback early.
        const int delay = 1000;
        auto state = makeState();
        QVERIFY(state);
        const auto clock = manualClock();
        state->setFeedbackDelays(2500, delay);
        QVERIFY(QDir().mkpath(m_root + u"/one"_s) && QDir().mkpath(m_root + u"/two"_s));

        state->saveAs(ExportFormat::txt);
        m_services->answerSave(m_root + u"/one/listing.txt"_s);
        clock->advance(400);
        state->saveAs(ExportFormat::txt);
        m_services->answerSave(m_root + u"/two/listing.txt"_s);
        QCOMPARE(state->exportFeedback()->fileURL, QUrl::fromLocalFile(m_root + u"/two/listing.txt"_s));
        // The second save came at 400 and would last until 1400 by itself. The clock goes to 999,
        // then to 1000, where the first save's delay finds an equal message and clears it.
        clock->advance(delay - 400 - 1);
        QVERIFY(state->exportFeedback());
        clock->advance(1);
        QVERIFY(!state->exportFeedback());
    }

    void saveAs()
    {
        auto state = makeState();
        QVERIFY(state);
        const QString target = m_root + u"/chosen/listing.csv"_s;
        QVERIFY(QDir().mkpath(m_root + u"/chosen"_s));

        // Cancelled: nothing written, nothing shown.
        state->saveAs(ExportFormat::txt);
        QVERIFY(m_services->pendingSave);
        QVERIFY(QRegularExpression(u"^Projects_list_\\d{8}_\\d{6}\\.txt$"_s)
                    .match(m_services->pendingSave->proposedName).hasMatch());
        QCOMPARE(m_services->pendingSave->filter, u"Text files (*.txt)"_s);
        QCOMPARE(m_services->pendingSave->suffix, u"txt"_s);
        // Attached after the dialog was asked for, so it counts only what the cancelled answer
        // causes.
        QSignalSpy spy(state.get(), &AppState::changed);
        m_services->answerSave(std::nullopt);
        QCOMPARE(spy.count(), 0);
        QVERIFY(!state->exportFeedback());

        // Changes made while the dialog is open are what gets written.
        state->saveAs(ExportFormat::csv);
        QVERIFY(m_services->pendingSave);
        QCOMPARE(m_services->pendingSave->suffix, u"csv"_s);
        QVERIFY(m_services->pendingSave->filter.contains(u"(*.csv)"_s));
        state->setLanguage(AppLanguage::ru);
        state->setSearchQuery(u"f1"_s);
        state->setExtensionMode(ExtensionMode::withoutExtension);
        m_services->answerSave(target);
        const QByteArray written = readTestFile(target);
        QCOMPARE(written, state->csvOutput().toUtf8());
        // The closing quote right after f10 shows that the extension mode set during the dialog
        // was applied; the missing f09 shows the same for the search.
        QVERIFY(written.contains("\"f10\""));
        QVERIFY(!written.contains("f09"));
        QCOMPARE(state->exportFeedback()->message, u"Сохранено: listing.csv"_s);
        QCOMPARE(state->exportFeedback()->fileURL, QUrl::fromLocalFile(target));
        QCOMPARE(state->errorMessage(), std::nullopt);

        // A failed write: the error line, no new feedback, the target intact.
        state->setLanguage(AppLanguage::en);
        const QString folderTarget = m_root + u"/chosen/taken.txt"_s;
        writeTestFile(folderTarget + u"/keep"_s, "kept");
        state->saveAs(ExportFormat::txt);
        m_services->answerSave(folderTarget);
        const QString error = state->errorMessage().value_or(QString());
        QVERIFY2(error.startsWith(u"Failed to save file: "_s) && error.size() > 21, qPrintable(error));
        // The feedback of the earlier save is still there in Russian although the language is
        // English again: its text was fixed when it was made.
        QCOMPARE(state->exportFeedback()->message, u"Сохранено: listing.csv"_s);
        QCOMPARE(readTestFile(folderTarget + u"/keep"_s), QByteArray("kept"));

        // The window closes before the dialog answers.
        state->saveAs(ExportFormat::txt);
        // The dialog outlives the state here. Its late answer must neither reach the destroyed
        // object nor write a file.
        state.reset();
        m_services->answerSave(m_root + u"/chosen/late.txt"_s);
        QVERIFY(!QFile::exists(m_root + u"/chosen/late.txt"_s));
    }
};

// Runs without a GUI application, and so without a display, which works because the clipboard and
// dialogs are scripted.
QTEST_GUILESS_MAIN(TestAppStateExport)
#include "tst_appstate_export.moc"
