// Text recognition of a 300 dpi page (a lead sheet engraved by LilyPond:
// title, composer, tempo, chord symbols over every staff and several lines
// of lyrics) by the own engine and by Tesseract, as recognition reads a
// page's text: the engine is made for the page and reads the text areas
// around the staves found. QV_TEXT_BENCH_PAGE=PAGE.tif measures another
// page. Each engine's first page is timed alone (cold), then repeated.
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

std::string TextBenchPage()
{
    if (const char* pszPage = std::getenv("QV_TEXT_BENCH_PAGE"))
        return pszPage;
    // Beside this file in the source tree.
    std::string strPath = __FILE__;
    strPath.erase(strPath.find_last_of('/') + 1);
    return strPath + "pages/leadsheet-300dpi-g4.tif";
}

// The page with its staves found and its symbol engine started, once.
PageContext& PreparedTextPage()
{
    static PageContext* pContext = [] {
        auto* p = new PageContext;
        TiffPage tiff;
        std::string error;
        if (!ReadTiffPage(TextBenchPage(), 0, tiff, error, true)
            || !p->SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre, std::move(tiff.bits))
            || p->FindStavesDeskewed() != PageContext::StaveResult::Found || !p->StartEngine())
            std::abort();
        return p;
    }();
    return *pContext;
}

void ReadPageTextTimed(benchmark::State& state, int nEngine)
{
    PageContext& page = PreparedTextPage();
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

} // namespace

BENCHMARK_MAIN();
