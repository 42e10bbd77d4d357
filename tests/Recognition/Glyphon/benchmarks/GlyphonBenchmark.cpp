// How long the engine takes for one page: a fresh engine loads its networks
// and classifies the symbols of a dense page (about 800 classifications
// across the networks, the mix a page of piano music asks for). Run from a
// Release build; the page must stay well under a second on one core.

#include "Recognition/Glyphon/Glyphon.h"
#include "Recognition/Glyphon/PageImage.h"

#include <benchmark/benchmark.h>

#include <random>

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

} // namespace

BENCHMARK_MAIN();
