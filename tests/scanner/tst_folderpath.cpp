/*
 * Checks that a folder's path keeps its exact bytes on the way through FolderPath, QUrl and
 * encoded URL text, even where they are not valid UTF-8, and that text shown to the user leads
 * back to the right folder. The URL cases work on paths alone and take their rows from the _data
 * slots. The last case makes real folders, because its answers depend on which names exist on
 * disk.
 */
#include "FolderPath.h"

#include "Fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace fixture;

class TestFolderPath : public QObject
{
    Q_OBJECT

private slots:
    void urlRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("name");

        QTest::newRow("ASCII") << QByteArray("/home/a/src") << u"/home/a/src"_s << u"src"_s;
        QTest::newRow("Cyrillic") << QByteArray("/tmp/папка") << u"/tmp/папка"_s << u"папка"_s;
        // Each invalid byte is shown as one U+FFFD, so two bytes give two. An \x escape takes in
        // every hex digit after it; the underscore ends it here, where a letter from a to f would
        // change the byte.
        QTest::newRow("bytes ff fe") << QByteArray("/tmp/bad\xff\xfe_dir") << u"/tmp/bad\uFFFD\uFFFD_dir"_s
                                     << u"bad\uFFFD\uFFFD_dir"_s;
        QTest::newRow("invalid in a parent") << QByteArray("/tmp/\xc0x/ok") << u"/tmp/\uFFFDx/ok"_s << u"ok"_s;
        QTest::newRow("spaces") << QByteArray("/a b/ c ") << u"/a b/ c "_s << u" c "_s;
        // The name holds the three characters %20, not a space. The URL has to escape the percent
        // sign itself (%2520), or reading it back would give "/a b".
        QTest::newRow("percent") << QByteArray("/a%20b/%ff") << u"/a%20b/%ff"_s << u"%ff"_s;
        QTest::newRow("percent beside invalid") << QByteArray("/%41\xff") << u"/%41\uFFFD"_s << u"%41\uFFFD"_s;
        QTest::newRow("hash") << QByteArray("/a#b") << u"/a#b"_s << u"a#b"_s;
        QTest::newRow("question mark") << QByteArray("/a?b=c") << u"/a?b=c"_s << u"a?b=c"_s;
        QTest::newRow("line feed") << QByteArray("/a\nb") << u"/a\nb"_s << u"a\nb"_s;
        // The slash stays in the bytes and in the shown path, but the name is still the last part
        // that is not empty. The root has no such part and is named "/".
        QTest::newRow("trailing slash") << QByteArray("/a/b/") << u"/a/b/"_s << u"b"_s;
        QTest::newRow("root") << QByteArray("/") << u"/"_s << u"/"_s;
        // QUrl::fromLocalFile takes what follows two slashes as a host name, so urlRoundTrip()
        // leaves this row out of its last comparison.
        QTest::newRow("leading double slash") << QByteArray("//srv/x") << u"//srv/x"_s << u"x"_s;
        QTest::newRow("byte-order mark kept") << QByteArray("/\xef\xbb\xbfx") << u"/\uFEFFx"_s << u"\uFEFFx"_s;
    }

    void urlRoundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(QString, name);

        const FolderPath path = FolderPath::fromBytes(bytes);
        QCOMPARE(path.displayText(), shown);
        QCOMPARE(path.displayName(), name);

        const QUrl url = path.toUrl();
        QVERIFY(url.isValid());
        QVERIFY(url.isLocalFile());
        QCOMPARE(FolderPath::fromUrl(url), std::optional(path));
        // As a drag's text/uri-list or a launcher's argument carries it.
        const QByteArray encoded = url.toEncoded();
        // Goes through the encoded text, where a byte such as ff has to survive as %FF; the check
        // before it compares only the QUrl object.
        QCOMPARE(FolderPath::fromUrl(QUrl::fromEncoded(encoded)), std::optional(path));
        // Text paths make the URL every other program makes of them.
        if (QString::fromUtf8(bytes).toUtf8() == bytes && !bytes.startsWith("//"))
            QCOMPARE(url, QUrl::fromLocalFile(shown));
    }

    void fromUrl_data()
    {
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QByteArray>("expected"); // null: not a local folder

        QTest::newRow("file manager's drop of invalid UTF-8")
            << QByteArray("file:///tmp/bad%FF_dir") << QByteArray("/tmp/bad\xff_dir");
        QTest::newRow("localhost") << QByteArray("file://localhost/tmp/x") << QByteArray("/tmp/x");
        QTest::newRow("LOCALHOST") << QByteArray("file://LOCALHOST/tmp/x") << QByteArray("/tmp/x");
        QTest::newRow("encoded UTF-8") << QByteArray("file:///tmp/%D0%B0") << QByteArray("/tmp/а");
        // An encoded slash is decoded like any other byte and so becomes a separator: the result
        // is b inside a.
        QTest::newRow("encoded slash")
            << QByteArray("file:///tmp/a%2Fb") << QByteArray("/tmp/a/b");
        // A host other than localhost is refused, not dropped: otherwise this would become the
        // local path /share.
        QTest::newRow("another machine") << QByteArray("file://server/share") << QByteArray();
        QTest::newRow("web") << QByteArray("https://example.org/x") << QByteArray();
        QTest::newRow("not a URL at all") << QByteArray("") << QByteArray();
    }

    void fromUrl()
    {
        QFETCH(QByteArray, url);
        QFETCH(QByteArray, expected);
        const std::optional<FolderPath> path = FolderPath::fromUrl(QUrl::fromEncoded(url));
        // Only a null array stands for "no path", which is why those rows use QByteArray() for it.
        if (expected.isNull())
            QVERIFY(!path);
        else
            QCOMPARE(path, std::optional(FolderPath::fromBytes(expected)));
    }

    // A path copied from the window shows a name that is not UTF-8 with
    // U+FFFD; it is read back to the folder it shows where only one fits.
    void shownTextFindsItsFolder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray root = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());
        QVERIFY(makeFolder(root + "/one\xff"));
        QVERIFY(makeFolder(root + "/one\xff/in\xfe"));
        // This and the next folder are both shown as "two" and U+FFFD, so the shown text cannot
        // tell them apart.
        QVERIFY(makeFolder(root + "/two\xfe"));
        QVERIFY(makeFolder(root + "/two\xff"));
        QVERIFY(makeFolder(root + "/real\xef\xbf\xbd")); // U+FFFD itself, valid UTF-8
        // Is shown just like the folder before it, so the lookup has to prefer the name that
        // matches exactly.
        QVERIFY(makeFolder(root + "/real\xff"));
        const QString shownRoot = QFile::decodeName(root);

        // Both levels have to be matched: first the folder ending in ff, then, inside it, the one
        // ending in fe.
        QCOMPARE(FolderPath::fromShownText(shownRoot + u"/one\uFFFD/in\uFFFD"_s).bytes(),
                 root + "/one\xff/in\xfe");
        // Two names shown alike: the text is taken as it stands.
        QCOMPARE(FolderPath::fromShownText(shownRoot + u"/two\uFFFD"_s).bytes(),
                 (shownRoot + u"/two\uFFFD"_s).toUtf8());
        // A name that really holds U+FFFD is that name.
        QCOMPARE(FolderPath::fromShownText(shownRoot + u"/real\uFFFD"_s).bytes(),
                 root + "/real\xef\xbf\xbd");
        // Relative to the current folder.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(shownRoot));
        // The answer stays relative and keeps its trailing slash; only the names are replaced.
        QCOMPARE(FolderPath::fromShownText(u"one\uFFFD/in\uFFFD/"_s).bytes(), QByteArray("one\xff/in\xfe/"));
        // The current folder belongs to the whole process, and this one is removed when the case
        // ends.
        QVERIFY(QDir::setCurrent(previous));
        QVERIFY(removeContents(root)); // QDir cannot see names that are not UTF-8
    }
};

QTEST_GUILESS_MAIN(TestFolderPath)
#include "tst_folderpath.moc"
