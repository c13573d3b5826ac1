// The real desktop services behind AppState: clipboard, the save dialog
// hand-off, the atomic writer, and revealing a file in the file manager
// (the freedesktop D-Bus call, else the containing folder).

#include "AppStateServices.h"
#include "DesktopServices.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Stands in for the desktop's file manager on the session bus.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // One list of URIs for each call received, in order of arrival.
    QList<QStringList> shown;

public Q_SLOTS:
    // The slot is exported over D-Bus, so its name and parameter types are the interface the
    // caller sees. Changing either makes the call miss it, which is why the unused startupId
    // stays.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown.append(uris);
    }
};

// Receives what QDesktopServices::openUrl would hand to the desktop.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    // Named by the string "open" in setUrlHandler, so a rename would compile and fail only at run
    // time.
    void open(const QUrl &url) { urls.append(url); }
};

class TestDesktopServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clipboardAndSaveDialog()
    {
        auto services = AppStateServices::system();
        services->setClipboardText(u"Ärger.txt\nb.txt"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"Ärger.txt\nb.txt"_s);

        // Without a dialog, Save As is answered "cancelled".
        int answers = 0;
        // The count is checked right after the call, so the answer must come once and before
        // askSavePath returns.
        services->askSavePath(u"x.txt"_s, u"Text files (*.txt)"_s, u"txt"_s,
                              [&](std::optional<QString> path) {
                                  ++answers;
                                  QCOMPARE(path, std::nullopt);
                              });
        QCOMPARE(answers, 1);

        QStringList asked;
        auto withDialog = AppStateServices::system(
            [&](const QString &name, const QString &filter, const QString &suffix,
                std::function<void(std::optional<QString>)> done) {
                asked = {name, filter, suffix};
                done(u"/chosen/x.csv"_s);
            });
        std::optional<QString> chosen;
        withDialog->askSavePath(u"x.csv"_s, u"CSV files (*.csv)"_s, u"csv"_s,
                                [&](std::optional<QString> path) { chosen = path; });
        QCOMPARE(asked, (QStringList{u"x.csv"_s, u"CSV files (*.csv)"_s, u"csv"_s}));
        QCOMPARE(chosen, u"/chosen/x.csv"_s);
    }

    void writeFile()
    {
        QTemporaryDir tmp;
        auto services = AppStateServices::system();
        const QString path = tmp.filePath(u"out.txt"_s);
        QVERIFY(services->writeFile(path, "first").ok);
        // Writing to an existing path replaces its content; nothing of "first" may remain.
        QVERIFY(services->writeFile(path, "second").ok);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("second"));

        // A folder in the target's place makes the write fail, and must itself survive the
        // attempt.
        QVERIFY(QDir(tmp.path()).mkdir(u"taken"_s));
        const files::WriteResult failed = services->writeFile(tmp.filePath(u"taken"_s), "x");
        QVERIFY(!failed.ok && !failed.errorString.isEmpty());
        QVERIFY(QFileInfo(tmp.filePath(u"taken"_s)).isDir());
    }

    void revealInFileManager()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        const QString service = u"org.freedesktop.FileManager1"_s;
        // An activatable service counts as well: it is not running yet, but the bus would start it
        // on the first call, and a real file manager would answer in place of the fake.
        if (bus.isConnected()
            && (bus.interface()->isServiceRegistered(service).value()
                || bus.interface()->activatableServiceNames().value().contains(service)))
            QSKIP("a real file manager is on this session bus");

        QTemporaryDir tmp;
        // The space and the "#" must be escaped, giving "a%20b%231.txt". Left bare, the "#" would
        // start a URL fragment and cut the name short.
        const QString file = tmp.filePath(u"a b#1.txt"_s);
        QFile(file).open(QIODevice::WriteOnly);
        OpenedUrls opened;
        QDesktopServices::setUrlHandler(u"file"_s, &opened, "open");
        // Declared after `opened`, so it runs first and the handler is removed before its receiver
        // is destroyed, also when a check or skip returns early.
        auto cleanup = qScopeGuard([] { QDesktopServices::unsetUrlHandler(u"file"_s); });

        // An empty path must open nothing: the list compared below has room for just the one
        // folder.
        desktop::revealInFileManager(QString());

        // No file manager service: the containing folder is opened instead.
        desktop::revealInFileManager(file);
        QTRY_COMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(tmp.path())});

        if (!bus.isConnected())
            QSKIP("no session bus: only the folder fallback can be tested");
        FakeFileManager fake;
        // The object is registered before the service name, so whoever sees the name finds the
        // object already there.
        QVERIFY(bus.registerObject(u"/org/freedesktop/FileManager1"_s, &fake,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(service));
        desktop::revealInFileManager(file);
        // The call arrives through this thread's event loop, which the retry keeps running.
        QTRY_COMPARE(fake.shown.size(), 1);
        QCOMPARE(fake.shown.first(), QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
        QCOMPARE(QUrl(fake.shown.first().first()).toLocalFile(), file);
        // Still the one URL from the fallback: when the service takes the call, the folder is not
        // opened as well.
        QCOMPARE(opened.urls.size(), 1);
        bus.unregisterService(service);
    }
};

QTEST_MAIN(TestDesktopServices)
#include "tst_desktop_services.moc"
