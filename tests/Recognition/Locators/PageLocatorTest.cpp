// The page locator: staff workspaces created on demand, the page geometry
// the locators share, the nearest staff, and emptying after a page.
#include "Recognition/Locators/LocStave.h"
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
