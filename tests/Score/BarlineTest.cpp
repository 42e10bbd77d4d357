// Barlines and jump symbols: their records (version 517 without a repeat
// count, jumps as children, damaged ownership), the style that follows the
// endings, the walk between ending brackets, removal and dragging with undo,
// and where a jump symbol is placed at line ends and starts.
#include "LoadedRecords.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/Barline.h"
#include "Score/Jump.h"
#include "Score/Operations/OpJump.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// A grid of one part whose systems are joined by barlines: barline 0 opens
// the first system, barline i closes system i - 1.
class BarlineGrid {
public:
    // Makes one barline more than there are systems and ties each inner one to both neighbours.
    // With three systems, barline 1 is the right side of system 0 and the left side of system 1,
    // while barlines 0 and 3 have a system on one side only.
    explicit BarlineGrid(int nSystems)
        : grid(1, nSystems, 1000)
    {
        CPart* pPart = grid.Score()->GetPart(0);
        for (int i = 0; i < nSystems; ++i)
            grid.System(i)->SetWidth(1000);
        for (int i = 0; i <= nSystems; ++i) {
            auto* pBarline = new CBarlineChunk(grid.NewId(), pPart, CBarlineChunk::TYPE_SINGLE);
            if (i > 0)
                pBarline->SetSystem(grid.System(i - 1), CBarlineChunk::SIDE_RIGHT_OF_SYSTEM);
            if (i < nSystems)
                pBarline->SetSystem(grid.System(i), CBarlineChunk::SIDE_LEFT_OF_SYSTEM);
            barlines.push_back(pBarline);
        }
    }
    CTransaction* T() { return grid.Transaction(); }

    ScoreGrid grid;
    // Entry i is the boundary between systems i - 1 and i as first built. After a removal is
    // undone, the barline is looked up through its system instead of through this list.
    std::vector<CBarlineChunk*> barlines;
};

} // namespace

using BarlineRecordsTest = LoadedRecordsTest;

// The record is read as version 517, then written and compared with a second fixture, so the
// default of 2 must appear in the saved bytes as well as in memory.
TEST_F(BarlineRecordsTest, Version517HasNoRepeatCountAndSavesWithTheDefault)
{
    Load("barline-517", 517);
    auto* pBarline = Find<CBarlineChunk>(1);
    ASSERT_NE(pBarline, nullptr);
    EXPECT_EQ(pBarline->GetType(), CBarlineChunk::TYPE_FINAL);
    EXPECT_EQ(pBarline->GetEndingNumbers(), 5);
    EXPECT_TRUE(pBarline->GetEndingStops());
    EXPECT_EQ(pBarline->GetRepeatCount(), 2);
    EXPECT_EQ(pBarline->GetLayoutBreak(), CBarlineChunk::BREAK_PAGE);
    EXPECT_TRUE(pBarline->IsHidden());
    CRozWriter writer;
    WriteRecordTree(pBarline, &writer, false);
    EXPECT_EQ(WrittenBytes(writer), FixtureBytes("barline-517-as-586"));
}

// Reads two jumps below one barline and expects the same bytes back, so their order, offsets and
// hidden state must survive the round trip.
TEST_F(BarlineRecordsTest, JumpsAreReadAndWrittenAsTheBarlinesChildren)
{
    Load("barline-jumps");
    auto* pBarline = Find<CBarlineChunk>(1);
    ASSERT_NE(pBarline, nullptr);
    ASSERT_EQ(pBarline->GetJumps().size(), 2u);
    CJumpChunk* pSegno = pBarline->FindJumpOfType(CJumpChunk::TYPE_SEGNO);
    ASSERT_NE(pSegno, nullptr);
    EXPECT_EQ(pSegno->GetOwnerBarline(), pBarline);
    EXPECT_EQ(pSegno->GetXOffset(), -300);
    EXPECT_EQ(pSegno->GetYPosition(), 0x8801000);
    EXPECT_EQ(pSegno->GetToolId(nullptr), ID_TOOL_SEGNO);
    EXPECT_TRUE(pBarline->GetJumpAt(1)->IsHidden());
    EXPECT_EQ(pBarline->GetRepeatCount(), 3);
    CRozWriter writer;
    WriteRecordTree(pBarline, &writer, false);
    EXPECT_EQ(WrittenBytes(writer), FixtureBytes("barline-jumps"));
}

TEST_F(BarlineRecordsTest, EveryJumpHasOneBarlineAtMost)
{
    Load("barline-jumps-damaged");
    auto* pFirst = Find<CBarlineChunk>(1);
    auto* pSecond = Find<CBarlineChunk>(6);
    // The jump both list stays with the first; the unlisted one is dropped.
    EXPECT_EQ(pFirst->GetJumps().size(), 2u);
    EXPECT_TRUE(pSecond->GetJumps().empty());
    EXPECT_EQ(Find<CJumpChunk>(3)->GetOwnerBarline(), pFirst);
    EXPECT_EQ(Find<CJumpChunk>(4), nullptr);
    EXPECT_EQ(Alive(), 5);
}

// Barlines 1 and 3 bracket an ending over systems 1 and 2, leaving barline 2 inside it and barline
// 4 beyond it. The style is never set directly; it has to follow from the ending numbers and the
// stop flag.
TEST(BarlineTest, EndingsSetTheStyleAndFindTheirOtherEnd)
{
    BarlineGrid g(4);
    CTransaction* pT = g.T();
    CBarlineChunk* pOpen = g.barlines[1];
    CBarlineChunk* pClose = g.barlines[3];
    pT->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pOpen->SetEndingNumbersUndoable(pT, 0x1);
    pClose->SetEndingStopsUndoable(pT, true);
    pT->End();
    // Numbers alone leave a single barline; a lone close makes it final.
    EXPECT_EQ(pOpen->GetType(), CBarlineChunk::TYPE_SINGLE);
    EXPECT_EQ(pClose->GetType(), CBarlineChunk::TYPE_FINAL);
    EXPECT_EQ(pOpen->FindEndingClose(), pClose);
    // The backward walk returns the numbers of the ending being closed and, through the pointer,
    // the barline where it opens. It must agree with the forward walk just checked.
    CBarlineChunk* pStart = nullptr;
    EXPECT_EQ(pClose->GetClosingEndingNumbers(&pStart), 0x1);
    EXPECT_EQ(pStart, pOpen);
    // An ending that starts in between stops the walk.
    g.barlines[2]->SetEndingNumbersUndoable(nullptr, 0x2);
    // Going forward from barline 1, the numbers on barline 2 are met before the stop on barline 3,
    // so no close is found. Barline 4 has nothing after it to search.
    EXPECT_EQ(pOpen->FindEndingClose(), nullptr);
    EXPECT_EQ(g.barlines[4]->FindEndingClose(), nullptr);

    // Closing with numbers makes a repeat end; undo gives the final barline back.
    pT->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pClose->SetEndingNumbersUndoable(pT, 0x2);
    pT->End();
    // A stop alone gives a final barline, and a stop with numbers gives a repeat end. Number and
    // style must go back together in a single undo.
    EXPECT_EQ(pClose->GetType(), CBarlineChunk::TYPE_REPEAT_END);
    ASSERT_TRUE(g.grid.History().Undo());
    EXPECT_EQ(pClose->GetType(), CBarlineChunk::TYPE_FINAL);
    EXPECT_EQ(pClose->GetEndingNumbers(), 0);
}

TEST(BarlineTest, RemovingMergesTheSystemsExceptAtThePartsEnds)
{
    BarlineGrid g(3);
    CTransaction* pT = g.T();
    // The outer barlines have a system on one side only, so there is nothing to merge: removal
    // returns false and all three systems stay.
    for (CBarlineChunk* pEnd : {g.barlines.front(), g.barlines.back()}) {
        pT->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        EXPECT_FALSE(pEnd->RemoveUndoable(pT, false));
        pT->End();
    }
    EXPECT_EQ(g.grid.Score()->GetPart(0)->GetSystemManager()->GetSystemCount(), 3);

    // Positions are fractions of the system's width, with 32768 for the whole. Each event starts
    // in the middle of a system 1000 wide, at 500 and 1500 from the line's start. In the merged
    // width of 2000 these become 500 / 2000 * 32768 = 8192 and 1500 / 2000 * 32768 = 24576.
    CVerticalEventChunk* pLeft = g.grid.InsertEvent(g.grid.Measure(0, 0), 16384);
    CVerticalEventChunk* pRight = g.grid.InsertEvent(g.grid.Measure(0, 1), 16384);
    // The stop is set without a transaction, and the jump is inserted in a step of its own. The
    // single undo below reverses the removal alone, so both must return as part of the restored
    // barline.
    g.barlines[1]->SetEndingStopsUndoable(nullptr, true);
    pT->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pT->Execute(new COpJumpSymbolIns(g.barlines[1], g.grid.NewId(), CJumpChunk::TYPE_FINE));
    pT->End();
    CSystem* pFirst = g.grid.System(0);
    // The right system is merged away, so its id is kept to recognise it after the undo. The left
    // system survives the merge and can be followed by pointer.
    const DWORD rightId = g.grid.System(1)->GetId();
    pT->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_TRUE(g.barlines[1]->RemoveUndoable(pT, false));
    pT->End();
    CSystemManager* pManager = g.grid.Score()->GetPart(0)->GetSystemManager();
    ASSERT_EQ(pManager->GetSystemCount(), 2);
    EXPECT_EQ(pFirst->GetWidth(), 2000);
    EXPECT_EQ(pFirst->GetRightBarline(), g.barlines[2]);
    // Both events keep their places on the page in the wider system.
    EXPECT_EQ(pLeft->GetPosition(), 8192);
    // The event object itself moves to the left system's measure; the pointer taken before the
    // merge is still the one checked.
    EXPECT_EQ(pRight->GetMeasure(), g.grid.Measure(0, 0));
    EXPECT_EQ(pRight->GetPosition(), 24576);

    ASSERT_TRUE(g.grid.History().Undo());
    ASSERT_EQ(pManager->GetSystemCount(), 3);
    EXPECT_EQ(pManager->GetSystem(1)->GetId(), rightId);
    EXPECT_EQ(pFirst->GetWidth(), 1000);
    // Fetched again from the left system, since the barline that comes back need not be the object
    // that was removed.
    CBarlineChunk* pBack = pFirst->GetRightBarline();
    ASSERT_NE(pBack, nullptr);
    EXPECT_TRUE(pBack->GetEndingStops());
    EXPECT_TRUE(pBack->HasJumpOfType(CJumpChunk::TYPE_FINE));
    EXPECT_EQ(pLeft->GetPosition(), 16384);
    ASSERT_EQ(pManager->GetSystem(1)->GetMeasure(0)->CountEvents(), 1);
}

// The two widths always add up to 2000, and neither may fall below 1. The handle starts at 500, so
// dragging it to 800 moves the barline by 300 and gives 1300 and 700; 5000 would move it by 4500
// and stops at 1999 and 1.
TEST(BarlineTest, DraggingKeepsBothSystemsAtLeastOneWide)
{
    CHandlePool handles; // outlives the barline, which gives its handles back
    BarlineGrid g(2);
    CBarlineChunk* pBarline = g.barlines[1];
    const int index = TakeHandle(&handles);
    CDrawnItem& handle = handles[index];
    handle.Set(500, 0x800800, 2, pBarline, 4);
    const struct {
        int x, left, right;
    } cases[] = {{800, 1300, 700}, {5000, 1999, 1}, {-5000, 1, 1999}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        g.T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        pBarline->DragTo(&handle, c.x, 0, g.T());
        g.T()->End();
        EXPECT_EQ(g.grid.System(0)->GetWidth(), c.left);
        EXPECT_EQ(g.grid.System(1)->GetWidth(), c.right);
        // Undone after each case, so each drag starts from two systems 1000 wide.
        ASSERT_TRUE(g.grid.History().Undo());
        EXPECT_EQ(g.grid.System(0)->GetWidth(), 1000);
    }
    handle.Release();
}

// The last barline has no system on its right to take up the change, so the whole line is resized
// and its columns keep their 1 to 2 ratio.
TEST(BarlineTest, DraggingALineEndBarlineMovesTheLinesRightEdge)
{
    CHandlePool handles;
    BarlineGrid g(2);
    g.grid.System(1)->SetWidth(2000);
    // Columns 0 and 1 on one line shown 900 and 1800 wide; barline 2 ends it.
    auto pLayout = std::make_unique<CSystemLayout>();
    pLayout->AddColumn(g.grid.System(0));
    pLayout->AddColumn(g.grid.System(1));
    pLayout->SetWidth(2700);
    pLayout->BuildStaffLines();
    pLayout->Relayout(false);
    ASSERT_EQ(g.grid.System(1)->GetJustifiedWidth(), 1800);
    CBarlineChunk* pBarline = g.barlines[2];
    CStaffLine* pLine = pLayout->GetFirstLine();
    const ChunkGraphicEntry* pEntry = pBarline->FindDrawnItemOnLine(pLine);
    // Without a drawn item on this line, the line's right edge stands in as the anchor. The cases
    // add their distance to it, so they hold for either value.
    const int anchor = pEntry != nullptr ? pEntry->anchor : 2700;
    CDrawnItem& handle = handles[TakeHandle(&handles)];
    handle.Set(anchor, 0x800800, 2, pBarline, 2);
    handle.owner = pLine;
    const struct {
        int dx, left, right;
    } cases[] = {{270, 990, 1980}, {-1350, 450, 900}, {-100000, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dx);
        // Laid out again after each undo, as the view does.
        pLayout->SetWidth(2700);
        g.T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        pBarline->DragTo(&handle, anchor + c.dx, 0, g.T());
        g.T()->End();
        EXPECT_EQ(g.grid.System(0)->GetWidth(), c.left);
        EXPECT_EQ(g.grid.System(1)->GetWidth(), c.right);
        ASSERT_TRUE(g.grid.History().Undo());
        EXPECT_EQ(g.grid.System(0)->GetWidth(), 1000);
        EXPECT_EQ(g.grid.System(1)->GetWidth(), 2000);
    }
    handle.Release();
}

// One barline is placed as the end of a line, as the start of the next, and inside a line. Between
// the first two, the segno and the Fine each appear once, and the invisible jump appears in both.
TEST(JumpTest, SignsAtALineEndAreDrawnAtTheNextLineStart)
{
    CBarlineChunk barline(1);
    auto* pSegno = new CJumpChunk(2, CJumpChunk::TYPE_SEGNO);
    auto* pFine = new CJumpChunk(3, CJumpChunk::TYPE_FINE);
    auto* pInvisible = new CJumpChunk(4, CJumpChunk::TYPE_INVISIBLE);
    for (CJumpChunk* pJump : {pSegno, pFine, pInvisible})
        pJump->AttachToBarline(&barline);
    CGraphicEntryPool pool;
    struct Case {
        bool start, end;
        std::vector<CChunk*> placed;
    };
    const Case cases[] = {
        {false, true, {pFine, pInvisible}},  // the end of a line: the texts
        {true, false, {pSegno, pInvisible}}, // the next line's start: the signs
        {false, false, {pSegno, pFine, pInvisible}},
    };
    for (const Case& c : cases) {
        std::vector<int> entries;
        // The entries are indices into the pool and follow the order in which the jumps were
        // attached, which the expected lists rely on.
        barline.PlaceJumps(&pool, 1000, &entries, 100, c.start, c.end);
        std::vector<CChunk*> placed;
        for (int index : entries)
            placed.push_back(pool[index].chunk);
        EXPECT_EQ(placed, c.placed) << c.start << c.end;
    }
    // "Fine" spans two staff spaces on each side, a step below to four above.
    std::vector<int> entries;
    pFine->Place(&pool, 1000, &entries, 100, false, false);
    const ChunkGraphicEntry& entry = pool[entries[0]];
    // With a staff space of 100, two spaces either side of x = 1000 give 800 and 1200. Heights
    // count 256 to a staff step and grow upwards, so four steps above the default are 1024.
    EXPECT_EQ(entry.left, 800);
    EXPECT_EQ(entry.right, 1200);
    EXPECT_EQ(entry.top, CJumpChunk::kDefaultYPosition + 1024);
    // The pool is declared after the barline and so is destroyed before it; the jumps give up
    // their drawn items while the pool still exists.
    for (CJumpChunk* pJump : {pSegno, pFine, pInvisible})
        pJump->ClearDrawnItems();
}

TEST(JumpTest, DragsMergeIntoOneStepAndDeletionComesBackWhole)
{
    BarlineGrid g(2);
    CTransaction* pT = g.T();
    CBarlineChunk* pBarline = g.barlines[1];
    const DWORD id = g.grid.NewId();
    pT->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pT->Execute(new COpJumpSymbolIns(pBarline, id, CJumpChunk::TYPE_CODA));
    pT->End();
    CJumpChunk* pCoda = pBarline->FindJumpById(id);
    ASSERT_NE(pCoda, nullptr);
    // The x offset grows by the distance from the item's anchor: 150 - 100 = 50, then 180 - 150 =
    // 30, together 80. With the anchor left at 100 the second drag would add 80 instead. The y
    // value is taken as it is, so the last one stands.
    CDrawnItem item;
    item.anchorX = 100;
    pT->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pCoda->DragTo(&item, 150, 0x8801200, pT);
    item.anchorX = 150; // placed again after the first move
    pCoda->DragTo(&item, 180, 0x8801400, pT);
    pT->End();
    EXPECT_EQ(pCoda->GetXOffset(), 80);
    EXPECT_EQ(pCoda->GetYPosition(), 0x8801400);
    pT->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pCoda->SetHiddenUndoable(pT, true);
    pT->End();
    pT->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_TRUE(pCoda->DeleteUndoable(pT));
    pT->End();
    EXPECT_EQ(pBarline->FindJumpById(id), nullptr);

    ASSERT_TRUE(g.grid.History().Undo());
    // The restored jump is found by its id, which must be the same as before the deletion; the old
    // pointer is not used again.
    pCoda = pBarline->FindJumpById(id);
    ASSERT_NE(pCoda, nullptr);
    EXPECT_EQ(pCoda->GetType(), CJumpChunk::TYPE_CODA);
    EXPECT_TRUE(pCoda->IsHidden());
    EXPECT_EQ(pCoda->GetXOffset(), 80);
    // The visibility step, then both drags at once.
    ASSERT_TRUE(g.grid.History().Undo());
    // The deletion, the hiding and the pair of drags are three steps. This third undo takes the
    // offset from 80 straight to 0, without stopping at 50.
    ASSERT_TRUE(g.grid.History().Undo());
    EXPECT_EQ(pCoda->GetXOffset(), 0);
    EXPECT_EQ(pCoda->GetYPosition(), CJumpChunk::kDefaultYPosition);

    // Copied attributes bring the jump's visibility, not its place.
    pT->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pCoda->SetHiddenUndoable(pT, true);
    pBarline->CopyAttributesUndoable(g.barlines[2], pT);
    pT->End();
    // The target barline had no jumps, so the copy has to create the coda there as well as carry
    // over its hidden state.
    CJumpChunk* pCopy = g.barlines[2]->FindJumpOfType(CJumpChunk::TYPE_CODA);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_TRUE(pCopy->IsHidden());
    EXPECT_EQ(pCopy->GetYPosition(), CJumpChunk::kDefaultYPosition);
}
