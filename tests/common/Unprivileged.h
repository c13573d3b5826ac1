#pragma once

// Permission cases mean nothing to root, who reads every folder, and CI runs
// as root. A test function that needs an ordinary user starts with
//
//     if (unprivileged::ranInChild())
//         return;
//
// Run by root, that runs the same test function again in a child process as
// the user nobody (through setpriv) and checks that it passed; run by anyone
// else, it returns false and the function goes on in this process. The
// child is started from a copy of the test program in a folder nobody can
// read, since the build folder may lie under a home nobody cannot enter.

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace unprivileged {

using namespace Qt::StringLiterals;

inline constexpr const char *kUser = "65534"; // nobody
inline constexpr const char *kGroup = "65534";

// A copy of `program` that nobody may run, in a folder kept by `holder`.
inline QString runnableCopy(const QString &program, QTemporaryDir &holder)
{
    if (!holder.isValid())
        return {};
    QFile::setPermissions(holder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                             | QFile::ReadOther | QFile::ExeOther
                                             | QFile::ReadGroup | QFile::ExeGroup);
    const QString copy = holder.filePath(QFileInfo(program).fileName());
    if (!QFile::copy(program, copy))
        return {};
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther
                                    | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    return copy;
}

// The arguments that make setpriv run `program` as nobody, with no
// supplementary groups.
inline QStringList asNobody(const QString &program, const QStringList &args)
{
    return QStringList{u"--reuid"_s, QString::fromLatin1(kUser), u"--regid"_s,
                       QString::fromLatin1(kGroup), u"--clear-groups"_s, u"--"_s, program}
           + args;
}

inline bool ranInChild()
{
    if (::geteuid() != 0)
        return false;
    const QString setpriv = QStandardPaths::findExecutable(u"setpriv"_s);
    if (setpriv.isEmpty()) {
        QTest::qFail("setpriv is needed to run this case as an ordinary user", __FILE__, __LINE__);
        return true;
    }
    QTemporaryDir holder;
    const QString program = runnableCopy(QCoreApplication::applicationFilePath(), holder);
    if (program.isEmpty()) {
        QTest::qFail("cannot copy the test program for an ordinary user", __FILE__, __LINE__);
        return true;
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setWorkingDirectory(holder.path());
    child.start(setpriv, asNobody(program, {QString::fromLatin1(QTest::currentTestFunction())}));
    const bool finished = child.waitForFinished(240000);
    const QByteArray output = child.readAll();
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        qWarning("%s", output.constData());
        QTest::qFail("the case failed when run as nobody", __FILE__, __LINE__);
    }
    return true;
}

} // namespace unprivileged
