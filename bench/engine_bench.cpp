// In-process benchmark of the listing engine at 10k, 100k and 1M records:
// filter with fifteen enabled rules plus the natural sort, each sort order
// alone, a search keystroke over the cached sorted list, and text and CSV
// generation. Records are synthetic (see BenchSupport.h), so the figures do
// not depend on a disk; with --tree COUNT=PATH the scan of that generated
// tree is measured too.
//
//   quarvo_engine_bench [--tree 1000000=/tmp/quarvo-bench/nested-1000000-s42] [benchmark flags]

#include "BenchSupport.h"

#include "FileScanner.h"
#include "Exclusions.h"
#include "FilterSort.h"
#include "Formats.h"
#include "Search.h"

#include <QCoreApplication>

#include <map>

using namespace Qt::StringLiterals;

namespace {

struct SortedCache
{
    std::map<long, QList<ScannedItem>> lists;
    const QList<ScannedItem> &get(long n)
    {
        auto it = lists.find(n);
        if (it == lists.end())
            it = lists.emplace(n, listing::filterAndSort(bench::syntheticRecords(n), ItemTypeFilter::all,
                                                            VisibilityFilter::all, exclusions::defaultExclusions(),
                                                            SortOrder::foldersFirst)).first;
        return it->second;
    }
};

SortedCache &sorted()
{
    static SortedCache c;
    return c;
}

void setCounters(benchmark::State &state, qsizetype kept)
{
    state.counters["kept"] = double(kept);
}

// The settings of the benchmarks registered here by hand: milliseconds, real
// time beside process CPU time, aggregates of the repetitions.
benchmark::internal::Benchmark *timed(benchmark::internal::Benchmark *b, int iterations)
{
    return b->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Iterations(iterations)
        ->Repetitions(bench::repetitions())
        ->ReportAggregatesOnly(true);
}

void filterFoldersFirst(benchmark::State &state, const QList<ScannedItem> &items, const QList<ExclusionItem> &rules)
{
    qsizetype kept = 0;
    for (auto _ : state) {
        const QList<ScannedItem> out = listing::filterAndSort(items, ItemTypeFilter::all, VisibilityFilter::all,
                                                              rules, SortOrder::foldersFirst);
        kept = out.size();
        benchmark::DoNotOptimize(out.constData());
    }
    setCounters(state, kept);
}

// Distinct custom patterns of every kind (names, dot suffixes, wildcards),
// none of which matches the chain below.
QStringList manyPatterns(long count)
{
    QStringList out;
    out.reserve(count);
    for (long i = 0; i < count; ++i) {
        switch (i % 3) {
        case 0: out.append(u"name%1"_s.arg(i)); break;
        case 1: out.append(u".ext%1"_s.arg(i)); break;
        default: out.append(u"*.w%1"_s.arg(i)); break;
        }
    }
    return out;
}

// A chain of `depth` nested folders, each holding one file, in scan order.
QList<ScannedItem> deepChain(long depth)
{
    const QByteArray base = "/bench/chain";
    QList<ScannedItem> out;
    ScannedItem::Builder records(base);
    QByteArray path = base;
    for (long i = 0; i < depth; ++i) {
        path += "/d" + QByteArray::number(qlonglong(i));
        out.append(records.add(path, path.lastIndexOf('/') + 1, true, false, 0, std::nullopt));
        out.append(records.add(path + "/f.txt", path.size() + 1, false, false, 1, std::nullopt));
    }
    return out;
}

void registerAll()
{
    using bench::registerSized;

    registerSized("filterSort/15rules+foldersFirst", [](benchmark::State &state) {
        filterFoldersFirst(state, bench::syntheticRecords(state.range(0)), bench::fifteenRules());
    });

    for (SortOrder order : allCases<SortOrder>()) {
        registerSized("filterSort/noRules+" + rawValue(order).toStdString(), [order](benchmark::State &state) {
            const auto &items = bench::syntheticRecords(state.range(0));
            const QList<ExclusionItem> &rules = exclusions::defaultExclusions();
            for (auto _ : state) {
                const QList<ScannedItem> out =
                    listing::filterAndSort(items, ItemTypeFilter::all, VisibilityFilter::all, rules, order);
                benchmark::DoNotOptimize(out.constData());
            }
        });
    }

    // The listing's sort stage alone, as the window and quarvo-list run it:
    // every record's position, in scan order, put in the chosen order by the
    // scan's name ranks, which the first sort of a scan makes (nameRanks).
    registerSized("sort/nameRanks", [](benchmark::State &state) {
        const auto &items = bench::syntheticRecords(state.range(0));
        for (auto _ : state) {
            const std::vector<std::uint32_t> ranks = listing::nameRanks(items);
            benchmark::DoNotOptimize(ranks.data());
        }
    });
    for (SortOrder order : allCases<SortOrder>()) {
        registerSized("sort/" + rawValue(order).toStdString(), [order](benchmark::State &state) {
            const auto &items = bench::syntheticRecords(state.range(0));
            const QList<quint32> all = listing::filterIndices(items, ItemTypeFilter::all, VisibilityFilter::all, {});
            const std::vector<std::uint32_t> ranks = listing::nameRanks(items);
            for (auto _ : state) {
                const QList<quint32> out = listing::sortIndices(items, all, order, &ranks);
                benchmark::DoNotOptimize(out.constData());
            }
        });
    }

    // No stage at all: one read of each record and of its name's first byte,
    // in the order of a sorted listing, which every stage after the sort
    // pays. How it grows from 100k to 1M is the memory's doing, not an
    // algorithm's: 100k records and their names fit in the processor's
    // last-level cache, a million do not.
    registerSized("floor/readInSortedOrder", [](benchmark::State &state) {
        const auto &items = bench::syntheticRecords(state.range(0));
        const QList<quint32> all = listing::filterIndices(items, ItemTypeFilter::all, VisibilityFilter::all, {});
        const std::vector<std::uint32_t> ranks = listing::nameRanks(items);
        const QList<quint32> order = listing::sortIndices(items, all, SortOrder::alphabetical, &ranks);
        for (auto _ : state) {
            qint64 sum = 0;
            for (const quint32 p : order) {
                const ScannedItem &item = items[p];
                const QByteArrayView name = item.nameBytes();
                sum += item.size() + (name.isEmpty() ? 0 : name.front());
            }
            benchmark::DoNotOptimize(sum);
        }
    });

    // One keystroke: the query grows by one character over the sorted list.
    // "e" keeps most records (the cost of copying them), "repo" few.
    for (const char *query : {"e", "repo", "отч"}) {
        registerSized(std::string("search/keystroke '") + query + "'", [query](benchmark::State &state) {
            const QList<ScannedItem> &list = sorted().get(state.range(0));
            const QString q = QString::fromUtf8(query);
            qsizetype kept = 0;
            for (auto _ : state) {
                const QList<ScannedItem> out = listing::applySearch(list, q);
                kept = out.size();
                benchmark::DoNotOptimize(out.constData());
            }
            setCounters(state, kept);
        });
    }

    for (PathMode mode : {PathMode::nameOnly, PathMode::fullPath}) {
        const std::string m = rawValue(mode).toStdString();
        registerSized("plainText/" + m, [mode](benchmark::State &state) {
            const QList<ScannedItem> &list = sorted().get(state.range(0));
            for (auto _ : state) {
                const QString text = formats::plainText(ListingView::inOrder(list), mode, ExtensionMode::withExtension);
                benchmark::DoNotOptimize(text.constData());
            }
        });
        registerSized("plainTextUtf8/" + m, [mode](benchmark::State &state) {
            const QList<ScannedItem> &list = sorted().get(state.range(0));
            for (auto _ : state) {
                const QByteArray text =
                    formats::plainTextBytes(ListingView::inOrder(list), mode, ExtensionMode::withExtension);
                benchmark::DoNotOptimize(text.constData());
            }
        });
    }

    registerSized("csv/en", [](benchmark::State &state) {
        const QList<ScannedItem> &list = sorted().get(state.range(0));
        for (auto _ : state) {
            const QString text =
                formats::csv(ListingView::inOrder(list), ExtensionMode::withExtension, AppLanguage::en);
            benchmark::DoNotOptimize(text.constData());
        }
    });
    registerSized("csvUtf8/en", [](benchmark::State &state) {
        const QList<ScannedItem> &list = sorted().get(state.range(0));
        for (auto _ : state) {
            const QByteArray text =
                formats::csvBytes(ListingView::inOrder(list), ExtensionMode::withExtension, AppLanguage::en);
            benchmark::DoNotOptimize(text.constData());
        }
    });

    // Many custom rules: a paste of N distinct patterns into the rule list,
    // and a filter pass over a chain of folders 3000 deep with 10,000
    // enabled rules (each folder's ancestors must not be tested again for
    // every folder below them).
    timed(benchmark::RegisterBenchmark("rules/add", [](benchmark::State &state) {
        const QString input = manyPatterns(state.range(0)).join(u'\n');
        qsizetype rows = 0;
        for (auto _ : state) {
            QList<ExclusionItem> rules = exclusions::defaultExclusions();
            exclusions::addCustomExclusions(rules, input);
            rows = rules.size();
            benchmark::DoNotOptimize(rules.constData());
        }
        state.counters["rows"] = double(rows);
    }), 3)
        ->Arg(10'000)
        ->Arg(20'000);

    timed(benchmark::RegisterBenchmark("rules/deepChain 10000 rules", [](benchmark::State &state) {
        QList<ExclusionItem> rules;
        exclusions::addCustomExclusions(rules, manyPatterns(10'000).join(u'\n'));
        filterFoldersFirst(state, deepChain(state.range(0)), rules);
    }), 1)
        ->Arg(3'000);

    // The scan of a generated tree, when one was given for that size.
    for (long n : bench::sizes()) {
        const auto tree = bench::treeFor(n);
        if (!tree)
            continue;
        timed(benchmark::RegisterBenchmark("scan/recursive", [path = *tree](benchmark::State &state) {
            qsizetype found = 0;
            for (auto _ : state) {
                const ScanResult r = FileScanner::scan(path, ScanDepth::recursive);
                found = r.items.size();
                benchmark::DoNotOptimize(r.items.constData());
            }
            setCounters(state, found);
        }), bench::iterationsFor(n))
            ->Arg(n);
    }
}

} // namespace

int main(int argc, char **argv)
{
    bench::parseTreeOptions(&argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    registerAll();

    bench::GrowthReporter reporter({
        {"filterSort/15rules+foldersFirst", 0.7},
        {"sort/nameRanks", 0.7},
        {"sort/size", 0.2},
        {"sort/date", 0.2},
        {"search/keystroke 'e'", 0.1},
        {"search/keystroke 'repo'", 0.1},
        {"search/keystroke 'отч'", 0.1},
        {"plainText/nameOnly", 0.4},
        {"plainText/fullPath", 0.4},
        {"csv/en", 1.5},
        {"rules/add", 0.2, 20'000},
        {"rules/deepChain 10000 rules", 2.0, 3'000},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
