// The page locator: staff workspaces created on demand, the page geometry
// the locators share, the nearest staff, and emptying after a page.
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <memory>

namespace qv::test {
namespace {

struct Page {
    explicit Page(int width = 100, int height = 100) : bits(width, height)
    {
        bits.Runs();
        pTable = &table;
        locator = std::make_unique<CPageLocator>(bits.runs.get(), &pTable);
    }
    // Staves whose top lines lie at the given ys, 10 apart, set up as the
    // passes set them up.
    void AddStaves(std::initializer_list<int> tops)
    {
        for (const int top : tops) {
            const int i = table.staffCount++;
            table.entries[i] = LevelStaffEntry(0, bits.info.width, top, 10);
            SetUpStaveParams(locator->ObtainStave(i)->Params(), &table.entries[i], &bits.info, 11, 12, 0);
        }
    }

    TestPage bits;
    StaffTable table;
    StaffTable* pTable = nullptr;
    std::unique_ptr<CPageLocator> locator;
};

} // namespace

TEST(PageLocator, StaffWorkspacesAreMadeOnDemandWithinSixtyFourSlots)
{
    Page page;
    CPageLocator& loc = *page.locator;
    try {
        loc.GetStave(64);
        FAIL() << "no exception";
    } catch (const CLocExc_BadNumStave& e) {
        EXPECT_EQ(std::string(e.GetText()), "CLocExc_BadNumStave(64)");
    }
    EXPECT_THROW(loc.ObtainStave(-1), CLocExc_BadNumStave);
    // Not a CLocExc: the per-item handlers let it pass.
    EXPECT_FALSE((std::is_base_of_v<CLocExc, CLocExc_BadNumStave>));

    loc.ObtainStave(0);
    loc.ObtainStave(1);
    loc.ObtainStave(3);
    EXPECT_EQ(loc.StaveCount(), 2);
    EXPECT_EQ(loc.GetStave(5), nullptr);
    EXPECT_EQ(loc.ObtainStave(3)->StaffIndex(), 3);
    EXPECT_THROW(loc.StemOfStave(2, 0), CLocExc_BadNumStave);
    EXPECT_THROW(loc.StemOfStave(0, 256), CLocExc_BadNumStem);

    loc.StaveBeamDefaults(1) = {3, 4};
    loc.Clefs().AddValueItem(0, {1, 1, 5, 5}, 1);
    loc.ChordDiagrams().AddValueItem(-1, {1, 1, 5, 5}, 0);
    loc.ClearPage();
    EXPECT_EQ(loc.StaveCount(), 0);
    EXPECT_EQ(loc.GetStave(3), nullptr);
    EXPECT_EQ(loc.StaveBeamDefaults(1), (std::array<int32_t, 2>{1, 1}));
    EXPECT_EQ(loc.Clefs().GetCount(), 0);
    EXPECT_EQ(loc.ChordDiagrams().GetCount(), 0);
}

TEST(PageLocator, ClearingThePageClearsItsThinStems)
{
    // A 200 dpi page of thin stems sets the flag; left set, it sent the
    // next page of the same worker looking off its stems for heads, so a
    // page came out differently with one worker than with eight.
    Page page;
    CPageLocator& loc = *page.locator;
    page.AddStaves({20});
    CLocStave& stave = *loc.ObtainStave(0);
    CLocStem stem(&loc);
    stem.StemRect = stem.Bounds = {50, 20, 52, 60};
    stave.InsertStemAt(0, stem);
    loc.MarkThinStemPage();
    ASSERT_TRUE(loc.ThinStemPage());
    loc.ClearPage();
    EXPECT_FALSE(loc.ThinStemPage());
}

TEST(PageLocator, LineInkIsTheMedianWindowOverTheLinesAndNothingWhenNoWindowFits)
{
    // Windows a space (10) wide and (2 * 10 + 3) / 6 = 3 rows high over
    // each line, every space along the staff.
    struct Case {
        const char* what;
        int left, right, top, lineRows;
        int ink;
    };
    const Case cases[] = {
        {"3-row lines", 0, 200, 20, 3, 30},
        {"1-row lines", 0, 200, 20, 1, 10},
        {"shorter than two spaces: one window a line", 0, 15, 20, 3, 30},
        {"shorter than a space: no window", 0, 9, 20, 3, 0},
        {"the lines at and below the page's foot: no window", 0, 200, 98, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestPage bits(200, 100);
        for (int j = 0; j < 5; ++j)
            bits.Fill(c.left, c.top + 10 * j + (3 - c.lineRows) / 2, c.right,
                      c.top + 10 * j + (3 - c.lineRows) / 2 + c.lineRows);
        StaffTable* pTable = nullptr;
        const CPageLocator locator(&bits.Runs(), &pTable);
        const StaffEntry entry = LevelStaffEntry(c.left, c.right, c.top, 10);
        int16_t profile[64] = {};
        EXPECT_EQ(locator.MeasureLineInk(0, entry, profile), c.ink);
    }
}

TEST(PageLocator, GeometryClipsOrEmptiesAndNeverThrows)
{
    Page page;
    const CPageLocator& loc = *page.locator;
    struct Case {
        SizeRect in, out;
    };
    const Case cases[] = {
        {{-10, 5, 20, 20}, {0, 5, 20, 20}},  // moving x does not shorten the width
        {{95, 5, 20, 20}, {95, 5, 5, 20}},
        {{100, 5, 20, 20}, {0, 0, 0, 0}},
        {{5, 90, 10, 30}, {5, 90, 10, 10}},
        {{5, 5, 0, 10}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SizeRect r = c.in;
        loc.ClipToPage(r);
        EXPECT_EQ(r.x, c.out.x);
        EXPECT_EQ(r.y, c.out.y);
        EXPECT_EQ(r.width, c.out.width);
        EXPECT_EQ(r.height, c.out.height);
    }
    IntRect r{-5, 90, 120, 130};
    loc.ClipRectToPage(r);
    EXPECT_EQ(r, (IntRect{0, 90, 100, 100}));
    r = {100, 10, 120, 20};
    loc.ClipRectToPage(r);
    EXPECT_TRUE(r.IsEmpty());

    EXPECT_TRUE(loc.RectInPage({90, 0, 10, 10}));   // last column 99
    EXPECT_FALSE(loc.RectInPage({91, 0, 10, 10}));  // last column 100
    EXPECT_FALSE(loc.RectInPage({0, 0, 0, 10}));

    EXPECT_TRUE(CPageLocator::RectsOverlapHalf({0, 0, 10, 10}, {5, 0, 15, 10}));   // 500 per mille
    EXPECT_FALSE(CPageLocator::RectsOverlapHalf({0, 0, 10, 10}, {6, 0, 16, 10}));  // 400
}

TEST(PageLocator, NearestStaveAndTheMiddleBetweenStaves)
{
    Page page(100, 400);
    CPageLocator& loc = *page.locator;
    EXPECT_EQ(loc.NearestStave({0, 0, 10, 10}), nullptr);
    // Staff centres at 121 and 221 (top line 101 and 201, height 40).
    page.AddStaves({100, 200});
    int index = -1;
    EXPECT_EQ(loc.NearestStave({0, 110, 10, 120}, &index), loc.GetStave(0));
    EXPECT_EQ(index, 0);
    // Exactly between the centres: the lower staff.
    EXPECT_EQ(loc.NearestStave({0, 170, 10, 172}, &index), loc.GetStave(1));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(loc.NearestStave({0, 168, 10, 170}, &index), loc.GetStave(0));

    // Bottom line of staff 0 at 141, top line of staff 1 at 201.
    EXPECT_EQ(loc.MidYBelowStave(0, 50), 171);
    EXPECT_EQ(loc.MidYBelowStave(1, 50), 399);
    EXPECT_THROW(loc.MidYBelowStave(63, 50), CLocExc_BadNumStave);

    int32_t found[64];
    EXPECT_EQ(loc.StavesOverlapping({10, 135, 5, 80}, found), 2);
    EXPECT_EQ(loc.StavesOverlapping({10, 150, 5, 40}, found), 0);
}

TEST(PageLocator, ChordDiagramsWithinFourPixelsAreOne)
{
    Page page;
    CPageLocator& loc = *page.locator;
    loc.AddChordDiagram(-1, {10, 10, 40, 40});
    EXPECT_EQ(loc.ChordDiagrams().GetAt(0).rect, (IntRect{10, 10, 43, 43}));
    loc.AddChordDiagram(-1, {14, 14, 47, 47});
    EXPECT_EQ(loc.ChordDiagrams().GetCount(), 1);
    loc.AddChordDiagram(-1, {15, 10, 43, 43});
    EXPECT_EQ(loc.ChordDiagrams().GetCount(), 2);

    // The first diagram is {10, 10, 43, 43}: 33 high, so its box reaches 5
    // rows higher for the question; a hit hands back the box as added.
    Page other;
    CPageLocator& one = *other.locator;
    one.AddChordDiagram(-1, {10, 10, 40, 40});
    const struct {
        IntRect r;
        bool hits;
    } cases[] = {
        {{20, 0, 30, 5}, true},    // reaches the raised top edge
        {{20, 0, 30, 4}, false},   // one row above it
        {{43, 20, 50, 30}, true},  // shares the right edge
        {{44, 20, 50, 30}, false}, // one column right of it
        {{0, 43, 10, 50}, true},   // touches the bottom-left corner
    };
    for (const auto& c : cases) {
        IntRect r = c.r;
        EXPECT_EQ(one.HitsChordDiagram(r), c.hits) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        EXPECT_EQ(r, c.hits ? (IntRect{10, 10, 43, 43}) : c.r);
    }
}

} // namespace qv::test

namespace qv::test {
namespace {

// A page with a staff of space 20 from row 300 and, above it, lines 2 px
// thick from x 100 to 500 at the given rows (an ossia when they are five,
// evenly spaced); the staff table holds the staff at index 1 after
// tableStaves - 2 filler staves and one staff above it.
struct OssiaPage {
    OssiaPage(std::initializer_list<int> lineRows, int tableStaves = 2) : page(800, 500)
    {
        for (const int y : lineRows)
            page.bits.Fill(100, y, 500, y + 2);
        page.bits.Runs();
        page.locator = std::make_unique<CPageLocator>(page.bits.runs.get(), &page.pTable);
        page.table.staffCount = tableStaves;
        page.table.entries[0] = LevelStaffEntry(0, 800, 20, 20);
        for (int i = 1; i < tableStaves; ++i)
            page.table.entries[i] = LevelStaffEntry(0, 800, 300, 20);
    }
    bool Find(IntRect& region, int* pRight) { return page.locator->FindOssiaStaff(1, region, pRight); }

    Page page;
};

} // namespace

TEST(PageLocator, AnOssiaIsFiveEvenlySpacedDarkRowsAndIsInsertedAboveItsStaff)
{
    struct Case {
        const char* name;
        std::initializer_list<int> rows;
        int regionRight;
        bool found;
    } cases[] = {
        {"five lines 12 apart", {150, 162, 174, 186, 198}, 480, true},
        {"10 then 12: within a fifth", {150, 160, 172, 184, 196}, 480, true},
        {"10 then 13: not", {150, 160, 173, 186, 199}, 480, false},
        {"four lines", {150, 162, 174, 186}, 480, false},
        // 0.7 of 140 columns is 98, under five staff spaces.
        {"a region narrower than 5 spaces / 0.7", {150, 162, 174, 186, 198}, 260, false},
        // Two dark rows a quarter space apart or closer are one line.
        {"a line drawn twice", {150, 153, 162, 174, 186, 198}, 480, true},
    };
    for (const Case& c : cases) {
        OssiaPage ossia(c.rows);
        // The found staff's edges are widened from the region's to its ink.
        IntRect region{120, 120, c.regionRight, 280};
        int right = -1;
        EXPECT_EQ(ossia.Find(region, &right), c.found) << c.name;
        const StaffTable& table = ossia.page.table;
        if (!c.found) {
            EXPECT_EQ(table.staffCount, 2) << c.name;
            EXPECT_EQ(region.bottom, 260) << c.name; // raised by the staff's space
            continue;
        }
        ASSERT_EQ(table.staffCount, 3) << c.name;
        const StaffEntry& entry = table.entries[1];
        EXPECT_EQ(entry.ossiaMark, 1) << c.name;
        EXPECT_EQ(entry.breakpointCount, 2) << c.name;
        EXPECT_EQ(entry.left, 100) << c.name;
        EXPECT_EQ(entry.right, 499) << c.name;
        EXPECT_EQ(right, 499) << c.name;
        EXPECT_EQ(entry.breakpoints[1].x, 499) << c.name;
        EXPECT_EQ(entry.breakpoints[0].lineY[0], 150) << c.name;
        EXPECT_EQ(entry.breakpoints[1].lineY[4], *(c.rows.end() - 1)) << c.name;
        EXPECT_EQ(entry.lineSpacing, 12) << c.name;
        EXPECT_EQ(table.entries[2].breakpoints[0].lineY[0], 301) << c.name; // the searched staff moved down
    }
}

TEST(PageLocator, AnOssiaJoinsTheSystemOfItsStaffAndAFullTableTakesNone)
{
    for (const bool joinedAbove : {false, true}) {
        OssiaPage ossia({150, 162, 174, 186, 198});
        if (joinedAbove)
            ossia.page.table.entries[1].systemFlags = kSystemJoinsAbove;
        IntRect region{120, 120, 480, 280};
        int right = -1;
        ASSERT_TRUE(ossia.Find(region, &right));
        EXPECT_EQ(ossia.page.table.entries[1].systemFlags,
                  kSystemJoinsBelow | (joinedAbove ? kSystemJoinsAbove : 0));
        EXPECT_EQ(ossia.page.table.entries[2].systemFlags & kSystemJoinsAbove, kSystemJoinsAbove);
    }
    // 36 staves: an insertion would write past the table.
    OssiaPage full({150, 162, 174, 186, 198}, kMaxStaves);
    IntRect region{120, 120, 480, 280};
    int right = -1;
    EXPECT_FALSE(full.Find(region, &right));
    EXPECT_EQ(full.page.table.staffCount, kMaxStaves);
    EXPECT_EQ(right, -1);
    EXPECT_EQ(full.page.table.entries[1].ossiaMark, 0);
}

} // namespace qv::test
