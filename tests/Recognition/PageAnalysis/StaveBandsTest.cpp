#include "Recognition/PageAnalysis/StaveBands.h"

#include "TestPage.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::test {
namespace {

struct Rows {
    int top, bottom;
    bool operator==(const Rows&) const = default;
};

void PrintTo(const Rows& r, std::ostream* os)
{
    *os << "[" << r.top << ", " << r.bottom << ")";
}

Rows RowsOf(const ShortRect& r)
{
    return {r.top, r.bottom};
}

// Cells 1 on at the given columns, 4 wide.
StaveBarlineList Barlines(const std::vector<int>& columns)
{
    StaveBarlineList list{};
    list.cells[0].left = int16_t(columns.size() + 1);
    for (std::size_t i = 0; i < columns.size(); ++i)
        list.cells[i + 1] = BarlineCell{int16_t(columns[i]), 201, int16_t(columns[i] + 4), 281, 1};
    return list;
}

} // namespace

// A staff of lines at rows 201 to 281 (space 20): its middle row 241, its
// height 80.
TEST(StaveBands, TheBandsOfAStaffAndOfAMeasureStayClearOfTheirNeighboursAndThePage)
{
    const StaffEntry staff = LevelStaffEntry(100, 1900, 200, 20);
    const StaffEntry above = LevelStaffEntry(100, 1900, 20, 20);  // bottom line 101
    const StaffEntry below = LevelStaffEntry(100, 1900, 400, 20); // top line 401
    struct Case {
        const char* what;
        const StaffEntry* previous;
        const StaffEntry* next;
        int pageHeight;
        Rows upper, middle, lower;
    } cases[] = {
        // Alone: up to two heights and a half beyond the middle, the band
        // below cut at the page's bottom.
        {"alone", nullptr, nullptr, 400, {41, 201}, {161, 321}, {281, 400}},
        // The band above starts a quarter height below the staff above, the
        // band below ends a quarter height above the staff below.
        {"between two staves", &above, &below, 1000, {121, 201}, {161, 321}, {281, 381}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StaveBands whole{}, measure{};
        EXPECT_EQ(StaffBands(staff, c.previous, c.next, c.pageHeight, whole), 1);
        EXPECT_EQ(RowsOf(whole.upper), c.upper);
        EXPECT_EQ(RowsOf(whole.middle), c.middle);
        EXPECT_EQ(RowsOf(whole.lower), c.lower);
        EXPECT_EQ(whole.middle.left, 100);
        EXPECT_EQ(whole.middle.right, 1900);
        EXPECT_EQ(MeasureBands(1, staff, c.previous, c.next, Barlines({700}), 4, c.pageHeight, measure), 1);
        EXPECT_EQ(RowsOf(measure.upper), c.upper);
        EXPECT_EQ(RowsOf(measure.middle), c.middle);
        EXPECT_EQ(RowsOf(measure.lower), c.lower);
    }
    // A staff at the page's top: the band above starts at row 0.
    StaveBands top{};
    StaffBands(LevelStaffEntry(100, 1900, 40, 20), nullptr, nullptr, 400, top);
    EXPECT_EQ(RowsOf(top.upper), (Rows{0, 41}));
}

TEST(StaveBands, AMeasureRunsBetweenItsBarlinesAndNoneFollowsABarlineAtTheStaffsEnd)
{
    const StaffEntry staff = LevelStaffEntry(100, 1900, 200, 20);
    const StaveBarlineList barlines = Barlines({700, 1300, 1885});
    struct Case {
        int n;
        int startRight;
        int result, left, right;
    } cases[] = {
        {1, 0, 1, 104, 696},    // from the staff's start to the first barline
        {2, 0, 1, 708, 1296},   // a unit past the barline before it
        {2, 900, 1, 904, 1296}, // and past what the caller marked
        {3, 0, 1, 1308, 1881},
        {4, 0, 0, -1, -1}, // the barline before it 11 columns from the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        StaveBands bands{};
        bands.start.right = int16_t(c.startRight);
        bands.middle.left = bands.middle.right = -1;
        EXPECT_EQ(MeasureBands(c.n, staff, nullptr, nullptr, barlines, 4, 1000, bands), c.result);
        EXPECT_EQ(bands.middle.left, c.left);
        EXPECT_EQ(bands.middle.right, c.right);
    }
    // A staff of one line counts a space more above and below it.
    StaffEntry one = LevelStaffEntry(100, 1900, 240, 20);
    for (StaveBreakpoint& b : one.breakpoints) {
        b.lineCount = 1;
        b.pageSpacing = 20;
    }
    StaveBands bands{};
    EXPECT_EQ(MeasureBands(1, one, nullptr, nullptr, Barlines({}), 4, 1000, bands), 1);
    EXPECT_EQ(RowsOf(bands.middle), (Rows{201, 281}));
    EXPECT_EQ(RowsOf(bands.upper), (Rows{141, 221}));
    EXPECT_EQ(RowsOf(bands.lower), (Rows{261, 341}));
}

TEST(StaveBands, ASortedListTakesARectangleInItsPlaceUntilItIsFull)
{
    SortedRectList list;
    for (const ShortRect& r : {ShortRect{50, 10, 60, 20}, ShortRect{20, 30, 30, 40}, ShortRect{50, 5, 55, 9},
                               ShortRect{50, 10, 70, 25}, ShortRect{90, 0, 95, 5}})
        ASSERT_TRUE(list.InsertSorted(r));
    std::vector<std::pair<int, int>> order;
    for (int i = 0; i < list.Count(); ++i)
        order.emplace_back(list.At(i).left, list.At(i).top);
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{20, 30}, {50, 5}, {50, 10}, {50, 10}, {90, 0}}));
    // The one inserted last stands at the end: its entry starts at word 20.
    EXPECT_EQ(list.LastInserted(), 4 + 4 * 4);
    EXPECT_EQ(list.At(3).right, 70); // an equal one goes after the first
    SortedRectList full;
    while (full.Count() < (SortedRectList::kWords - SortedRectList::kFirst) / 4)
        ASSERT_TRUE(full.InsertSorted({int16_t(full.Count()), 0, 1, 1}));
    EXPECT_FALSE(full.InsertSorted({0, 0, 1, 1}));
    EXPECT_EQ(full.Count(), 749);
    EXPECT_EQ(full.At(0).left, 0);
    EXPECT_EQ(full.At(748).left, 748);
}

TEST(StaveBands, ABoxSnapsToThePaperRowsAboutItsInk)
{
    // Ink in rows 100 to 139 of columns 10 to 50.
    TestPage page(200, 300);
    page.Fill(10, 100, 50, 140);
    const CRunImage& runs = page.Runs();
    // A box reaching past the ink: its top goes to the ink's first row, its
    // bottom to the first paper row below.
    ShortRect loose{10, 95, 50, 145};
    SnapToProfileMinima(runs, loose);
    EXPECT_EQ(RowsOf(loose), (Rows{100, 140}));
    // Inside even ink there is no paler row: the top moves one row down,
    // the bottom stays.
    ShortRect inside{10, 110, 50, 130};
    SnapToProfileMinima(runs, inside);
    EXPECT_EQ(RowsOf(inside), (Rows{111, 130}));
}

} // namespace qv::test
