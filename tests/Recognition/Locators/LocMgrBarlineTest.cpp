// The barline manager on a page of one two-staff system (space 10: the upper
// staff's lines at rows 100 to 140, the lower one's at 250 to 290, from x 0
// to 600): which groups of candidate strokes become a barline of the system,
// and what its items make of the page score.
#include "Shell/Quavermill4Doc.h"
#include "Recognition/Locators/AreaMask.h"
#include "Recognition/Locators/LocMgrBarline.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/StaveParams.h"
#include "Recognition/PageAnalysis/TestPage.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/Score.h"
#include "Score/System.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qv::test {
namespace {

struct TwoStaffSystem {
    TwoStaffSystem() : bits(600, 400), table(std::make_unique<StaffTable>()) {}
    // The locator over the page as drawn so far.
    CLocMgrBarline& Barlines()
    {
        bits.Runs();
        SetTwoStaffSystem(*table);
        pTable = table.get();
        locator = std::make_unique<CPageLocator>(bits.runs.get(), &pTable);
        for (int i = 0; i < 2; ++i)
            SetUpStaveParams(locator->ObtainStave(i)->Params(), &table->entries[i], &bits.info, 11, 12, 0);
        return locator->Barlines();
    }
    // The page score's columns once the manager has emitted into it.
    int EmittedColumns()
    {
        auto* pScore = new CScore;
        document.SetScore(pScore);
        CScoreBuilder builder(pScore);
        builder.StartPart();
        EXPECT_TRUE(builder.BeginPage(CString(), 1, 600, 400, 300));
        builder.BuildSystems(*table);
        locator->Barlines().EmitAll(builder, 0);
        int columns = 0;
        for (const CSystem* pColumn = builder.GetPageSystems().front(); pColumn != nullptr; pColumn = pColumn->GetNext())
            ++columns;
        return columns;
    }

    TestPage bits;
    std::unique_ptr<StaffTable> table;
    StaffTable* pTable = nullptr;
    std::unique_ptr<CPageLocator> locator;
    CQuavermill4Doc document;
};

// A stroke one column wide at x over rows top..bottom (bottom exclusive).
SizeRect Stroke(int x, int top, int bottom, int width = 1)
{
    return SizeRect{x, top, width, bottom - top};
}

} // namespace

TEST(LocMgrBarline, AGroupIsABarlineWhereItReachesThroughEveryStaffOfTheSystem)
{
    // The spans checked run a quarter space (3 rows) inside the outer lines:
    // rows 103 to 137 and 253 to 287.
    struct Case {
        const char* name;
        std::vector<SizeRect> strokes;
        int blackFrom = 0, blackTo = 0; // rows of column 301 drawn black
        bool barline;
        bool head = false; // a notehead drawn left of the upper stroke's top
    } cases[] = {
        {"a stroke between the staves alone", {Stroke(300, 160, 230)}, 0, 0, false},
        {"both staves covered, the upper one broken between its lines",
         {Stroke(300, 103, 115), Stroke(300, 125, 138), Stroke(300, 253, 288)}, 0, 0, true},
        {"the lower staff's line stops more than half its span short",
         {Stroke(300, 103, 138), Stroke(300, 253, 265)}, 0, 0, false},
        {"one staff of the two", {Stroke(300, 103, 138)}, 0, 0, false},
        {"3 rows short, a column beside it black there", {Stroke(300, 103, 138), Stroke(300, 253, 285)}, 285, 288, true},
        {"3 rows short, no column black there", {Stroke(300, 103, 138), Stroke(300, 253, 285)}, 285, 287, false},
        {"a gap at the top of the span reaching into it", {Stroke(300, 90, 100), Stroke(300, 110, 138), Stroke(300, 253, 288)},
         0, 0, false},
        {"a stem with its head at its top", {Stroke(300, 103, 138), Stroke(300, 253, 288)}, 0, 0, false, true},
        {"pieces 2 pixels apart are one group", {Stroke(300, 103, 138), Stroke(302, 253, 288)}, 0, 0, true},
        {"pieces 3 pixels apart are two", {Stroke(300, 103, 138), Stroke(303, 253, 288)}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoStaffSystem page;
        page.bits.Fill(301, c.blackFrom, 302, c.blackTo);
        if (c.head)
            page.bits.Fill(288, 102, 301, 110);
        CLocMgrBarline& barlines = page.Barlines();
        for (const SizeRect& r : c.strokes)
            barlines.AddCandidate(r);
        barlines.Finalize();
        ASSERT_EQ(barlines.Groups().size(), c.barline ? 1u : 0u);
        EXPECT_EQ(page.EmittedColumns(), c.barline ? 2 : 1);
        if (c.barline) {
            // One line from the upper staff's top line to the lower one's
            // bottom line, on the system's first staff.
            const CLocMgrBarline::BarlineGroup& g = barlines.Groups().front();
            EXPECT_EQ(g.count, 1);
            EXPECT_EQ(g.staff, 0);
            EXPECT_EQ(g.box.y, 100);
            EXPECT_EQ(g.box.y + g.box.height, 291);
        }
    }
}

TEST(LocMgrBarline, AGroupKeepsAHundredPiecesAndDropsTheRest)
{
    CLocMgrBarline::BarlineGroup group;
    for (int k = 0; k < CLocMgrBarline::kMaxGroupPieces; ++k)
        EXPECT_TRUE(group.Add(Stroke(300, 110 + k % 20, 111 + k % 20), 1));
    EXPECT_FALSE(group.Add(Stroke(300, 200, 400), 0));
    EXPECT_EQ(group.count, 100);
    EXPECT_EQ(group.staff, 1) << "a dropped piece leaves the group's staff";
    EXPECT_EQ(group.box.y + group.box.height, 130);

    // On the page: pieces past the hundredth of a column are lost, so a
    // barline whose lower staff comes after them is none.
    for (const int before : {99, 100}) {
        SCOPED_TRACE(before);
        TwoStaffSystem page;
        CLocMgrBarline& barlines = page.Barlines();
        for (int k = 0; k < before; ++k)
            barlines.AddCandidate(Stroke(300, 103, 138));
        barlines.AddCandidate(Stroke(300, 253, 288));
        barlines.Finalize();
        EXPECT_EQ(barlines.Groups().size(), before == 99 ? 1u : 0u);
    }
}

TEST(LocMgrBarline, ItemsThatOnlyReserveTheirAreaMakeNoMeasure)
{
    TwoStaffSystem page;
    CLocMgrBarline& barlines = page.Barlines();
    barlines.AddBarline(0, IntRect{300, 100, 303, 291}, true, 1);
    EXPECT_EQ(barlines.MaxOverlap(SizeRect{298, 150, 10, 10}), 30);
    AreaMask mask(600, 400);
    barlines.MarkAreas(mask);
    EXPECT_EQ(mask.CountSet(IntRect{290, 0, 310, 400}), 3 * 191);
    EXPECT_EQ(page.EmittedColumns(), 1);

    // The same item emitted splits the system there, with its kind.
    TwoStaffSystem emitted;
    emitted.Barlines().AddBarline(0, IntRect{300, 100, 303, 291}, false, 1);
    EXPECT_EQ(emitted.EmittedColumns(), 2);
}

TEST(LocMgrBarline, ItemsStayInOrderOfStaffAndLeftEdge)
{
    TwoStaffSystem page;
    CLocMgrBarline& barlines = page.Barlines();
    barlines.AddBarline(1, IntRect{50, 0, 51, 1}, true, 1);
    barlines.AddBarline(0, IntRect{200, 0, 201, 1}, true, 1);
    barlines.AddBarline(0, IntRect{100, 0, 101, 1}, true, 2);
    barlines.AddBarline(0, IntRect{100, 0, 101, 1}, true, 3);
    ASSERT_EQ(barlines.GetCount(), 4);
    const int staffLeftKind[4][3] = {{0, 100, 2}, {0, 100, 3}, {0, 200, 1}, {1, 50, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(barlines.ItemAt(i).staff, staffLeftKind[i][0]);
        EXPECT_EQ(barlines.ItemAt(i).rect.left, staffLeftKind[i][1]);
        EXPECT_EQ(barlines.ItemAt(i).kind, staffLeftKind[i][2]);
    }
}

} // namespace qv::test
