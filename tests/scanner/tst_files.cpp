/*
 * Checks that files::writeFileAtomically replaces a target whole or leaves it as it was, which
 * targets and links it refuses, and where files::downloadsFolder makes its folder. The cases share
 * one temporary folder, so each uses names of its own inside it. Results are read back from disk
 * through contents() and namesIn(), which shows wrong bytes as well as files left behind. Some
 * cases need root to make another user's files or to mount a disk; the one with an unwritable
 * folder goes through unprivileged::ranInChild() instead.
 */
#include "Files.h"

#include "Fixture.h"
#include "../common/Unprivileged.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <sys/mount.h>

using namespace Qt::StringLiterals;
using namespace fixture;

namespace {

// A file that cannot be opened gives a marker text, not an empty array, so it can never pass for
// an empty file.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QByteArrayList namesIn(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The qualification is needed: the function being defined hides the one from Fixture.h. The
    // descriptor stays ours to close afterwards.
    const QByteArrayList names = fixture::namesIn(fd);
    ::close(fd);
    return names;
}

} // namespace

// A failing QVERIFY or QCOMPARE returns from its function at once. Whatever a case must put back
// has to be put back before the checks or by a guard.
class TestFiles : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Runs once before the cases; if it fails, Qt Test runs none of them.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The three writes to one name get shorter each time, so bytes left over from an earlier
    // version would show up in the comparison.
    void writesNewFileAndReplacesWhole()
    {
        const QString target = path(u"out.csv"_s);
        // Starts with the UTF-8 byte-order mark and ends its line with CR LF; both must arrive on
        // disk unchanged.
        const QByteArray first("\xEF\xBB\xBF\"Name\"\r\n\"a long first version\"");
        files::WriteResult result = files::writeFileAtomically(target, first);
        QVERIFY2(result.ok, qPrintable(result.errorString));
        QCOMPARE(contents(target), first);
        // Readable by others like any file the user makes (umask 022).
        QVERIFY(QFileInfo(target).permissions().testFlag(QFileDevice::ReadOther));

        result = files::writeFileAtomically(target, "short");
        QVERIFY(result.ok);
        QCOMPARE(contents(target), QByteArray("short"));

        // The write before left 5 bytes, so size 0 shows that empty data replaces the content and
        // is not taken as nothing to write.
        result = files::writeFileAtomically(target, "");
        QVERIFY(result.ok);
        QCOMPARE(QFileInfo(target).size(), 0);
    }

    // The link holds the relative target "real.txt", which counts from the link's own folder. A
    // writer that renamed its new file over the link's path would turn the link into a regular
    // file and leave "old" in real.txt; the last two checks catch either.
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

        // The link is refused for what it leads to, the folder, and must itself still be a link
        // afterwards.
        for (const QString &target : {folder, fifo, linkToFolder}) {
            const files::WriteResult result = files::writeFileAtomically(target, "data");
            QVERIFY2(!result.ok, qPrintable(target));
            QVERIFY(!result.errorString.isEmpty());
        }
        QVERIFY(QFileInfo(folder + u"/keep"_s).isDir());
        struct stat st{};
        // lstat tells the type without opening the pipe; opening it for reading would wait for a
        // writer.
        QVERIFY(::lstat(QFile::encodeName(fifo).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        QVERIFY(QFileInfo(linkToFolder).isSymLink());
    }

    void failsInMissingOrUnwritableFolder()
    {
        const files::WriteResult missing =
            files::writeFileAtomically(path(u"no-such-folder/out.txt"_s), "data");
        QVERIFY(!missing.ok);
        QVERIFY(!missing.errorString.isEmpty());
        // The writer does not create missing parent folders.
        QVERIFY(!QFileInfo::exists(path(u"no-such-folder"_s)));

        // Root passes permission checks that stop an ordinary user, so the part below means
        // something only without root's rights.
        if (unprivileged::ranInChild())
            return;
        const QString locked = path(u"locked"_s);
        QVERIFY(QDir().mkpath(locked));
        const QString existing = locked + u"/old.txt"_s;
        QVERIFY(writeFile(QFile::encodeName(existing), "old"));
        // Creating or renaming a name needs write permission on the folder, not on the file. Read
        // and execute stay, so old.txt can still be found and read.
        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

        const files::WriteResult replaced = files::writeFileAtomically(existing, "new");
        const files::WriteResult created = files::writeFileAtomically(locked + u"/new.txt"_s, "new");
        // Given back before any check can return early; otherwise the temporary folder could not
        // be emptied at the end.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!replaced.ok);
        // The first letter is left out so that both "Permission" and "permission" match.
        QVERIFY2(replaced.errorString.contains(u"ermission"_s), qPrintable(replaced.errorString));
        QVERIFY(!created.ok);
        QCOMPARE(contents(existing), QByteArray("old"));
        QVERIFY(!QFileInfo::exists(locked + u"/new.txt"_s));
    }

    // The kernel's protected_symlinks rule never sees links resolved by the
    // writer itself, so the writer applies it: a link someone else planted
    // in a shared sticky folder is not followed, on the way or at the end,
    // and nothing is touched; the caller's own links are followed.
    void plantedLinkIsRefused_data()
    {
        QTest::addColumn<QByteArray>("linkTarget"); // below the private folder
        QTest::addColumn<QByteArray>("written");    // below the shared folder
        QTest::addColumn<QByteArray>("reached");    // below the private folder
        QTest::newRow("to a file") << QByteArray("victim.conf") << QByteArray("list.txt")
                                   << QByteArray("victim.conf");
        QTest::newRow("dangling") << QByteArray("new.conf") << QByteArray("list.txt") << QByteArray("new.conf");
        // An empty target makes the link lead to the private folder itself. Writing
        // shared/list.txt/out.txt then passes through the link and would land in private/out.txt.
        QTest::newRow("to a folder on the way") << QByteArray("") << QByteArray("list.txt/out.txt")
                                                << QByteArray("out.txt");
    }

    void plantedLinkIsRefused()
    {
        if (!runningAsRoot())
            QSKIP("only root can make a link that belongs to another user");
        QFETCH(QByteArray, linkTarget);
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, reached);

        // Every row runs in the same temporary folder; the counter gives each a fresh base
        // (planted1, planted2, ...), so no row meets the files of the one before.
        static int counter = 0;
        const QByteArray base = QFile::encodeName(path(u"planted%1"_s.arg(++counter)));
        const QByteArray privateFolder = base + "/private";
        const QByteArray shared = base + "/shared";
        QVERIFY(makeFolder(base) && makeFolder(privateFolder) && makeFolder(shared));
        // 01777 is writable by everyone plus the sticky bit, the kind of folder the rule is about.
        QVERIFY(::chmod(privateFolder.constData(), 0700) == 0 && ::chmod(shared.constData(), 01777) == 0);
        QVERIFY(writeFile(privateFolder + "/victim.conf", "secret"));
        const QByteArray link = shared + "/list.txt";
        QVERIFY(makeLink(linkTarget.isEmpty() ? privateFolder : privateFolder + '/' + linkTarget, link));
        // lchown changes the owner of the link itself. chown would follow it to the private file,
        // and would fail in the dangling row.
        QVERIFY(::lchown(link.constData(), 65534, 65534) == 0);

        const QString target = QFile::decodeName(shared + '/' + written);
        files::WriteResult result = files::writeFileAtomically(target, "listing");
        QVERIFY(!result.ok);
        // The link is named, not the path asked for: in the last row it is only a part of that
        // path.
        QCOMPARE(result.refusedLink, QFile::decodeName(link));
        QVERIFY2(result.errorString.contains(QFile::decodeName(link)), qPrintable(result.errorString));
        QCOMPARE(contents(QFile::decodeName(privateFolder + "/victim.conf")), QByteArray("secret"));
        // The two names are victim.conf and list.txt. A new.conf, an out.txt or a forgotten
        // temporary file would make three.
        QCOMPARE(namesIn(privateFolder).size() + namesIn(shared).size(), qsizetype(2));

        // The same link made by the folder's owner, or in a folder that is
        // not shared, is the user's own doing.
        QVERIFY(::lchown(link.constData(), 0, 0) == 0);
        result = files::writeFileAtomically(target, "listing");
        QVERIFY2(result.ok, qPrintable(result.errorString));
        QCOMPARE(contents(QFile::decodeName(privateFolder + '/' + reached)), QByteArray("listing"));
        // Another user's link again, but 0777 has no sticky bit. With the check before it, this
        // shows that neither the sticky folder nor the foreign owner is enough alone for a
        // refusal.
        QVERIFY(::lchown(link.constData(), 65534, 65534) == 0 && ::chmod(shared.constData(), 0777) == 0);
        result = files::writeFileAtomically(target, "again");
        QVERIFY2(result.ok, qPrintable(result.errorString));
        QCOMPARE(contents(QFile::decodeName(privateFolder + '/' + reached)), QByteArray("again"));
    }

    // Saving over another user's set-uid, set-gid program in a shared folder
    // makes a file of the saver's: it keeps the other permission bits, never
    // those two.
    void replacedFileLosesSetIdBits()
    {
        if (!runningAsRoot())
            QSKIP("only root can save over a file that belongs to another user");
        const QByteArray shared = QFile::encodeName(path(u"setid"_s));
        QVERIFY(makeFolder(shared) && ::chmod(shared.constData(), 01777) == 0);
        const QByteArray target = shared + "/tool";
        QVERIFY(writeFile(target, "#!/bin/sh\n"));
        // The mode is set after the owner, because chown can clear the set-id bits of an
        // executable file. 06777 is set-uid (04000) and set-gid (02000) on top of 0777.
        QVERIFY(::chown(target.constData(), 65534, 65534) == 0 && ::chmod(target.constData(), 06777) == 0);

        const files::WriteResult result = files::writeFileAtomically(QFile::decodeName(target), "listing");
        QVERIFY2(result.ok, qPrintable(result.errorString));
        struct stat st;
        QVERIFY(::lstat(target.constData(), &st) == 0);
        QCOMPARE(st.st_uid, uid_t(0));
        // The mask drops the file type but keeps the set-id bits in view. 0777 also shows that the
        // umask did not narrow the mode: with 022 it would be 0755.
        QCOMPARE(st.st_mode & 07777, mode_t(0777));
        QCOMPARE(contents(QFile::decodeName(target)), QByteArray("listing"));
    }

    // A full disk is reported with the system's reason, and nothing is left
    // behind: the old file stays whole, no temporary file remains.
    void fullDiskIsReportedWithItsReason()
    {
        if (!runningAsRoot())
            QSKIP("mounting a small file system needs root (quarvo-list's test also runs in a user namespace)");
        const QString mountPoint = path(u"small-disk"_s);
        const QByteArray native = QFile::encodeName(mountPoint);
        QVERIFY(makeFolder(native));
        // Even root may be refused a mount, in a container for example, so that skips the case and
        // does not fail it.
        if (::mount("tmpfs", native.constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP(qPrintable(u"cannot mount a small file system here: "_s + qt_error_string(errno)));
        // Unmounts on every way out, including a failed check, before the temporary folder is
        // removed.
        const auto unmount = qScopeGuard([&native] { ::umount(native.constData()); });

        const QString existing = mountPoint + u"/old.txt"_s;
        QVERIFY(writeFile(QFile::encodeName(existing), "old"));
        // 256 KiB is four times what the disk holds, so the write cannot fit whatever the file
        // system needs for itself.
        const QByteArray big(256 * 1024, 'x');
        for (const QString &target : {existing, mountPoint + u"/new.txt"_s}) {
            const files::WriteResult result = files::writeFileAtomically(target, big);
            QVERIFY(!result.ok);
            QCOMPARE(result.errorString, qt_error_string(ENOSPC));
        }
        // Streamed in pieces, too.
        const files::WriteResult streamed = files::writeFileAtomically(
            existing, [&big](const std::function<bool(QByteArrayView)> &write) {
                // 64 pieces of 4096 bytes are 256 KiB again, of which at most 16 fit in 64 KiB. A
                // false from write ends the loop early, and the result must still carry the
                // system's reason.
                for (int i = 0; i < 64; ++i) {
                    if (!write(QByteArrayView(big).first(4096)))
                        return false;
                }
                return true;
            });
        QVERIFY(!streamed.ok);
        QCOMPARE(streamed.errorString, qt_error_string(ENOSPC));
        QCOMPARE(contents(existing), QByteArray("old"));
        // The exact list also shows that new.txt, which the loop failed to write, does not exist.
        QCOMPARE(namesIn(native), QByteArrayList{"old.txt"});
    }

    void downloadsFolderIsCreated()
    {
        // The environment belongs to the whole process, so both values are kept for the end. The
        // new home and its empty config folder keep the user's own settings from deciding the
        // answer.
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
        // A null value means the variable was not set, which differs from set but empty, so it is
        // removed again.
        if (savedConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedConfig);
    }
};

// Makes a main() without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
