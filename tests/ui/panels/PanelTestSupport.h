#pragma once

// Shared pieces of the panel tests: a small folder tree, desktop services
// whose Downloads folder, write errors and save dialog the test decides, and
// a main() that gives the test process its own HOME before Qt starts.

#include "AppState.h"
#include "AppStateServices.h"
#include "FileScanner.h"
#include "UiLanguage.h"
#include "Formats.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace QTest {
template <>
inline char *toString(const std::optional<QString> &v)
{
    return v ? QTest::toString(*v) : qstrdup("(none)");
}
} // namespace QTest

class PanelServices final : public AppStateServices
{
public:
    std::optional<QString> downloads;  // the Downloads folder, or none
    std::optional<QString> writeError; // when set, every write fails with this text
    QStringList revealed;

    struct SaveRequest
    {
        QString proposedName;
        QString filter;
        QString suffix;
    };
    QList<SaveRequest> saveRequests;
    // The dialog's answer, given a moment after it opened; none is Cancel.
    std::optional<QString> saveAnswer;

    void setClipboardText(const QString &text) override { m_system->setClipboardText(text); }
    std::optional<QString> downloadsFolder() override { return downloads; }
    files::WriteResult writeFile(const QString &path, const QByteArray &bytes) override
    {
        if (writeError)
            return {false, *writeError, {}};
        return m_system->writeFile(path, bytes);
    }
    void revealFile(const QString &path) override { revealed.append(path); }
    void askSavePath(const QString &proposedName, const QString &filter, const QString &suffix,
                     std::function<void(std::optional<QString>)> done) override
    {
        saveRequests.append({proposedName, filter, suffix});
        QTimer::singleShot(0, [answer = saveAnswer, done = std::move(done)] { done(answer); });
    }

private:
    std::shared_ptr<AppStateServices> m_system = AppStateServices::system();
};

inline void writeTestFile(const QString &path, qsizetype size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(QByteArray(size, 'x'));
}

inline QByteArray readTestFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// project/
//   .env            (hidden file, 3 bytes)
//   README.md       (40 bytes)
//   notes.txt       (7 bytes)
//   node_modules/   lib.js (5 bytes)
//   src/            main.cpp (20 bytes)
inline void makeProjectTree(const QString &root)
{
    using namespace Qt::StringLiterals;
    writeTestFile(root + u"/.env"_s, 3);
    writeTestFile(root + u"/README.md"_s, 40);
    writeTestFile(root + u"/notes.txt"_s, 7);
    writeTestFile(root + u"/node_modules/lib.js"_s, 5);
    writeTestFile(root + u"/src/main.cpp"_s, 20);
}

// What the window's language switch does: the state takes the language,
// the catalogue is installed, and every widget has heard of it.
inline void switchLanguage(AppState &state, AppLanguage language)
{
    state.setLanguage(language);
    uilanguage::install(language);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

// Selects `folder` and waits until its scan has been applied.
inline bool selectAndWait(AppState &state, const QString &folder)
{
    state.selectFolder(QUrl::fromLocalFile(folder));
    return QTest::qWaitFor([&] { return !state.isScanning(); }, 10000);
}

// The listing the engine makes of the state's displayed list, as saved.
inline QByteArray engineText(const AppState &state)
{
    return formats::plainTextBytes(ListingView::inOrder(state.listing().toList()), state.pathMode(),
                                   state.extensionMode());
}

inline QByteArray engineCsv(const AppState &state)
{
    return formats::csvBytes(ListingView::inOrder(state.listing().toList()), state.extensionMode(), state.language());
}

// A main() whose process has a fresh HOME (with no user-dirs.dirs, so
// Downloads is HOME/Downloads) before QApplication reads any location.
#define QUARVO_PANEL_TEST_MAIN(TestObject)                                                       \
    int main(int argc, char *argv[])                                                             \
    {                                                                                            \
        QTemporaryDir home;                                                                      \
        if (!home.isValid())                                                                     \
            return 1;                                                                            \
        qputenv("HOME", QFile::encodeName(home.path()));                                         \
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config"))); \
        qunsetenv("XDG_DOWNLOAD_DIR");                                                           \
        QApplication app(argc, argv);                                                            \
        app.setAttribute(Qt::AA_DontUseNativeDialogs);                                           \
        TestObject test;                                                                         \
        return QTest::qExec(&test, argc, argv);                                                  \
    }
