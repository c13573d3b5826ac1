#pragma once

// Runs a program to its end and keeps what it wrote, for the tests that
// drive quarvo-list and the tools it is compared with.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct Run
{
    int exitCode = -1; // -1: did not end normally within two minutes
    QByteArray out;
    QByteArray err;
};

// `input`, when not null, is written to the program's standard input;
// `environment`, when not empty, replaces the inherited one; the program
// starts in `workingDirectory` when one is given.
inline Run runProcess(const QString &program, const QStringList &args, const QByteArray &input = {},
                      const QProcessEnvironment &environment = {}, const QString &workingDirectory = {})
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, args);
    if (!input.isNull()) {
        process.write(input);
        process.closeWriteChannel();
    }
    Run run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
