#include "ImageEditor/ImageRotate.h"
#include "Recognition/PageContext.h"
#include "TiffPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace qv;

TEST(StaveLines, AScannedSlantedStaffIsReadUpToItsFinalBarline)
{
    // The top of a 400 dpi scan-like page: one staff falling 6.3 rows over
    // its width, ending in a thin and a thick barline. Its lines' last
    // pieces are long, each a few steps of the line's staircase that the
    // piece's middle holds level, and the barlines leave the last breakpoint
    // few columns of line; the table put three lines 1.2 to 1.6 px below
    // their ink there.
    TiffPage tiff;
    std::string error;
    ASSERT_TRUE(ReadTiffPage(OMRDEV_PAGES_DIR + "/slanted-staff-final-barline-400dpi-scan-g4.tif", 0, tiff, error))
        << error;
    PageContext ctx;
    ASSERT_TRUE(ctx.SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre,
                            std::move(tiff.bits)));
    ASSERT_EQ(ctx.FindStaves(), PageContext::StaveResult::Found);
    ASSERT_EQ(ctx.staffTable->staffCount, 1);
    // Where the engraving put the lines (their middles, on the scale where
    // row r spans r to r + 1), at the staff's ends.
    const double x0 = 361.41, x1 = 788.85;
    const double left[5] = {174.59, 202.27, 229.94, 257.6, 285.28};
    const double right[5] = {168.27, 195.94, 223.61, 251.28, 278.95};
    const StaffEntry& staff = ctx.staffTable->entries[0];
    for (int k = 0; k < staff.breakpointCount; ++k) {
        const StaveBreakpoint& bp = staff.breakpoints[k];
        ASSERT_EQ(bp.lineCount, 5);
        const double t = (bp.x + 0.5 - x0) / (x1 - x0);
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(bp.lineY[j] + 0.5, left[j] + t * (right[j] - left[j]), 1.0) << "bp " << k << " line " << j;
    }
}

namespace {

// Where the page recogniser's turn takes a point of the page (x, y from the
// top-left corner): sideways by its row's shift, up by its column's, sideways
// again by the row it lands in.
std::pair<double, double> Turned(const ShearTurn& turn, double x, double y)
{
    const int h = turn.nHeight;
    x += turn.RowShift(h - 1 - int(std::floor(y)));
    y -= turn.ColumnShift(int(std::floor(x)));
    x += turn.RowShift(h - 1 - int(std::floor(y)));
    return {x, y};
}

// The y at which the turn puts the straight line y(x) = y0 + slope * x in
// column c: the line's point that lands in that column.
double TurnedLineY(const ShearTurn& turn, double y0, double slope, int c)
{
    double x = c + 0.5;
    std::pair<double, double> p;
    for (int k = 0; k < 8; ++k) {
        p = Turned(turn, x, y0 + slope * x);
        if (int(std::floor(p.first)) == c)
            break;
        x += c + 0.5 - p.first;
    }
    return p.second;
}

} // namespace

TEST(StaveLines, TheLinesOfAPageTurnedLevelLieWhereTheTurnPutThem)
{
    // Two staves of lines three rows thick falling 1.1 degrees, drawn from
    // straight lines. The turn lifts every column by whole rows, so a
    // turned line steps a row up or down every 50 or so columns, and the
    // line was already a staircase of rows before: the mean of the runs
    // around a breakpoint lay across such steps, and lines came out a row
    // off the turned page's ink (1.1 to 1.5 px from where the turn put them
    // on the pages of the suite).
    const int width = 2480, height = 1200;
    const double slope = std::tan(1.1 / 57.29577951308232);
    PageBitmapInfo info;
    ASSERT_TRUE(DescribePage(info, width, height));
    std::vector<uint8_t> bits(info.imageBytes, 0xFF);
    const double tops[2] = {300.3, 640.7};
    for (int x = 240; x < 2240; ++x)
        for (const double top : tops)
            for (int j = 0; j < 5; ++j) {
                const double middle = top + 21.6 * j + slope * (x + 0.5);
                for (int y = int(middle) - 3; y <= int(middle) + 3; ++y)
                    if (std::abs(y + 0.5 - middle) < 1.5)
                        bits[std::size_t(height - 1 - y) * info.bytesPerRow + std::size_t(x / 8)] &=
                            uint8_t(~(0x80 >> (x % 8)));
            }
    PageContext ctx;
    ASSERT_TRUE(ctx.SetPage(width, height, 0, 0, bits));
    ASSERT_EQ(ctx.FindStavesDeskewed(), PageContext::StaveResult::Found);
    ASSERT_NE(ctx.deskewDegrees, 0);
    ASSERT_EQ(ctx.staffTable->staffCount, 2);
    const ShearTurn turn(ctx.deskewDegrees, width, height);
    for (int i = 0; i < 2; ++i) {
        const StaffEntry& staff = ctx.staffTable->entries[i];
        for (int k = 0; k < staff.breakpointCount; ++k) {
            const StaveBreakpoint& bp = staff.breakpoints[k];
            ASSERT_EQ(bp.lineCount, 5);
            for (int j = 0; j < 5; ++j) {
                const double truth = TurnedLineY(turn, tops[i] + 21.6 * j, slope, bp.x);
                EXPECT_NEAR(bp.lineY[j] + 0.5, truth, 0.75) << "staff " << i << " bp " << k << " line " << j;
            }
        }
    }
}
