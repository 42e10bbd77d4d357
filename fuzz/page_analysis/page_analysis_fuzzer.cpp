// Fuzz target: crafted 1-bit pages through run-length encoding, the queries,
// stave finding, the staff table, the stave parameters and the barline pass.
//
// Input: a 6-byte header, then the page.
//   bytes 0-1  width - 1 (little endian, taken modulo kMaxSide)
//   bytes 2-3  height - 1 (the same)
//   byte 4     bit 0: polarity (1 = a 0 bit is black); bit 1: drawn page
//   byte 5     resolution in units of 4 dpi (0 = 300 dpi)
// A raw page is the bitmap itself (bottom-up rows padded to 4 bytes, missing
// bytes white). A drawn page is a list of black rectangles, 8 bytes each
// (x, y, width, height as little-endian 16-bit values) on white, which lets
// the fuzzer build stave-like structures quickly.
//
// Besides the sanitizers, the target checks what must always hold: every
// line's black count equals its runs, the staff table keeps its limits, and
// every barline list stays within its cells with no rejected cell left.
#include "Recognition/PageAnalysis/BarlinePass.h"
#include "Recognition/PageAnalysis/LineTracing.h"
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/RecognitionMessages.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffSystems.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/StaveFinder.h"
#include "Recognition/PageAnalysis/StaveParams.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace qv;

namespace {

constexpr int kMaxSide = 2048;

int Quiet(const char*, const char*, UINT)
{
    return 1;
}

uint16_t U16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void DrawRect(const PageBitmapInfo& info, std::vector<uint8_t>& bits, int x, int y, int w, int h, bool polarity)
{
    const int right = std::min(x + w, int(info.width)), bottom = std::min(y + h, int(info.height));
    if (right <= x || bottom <= y)
        return;
    for (int row = y; row < bottom; ++row) {
        uint8_t* line = bits.data() + std::size_t(info.height - 1 - row) * info.bytesPerRow;
        int col = x;
        for (; col < right && col % 8 != 0; ++col)
            line[col / 8] = polarity ? uint8_t(line[col / 8] & ~(0x80 >> (col % 8)))
                                     : uint8_t(line[col / 8] | (0x80 >> (col % 8)));
        const int fullBytes = (right - col) / 8;
        std::fill_n(line + col / 8, fullBytes, polarity ? uint8_t(0x00) : uint8_t(0xFF));
        for (col += 8 * fullBytes; col < right; ++col)
            line[col / 8] = polarity ? uint8_t(line[col / 8] & ~(0x80 >> (col % 8)))
                                     : uint8_t(line[col / 8] | (0x80 >> (col % 8)));
    }
}

void CheckRecords(const CRunImage& runs, int lines, bool rows)
{
    for (int n = 0; n < lines; ++n) {
        const int16_t* rec = rows ? runs.RowRecord(n) : runs.ColumnRecord(n);
        Check(rec != nullptr && rec[0] >= kRunRecordHeader + 2 && (rec[0] - kRunRecordHeader) % 2 == 0);
        Check(CRunImage::CountBlackInSpan(rec, 0, rec[rec[0] - 1]) == rec[2]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    SetRecognitionMessageHandler(Quiet);
    const int width = 1 + U16(data) % kMaxSide;
    const int height = 1 + U16(data + 2) % kMaxSide;
    const bool polarity = (data[4] & 1) != 0;
    const bool drawn = (data[4] & 2) != 0;
    const int dpi = data[5] == 0 ? 300 : data[5] * 4;
    PageBitmapInfo info;
    if (!DescribePage(info, width, height))
        return 0;
    info.polarity = polarity ? 1 : 0;
    const uint8_t white = polarity ? 0xFF : 0x00;
    std::vector<uint8_t> bits(info.imageBytes, white);
    const uint8_t* page = data + 6;
    const size_t pageSize = size - 6;
    if (drawn) {
        for (size_t i = 0; i + 8 <= pageSize; i += 8)
            DrawRect(info, bits, U16(page + i) % width, U16(page + i + 2) % height, U16(page + i + 4),
                     U16(page + i + 6), polarity);
    } else {
        std::copy_n(page, std::min<size_t>(pageSize, bits.size()), bits.begin());
    }

    const int16_t sixthInch = int16_t(dpi / 6), pageUnit = int16_t(std::max(dpi / 64, 1));
    CRunImage runs(&info, &sixthInch, &pageUnit);
    if (!runs.Create(bits.data()))
        return 0;
    CheckRecords(runs, height, true);
    CheckRecords(runs, width, false);

    // A few queries at and across the page edges.
    int16_t lo, hi, mean;
    std::vector<int16_t> profile(std::size_t(std::max(width, height)) + 2);
    runs.RowProfile(ShortRect{0, 0, int16_t(width), int16_t(height)}, lo, hi, mean, profile.data());
    runs.ColumnProfile(ShortRect{int16_t(width / 3), 0, int16_t(width), int16_t(height)}, lo, hi, mean,
                       profile.data());
    ShortPoint a, b;
    TraceHorizontalLine(runs, ShortRect{0, 0, int16_t(width), int16_t(std::min(height, 40))}, 5, a, b);
    TraceVerticalLine(runs, ShortRect{0, 0, int16_t(std::min(width, 40)), int16_t(height)}, 5, a, b);
    ShortRect grow{int16_t(width / 2), int16_t(height / 2), int16_t(width / 2), int16_t(height / 2)};
    runs.GrowRectWithin(grow, 64);

    CStaveFinder finder(&runs, &info);
    if (!finder.Run())
        return 0;
    auto table = std::make_unique<StaffTable>();
    finder.WriteStaffTable(*table);
    Check(table->staffCount >= 0 && table->staffCount <= kMaxStaves);
    for (int i = 0; i < table->staffCount; ++i) {
        const StaffEntry& e = table->entries[i];
        Check(e.breakpointCount == kMaxBreakpoints && e.breakpoints[0].x == e.left &&
              e.breakpoints[kMaxBreakpoints - 1].x == e.right);
        Check(e.breakpoints[0].lineCount >= 1 && e.breakpoints[0].lineCount <= kMaxStaveLines);
        for (int x = e.left - 1; x <= e.right + 1; x += std::max(1, (e.right - e.left) / 7)) {
            StaveBreakpoint record;
            record.x = x;
            StaffEntryLinesAtX(record, e);
        }
        StaveParams params;
        try {
            SetUpStaveParams(params, &e, &info, 10, 12, 0);
            MinBeamRun(params);
            LineThicknessRatio(params);
        } catch (const CLocExc&) {
        }
    }

    // As recognition runs it: the page's skew and systems, then the barline
    // pass, whose system steps (gap scan, placement, alignment) then run too.
    EstimateSkew(*table, dpi / 6);
    Check(GetSystems(runs, *table, std::max(dpi / 64, 1)));

    auto onStaff = std::make_unique<BarlineTable>();
    auto gaps = std::make_unique<BarlineTable>();
    CBarlinePass pass(runs, *table, *onStaff, *gaps, dpi);
    Check(pass.GetBarlines() == 1);
    for (int i = 0; i < table->staffCount; ++i) {
        const StaveBarlineList& list = onStaff->lists[i];
        Check(list.Count() >= 1 && list.Count() <= kBarlineCells);
        for (int k = 1; k < list.Count(); ++k)
            Check(list.cells[k].kind != 0);
        Check(gaps->lists[i].Count() >= 0 && gaps->lists[i].Count() <= kBarlineCells);
    }
    return 0;
}
