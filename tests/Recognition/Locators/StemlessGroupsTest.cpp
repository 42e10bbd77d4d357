// Whole notes as stemless note groups on a drawn staff (space 10, lines
// at rows 100 to 140, two ledger lines above it at rows 90 and 80): heads
// of one chord gathered into one group, one head read on a line and in the
// space beside it, the ledger lines between a head and its staff, and the
// group's place in the staff's table among the stems.
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/Locators/StemlessGroups.h"
#include "Recognition/Locators/WholeNotes.h"
#include "Recognition/PageAnalysis/StaveParams.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qv::test {
namespace {

struct WholeNotePage {
    WholeNotePage() : bits(600, 260)
    {
        for (int j = 0; j < 5; ++j)
            bits.Fill(0, 99 + 10 * j, 600, 102 + 10 * j);
        bits.Fill(280, 89, 316, 92); // two ledger lines above the staff at x 280-316
        bits.Fill(280, 79, 316, 82);
        bits.Runs();
        entry = LevelStaffEntry(0, 600, 99, 10);
        locator = std::make_unique<CPageLocator>(bits.runs.get(), nullptr);
        stave = locator->ObtainStave(0);
        SetUpStaveParams(stave->Params(), &entry, &bits.info, 11, 12, 0);
        stave->Params().workBuffers = buffers.table.data();
    }
    // A whole note's box at x on the position (136 the top line, row 100).
    static WholeNoteHit Head(int x, int notePos)
    {
        const int y = 100 + (136 - notePos) * 5;
        return WholeNoteHit{IntRect{x, y - 4, x + 16, y + 5}, notePos, 0};
    }

    TestPage bits;
    StaffEntry entry;
    TestWorkBuffers buffers;
    std::unique_ptr<CPageLocator> locator;
    CLocStave* stave = nullptr;
};

std::vector<int> GroupPositions(const CLocStem& group)
{
    std::vector<int> out;
    for (int i = 0; i < group.NoteCount; ++i)
        out.push_back(group.Note(i).NotePos);
    return out;
}

} // namespace

TEST(StemlessGroups, HeadsOfOneChordFormOneGroupAndAHeadReadTwiceIsOne)
{
    WholeNotePage page;
    StemlessGroups groups(*page.locator);
    // A chord with a second: 131 and 132 side by side, 129 below.
    EXPECT_TRUE(groups.AddHeads(0, {WholeNotePage::Head(200, 129), WholeNotePage::Head(200, 131)}));
    // A second symbol within twice a head's width adds only what the group
    // lacks.
    EXPECT_TRUE(groups.AddHeads(0, {WholeNotePage::Head(218, 131), WholeNotePage::Head(218, 133)}));
    // One head read on the middle line and in the space above it.
    EXPECT_TRUE(groups.AddHeads(0, {WholeNotePage::Head(400, 132), WholeNotePage::Head(401, 133)}));
    EXPECT_FALSE(groups.AddHeads(0, {}));
    EXPECT_FALSE(groups.AddHeads(1, {WholeNotePage::Head(400, 132)}));
    ASSERT_EQ(groups.GroupCount(0), 2);
    EXPECT_EQ(GroupPositions(groups.Group(0, 0)), (std::vector<int>{129, 131, 133}));

    // Two stems already in the table, right to left.
    CLocStem stem(page.locator.get());
    stem.StemRect = stem.Bounds = IntRect{500, 60, 502, 130};
    page.stave->InsertStemAt(0, stem);
    stem.StemRect = stem.Bounds = IntRect{100, 60, 102, 130};
    page.stave->InsertStemAt(1, stem);
    EXPECT_TRUE(groups.Finish(false));
    ASSERT_EQ(page.stave->StemCount(), 4);
    const CLocStem& right = page.stave->GetStem(1);
    const CLocStem& left = page.stave->GetStem(2);
    EXPECT_EQ(right.AddedByDispatcher, 1);
    EXPECT_EQ(GroupPositions(right), (std::vector<int>{133}));
    EXPECT_EQ(left.AddedByDispatcher, 1);
    EXPECT_EQ(GroupPositions(left), (std::vector<int>{129, 131, 133}));
    EXPECT_EQ(page.stave->GetStem(3).StemRect.left, 100);
}

TEST(StemlessGroups, LedgerLinesAreCountedBetweenAHeadAndItsStaff)
{
    WholeNotePage page;
    StemlessGroups groups(*page.locator);
    EXPECT_EQ(groups.LedgerCountFor(132, WholeNotePage::Head(290, 132).box, 0), 0);
    // Above the two ledger lines: both lie between the head and the staff.
    EXPECT_EQ(groups.LedgerCountFor(141, WholeNotePage::Head(290, 141).box, 0), 2);
    // Where no ledger line is drawn there is none to count.
    EXPECT_EQ(groups.LedgerCountFor(141, WholeNotePage::Head(450, 141).box, 0), 0);
    EXPECT_TRUE(groups.AddHeads(0, {WholeNotePage::Head(290, 140), WholeNotePage::Head(290, 142)}));
    EXPECT_EQ(groups.Group(0, 0).LedgerCount, 2);
}

} // namespace qv::test
