// In-process benchmark of the window's state object on generated trees: the
// scan from selectFolder to the result, and then what a user does with the
// result on screen (a search keystroke, a sort change, switching fifteen
// rules on, the plain text with another path mode, the CSV), each read back
// through the derived values the views read.
//
//   quarvo_state_bench --tree 10000=PATH --tree 100000=PATH --tree 1000000=PATH [benchmark flags]
//
// bench/run-inprocess builds the trees with bench/make-tree and passes them.

#include "BenchSupport.h"

#include "AppState.h"
#include "StateBenchSupport.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Selects the folder and runs the event loop until the scan's result is in.
// Returns false when it did not arrive within the time limit.
bool scanInto(AppState &state, const QByteArray &path)
{
    // Woken by the state's own signal: a polling loop would take CPU from
    // the scan it measures.
    QEventLoop loop;
    QObject::connect(&state, &AppState::changed, &loop, [&] {
        if (!state.isScanning())
            loop.quit();
    });
    QTimer::singleShot(600'000, &loop, &QEventLoop::quit);
    state.selectFolder(QUrl::fromLocalFile(QString::fromUtf8(path)));
    if (state.isScanning())
        loop.exec();
    return !state.isScanning() && !state.allScannedItems().isEmpty();
}

// The listing for the current options: a large one is derived on a worker,
// so a change is measured until that worker has handed it over.
const ListingView &current(AppState &state)
{
    while (state.isDerivingListing())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return state.listing();
}

std::unique_ptr<AppState> makeState()
{
    auto state = std::make_unique<AppState>(std::make_shared<bench::QuietServices>());
    state->setScanDepth(ScanDepth::recursive);
    state->setVisibilityFilter(VisibilityFilter::all);
    return state;
}

// One scanned state per size, kept for the later benchmarks.
AppState *loaded(long n)
{
    static std::map<long, std::unique_ptr<AppState>> states;
    auto it = states.find(n);
    if (it != states.end())
        return it->second.get();
    const auto tree = bench::treeFor(n);
    if (!tree)
        return nullptr;
    auto state = makeState();
    if (!scanInto(*state, *tree))
        return nullptr;
    // The custom rules are added (enabled) and everything switched off again,
    // so that a later setAllExclusions(true) enables fifteen rules.
    state->setCustomExclusionInput(bench::customPatternInput());
    state->addCustomExclusion();
    state->setAllExclusions(false);
    current(*state);
    return states.emplace(n, std::move(state)).first->second.get();
}

void registerSizedState(const std::string &family, void (*body)(benchmark::State &, AppState &))
{
    for (long n : bench::sizes()) {
        if (!bench::treeFor(n))
            continue;
        benchmark::RegisterBenchmark(family.c_str(), [body](benchmark::State &st) {
            AppState *state = loaded(st.range(0));
            if (state == nullptr) {
                st.SkipWithError("the scan of the tree gave no result");
                for (auto _ : st) {
                }
                return;
            }
            body(st, *state);
        })
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime()
            ->Iterations(bench::iterationsFor(n))
            ->Repetitions(bench::repetitions())
            ->ReportAggregatesOnly(true);
    }
}

void registerAll()
{
    for (long n : bench::sizes()) {
        const auto tree = bench::treeFor(n);
        if (!tree)
            continue;
        // A fresh state each time: selectFolder to the finished, displayed list.
        benchmark::RegisterBenchmark("state/scan+derive", [path = *tree](benchmark::State &st) {
            qsizetype shown = 0;
            for (auto _ : st) {
                auto state = makeState();
                if (!scanInto(*state, path)) {
                    st.SkipWithError("the scan gave no result");
                    break;
                }
                shown = state->listing().size();
                st.PauseTiming();
                state.reset();
                st.ResumeTiming();
            }
            st.counters["shown"] = double(shown);
        })
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime()
            ->Iterations(1)
            ->Repetitions(bench::repetitions())
            ->ReportAggregatesOnly(true);
    }

    registerSizedState("state/searchKeystroke", [](benchmark::State &st, AppState &state) {
        int i = 0;
        for (auto _ : st) {
            state.setSearchQuery(i++ % 2 ? u"rep"_s : u"re"_s);
            benchmark::DoNotOptimize(current(state).size());
        }
        state.setSearchQuery(QString());
        current(state);
    });

    registerSizedState("state/sortChange size<->date", [](benchmark::State &st, AppState &state) {
        int i = 0;
        for (auto _ : st) {
            state.setSortOrder(i++ % 2 ? SortOrder::date : SortOrder::size);
            benchmark::DoNotOptimize(current(state).size());
        }
        state.setSortOrder(SortOrder::foldersFirst);
        current(state);
    });

    registerSizedState("state/enable15rules", [](benchmark::State &st, AppState &state) {
        for (auto _ : st) {
            state.setAllExclusions(true);
            benchmark::DoNotOptimize(current(state).size());
            st.PauseTiming();
            state.setAllExclusions(false);
            current(state);
            st.ResumeTiming();
        }
    });

    registerSizedState("state/plainText pathMode change", [](benchmark::State &st, AppState &state) {
        int i = 0;
        for (auto _ : st) {
            state.setPathMode(i++ % 2 ? PathMode::nameOnly : PathMode::fullPath);
            benchmark::DoNotOptimize(state.plainTextOutput().size());
        }
    });

    registerSizedState("state/csvOutput", [](benchmark::State &st, AppState &state) {
        for (auto _ : st)
            benchmark::DoNotOptimize(state.csvOutput().size());
    });
}

} // namespace

int main(int argc, char **argv)
{
    bench::parseTreeOptions(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    bool any = false;
    for (long n : bench::sizes())
        any = any || bench::treeFor(n).has_value();
    if (!any) {
        std::fprintf(stderr, "quarvo_state_bench: give the generated trees with --tree COUNT=PATH "
                             "(bench/run-inprocess does)\n");
        return 2;
    }
    registerAll();

    bench::GrowthReporter reporter({
        {"state/searchKeystroke", 0.1},
        {"state/sortChange size<->date", 0.25},
        {"state/enable15rules", 0.7},
        {"state/plainText pathMode change", 0.4},
        {"state/csvOutput", 1.5},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
