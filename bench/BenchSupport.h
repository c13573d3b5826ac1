#pragma once

// Shared equipment of the in-process benchmarks: synthetic scan results that
// look like the trees bench/make-tree builds, the rule set of the "15 rules"
// measurements, a console reporter that also prints how each benchmark's
// cost grows with the number of records and how the 1M figures stand
// against their targets, and the --tree option that points a benchmark at a
// generated tree on disk.

#include "ExclusionItem.h"
#include "ScannedItem.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// The record counts every benchmark runs at.
inline const std::vector<long> &sizes()
{
    static const std::vector<long> s{10'000, 100'000, 1'000'000};
    return s;
}

// A deterministic scan result of `count` records under /bench/tree, in
// pre-order, about 4.2% folders nested up to six levels, with a node_modules
// and a .git subtree and the usual clutter (.DS_Store, .env, Icon\r, *.tmp,
// *.log, build folders), mixed-case, numbered, Cyrillic and accented names.
// Built once per count and kept for the life of the process.
const QList<ScannedItem> &syntheticRecords(long count);

// The twelve built-in rules, all enabled, followed by the custom rules
// "*.tmp", "build" and ".log": fifteen enabled rules.
QList<ExclusionItem> fifteenRules();
// The custom patterns as typed into the new-pattern field.
inline QString customPatternInput() { return QStringLiteral("*.tmp, build, .log"); }

// Generated trees given on the command line as --tree COUNT=PATH (repeatable).
// Removes the options it reads from argv.
void parseTreeOptions(int *argc, char **argv);
std::optional<QByteArray> treeFor(long count);

// A target a benchmark's 1M figure is held against.
struct Target
{
    std::string family;  // benchmark family name (without the /size suffix)
    double seconds;      // at most this at 1M records (or at `size`)
    long size = 1'000'000;
};

// Iterations per run for a benchmark of `count` records: enough for a
// stable figure without spending minutes at 1M.
int iterationsFor(long count);
// Repetitions of every benchmark (the median is reported): 3, or the value
// of QUARVO_BENCH_REPETITIONS.
int repetitions();

// Console output plus, at the end, the growth table (CPU time at 100k / 10k
// and 1M / 100k next to the n log n ratio of the same step) and the target
// table (wall-clock time, CPU time beside it).
class GrowthReporter : public benchmark::ConsoleReporter
{
public:
    explicit GrowthReporter(std::vector<Target> targets);
    void ReportRuns(const std::vector<Run> &report) override;
    void Finalize() override;

    // Whether every target is met (false when a 1M figure is missing).
    bool allTargetsMet() const { return m_allMet; }

private:
    std::vector<Target> m_targets;
    std::vector<std::string> m_order;                       // families in run order
    std::map<std::string, std::map<long, double>> m_seconds; // family -> size -> median real s
    std::map<std::string, std::map<long, double>> m_cpu;     // family -> size -> median CPU s
    bool m_allMet = true;
};

// Registers fn for every size as "<family>/<size>" with the iteration count
// of iterationsFor(size), in milliseconds, real time, repetitions()
// repetitions reported as mean/median/stddev.
template <typename Fn>
void registerSized(const std::string &family, Fn fn)
{
    for (long n : sizes()) {
        benchmark::RegisterBenchmark(family.c_str(), fn)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime()
            ->Iterations(iterationsFor(n))
            ->Repetitions(repetitions())
            ->ReportAggregatesOnly(true);
    }
}

// Peak resident memory of this process so far, in MiB (VmHWM).
double peakRssMiB();
double currentRssMiB();

} // namespace bench
