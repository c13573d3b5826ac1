#include "Files.h"

#include "Fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace fixture;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestFiles : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void writesNewFileAndReplacesWhole()
    {
        const QString target = path(u"out.csv"_s);
        const QByteArray first("\xEF\xBB\xBF\"Name\"\r\n\"a long first version\"");
        files::WriteResult result = files::writeFileAtomically(target, first);
        QVERIFY2(result.ok, qPrintable(result.errorString));
        QCOMPARE(contents(target), first);
        // Readable by others like any file the user makes (umask 022).
        QVERIFY(QFileInfo(target).permissions().testFlag(QFileDevice::ReadOther));

        result = files::writeFileAtomically(target, "short");
        QVERIFY(result.ok);
        QCOMPARE(contents(target), QByteArray("short"));

        result = files::writeFileAtomically(target, "");
        QVERIFY(result.ok);
        QCOMPARE(QFileInfo(target).size(), 0);
    }

    void linkIsWrittenThrough()
    {
        const QString target = path(u"real.txt"_s);
        const QString link = path(u"link.txt"_s);
        QVERIFY(writeFile(QFile::encodeName(target), "old"));
        QVERIFY(makeLink("real.txt", QFile::encodeName(link)));

        QVERIFY(files::writeFileAtomically(link, "new").ok);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contents(target), QByteArray("new"));
    }

    void refusesTargetsThatAreNotRegularFiles()
    {
        const QString folder = path(u"folder"_s);
        QVERIFY(QDir().mkpath(folder + u"/keep"_s));
        const QString fifo = path(u"pipe"_s);
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0);
        const QString linkToFolder = path(u"to-folder"_s);
        QVERIFY(makeLink("folder", QFile::encodeName(linkToFolder)));

        for (const QString &target : {folder, fifo, linkToFolder}) {
            const files::WriteResult result = files::writeFileAtomically(target, "data");
            QVERIFY2(!result.ok, qPrintable(target));
            QVERIFY(!result.errorString.isEmpty());
        }
        QVERIFY(QFileInfo(folder + u"/keep"_s).isDir());
        struct stat st{};
        QVERIFY(::lstat(QFile::encodeName(fifo).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        QVERIFY(QFileInfo(linkToFolder).isSymLink());
    }

    void failsInMissingOrUnwritableFolder()
    {
        const files::WriteResult missing =
            files::writeFileAtomically(path(u"no-such-folder/out.txt"_s), "data");
        QVERIFY(!missing.ok);
        QVERIFY(!missing.errorString.isEmpty());
        QVERIFY(!QFileInfo::exists(path(u"no-such-folder"_s)));

        if (runningAsRoot())
            QSKIP("root writes everywhere");
        const QString locked = path(u"locked"_s);
        QVERIFY(QDir().mkpath(locked));
        const QString existing = locked + u"/old.txt"_s;
        QVERIFY(writeFile(QFile::encodeName(existing), "old"));
        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

        const files::WriteResult replaced = files::writeFileAtomically(existing, "new");
        const files::WriteResult created = files::writeFileAtomically(locked + u"/new.txt"_s, "new");
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!replaced.ok);
        QVERIFY2(replaced.errorString.contains(u"ermission"_s), qPrintable(replaced.errorString));
        QVERIFY(!created.ok);
        QCOMPARE(contents(existing), QByteArray("old"));
        QVERIFY(!QFileInfo::exists(locked + u"/new.txt"_s));
    }

    void downloadsFolderIsCreated()
    {
        const QByteArray savedHome = qgetenv("HOME");
        const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
        const QString home = path(u"home"_s);
        QVERIFY(QDir().mkpath(home + u"/config"_s));
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + u"/config"_s));

        const std::optional<QString> downloads = files::downloadsFolder();
        QVERIFY(downloads.has_value());
        QCOMPARE(*downloads, home + u"/Downloads"_s);
        QVERIFY(QFileInfo(*downloads).isDir());

        // A home that is a file: nothing can be made below it.
        const QString fileHome = path(u"home-file"_s);
        QVERIFY(writeFile(QFile::encodeName(fileHome), ""));
        qputenv("HOME", QFile::encodeName(fileHome));
        QVERIFY(!files::downloadsFolder().has_value());

        qputenv("HOME", savedHome);
        if (savedConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedConfig);
    }
};

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
