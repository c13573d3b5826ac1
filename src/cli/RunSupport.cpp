#include "RunSupport.h"

#include "GitIgnore.h"

#include "Exclusions.h"
#include "Messages.h"
#include "Paths.h"
#include "TerminalText.h"

#include <QFile>
#include <QUtf8StringView>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace cli {

void printError(const QString &message)
{
    const QByteArray bytes = message.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

int usageError(const QString &message)
{
    printError(u"quarvo-list: "_s + message);
    printError(u"Try 'quarvo-list --help' for more information."_s);
    return kExitUsage;
}

void endByBrokenPipe()
{
    std::fflush(stderr);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::sigprocmask(SIG_UNBLOCK, &pipe, nullptr);
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
    std::_Exit(128 + SIGPIPE); // should the signal still not end the process
}

bool writeStdout(QByteArrayView bytes, int &error)
{
    const char *data = bytes.data();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        data += n;
        left -= size_t(n);
    }
    return true;
}

int stdoutFailed(int error, int status)
{
    if (error == EPIPE)
        endByBrokenPipe();
    printError(u"quarvo-list: "_s + qt_error_string(error));
    return status;
}

FolderArgument readFolder(const QString &text, const QByteArray &bytes, AppLanguage lang)
{
    FolderArgument folder;
    QString shownName; // what the message names when it is no folder
    if (!QUtf8StringView(bytes).isValidUtf8()) {
        shownName = paths::lastComponent(QFile::decodeName(bytes));
        folder.check = pathinput::checkFolder(bytes, shownName, lang);
    } else {
        const std::optional<QString> typed = pathinput::readTypedPath(text);
        if (!typed) {
            folder.exitStatus = usageError(u"FOLDER is empty"_s);
            return folder;
        }
        const QString location = pathinput::absoluteLocation(*typed);
        shownName = paths::lastComponent(location);
        folder.check = pathinput::checkFolder(location, lang);
    }
    if (!folder.check.isFolder) {
        printError(messages::notAFolder(lang, shownArgument(shownName)));
        folder.exitStatus = kExitUsage;
    }
    return folder;
}

QStringList requestedPatterns(const ListRequest &request)
{
    QList<ExclusionItem> rules = exclusions::defaultExclusions();
    if (request.enableBuiltin)
        exclusions::setAllExclusions(rules, true);
    // One call for all of them: each call looks up its patterns among every
    // rule so far, which made thousands of options quadratic.
    exclusions::addCustomExclusions(rules, request.excludes.join(u'\n'));
    const AppLanguage lang = request.listing.language;
    for (const ExclusionItem &rule : std::as_const(rules)) {
        if (rule.holdsSlash())
            printError(u"quarvo-list: "_s + messages::patternMatchesNothing(lang, shownArgument(rule.pattern)));
    }
    return ListingOptions::enabledPatterns(rules);
}

std::shared_ptr<const Scan> scanFolder(const QByteArray &folder, ScanDepth depth, int maxDepth,
                                       const QStringList &patterns, bool gitignore, const std::atomic<bool> *cancel)
{
    // The rules are known before the walk, so it never opens the folders
    // whose contents they leave out (node_modules, .git) instead of reading
    // them to drop them.
    FileScanner::ScanOptions options;
    options.depth = maxDepth > 0 ? ScanDepth::recursive : depth;
    options.maxDepth = maxDepth;
    options.cancel = cancel;
    const exclusions::FolderPruner pruner(patterns);
    options.pruner = &pruner;
    // What git ignores is decided as the walk goes, and the folders it
    // ignores are not walked either.
    std::optional<gitignore::WalkRules> ignoring;
    if (gitignore) {
        ignoring.emplace(folder);
        options.pruneFolder = [&ignoring](const ScannedItem &found, QByteArrayView path) {
            return ignoring->ignores(found, path);
        };
    }
    ScanResult walked = FileScanner::scan(folder, options);
    std::optional<Scan::Ignores> ignores;
    if (ignoring && !walked.failed() && !(cancel && cancel->load())) {
        const std::shared_ptr<const gitignore::Rules> decided = ignoring->finish(walked.items);
        ignores = Scan::Ignores{decided->ignored(walked.items), decided->warnings()};
    }
    return std::make_shared<const Scan>(folder, options.depth, maxDepth, std::move(walked), std::move(ignores));
}

bool reportUnreadable(const Scan &scan, AppLanguage lang)
{
    // Skipped ignore files are warnings: the listing is whole, only their
    // patterns were not applied.
    const bool errorsOnTerminal = ::isatty(STDERR_FILENO);
    for (const UnreadableEntry &entry : scan.unreadable()) {
        const QByteArray path = errorsOnTerminal ? terminal::escaped(entry.path) : entry.path;
        printError(messages::cannotRead(lang, QFile::decodeName(path), messages::readFailureReason(lang, entry.error)));
    }
    for (const gitignore::Warning &warning : scan.ignoreWarnings()) {
        const QByteArray path = errorsOnTerminal ? terminal::escaped(warning.path) : warning.path;
        printError(u"quarvo-list: "_s
                   + messages::ignoreSkipped(lang, warning.why, QFile::decodeName(path), warning.error));
    }
    return !scan.unreadable().isEmpty();
}

} // namespace cli
