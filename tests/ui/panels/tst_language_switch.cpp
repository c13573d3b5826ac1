// A language switch changes exactly what a start in that language shows:
// after switching there and back and there again, every file the window saves
// (.TXT and .CSV into Downloads, each Save As format through its dialog) holds
// the bytes a window started in that language saves, under the same system
// locale.

#include "PanelTestSupport.h"

#include "ContentView.h"
#include "SegmentedControl.h"

#include <QAction>
#include <QFileDialog>
#include <QMap>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Each format's file as the window saves it.
QMap<QString, QByteArray> saveEverything(ContentView &window, const QString &into)
{
    QMap<QString, QByteArray> saved;
    const QString downloads = QDir::homePath() + u"/Downloads"_s;
    for (const QString &button : {u"saveTxtButton"_s, u"saveCsvButton"_s}) {
        QDir(downloads).removeRecursively();
        window.findChild<QPushButton *>(button)->click();
        const QStringList files = QDir(downloads).entryList(QDir::Files);
        if (files.size() != 1) {
            qWarning("%s saved %lld files", qPrintable(button), qlonglong(files.size()));
            continue;
        }
        saved.insert(button, readTestFile(downloads + u'/' + files.first()));
    }
    for (const QString &action : {u"saveAsTxtAction"_s, u"saveAsCsvAction"_s, u"saveAsTreeAction"_s,
                                  u"saveAsJsonAction"_s, u"saveAsMarkdownAction"_s, u"saveAsHtmlAction"_s}) {
        window.findChild<QAction *>(action)->trigger();
        QPointer<QFileDialog> dialog = window.window()->findChild<QFileDialog *>();
        if (!dialog) {
            qWarning("%s opened no dialog", qPrintable(action));
            continue;
        }
        const QString path = into + u'/' + action + u'.' + dialog->defaultSuffix();
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog.data())->accept();
        if (!QTest::qWaitFor([&] { return QFile::exists(path); }, 5000)) {
            qWarning("%s saved nothing", qPrintable(action));
            continue;
        }
        saved.insert(action, readTestFile(path));
        (void)QTest::qWaitFor([&] { return dialog.isNull(); }, 5000);
    }
    return saved;
}

// A window listing `folder` recursively with a rule on, started in
// `start`, taken through the languages `switches` with its own switch.
QMap<QString, QByteArray> savedBy(const QString &folder, AppLanguage start, const QList<AppLanguage> &switches)
{
    QTemporaryDir into;
    ContentView window;
    window.resize(1000, 800);
    window.show();
    AppState &state = *window.state();
    state.setLanguage(start); // as --language does
    state.setScanDepth(ScanDepth::recursive);
    state.toggleExclusion(u"node_modules"_s);
    if (!selectAndWait(state, folder))
        return {};
    for (AppLanguage language : switches) {
        QTest::mouseClick(window.findChild<SegmentedControl *>(u"languageControl"_s)->segmentButton(int(language)),
                          Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    }
    return saveEverything(window, into.path());
}

} // namespace

class LanguageSwitchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savesAsAStartInThatLanguage_data()
    {
        QTest::addColumn<AppLanguage>("target");
        QTest::addColumn<AppLanguage>("other");
        QTest::newRow("to Russian") << AppLanguage::ru << AppLanguage::en;
        QTest::newRow("to English") << AppLanguage::en << AppLanguage::ru;
    }

    void savesAsAStartInThatLanguage()
    {
        QFETCH(AppLanguage, target);
        QFETCH(AppLanguage, other);
        QTemporaryDir tree;
        makeProjectTree(tree.path());

        const QMap<QString, QByteArray> started = savedBy(tree.path(), target, {});
        const QMap<QString, QByteArray> switched = savedBy(tree.path(), other, {target, other, target});
        QCOMPARE(started.size(), 8);
        QCOMPARE(switched.keys(), started.keys());
        for (auto it = started.cbegin(); it != started.cend(); ++it)
            QVERIFY2(switched.value(it.key()) == it.value(), qPrintable(it.key()));
        // The language is in the files: a CSV header in each.
        const QByteArray header = target == AppLanguage::ru ? QByteArray("\xEF\xBB\xBF\"Имя\"") : "\xEF\xBB\xBF\"Name\"";
        QVERIFY(started.value(u"saveCsvButton"_s).startsWith(header));
        uilanguage::install(AppLanguage::en);
    }
};

QUARVO_PANEL_TEST_MAIN(LanguageSwitchTest)
#include "tst_language_switch.moc"
