// What "Respect .gitignore files" costs on a generated tree: the listing's
// filter and sort with the option off, against the same with it on, where
// "on" counts everything the option adds: reading every ignore file and
// deciding every record (what a scan does when the option is on), then the
// filter with the decisions.
//
//   quarvo_gitignore_bench TREE [--runs N] [--every N]
//
// A ".gitignore" is first written into every Nth folder of TREE (default
// 10), in scan order, unless the folder has one; use a tree of your own (the
// files stay), not the shared benchmark trees.

#include "FileScanner.h"
#include "Exclusions.h"
#include "FilterSort.h"
#include "GitIgnore.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <time.h>

using namespace Qt::StringLiterals;

namespace {

// Patterns of the kind real projects carry, several hitting the names that
// bench/make-tree writes.
const char *const kPatterns[] = {
    "# build output\n*.tmp\n*.log\n!keep.log\nbuild/\n",
    "/dist\nnode_modules/\n**/__pycache__\n*.py[co]\n",
    "data*/\n!data_keep/\n[Dd]raft*\n",
    "notes?.txt\n/backup*\n**/cache/**\n.env\n",
};

// This thread's CPU time: on a machine shared with other work, wall time
// mostly measures the others.
class CpuTimer
{
public:
    CpuTimer() { restart(); }
    void restart() { m_start = now(); }
    double elapsedMs() const { return (now() - m_start) / 1e6; }

private:
    static double now()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
    }
    double m_start = 0;
};

double medianMs(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString tree;
    int runs = 5;
    int every = 10;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == u"--runs"_s && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == u"--every"_s && i + 1 < args.size())
            every = std::max(1, args[++i].toInt());
        else
            tree = args[i];
    }
    if (tree.isEmpty()) {
        std::fprintf(stderr, "usage: quarvo_gitignore_bench TREE [--runs N] [--every N]\n");
        return 2;
    }
    const QByteArray root = QFile::encodeName(tree);

    ScanResult scan = FileScanner::scan(root, ScanDepth::recursive);
    qsizetype folders = 0, written = 0;
    for (const ScannedItem &item : std::as_const(scan.items)) {
        if (!item.isDirectory() || folders++ % every != 0)
            continue;
        QFile file(QFile::decodeName(item.rawPath() + "/.gitignore"));
        if (file.exists())
            continue;
        if (file.open(QIODevice::WriteOnly)) {
            file.write(kPatterns[written % 4]);
            ++written;
        }
    }
    if (written > 0)
        scan = FileScanner::scan(root, ScanDepth::recursive);
    qsizetype ignoreFiles = 0;
    const ScannedItem *largest = nullptr;
    for (const ScannedItem &item : std::as_const(scan.items)) {
        if (item.isDirectory() || item.nameBytes() != ".gitignore")
            continue;
        ++ignoreFiles;
        if (!largest || item.size() > largest->size())
            largest = &item;
    }

    const QList<ExclusionItem> rules = exclusions::defaultExclusions();
    std::vector<double> off, read, decide, filterOn;
    qsizetype keptOff = 0, keptOn = 0;
    for (int r = 0; r < runs; ++r) {
        CpuTimer t;
        const QList<ScannedItem> a = listing::filterAndSort(scan.items, ItemTypeFilter::all, VisibilityFilter::all,
                                                            rules, SortOrder::foldersFirst);
        off.push_back(t.elapsedMs());
        keptOff = a.size();

        t.restart();
        const std::shared_ptr<const gitignore::Rules> loaded = gitignore::Rules::load(root, scan.items);
        read.push_back(t.elapsedMs());
        const std::vector<bool> ignored = loaded->ignored(scan.items);
        decide.push_back(t.elapsedMs());

        t.restart();
        const QList<ScannedItem> b = listing::filterAndSort(scan.items, ItemTypeFilter::all, VisibilityFilter::all,
                                                            rules, SortOrder::foldersFirst, ignored);
        filterOn.push_back(t.elapsedMs());
        keptOn = b.size();
    }
    const double o = medianMs(off), d = medianMs(decide), f = medianMs(filterOn);
    std::printf("%lld records, %lld folders, %lld .gitignore files (%lld written now); %d runs, medians of CPU time\n",
                static_cast<long long>(scan.items.size()), static_cast<long long>(folders),
                static_cast<long long>(ignoreFiles), static_cast<long long>(written), runs);
    // A generated tree can hold a huge sparse ignore file; reading it is
    // then most of the cost, and the figures only make sense knowing that.
    if (largest)
        std::printf("largest ignore file: %s, %lld bytes\n", largest->rawPath().constData(),
                    static_cast<long long>(largest->size()));
    std::printf("filter + sort, option off:                      %8.1f ms  (%lld kept)\n", o,
                static_cast<long long>(keptOff));
    std::printf("read ignore files + decide every record:        %8.1f ms  (reading %.1f ms)\n", d,
                medianMs(read));
    std::printf("filter + sort with the decisions:               %8.1f ms  (%lld kept)\n", f,
                static_cast<long long>(keptOn));
    std::printf("option on (decide + filter) over off:           %8.1f %%  (target <= 30 %%)\n",
                (d + f - o) / o * 100.0);
    std::printf("refilter with decisions kept over off:          %8.1f %%\n", (f - o) / o * 100.0);
    return 0;
}
