// Text recognition of a 300 dpi page by the own engine and by Tesseract, as
// recognition reads a page's text: the engine is made for the page and
// reads the text areas around the staves found. The page is a lead sheet
// engraved by LilyPond with a title, composer, tempo, chord symbols over
// its staves and German lyrics: its first four systems (four lines of
// lyrics), and the whole page (eight). QV_TEXT_BENCH_PAGE=PAGE.tif measures
// another page in place of the first. Each engine's first page is timed
// alone (cold), then repeated.
#include "PageText.h"
#include "Recognition/PageContext.h"
#include "Recognition/ocr/TextOcr.h"
#include "TiffPage.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace qv;

namespace {

std::string TextBenchPage(bool bWhole)
{
    if (const char* pszPage = std::getenv("QV_TEXT_BENCH_PAGE"); pszPage && !bWhole)
        return pszPage;
    // Beside this file in the source tree.
    std::string strPath = __FILE__;
    strPath.erase(strPath.find_last_of('/') + 1);
    return strPath + (bWhole ? "pages/leadsheet-300dpi-g4.tif" : "pages/title-4lyrics-300dpi-g4.tif");
}

// The page with its staves found and its symbol engine started, once.
PageContext& PreparedTextPage(bool bWhole)
{
    static PageContext* pContexts[2] = {};
    PageContext*& p = pContexts[bWhole ? 1 : 0];
    if (!p) {
        p = new PageContext;
        TiffPage tiff;
        std::string error;
        if (!ReadTiffPage(TextBenchPage(bWhole), 0, tiff, error, true)
            || !p->SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre, std::move(tiff.bits))
            || p->FindStavesDeskewed() != PageContext::StaveResult::Found || !p->StartEngine())
            std::abort();
    }
    return *p;
}

void ReadPageTextTimed(benchmark::State& state, int nEngine, bool bWhole = false)
{
    PageContext& page = PreparedTextPage(bWhole);
    std::size_t nWords = 0;
    for (auto _ : state) {
        const std::unique_ptr<CTextOcr> ocr = omrdev::ReadPageText(page, nEngine);
        nWords = 0;
        for (const OcrSymbolList& line : omrdev::WordLines(*ocr))
            nWords += line.size();
        benchmark::DoNotOptimize(nWords);
    }
    state.counters["words"] = double(nWords);
}

void BM_OwnEngineCold(benchmark::State& state)
{
    ReadPageTextTimed(state, 0);
}
BENCHMARK(BM_OwnEngineCold)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OwnEngine(benchmark::State& state)
{
    ReadPageTextTimed(state, 0);
}
BENCHMARK(BM_OwnEngine)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OwnEngineWholeLeadSheet(benchmark::State& state)
{
    ReadPageTextTimed(state, 0, true);
}
BENCHMARK(BM_OwnEngineWholeLeadSheet)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_TesseractEngineCold(benchmark::State& state)
{
    ReadPageTextTimed(state, 2);
}
BENCHMARK(BM_TesseractEngineCold)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TesseractEngine(benchmark::State& state)
{
    ReadPageTextTimed(state, 2);
}
BENCHMARK(BM_TesseractEngine)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TesseractEngineWholeLeadSheet(benchmark::State& state)
{
    ReadPageTextTimed(state, 2, true);
}
BENCHMARK(BM_TesseractEngineWholeLeadSheet)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
