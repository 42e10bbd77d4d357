// Two-chord tremolos and glissandi: their records and the chords or notes
// they bind, the bar counts a file may hold, the tremolo tools, deletion
// that undo restores, the glissando's insets, selection and paste.
#include "LoadedRecords.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/Beam.h"
#include "Score/Glissando.h"
#include "Score/LongPedal.h"
#include "Score/Note.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Stem.h"
#include "Score/Tremolo.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

class ChordPairTest : public ::testing::Test {
protected:
    ChordPairTest()
        : m_grid(2, 2)
    {
    }
    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* M(int nSystem, int nStaff = 0) { return m_grid.Measure(nStaff, nSystem); }
    CStemChunk* Chord(int nSystem, int x, std::initializer_list<DWORD> words, int nCode = 5, int nStaff = 0)
    {
        CVerticalEventChunk* pEvent = m_grid.InsertEvent(M(nSystem, nStaff), x);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CStemChunk* pStem = T()->InsertStem(pEvent, 0, nCode);
        for (DWORD word : words)
            T()->InsertNote(pStem, word);
        T()->End();
        return pStem;
    }
    CGlissChunkData* Gliss(CNoteChunk* pNote)
    {
        pNote->CreateGlissandoUndoable(T());
        return dynamic_cast<CGlissChunkData*>(pNote->GetGlissando(1));
    }

    ScoreGrid m_grid;
};

} // namespace

using TremoloGlissandoRecordsTest = LoadedRecordsTest;

TEST_F(TremoloGlissandoRecordsTest, TheSpannersBindTheirChordsAndNotes)
{
    Load("pedal-gliss-tremolo-part", ROZ_CURRENT_VERSION, true);
    auto* pTremolo = Find<CLongTremoloChunkData>(45);
    auto* pFirst = Find<CStemChunk>(101);
    auto* pSecond = Find<CStemChunk>(104);
    ASSERT_NE(pTremolo, nullptr);
    EXPECT_EQ(pTremolo->GetStrokes(), 3);
    EXPECT_EQ(pTremolo->GetFirstStem(), pFirst);
    EXPECT_EQ(pTremolo->GetSecondStem(), pSecond);
    EXPECT_TRUE(pFirst->IsTremoloLeader());
    EXPECT_FALSE(pSecond->IsTremoloLeader());
    EXPECT_EQ(pSecond->GetTremoloPartner(), pFirst);
    EXPECT_EQ(pTremolo->GetVoice(), 0);

    auto* pGliss = Find<CGlissChunkData>(40);
    ASSERT_NE(pGliss, nullptr);
    EXPECT_EQ(pGliss->GetStartNote(), Find<CNoteChunk>(105));
    EXPECT_EQ(pGliss->GetEndNote(), Find<CNoteChunk>(202));
    EXPECT_EQ(Find<CNoteChunk>(105)->GetGlissando(1), pGliss);
    EXPECT_EQ(Find<CNoteChunk>(202)->GetGlissando(0), pGliss);
}

TEST_F(TremoloGlissandoRecordsTest, DamagedEndsAreBoundOnce)
{
    Load("gliss-same-note");
    // Both note ids name one note: it is both ends.
    auto* pGliss = Find<CGlissChunkData>(40);
    auto* pNote = Find<CNoteChunk>(12);
    ASSERT_NE(pGliss, nullptr);
    EXPECT_EQ(pGliss->GetStartNote(), pNote);
    EXPECT_EQ(pGliss->GetEndNote(), pNote);
    EXPECT_EQ(pNote->GetGlissando(0), pGliss);
    EXPECT_EQ(pNote->GetGlissando(1), pGliss);
    // A step listed twice joins once; a missing one is passed over.
    auto* pPedal = Find<CLongPedalChunkData>(50);
    ASSERT_NE(pPedal, nullptr);
    EXPECT_EQ(pPedal->GetSteps().size(), 1u);
    EXPECT_FALSE(pPedal->IsComplete());
}

TEST_F(TremoloGlissandoRecordsTest, ABarCountNoAlternationFitsIsDroppedAsDamaged)
{
    for (const char* name : {"tremolo-strokes-0", "tremolo-strokes-9"}) {
        SCOPED_TRACE(name);
        DeleteRecordTrees(&m_objects);
        Load(name);
        EXPECT_EQ(Find<CLongTremoloChunkData>(45), nullptr);
        EXPECT_EQ(Alive(), 0);
    }
}

TEST(TremoloPlanTest, BarsSetTheSpeedOfTheAlternation)
{
    // Three bars over a half note: 32nds, the first chord first.
    const std::vector<TremoloNote> notes = PlanTremolo(3, 2 * 43008, 43008);
    ASSERT_EQ(notes.size(), 16u);
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].start, int(i) * 5376);
        EXPECT_EQ(notes[i].length, 5376);
        EXPECT_EQ(notes[i].second, i % 2 == 1);
    }
    // A remainder joins the last note.
    const std::vector<TremoloNote> odd = PlanTremolo(1, 43008 + 100, 43008);
    ASSERT_EQ(odd.size(), 2u);
    EXPECT_EQ(odd.back().length, 21504 + 100);
    // No alternation: the first chord alone, never a loop without end.
    struct Case {
        int strokes, duration, quarter;
    } const alone[] = {{0, 43008, 43008}, {9, 43008, 43008}, {-1, 43008, 43008}, {2, 43008, 0}, {8, 43008, 43008}};
    for (const Case& c : alone) {
        SCOPED_TRACE(c.strokes);
        const std::vector<TremoloNote> plan = PlanTremolo(c.strokes, c.duration, c.quarter);
        if (c.strokes == 8) {
            EXPECT_EQ(plan.size(), 256u);
            continue;
        }
        ASSERT_EQ(plan.size(), 1u);
        EXPECT_EQ(plan[0], (TremoloNote{0, c.duration, false}));
    }
}

TEST_F(ChordPairTest, TremoloToolsJoinTwoChordsOrChangeTheirBars)
{
    CStemChunk* pFirst = Chord(0, 2000, {0x88004});
    CStemChunk* pSecond = Chord(0, 12000, {0x88006});
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pFirst->BeamRightUndoable(T());
    T()->End();
    ASSERT_NE(pFirst->GetBeam(), nullptr);

    CLongTremoloChunkData* pTremolo = ApplyTwoChordTremoloToolUndoable(T(), pFirst, ID_TOOL_TWO_CHORD_TREMOLO_2);
    ASSERT_NE(pTremolo, nullptr);
    EXPECT_EQ(pTremolo->GetStrokes(), 2);
    EXPECT_EQ(pFirst->GetBeam(), nullptr);
    EXPECT_EQ(pSecond->GetBeam(), nullptr);
    EXPECT_EQ(pFirst->GetTremoloPartner(), pSecond);
    ASSERT_EQ(pTremolo->GetPieces().size(), 1u);
    EXPECT_EQ(pTremolo->GetFirstY(), pFirst->GetStemTip());

    // On a chord in a tremolo only the bar count changes.
    const int steps = m_grid.History().GetUndoCount();
    EXPECT_EQ(ApplyTwoChordTremoloToolUndoable(T(), pSecond, ID_TOOL_TWO_CHORD_TREMOLO_3), pTremolo);
    EXPECT_EQ(pTremolo->GetStrokes(), 3);
    EXPECT_EQ(m_grid.History().GetUndoCount(), steps + 1);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pTremolo->GetStrokes(), 2);
    // Other tools and a chord without a partner do nothing.
    EXPECT_EQ(ApplyTwoChordTremoloToolUndoable(T(), pFirst, ID_TOOL_HEAD_NORMAL), nullptr);
    CStemChunk* pLone = Chord(1, 2000, {0x88004});
    EXPECT_EQ(ApplyTwoChordTremoloToolUndoable(T(), pLone, ID_TOOL_TWO_CHORD_TREMOLO_1), nullptr);
}

// A tremolo made with the tool follows its chords when the staff lays its
// spanners out again: its bars run from stem to stem, at the stems' ends.
TEST_F(ChordPairTest, TremoloBarsFollowTheirChordsWhenTheStaffIsLaidOut)
{
    CStemChunk* pFirst = Chord(0, 2000, {0x88004}, 4);
    CStemChunk* pSecond = Chord(0, 12000, {0x88006}, 4);
    CLongTremoloChunkData* pTremolo = ApplyTwoChordTremoloToolUndoable(T(), pFirst, ID_TOOL_TWO_CHORD_TREMOLO_2);
    ASSERT_NE(pTremolo, nullptr);
    ASSERT_EQ(pTremolo->GetPieces().size(), 1u);
    // The chords move on and turn their stems, as a new layout may make them.
    pFirst->GetVerticalEvent()->SetPosition(6000);
    pFirst->SetStemHeight(-pFirst->GetStemHeight());
    M(0)->GetStaff()->RecalcLongChunks();
    const CLongChunk* pPiece = pTremolo->GetPieces().front();
    EXPECT_EQ(pPiece->GetPieceLeft(), pFirst->GetStemX(-1));
    EXPECT_EQ(pPiece->GetPieceRight(), pSecond->GetStemX(-1));
    EXPECT_EQ(pTremolo->GetFirstY(), pFirst->GetStemTip());
    EXPECT_EQ(pTremolo->GetSecondY(), pSecond->GetStemTip());
}

TEST_F(ChordPairTest, DeletingATremoloAndUndoingRestoresTheChordsAndBars)
{
    CStemChunk* pFirst = Chord(0, 2000, {0x88004});
    CStemChunk* pSecond = Chord(1, 3000, {0x88006});
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CLongTremoloChunkData* pTremolo = T()->CreateLongTremolo(pFirst, pSecond);
    pTremolo->SetPropertyUndoable(T(), CLongTremoloChunkData::kPropertyStrokes, 4);
    T()->End();
    // The second chord stands in the next system: two pieces.
    EXPECT_EQ(pTremolo->GetPieces().size(), 2u);
    const DWORD id = pTremolo->GetId();
    CStaff* pStaff = M(0)->GetStaff();

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_TRUE(pTremolo->DeleteUndoable(T(), 0));
    T()->End();
    EXPECT_EQ(pStaff->FindLongChunkData(id), nullptr);
    EXPECT_FALSE(pFirst->IsInTremolo());
    EXPECT_FALSE(pSecond->IsInTremolo());

    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CLongTremoloChunkData*>(pStaff->FindLongChunkData(id));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetStrokes(), 4);
    EXPECT_EQ(pBack->GetFirstStem(), pFirst);
    EXPECT_EQ(pBack->GetSecondStem(), pSecond);
    EXPECT_TRUE(pFirst->IsTremoloLeader());
    // A bar count no alternation fits is refused.
    pBack->SetProperty(CLongTremoloChunkData::kPropertyStrokes, 0);
    EXPECT_EQ(pBack->GetStrokes(), 4);
}

TEST_F(ChordPairTest, AGlissandoStartsBesideTheHeadItLeaves)
{
    // A second: the upper head is displaced to the other side of the stem.
    CStemChunk* pFirst = Chord(0, 2000, {0x88004, 0x88005}, 4);
    CStemChunk* pSecond = Chord(0, 12000, {0x88008, 0x88009}, 4);
    ASSERT_EQ(pFirst->GetNotes().size(), 2u);
    struct Case {
        size_t note;
        double startInset;
    } cases[] = {{0, 0.0}, {1, 0.0}};
    for (Case& c : cases)
        c.startInset = pFirst->GetNotes()[c.note]->IsLeftOfStem() ? 0.3 : 1.3;
    ASSERT_NE(cases[0].startInset, cases[1].startInset) << "one head is displaced";
    for (const Case& c : cases) {
        CNoteChunk* pNote = pFirst->GetNotes()[c.note];
        CGlissChunkData* pGliss = Gliss(pNote);
        ASSERT_NE(pGliss, nullptr);
        EXPECT_EQ(pGliss->GetEndNote(), pSecond->GetNotes()[c.note]);
        EXPECT_DOUBLE_EQ(pGliss->GetStartInset(), c.startInset);
        EXPECT_DOUBLE_EQ(pGliss->GetEndInset(), pGliss->GetEndNote()->IsLeftOfStem() ? 1.3 : 0.3);
        ASSERT_EQ(pGliss->GetPieces().size(), 1u);
        EXPECT_EQ(pGliss->GetFirstChunk()->GetPieceLeft(), pFirst->GetX(-1));
        EXPECT_EQ(pGliss->GetFirstChunk()->GetPieceRight(), pSecond->GetX(-1));
    }
}

TEST_F(ChordPairTest, GlissandoSelectionDeletionAndPaste)
{
    CStemChunk* pFirst = Chord(0, 2000, {0x88004});
    CStemChunk* pSecond = Chord(1, 3000, {0x88008});
    CNoteChunk* pStart = pFirst->GetNotes().front();
    CNoteChunk* pEnd = pSecond->GetNotes().front();
    CGlissChunkData* pGliss = Gliss(pStart);
    ASSERT_NE(pGliss, nullptr);
    EXPECT_EQ(pGliss->GetPieces().size(), 2u);

    // Only the first note's pending selection selects the glissando.
    pEnd->SetPendingSelected();
    EXPECT_FALSE(pGliss->CommitSelection());
    pEnd->ClearPendingSelected();
    pStart->SetPendingSelected();
    EXPECT_TRUE(pGliss->CommitSelection());
    EXPECT_TRUE(pEnd->IsSelected());
    pStart->ClearPendingSelected();
    pStart->SetSelected(false);
    pEnd->SetSelected(false);

    // Pasted with both notes, the copy joins the two copies.
    CStemChunk* pThird = Chord(0, 20000, {0x88004}, 5, 1);
    CStemChunk* pFourth = Chord(1, 20000, {0x88008}, 5, 1);
    CPasteAssociationsMap map;
    map.Associate(pStart->GetId(), pThird->GetNotes().front());
    map.Associate(pEnd->GetId(), pFourth->GetNotes().front());
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    auto* pCopy = dynamic_cast<CGlissChunkData*>(pGliss->CreateEndsUndoable(M(0, 1)->GetStaff(), T(), &map, 0, 0));
    T()->End();
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetStartNote(), pThird->GetNotes().front());
    EXPECT_EQ(pCopy->GetEndNote(), pFourth->GetNotes().front());

    // Deleting and undoing gives both notes their links back.
    const DWORD id = pGliss->GetId();
    CStaff* pStaff = M(0)->GetStaff();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_TRUE(pGliss->DeleteUndoable(T(), 0));
    T()->End();
    EXPECT_EQ(pStaff->FindLongChunkData(id), nullptr);
    EXPECT_EQ(pStart->GetGlissando(1), nullptr);
    EXPECT_EQ(pEnd->GetGlissando(0), nullptr);
    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CGlissChunkData*>(pStaff->FindLongChunkData(id));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetStartNote(), pStart);
    EXPECT_EQ(pEnd->GetGlissando(0), pBack);
}

TEST_F(ChordPairTest, ANoteDestroyedUnderAGlissandoLeavesItIncomplete)
{
    CStemChunk* pFirst = Chord(0, 2000, {0x88004, 0x88008});
    Chord(0, 12000, {0x88006, 0x8800A});
    CGlissChunkData* pGliss = Gliss(pFirst->GetNotes().back());
    ASSERT_NE(pGliss, nullptr);
    const DWORD id = pGliss->GetId();
    CStaff* pStaff = M(0)->GetStaff();
    // Without a history the note goes at once; the glissando lets go of it
    // and the staff's refresh removes the incomplete glissando.
    CNoteChunk* pNote = pFirst->GetNotes().back();
    pNote->DetachAndDestroy();
    EXPECT_EQ(pGliss->GetStartNote(), nullptr);
    EXPECT_FALSE(pGliss->IsComplete());
    pStaff->RecalcAndPurgeLongChunks(nullptr);
    EXPECT_EQ(pStaff->FindLongChunkData(id), nullptr);
}

// Two half notes joined by a tremolo share one half's time; the tremolo
// taken back by Undo, each has its written length and place again.
TEST_F(ChordPairTest, UndoingATremoloGivesTheChordsTheirTimesBack)
{
    CStemChunk* pFirst = Chord(0, 2000, {0x88004}, 3);
    CStemChunk* pSecond = Chord(0, 12000, {0x88006}, 3);
    const int nWritten = pSecond->GetVerticalEvent()->GetEventTime();
    ASSERT_GT(nWritten, 0);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_NE(T()->CreateLongTremolo(pFirst, pSecond), nullptr);
    T()->End();
    EXPECT_EQ(pSecond->GetVerticalEvent()->GetEventTime(), nWritten / 2);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_FALSE(pSecond->IsInTremolo());
    EXPECT_EQ(pSecond->GetVerticalEvent()->GetEventTime(), nWritten);
    ASSERT_TRUE(m_grid.History().Redo());
    EXPECT_EQ(pSecond->GetVerticalEvent()->GetEventTime(), nWritten / 2);
}
