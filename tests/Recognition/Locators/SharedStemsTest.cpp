// Stems shared by the two staves of a system (space 10: the upper staff's
// lines at rows 100 to 140, the lower one's at 250 to 290, a gap of 110): which stems are
// copied into the neighbouring staff, which copy stays once both carry
// heads, and the heads the kept copy moves onto the other staff.
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/NeighbourGroups.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/Locators/SharedStems.h"
#include "Recognition/Locators/StemNotes.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/StaveParams.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qv::test {
namespace {

struct TwoStaffPage {
    TwoStaffPage() : bits(600, 400), table(std::make_unique<StaffTable>())
    {
        bits.Runs();
        SetTwoStaffSystem(*table);
        pTable = table.get();
        locator = std::make_unique<CPageLocator>(bits.runs.get(), &pTable);
        for (int i = 0; i < 2; ++i) {
            CLocStave* stave = locator->ObtainStave(i);
            SetUpStaveParams(stave->Params(), &table->entries[i], &bits.info, 11, 12, 0);
            stave->Params().workBuffers = buffers.table.data();
        }
    }
    CLocStave& Stave(int i) { return *locator->GetStave(i); }
    // A stem at x from top to bottom, with heads (their centre rows) left
    // of it; the positions only keep the heads' order.
    CLocStem Stem(int x, int top, int bottom, const std::vector<int>& heads = {}) const
    {
        CLocStem stem(locator.get());
        stem.StemRect = stem.Bounds = IntRect{x, top, x + 2, bottom};
        for (int y : heads)
            stem.AddNote(200 - y / 5, IntRect{x - 13, y - 5, x, y + 5});
        if (!heads.empty()) {
            SortNotes(stem);
            stem.UpdateNoteRects();
            stem.UpdateBounds(true);
        }
        return stem;
    }
    int StemsOn(int i) { return Stave(i).StemCount(); }

    TestPage bits;
    std::unique_ptr<StaffTable> table;
    StaffTable* pTable = nullptr;
    TestWorkBuffers buffers;
    std::unique_ptr<CPageLocator> locator;
};

} // namespace

TEST(SharedStems, AStemReachingFarEnoughIntoTheGapIsCopiedIntoTheNeighbouringStaff)
{
    struct Case {
        int staff, top, bottom;
        bool shared;
    } cases[] = {
        // Down from a head on the upper staff's bottom line: 35 % of the gap
        // is past the three tenths, 25 % is not.
        {0, 125, 179, true},
        {0, 125, 167, false},
        // Starting high above the bottom line, it is the upper staff's own.
        {0, 60, 179, false},
        // Up from the lower staff past the middle of the gap, its foot
        // within half a staff under that staff's top line; up to short of
        // the middle it stays.
        {1, 190, 265, true},
        {1, 200, 265, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "staff " << c.staff << ", stem " << c.top << "-" << c.bottom);
        TwoStaffPage page;
        page.Stave(c.staff).InsertStemAt(0, page.Stem(300, c.top, c.bottom));
        ShareStemsAcrossStaves(*page.locator);
        const int other = 1 - c.staff;
        ASSERT_EQ(page.StemsOn(other), c.shared ? 1 : 0);
        EXPECT_EQ(page.Stave(c.staff).GetStem(0).CrossStaffCandidate, c.shared ? 1 : 0);
        if (c.shared) {
            EXPECT_EQ(page.Stave(other).GetStem(0).StemRect, (IntRect{300, c.top, 302, c.bottom}));
            EXPECT_EQ(page.Stave(other).GetStem(0).CrossStaffCandidate, 1);
        }
    }
    // Staves of two systems share nothing.
    TwoStaffPage systems;
    systems.table->entries[0].systemFlags = systems.table->entries[1].systemFlags = 0;
    systems.Stave(0).InsertStemAt(0, systems.Stem(300, 125, 179));
    systems.Stave(1).InsertStemAt(0, systems.Stem(300, 190, 265));
    ShareStemsAcrossStaves(*systems.locator);
    EXPECT_EQ(systems.StemsOn(0), 1);
    EXPECT_EQ(systems.StemsOn(1), 1);

    // A copy is not shared again, and the copies keep the table's order
    // (right to left).
    TwoStaffPage page;
    page.Stave(0).InsertStemAt(0, page.Stem(400, 125, 179));
    page.Stave(1).InsertStemAt(0, page.Stem(450, 260, 330));
    page.Stave(1).InsertStemAt(1, page.Stem(200, 260, 330));
    ShareStemsAcrossStaves(*page.locator);
    ASSERT_EQ(page.StemsOn(0), 1);
    ASSERT_EQ(page.StemsOn(1), 3);
    EXPECT_EQ(page.Stave(1).GetStem(1).StemRect.left, 400);
}

TEST(SharedStems, TheStaffThatHoldsTheHeadsKeepsItsCopy)
{
    struct Case {
        const char* name;
        std::vector<int> heads; // centre rows, read alike by both copies
        int keeps;              // the staff whose copy stays
    } cases[] = {
        {"one head on the upper staff's lines", {135}, 0},
        {"one head on the lower staff's lines", {255}, 1},
        {"two heads above the middle of the gap", {150, 160}, 0},
        {"two heads below it", {200, 210}, 1},
        {"one above and one below: the upper copy goes", {180, 205}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoStaffPage page;
        const int top = c.heads.front() - 30, bottom = c.heads.back() + 5;
        page.Stave(0).InsertStemAt(0, page.Stem(300, top, bottom, c.heads));
        page.Stave(1).InsertSharedStem(page.Stave(0).GetStem(0));
        // A group of its own beside them is no copy.
        page.Stave(1).InsertStemAt(1, page.Stem(100, 240, 280, {275}));
        EXPECT_EQ(SharedStemOwner(*page.locator, 0, 0, 1, 1), -1);
        ResolveSharedStemCopies(*page.locator);
        EXPECT_EQ(page.StemsOn(0), c.keeps == 0 ? 1 : 0);
        EXPECT_EQ(page.StemsOn(1), c.keeps == 1 ? 2 : 1);
    }
    // Copies read differently are left to the cross-staff step.
    TwoStaffPage page;
    page.Stave(0).InsertStemAt(0, page.Stem(300, 120, 210, {135, 205}));
    page.Stave(1).InsertSharedStem(page.Stave(0).GetStem(0));
    page.Stave(1).GetStem(0).NoteCount = 1;
    EXPECT_EQ(SharedStemOwner(*page.locator, 0, 0, 1, 0), -1);
}

TEST(SharedStems, TheKeptCopyOfAStemAcrossTheGapTakesTheHeadsOnTheOtherStaff)
{
    // A chord whose stem runs from the upper staff's bottom line into the
    // lower staff: the lower staff read its low head and a stem cut to it,
    // the upper one its high head; the group reaches deeper into the lower
    // staff, which keeps it, and its head on the upper staff is written
    // there.
    TwoStaffPage page;
    page.Stave(0).InsertStemAt(0, page.Stem(300, 130, 282, {135}));
    page.Stave(1).InsertSharedStem(page.Stave(0).GetStem(0));
    CLocStem& lower = page.Stave(1).GetStem(0);
    lower = page.Stem(300, 130, 282, {135, 275});
    lower.CrossStaffCandidate = 1;
    ResolveCrossStaffOverlaps(*page.locator);
    ASSERT_EQ(page.StemsOn(0), 0);
    ASSERT_EQ(page.StemsOn(1), 1);
    const CLocStem& kept = page.Stave(1).GetStem(0);
    EXPECT_EQ(kept.CrossStaffCandidate, 0);
    ASSERT_EQ(kept.NoteCount, 2);
    EXPECT_EQ(kept.NoteOrder[0]->StaffOffset, -1);
    EXPECT_EQ(kept.NoteOrder[0]->NotePos, 129); // the space above the upper staff's bottom line
    EXPECT_EQ(kept.NoteOrder[1]->StaffOffset, 0);

    // A group in the gap whose heads stand near the upper staff stays there.
    TwoStaffPage gap;
    gap.Stave(0).InsertStemAt(0, gap.Stem(300, 145, 200, {150, 160}));
    gap.Stave(1).InsertSharedStem(gap.Stave(0).GetStem(0));
    gap.Stave(1).GetStem(0) = gap.Stem(300, 145, 198, {150, 160, 190});
    gap.Stave(1).GetStem(0).CrossStaffCandidate = 1;
    ResolveCrossStaffOverlaps(*gap.locator);
    EXPECT_EQ(gap.StemsOn(0), 1);
    EXPECT_EQ(gap.StemsOn(1), 0);
}

} // namespace qv::test

namespace qv::test {

TEST(SharedStems, TheTwoPartsOfASplitSystemShareNoStems)
{
    // The stave finder writes a split system's left part and then its right
    // part into the table, side by side at the same rows (here 0-280 and
    // 320-600): neither part is the other's staff above or below, though
    // a stem of either reaches the other's lines.
    TwoStaffPage page;
    page.table->entries[1] = LevelStaffEntry(320, 600, 99, 10);
    page.table->entries[1].systemFlags = kSystemJoinsAbove;
    page.table->entries[0].splitFlags = kSplitLeftPart | kSplitLeftFirst | kSplitLeftLast;
    page.table->entries[1].splitFlags = kSplitRightPart | kSplitRightFirst | kSplitRightLast;
    SetUpStaveParams(page.Stave(1).Params(), &page.table->entries[1], &page.bits.info, 11, 12, 0);
    page.Stave(1).Params().workBuffers = page.buffers.table.data();
    page.Stave(0).InsertStemAt(0, page.Stem(270, 125, 179));
    page.Stave(1).InsertStemAt(0, page.Stem(400, 90, 135));
    ShareStemsAcrossStaves(*page.locator);
    EXPECT_EQ(page.StemsOn(0), 1);
    EXPECT_EQ(page.StemsOn(1), 1);
    EXPECT_EQ(page.Stave(0).GetStem(0).CrossStaffCandidate, 0);
    EXPECT_EQ(page.Stave(1).GetStem(0).CrossStaffCandidate, 0);
}

} // namespace qv::test
