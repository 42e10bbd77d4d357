// undo_stress: long runs of random edits through the editing API, each
// checked against undo and redo by the bytes the score saves.
//
//   undo_stress [--seed N | --seeds LIST] [--steps N] [--step-by-step] [--size PARTS MEASURES] [SCORE.roz...]
//
// Without files the yardstick score is edited (16 parts of 400 measures
// unless --size says otherwise); each file named is opened as the program
// opens it and edited in its own run. --seeds runs each seed of a list of
// seeds and ranges ("1-80,95") in turn. Prints the time, the edits made by
// kind and, on failure, the step, the edit and the first differing record.
// Exit status: 0 passed, 1 a run failed, 2 wrong use.
//
// The long runs the suite cannot afford (a step by step run costs about
// 20 ms a step under the sanitizers):
//   undo_stress --size 3 16 --steps 1000 --step-by-step --seeds 1-80
// (seeds 34, 39, 43, 47 and 56 found chords of one beam at one place, and
// heads on one line, given back in another order), and
//   undo_stress --seed 1 --steps 10000
//   undo_stress --steps 3000 fixtures/roz/*.roz
#include "RandomEditDriver.h"
#include "YardstickScore.h"

#include "Mac/MacMFC/App/AppState.h"

#include <QtCore/QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: undo_stress [--seed N | --seeds LIST] [--steps N] [--step-by-step] [--size PARTS MEASURES] "
                 "[SCORE.roz...]\n");
    return 2;
}

// "1-80,95": seeds and ranges of seeds, in the order given.
bool ParseUndoStressSeeds(const char* pszList, std::vector<uint32_t>* pSeeds)
{
    pSeeds->clear();
    const char* p = pszList;
    while (*p != '\0') {
        char* pEnd = nullptr;
        const unsigned long first = std::strtoul(p, &pEnd, 10);
        if (pEnd == p)
            return false;
        unsigned long last = first;
        p = pEnd;
        if (*p == '-') {
            last = std::strtoul(p + 1, &pEnd, 10);
            if (pEnd == p + 1 || last < first || last - first > 100000)
                return false;
            p = pEnd;
        }
        for (unsigned long seed = first; seed <= last; ++seed)
            pSeeds->push_back(uint32_t(seed));
        if (*p == ',')
            ++p;
        else if (*p != '\0')
            return false;
    }
    return !pSeeds->empty();
}

bool Run(const std::string& name, const qv::ScoreBuilder& build, const qv::RandomEditOptions& options)
{
    const auto start = std::chrono::steady_clock::now();
    const qv::RandomEditResult result = qv::RunRandomEdits(build, options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: seed %u, %d steps%s: %d edits, %d undo steps, %.1f s, %s\n", name.c_str(), options.seed,
                options.steps, options.stepByStep ? " step by step" : "", result.edits, result.recorded, seconds,
                result.passed ? "passed" : "FAILED");
    for (const auto& [kind, count] : result.kinds)
        std::printf("  %-24s %d\n", kind.c_str(), count);
    if (!result.passed)
        std::printf("  %s\n", result.failure.c_str());
    return result.passed;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    qv::AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, qv::UINT, qv::UINT) {
        std::fprintf(stderr, "undo_stress: %s\n", pszText);
        return 1;
    };
    qv::RandomEditOptions options;
    options.steps = 10000;
    qv::YardstickSize size;
    std::vector<std::string> files;
    std::vector<uint32_t> seeds{options.seed};
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--seed" && i + 1 < argc)
            seeds = {uint32_t(std::strtoul(argv[++i], nullptr, 10))};
        else if (argument == "--seeds" && i + 1 < argc) {
            if (!ParseUndoStressSeeds(argv[++i], &seeds))
                return Usage();
        }
        else if (argument == "--steps" && i + 1 < argc)
            options.steps = std::atoi(argv[++i]);
        else if (argument == "--step-by-step")
            options.stepByStep = true;
        else if (argument == "--size" && i + 2 < argc) {
            size.parts = std::atoi(argv[++i]);
            size.measures = std::atoi(argv[++i]);
        } else if (!argument.empty() && argument[0] != '-')
            files.push_back(argument);
        else
            return Usage();
    }
    if (options.steps <= 0 || size.parts <= 0 || size.measures <= 0)
        return Usage();

    bool bPassed = true;
    std::vector<uint32_t> failed;
    for (const uint32_t seed : seeds) {
        options.seed = seed;
        bool bSeedPassed = true;
        if (files.empty()) {
            bSeedPassed = Run("yardstick", [size](qv::CQuavermill4Doc* pDocument) {
                return qv::BuildYardstickScore(pDocument, 20261214, size) > 0;
            }, options);
        }
        for (const std::string& file : files) {
            bSeedPassed = Run(file, [file](qv::CQuavermill4Doc* pDocument) { return qv::OpenScoreFile(pDocument, file); },
                              options)
                          && bSeedPassed;
        }
        if (!bSeedPassed)
            failed.push_back(seed);
        bPassed = bPassed && bSeedPassed;
    }
    if (seeds.size() > 1) {
        std::printf("%zu of %zu seeds passed", seeds.size() - failed.size(), seeds.size());
        for (size_t i = 0; i < failed.size(); ++i)
            std::printf("%s%u", i == 0 ? "; failed: " : ", ", failed[i]);
        std::printf("\n");
    }
    return bPassed ? 0 : 1;
}
