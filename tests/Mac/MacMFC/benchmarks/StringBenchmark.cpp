// Copies and assignments of strings cost the same whatever the length (they
// share the buffer), formatting takes one pass, and a string-table lookup is a
// search over the sorted ids.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "Mac/MacMFC/Strings/CString.h"

namespace qv {
namespace {

void BM_CopyAndAssign(benchmark::State& state)
{
    const CString source('x', static_cast<int>(state.range(0)));
    CString target;
    for (auto _ : state) {
        CString copy(source);
        target = copy;
        benchmark::DoNotOptimize(target.GetString());
    }
}
BENCHMARK(BM_CopyAndAssign)->RangeMultiplier(16)->Range(16, 1 << 20);

void BM_Format(benchmark::State& state)
{
    CString s;
    for (auto _ : state) {
        s.Format("Track %2u : %s (%d bars, %.2f s)", 3u, "Piano", 120, 245.5);
        benchmark::DoNotOptimize(s.GetString());
    }
}
BENCHMARK(BM_Format);

void BM_LoadString(benchmark::State& state)
{
    CString s;
    for (auto _ : state) {
        s.LoadString(static_cast<StringId>(state.range(0)));
        benchmark::DoNotOptimize(s.GetString());
    }
}
BENCHMARK(BM_LoadString)->Arg(0)->Arg(57601)->Arg(61870)->Arg(20483);

} // namespace
} // namespace qv

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
