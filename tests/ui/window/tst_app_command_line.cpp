// The window program's command line where no display can be reached: help,
// version and usage errors are answered before a window system is needed.

#include "../../scanner/Process.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The rest of the system environment stays for the child process; only what could lead Qt to a
// display or name a platform plugin is taken away.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
        environment.remove(name);
    // LC_ALL outranks LANG and the single LC_ categories, so the machine's own locale does not
    // change the texts compared below.
    environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    return environment;
}

// The default argument is evaluated anew at each call, so an environment changed for one run, as
// in the offscreen test, does not reach the others.
Run runQuarvo(const QStringList &args, const QProcessEnvironment &environment = withoutDisplay())
{
    return runProcess(QStringLiteral(QUARVO_PATH), args, {}, environment);
}

} // namespace

class TestAppCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void usageErrorsWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("message");
        // "ru" is left over as a plain argument; one of those is allowed, so the unknown option is
        // the only error.
        QTest::newRow("misspelt option") << QStringList{u"--langauge"_s, u"ru"_s} << QByteArray("Unknown option 'langauge'.");
        QTest::newRow("unknown short option") << QStringList{u"-x"_s} << QByteArray("Unknown option 'x'.");
        QTest::newRow("missing value") << QStringList{u"--language"_s} << QByteArray("Missing value after '--language'.");
        QTest::newRow("unknown language") << QStringList{u"--language"_s, u"de"_s}
                                          << QByteArray("unknown language \"de\" (expected en or ru)");
        QTest::newRow("two folders") << QStringList{u"/tmp"_s, u"/usr"_s} << QByteArray("only one folder can be given");
        // Qt's own options are taken out first, as QApplication does.
        QTest::newRow("after a Qt option") << QStringList{u"-platform"_s, u"xcb"_s, u"--style=fusion"_s, u"a"_s, u"b"_s}
                                           << QByteArray("only one folder can be given");
    }

    void usageErrorsWithoutDisplay()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        const Run run = runQuarvo(args);
        QCOMPARE(run.exitCode, 2);
        // Compared whole: one more line on stderr, such as Qt complaining about a missing display,
        // fails the test.
        QCOMPARE(run.err, "quarvo: " + message + "\nTry 'quarvo --help' for more information.\n");
        QVERIFY(run.out.isEmpty());
    }

    // Where a window system may be reachable, Qt takes out what it knows
    // first; the error is the same.
    void usageErrorOffscreen()
    {
        QProcessEnvironment environment = withoutDisplay();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        const Run run = runQuarvo({u"-x"_s}, environment);
        QCOMPARE(run.exitCode, 2);
        // Only the end is compared here, so lines that come before the program's own message do
        // not matter.
        QVERIFY2(run.err.endsWith("quarvo: Unknown option 'x'.\nTry 'quarvo --help' for more information.\n"), run.err.constData());
    }

    void helpAndVersionWithoutDisplay()
    {
        const Run help = runQuarvo({u"--help"_s});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains("--language <code>"));
        QVERIFY(!help.out.contains("--platform"));
        const Run all = runQuarvo({u"--help-all"_s});
        QCOMPARE(all.exitCode, 0);
        QCOMPARE(all.err, QByteArray());
        // Every option --help lists (the columns differ), and Qt's own.
        for (const QByteArray &line : help.out.split('\n')) {
            if (!line.startsWith("  -"))
                continue;
            // Cuts a line such as "  --language <code>" down to "--language"; the two spaces put
            // back below keep the search off names inside running text.
            const QByteArray option = line.trimmed().split(' ').first();
            QVERIFY2(all.out.contains("  " + option), option.constData());
        }
        QVERIFY(all.out.contains("--platform <platformName[:options]>"));
        QVERIFY(all.out.contains("--reverse"));
        // Both options are given, and the exact comparison below shows that the version is
        // answered and the help is not.
        const Run version = runQuarvo({u"--version"_s, u"--help"_s});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, "quarvo " QUARVO_VERSION "\n");
    }
};

// Makes no GUI application object, since the test itself must run without a display.
QTEST_GUILESS_MAIN(TestAppCommandLine)
#include "tst_app_command_line.moc"
