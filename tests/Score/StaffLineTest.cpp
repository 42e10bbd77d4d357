// Staff lines and the printed line around them: extents, placement and hit
// tests, measures under a point, the velocity and tempo overlay scales,
// group flags of bracketed staves, staff entries of hidden staves, the
// columns' plan and merging.

#include "LayoutProbe.h"
#include "ScoreGrid.h"
#include "Ids/StringIds.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Score/Barline.h"
#include "Score/KeySignature.h"
#include "Score/Note.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/RecordPools.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Staff.h"
#include "Score/Text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace qv {
namespace {

using test::ProbeChunk;
using test::ScoreGrid;

// Builds a layout straight from columns nFirst to nFirst + nCount - 1 of the grid, without going
// through a page. The columns remain the grid's own systems, so a test can read the result back
// from them, for instance with GetJustifiedWidth().
std::unique_ptr<CSystemLayout> LayOut(const ScoreGrid& grid, int nFirst, int nCount, int nWidth)
{
    auto pLayout = std::make_unique<CSystemLayout>();
    for (int i = nFirst; i < nFirst + nCount; ++i)
        pLayout->AddColumn(grid.System(i));
    // Width and columns are in place before the lines are built and the relayout runs. Tests that
    // hide staves or set indents do so before calling LayOut, because the line count and the
    // available width they check afterwards already reflect those settings.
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
    // The only line sits at 0x8004 and the extent reaches 4 positions to either side, 0x8000 to
    // 0x8008. These 8 positions make 4 staff spaces, so one space is two positions, as on a staff
    // of five lines.
    EXPECT_EQ(pLine->m_nBottomLinePos, 0x8000);
    EXPECT_EQ(pLine->m_nTopLinePos, 0x8008);
    EXPECT_EQ(pLine->GetStaffHeight(), 4 * CMeasure::kDefaultStaffSpace);
}

TEST(StaffLineTest, HitTestFindsTheSmallestEntryUnderThePoint)
{
    ScoreGrid grid(1, 2);
    // The large one comes first in the measure.
    auto* pLarge = new ProbeChunk(grid.NewId(), 100, 0x87FF000, 900, 0x8801000);
    // The numbers after the id are left edge, one vertical bound, right edge and the other bound.
    // This box covers x 400 to 500 inside the large one's 100 to 900, so 450 lies in both, 600
    // only in the large one and 950 in neither.
    auto* pSmall = new ProbeChunk(grid.NewId(), 400, 0x8800000, 500, 0x8800400);
    pLarge->SetMeasure(grid.Measure(0, 1));
    pSmall->SetMeasure(grid.Measure(0, 1));
    auto pLayout = LayOut(grid, 0, 2, 20000);
    CStaffLine* pLine = pLayout->GetLine(0);
    // The probes' x values count from the start of measure 1, while HitTest takes x along the
    // whole line. The justified width of column 0 is therefore added to each point.
    const int left = grid.System(0)->GetJustifiedWidth();
    // The position given to HitTest lacks the low 8 bits that the entries' bounds carry: 0x88002
    // stands for 0x8800200, halfway up the small box, and 0x88004 for 0x8800400, exactly its upper
    // bound.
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
    // Clamping picks the nearest measure but leaves the offset as it is. A point left of the line
    // gives the first measure with a negative offset, and one past the end gives the last measure
    // with an offset larger than its width. Without the flag both are refused.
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
    // The opposite direction: the measure is given and x is turned into an offset within it. The x
    // at the line's end falls on the last measure's full width, and a null measure makes the call
    // return false.
    ASSERT_TRUE(pLine->OffsetInMeasure(grid.Measure(0, 2), total, &offset));
    EXPECT_EQ(offset, grid.System(2)->GetJustifiedWidth());
    EXPECT_FALSE(pLine->OffsetInMeasure(nullptr, 0, &offset));
}

TEST(StaffLineTest, OverlayScales)
{
    // The tempo scale has two halves of equal height, 0xB00 each, around the zero at 0x800400, but
    // with different steps: 400 units share the lower half and only 150 the upper one.
    EXPECT_EQ(CStaffLine::TempoToPosition(0), 0x800400);
    EXPECT_EQ(CStaffLine::TempoToPosition(-400), 0x7FF900);
    EXPECT_EQ(CStaffLine::TempoToPosition(150), 0x800F00);
    // The velocity scale covers the same stretch, 0x7FF900 to 0x800F00. That is 0x1600 or 5632
    // positions, 44 for each of 128 steps, so velocity 60 lies 2640 above the bottom.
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
        // Every insertion runs between Begin and End and becomes an undo step of its own. The
        // tests pass this same string id for all their edits, whatever the edit does.
        grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        notes.push_back(pMeasure->InsertNoteAt(grid.Transaction(), 60, i / 4.0, 1 << 6, 0));
        grid.Transaction()->End();
        ASSERT_NE(notes.back(), nullptr);
    }
    auto pLayout = LayOut(grid, 0, 1, 20000);
    CStaffLine* pLine = pLayout->GetLine(0);
    // The points come one for each event, so four notes at four different places in the measure
    // give four points.
    pLine->BuildVelocityPoints();
    ASSERT_EQ(pLine->GetVelocityPoints().size(), 4u);
    // From the bottom of the scale before the first event to its top after the last.
    grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The positions are those of the overlay scale plus 0x8000000, so 0x87FF900 is its bottom and
    // 0x8800F00 its top. The x range from -100 to 20100 encloses the line, which is 20000 wide, so
    // all four notes fall under the slope.
    EXPECT_TRUE(pLine->ApplyVelocityLine(grid.Transaction(), -100, 0x87FF900, 20100, 0x8800F00));
    grid.Transaction()->End();
    for (size_t i = 1; i < notes.size(); ++i)
        EXPECT_GT(notes[i]->GetVelocity(), notes[i - 1]->GetVelocity());
    for (CNoteChunk* pNote : notes)
        EXPECT_LE(pNote->GetVelocity(), kMaxVelocity);
    // A line at the very top sets every note to the highest velocity.
    grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // Both ends are at the top, where the scale reads 128. The result has to be limited to 127 for
    // every note, not just for the last one as on a slope.
    EXPECT_TRUE(pLine->ApplyVelocityLine(grid.Transaction(), -100, 0x8800F00, 20100, 0x8800F00));
    grid.Transaction()->End();
    for (CNoteChunk* pNote : notes)
        EXPECT_EQ(pNote->GetVelocity(), 127);
    // Start and end share the x value 5, so the line has no width. The call returns false, and no
    // undo step is open around it.
    EXPECT_FALSE(pLine->ApplyVelocityLine(grid.Transaction(), 5, 0x8800F00, 5, 0x87FF900));
}

// A crescendo's ramp: events whose notes keep the unset velocity (85) take
// their share of the rise by their distance from the first event, counted
// across the barline; a velocity of their own stays.
TEST(StaffLineTest, RampsGiveEventsWithoutAVelocityTheirShareOfTheRise)
{
    ScoreGrid grid(1, 2);
    std::vector<CNoteChunk*> notes;
    for (const auto& [system, fraction] : {std::pair{0, 0.0}, std::pair{0, 0.25}, std::pair{0, 0.5},
                                           std::pair{1, 0.25}}) {
        grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        notes.push_back(grid.Measure(0, system)->InsertNoteAt(grid.Transaction(), 60, fraction, 1 << 6, 0));
        ASSERT_NE(notes.back(), nullptr);
        // Writing 85 makes each note count as one without a velocity of its own, so the expected
        // ramp does not depend on the velocity that InsertNoteAt gives a new note.
        notes.back()->SetVelocityUndoable(grid.Transaction(), 85);
        grid.Transaction()->End();
    }
    auto pLayout = LayOut(grid, 0, 2, 20000);
    std::vector<CVerticalEventChunk*> events = grid.Measure(0, 0)->CollectEvents();
    ASSERT_EQ(events.size(), 3u);
    const int x0 = events[0]->GetX();
    const int x1 = events[1]->GetX();
    const int x2 = events[2]->GetX();
    // The multiplication has to come before the division: in integers (x1 - x0) / (x2 - x0) alone
    // would be 0. With x1 halfway between the two others the share is 30 of 60, which gives 70.
    const int middle = 40 + 60 * (x1 - x0) / (x2 - x0);
    EXPECT_NEAR(middle, 70, 1);
    EXPECT_EQ(CStaffLine::InterpolateRamp(events, 40, 100), (std::vector<int>{40, middle, 100}));
    // Equal start and end values leave nothing to distribute, and the result is an empty vector,
    // not a list of equal velocities. Callers must not index it by event without checking.
    EXPECT_TRUE(CStaffLine::InterpolateRamp(events, 70, 70).empty());

    grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    notes[1]->SetVelocityUndoable(grid.Transaction(), 60);
    grid.Transaction()->End();
    // The middle event's share would be about 70, but its note now has 60 and that value is given
    // back. The first and last events keep the ramp's own ends.
    EXPECT_EQ(CStaffLine::InterpolateRamp(events, 40, 100), (std::vector<int>{40, 60, 100}));

    // Into the next column: the first column's width counts.
    CVerticalEventChunk* pNext = grid.Measure(0, 1)->CollectEvents().front();
    const int width = grid.System(0)->GetJustifiedWidth();
    // GetX() counts from the start of an event's own measure, so the distance to pNext needs the
    // first column's width added. With a width of 10000, x0 = 1000, x2 = 5000 and pNext at 3000
    // the middle event would get 100 * 4000 / 12000 = 33.
    const std::vector<int> across = CStaffLine::InterpolateRamp({events[0], events[2], pNext}, 0, 100);
    EXPECT_EQ(across, (std::vector<int>{0, 100 * (x2 - x0) / (width + pNext->GetX() - x0), 100}));
}

// Lyric lines inserted or deleted on a printed line reach its own measures only.
TEST(StaffLineTest, LyricLineEditsStayInTheLinesMeasures)
{
    ScoreGrid grid(1, 2);
    for (int system : {0, 1}) {
        CVerticalEventChunk* pEvent = grid.InsertEvent(grid.Measure(0, system), 1000);
        grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        pEvent->SetLyricTextUndoable(grid.Transaction(), 0, CString("la"), ' ');
        grid.Transaction()->End();
    }
    // The layout holds column 0 only. Column 1 has the same lyric, so an edit that ran past the
    // line's end would show there.
    auto pLayout = LayOut(grid, 0, 1, 20000);
    CStaffLine* pLine = pLayout->GetLine(0);
    EXPECT_FALSE(pLine->IsLyricLineEmpty(0));
    EXPECT_TRUE(pLine->IsLyricLineEmpty(1));
    grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pLine->InsertLyricLine(grid.Transaction(), 0);
    grid.Transaction()->End();
    EXPECT_TRUE(pLine->IsLyricLineEmpty(0));
    EXPECT_FALSE(pLine->IsLyricLineEmpty(1));
    EXPECT_FALSE(grid.Measure(0, 1)->IsLyricLineEmpty(0)) << "outside the line";
    grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pLine->DeleteLyricLine(grid.Transaction(), 0);
    grid.Transaction()->End();
    EXPECT_FALSE(pLine->IsLyricLineEmpty(0));
}

// Staves: 0 ossia above 1, 1 regular, 2 ossia below 1, 3 regular; the line
// covers the first of two columns.
struct OssiaGrid {
    OssiaGrid() : grid(4, 2)
    {
        // The kinds are set before the layout is built, so its lines are made from staves that
        // already know which neighbour they belong to.
        Staff(0)->SetOssiaKind(CStaff::KIND_OSSIA_ABOVE);
        Staff(2)->SetOssiaKind(CStaff::KIND_OSSIA_BELOW);
        // Only column 0 gets events. A test can thus tell a staff that was emptied from one merely
        // hidden, while column 1 shows whether an edit went beyond the line.
        for (int staff = 0; staff < 4; ++staff)
            grid.InsertEvent(grid.Measure(staff, 0), 1000);
        // All four staves are visible in column 0, so a line's index in this layout is also its
        // staff's index. The tests use the two interchangeably.
        pLayout = LayOut(grid, 0, 1, 20000);
    }
    CStaff* Staff(int i) const { return grid.Measure(i, 0)->GetStaff(); }
    CTextChunk* InsertText(int nStaff)
    {
        grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CTextChunk* pText = grid.Transaction()->InsertText(grid.Measure(nStaff, 0), 500);
        grid.Transaction()->End();
        return pText;
    }
    ScoreGrid grid;
    // Declared after the grid and therefore destroyed before it, so the layout is gone by the time
    // the systems it was built from are released.
    std::unique_ptr<CSystemLayout> pLayout;
};

TEST(StaffLineTest, DeleteStaffClearsItAndItsOssiasAndKeepsTextsAndKey)
{
    OssiaGrid g;
    CTextChunk* pText = g.InsertText(1);
    g.grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    g.grid.Measure(1, 0)->SetKeySignatureUndoable(g.grid.Transaction(), 3, 0, false);
    g.grid.Transaction()->End();
    ASSERT_TRUE(g.grid.Measure(1, 0)->OwnsKeySignature());
    // Taken after the text and the key are in place, so that only the steps added by DeleteStaff
    // are counted.
    const int undoDepth = g.grid.History().GetUndoCount();

    // No Begin and End surround this call, unlike the other edits. DeleteStaff adds exactly one
    // undo step by itself, which is why a single Undo() below restores visibility, text and key
    // together.
    g.pLayout->GetLine(1)->DeleteStaff(g.grid.Transaction());

    // One undo step.
    EXPECT_EQ(g.grid.History().GetUndoCount(), undoDepth + 1);
    // The text went to the next regular staff below, past the ossia.
    EXPECT_EQ(pText->GetMeasure(), g.grid.Measure(3, 0));
    // Staves 0 and 2 are ossias of staff 1 and go with it. In each of them column 0 is hidden and
    // emptied while column 1, outside the line, stays visible.
    for (int staff : {0, 1, 2}) {
        EXPECT_FALSE(g.grid.Measure(staff, 0)->IsVisible()) << staff;
        EXPECT_TRUE(g.grid.Measure(staff, 0)->GetChunks().empty()) << staff;
        EXPECT_TRUE(g.grid.Measure(staff, 1)->IsVisible()) << staff;
    }
    EXPECT_TRUE(g.grid.Measure(3, 0)->IsVisible());
    // The key goes on in the staff's measure after the line.
    ASSERT_TRUE(g.grid.Measure(1, 1)->OwnsKeySignature());
    EXPECT_EQ(g.grid.Measure(1, 1)->GetKeySignature()->GetAccidentalCount(), 3);

    ASSERT_TRUE(g.grid.History().Undo());
    EXPECT_TRUE(g.grid.Measure(1, 0)->IsVisible());
    EXPECT_TRUE(g.grid.Measure(0, 0)->IsVisible());
    EXPECT_EQ(pText->GetMeasure(), g.grid.Measure(1, 0));
    EXPECT_TRUE(g.grid.Measure(1, 0)->OwnsKeySignature());
    EXPECT_FALSE(g.grid.Measure(1, 1)->OwnsKeySignature());
}

TEST(StaffLineTest, DeleteStaffOnTheLastLineHandsTextsUpward)
{
    OssiaGrid g;
    CTextChunk* pText = g.InsertText(3);
    g.pLayout->GetLine(3)->DeleteStaff(g.grid.Transaction());
    // The nearest regular line above, not the ossia between them.
    EXPECT_EQ(pText->GetMeasure(), g.grid.Measure(1, 0));
    EXPECT_FALSE(g.grid.Measure(3, 0)->IsVisible());
    // A regular staff's neighbours that belong to another staff stay.
    EXPECT_TRUE(g.grid.Measure(2, 0)->IsVisible());
    EXPECT_FALSE(g.grid.Measure(2, 0)->GetChunks().empty());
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
    // Staff 2 itself has neither end flag. Both bracket ends are hidden, so the line of the only
    // bracketed staff left must open and close the bracket, and the flags are set on the line
    // rather than read from the staff.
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
    // Staff entries are made for all four staves, hidden ones included, although the layout has
    // only two lines. An entry's index is therefore the staff's index, and its line pointer is
    // null for a hidden staff.
    ASSERT_EQ(pLayout->GetStaffEntryCount(), 4);
    const int y0 = pLayout->GetStaffEntry(0)->y;
    const int y2 = pLayout->GetStaffEntry(2)->y;
    // An entry's y marks the middle of its staff: two spaces down from the top of a staff that is
    // four spaces high. The bottom computed below adds the other two spaces for the same reason.
    EXPECT_EQ(y0, 2 * CMeasure::kDefaultStaffSpace);
    // A hidden staff sits halfway between its shown neighbours. With y0 = 200 and y2 = 1000 it
    // would be at 600.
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
    // One barline chunk is shared by two systems here. Both pointers have to be cleared before the
    // chunk is deleted at the end of this part.
    grid.System(0)->SetBarlinePointer(true, pRepeat);
    grid.System(1)->SetBarlinePointer(true, pRepeat);
    auto pLayout = LayOut(grid, 0, 2, 20000);
    // A reference into the layout's own column data, valid only until pLayout is reset below.
    const ColumnEntry& first = pLayout->GetColumns()[0];
    EXPECT_EQ(first.notesStart, first.keyEnd + 3 * u);
    EXPECT_EQ(pLayout->GetColumns()[1].clefEnd, u / 2 + u / 2 + u);
    // The measure area of each column runs from its notes start.
    EXPECT_EQ(grid.System(0)->GetLeftX(), first.notesStart);
    // The order matters: first the systems let go of the barline, then the layout built with it is
    // dropped, and only then is the chunk deleted. Deleting it earlier would leave the systems
    // pointing at freed memory.
    grid.System(0)->SetBarlinePointer(true, nullptr);
    grid.System(1)->SetBarlinePointer(true, nullptr);
    pLayout.reset();
    delete pRepeat;

    // The last column of a part keeps no trailer; before a new time
    // signature it keeps room for the courtesy one.
    auto pLast = LayOut(grid, 2, 1, 20000);
    EXPECT_EQ(pLast->GetColumns().back().trailerWidth, 0);
    pLast.reset();
    grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The new time signature belongs to system 2, while the next layout ends with system 1. The
    // room is planned in the line before the change, in its last column only; the first column's
    // trailer stays 0.
    CTimeSignatureChunk* pTime = grid.Transaction()->InsertTimeSignature(grid.System(2), grid.NewId());
    grid.Transaction()->End();
    ASSERT_NE(pTime, nullptr);
    auto pBefore = LayOut(grid, 0, 2, 20000);
    EXPECT_GE(pBefore->GetColumns().back().trailerWidth, 2 * u);
    EXPECT_EQ(pBefore->GetColumns().front().trailerWidth, 0);
}

TEST(SystemLayoutTest, LinesOfDifferentColumnCountsDoNotMerge)
{
    // The hook below is a lambda without captures, so the list it fills must have static storage.
    // It also outlives the test, hence the clear() that keeps a repeated run in the same process
    // from counting old messages.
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
    // The hook is removed before the first ASSERT, which would leave the function on failure. The
    // EXPECT checks above do not return, so this line is reached even when they fail and later
    // tests do not write into the list.
    AfxGetFrameworkHooks().pfnAppDoMessageBox = nullptr;
    ASSERT_EQ(messages.size(), 2u);
    // One message from each direction makes two. A layout standing alone has no neighbour to
    // compare with, and the refusal is reported with the same text as unequal column counts.
    EXPECT_EQ(messages[0], "Numbers of barlines in systems aren't equal or there are no barlines. \n"
                           "Please check barlines before merging.");
}

// Split systems: two lines of two columns each, the upper showing staff 0
// of its bars and the lower staff 1, with a note in the lower line.
struct SplitLines {
    SplitLines() : grid(2, 4)
    {
        for (int i = 0; i < 4; ++i) {
            // At this width a line takes two columns, so the four systems break into lines of
            // columns 0 and 1 and of columns 2 and 3. The merge tests rely on that break.
            grid.System(i)->SetWidth(30000);
            // Systems 0 and 1 hide staff 1 and systems 2 and 3 hide staff 0, so the two lines show
            // complementary staves.
            grid.Measure(i < 2 ? 1 : 0, i)->SetVisible(false);
        }
        pEvent = grid.InsertEvent(grid.Measure(1, 2), 5000);
        Relayout();
    }
    void Relayout() { grid.Score()->RelayoutParts(); }
    // Looked up anew on each call, so no layout pointer is held across a Relayout().
    CSystemLayout* Layout(int nIndex) const { return grid.Score()->GetPart(0)->GetPage(0)->GetLayout(nIndex); }
    int SystemCount() const { return grid.Score()->GetPart(0)->GetSystemManager()->GetSystemCount(); }
    // Joins the same two lines from either side: the upper one with its next or the lower one with
    // its previous. The undo step is closed before the relayout, and the returned flag is the
    // merge's own, taken before the lines are laid out again.
    bool Merge(bool bFromUpper)
    {
        grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        const bool bMerged = bFromUpper ? Layout(0)->MergeWithNext(grid.Transaction())
                                        : Layout(1)->MergeWithPrevious(grid.Transaction());
        grid.Transaction()->End();
        Relayout();
        return bMerged;
    }
    ScoreGrid grid;
    CVerticalEventChunk* pEvent = nullptr;
};

TEST(SystemLayoutTest, MergingLinesJoinsTheLowerLinesStavesToTheUpperLine)
{
    for (bool bFromUpper : {true, false}) {
        SCOPED_TRACE(bFromUpper ? "with the next" : "with the previous");
        SplitLines lines;
        ASSERT_EQ(lines.grid.Score()->GetPart(0)->GetPage(0)->GetLayoutCount(), 2);
        ASSERT_EQ(lines.Layout(0)->GetColumnCount(), 2);
        ASSERT_TRUE(lines.Merge(bFromUpper));
        // Four systems become two: each lower column is folded into the upper column at the same
        // place, 2 into 0 and 3 into 1. The event in staff 1 of system 2 therefore turns up in
        // system 0.
        ASSERT_EQ(lines.SystemCount(), 2);
        for (int system : {0, 1}) {
            EXPECT_TRUE(lines.grid.Measure(0, system)->IsVisible()) << system;
            EXPECT_TRUE(lines.grid.Measure(1, system)->IsVisible()) << system;
        }
        EXPECT_EQ(lines.pEvent->GetMeasure(), lines.grid.Measure(1, 0));
        EXPECT_EQ(lines.Layout(0)->GetLineCount(), 2);

        ASSERT_TRUE(lines.grid.History().Undo());
        // Undo() restores the systems and measures; the lines are laid out again by hand, as after
        // a merge.
        lines.Relayout();
        ASSERT_EQ(lines.SystemCount(), 4);
        EXPECT_EQ(lines.pEvent->GetMeasure(), lines.grid.Measure(1, 2));
        EXPECT_FALSE(lines.grid.Measure(1, 0)->IsVisible());
    }
}

TEST(SystemLayoutTest, LinesOfDifferentColumnCountsAreNotMerged)
{
    SplitLines lines;
    // Lines of one, two and one column.
    lines.grid.System(0)->SetWidth(45000);
    lines.Relayout();
    ASSERT_NE(lines.Layout(0)->GetColumnCount(), lines.Layout(1)->GetColumnCount());
    EXPECT_FALSE(lines.Merge(true));
    EXPECT_FALSE(lines.Merge(false));
    EXPECT_EQ(lines.SystemCount(), 4);
    EXPECT_EQ(lines.pEvent->GetMeasure(), lines.grid.Measure(1, 2));
}

TEST(SystemLayoutTest, StaffOrderExchangesTheMeasuresOfTheLinesColumns)
{
    ScoreGrid grid(3, 2);
    auto pLayout = LayOut(grid, 0, 1, 20000);
    const std::vector<CMeasure*> before{grid.Measure(0, 0), grid.Measure(1, 0), grid.Measure(2, 0)};
    const auto column = [&](int nSystem) {
        return std::vector<CMeasure*>{grid.Measure(0, nSystem), grid.Measure(1, nSystem), grid.Measure(2, nSystem)};
    };
    const std::vector<CMeasure*> outside = column(1);
    CTransaction* pTransaction = grid.Transaction();
    // Not a permutation of the staves there are: nothing moves.
    for (const std::vector<int>& order : {std::vector<int>{0, 0, 1}, std::vector<int>{0, 1, 3},
                                          std::vector<int>{3, 2, 1, 0}, std::vector<int>{-1, 1, 2}}) {
        pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        // The rejected orders cover a duplicate, an index one past the last staff, too many
        // entries and a negative index. Each must return false before any measure has moved.
        EXPECT_FALSE(pLayout->ApplyStaffOrder(order.data(), int(order.size()), pTransaction, true));
        pTransaction->End();
        EXPECT_EQ(column(0), before);
    }
    const int order[] = {2, 0, 1};
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_TRUE(pLayout->ApplyStaffOrder(order, 3, pTransaction, true));
    pTransaction->End();
    // order[i] names the old staff whose measure comes to place i, not the place staff i goes to.
    // With {2, 0, 1} the top staff receives the measure that was at the bottom.
    EXPECT_EQ(column(0), (std::vector<CMeasure*>{before[2], before[0], before[1]}));
    // The measures moved while the staves stayed, so each measure has to point to the staff of its
    // new row.
    for (int staff = 0; staff < 3; ++staff)
        EXPECT_EQ(grid.Measure(staff, 0)->GetStaff(), grid.Score()->GetPart(0)->GetSystemManager()->GetStaff(staff));
    EXPECT_EQ(column(1), outside);
    ASSERT_TRUE(grid.History().Undo());
    EXPECT_EQ(column(0), before);
}

TEST(SystemLayoutTest, UnusedVoicesLeaveTheLinesMeasuresOrTheStaffToItsEnd)
{
    ScoreGrid grid(1, 3);
    CTransaction* pTransaction = grid.Transaction();
    for (int system = 0; system < 3; ++system) {
        CVerticalEventChunk* pEvent = grid.InsertEvent(grid.Measure(0, system), 1000);
        pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        pTransaction->InsertRest(pEvent, 0, 4);
        pTransaction->InsertRest(pEvent, 1, 4);
        pTransaction->End();
    }
    const auto voiceOne = [&] {
        return std::vector<bool>{grid.Measure(0, 0)->HasVoice(1), grid.Measure(0, 1)->HasVoice(1),
                                 grid.Measure(0, 2)->HasVoice(1)};
    };
    std::array<int, 400> table{};
    auto pFirst = LayOut(grid, 0, 2, 20000);
    pFirst->GetVoiceUsage(&table);
    EXPECT_EQ(table[0], 1);
    EXPECT_EQ(table[1], 1);
    EXPECT_EQ(table[2], 0);
    // The table goes back in as a list of what to keep: a zero entry marks the voice for removal.
    // Voice 0 keeps its 1 and survives. The same table is used again for the second layout.
    table[1] = 0;
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pFirst->RemoveUnusedVoices(pTransaction, table, false);
    pTransaction->End();
    EXPECT_EQ(voiceOne(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(grid.Measure(0, 0)->HasVoice(0));

    ASSERT_TRUE(grid.History().Undo());
    auto pSecond = LayOut(grid, 1, 1, 20000);
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // With the last argument true the removal starts at the line's first column and runs to the
    // staff's end. The line holds column 1 only, yet column 2 loses the voice too, while column 0
    // before it keeps it.
    pSecond->RemoveUnusedVoices(pTransaction, table, true);
    pTransaction->End();
    EXPECT_EQ(voiceOne(), (std::vector<bool>{true, false, false}));
}

TEST(SystemLayoutTest, HidingAStaffFromAColumnDeletesItInTheLinesFromThere)
{
    SplitLines lines;
    ScoreGrid& grid = lines.grid;
    for (int system = 0; system < 4; ++system) {
        grid.Measure(0, system)->SetVisible(true);
        grid.Measure(1, system)->SetVisible(true);
    }
    // The constructor hid one staff in each line, so after showing all measures the lines are
    // built again. The staff to be hidden then has a place in both of them.
    lines.Relayout();
    CPart* pPart = grid.Score()->GetPart(0);
    const CStaff* pStaff = pPart->GetSystemManager()->GetStaff(1);
    ASSERT_EQ(lines.Layout(1)->GetSystem(), grid.System(2));
    grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // From column 1 on: the line that opens with column 2 only.
    pPart->HideStaffFromUndoable(grid.Transaction(), pStaff, 1);
    grid.Transaction()->End();
    // Column 1 lies inside the first line, which opens with column 0 and is left alone. Hiding
    // begins at the next line, so the column asked for still shows the staff and columns 2 and 3
    // do not.
    EXPECT_FALSE(grid.Measure(1, 2)->IsVisible());
    EXPECT_FALSE(grid.Measure(1, 3)->IsVisible());
    EXPECT_TRUE(grid.Measure(1, 2)->GetChunks().empty());
    EXPECT_TRUE(grid.Measure(0, 2)->IsVisible());
    EXPECT_TRUE(grid.Measure(1, 1)->IsVisible()) << "a line that opens before the column";
    ASSERT_TRUE(grid.History().Undo());
    EXPECT_TRUE(grid.Measure(1, 2)->IsVisible());
    EXPECT_EQ(grid.Measure(1, 2)->CountEvents(), 1);
}

// Two columns stored 10000 and 20000 wide, justified to 9000 and 18000.
struct JustifiedLine {
    JustifiedLine() : grid(1, 3)
    {
        grid.System(0)->SetWidth(10000);
        grid.System(1)->SetWidth(20000);
        grid.System(2)->SetWidth(5000);
        // The stored widths add up to 30000 and the line gets 27000, so each column is shown at
        // nine tenths. System 2 is left out of the line to show that edits do not reach it.
        pLayout = LayOut(grid, 0, 2, 27000);
    }
    // These are the stored widths. GetJustifiedWidth() gives the displayed ones, and the edits
    // under test copy the latter, scaled, into the former.
    std::vector<int> Widths() const { return {grid.System(0)->GetWidth(), grid.System(1)->GetWidth()}; }
    ScoreGrid grid;
    std::unique_ptr<CSystemLayout> pLayout;
};

TEST(SystemLayoutTest, WidthEditsStoreScaledDisplayedWidthsAsOneUndoStep)
{
    struct Case {
        bool freeze;
        int amount; // widen by
        std::vector<int> widths;
    };
    // Widening scales the displayed widths, not the stored ones. Adding 13500 to 27000 is a factor
    // of 1.5, so 9000 and 18000 become 13500 and 27000; taking 13500 away halves them. An amount
    // of 0 stores the same widths as freezing.
    for (const Case& c : {Case{false, 0, {9000, 18000}}, Case{false, 13500, {13500, 27000}},
                          Case{false, -13500, {4500, 9000}}, Case{true, 0, {9000, 18000}}}) {
        JustifiedLine line;
        ASSERT_EQ(line.grid.System(0)->GetJustifiedWidth(), 9000);
        CTransaction* pTransaction = line.grid.Transaction();
        pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        if (c.freeze)
            line.pLayout->FreezeWidths(pTransaction);
        else
            line.pLayout->WidenBy(pTransaction, c.amount);
        pTransaction->End();
        EXPECT_EQ(line.Widths(), c.widths) << c.amount;
        EXPECT_EQ(line.grid.System(2)->GetWidth(), 5000) << "a system outside the line";
        ASSERT_TRUE(line.grid.History().Undo());
        EXPECT_EQ(line.Widths(), (std::vector<int>{10000, 20000})) << c.amount;
    }
}

TEST(SystemLayoutTest, ParameterEditsReachTheColumnsOrThePartsEnd)
{
    ScoreGrid grid(2, 4);
    // The line holds columns 1 and 2.
    auto pLayout = LayOut(grid, 1, 2, 20000);
    CTransaction* pTransaction = grid.Transaction();
    const auto param = [&](int nSystem, int nParam) { return grid.System(nSystem)->GetLayoutParam(nParam); };
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pLayout->SetVerticalMargin(pTransaction, 700, false);
    pLayout->SetLabelOffset(pTransaction, 300);
    pLayout->SetExtraSpace(pTransaction, 500);
    pTransaction->End();
    for (int system : {0, 1, 2, 3}) {
        const bool bInLine = system == 1 || system == 2;
        // Comparing two booleans checks both directions at once: the columns of the line must have
        // the new value and the others must not.
        EXPECT_EQ(param(system, CSystem::PARAM_LINE_SPACING) == 700, bInLine) << system;
        EXPECT_EQ(param(system, CSystem::PARAM_LINE_OFFSET) == 300, bInLine) << system;
        // The extra space goes to the line's first column alone, unlike margin and label offset.
        // SetExtraSpaceAll below is the call that writes it to each column of the line.
        EXPECT_EQ(param(system, CSystem::PARAM_SPACE_ABOVE) == 500, system == 1) << system;
    }
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pLayout->SetVerticalMargin(pTransaction, 900, true);
    pLayout->SetExtraSpaceAll(pTransaction, 600);
    pLayout->SetStaffSpacing(pTransaction, 1, 111, 222, 333, false);
    pTransaction->End();
    for (int system : {0, 1, 2, 3}) {
        // The flag true carries the margin on to the part's last system, but not back to column 0,
        // which lies before the line.
        EXPECT_EQ(param(system, CSystem::PARAM_LINE_SPACING) == 900, system >= 1) << system;
        EXPECT_EQ(param(system, CSystem::PARAM_SPACE_ABOVE) == 600, system == 1 || system == 2) << system;
        const CMeasure* pMeasure = grid.Measure(1, system);
        EXPECT_EQ(pMeasure->GetSpaceAbove() == 111 && pMeasure->GetSpaceBelow() == 222
                      && pMeasure->GetStaffSpace() == 333,
                  system == 1 || system == 2)
            << system;
        EXPECT_NE(grid.Measure(0, system)->GetSpaceAbove(), 111) << "the other staff";
    }
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pLayout->SetStaffSpacing(pTransaction, 0, 10, 20, 30, true);
    pLayout->SetStaffSpacing(pTransaction, 5, 10, 20, 30, true); // no such line: nothing
    pTransaction->End();
    for (int system : {0, 1, 2, 3})
        EXPECT_EQ(grid.Measure(0, system)->GetSpaceAbove() == 10, system >= 1) << system;
}

TEST(SystemLayoutTest, ClearStaffGroupTakesTheOssiasAndShowStaffBringsTheStaffBack)
{
    OssiaGrid g;
    CTransaction* pTransaction = g.grid.Transaction();
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    g.pLayout->ClearStaffGroup(pTransaction, 1, false);
    pTransaction->End();
    for (int staff : {0, 1, 2}) {
        EXPECT_FALSE(g.grid.Measure(staff, 0)->IsVisible()) << staff;
        EXPECT_TRUE(g.grid.Measure(staff, 0)->GetChunks().empty()) << staff;
        EXPECT_TRUE(g.grid.Measure(staff, 1)->IsVisible()) << "outside the line";
    }
    EXPECT_FALSE(g.grid.Measure(3, 0)->GetChunks().empty());
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // Only the regular staff returns. Its ossias, hidden along with it by ClearStaffGroup, remain
    // hidden, as the check on staff 2 shows.
    g.pLayout->ShowStaff(pTransaction, 1, false);
    // A regular staff below an ossia-below staff is a group of its own.
    g.pLayout->ClearStaffGroup(pTransaction, 3, true);
    pTransaction->End();
    EXPECT_TRUE(g.grid.Measure(1, 0)->IsVisible());
    EXPECT_FALSE(g.grid.Measure(2, 0)->IsVisible());
    EXPECT_FALSE(g.grid.Measure(3, 0)->IsVisible());
    // The last argument was true for staff 3, so the clearing runs past the line into column 1.
    // Staff 1 was cleared with false and is still visible there.
    EXPECT_FALSE(g.grid.Measure(3, 1)->IsVisible());
    EXPECT_TRUE(g.grid.Measure(1, 1)->IsVisible());
}

TEST(SystemLayoutTest, SplitAtIndentsTheRightPieceAtTheLinesHeight)
{
    ScoreGrid grid(2, 3, 10000);
    for (int system = 0; system < 3; ++system)
        grid.System(system)->SetWidth(10000);
    grid.System(0)->SetLayoutParam(CSystem::PARAM_LINE_LEFT_INDENT, 400);
    grid.System(0)->SetLayoutParam(CSystem::PARAM_LINE_RIGHT_INDENT, 200);
    grid.System(0)->SetLayoutParam(CSystem::PARAM_SPACE_ABOVE, 1000);
    grid.Measure(1, 0)->SetParam(CMeasure::PARAM_SPACE_ABOVE, 1500);
    grid.Measure(1, 0)->SetParam(CMeasure::PARAM_SPACE_BELOW, 2500);
    grid.Measure(1, 0)->SetParam(CMeasure::PARAM_STAFF_SPACE, 90);
    grid.Measure(1, 0)->SetParam(CMeasure::PARAM_LYRICS_POS, 7);
    auto pLayout = LayOut(grid, 0, 3, 30600);
    // 30600 less the indents of 400 and 200, both read from the line's first system.
    ASSERT_EQ(pLayout->GetAvailableWidth(), 30000);
    // Read before the split, since the expected space above the right piece is derived from the
    // height of the undivided line.
    const int height = pLayout->GetHeight();
    CTransaction* pTransaction = grid.Transaction();

    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // Without a system to open the right piece there is nothing to split. The call returns false
    // and the right indent is still the old one.
    EXPECT_FALSE(pLayout->SplitAt(pTransaction, grid.System(0), nullptr, 10000));
    pTransaction->End();
    EXPECT_EQ(grid.System(0)->GetLayoutParam(CSystem::PARAM_LINE_RIGHT_INDENT), 200);

    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_TRUE(pLayout->SplitAt(pTransaction, grid.System(0), grid.System(1), 10000));
    pTransaction->End();
    CSystem* pRight = grid.System(1);
    // Both pieces give up 1800 at the cut. The right one starts at 10000 + 400 + 1800 = 12200; the
    // left one gets a right indent of 22000, which leaves 30600 - 400 - 22000 = 8200, just the
    // reduced width of its single column.
    EXPECT_EQ(pRight->GetLayoutParam(CSystem::PARAM_LINE_LEFT_INDENT), 10000 + 400 + 1800);
    EXPECT_EQ(grid.System(0)->GetLayoutParam(CSystem::PARAM_LINE_RIGHT_INDENT), 30000 + 200 - 10000 + 1800);
    EXPECT_EQ(grid.System(0)->GetWidth(), 10000 - 1800);
    EXPECT_EQ(pRight->GetWidth(), 10000 - 1800);
    EXPECT_EQ(grid.System(2)->GetWidth(), 10000);
    // Less space above by the line's full height lifts the right piece back up beside the left one
    // instead of below it. The value may well be negative.
    EXPECT_EQ(pRight->GetLayoutParam(CSystem::PARAM_SPACE_ABOVE), 1000 - height);
    const CMeasure* pMeasure = grid.Measure(1, 1);
    // The right piece opens with column 1, whose staff settings must now match those of column 0.
    // Otherwise its staves would not line up with the left piece's.
    EXPECT_EQ(pMeasure->GetSpaceAbove(), 1500);
    EXPECT_EQ(pMeasure->GetSpaceBelow(), 2500);
    EXPECT_EQ(pMeasure->GetStaffSpace(), 90);
    EXPECT_EQ(pMeasure->GetParam(CMeasure::PARAM_LYRICS_POS), 7);
}

TEST(SystemLayoutTest, InsertStaffNearPlacesTheStaffOutsideTheNeighboursOssiaGroup)
{
    // Staves: 0 ossia above 1, 1 regular, 2 ossia below 1, 3 regular.
    struct Case {
        int line;
        bool after;
        int kind;
        int index;  // of the staff given back
        int staves; // afterwards
    };
    const int regular = CStaff::KIND_NORMAL;
    const int above = CStaff::KIND_OSSIA_ABOVE;
    const int below = CStaff::KIND_OSSIA_BELOW;
    for (const Case& c : {Case{3, false, regular, 3, 5}, Case{1, true, regular, 3, 5}, Case{1, false, regular, 0, 5},
                          Case{3, true, regular, 4, 5}, Case{1, false, above, 0, 4}, Case{1, true, below, 2, 4},
                          Case{3, true, below, 4, 5}, Case{3, false, above, 3, 5}}) {
        OssiaGrid g;
        CSystemManager* pManager = g.Staff(1)->GetSystemManager();
        CTransaction* pTransaction = g.grid.Transaction();
        pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CStaff* pStaff = g.pLayout->InsertStaffNear(pTransaction, g.pLayout->GetLine(c.line), c.after, c.kind, 100);
        pTransaction->End();
        const std::string label = std::to_string(c.line) + (c.after ? " after, kind " : " before, kind ")
                                  + std::to_string(c.kind);
        ASSERT_NE(pStaff, nullptr) << label;
        EXPECT_EQ(pManager->IndexOfStaff(pStaff), c.index) << label;
        EXPECT_EQ(pStaff->GetOssiaKind(), c.kind) << label;
        EXPECT_EQ(pManager->GetStaffCount(), c.staves) << label;
        // Undo is only tried where a staff was really inserted. In the other cases the count was 4
        // all along.
        if (c.staves == 5) {
            ASSERT_TRUE(g.grid.History().Undo()) << label;
            EXPECT_EQ(pManager->GetStaffCount(), 4) << label;
        }
    }
}

TEST(SystemLayoutTest, InsertStaffNearShowsARegularStaffHiddenInTheLine)
{
    ScoreGrid grid(3, 2);
    grid.Measure(2, 0)->SetVisible(false);
    auto pLayout = LayOut(grid, 0, 1, 20000);
    ASSERT_EQ(pLayout->GetLineCount(), 2);
    CStaff* pHidden = grid.Measure(2, 0)->GetStaff();
    grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_EQ(pLayout->InsertStaffNear(grid.Transaction(), pLayout->GetLine(1), true, CStaff::KIND_NORMAL, 0), pHidden);
    grid.Transaction()->End();
    EXPECT_EQ(pHidden->GetSystemManager()->GetStaffCount(), 3);
    EXPECT_TRUE(grid.Measure(2, 0)->IsVisible());
}

TEST(SystemLayoutTest, IndentsGiveTheOtherColumnsTheLayoutOfTheFollowingSystem)
{
    ScoreGrid grid(2, 4);
    // Gives each parameter of a system a recognisable value, base plus parameter id. The loop
    // needs the ids to be consecutive; the checks below rest on left indent 1, right indent 2,
    // offset 3 and space above 4, so base 100 yields an offset of 103.
    const auto setLayout = [&](int nSystem, int nBase) {
        for (int param = CSystem::PARAM_LINE_SPACING; param <= CSystem::PARAM_SPACE_ABOVE; ++param)
            grid.System(nSystem)->SetLayoutParam(param, nBase + param);
        grid.Measure(1, nSystem)->SetParam(CMeasure::PARAM_SPACE_ABOVE, nBase + 10);
        grid.Measure(1, nSystem)->SetParam(CMeasure::PARAM_STAFF_SPACE, nBase + 11);
    };
    setLayout(0, 100);
    setLayout(3, 300);
    CTransaction* pTransaction = grid.Transaction();
    // Columns 0 to 2: system 3 follows the line.
    auto pLayout = LayOut(grid, 0, 3, 30000);
    const int offsetBefore = grid.System(1)->GetLayoutParam(CSystem::PARAM_LINE_OFFSET);
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pLayout->SetLeftIndent(pTransaction, 900);
    pTransaction->End();
    EXPECT_EQ(grid.System(0)->GetLayoutParam(CSystem::PARAM_LINE_LEFT_INDENT), 900);
    EXPECT_EQ(grid.System(0)->GetLayoutParam(CSystem::PARAM_LINE_OFFSET), 103) << "the first column keeps its own";
    for (int system : {1, 2}) {
        // The copied range includes the indents, so columns 1 and 2 get system 3's left indent of
        // 301 and not the 900 set on the line. Only the first column carries the new indent.
        for (int param = CSystem::PARAM_LINE_SPACING; param <= CSystem::PARAM_SPACE_ABOVE; ++param)
            EXPECT_EQ(grid.System(system)->GetLayoutParam(param), 300 + param) << system << " " << param;
        EXPECT_EQ(grid.Measure(1, system)->GetSpaceAbove(), 310) << system;
        EXPECT_EQ(grid.Measure(1, system)->GetStaffSpace(), 311) << system;
    }
    ASSERT_TRUE(grid.History().Undo());
    EXPECT_EQ(grid.System(1)->GetLayoutParam(CSystem::PARAM_LINE_OFFSET), offsetBefore);
    EXPECT_EQ(grid.System(0)->GetLayoutParam(CSystem::PARAM_LINE_LEFT_INDENT), 101);

    // The part's last line: its first column is the reference.
    auto pLast = LayOut(grid, 2, 2, 30000);
    // Set after the layout was built and without a transaction. System 3 still holds its 300
    // values, so any 200 value found there later must have been copied from system 2.
    setLayout(2, 200);
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pLast->SetRightIndent(pTransaction, 700);
    pTransaction->End();
    EXPECT_EQ(grid.System(2)->GetLayoutParam(CSystem::PARAM_LINE_RIGHT_INDENT), 700);
    // The copy holds the reference's right indent from before the edit, 202, not the new 700. The
    // edited indent stays with the line's first column here as well.
    EXPECT_EQ(grid.System(3)->GetLayoutParam(CSystem::PARAM_LINE_RIGHT_INDENT), 202);
    EXPECT_EQ(grid.System(3)->GetLayoutParam(CSystem::PARAM_SPACE_ABOVE), 204);
    EXPECT_EQ(grid.Measure(1, 3)->GetStaffSpace(), 211);
}

} // namespace
} // namespace qv
