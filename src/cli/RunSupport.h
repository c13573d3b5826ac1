#pragma once

// What quarvo-list's runs share: messages on standard error, writing to
// standard output, FOLDER read like the window's path field, the rules, the
// walk and what it could not read.

#include "CommandLine.h"
#include "FileScanner.h"
#include "PathInput.h"
#include "Scan.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

namespace cli {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void printError(const QString &message);
// The message and the pointer to --help; returns the usage status.
int usageError(const QString &message);

// A reader that went away (`quarvo-list | head`) ends the run as it ends
// find and ls: by SIGPIPE, which a shell reports as status 141 and
// pipefail passes on. Not a message, and not a success.
[[noreturn]] void endByBrokenPipe();

// Writes everything to standard output; false with the errno on failure.
bool writeStdout(QByteArrayView bytes, int &error);
// Writing to standard output failed with `error`: a reader that went away
// ends the run (endByBrokenPipe), anything else is named. Returns `status`.
int stdoutFailed(int error, int status);

// FOLDER as the window's path field reads it, except a name that is not
// valid UTF-8: no text step applies to it, and its bytes reach the file
// system unchanged. `exitStatus` is set, the message printed, when it is no
// folder.
struct FolderArgument
{
    pathinput::FolderCheck check;
    std::optional<int> exitStatus;
};
FolderArgument readFolder(const QString &text, const QByteArray &bytes, AppLanguage lang);

// The patterns of the rules the request switches on (the built-in ones
// first); each pattern that holds "/" is named once on standard error.
QStringList requestedPatterns(const ListRequest &request);

// The walk of `folder` made a scan: the folders whose contents the patterns
// leave out are never opened, and with `gitignore` the folders git ignores
// are not walked either, the decisions made as the walk goes. A depth
// limit is a recursive scan whatever `depth` says. A scan that failed says
// why in its error().
std::shared_ptr<const Scan> scanFolder(const QByteArray &folder, ScanDepth depth, int maxDepth,
                                       const QStringList &patterns, bool gitignore,
                                       const std::atomic<bool> *cancel = nullptr);

// Like find: each unreadable entry named, and each ignore file that was not
// read. Returns whether anything could not be read.
bool reportUnreadable(const Scan &scan, AppLanguage lang);

} // namespace cli
