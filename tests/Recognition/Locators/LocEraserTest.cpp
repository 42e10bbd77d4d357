// The symbol eraser on a drawn page: protected stave lines, beams erased
// as bands, lines redrawn, pixels restored from a saved copy.
#include "Recognition/Locators/LocEraser.h"

#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// A page 300 x 200, one staff of 3-pixel lines 10 apart from row 100 over
// x 20..280 (breakpoints at both ends), thickness 10 so that its strips
// reach a pixel above and below each line's middle row.
struct EraserPage {
    EraserPage() : page(300, 200)
    {
        table.staffCount = 1;
        table.entries[0] = LevelStaffEntry(20, 280, 100, 10);
        table.entries[0].lineThickness = 10;
        for (int j = 0; j < 5; ++j)
            page.Fill(20, 100 + 10 * j, 280, 103 + 10 * j);
        page.Runs();
        eraser.Init(&page.info, &page.bits, table, 3);
    }
    int BlackIn(int left, int top, int right, int bottom) const
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += page.Get(x, y);
        return n;
    }

    TestPage page;
    StaffTable table;
    CLocEraser eraser{nullptr};
};

} // namespace

TEST(LocEraser, ProtectedLinesSurviveAnErasedSymbolAndAreRedrawnAfterward)
{
    EraserPage p;
    // 5 lines x 1 segment x 2^3 pieces.
    EXPECT_EQ(p.eraser.Strips().size(), 40u);
    p.page.Fill(100, 90, 110, 150); // a stem across the staff
    p.eraser.EraseRect({95, 85, 115, 155});
    // The stem is gone; the lines under it are whole.
    EXPECT_EQ(p.BlackIn(95, 85, 115, 155), 5 * 3 * 20);
    EXPECT_EQ(p.BlackIn(95, 104, 115, 110), 0);
    p.eraser.SetProtectionOff(true);
    p.eraser.EraseRect({95, 85, 115, 155});
    EXPECT_EQ(p.BlackIn(95, 85, 115, 155), 0);
    p.eraser.RedrawLines();
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ(p.BlackIn(20, 100 + 10 * j, 280, 103 + 10 * j), 3 * 260) << "line " << j;
    // Partly outside the page: only the part inside, and no fault.
    p.eraser.EraseRect({-50, -50, 30, 105});
    EXPECT_EQ(p.BlackIn(20, 100, 30, 103), 0);
    EXPECT_EQ(p.BlackIn(30, 100, 40, 103), 30);
    p.eraser.EraseRect({10, 10, 10, 50}); // no width: nothing
}

TEST(LocEraser, ABeamIsErasedBetweenItsEdges)
{
    EraserPage p;
    p.eraser.SetProtectionOff(true);
    p.page.Fill(90, 30, 150, 70);
    p.eraser.EraseBand(100, 50, 58, 140, 40, 48);
    // Row 45: from the top edge's crossing (column 120) to 140.
    EXPECT_EQ(p.BlackIn(100, 45, 120, 46), 20);
    EXPECT_EQ(p.BlackIn(120, 45, 140, 46), 0);
    EXPECT_EQ(p.BlackIn(140, 45, 150, 46), 10);
    // Row 53, below the top edge: from the left stem to the bottom edge's
    // crossing (column 120).
    EXPECT_EQ(p.BlackIn(100, 53, 120, 54), 0);
    EXPECT_EQ(p.BlackIn(120, 53, 140, 54), 20);
    // Outside the band's rows nothing changed.
    EXPECT_EQ(p.BlackIn(90, 30, 150, 40), 600);
    EXPECT_EQ(p.BlackIn(90, 58, 150, 70), 720);
}

TEST(LocEraser, ASavedCopyGivesPixelsBackAndSwapsWithThePage)
{
    EraserPage p;
    p.page.Fill(50, 20, 70, 40);
    const std::vector<uint8_t> saved = p.eraser.CopyImage();
    p.eraser.EraseRect({50, 20, 70, 40});
    EXPECT_EQ(p.BlackIn(50, 20, 70, 40), 0);
    p.eraser.RestoreRect({50, 20, 60, 40}, saved);
    EXPECT_EQ(p.BlackIn(50, 20, 70, 40), 200);
    std::vector<uint8_t> erased = p.eraser.SwapImage(saved);
    EXPECT_EQ(p.BlackIn(50, 20, 70, 40), 400);
    p.eraser.SwapImage(std::move(erased));
    EXPECT_EQ(p.BlackIn(50, 20, 70, 40), 200);
    // A staff of one breakpoint has no segment to protect.
    StaffTable one;
    one.staffCount = 1;
    one.entries[0] = LevelStaffEntry(20, 280, 100, 10);
    one.entries[0].breakpointCount = 1;
    CLocEraser eraser(nullptr);
    eraser.Init(&p.page.info, &p.page.bits, one, 3);
    EXPECT_TRUE(eraser.Strips().empty());
    eraser.Clear();
    EXPECT_FALSE(eraser.IsInitialised());
    // The run image follows the erased page once rebuilt.
    CLocEraser withRuns(p.page.runs.get());
    withRuns.Init(&p.page.info, &p.page.bits, p.table, 1);
    withRuns.SetProtectionOff(true);
    withRuns.EraseRect({0, 0, 300, 200});
    EXPECT_EQ(CRunImage::CountBlackInSpan(p.page.runs->RowRecord(101), 0, 300), 260);
    EXPECT_TRUE(withRuns.RebuildRunImage());
    EXPECT_EQ(CRunImage::CountBlackInSpan(p.page.runs->RowRecord(101), 0, 300), 0);
}

} // namespace qv::test
