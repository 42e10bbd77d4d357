// The drawing context's desk of pages and staff entries, and the conversions
// between staff positions and device y.

#include "Score/ETextStyleMgr.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/StaffLine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qv {
namespace {

// Lengths are in units of 1/9144 inch: 8.5 * 9144 = 77724 and 11 * 9144 = 100584.
constexpr int kLetterWidth = 77724;  // 8.5 in
constexpr int kLetterHeight = 100584; // 11 in

// Owns a drawing context with the pages and staff lines laid on it. The context gets plain
// pointers, so the objects sit behind unique_ptr: growing either vector moves the owners and
// leaves the addresses intact. A page has to be added before a staff, as a staff line without a
// page is ignored.
struct Desk {
    CETextStyleMgr styles;
    // Takes the address of styles, so the order of these two members matters.
    CDrawContext dc{&styles};
    std::vector<std::unique_ptr<CScorePage>> pages;
    std::vector<std::unique_ptr<CStaffLine>> lines;

    const CScorePage* AddPage(int width = kLetterWidth, int height = kLetterHeight, bool endsRow = false)
    {
        pages.push_back(std::make_unique<CScorePage>(int(pages.size())));
        dc.AddPage(pages.back().get(), width, height, 1800, 1800, 1800, 1800, 0, 0, endsRow);
        return pages.back().get();
    }
    const CStaffLine* AddStaff(StaffLineGeometry g)
    {
        lines.push_back(std::make_unique<CStaffLine>());
        dc.AddStaffLine(lines.back().get(), g);
        return lines.back().get();
    }
};

StaffLineGeometry Staff(int number, int space, int gapAbove = 1000, int gapBelow = 1000)
{
    StaffLineGeometry g;
    g.staffNumber = number;
    g.space = space;
    g.gapAbove = gapAbove;
    g.gapBelow = gapBelow;
    return g;
}

TEST(DrawContextDesk, ArrangementModesPlacePagesOnTheDesk)
{
    struct Case {
        int mode;
        std::vector<bool> endsRow;
        std::vector<CPoint> origins;
    };
    // The expected origins start 3600 in from the desk's corner and step by page size plus this
    // gap. In a row the second page is at x = 3600 + 77724 + 1371 = 82695; in a column it is at y
    // = 3600 + 100584 + 1371 = 105555.
    const int gap = 1371;
    const int w = kLetterWidth, h = kLetterHeight;
    const std::vector<Case> cases = {
        {ARRANGE_ROW, {false, false, false}, {{3600, 3600}, {3600 + w + gap, 3600}, {3600 + 2 * (w + gap), 3600}}},
        {ARRANGE_COLUMN, {false, false}, {{3600, 3600}, {3600, 3600 + h + gap}}},
        {ARRANGE_COLUMN_PARTS, {false, false}, {{3600, 3600}, {3600, 3600 + h + gap}}},
        // Facing pages: the first page ends its row, then two per row.
        {ARRANGE_FACING,
         {true, false, false, false},
         {{3600, 3600}, {3600, 3600 + h + gap}, {3600 + w + gap, 3600 + h + gap}, {3600, 3600 + 2 * (h + gap)}}},
        {ARRANGE_PRINT, {false, false, false}, {{0, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        Desk desk;
        desk.dc.Reset(c.mode);
        for (bool endsRow : c.endsRow)
            desk.AddPage(w, h, endsRow);
        ASSERT_EQ(desk.dc.GetPageCount(), int(c.origins.size())) << "mode " << c.mode;
        for (size_t i = 0; i < c.origins.size(); ++i) {
            EXPECT_EQ(desk.dc.GetPageOrigin(int(i)).x, c.origins[i].x) << "mode " << c.mode << " page " << i;
            EXPECT_EQ(desk.dc.GetPageOrigin(int(i)).y, c.origins[i].y) << "mode " << c.mode << " page " << i;
        }
        if (c.mode == ARRANGE_PRINT) {
            // Printing puts each page at the origin, so the extent is one page however many are
            // added.
            EXPECT_EQ(desk.dc.GetExtentWidth(), w);
            EXPECT_EQ(desk.dc.GetExtentHeight(), h);
        }
    }
}

TEST(DrawContextDesk, ColumnModeStacksPagesOfDifferentHeightsWithoutOverlap)
{
    Desk desk;
    desk.dc.Reset(ARRANGE_COLUMN);
    desk.AddPage(kLetterWidth, 50000);
    desk.AddPage(kLetterWidth, 90000);
    desk.AddPage(kLetterWidth, 20000);
    EXPECT_EQ(desk.dc.GetPageOrigin(1).y, 3600 + 50000 + 1371);
    // Each origin adds the heights of the pages before it: 54971, then 146342. Using page 2's own
    // height twice would give 3600 + 2 * (20000 + 1371) = 46342, which lies on page 0.
    EXPECT_EQ(desk.dc.GetPageOrigin(2).y, 3600 + 50000 + 1371 + 90000 + 1371);
    // The extent ends at the last page's bottom edge, with no gap after it.
    EXPECT_EQ(desk.dc.GetExtentHeight(), 3600 + 50000 + 1371 + 90000 + 1371 + 20000);
}

TEST(DrawContextDesk, PageLookupsAndBadIndices)
{
    Desk desk;
    desk.dc.Reset(ARRANGE_ROW);
    desk.AddPage();
    desk.AddPage();
    desk.dc.SetScale(100.0);

    EXPECT_EQ(desk.dc.FindPage(CPoint(3600, 3600)), 0);
    EXPECT_EQ(desk.dc.FindPage(CPoint(3600 + kLetterWidth - 1, 3600 + kLetterHeight - 1)), 0);
    EXPECT_EQ(desk.dc.FindPage(CPoint(3600 + kLetterWidth, 3600)), -1) << "right edge is outside";
    EXPECT_EQ(desk.dc.FindPage(CPoint(3600 + kLetterWidth + 1371, 3600)), 1);
    EXPECT_EQ(desk.dc.FindPage(CPoint(0, 0)), -1) << "the desk margin is on no page";

    const CRect page = desk.dc.GetPageRect(0);
    EXPECT_EQ(page, CRect(3600, 3600, 3600 + kLetterWidth, 3600 + kLetterHeight));
    const CRect shadow = desk.dc.GetPageRectWithShadow(0);
    EXPECT_EQ(shadow.right - page.right, 458);
    EXPECT_EQ(shadow.bottom - page.bottom, 458);

    // Index 2 is one past the last of the two pages. A bad index gives an empty rectangle or the
    // point (0, 0).
    for (int bad : {-1, 2, 1000}) {
        EXPECT_TRUE(desk.dc.GetPageRect(bad).IsRectNull()) << bad;
        EXPECT_TRUE(desk.dc.GetPageRectWithShadow(bad).IsRectNull()) << bad;
        EXPECT_EQ(desk.dc.GetPageOriginPixels(bad), CPoint(0, 0)) << bad;
    }

    Desk empty;
    EXPECT_EQ(empty.dc.FindPage(CPoint(0, 0)), -1);
    EXPECT_TRUE(empty.dc.GetPageRect(0).IsRectNull());
}

TEST(DrawContextDesk, StaffEntriesInPixelsAndTextStaffSpace)
{
    Desk desk;
    // A tenth of full size: 100 units become 10 pixels. It is set before the staves go on because
    // the tops and spaces of their entries are in pixels.
    desk.dc.SetScale(10.0);
    desk.dc.Reset(ARRANGE_ROW);
    desk.AddPage();
    desk.AddStaff(Staff(0, 100));   // 10 px
    desk.AddStaff(Staff(1, 100));   // 10 px
    desk.AddStaff(Staff(2, 120));   // 12 px
    desk.AddStaff(Staff(3, 140));   // 14 px
    desk.AddStaff(Staff(4, 25));    // 2.5 px: stored as 2
    const DrawPageEntry* page = desk.dc.GetPageEntry(0);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->staffEntries.size(), 5u);
    // Page top 3600 + top margin 1800 + gap 1000, at a tenth.
    EXPECT_EQ(page->staffEntries[0].top, 640);
    // The next staff starts below the four spaces of the first and both gaps.
    EXPECT_EQ(page->staffEntries[1].top, (6400 + 400 + 2000) / 10);
    EXPECT_EQ(page->staffEntries[4].space, 2);
    // Unlike top and space, left stays in unscaled units: 5400, not 540.
    EXPECT_EQ(page->staffEntries[0].left, 3600 + 1800);

    // Left out: the smallest (2) and the largest (14).
    desk.dc.ComputeTextStaffSpace();
    // The 2 and the 14 drop out and the rest average 32 / 3, cut to 10, so one tiny or huge staff
    // does not sway the result.
    EXPECT_EQ(desk.dc.GetTextStaffSpace(), (10 + 10 + 12) / 3);

    Desk two;
    two.dc.SetScale(10.0);
    two.dc.Reset(ARRANGE_ROW);
    two.AddPage();
    two.AddStaff(Staff(0, 100));
    two.AddStaff(Staff(1, 140));
    two.dc.ComputeTextStaffSpace();
    EXPECT_EQ(two.dc.GetTextStaffSpace(), 10) << "nothing between the extremes: the smallest";
}

// A grand staff: two staves of one part, 20-pixel spaces at scale 100.
struct GrandStaff : Desk {
    const CStaffLine* upper;
    const CStaffLine* lower;
    // Print mode puts the page at (0, 0), so the upper staff's top line is at 1800 + 100 = 1900
    // and its bottom line at 1980; the two gaps of 100 then put the lower staff's top line at
    // 2180. A position, half a space, is 10 pixels.
    GrandStaff()
    {
        dc.Reset(ARRANGE_PRINT);
        AddPage();
        StaffLineGeometry first = Staff(0, 20, 100, 100);
        first.isFirst = true;
        StaffLineGeometry second = Staff(1, 20, 100, 100);
        second.isLast = true;
        upper = AddStaff(first);
        lower = AddStaff(second);
    }
    const DrawStaffEntry& Entry(int i) const { return dc.GetPageEntry(0)->staffEntries[size_t(i)]; }
};

TEST(DrawContextPositions, PositionAndYConvertBothWays)
{
    GrandStaff g;
    g.dc.SetCurrentStaffLine(g.upper);
    const DrawStaffEntry& top = g.Entry(0);
    // Positions count half spaces upwards: 0x8000 is the bottom line, 0x8004 the middle and 0x8008
    // the top. The 0x80000 bit selects the current staff.
    EXPECT_EQ(g.dc.PositionToY(0x88008), top.top);
    EXPECT_EQ(g.dc.PositionToY(0x88004), top.top + 40);
    EXPECT_EQ(g.dc.PositionToY(0x88000), top.top + 80);

    // 0.3 half spaces (3 pixels) above and below the top line.
    EXPECT_EQ(g.dc.YToPosition(top.top - 3, false, 0), 0x8009 | 0x80000);
    // The two sides differ: three pixels above the line already count as the next position, three
    // below still as the line itself.
    EXPECT_EQ(g.dc.YToPosition(top.top + 3, false, 0), 0x8008 | 0x80000);
    EXPECT_EQ(g.dc.YToPosition(top.top + 40, false, 0), 0x8004 | 0x80000);
    for (int position = 0x7FF0; position <= 0x8010; ++position)
        EXPECT_EQ(g.dc.YToPosition(g.dc.PositionToY(position | 0x80000), false, 0), position | 0x80000);

    // Line positions only: even distances from the top line, above and below.
    EXPECT_EQ(g.dc.YToLinePosition(top.top - 3), 0x8008 | 0x80000);
    // Lines are two positions, 20 pixels, apart; 12 pixels is past the halfway mark, so the next
    // line is taken.
    EXPECT_EQ(g.dc.YToLinePosition(top.top - 12), 0x800A | 0x80000);
    EXPECT_EQ(g.dc.YToLinePosition(top.top + 12), 0x8006 | 0x80000);

    // The selector picks the staff below; past the last staff its gap is added once.
    EXPECT_EQ(g.dc.PositionToY(0x18008), g.Entry(1).top);
    g.dc.SetCurrentStaffLine(g.lower);
    // There is no staff below the lower one, so the selector stays on it and y moves by its gap:
    // 2180 + 100 = 2280.
    EXPECT_EQ(g.dc.PositionToY(0x18008), g.Entry(1).top + g.Entry(1).gapBelow);
}

TEST(DrawContextPositions, FinePositionsAgreeWithPositions)
{
    GrandStaff g;
    g.dc.SetCurrentStaffLine(g.upper);
    const DrawStaffEntry& top = g.Entry(0);
    EXPECT_EQ(g.dc.FinePositionToY(0x8800400), top.top + 40);
    // A fine position is the coarse one shifted left by eight bits, and the low byte is a
    // fraction: 255 / 256 of 10 pixels is 9.96, which rounds to 10.
    EXPECT_EQ(g.dc.FinePositionToY(0x8800400 | 255), top.top + 40 - 10);
    EXPECT_DOUBLE_EQ(g.dc.FinePositionToYExact(0x8800400), top.top + 40.0);
    // A selector clamped at the first staff moves the fine y by the gap once,
    // as it does the coarse y.
    const int above = 0x20000000 | (0x8008 << 8);
    EXPECT_EQ(g.dc.FinePositionToY(above), g.dc.PositionToY(0x200000 | 0x8008));
    EXPECT_DOUBLE_EQ(g.dc.FinePositionToYExact(above), double(g.dc.PositionToY(0x200000 | 0x8008)));

    // y to fine position and back lands on the same pixel.
    for (int y = top.top - 30; y <= top.top + 110; y += 7) {
        const int fine = g.dc.YToFinePosition(y, false, 0);
        EXPECT_NEAR(g.dc.FinePositionToY(fine), y, 1) << y;
    }
}

TEST(DrawContextPositions, NeighbourStaffOfAGrandStaff)
{
    GrandStaff g;
    g.dc.SetCurrentStaffLine(g.lower);
    const DrawStaffEntry& upper = g.Entry(0);
    const DrawStaffEntry& lower = g.Entry(1);
    // Just above the upper staff's bottom line (0.6 half spaces).
    const int y = upper.top + 80 - 6;
    // The true lets a neighbouring staff claim the point, and 0x200000 then selects the staff
    // above; with false the same y is expressed on the current staff. The mask 0x2F0000 keeps the
    // selector and drops the position.
    EXPECT_EQ(g.dc.YToPosition(y, true, 0), 0x8001 | 0x200000);
    EXPECT_EQ(g.dc.YToPosition(y, false, 0) & 0x2F0000, 0x80000);
    // In the gap, the lower staff keeps the point unless the upper one is preferred.
    const int gapY = lower.top - 30;
    EXPECT_EQ(g.dc.YToPosition(gapY, true, 0) & 0x2F0000, 0x80000);
    // The point is 30 pixels above the lower staff and 170 below the upper, yet the preferred
    // selector in the last argument wins over distance.
    EXPECT_EQ(g.dc.YToPosition(gapY, true, 0x200000) & 0x2F0000, 0x200000);

    g.dc.SetCurrentStaffLine(g.upper);
    EXPECT_EQ(g.dc.YToPosition(lower.top + 6, true, 0), 0x8007 | 0x10000);
}

// The height and label queries change the current staff as a side effect, so a conversion after
// them works from the staff asked about last.
TEST(DrawContextPositions, StaffLineQueriesMakeTheLineCurrent)
{
    GrandStaff g;
    g.dc.SetScale(100.0);
    EXPECT_EQ(g.dc.GetStaffLineHeight(g.upper), 80);
    EXPECT_EQ(g.dc.GetCurrentStaffLine(), g.upper);
    const CPoint label = g.dc.GetStaffLineLabelPoint(g.lower);
    EXPECT_EQ(g.dc.GetCurrentStaffLine(), g.lower);
    EXPECT_EQ(label, CPoint(10, g.Entry(1).top - g.Entry(1).gapAbove));
    CStaffLine stranger;
    g.dc.SetCurrentStaffLine(&stranger);
    EXPECT_EQ(g.dc.GetCurrentStaffLine(), g.lower) << "a line of no layout changes nothing";
}

TEST(DrawContextPositions, ConversionsWithoutLayoutAnswerZero)
{
    CETextStyleMgr styles;
    CDrawContext dc(&styles);
    EXPECT_EQ(dc.PositionToY(0x88004), 0);
    EXPECT_EQ(dc.FinePositionToY(0x8800400), 0);
    // The current-staff selector over position 0, not a bare 0 as from the other conversions here.
    EXPECT_EQ(dc.YToPosition(50, true, 0), 0x80000);
    EXPECT_EQ(dc.YToPositionAt(50, 3, 7), 0);
    dc.AddStaffLine(nullptr, Staff(0, 20)); // no page yet: ignored
    EXPECT_EQ(dc.GetCurrentStaffEntry(), nullptr);
}

TEST(DrawContextPositions, TextLinesStepByTheLyricLineHeight)
{
    GrandStaff g;
    g.dc.SetCurrentStaffLine(g.upper);
    // Style 1 is 13 points: int(-13 * 127 * 100 * 0.75 / 100) = -1238 at scale 100.
    const int base = g.dc.GetTextLineY(0x8800000, 0, 0);
    EXPECT_EQ(base, g.Entry(0).top + 80);
    EXPECT_EQ(g.dc.GetTextLineY(0x8800000, 2, 0), base + 2 * 1238);
    // The last argument raises the line by eighths of its height: 1238 * 4 / 8 = 619, so the
    // result is base + 619.
    EXPECT_EQ(g.dc.GetTextLineY(0x8800000, 1, 4), base + 1238 - 1238 * 4 / 8);
}

} // namespace
} // namespace qv
