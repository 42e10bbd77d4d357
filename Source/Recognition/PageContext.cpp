#include "Recognition/PageContext.h"

#include "ImageEditor/ImageRotate.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Recognition/Glyphon/PageImage.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/BarlinePass.h"
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/RecognitionMessages.h"
#include "Recognition/PageAnalysis/StaveFinder.h"
#include "Recognition/PageAnalysis/StaffSystems.h"
#include "Recognition/ScoreBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qv {

int16_t PageDpi(int xPixelsPerMetre, int yPixelsPerMetre)
{
    const int dpi = int((double(xPixelsPerMetre) + double(yPixelsPerMetre)) / 2 * 254.023 / 10000);
    return int16_t(dpi > 0 && dpi < 32768 ? dpi : 300);
}

PageContext::PageContext() : runImage(&info, &sixthInch, &pageUnit)
{
}

PageContext::~PageContext()
{
    FreeTables();
    FreeWorkBuffers();
}

void PageContext::FreeTables()
{
    staffTableHandle_ = GlobalFree(staffTableHandle_);
    onStaffHandle_ = GlobalFree(onStaffHandle_);
    gapHandle_ = GlobalFree(gapHandle_);
    staffTable = nullptr;
    onStaffBarlines = gapBarlines = nullptr;
}

void PageContext::FreeWorkBuffers()
{
    for (HGLOBAL& h : workHandles_)
        h = GlobalFree(h);
    std::fill(std::begin(workBuffers), std::end(workBuffers), nullptr);
}

bool PageContext::SetPage(int width, int height, int xPixelsPerMetre, int yPixelsPerMetre, std::vector<uint8_t> pageBits)
{
    runImage.Release();
    FreeTables();
    FreeWorkBuffers();
    pageLineSpacing = 0;
    deskewDegrees = 0;
    if (!DescribePage(info, width, height) || pageBits.size() < info.imageBytes) {
        info = PageBitmapInfo{};
        bits.clear();
        return false;
    }
    bits = std::move(pageBits);
    dpi = PageDpi(xPixelsPerMetre, yPixelsPerMetre);
    pageUnit = int16_t(std::max(dpi / 64, 1));
    sixthInch = int16_t(dpi / 6);
    return true;
}

PageContext::StaveResult PageContext::FindStaves()
{
    FreeTables();
    if (info.width == 0 || !runImage.Create(bits.data()))
        return StaveResult::Failed;
    auto allocate = [](HGLOBAL& handle, std::size_t size) -> void* {
        handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
        return handle != nullptr ? GlobalLock(handle) : nullptr;
    };
    staffTable = static_cast<StaffTable*>(allocate(staffTableHandle_, sizeof(StaffTable)));
    onStaffBarlines = static_cast<BarlineTable*>(allocate(onStaffHandle_, sizeof(BarlineTable)));
    gapBarlines = static_cast<BarlineTable*>(allocate(gapHandle_, sizeof(BarlineTable)));
    if (staffTable == nullptr || onStaffBarlines == nullptr || gapBarlines == nullptr) {
        FreeTables();
        ShowRecognitionMessage("Can't allocate memory for the staff table", "MESSAGE", MB_ICONERROR);
        return StaveResult::Failed;
    }
    CStaveFinder finder(&runImage, &info);
    if (!finder.Run())
        return StaveResult::NoStaves;
    finder.WriteStaffTable(*staffTable);
    pageLineSpacing = finder.PageLineSpacing();
    EstimateSkew(*staffTable, sixthInch);
    staffTable->currentEntry = &staffTable->entries[0];
    if (!GetSystems(runImage, *staffTable, pageUnit, dpi))
        return StaveResult::Failed;
    return StaveResult::Found;
}

PageContext::StaveResult PageContext::FindStavesDeskewed()
{
    deskewDegrees = 0;
    const StaveResult first = FindStaves();
    if (first == StaveResult::Failed)
        return first;
    int32_t skew = first == StaveResult::Found ? staffTable->skew : 0;
    // Where the finder found no staff, or half its staves are fragments, the
    // vote could not see the slant: the page's runs measure it instead, and
    // a drift of a page unit over the page's width turns the page. (With
    // fewer fragments the turn can cost more than it mends: on thin lines it
    // takes pixels from the whole staves.)
    if (skew == 0 && (first == StaveResult::NoStaves || StaffFragmentsMakeAShare(*staffTable, 2))) {
        const int32_t runs = EstimateSkewFromRuns(runImage, sixthInch);
        if (runs != 0 && std::abs(info.width / runs) >= pageUnit)
            skew = runs;
    }
    if (skew == 0)
        return first;
    // The skew is columns per pixel of drift, positive when the staves fall
    // to the right; turning by -atan(1 / skew) lifts their right ends.
    const double degrees = -std::atan(1.0 / skew) * 57.29577950560105;
    RotatePage(degrees);
    deskewDegrees = degrees;
    return FindStaves();
}

void PageContext::RotatePage(double degrees)
{
    if (info.width == 0 || bits.size() < info.imageBytes)
        return;
    // The page's rows are laid out as a 1-bit device-independent bitmap's:
    // bottom row first, padded to 4 bytes, so the bitmap rotation takes them
    // behind a header and a two-colour palette. Its vacated bits are set,
    // which is white here.
    const std::size_t offset = sizeof(BITMAPINFOHEADER) + 2 * sizeof(uint32_t);
    std::vector<uint8_t> block(offset + info.imageBytes, 0);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = info.width;
    header.biHeight = info.height;
    header.biPlanes = 1;
    header.biBitCount = 1;
    header.biClrUsed = 2;
    std::memcpy(block.data(), &header, sizeof header);
    std::memcpy(block.data() + offset, bits.data(), info.imageBytes);
    ShearRotate(reinterpret_cast<BITMAPINFOHEADER*>(block.data()), degrees);
    std::memcpy(bits.data(), block.data() + offset, info.imageBytes);
}

bool PageContext::GetBarlines()
{
    if (staffTable == nullptr || onStaffBarlines == nullptr || gapBarlines == nullptr)
        return false;
    CBarlinePass pass(runImage, *staffTable, *onStaffBarlines, *gapBarlines, dpi);
    return pass.GetBarlines() != 0;
}

bool PageContext::AllocateWorkBuffers()
{
    FreeWorkBuffers();
    const std::size_t longer = 8 * std::size_t(std::max(info.width, info.height));
    const std::size_t sizes[kWorkBufferCount - 1] = {2008, 2008, 2008, 2008, longer, longer, 2008, 2008, 204800, 206848};
    for (int i = 0; i < kWorkBufferCount - 1; ++i) {
        workHandles_[i] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizes[i]);
        workBuffers[i] = static_cast<int16_t*>(GlobalLock(workHandles_[i]));
        if (workBuffers[i] == nullptr) {
            FreeWorkBuffers();
            ShowRecognitionMessage("RecognizeChords: Not enough memory.", "ERROR", MB_ICONERROR);
            return false;
        }
    }
    SelectStaffWindow(0);
    return true;
}

void PageContext::SelectStaffWindow(int staff)
{
    // Buffer 8 holds 100 windows of 1024 values, one per staff.
    if (workBuffers[8] != nullptr)
        workBuffers[10] = workBuffers[8] + 1024 * std::clamp(staff, 0, 99);
}

namespace {

int16_t Clamp16(int v, int high)
{
    return int16_t(std::clamp(v, 0, high));
}

} // namespace

bool PageContext::MeasureStretch(int staff, int k, StaffStretch& stretch) const
{
    const StaffEntry& entry = staffTable->entries[staff];
    const StaveBarlineList& list = onStaffBarlines->lists[staff];
    const int count = list.Count();
    const int u = pageUnit;
    if (k > 1 && list.cells[k - 1].right >= entry.right - entry.lineSpacing)
        return false;
    const int left = k <= 1 ? entry.left + u : list.cells[k - 1].right + 1 + u;
    const int right = k >= count ? entry.right - u : list.cells[k].left - u;
    if (right <= left)
        return false;
    const StaffSpan a = EntrySpanAt(entry, left);
    const StaffSpan b = EntrySpanAt(entry, right);
    const int h = ((a.bottom - a.top) + (b.bottom - b.top)) / 2;
    const int m = (a.top + a.bottom + b.top + b.bottom) / 4;
    int upperLimit = 0;
    int lowerLimit = info.height;
    if (staff > 0)
        upperLimit = EntrySpanAt(staffTable->entries[staff - 1], (left + right) / 2).bottom + h / 4;
    if (staff + 1 < staffTable->staffCount)
        lowerLimit = EntrySpanAt(staffTable->entries[staff + 1], (left + right) / 2).top - h / 4;
    const int width = info.width;
    const int height = info.height;
    auto band = [&](int top, int bottom) {
        return ShortRect{Clamp16(left, width), Clamp16(std::max(top, upperLimit), height), Clamp16(right, width),
                         Clamp16(std::min(bottom, lowerLimit), height)};
    };
    stretch.left = left;
    stretch.right = right;
    stretch.bands[0] = band(m - h / 2 - 2 * h, m - h / 2);
    stretch.bands[1] = band(m - h, m + h);
    stretch.bands[2] = band(m + h / 2, m + h / 2 + 2 * h);
    return true;
}

bool PageContext::StartEngine()
{
    // The engine reads a grey page, row 0 at the top; the bitmap is 1-bit
    // and bottom-up.
    std::vector<uint8_t> grey(std::size_t(info.width) * info.height);
    for (int y = 0; y < info.height; ++y) {
        const uint8_t* row = bits.data() + std::size_t(info.height - 1 - y) * info.bytesPerRow;
        for (int x = 0; x < info.width; ++x)
            grey[std::size_t(y) * info.width + std::size_t(x)] = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
    }
    engine_ = std::make_unique<glyphon::Glyphon>();
    try {
        glyphon::StartPage(*engine_, glyphon::MakePageImage(grey.data(), info.width, info.height, info.width));
    } catch (...) {
        engine_.reset();
        engine = nullptr;
        return false;
    }
    engine = engine_.get();
    return true;
}

void PageContext::LocateStems(CPageLocator& locator)
{
    const int count = std::min(staffTable->staffCount, kMaxStaves);
    std::vector<int16_t> profile(std::size_t(std::max(info.width, info.height)) + 8);
    std::vector<int16_t> scratch(profile.size());
    for (int i = 0; i < count; ++i) {
        const StaffEntry& entry = staffTable->entries[i];
        const StaveBreakpoint& first = entry.breakpoints[0];
        int e1, e2;
        if (first.lineCount >= 3) {
            const int h = first.lineY[first.lineCount - 1] - first.lineY[0];
            e1 = (h + 2) / 4 + (h + 16) / 32;
            e2 = (h + 8) / 16 + (h + 2) / 4;
        } else {
            const int s = entry.lineSpacing;
            e1 = s + (s + 1) / 2;
            e2 = s + (s + 2) / 4;
        }
        try {
            locator.SetUpStaveParams(i, &entry, &info, e1, e2, 0);
        } catch (const CLocExc&) {
            continue;
        }
        const StaffEntry* above = i > 0 ? &staffTable->entries[i - 1] : nullptr;
        const StaffEntry* below = i + 1 < count ? &staffTable->entries[i + 1] : nullptr;
        SelectStaffWindow(i);
        StaffStretch stretch;
        for (int k = 1; k <= std::max(onStaffBarlines->lists[i].Count(), 1); ++k)
            if (MeasureStretch(i, k, stretch))
                locator.FindStrokes(i, stretch, above, &entry, below, profile.data(), scratch.data());
        locator.SetUpStaveStems(i, workBuffers);
    }
    locator.MeasureStemWidths();
    locator.DetectBeamSegments();
    locator.Beams().Finalize();
    locator.MarkThinStemPage();
    locator.AnalyseNotes();
    // A stroke with no head on it was a barline, a letter or part of a clef.
    for (int i = 0; i < locator.StaveCount(); ++i) {
        CLocStave& stave = *locator.GetStave(i);
        for (int n = stave.StemCount() - 1; n >= 0; --n)
            if (stave.GetStem(n).NoteCount == 0)
                stave.RemoveStem(n);
    }
}

bool PageContext::EmitPage(CPageLocator& locator, CScoreBuilder& builder, int pageNumber, const CString& imagePath)
{
    if (staffTable == nullptr || !builder.BeginPage(imagePath, pageNumber, info.width, info.height, dpi))
        return false;
    builder.BuildSystems(*staffTable);
    locator.EmitPage(builder, 0);
    builder.EndPage();
    return true;
}

} // namespace qv
