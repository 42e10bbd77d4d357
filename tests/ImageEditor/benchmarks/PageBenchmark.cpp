// The path every grey page takes into recognition: read a 300 dpi Letter page
// of 8-bit grey from a TIFF file, binarise it by its computed threshold, and
// write it as a Group 4 file. Target: 50 ms per page on one core.
#include "ImageEditor/ImageDoc.h"
#include "Image/ImageFiles.h"
#include "Image/ImageOps.h"
#include "Image/ImageRotate.h"
#include "Image/TiffFile.h"

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace qv {
namespace {

constexpr int kWidth = 2550;  // 8.5 in at 300 dpi
constexpr int kHeight = 3300; // 11 in

// A scanned page of music: paper with noise, 12 systems of five staff lines,
// stems and note heads, in greys as a scanner delivers them.
ImageDesc* MakeScannedPage()
{
    ImageDesc* pPage = NewImageDesc();
    if (CreateImage(pPage, kHeight, kWidth, kImageGrey) != kImageOk)
        std::abort();
    SetXRes(pPage, 300);
    SetYRes(pPage, 300);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(225, 250);
    for (int y = 0; y < kHeight; ++y) {
        BYTE* pRow = GetImageRow(pPage, y);
        for (int x = 0; x < kWidth; ++x)
            pRow[x] = BYTE(noise(random));
    }
    auto ink = [&](int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h && y < kHeight; ++y)
            for (int x = x0; x < x0 + w && x < kWidth; ++x)
                GetImageRow(pPage, y)[x] = BYTE(20 + (x * 7 + y * 3) % 40);
    };
    for (int nSystem = 0; nSystem < 12; ++nSystem) {
        const int nTop = 200 + nSystem * 250;
        for (int nLine = 0; nLine < 5; ++nLine)
            ink(150, nTop + nLine * 25, 2250, 3);
        for (int x = 250; x < 2350; x += 60) {
            const int nHead = nTop + (x * 13 % 9) * 12;
            ink(x, nHead, 22, 18);
            ink(x + 20, nHead - 70, 3, 78);
        }
    }
    return pPage;
}

class PageFiles {
public:
    PageFiles()
    {
        m_strGrey = (m_dir.path() + "/grey.tif").toStdString();
        m_strG4 = (m_dir.path() + "/page-g4.tif").toStdString();
        ImageDesc* pPage = MakeScannedPage();
        if (SaveImage(m_strGrey.c_str(), pPage, kFormatTiffRawLong) != kImageOk)
            std::abort();
        DeleteImage(pPage);
    }
    QTemporaryDir m_dir;
    std::string m_strGrey;
    std::string m_strG4;
};

void BM_LoadBinariseSaveGroup4(benchmark::State& state)
{
    static PageFiles files;
    for (auto _ : state) {
        std::uint16_t nCompression = 0;
        ImageShell* pPages = LoadImagePagesBinarized(files.m_strGrey.c_str(), &nCompression, 0);
        if (pPages == nullptr || SaveImages(files.m_strG4.c_str(), pPages, kFormatTiffG4Long) != kImageOk) {
            state.SkipWithError("the page did not go through");
            FreeImageShell(pPages);
            break;
        }
        FreeImageShell(pPages);
    }
}
BENCHMARK(BM_LoadBinariseSaveGroup4)->Unit(benchmark::kMillisecond);

// The three steps alone, to see where the time goes.
void BM_LoadGreyPage(benchmark::State& state)
{
    static PageFiles files;
    for (auto _ : state) {
        std::uint16_t nCompression = 0;
        ImageShell* pPages = LoadImagePages(files.m_strGrey.c_str(), &nCompression);
        benchmark::DoNotOptimize(pPages);
        FreeImageShell(pPages);
    }
}
BENCHMARK(BM_LoadGreyPage)->Unit(benchmark::kMillisecond);

void BM_ThresholdAndBinarise(benchmark::State& state)
{
    ImageDesc* pGrey = MakeScannedPage();
    for (auto _ : state) {
        ImageDesc* pBilevel = NewImageDesc();
        ThresholdImage(pBilevel, pGrey, ComputeGreyThreshold(pGrey));
        benchmark::DoNotOptimize(pBilevel->bits);
        DeleteImage(pBilevel);
    }
    DeleteImage(pGrey);
}
BENCHMARK(BM_ThresholdAndBinarise)->Unit(benchmark::kMillisecond);

void BM_SaveGroup4(benchmark::State& state)
{
    static PageFiles files;
    ImageDesc* pGrey = MakeScannedPage();
    ImageDesc* pBilevel = NewImageDesc();
    ThresholdImage(pBilevel, pGrey, ComputeGreyThreshold(pGrey));
    DeleteImage(pGrey);
    for (auto _ : state)
        SaveImage(files.m_strG4.c_str(), pBilevel, kFormatTiffG4Long);
    DeleteImage(pBilevel);
}
BENCHMARK(BM_SaveGroup4)->Unit(benchmark::kMillisecond);

// The image editor's document on a 20-page 300 dpi grey scan: opened, every
// page converted to black and white at its computed threshold (as Convert to
// B/W with "Apply to all pages" does), and saved as Group 4. Target: 1.5 s.
// The first run of the process is reported on its own (cold: the code and
// the allocator meet the pages for the first time), then warm repeats.
constexpr int kScanPages = 20;

class ScanFile {
public:
    ScanFile()
    {
        m_strGrey = (m_dir.path() + "/scan.tif").toStdString();
        m_strG4 = (m_dir.path() + "/scan-g4.tif").toStdString();
        ImageDesc* pPage = MakeScannedPage();
        std::vector<const ImageDesc*> pages(kScanPages, pPage);
        if (SaveImagesAs(m_strGrey.c_str(), pages.data(), kScanPages, kFormatTiffPackBits) != kImageOk)
            std::abort();
        DeleteImage(pPage);
    }
    QTemporaryDir m_dir;
    std::string m_strGrey;
    std::string m_strG4;
};

bool OpenBinariseSave(const ScanFile& file)
{
    CImageDoc document;
    if (!document.OnOpenDocument(file.m_strGrey.c_str()) || document.GetPageCount() != kScanPages)
        return false;
    for (int i = 0; i < document.GetPageCount(); ++i) {
        document.SetCurrentPage(i);
        ImageDesc** ppSlot = document.GetCurrentPageSlot();
        ImageDesc* pBilevel = NewImageDesc();
        if (ThresholdImage(pBilevel, *ppSlot, ComputeGreyThreshold(*ppSlot)) != kImageOk) {
            DeleteImage(pBilevel);
            return false;
        }
        DeleteImage(*ppSlot);
        *ppSlot = pBilevel;
    }
    document.SetFormat(kFormatTiffG4);
    return document.OnSaveDocument(file.m_strG4.c_str()) != FALSE;
}

ScanFile& TheScanFile()
{
    static ScanFile file;
    return file;
}

void BM_OpenBinariseSaveScanCold(benchmark::State& state)
{
    ScanFile& file = TheScanFile();
    for (auto _ : state) {
        if (!OpenBinariseSave(file))
            state.SkipWithError("the scan did not go through");
    }
}
// Run the two alone (--benchmark_filter=Scan) so that this is the first run.
BENCHMARK(BM_OpenBinariseSaveScanCold)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OpenBinariseSaveScanWarm(benchmark::State& state)
{
    ScanFile& file = TheScanFile();
    for (auto _ : state) {
        if (!OpenBinariseSave(file))
            state.SkipWithError("the scan did not go through");
    }
}
BENCHMARK(BM_OpenBinariseSaveScanWarm)->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond);

// Deskewing a bilevel page in place by three shears, as recognition does.
void BM_ShearRotateBilevelPage(benchmark::State& state)
{
    ImageDesc* pGrey = MakeScannedPage();
    ImageDesc* pBilevel = NewImageDesc();
    ThresholdImage(pBilevel, pGrey, ComputeGreyThreshold(pGrey));
    DeleteImage(pGrey);
    for (auto _ : state)
        ShearRotate(pBilevel->dib, 0.7);
    DeleteImage(pBilevel);
}
BENCHMARK(BM_ShearRotateBilevelPage)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qv

BENCHMARK_MAIN();
