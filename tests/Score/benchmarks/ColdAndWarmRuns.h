// The runs of the score benchmarks: one iteration per repetition, so that
// the first repetition is the first run in the process, the one a user
// waits for. It is reported as "cold" beside the median of the other
// repetitions ("warm_median"); Google Benchmark's own mean, median, standard
// deviation and coefficient of variation count the cold run too. The
// repetitions are Google Benchmark's own (--benchmark_repetitions, 8 unless
// given: BenchmarkMain.cpp).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace qv {

inline void ColdAndWarmRuns(benchmark::internal::Benchmark* pBenchmark)
{
    pBenchmark->Iterations(1)
        ->ComputeStatistics("cold", [](const std::vector<double>& runs) { return runs.front(); })
        ->ComputeStatistics("warm_median", [](const std::vector<double>& runs) {
            std::vector<double> warm(runs.begin() + 1, runs.end());
            if (warm.empty())
                return runs.front();
            std::nth_element(warm.begin(), warm.begin() + warm.size() / 2, warm.end());
            return warm[warm.size() / 2];
        });
}

} // namespace qv
