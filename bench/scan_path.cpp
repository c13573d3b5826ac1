// The window's scan path without a window: a state object on the offscreen
// platform selects a folder, and the clock stops when the listing a window
// would show first is there (the derived list, the counts and, in Text mode,
// what the text view paints). One run per process, so that bench/compare can
// time it in the same rounds as quarvo-list and find.
//
//   quarvo_scan_path [--mode text|table] [--path-mode name|full] TREE
//
// Prints one line: the entries listed, the wall time from selectFolder to
// the finished listing, the process's CPU time and its peak resident memory.

#include "AppState.h"
#include "Formats.h"
#include "StateBenchSupport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QUrl>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: quarvo_scan_path [--mode text|table] [--path-mode name|full] TREE\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QString tree;
    PreviewMode mode = PreviewMode::text;
    PathMode pathMode = PathMode::fullPath;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == u"--mode" && i + 1 < args.size()) {
            const QString m = args[++i];
            if (m != u"text" && m != u"table")
                return usage();
            mode = m == u"text" ? PreviewMode::text : PreviewMode::table;
        } else if (args[i] == u"--path-mode" && i + 1 < args.size()) {
            const QString m = args[++i];
            if (m != u"name" && m != u"full")
                return usage();
            pathMode = m == u"name" ? PathMode::nameOnly : PathMode::fullPath;
        } else if (tree.isEmpty() && !args[i].startsWith(u"--")) {
            tree = args[i];
        } else {
            return usage();
        }
    }
    if (tree.isEmpty())
        return usage();

    AppState state(std::make_shared<bench::QuietServices>());
    state.setScanDepth(ScanDepth::recursive);
    state.setVisibilityFilter(VisibilityFilter::all);
    state.setPathMode(pathMode);

    // Waits in the event loop, woken by the state's own signal: a polling
    // loop would take CPU from the scan it measures.
    QEventLoop loop;
    QObject::connect(&state, &AppState::changed, &loop, [&] {
        if (!state.isScanning())
            loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    state.selectFolder(QUrl::fromLocalFile(tree));
    if (state.isScanning())
        loop.exec();
    // What a window reads to show the listing for the first time: the
    // listing and its counts, and in Text mode the lines of the first
    // screen, which the text view makes from the listing.
    const ListingView &listing = state.listing();
    const qsizetype shown = listing.size();
    const qsizetype folders = state.folderCount();
    const qsizetype files = state.fileCount();
    qsizetype textSize = 0;
    if (mode == PreviewMode::text) {
        constexpr qsizetype firstScreen = 60;
        for (qsizetype i = 0; i < qMin(firstScreen, shown); ++i)
            textSize += formats::plainTextLine(listing.at(i), pathMode, ExtensionMode::withExtension).size() + 1;
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (state.errorMessage() || state.allScannedItems().isEmpty()) {
        std::fprintf(stderr, "quarvo_scan_path: the scan gave no listing\n");
        return 1;
    }
    // On a shared machine the wall clock also counts other programs' time.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                       + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("entries %lld folders %lld files %lld text %lld seconds %.3f cpu_seconds %.3f peak_mib %.0f\n",
                static_cast<long long>(shown), static_cast<long long>(folders),
                static_cast<long long>(files), static_cast<long long>(textSize), seconds, cpu,
                bench::procStatusKiB("VmHWM:") / 1024.0);
    std::fflush(stdout);
    // The process ends here: tearing down a million records is no part of
    // the path a user waits for.
    std::_Exit(0);
}
