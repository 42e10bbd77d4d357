#include "Recognition/PageContext.h"
#include "TiffPage.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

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
