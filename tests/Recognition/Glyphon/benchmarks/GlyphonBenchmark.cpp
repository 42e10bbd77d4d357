// How long the engine takes for one page: a fresh engine loads its networks
// and classifies the symbols of a dense page (about 800 classifications
// across the networks, the mix a page of piano music asks for). Run from a
// Release build; the page must stay well under a second on one core.

#include "Recognition/Glyphon/Glyphon.h"
#include "Recognition/Glyphon/Networks.h"
#include "Recognition/Glyphon/PageImage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <map>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

std::shared_ptr<glyphon::Image> NoisyPage()
{
    auto page = std::make_shared<glyphon::Image>(2480, 3508, glyphon::Image::FormatGray);
    std::mt19937 random(5);
    for (std::uint32_t y = 0; y < page->Height(); ++y) {
        for (std::uint32_t x = 0; x < page->Width(); ++x)
            page->At(x, y) = (random() % 8 == 0) ? 0 : 255;
    }
    return page;
}

void BM_LoadNets(benchmark::State& state)
{
    for (auto _ : state) {
        glyphon::Glyphon engine;
        engine.LoadNets();
        benchmark::DoNotOptimize(&engine);
    }
}
BENCHMARK(BM_LoadNets)->Unit(benchmark::kMillisecond);

void BM_ClassifyOnePage(benchmark::State& state)
{
    const auto page = NoisyPage();
    std::mt19937 random(11);
    auto box = [&](int size) {
        return glyphon::SymbolBox{int(random() % 2400), int(random() % 3400), size, size + int(random() % 10)};
    };
    for (auto _ : state) {
        glyphon::Glyphon engine;
        glyphon::StartPage(engine, page);
        for (int i = 0; i < 300; ++i)
            benchmark::DoNotOptimize(engine.ClassifyNotehead(box(37)));
        for (int i = 0; i < 150; ++i)
            benchmark::DoNotOptimize(engine.ClassifyStemNoteOnLine(box(40)));
        for (int i = 0; i < 60; ++i)
            benchmark::DoNotOptimize(engine.ClassifyFlag(box(60)));
        for (int i = 0; i < 120; ++i)
            benchmark::DoNotOptimize(engine.ClassifyMusicalSymbol(box(30)));
        for (int i = 0; i < 50; ++i)
            benchmark::DoNotOptimize(engine.ClassifyDot(box(12)));
        for (int i = 0; i < 120; ++i)
            benchmark::DoNotOptimize(engine.ClassifyCharacter(box(25)));
    }
    state.counters["classifications"] = 800;
}
BENCHMARK(BM_ClassifyOnePage)->Unit(benchmark::kMillisecond);

// The boxes of the page mix above, by network path name: the same 800
// boxes for every run.
std::vector<std::pair<const char*, std::vector<glyphon::SymbolBox>>> PageMixBoxes()
{
    std::mt19937 random(11);
    std::vector<std::pair<const char*, std::vector<glyphon::SymbolBox>>> mix;
    auto add = [&](const char* net, int count, int size) {
        std::vector<glyphon::SymbolBox> boxes;
        for (int i = 0; i < count; ++i)
            boxes.push_back({int(random() % 2400), int(random() % 3400), size, size + int(random() % 10)});
        mix.emplace_back(net, std::move(boxes));
    };
    add("noteheadsNet", 300, 37);
    add("stemNotesLinesNet", 150, 40);
    add("flagNet", 60, 60);
    add("musicalSymbolsNet", 120, 30);
    add("dotNet", 50, 12);
    add("all", 120, 25);
    return mix;
}

// The processor time of this thread, in seconds: on a busy machine the
// wall clock also counts the time other programs had the core.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Times each run of classify (the crop included) over the page mix; reports
// windows a second of processor time of the first run of the process (cold
// caches, first touch of every network) beside the median of the warm runs.
// Run it on one core (taskset -c 0).
template <class Classify>
void TimeWindowRuns(benchmark::State& state, std::size_t windows, Classify classify)
{
    std::vector<double> seconds;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        classify();
        seconds.push_back(ThreadSeconds() - start);
    }
    std::vector<double> warm(seconds.begin() + 1, seconds.end());
    std::sort(warm.begin(), warm.end());
    state.counters["cold_windows_per_s"] = double(windows) / seconds.front();
    if (!warm.empty())
        state.counters["warm_median_windows_per_s"] = double(windows) / warm[warm.size() / 2];
}

// The classifier's rate in windows a second through the engine's calls, one
// window a call, on a page whose networks are loaded.
void BM_ClassifyWindows(benchmark::State& state)
{
    const auto mix = PageMixBoxes();
    const std::map<std::string, std::function<void(glyphon::Glyphon&, const glyphon::SymbolBox&)>> calls{
        {"noteheadsNet", [](auto& e, const auto& b) { benchmark::DoNotOptimize(e.ClassifyNotehead(b)); }},
        {"stemNotesLinesNet", [](auto& e, const auto& b) { benchmark::DoNotOptimize(e.ClassifyStemNoteOnLine(b)); }},
        {"flagNet", [](auto& e, const auto& b) { benchmark::DoNotOptimize(e.ClassifyFlag(b)); }},
        {"musicalSymbolsNet", [](auto& e, const auto& b) { benchmark::DoNotOptimize(e.ClassifyMusicalSymbol(b)); }},
        {"dotNet", [](auto& e, const auto& b) { benchmark::DoNotOptimize(e.ClassifyDot(b)); }},
        {"all", [](auto& e, const auto& b) { benchmark::DoNotOptimize(e.ClassifyCharacter(b)); }},
    };
    glyphon::Glyphon engine;
    glyphon::StartPage(engine, NoisyPage());
    TimeWindowRuns(state, 800, [&] {
        for (const auto& [net, boxes] : mix) {
            const auto& call = calls.at(net);
            for (const glyphon::SymbolBox& box : boxes)
                call(engine, box);
        }
    });
}
BENCHMARK(BM_ClassifyWindows)->Unit(benchmark::kMillisecond)->Iterations(21);

// The same windows through the networks' batch call: several windows share
// each read of a full layer's weights.
void BM_ClassifyWindowsBatched(benchmark::State& state)
{
    const auto mix = PageMixBoxes();
    const auto page = NoisyPage();
    std::vector<std::unique_ptr<glyphon::LearnedNet>> nets;
    std::vector<glyphon::SymbolData> results(300);
    for (const auto& [net, boxes] : mix) {
        nets.push_back(glyphon::CreateNetByPath(net));
        nets.back()->Load();
    }
    TimeWindowRuns(state, 800, [&] {
        for (std::size_t i = 0; i < mix.size(); ++i) {
            const auto& boxes = mix[i].second;
            nets[i]->ClassifyBestMany(*page, boxes, std::span(results).first(boxes.size()));
            benchmark::DoNotOptimize(results.data());
        }
    });
}
BENCHMARK(BM_ClassifyWindowsBatched)->Unit(benchmark::kMillisecond)->Iterations(21);

} // namespace

BENCHMARK_MAIN();
