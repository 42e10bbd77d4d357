// Staff lines and the printed line around them: extents, placement and hit
// tests, measures under a point, the velocity and tempo overlay scales,
// group flags of bracketed staves, staff entries of hidden staves, the
// columns' plan and merging.

#include "LayoutProbe.h"
#include "ScoreGrid.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Score/Barline.h"
#include "Score/Note.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/RecordPools.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

using test::ProbeChunk;
using test::ScoreGrid;

std::unique_ptr<CSystemLayout> LayOut(const ScoreGrid& grid, int nFirst, int nCount, int nWidth)
{
    auto pLayout = std::make_unique<CSystemLayout>();
    for (int i = nFirst; i < nFirst + nCount; ++i)
        pLayout->AddColumn(grid.System(i));
    pLayout->SetWidth(nWidth);
    pLayout->BuildStaffLines();
    pLayout->Relayout(false);
    return pLayout;
}

TEST(StaffLineTest, AOneLineStaffTakesTheHeightOfFiveLines)
{
    ScoreGrid grid(1, 1);
    grid.Measure(0, 0)->SetParam(CMeasure::PARAM_LINE_COUNT, 1);
    grid.Measure(0, 0)->SetParam(CMeasure::PARAM_LOWEST_LINE_POS, 0x8004);
    auto pLayout = LayOut(grid, 0, 1, 20000);
    const CStaffLine* pLine = pLayout->GetLine(0);
    EXPECT_EQ(pLine->m_nBottomLinePos, 0x8000);
    EXPECT_EQ(pLine->m_nTopLinePos, 0x8008);
    EXPECT_EQ(pLine->GetStaffHeight(), 4 * CMeasure::kDefaultStaffSpace);
}

TEST(StaffLineTest, HitTestFindsTheSmallestEntryUnderThePoint)
{
    ScoreGrid grid(1, 2);
    // The large one comes first in the measure.
    auto* pLarge = new ProbeChunk(grid.NewId(), 100, 0x87FF000, 900, 0x8801000);
    auto* pSmall = new ProbeChunk(grid.NewId(), 400, 0x8800000, 500, 0x8800400);
    pLarge->SetMeasure(grid.Measure(0, 1));
    pSmall->SetMeasure(grid.Measure(0, 1));
    auto pLayout = LayOut(grid, 0, 2, 20000);
    CStaffLine* pLine = pLayout->GetLine(0);
    const int left = grid.System(0)->GetJustifiedWidth();
    const auto hit = [&](int x, int position) {
        const ChunkGraphicEntry* pEntry = pLine->HitTest(left + x, position, 0, 0, 0);
        return pEntry != nullptr ? pEntry->chunk : nullptr;
    };
    EXPECT_EQ(hit(450, 0x88002), pSmall);
    EXPECT_EQ(hit(500, 0x88004), pSmall); // edges belong to the entry
    EXPECT_EQ(hit(600, 0x88002), pLarge);
    EXPECT_EQ(hit(950, 0x88002), nullptr);
    // Every entry of the line names it as owner.
    for (int index : pLine->GetChunkEntries())
        EXPECT_EQ(pLine->GetEntry(index)->owner, pLine);
}

TEST(StaffLineTest, MeasureAtClampsPointsOutsideTheLine)
{
    ScoreGrid grid(1, 3);
    auto pLayout = LayOut(grid, 0, 3, 30000);
    const CStaffLine* pLine = pLayout->GetLine(0);
    const int w0 = grid.System(0)->GetJustifiedWidth();
    CMeasure* pMeasure = nullptr;
    int offset = 0;
    ASSERT_TRUE(pLine->MeasureAt(-50, true, &pMeasure, &offset));
    EXPECT_EQ(pMeasure, grid.Measure(0, 0));
    EXPECT_EQ(offset, -50);
    EXPECT_FALSE(pLine->MeasureAt(-50, false, &pMeasure, &offset));
    ASSERT_TRUE(pLine->MeasureAt(w0 + 10, false, &pMeasure, &offset));
    EXPECT_EQ(pMeasure, grid.Measure(0, 1));
    EXPECT_EQ(offset, 10);
    const int total = pLine->GetTotalWidth();
    ASSERT_TRUE(pLine->MeasureAt(total + 7, true, &pMeasure, &offset));
    EXPECT_EQ(pMeasure, grid.Measure(0, 2));
    EXPECT_EQ(offset, grid.System(2)->GetJustifiedWidth() + 7);
    EXPECT_FALSE(pLine->MeasureAt(total + 7, false, &pMeasure, &offset));
    ASSERT_TRUE(pLine->OffsetInMeasure(grid.Measure(0, 2), total, &offset));
    EXPECT_EQ(offset, grid.System(2)->GetJustifiedWidth());
    EXPECT_FALSE(pLine->OffsetInMeasure(nullptr, 0, &offset));
}

TEST(StaffLineTest, OverlayScales)
{
    EXPECT_EQ(CStaffLine::TempoToPosition(0), 0x800400);
    EXPECT_EQ(CStaffLine::TempoToPosition(-400), 0x7FF900);
    EXPECT_EQ(CStaffLine::TempoToPosition(150), 0x800F00);
    EXPECT_EQ(CStaffLine::PositionToVelocity(0x7FF900 + 44 * 60), 60);
    // The top of the scale stands for 128, which no note can hold.
    EXPECT_EQ(CStaffLine::PositionToVelocity(0x800F00), 127);
}

TEST(StaffLineTest, VelocityLineRaisesVelocitiesFromLeftToRight)
{
    ScoreGrid grid(1, 1);
    CMeasure* pMeasure = grid.Measure(0, 0);
    std::vector<CNoteChunk*> notes;
    for (int i = 0; i < 4; ++i) {
        grid.Transaction()->Begin(44000);
        notes.push_back(pMeasure->InsertNoteAt(grid.Transaction(), 60, i / 4.0, 1 << 6, 0));
        grid.Transaction()->End();
        ASSERT_NE(notes.back(), nullptr);
    }
    auto pLayout = LayOut(grid, 0, 1, 20000);
    CStaffLine* pLine = pLayout->GetLine(0);
    pLine->BuildVelocityPoints();
    ASSERT_EQ(pLine->GetVelocityPoints().size(), 4u);
    // From the bottom of the scale before the first event to its top after the last.
    grid.Transaction()->Begin(44000);
    EXPECT_TRUE(pLine->ApplyVelocityLine(grid.Transaction(), -100, 0x87FF900, 20100, 0x8800F00));
    grid.Transaction()->End();
    for (size_t i = 1; i < notes.size(); ++i)
        EXPECT_GT(notes[i]->GetVelocity(), notes[i - 1]->GetVelocity());
    for (CNoteChunk* pNote : notes)
        EXPECT_LE(pNote->GetVelocity(), kMaxVelocity);
    // A line at the very top sets every note to the highest velocity.
    grid.Transaction()->Begin(44000);
    EXPECT_TRUE(pLine->ApplyVelocityLine(grid.Transaction(), -100, 0x8800F00, 20100, 0x8800F00));
    grid.Transaction()->End();
    for (CNoteChunk* pNote : notes)
        EXPECT_EQ(pNote->GetVelocity(), 127);
    EXPECT_FALSE(pLine->ApplyVelocityLine(grid.Transaction(), 5, 0x8800F00, 5, 0x87FF900));
}

TEST(SystemLayoutTest, GroupsStartAndEndAtTheStavesShownInTheLine)
{
    ScoreGrid grid(5, 1);
    CSystemManager* pManager = grid.Score()->GetPart(0)->GetSystemManager();
    // A bracket over staves 1 to 3; staff 1 and staff 3 hidden in the line.
    pManager->GetStaff(1)->SetFlags(LINE_BARLINE_GROUP | LINE_BRACKET_GROUP | LINE_BRACKET_FIRST);
    pManager->GetStaff(2)->SetFlags(LINE_BARLINE_GROUP | LINE_BRACKET_GROUP);
    pManager->GetStaff(3)->SetFlags(LINE_BARLINE_GROUP | LINE_BRACKET_GROUP | LINE_BRACKET_LAST);
    grid.Measure(1, 0)->SetVisible(false);
    grid.Measure(3, 0)->SetVisible(false);
    auto pLayout = LayOut(grid, 0, 1, 20000);
    ASSERT_EQ(pLayout->GetLineCount(), 3);
    const CStaffLine* pMiddle = pLayout->GetLine(1);
    ASSERT_EQ(pMiddle->m_pStaff, pManager->GetStaff(2));
    EXPECT_EQ(pMiddle->m_nFlags & (LINE_BRACKET_FIRST | LINE_BRACKET_LAST), LINE_BRACKET_FIRST | LINE_BRACKET_LAST);
    EXPECT_FALSE(grid.Measure(1, 0)->IsShownInLayout());
    // The first and last lines start and end the barline group.
    EXPECT_NE(pLayout->GetLine(0)->m_nFlags & LINE_BARLINE_FIRST, 0);
    EXPECT_NE(pLayout->GetLine(2)->m_nFlags & LINE_BARLINE_LAST, 0);
}

TEST(SystemLayoutTest, HiddenStavesLieBetweenTheirShownNeighbours)
{
    ScoreGrid grid(4, 1);
    grid.Measure(1, 0)->SetVisible(false);
    grid.Measure(3, 0)->SetVisible(false);
    auto pLayout = LayOut(grid, 0, 1, 20000);
    CDrawContext context(nullptr);
    context.Reset(ARRANGE_ROW);
    context.AddPage(nullptr, 30000, 40000, 1000, 1000, 1000, 1000, 0, 0, false);
    pLayout->AddToDrawContext(&context);
    ASSERT_EQ(pLayout->GetStaffEntryCount(), 4);
    const int y0 = pLayout->GetStaffEntry(0)->y;
    const int y2 = pLayout->GetStaffEntry(2)->y;
    EXPECT_EQ(y0, 2 * CMeasure::kDefaultStaffSpace);
    EXPECT_EQ(pLayout->GetStaffEntry(1)->y, (y2 - y0) / 2 + y0);
    EXPECT_EQ(pLayout->GetStaffEntry(1)->line, nullptr);
    // Below the last shown staff: towards the bottom of the layout.
    const int bottom = y2 + 2 * CMeasure::kDefaultStaffSpace + CMeasure::kDefaultSpace;
    EXPECT_EQ(pLayout->GetStaffEntry(3)->y, y2 + (bottom - y2) / 2);
}

TEST(SystemLayoutTest, ColumnsPlanRoomForRepeatsAndCourtesySignatures)
{
    ScoreGrid grid(1, 3);
    const int u = CMeasure::kDefaultStaffSpace;
    auto pPlain = LayOut(grid, 0, 2, 20000);
    EXPECT_EQ(pPlain->GetColumns()[0].notesStart, u / 2);
    pPlain.reset();

    // A line opening with a left repeat leaves room for its dots.
    auto* pRepeat = new CBarlineChunk(grid.NewId());
    pRepeat->SetParam(CBarlineChunk::PARAM_TYPE, CBarlineChunk::TYPE_REPEAT_START);
    grid.System(0)->SetBarlinePointer(true, pRepeat);
    grid.System(1)->SetBarlinePointer(true, pRepeat);
    auto pLayout = LayOut(grid, 0, 2, 20000);
    const ColumnEntry& first = pLayout->GetColumns()[0];
    EXPECT_EQ(first.notesStart, first.keyEnd + 3 * u);
    EXPECT_EQ(pLayout->GetColumns()[1].clefEnd, u / 2 + u / 2 + u);
    // The measure area of each column runs from its notes start.
    EXPECT_EQ(grid.System(0)->GetLeftX(), first.notesStart);
    grid.System(0)->SetBarlinePointer(true, nullptr);
    grid.System(1)->SetBarlinePointer(true, nullptr);
    pLayout.reset();
    delete pRepeat;

    // The last column of a part keeps no trailer; before a new time
    // signature it keeps room for the courtesy one.
    auto pLast = LayOut(grid, 2, 1, 20000);
    EXPECT_EQ(pLast->GetColumns().back().trailerWidth, 0);
    pLast.reset();
    grid.Transaction()->Begin(44000);
    CTimeSignatureChunk* pTime = grid.Transaction()->InsertTimeSignature(grid.System(2), grid.NewId());
    grid.Transaction()->End();
    ASSERT_NE(pTime, nullptr);
    auto pBefore = LayOut(grid, 0, 2, 20000);
    EXPECT_GE(pBefore->GetColumns().back().trailerWidth, 2 * u);
    EXPECT_EQ(pBefore->GetColumns().front().trailerWidth, 0);
}

TEST(SystemLayoutTest, LinesOfDifferentColumnCountsDoNotMerge)
{
    static std::vector<std::string> messages;
    messages.clear();
    AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, UINT, UINT) {
        messages.emplace_back(pszText);
        return 1;
    };
    ScoreGrid grid(1, 1);
    CSystemLayout alone;
    alone.AddColumn(grid.System(0));
    EXPECT_FALSE(alone.CanMergeWithNext());
    EXPECT_FALSE(alone.CanMergeWithPrevious());
    AfxGetFrameworkHooks().pfnAppDoMessageBox = nullptr;
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Numbers of barlines in systems aren't equal or there are no barlines. \n"
                           "Please check barlines before merging.");
}

} // namespace
} // namespace qv
