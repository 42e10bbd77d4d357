// The geometry and stem editing of chords, and the handles, transposition
// and palette filter of rests.
#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Beam.h"
#include "Score/LongChunk.h"
#include "Score/Note.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Rest.h"
#include "Score/Stem.h"
#include "Score/Tremolo.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

class StemLayoutTest : public ::testing::Test {
protected:
    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* Measure() { return m_grid.Measure(0, 0); }
    // A chord of the notes in a new event, without undo steps around it.
    CStemChunk* Chord(int x, int nCode, std::initializer_list<DWORD> words, int nSlot = 0)
    {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CVerticalEventChunk* pEvent = Measure()->FindEventAtX(x, false, false);
        if (pEvent == nullptr)
            pEvent = T()->InsertVerticalEvent(Measure(), x);
        CStemChunk* pStem = T()->InsertStem(pEvent, nSlot, nCode);
        for (DWORD word : words)
            T()->InsertNote(pStem, word);
        T()->End();
        return pStem;
    }

    // Before the grid: the chunks give their handles back when destroyed.
    CHandlePool m_pool;
    ScoreGrid m_grid{1, 1};
};

} // namespace

TEST_F(StemLayoutTest, NewStemsAndFlips)
{
    CStemChunk* pQuarter = Chord(1000, 4, {0x88002});
    EXPECT_FALSE(pQuarter->IsStemDown());
    EXPECT_EQ(pQuarter->GetStemTip(), 0x88002 * 256 + 1792);
    CStemChunk* pHalf = Chord(5000, 3, {0x88000, 0x88004});
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pHalf->FlipStemUndoable(T(), false);
    T()->End();
    EXPECT_TRUE(pHalf->IsStemDown());
    EXPECT_EQ(pHalf->GetStemTip(), 0x88000 * 256 - 1792);
    EXPECT_EQ(pHalf->GetBottomExtent(false), 0x88000 * 256 - 1792);
    EXPECT_EQ(pHalf->GetTopExtent(false), 0x88004 * 256);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_FALSE(pHalf->IsStemDown());
    // A whole note has no stem and counts as pointing down.
    CStemChunk* pWhole = Chord(9000, 2, {0x88002});
    EXPECT_TRUE(pWhole->IsStemDown());
    EXPECT_EQ(pWhole->GetStemHeight(), 0);
    EXPECT_EQ(pWhole->GetTopExtent(false), 0x88002 * 256);
}

TEST_F(StemLayoutTest, FlagsReachFromTheStemTip)
{
    struct Case {
        int code;
        bool down;
        int low;
        int high;
    };
    const int top = 0x88004 * 256;
    const Case cases[] = {
        {4, false, 0, 0},
        {5, false, top + 1792 - 1536, top + 1792},
        {8, false, top + 1792 - 256 - 1536, top + 1792},
        {6, true, top - 1792, top - 1792 + 1536},
        {9, true, top - 1792, top - 1792 + 512 + 1536},
    };
    int x = 1000;
    for (const Case& c : cases) {
        CStemChunk* pStem = Chord(x, c.code, {0x88004});
        x += 2000;
        if (c.down)
            pStem->SetStemHeight(-1792);
        EXPECT_EQ(pStem->GetFlagLow(), c.low) << c.code;
        EXPECT_EQ(pStem->GetFlagHigh(), c.high) << c.code;
    }
}

TEST_F(StemLayoutTest, DraggingTheStemTip)
{
    CStemChunk* pStem = Chord(1000, 4, {0x88000, 0x88004});
    CHandlePool& pool = m_pool;
    std::vector<int> handles;
    ChunkGraphicEntry entry;
    entry.anchor = 1234;
    pStem->AddHitItems(&pool, &handles, &entry);
    ASSERT_EQ(handles.size(), 1u);
    CDrawnItem& tip = pool[handles[0]];
    EXPECT_EQ(tip.handleKind, unsigned(HANDLE_STEM_TIP));
    EXPECT_EQ(tip.anchorX, 1234);
    EXPECT_EQ(tip.anchorY, unsigned(0x88004 * 256 + 1792));

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // Between the outer notes nothing changes; below the bottom note the
    // stem points down by the dragged length.
    pStem->DragTo(&tip, 0, 0x88002 * 256, T());
    EXPECT_EQ(pStem->GetStemHeight(), 1792);
    pStem->DragTo(&tip, 0, 0x88000 * 256 - 1000, T());
    T()->End();
    EXPECT_EQ(pStem->GetStemHeight(), -1000);
    EXPECT_TRUE(pStem->IsStemDown());
    // A whole note has no tip to drag.
    std::vector<int> none;
    Chord(5000, 2, {0x88002})->AddHitItems(&pool, &none, &entry);
    EXPECT_TRUE(none.empty());
}

TEST_F(StemLayoutTest, AStemAgainstItsBeamIsLengthened)
{
    CStemChunk* pFirst = Chord(1000, 5, {0x88004});
    CStemChunk* pSecond = Chord(5000, 5, {0x88004});
    CBeamChunkData beam(m_grid.NewId());
    pFirst->SetBeam(&beam);
    pSecond->SetBeam(&beam);
    // Along the beam (the first stem points up): the stem ends at the line.
    pFirst->SetBeamedStemEnd(0x88004 * 256 + 2000);
    EXPECT_EQ(pFirst->GetEffectiveStemLength(), 2000);
    // Against it (the line under the note): 187 more for an eighth.
    pSecond->SetBeamedStemEnd(0x88004 * 256 - 1500);
    EXPECT_EQ(pSecond->GetEffectiveStemLength(), -1500 - 187);
    // A grace eighth gets half of it.
    pSecond->GetVerticalEvent()->SetGraceKind(GRACE_ACCIACCATURA);
    pSecond->SetBeamedStemEnd(0x88004 * 256 - 1500);
    EXPECT_EQ(pSecond->GetEffectiveStemLength(), -1500 - 93);
}

TEST_F(StemLayoutTest, PlaceAndSharedHeads)
{
    Measure()->SetLineStaffSpace(800);
    CStemChunk* pUp = Chord(1000, 4, {0x88002, 0x88004});
    // Heads left of an up stem: the stem stands a head right of the event.
    EXPECT_EQ(pUp->GetStemX(800), pUp->GetVerticalEvent()->GetX() + 900);
    EXPECT_TRUE(pUp->UsesLeftSide());
    EXPECT_FALSE(pUp->UsesRightSide());
    CStemChunk* pDown = Chord(1000, 4, {0x88002, 0x88004}, 1);
    pDown->SetStemHeight(-1792);
    EXPECT_EQ(pDown->GetStemX(800), pDown->GetVerticalEvent()->GetX());
    // Two voices pointing apart with equal notes share their heads when the
    // score lets voices overlap; the same direction, a hollow head against
    // a black one or no notes do not.
    IPropertiesOwner* pProperties = m_grid.Score()->GetDocumentProperties();
    pProperties->SetLocalBool(PROP_OVERLAP_NOTES, FALSE);
    EXPECT_FALSE(pUp->SharesNotesWith(pDown));
    pProperties->SetLocalBool(PROP_OVERLAP_NOTES, TRUE);
    EXPECT_TRUE(pUp->SharesNotesWith(pDown));
    EXPECT_TRUE(pDown->SharesNotesWith(pUp));
    pDown->SetStemHeight(1792);
    EXPECT_FALSE(pUp->SharesNotesWith(pDown));
    CStemChunk* pHalf = Chord(1000, 3, {0x88002, 0x88004}, 2);
    pHalf->SetStemHeight(-1792);
    EXPECT_FALSE(pUp->SharesNotesWith(pHalf));
    // A chord wholly above the other's top has no note to start from.
    CStemChunk* pHigh = Chord(1000, 4, {0x88006, 0x88008}, 3);
    pHigh->SetStemHeight(-1792);
    EXPECT_FALSE(pHigh->SharesNotesWith(pUp));
    EXPECT_FALSE(pUp->SharesNotesWith(nullptr));
}

TEST_F(StemLayoutTest, TranspositionAcrossTheMiddleLineTurnsTheStem)
{
    CStemChunk* pStem = Chord(1000, 4, {0x88000, 0x88002});
    EXPECT_EQ(pStem->GetLayer(), 1);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pStem->TransposeUndoable(T(), 4, 0);
    T()->End();
    EXPECT_EQ(pStem->GetBottomPitch(), 0x88004u);
    EXPECT_EQ(pStem->GetTopPitch(), 0x88006u);
    EXPECT_TRUE(pStem->IsStemDown());
    EXPECT_EQ(pStem->GetLayer(), 0);
    // A staff shift moves the notes to the staff below.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pStem->TransposeUndoable(T(), -2, 1);
    T()->End();
    EXPECT_EQ(pStem->GetBottomPitch(), 0x18002u);
    EXPECT_TRUE(pStem->IsOnStaffBelow());
    ASSERT_TRUE(m_grid.History().Undo());
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pStem->GetBottomPitch(), 0x88000u);
    EXPECT_FALSE(pStem->IsStemDown());
}

TEST_F(StemLayoutTest, TremoloPartners)
{
    CStemChunk* pFirst = Chord(1000, 3, {0x88004});
    CStemChunk* pSecond = Chord(5000, 3, {0x88006});
    EXPECT_EQ(pFirst->GetTremoloPartner(), nullptr);
    // A tremolo is bounded by its chords, not by the spanner's start and end.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CLongTremoloChunkData* pTremolo = T()->CreateLongTremolo(pFirst, pSecond);
    T()->End();
    ASSERT_NE(pTremolo, nullptr);
    EXPECT_EQ(pTremolo->GetStart(), nullptr);
    EXPECT_TRUE(pFirst->IsInTremolo());
    EXPECT_TRUE(pFirst->IsTremoloLeader());
    EXPECT_FALSE(pSecond->IsTremoloLeader());
    EXPECT_EQ(pFirst->GetTremoloPartner(), pSecond);
    EXPECT_EQ(pSecond->GetTremoloPartner(), pFirst);
    // Each chord of the tremolo lasts half of its written length.
    EXPECT_EQ(pFirst->GetTicks(true), 0x2A000 / 4);
}

TEST_F(StemLayoutTest, RestsAreDraggedAndTransposedOnTheirStaff)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CVerticalEventChunk* pEvent = T()->InsertVerticalEvent(Measure(), 1000);
    CRestChunk* pRest = T()->InsertRest(pEvent, 0, 6);
    T()->End();
    ASSERT_NE(pRest, nullptr);
    EXPECT_EQ(pRest->GetBasePitch(), 0x88004u);
    EXPECT_EQ(pRest->GetTopExtent(false), (0x88004 + 2) * 256);
    EXPECT_EQ(pRest->GetBottomExtent(false), 0x88004 * 256 - 768);
    CHandlePool& pool = m_pool;
    std::vector<int> handles;
    ChunkGraphicEntry entry;
    entry.left = 100;
    entry.right = 300;
    pRest->AddHitItems(&pool, &handles, &entry);
    ASSERT_EQ(handles.size(), 1u);
    EXPECT_EQ(pool[handles[0]].anchorX, 200);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pRest->DragTo(&pool[handles[0]], 0, 0x88006 * 256, T());
    T()->End();
    EXPECT_EQ(pRest->GetBasePitch(), 0x88006u);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pRest->TransposeUndoable(T(), 2, 1);
    T()->End();
    EXPECT_EQ(pRest->GetBasePitch(), 0x88008u);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pRest->GetBasePitch(), 0x88006u);
}

TEST_F(StemLayoutTest, RestPaletteFilter)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CVerticalEventChunk* pEvent = T()->InsertVerticalEvent(Measure(), 1000);
    CRestChunk* pRest = T()->InsertRest(pEvent, 0, 4);
    T()->End();
    struct Case {
        int mode;
        int tool;
        bool match;
    };
    const Case cases[] = {
        // Inserting: another rest value, a dot, the fermata.
        {0x10, ID_TOOL_REST_BREVE + 3, false}, {0x10, ID_TOOL_REST_BREVE + 4, true}, {0x10, ID_TOOL_DOT, true},
        {0x10, ID_TOOL_FERMATA, true},
        // Filtering: rest tools, no dots to match, no fermata.
        {0x40, 0, true}, {0x40, ID_TOOL_REST_128TH, true}, {0x40, ID_TOOL_DOUBLE_DOT, false},
        {0x40, ID_TOOL_FERMATA, false},
        {0x100, ID_TOOL_QUADRUPLET, true}, {0x10010, 0, true}, {0, ID_TOOL_REST_BREVE, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pRest->MatchesFilter(nullptr, c.mode, c.tool, 0), c.match) << c.mode << " " << c.tool;
    EXPECT_TRUE(pRest->MatchesFilter(nullptr, 0, 0, 1));
}
