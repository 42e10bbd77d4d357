// Timings of the theme's command-icon look-up: the first call, which builds
// the tables, and later calls, which look a command up in logarithmic time
// and allocate nothing (counted by the global operator new of this program).
#include "UI/Theme.h"

#include "Ids/CommandIds.h"
#include "Ids/ToolIds.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

std::atomic<long> g_nIconBenchAllocations{0};

} // namespace

void* operator new(std::size_t nSize)
{
    ++g_nIconBenchAllocations;
    if (void* p = std::malloc(nSize ? nSize : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// The first look-up of each table, once: it builds the table.
void BM_CommandIconFirstLookUp(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(qv::CTheme::GetCommandIcon(ID_FILE_OPEN, 0, 0, false));
        benchmark::DoNotOptimize(qv::CTheme::GetCommandIcon(ID_TOOL_REPEAT_LAST_MEASURE, 0, 0, true));
    }
}
BENCHMARK(BM_CommandIconFirstLookUp)->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_CommandIconForState(benchmark::State& state)
{
    const qv::CLightTheme theme;
    const std::vector<int> commands = qv::CTheme::GetIconTableCommands(false);
    const bool bStandardSize = state.range(0) != 0;
    std::size_t i = 0;
    long nAllocations = 0;
    for (auto _ : state) {
        const long nBefore = g_nIconBenchAllocations.load();
        benchmark::DoNotOptimize(
            theme.GetCommandIconForState(commands[i], int(i & 3), int(i % 3), bStandardSize));
        nAllocations += g_nIconBenchAllocations.load() - nBefore;
        i = (i + 1) % commands.size();
    }
    state.counters["allocations"] = double(nAllocations);
}
BENCHMARK(BM_CommandIconForState)->Arg(0)->Arg(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
