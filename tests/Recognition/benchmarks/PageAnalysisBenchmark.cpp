// Run-length encoding and stave finding of a 300 dpi Letter page (2550 x
// 3300 pixels) on one core. The page is drawn here: twelve five-line staves
// with noteheads, stems, beams, barlines and a line of text under each, as
// dense as printed piano music. QV_BENCH_PAGE=PAGE.tif adds the same timings
// for a TIFF page (for example one of the ground-truth tool's pages), and the
// whole page analysis of it as recognition runs it (run-length encoding,
// stave finding, turning a slanted page level and finding its staves again,
// the barline pass): once cold, as the first thing the process does with the
// page, then warm; and the pinhole filling that setting the page does first.
#include "Recognition/PageContext.h"
#include "TiffPage.h"

#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/ScanDefects.h"
#include "Recognition/PageAnalysis/StaveFinder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>

#include <sys/resource.h>

using namespace qv;

namespace {

struct Page {
    PageBitmapInfo info;
    std::vector<uint8_t> bits;
    int16_t sixthInch = 50;
    int16_t pageUnit = 4;

    void Fill(int left, int top, int right, int bottom)
    {
        for (int y = std::max(top, 0); y < std::min<int>(bottom, info.height); ++y)
            for (int x = std::max(left, 0); x < std::min<int>(right, info.width); ++x)
                bits[std::size_t(info.height - 1 - y) * info.bytesPerRow + std::size_t(x / 8)] &=
                    uint8_t(~(0x80 >> (x % 8)));
    }
};

Page& LetterPage()
{
    static Page page = [] {
        Page p;
        DescribePage(p.info, 2550, 3300);
        p.bits.assign(p.info.imageBytes, 0xFF);
        std::mt19937 rng(3);
        const int space = 25, left = 200, right = 2400;
        for (int s = 0; s < 12; ++s) {
            const int top = 180 + s * 255;
            for (int j = 0; j < 5; ++j)
                p.Fill(left, top + j * space, right, top + j * space + 3);
            for (int x = left; x <= right; x += 440)
                p.Fill(x, top, x + 4, top + 4 * space + 3);
            for (int x = left + 160; x < right - 40; x += 55) {
                const int y = top - 2 * space + int(rng() % 9) * space / 2;
                p.Fill(x, y, x + 30, y + 22);
                p.Fill(x + 27, y - 80, x + 30, y + 10);
                if (rng() % 3 == 0)
                    p.Fill(x + 27, y - 80, x + 85, y - 70);
            }
            for (int x = left + 100; x < right - 200; x += 28)
                p.Fill(x, top + 4 * space + 60, x + 18, top + 4 * space + 85);
        }
        return p;
    }();
    return page;
}

void EncodePage(benchmark::State& state, const PageBitmapInfo& info, const std::vector<uint8_t>& bits,
                const int16_t& sixthInch, const int16_t& pageUnit)
{
    for (auto _ : state) {
        CRunImage runs(&info, &sixthInch, &pageUnit);
        benchmark::DoNotOptimize(runs.Create(bits.data()));
    }
}

void FindStavesOnPage(benchmark::State& state, const PageBitmapInfo& info, const std::vector<uint8_t>& bits,
                      const int16_t& sixthInch, const int16_t& pageUnit, bool encode)
{
    CRunImage prepared(&info, &sixthInch, &pageUnit);
    prepared.Create(bits.data());
    auto table = std::make_unique<StaffTable>();
    int staves = 0;
    for (auto _ : state) {
        std::unique_ptr<CRunImage> own;
        const CRunImage* runs = &prepared;
        if (encode) {
            own = std::make_unique<CRunImage>(&info, &sixthInch, &pageUnit);
            own->Create(bits.data());
            runs = own.get();
        }
        CStaveFinder finder(runs, &info);
        if (finder.Run())
            finder.WriteStaffTable(*table);
        staves = table->staffCount;
    }
    state.counters["staves"] = staves;
}

void BM_LetterPage_RunLengthEncoding(benchmark::State& state)
{
    Page& p = LetterPage();
    EncodePage(state, p.info, p.bits, p.sixthInch, p.pageUnit);
}
BENCHMARK(BM_LetterPage_RunLengthEncoding)->Unit(benchmark::kMillisecond);

void BM_LetterPage_StaveFinder(benchmark::State& state)
{
    Page& p = LetterPage();
    FindStavesOnPage(state, p.info, p.bits, p.sixthInch, p.pageUnit, false);
}
BENCHMARK(BM_LetterPage_StaveFinder)->Unit(benchmark::kMillisecond);

void BM_LetterPage_EncodeAndFindStaves(benchmark::State& state)
{
    Page& p = LetterPage();
    FindStavesOnPage(state, p.info, p.bits, p.sixthInch, p.pageUnit, true);
}
BENCHMARK(BM_LetterPage_EncodeAndFindStaves)->Unit(benchmark::kMillisecond);

// The page named by QV_BENCH_PAGE, read once; null when there is none.
const TiffPage* BenchTiffPage()
{
    static TiffPage tiff;
    static bool loaded = [] {
        std::string error;
        const char* path = std::getenv("QV_BENCH_PAGE");
        return path != nullptr && ReadTiffPage(path, 0, tiff, error);
    }();
    return loaded ? &tiff : nullptr;
}

void BM_TiffPage_EncodeAndFindStaves(benchmark::State& state)
{
    static PageContext ctx;
    const TiffPage* tiff = BenchTiffPage();
    static bool loaded = tiff != nullptr &&
                         ctx.SetPage(tiff->width, tiff->height, tiff->xPixelsPerMetre, tiff->yPixelsPerMetre, tiff->bits);
    if (!loaded) {
        state.SkipWithError("QV_BENCH_PAGE names no readable 1-bit TIFF page");
        return;
    }
    FindStavesOnPage(state, ctx.info, ctx.bits, ctx.sixthInch, ctx.pageUnit, true);
}

// The page faults this thread has taken so far. A cold analysis pays one for
// every page of memory it touches first, which its instructions do not show.
long ThreadPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Page analysis of the page as the recogniser runs it, on a fresh context
// each time (the page's bits are copied in outside the timing).
void AnalysePage(benchmark::State& state)
{
    const TiffPage* tiff = BenchTiffPage();
    if (tiff == nullptr) {
        state.SkipWithError("QV_BENCH_PAGE names no readable 1-bit TIFF page");
        return;
    }
    int staves = 0, barlines = 0;
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto ctx = std::make_unique<PageContext>();
        const bool set = ctx->SetPage(tiff->width, tiff->height, tiff->xPixelsPerMetre, tiff->yPixelsPerMetre, tiff->bits);
        const long faultsBefore = ThreadPageFaults();
        state.ResumeTiming();
        if (set && ctx->FindStavesDeskewed() == PageContext::StaveResult::Found && ctx->GetBarlines()) {
            staves = ctx->staffTable->staffCount;
            barlines = 0;
            for (int i = 0; i < staves; ++i)
                barlines += std::max(ctx->onStaffBarlines->lists[i].Count() - 1, 0);
        }
        state.PauseTiming();
        faults += ThreadPageFaults() - faultsBefore;
        ctx.reset();
        state.ResumeTiming();
    }
    state.counters["staves"] = staves;
    state.counters["barlines"] = barlines;
    state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
}

// Registered in this order, so the single cold run comes first.
void BM_TiffPage_PageAnalysisCold(benchmark::State& state)
{
    AnalysePage(state);
}
BENCHMARK(BM_TiffPage_PageAnalysisCold)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TiffPage_PageAnalysis(benchmark::State& state)
{
    AnalysePage(state);
}
BENCHMARK(BM_TiffPage_PageAnalysis)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_TiffPage_EncodeAndFindStaves)->Unit(benchmark::kMillisecond);

// The pinhole filling that setting the page does before the analysis (not
// timed above), on a fresh copy of the page's bits each time.
void BM_TiffPage_FillPinholes(benchmark::State& state)
{
    const TiffPage* tiff = BenchTiffPage();
    PageBitmapInfo info;
    if (tiff == nullptr || !DescribePage(info, tiff->width, tiff->height)) {
        state.SkipWithError("QV_BENCH_PAGE names no readable 1-bit TIFF page");
        return;
    }
    const int dpi = PageDpi(tiff->xPixelsPerMetre, tiff->yPixelsPerMetre);
    int filled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<uint8_t> bits = tiff->bits;
        state.ResumeTiming();
        filled = FillPinholes(bits, info, dpi);
    }
    state.counters["filled"] = filled;
}
BENCHMARK(BM_TiffPage_FillPinholes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
