/*
 * Checks how text typed as a path becomes a folder that can be listed: reading the text, making it
 * absolute, checking that it names a folder, and picking out its last component. The setup builds
 * a small tree of folders, files and links in a temporary folder, then sets HOME and the current
 * folder for the whole process. The tilde rows and the relative paths depend on both, so the setup
 * has to succeed first. Apart from the short check of absolute locations, each test runs over a
 * table of rows, in which a null string stands for "no result".
 */
#include "PathInput.h"
#include "Paths.h"

#include "Fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>

using namespace Qt::StringLiterals;
using namespace fixture;

class TestPathInput : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_root; // the temporary folder with links resolved

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The expected paths are built on this one, and the check returns resolved paths, so a
        // temporary folder reached through a link would otherwise make the comparisons fail.
        m_root = QFileInfo(m_dir.path()).canonicalFilePath();
        const QByteArray root = QFile::encodeName(m_root);
        QVERIFY(makeFolder(root + "/dir"));
        QVERIFY(makeFolder(root + "/dir/sub"));
        QVERIFY(makeFolder(root + "/with space"));
        QVERIFY(writeFile(root + "/file.txt", "x"));
        // Link targets are relative, so they are looked up from the folder that holds the link.
        // Nothing named "nowhere" is made, which leaves the last link broken.
        QVERIFY(makeLink("dir", root + "/to-dir"));
        QVERIFY(makeLink("file.txt", root + "/to-file"));
        QVERIFY(makeLink("nowhere", root + "/broken"));
        // This folder need not exist, since the tilde rows compare text only.
        qputenv("HOME", "/home/tester");
        QVERIFY(QDir::setCurrent(m_root));
    }

    void readTypedPath_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected"); // null: nothing to apply

        // The result points to storage that a later lookup may overwrite, so the home folder is
        // copied out at once. It is looked up because it can differ between systems; without an
        // entry for root, its row is left out.
        const passwd *rootUser = ::getpwnam("root");
        const QString rootHome = rootUser ? QFile::decodeName(rootUser->pw_dir) : QString();

        QTest::newRow("plain") << u"/a/b"_s << u"/a/b"_s;
        QTest::newRow("white space around") << u"  \t/a/b \u00A0"_s << u"/a/b"_s;
        QTest::newRow("trailing newline") << u"/a/b\n"_s << u"/a/b"_s;
        QTest::newRow("Unicode line breaks") << u"\u2028/a/b\r\n\u2029"_s << u"/a/b"_s;
        QTest::newRow("double quotes") << u"\"/a b/c\""_s << u"/a b/c"_s;
        QTest::newRow("apostrophes") << u"  '/a b/c'\n"_s << u"/a b/c"_s;
        // White space is trimmed outside the quotes only: once the quotes are off, the spaces they
        // held belong to the path.
        QTest::newRow("spaces inside quotes stay") << u"\" /a \""_s << u" /a "_s;
        QTest::newRow("one pair only") << u"\"\"/a\"\""_s << u"\"/a\""_s;
        QTest::newRow("quote on one side") << u"\"/a/b"_s << u"\"/a/b"_s;
        QTest::newRow("mixed quotes") << u"\"/a/b'"_s << u"\"/a/b'"_s;
        // A single character is both first and last, yet must not be taken for a pair of quotes.
        QTest::newRow("lone quote") << u"\""_s << QString();
        QTest::newRow("lone apostrophe") << u"'"_s << QString();
        QTest::newRow("empty quotes") << u"\"\""_s << QString();
        QTest::newRow("empty") << u""_s << QString();
        QTest::newRow("blank") << u" \n\t "_s << QString();
        QTest::newRow("tilde") << u"~"_s << u"/home/tester"_s;
        QTest::newRow("tilde slash") << u"~/Documents"_s << u"/home/tester/Documents"_s;
        // Quotes come off before the tilde is expanded, so a quoted tilde still means the home
        // folder, unlike in a shell.
        QTest::newRow("quoted tilde") << u"'~/x y'"_s << u"/home/tester/x y"_s;
        QTest::newRow("tilde not first") << u"/a/~"_s << u"/a/~"_s;
        if (rootUser)
            QTest::newRow("tilde user") << u"~root/x"_s << rootHome + u"/x"_s;
        QTest::newRow("unknown user") << u"~no-such-user-qv/x"_s << u"~no-such-user-qv/x"_s;
        QTest::newRow("relative") << u"dir/sub"_s << u"dir/sub"_s;
    }

    void readTypedPath()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const std::optional<QString> path = pathinput::readTypedPath(input);
        // Compared apart from the text because QString treats null and empty as equal, so a text
        // comparison could not tell "nothing to apply" from an empty path.
        QCOMPARE(path.has_value(), !expected.isNull());
        if (path)
            QCOMPARE(*path, expected);
    }

    void absoluteLocation()
    {
        // The ".." stays in place here, while a relative path is only put behind the current
        // folder.
        QCOMPARE(pathinput::absoluteLocation(u"/x/../y"_s), u"/x/../y"_s);
        QCOMPARE(pathinput::absoluteLocation(u"dir/sub"_s), QDir::currentPath() + u"/dir/sub"_s);
    }

    void checkFolder_data()
    {
        QTest::addColumn<QString>("path");     // relative to the fixture, or absolute
        QTest::addColumn<QString>("resolved"); // relative to the fixture; null: not a folder
        QTest::addColumn<QString>("name");     // named in the message

        QTest::newRow("folder") << u"dir"_s << u"dir"_s << QString();
        QTest::newRow("trailing slash") << u"dir/"_s << u"dir"_s << QString();
        QTest::newRow("dot dot") << u"dir/sub/../sub/.."_s << u"dir"_s << QString();
        QTest::newRow("dot") << u"./dir/./sub"_s << u"dir/sub"_s << QString();
        QTest::newRow("link to folder") << u"to-dir"_s << u"dir"_s << QString();
        QTest::newRow("through a link") << u"to-dir/sub"_s << u"dir/sub"_s << QString();
        QTest::newRow("space in name") << u"with space"_s << u"with space"_s << QString();
        // The ".." cancels "missing" although no such folder exists; asking the file system to
        // walk the path step by step would fail there.
        QTest::newRow("missing part undone by dot dot") << u"dir/missing/../sub"_s << u"dir/sub"_s << QString();
        QTest::newRow("root") << u"/"_s << u"/"_s << QString();
        QTest::newRow("file") << u"file.txt"_s << QString() << u"file.txt"_s;
        // The message names the link as it was given, not the file it leads to.
        QTest::newRow("link to file") << u"to-file"_s << QString() << u"to-file"_s;
        QTest::newRow("broken link") << u"broken"_s << QString() << u"broken"_s;
        QTest::newRow("missing") << u"missing"_s << QString() << u"missing"_s;
        QTest::newRow("missing with slash") << u"dir/missing/"_s << QString() << u"missing"_s;
        QTest::newRow("below a file") << u"file.txt/x"_s << QString() << u"x"_s;
    }

    void checkFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, resolved);
        QFETCH(QString, name);

        const QString location = path.startsWith(u'/') ? path : m_root + u'/' + path;
        // The language may change only the message, so the outcome and the resolved path must be
        // the same in both rounds.
        for (AppLanguage lang : {AppLanguage::en, AppLanguage::ru}) {
            const pathinput::FolderCheck check = pathinput::checkFolder(location, lang);
            QCOMPARE(check.isFolder, !resolved.isNull());
            if (check.isFolder) {
                const QString expected = resolved.startsWith(u'/') ? resolved : m_root + u'/' + resolved;
                QCOMPARE(check.resolvedPath, expected);
                QCOMPARE(check.resolvedPathBytes, QFile::encodeName(expected));
                QVERIFY(check.errorMessage.isEmpty());
            } else {
                // Only the last component is named, without trailing slashes: "dir/missing/" ends
                // the message with "missing".
                QCOMPARE(check.errorMessage,
                         lang == AppLanguage::en
                             ? u"Specified path is not a folder: "_s + name
                             : u"Указанный путь не является папкой: "_s + name);
            }
        }
        // A relative text is taken against the current folder.
        if (!path.startsWith(u'/'))
            QCOMPARE(pathinput::checkFolder(path, AppLanguage::en).isFolder, !resolved.isNull());
    }

    void lastComponent_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("last");
        QTest::newRow("file") << u"/a/b.txt"_s << u"b.txt"_s;
        QTest::newRow("trailing slashes") << u"/a/b//"_s << u"b"_s;
        QTest::newRow("root") << u"/"_s << u"/"_s;
        QTest::newRow("slashes only") << u"///"_s << u"/"_s;
        QTest::newRow("relative") << u"b"_s << u"b"_s;
        // The component is taken from the text alone, so ".." is returned as it stands and not
        // resolved to a parent.
        QTest::newRow("dot dot") << u"/a/.."_s << u".."_s;
        QTest::newRow("empty") << u""_s << u""_s;
    }

    void lastComponent()
    {
        QFETCH(QString, path);
        QFETCH(QString, last);
        QCOMPARE(paths::lastComponent(path), last);
    }
};

QTEST_GUILESS_MAIN(TestPathInput)
#include "tst_pathinput.moc"
