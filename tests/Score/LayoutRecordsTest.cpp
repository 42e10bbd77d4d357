// The records layout keeps for placed objects: the pools they come from,
// graphic entries, drag handles with their partners, and the selection and
// rubber band that collect picked entries and measures.

#include "LayoutProbe.h"
#include "ScoreGrid.h"
#include "Ids/StringIds.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/RecordPools.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Slur.h"
#include "Score/Stem.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

namespace qv {
namespace {

using test::ProbeChunk;
using test::ScoreGrid;

TEST(RecordPoolTest, GrowsByAThousandAndHandsOutClearedRecords)
{
    CGraphicEntryPool pool;
    // The first take finds the pool empty and grows it by 1000 records, which are handed out from
    // the highest index down: 999 to 0. The next take grows it again to 2000 and so returns 1999.
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(TakeGraphicEntry(&pool), 999 - i);
    EXPECT_EQ(TakeGraphicEntry(&pool), 1999);
    EXPECT_EQ(pool.GetCapacity(), 2000);
    // A record given back and taken again comes back clear.
    ChunkGraphicEntry& entry = pool[1999];
    CStaffLine line;
    entry.owner = &line;
    entry.entryFlags = 0x44;
    entry.spare = 77;
    entry.owner = nullptr;
    // entryFlags and spare still hold 0x44 and 77 when the record goes back, so the zeros below
    // come from the pool. Only the record's link to its pool and its own index stay filled in.
    GiveBackGraphicEntry(&pool, 1999);
    ASSERT_EQ(TakeGraphicEntry(&pool), 1999);
    EXPECT_EQ(pool[1999].owner, nullptr);
    EXPECT_EQ(pool[1999].chunk, nullptr);
    EXPECT_EQ(pool[1999].entryFlags, 0);
    EXPECT_EQ(pool[1999].spare, 0);
    EXPECT_EQ(pool[1999].pool, &pool);
    EXPECT_EQ(pool[1999].index, 1999);
}

TEST(RecordPoolTest, RectanglesThatTouchIntersect)
{
    ChunkGraphicEntry entry;
    entry.left = 100;
    entry.right = 200;
    entry.bottom = 1000;
    entry.top = 2000;
    struct Case {
        int x1, y1, x2, y2;
        bool meets;
    };
    // Bounds are inclusive on every side and y grows upward, with bottom below top. A right edge
    // of 200 therefore meets a rectangle starting at 200 but not one starting at 201, and a
    // rectangle without any size counts as a point.
    const Case cases[] = {
        {200, 1500, 300, 1600, true},   // shares the right edge
        {0, 2000, 100, 2100, true},     // shares the top-left corner
        {201, 1500, 300, 1600, false},  // one unit to the right
        {120, 2001, 180, 2100, false},  // one unit above
        {50, 500, 250, 2500, true},     // encloses the entry
        {150, 1500, 150, 1500, true},   // a point inside
    };
    for (const Case& c : cases)
        EXPECT_EQ(entry.Intersects(c.x1, c.y1, c.x2, c.y2), c.meets) << c.x1 << "," << c.y1;
}

TEST(RecordPoolTest, EntryOutsideTheClipAsksItsChunkForNothing)
{
    CGraphicEntryPool pool;
    ProbeChunk chunk(1, 0, 0, 0, 0);
    const int index = TakeGraphicEntry(&pool);
    pool[index].Set(&chunk, 10000, 0, 10100, 10, 10000);
    CDrawContext context(nullptr);
    const CRect clip(0, 0, 100, 100);
    // The clip ends at x 100 and the entry starts at 10000, so the chunk's Draw is not called.
    // Once the entry is moved to 10..20 it is called once.
    pool[index].Draw(&context, 0, &clip, 0);
    EXPECT_EQ(chunk.m_nDraws, 0);
    pool[index].left = 10;
    pool[index].right = 20;
    pool[index].Draw(&context, 0, &clip, 0);
    EXPECT_EQ(chunk.m_nDraws, 1);
    // Selected and hidden chunks draw in their state colours.
    chunk.SetPendingSelected();
    chunk.SetHidden(true);
    // A null clip draws without testing the position. The caller's flags are kept, and the entry
    // adds the chunk's state flags to them.
    pool[index].Draw(&context, DRAW_ACTIVE, nullptr, 0);
    EXPECT_EQ(chunk.m_nLastFlags, int(DRAW_ACTIVE | DRAW_SELECTED | DRAW_HIDDEN));
    // Giving an entry back also takes it off its chunk's list of drawn items. The chunk is
    // destroyed before the pool here, so the link between them has to go first.
    GiveBackGraphicEntry(&pool, index);
    EXPECT_TRUE(chunk.GetDrawnItems().empty());
}

TEST(DragHandleTest, PartnersAreLinkedBothWaysAndUnlinkedOnRelease)
{
    CHandlePool pool;
    const int h = TakeHandle(&pool);
    const int k = TakeHandle(&pool);
    const int a = TakeHandle(&pool);
    const int b = TakeHandle(&pool);
    pool[h].SetPartner(a);
    pool[k].SetPartner(b);
    EXPECT_EQ(pool[a].partner, h);
    EXPECT_EQ(pool[b].partner, k);

    // Pairing two handles that already have partners must release both old ones. The pairs h-a and
    // k-b become h-k, and a and b end at -1; otherwise they would still point at handles that no
    // longer point back.
    pool[h].SetPartner(k);
    EXPECT_EQ(pool[h].partner, k);
    EXPECT_EQ(pool[k].partner, h);
    EXPECT_EQ(pool[a].partner, -1);
    EXPECT_EQ(pool[b].partner, -1);
    EXPECT_EQ(pool[h].GetPartner(), &pool[k]);

    // Giving a handle back clears its partner's link too, so the partner can't refer to a record
    // that may be handed out again.
    GiveBackHandle(&pool, h);
    EXPECT_EQ(pool[k].partner, -1);
    // Unlinking a handle that has no partner is allowed and changes nothing.
    pool[k].SetPartner(-1);
    EXPECT_EQ(pool[k].partner, -1);
}

// One staff of three measures laid out on one line of 30000 units.
class LaidOutLine : public testing::Test {
protected:
    LaidOutLine()
        : m_grid(3, 3)
    {
    }
    // Builds a fresh layout in the order it needs: columns, then the width, then the staff lines,
    // then the pass that places the content. Tests insert their events, probes and slurs before
    // this call so that they receive graphic entries and handles. Line() may be used only
    // afterwards.
    void LayOut()
    {
        m_layout = std::make_unique<CSystemLayout>();
        for (int i = 0; i < 3; ++i)
            m_layout->AddColumn(m_grid.System(i));
        m_layout->SetWidth(30000);
        m_layout->BuildStaffLines();
        m_layout->Relayout(false);
    }
    CStaffLine* Line(int n) const { return m_layout->GetLine(n); }
    CRecordPools* Pools() const { return m_grid.Score()->GetRecordPools(); }

    ScoreGrid m_grid;
    // Declared after m_grid so that it is destroyed first. Deleting the layout gives its records
    // back to pools that are reached through the grid's score, and these must still exist then.
    std::unique_ptr<CSystemLayout> m_layout;
};

TEST_F(LaidOutLine, GivenBackEntriesLeaveTheirOwnList)
{
    m_grid.InsertEvent(m_grid.Measure(0, 0), 0x4000);
    m_grid.InsertEvent(m_grid.Measure(0, 1), 0x4000);
    LayOut();
    CStaffLine* pLine = Line(0);
    ASSERT_EQ(pLine->GetLyricEntries().size(), 2u);
    const size_t chunks = pLine->GetChunkEntries().size();
    const size_t barlines = pLine->GetBarlineEntries().size();
    // The caller passes only the index; the entry is removed from the one list that holds it. The
    // sizes taken before show that the other two lists are untouched.
    GiveBackGraphicEntry(&Pools()->entries, pLine->GetLyricEntries().front());
    EXPECT_EQ(pLine->GetLyricEntries().size(), 1u);
    EXPECT_EQ(pLine->GetChunkEntries().size(), chunks);
    EXPECT_EQ(pLine->GetBarlineEntries().size(), barlines);
    // Deleting the layout gives every record back.
    const int free = Pools()->entries.GetFreeCount();
    const int held = int(pLine->GetLyricEntries().size() + chunks + barlines) +
                     int(Line(1)->GetLyricEntries().size() + Line(1)->GetChunkEntries().size() +
                         Line(1)->GetBarlineEntries().size() + Line(2)->GetChunkEntries().size() +
                         Line(2)->GetLyricEntries().size() + Line(2)->GetBarlineEntries().size());
    m_layout.reset();
    EXPECT_EQ(Pools()->entries.GetFreeCount(), free + held);
}

TEST_F(LaidOutLine, DraggingOneOfSeveralSelectedObjectsMovesThemAll)
{
    std::vector<ProbeChunk*> probes;
    for (int i = 0; i < 3; ++i) {
        // The probes start 0, 100 and 200 units from the left edge of the second measure, so each
        // has an anchor of its own and a wrong offset would show.
        probes.push_back(new ProbeChunk(m_grid.NewId(), 100 * i, 0x8800000, 100 * i + 50, 0x8800800));
        probes.back()->SetMeasure(m_grid.Measure(0, 1));
    }
    LayOut();
    CStaffLine* pLine = Line(0);
    ASSERT_EQ(pLine->GetHandles().size(), 3u);
    for (int index : pLine->GetHandles())
        EXPECT_EQ(pLine->GetHandle(index)->owner, pLine);
    probes[0]->SetPendingSelected();
    probes[2]->SetPendingSelected();
    // Looks the handle up by chunk id, kind 1 and number 1, the values that
    // ProbeChunk::AddHitItems gives its handle.
    CDrawnItem* pHandle = pLine->FindHandle(probes[0]->GetId(), 1, 1);
    ASSERT_NE(pHandle, nullptr);
    pHandle->DragTo(pHandle->anchorX + 40, 0x800400, m_grid.Transaction());
    // The probes stand in the second system, whose left edge lies one width of the first system
    // into the line.
    const int measureLeft = m_grid.System(0)->GetJustifiedWidth();
    // DragTo receives x counted from the measure's left edge, while handles and anchors count from
    // the start of the line. Each selected object gets the same shift of 40 added to its own
    // anchor, so a probe anchored 200 units into the measure is told 240.
    EXPECT_EQ(probes[0]->m_nDragX, 40 + probes[0]->GetFirstDrawnItem()->anchor - measureLeft);
    EXPECT_EQ(probes[2]->m_nDragX, 40 + probes[2]->GetFirstDrawnItem()->anchor - measureLeft);
    // The number is still at its initial -1, so DragTo was not called for the unselected probe.
    EXPECT_EQ(probes[1]->m_nDragNumber, -1);
    // An unselected object moves alone.
    pLine->FindHandle(probes[1]->GetId(), 1, 1)->DragTo(probes[1]->GetFirstDrawnItem()->anchor, 0x800500,
                                                           m_grid.Transaction());
    EXPECT_EQ(probes[1]->m_nDragY, 0x800500);
}

// A slur's handle drag highlights the chords the slur covers, and a move
// that ends it earlier leaves the chord it no longer covers plain.
TEST_F(LaidOutLine, DraggingASpannerMarksTheChordsItCovers)
{
    CTransaction* pTransaction = m_grid.Transaction();
    std::vector<CStemChunk*> chords;
    // Both chords lie within the slur created below, which runs from 1000 to 20000. Each insertion
    // is wrapped in a Begin and End pair of its own.
    for (int x : {5000, 15000}) {
        CVerticalEventChunk* pEvent = m_grid.InsertEvent(m_grid.Measure(0, 0), x);
        pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        chords.push_back(pTransaction->InsertStem(pEvent, 0, 5));
        pTransaction->InsertNote(chords.back(), 0x88004);
        pTransaction->End();
    }
    pTransaction->Begin(IDS_UNDO_INSERT_SLUR);
    CSlurChunkData* pSlur = CreateSlurUndoable(pTransaction, m_grid.Measure(0, 0), 1000, m_grid.Measure(0, 0), 20000);
    pTransaction->End();
    ASSERT_NE(pSlur, nullptr);
    LayOut();
    CStaffLine* pLine = Line(0);
    CDrawnItem* pEnd = nullptr;
    // A slur has several kinds of handle, so the search compares both the chunk and the kind to
    // find the one at its end.
    for (int index : pLine->GetHandles()) {
        CDrawnItem* pHandle = pLine->GetHandle(index);
        if (pHandle->chunk == pSlur->GetFirstChunk() && pHandle->handleKind == SLUR_HANDLE_END)
            pEnd = pHandle;
    }
    ASSERT_NE(pEnd, nullptr);
    EXPECT_FALSE(chords[0]->IsMarked());
    // Starting the drag is enough to mark the covered chords; nothing has moved yet.
    pEnd->BeginDrag();
    EXPECT_TRUE(chords[0]->IsMarked());
    EXPECT_TRUE(chords[1]->IsMarked());

    // Takes the midpoint between the drawn anchors rather than between 5000 and 15000, because the
    // layout decides where the chords really stand. The slur's end then falls after the first
    // chord and before the second.
    const int between = (chords[0]->GetFirstDrawnItem()->anchor + chords[1]->GetFirstDrawnItem()->anchor) / 2;
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pEnd->MoveTo(between, int(pEnd->anchorY), pTransaction);
    pTransaction->End();
    EXPECT_TRUE(chords[0]->IsMarked());
    EXPECT_FALSE(chords[1]->IsMarked());
}

TEST(ScoreSelectionTest, ReportsTheRangeAndVoiceOfWhatWasPicked)
{
    ScoreGrid grid(3, 6);
    CScoreSelection selection;
    EXPECT_TRUE(selection.IsEmpty());
    // An empty selection answers INT_MAX as its first system and -1 as its last, so code that
    // loops from first to last does nothing. Its common voice is -2, which differs from the -1
    // given below for objects of mixed voices.
    EXPECT_EQ(selection.GetFirstSystemIndex(), INT_MAX);
    EXPECT_EQ(selection.GetLastSystemIndex(), -1);
    EXPECT_EQ(selection.GetCommonVoice(), -2);
    EXPECT_EQ(selection.GetFirstMeasure(-1), nullptr);

    // The measures are added out of order: systems 5, 3 and 4. The first measure is thus the one
    // in the lowest system, not the first one added. Its argument limits the search to one staff,
    // and -1 accepts any staff.
    selection.AddMeasure(grid.Measure(1, 5));
    selection.AddMeasure(grid.Measure(1, 3));
    selection.AddMeasure(grid.Measure(2, 4));
    EXPECT_EQ(selection.GetFirstSystemIndex(), 3);
    EXPECT_EQ(selection.GetLastSystemIndex(), 5);
    EXPECT_EQ(selection.GetFirstMeasure(-1), grid.Measure(1, 3));
    EXPECT_EQ(selection.GetFirstMeasure(2), grid.Measure(2, 4));

    ProbeChunk note(1, 0, 0, 0, 0, 2);
    ProbeChunk rest(2, 0, 0, 0, 0, 2);
    ProbeChunk chord(3, 0, 0, 0, 0, 1);
    selection.AddObject(&note);
    selection.AddObject(&rest);
    EXPECT_EQ(selection.GetCommonVoice(), 2);
    selection.AddObject(&chord);
    EXPECT_EQ(selection.GetCommonVoice(), -1);
}

TEST(ScoreSelectionTest, HighlightsEveryPickedEntryAndMeasure)
{
    // Records each call together with its on or off state, so the comparisons below check the
    // order and the number of calls as well as the targets.
    struct Painter : ISelectionPainter {
        void HighlightItem(ChunkGraphicEntry* pItem, bool bOn, int) override { items.emplace_back(pItem, bOn); }
        void PaintItemHighlight(CMeasure* pMeasure, bool bOn) override { measures.emplace_back(pMeasure, bOn); }
        std::vector<std::pair<ChunkGraphicEntry*, bool>> items;
        std::vector<std::pair<CMeasure*, bool>> measures;
    } painter;
    ScoreGrid grid(1, 2);
    ChunkGraphicEntry first;
    ChunkGraphicEntry second;
    CScoreSelection selection;
    selection.AddDrawnItem(&first);
    selection.AddDrawnItem(&second);
    selection.AddMeasure(grid.Measure(0, 1));
    selection.Highlight(&painter, true);
    selection.Highlight(&painter, false);
    EXPECT_EQ(painter.items, (std::vector<std::pair<ChunkGraphicEntry*, bool>>{
                                 {&first, true}, {&second, true}, {&first, false}, {&second, false}}));
    EXPECT_EQ(painter.measures,
              (std::vector<std::pair<CMeasure*, bool>>{{grid.Measure(0, 1), true}, {grid.Measure(0, 1), false}}));
    // A null painter is accepted and nothing is highlighted.
    selection.Highlight(nullptr, true);
}

TEST(ScoreSelectionTest, ExpandsPickedMeasuresToTheirBlock)
{
    ScoreGrid grid(4, 6);
    CScoreSelection selection;
    // Two opposite corners are picked. The block spans staves 0 to 2 and systems 2 to 4, so it
    // grows to nine measures, listed staff by staff. The measures filled in are also marked as
    // whole, while staff 3 stays outside.
    selection.AddMeasure(grid.Measure(0, 2));
    selection.AddMeasure(grid.Measure(2, 4));
    selection.ExpandMeasureBlock(grid.Score()->GetPart(0)->GetSystemManager());
    std::vector<CMeasure*> expected;
    for (int staff = 0; staff <= 2; ++staff)
        for (int system = 2; system <= 4; ++system)
            expected.push_back(grid.Measure(staff, system));
    EXPECT_EQ(std::vector<CMeasure*>(selection.GetMeasures().begin(), selection.GetMeasures().end()), expected);
    EXPECT_TRUE(grid.Measure(1, 3)->IsWholeMarked());
    EXPECT_FALSE(grid.Measure(3, 3)->IsWholeMarked());

    // The difference keeps what the other lacks.
    CScoreSelection other;
    other.AddMeasure(grid.Measure(1, 3));
    // One of the nine measures is also in the other selection, which leaves eight.
    EXPECT_EQ(selection.Difference(other).GetMeasures().size(), 8u);
}

TEST(SelectionRectTest, IsADragBeyondFortyPixelsAndFirstUpdateHasNoOldBand)
{
    CSelectionRect band;
    band.Start(CPoint(100, 100), CPoint(1000, 1000));
    // Each position is given twice, the second time in units ten times as fine, and the threshold
    // applies to the first. A move of 30 both ways is about 42 along the diagonal but still no
    // drag, so the axes are compared separately.
    band.MoveTo(CPoint(130, 130), CPoint(1300, 1300));
    EXPECT_FALSE(band.IsDrag());
    band.MoveTo(CPoint(141, 100), CPoint(1410, 1000));
    EXPECT_TRUE(band.IsDrag());

    std::optional<CRect> old;
    CRect now;
    CRect moved;
    // On the first call no band has been reported yet, so old stays empty. Each call remembers the
    // band it reports, and the next call returns that one as old so the caller can repaint both
    // areas.
    band.GetUpdateRects(&old, &now, CRect(0, 0, 10, 10), &moved, CPoint(0, 0));
    EXPECT_FALSE(old.has_value());
    EXPECT_EQ(now, CRect(100, 100, 141, 100));
    band.MoveTo(CPoint(150, 160), CPoint(1500, 1600));
    band.GetUpdateRects(&old, &now, CRect(0, 0, 10, 10), &moved, CPoint(5, 0));
    ASSERT_TRUE(old.has_value());
    EXPECT_EQ(*old, CRect(100, 100, 141, 100));
    EXPECT_EQ(now, CRect(100, 100, 150, 160));
    // The last argument is an offset that is subtracted from the given rectangle: 0..10 with an
    // offset of 5 becomes -5..5.
    EXPECT_EQ(moved, CRect(-5, 0, 5, 10));
    // The direction is worked out only on this call. The band's y went from 100 to 160, and a
    // growing y doesn't count as upward.
    band.UpdateDirection();
    EXPECT_FALSE(band.IsUpward());
}

} // namespace
} // namespace qv
