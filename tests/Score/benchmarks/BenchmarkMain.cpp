// The entry of the score benchmarks: the program's heap set-up, a Qt
// application object for the score code, message boxes written to standard
// error, then the benchmarks. Unless the command line says otherwise, each
// benchmark runs 8 repetitions and reports only their statistics (the cold
// first run among them, ColdAndWarmRuns.h).
#include "Base/HeapSetup.h"
#include "Mac/MacMFC/App/AppState.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool HasFlag(int argc, char** argv, const char* pszFlag)
{
    const size_t length = std::strlen(pszFlag);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], pszFlag, length) == 0 && (argv[i][length] == '=' || argv[i][length] == '\0'))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // As the program does, so that first runs pay what they pay there.
    qv::base::SetUpHeap();
    QCoreApplication application(argc, argv);
    qv::AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, qv::UINT, qv::UINT) {
        std::fprintf(stderr, "%s\n", pszText);
        return 1;
    };
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=8";
    char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    if (!HasFlag(argc, argv, "--benchmark_repetitions"))
        args.push_back(repetitions);
    if (!HasFlag(argc, argv, "--benchmark_report_aggregates_only") &&
        !HasFlag(argc, argv, "--benchmark_display_aggregates_only"))
        args.push_back(aggregatesOnly);
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
