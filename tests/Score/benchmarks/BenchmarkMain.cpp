// The entry of the score benchmarks: the program's heap set-up, a Qt
// application object for the score code, message boxes written to standard
// error, then the benchmarks.
#include "Base/HeapSetup.h"
#include "Mac/MacMFC/App/AppState.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // As the program does, so that first runs pay what they pay there.
    qv::base::SetUpHeap();
    QCoreApplication application(argc, argv);
    qv::AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, qv::UINT, qv::UINT) {
        std::fprintf(stderr, "%s\n", pszText);
        return 1;
    };
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
