// Ties and the arc shape they share with slurs: pieces and curve from the
// two notes, heights by length, deletion with undo, and damaged ties of a
// file (self-ties, cycles, missing or doubly claimed notes) dropped on load.
#include "LoadedRecords.h"
#include "Ids/StringIds.h"
#include "Score/Note.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Stem.h"
#include "Score/Tie.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// Builds ties between notes on a small grid, or loads them from damaged record files, and reads
// back their shape, links and pitches. A tie is linked from both sides: it holds its start and end
// note, while a note gives the tie that starts at it through GetTie(1) and the one that ends at it
// through GetTie(0). GetTiedNextNote and GetTiedPrevNote follow these links along a chain. The
// editing tests run operations between Begin and End of a transaction, then undo them and find
// deleted objects again by id or through their links.
constexpr DWORD kTieMiddleB = 0x88004;

class TieTest : public ::testing::Test {
protected:
    // One row of three measures, so M takes 0 to 2 and a tie can cross a barline.
    TieTest()
        : m_grid(1, 3)
    {
    }
    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* M(int nSystem) { return m_grid.Measure(0, nSystem); }
    CStaff* Staff() { return M(0)->GetStaff(); }
    // Inserts an event at x, a stem on it and a note on the stem. Without a stem the result is
    // null, but the step is still closed, so the next Begin doesn't meet an open one. The step's
    // label has no bearing on the note, and no test here reads it.
    CNoteChunk* Note(int nSystem, int x, DWORD nWord = kTieMiddleB)
    {
        CVerticalEventChunk* pEvent = m_grid.InsertEvent(M(nSystem), x);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CStemChunk* pStem = T()->InsertStem(pEvent, 0, 4);
        CNoteChunk* pNote = pStem != nullptr ? T()->InsertNote(pStem, nWord) : nullptr;
        T()->End();
        return pNote;
    }
    // Creates an empty tie in the staff under a new id, finds it there and then attaches the two
    // notes. The order of the two associations matters: the first note becomes the start and the
    // second the end. All of it is one step, closed even if the tie isn't found, in which case the
    // result is null.
    CTieChunkData* Tie(CNoteChunk* pStart, CNoteChunk* pEnd)
    {
        T()->Begin(IDS_UNDO_INSERT_TIE);
        const DWORD id = T()->NewObjectId();
        T()->Execute(new COpLongChunkCreate(Staff(), MakeTag("tie-"), id, 0));
        auto* pTie = dynamic_cast<CTieChunkData*>(Staff()->FindLongChunkData(id));
        if (pTie != nullptr) {
            T()->Execute(new COpLongChunkAssociate(pTie, pStart));
            T()->Execute(new COpLongChunkAssociate(pTie, pEnd));
        }
        T()->End();
        return pTie;
    }

    ScoreGrid m_grid;
};

} // namespace

TEST(TieHeightTest, HeightFollowsTheLengthInStaffSpacesAndStaysFlat)
{
    // Beyond eight spaces the height no longer grows: a tie over a whole
    // measure rose almost two spaces above its heads.
    const int u = 600;
    // The lengths sit on the edges of the bands. With u at 600, 599 gives 48 and 600 gives 128, so
    // one space belongs to the band above; 4800 gives 256 and 4801 gives 384, so eight spaces
    // belong to the band below. 9601 and 24000 both stay at 384.
    const std::pair<int, int> cases[] = {{u - 1, 48}, {u, 128}, {4 * u, 256}, {8 * u, 256},
                                         {8 * u + 1, 384}, {16 * u + 1, 384}, {40 * u, 384}};
    for (const auto& [length, height] : cases)
        EXPECT_EQ(TieHeight(length, u), height) << length;
}

TEST_F(TieTest, ATieWithinAMeasureCurvesFromNoteToNote)
{
    CNoteChunk* pFirst = Note(0, 2000);
    // The second note is placed by the measure's own staff space, so the length is exactly four
    // spaces and falls in the band with height 256.
    const int u = M(0)->GetStaffSpace();
    CNoteChunk* pSecond = Note(0, 2000 + 4 * u);
    CTieChunkData* pTie = Tie(pFirst, pSecond);
    ASSERT_NE(pTie, nullptr);
    EXPECT_EQ(pFirst->GetTie(1), pTie);
    EXPECT_EQ(pSecond->GetTie(0), pTie);
    EXPECT_EQ(pFirst->GetTiedNextNote(), pSecond);
    EXPECT_EQ(pSecond->GetTiedPrevNote(), pFirst);
    ASSERT_EQ(pTie->GetPieces().size(), 1u);
    const int length = 4 * u;
    EXPECT_EQ(pTie->GetPoint(3).x, length);
    // Points 1 and 2 hold offsets, not places: both have x at a third of the length, where a place
    // for point 2 would be near two thirds, and their y is the bend alone.
    EXPECT_EQ(pTie->GetPoint(1).x, length / 3);
    EXPECT_EQ(pTie->GetPoint(2).x, length / 3);
    // Below by default: the ends 288 under the heads, bending down by 256.
    EXPECT_EQ(pTie->GetPoint(0).y, int(kTieMiddleB << 8) - 288);
    // The pitch word shifted left by 8 gives the height of the head: 0x88004 becomes 0x08800400,
    // and 288 less is 0x088002E0. Both notes have the same pitch, so both ends lie level.
    EXPECT_EQ(pTie->GetPoint(3).y, int(kTieMiddleB << 8) - 288);
    EXPECT_EQ(pTie->GetPoint(1).y, -256);
    EXPECT_TRUE(pTie->IsSamePitch());
    EXPECT_EQ(pTie->GetVoice(), 0);
    // Any non-zero side value stores 1.
    pTie->SetProperty(CTieChunkData::kPropertyBelow, 5);
    EXPECT_EQ(pTie->GetProperty(CTieChunkData::kPropertyBelow), 1);
}

TEST_F(TieTest, ATieAcrossABarlineHasTwoPiecesAndTheWholeLengthsHeight)
{
    CNoteChunk* pFirst = Note(0, 30000);
    CNoteChunk* pSecond = Note(1, 3000);
    CTieChunkData* pTie = Tie(pFirst, pSecond);
    ASSERT_NE(pTie, nullptr);
    ASSERT_EQ(pTie->GetPieces().size(), 2u);
    // The whole length is the sum of the widths of the two pieces, one in each measure.
    const int first = pTie->GetPieces()[0]->GetPieceRight() - pTie->GetPieces()[0]->GetPieceLeft();
    const int second = pTie->GetPieces()[1]->GetPieceRight() - pTie->GetPieces()[1]->GetPieceLeft();
    EXPECT_EQ(pTie->GetPoint(3).x, first + second);
    // The height comes from the sum and not from either piece, so both pieces belong to one arc. A
    // piece measured by itself could fall in a lower band and bend less.
    EXPECT_EQ(pTie->GetPoint(1).y, -TieHeight(first + second, M(0)->GetStaffSpace()));
    // The second piece keeps the width of the first, which gives its place within the whole
    // length.
    EXPECT_EQ(pTie->GetPieces()[1]->GetLengthBeforeRaw(), first);
}

TEST_F(TieTest, DeletedTieComesBackWithItsNotesSideAndShape)
{
    CNoteChunk* pFirst = Note(0, 2000);
    CNoteChunk* pSecond = Note(0, 9000);
    CTieChunkData* pTie = Tie(pFirst, pSecond);
    ASSERT_NE(pTie, nullptr);
    const DWORD id = pTie->GetId();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pTie->SetPropertyUndoable(T(), CTieChunkData::kPropertyBelow, 0);
    pTie->SetHiddenUndoable(T(), true);
    T()->End();
    // Recalc runs before the shape is noted, so that the value kept for the comparison already
    // follows the new side. Above the heads the bend is positive, where below it was negative.
    pTie->Recalc();
    const ArcPoint shape = pTie->GetPoint(1);
    EXPECT_GT(shape.y, 0);

    // Without a transaction the deletion is refused and the tie stays, so the next call still has
    // something to delete.
    EXPECT_FALSE(pTie->DeleteUndoable(nullptr, 0));
    EXPECT_TRUE(pTie->DeleteUndoable(T(), 0));
    EXPECT_EQ(Staff()->FindLongChunkData(id), nullptr);
    // The deletion must also clear the links held by the notes, or they would point to a tie that
    // is gone from the staff.
    EXPECT_EQ(pFirst->GetTie(1), nullptr);
    EXPECT_EQ(pSecond->GetTie(0), nullptr);

    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CTieChunkData*>(Staff()->FindLongChunkData(id));
    ASSERT_NE(pBack, nullptr);
    // The notes were not deleted, so their old pointers still hold for the comparison; the tie
    // itself is looked up again by id.
    EXPECT_EQ(pBack->GetStartNote(), pFirst);
    EXPECT_EQ(pBack->GetEndNote(), pSecond);
    EXPECT_FALSE(pBack->IsBelow());
    // The qualified call skips any override and asks the base class. A tie also reports itself
    // hidden when a note is missing, so a plain call could give true without the restored setting.
    EXPECT_TRUE(pBack->CLongChunkData::IsHidden());
    EXPECT_EQ(pBack->GetPoint(1), shape);
    EXPECT_EQ(pSecond->GetTie(0), pBack);
}

// A chain may hold a note whose pitch was changed alone; a change along the
// chain, and the deletion of a tied note, must give every note its own
// pitch back on undo (one atom for the chain gave all of them the changed
// note's old pitch, and a deletion set the neighbours to the deleted one's).
TEST_F(TieTest, UndoGivesEachNoteOfATieChainItsOwnPitch)
{
    // The three pitches differ, so a note that gets another note's pitch back is noticed.
    constexpr DWORD kTieD5 = kTieMiddleB + 2;
    constexpr DWORD kTieG5 = kTieMiddleB + 5;
    CNoteChunk* pFirst = Note(0, 2000);
    CNoteChunk* pSecond = Note(0, 9000);
    CNoteChunk* pThird = Note(0, 16000);
    ASSERT_NE(Tie(pFirst, pSecond), nullptr);
    ASSERT_NE(Tie(pSecond, pThird), nullptr);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // With true as the last argument only this note changes, which leaves the chain at B, B, D5.
    // The false in the next step carries the new pitch to all three notes.
    pThird->SetPitchWordUndoable(T(), kTieD5, true);
    T()->End();
    ASSERT_EQ(pFirst->GetPitchWord(), kTieMiddleB);

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pFirst->SetPitchWordUndoable(T(), kTieG5, false);
    T()->End();
    EXPECT_EQ(pSecond->GetPitchWord(), kTieG5);
    EXPECT_EQ(pThird->GetPitchWord(), kTieG5);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pFirst->GetPitchWord(), kTieMiddleB);
    EXPECT_EQ(pSecond->GetPitchWord(), kTieMiddleB);
    EXPECT_EQ(pThird->GetPitchWord(), kTieD5);
    ASSERT_TRUE(m_grid.History().Redo());
    EXPECT_EQ(pThird->GetPitchWord(), kTieG5);
    // Back to B, B, D5, so that the deletion below starts with a middle note whose pitch differs
    // from the third one's.
    ASSERT_TRUE(m_grid.History().Undo());

    // Deleting the middle note leaves its neighbours' pitches alone.
    const DWORD secondId = pSecond->GetId();
    EXPECT_TRUE(pSecond->DeleteUndoable(T()));
    EXPECT_EQ(pThird->GetPitchWord(), kTieD5);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pFirst->GetPitchWord(), kTieMiddleB);
    EXPECT_EQ(pThird->GetPitchWord(), kTieD5);
    // The restored note is reached through the first note's tie, which shows that the tie came
    // back as well; pSecond isn't used after the deletion.
    CNoteChunk* pBack = pFirst->GetTiedNextNote();
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetId(), secondId);
    EXPECT_EQ(pBack->GetPitchWord(), kTieMiddleB);
}

TEST_F(TieTest, ADestroyedNoteLeavesTheTieIncompleteAndTheRefreshDeletesIt)
{
    CNoteChunk* pFirst = Note(0, 2000);
    CNoteChunk* pSecond = Note(1, 9000);
    CTieChunkData* pTie = Tie(pFirst, pSecond);
    ASSERT_NE(pTie, nullptr);
    const DWORD id = pTie->GetId();
    // Destroyed outside the editing (a deletion through the undo history
    // deletes the ties with the note).
    pSecond->GetStem()->Detach(true);
    // The note is gone, so pSecond must not be used from here on. The tie outlives it with an
    // empty end, and stays in the staff without pieces until the purge.
    EXPECT_EQ(pTie->GetEndNote(), nullptr);
    EXPECT_FALSE(pTie->IsComplete());
    EXPECT_TRUE(pTie->IsHidden());
    pTie->Recalc();
    EXPECT_TRUE(pTie->GetPieces().empty());
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The purge removes ties that lack a note. The first note still exists, so its link to the tie
    // has to be cleared with it.
    Staff()->RecalcAndPurgeLongChunks(T());
    T()->End();
    EXPECT_EQ(Staff()->FindLongChunkData(id), nullptr);
    EXPECT_EQ(pFirst->GetTie(1), nullptr);
}

TEST_F(TieTest, APastedTieJoinsTheNotesTheMapGives)
{
    CTieChunkData* pTie = Tie(Note(0, 2000), Note(0, 9000));
    CNoteChunk* pStart = Note(1, 2000);
    CNoteChunk* pEnd = Note(1, 9000);
    CPasteAssociationsMap map;
    // The map leads from the id of a note at the old tie to the note that takes its place in the
    // copy. Both ends are entered, so the copy joins the pair in measure 1 and not the notes it
    // was copied from.
    map.Associate(pTie->GetStartNote()->GetId(), pStart);
    map.Associate(pTie->GetEndNote()->GetId(), pEnd);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    auto* pCopy = dynamic_cast<CTieChunkData*>(pTie->CreateEndsUndoable(Staff(), T(), &map, 0, 0));
    T()->End();
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetStartNote(), pStart);
    EXPECT_EQ(pCopy->GetEndNote(), pEnd);
    EXPECT_EQ(pEnd->GetTiedPrevNote(), pStart);
}

TEST(ArcTest, CurvatureFollowsTheHeightsOfTheEnds)
{
    // a and b are the heights of the two ends and p1 the starting y of both inner points; the last
    // two are the y values expected after the adjustment.
    struct Case {
        int a;
        int b;
        int p1;
        int wantP1;
        int wantP2;
    };
    // Ends less than two steps apart, exactly two steps apart either way,
    // bending up and down.
    const Case cases[] = {{1000, 1511, -10, -512, -512}, {1000, 1512, 10, 384, 375},
                          {1512, 1000, 10, 375, 384},    {1512, 1000, -10, -384, -375},
                          {1000, 1512, -10, -375, -384}};
    // A difference of 511 gives both inner points 512, while from 512 on they get 384 and 375.
    // Bending up, the larger value goes to the end with the smaller height: 1000 and 1512 give
    // 384, 375. Bending down it goes to the end with the greater height: 1512 and 1000 give -384,
    // -375. The 10 in p1 counts only by its sign.
    for (const Case& c : cases) {
        // A fresh grid for each case keeps the fixed id 500 free.
        ScoreGrid grid(1, 1);
        CStaff* pStaff = grid.Measure(0, 0)->GetStaff();
        ASSERT_TRUE(COpLongChunkCreate::CreateData(pStaff, MakeTag("tie-"), 500, 0));
        auto* pArc = dynamic_cast<CArcChunkData*>(pStaff->FindLongChunkData(500));
        pArc->SetPoint(0, {0, c.a});
        pArc->SetPoint(3, {0, c.b});
        // The x values 7 and 8 differ so that the checks also show the adjustment leaving each x
        // alone.
        pArc->SetPoint(1, {7, c.p1});
        pArc->SetPoint(2, {8, c.p1});
        grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        pArc->AdjustCurvatureUndoable(grid.Transaction());
        grid.Transaction()->End();
        EXPECT_EQ(pArc->GetPoint(1), (ArcPoint{7, c.wantP1})) << c.a << " " << c.b << " " << c.p1;
        EXPECT_EQ(pArc->GetPoint(2), (ArcPoint{8, c.wantP2})) << c.a << " " << c.b << " " << c.p1;
    }
    ScoreGrid grid(1, 1);
    CStaff* pStaff = grid.Measure(0, 0)->GetStaff();
    ASSERT_TRUE(COpLongChunkCreate::CreateData(pStaff, MakeTag("tie-"), 500, 0));
    auto* pArc = dynamic_cast<CArcChunkData*>(pStaff->FindLongChunkData(500));
    pArc->SetPoint(1, {1, -300});
    pArc->SetPoint(2, {2, 200});
    grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The side is applied to each inner point by itself: -300 turns to 300, while 200 already
    // bends that way and stays. Negating both would give -200 for the second.
    pArc->SetCurveSideUndoable(grid.Transaction(), true);
    // Successive changes of one point merge into one atom.
    pArc->SetPointUndoable(grid.Transaction(), 0, {0, 10});
    pArc->SetPointUndoable(grid.Transaction(), 0, {0, 20});
    grid.Transaction()->End();
    EXPECT_EQ(pArc->GetPoint(1).y, 300);
    EXPECT_EQ(pArc->GetPoint(2).y, 200);
    // The side change and both moves of point 0 lie in one step, so a single Undo takes point 0
    // from 20 back to 0, not to 10, and point 1 back to -300.
    ASSERT_TRUE(grid.History().Undo());
    EXPECT_EQ(pArc->GetPoint(0).y, 0);
    EXPECT_EQ(pArc->GetPoint(1).y, -300);
    // Without an open step nothing changes.
    EXPECT_FALSE(pArc->SetPointUndoable(grid.Transaction(), 0, {0, 99}));
    EXPECT_EQ(pArc->GetPoint(0).y, 0);
}

class TieRecordsTest : public LoadedRecordsTest {};

TEST_F(TieRecordsTest, DamagedTiesOfAFileAreDropped)
{
    Load("ties-damaged");
    auto* pTie = Find<CTieChunkData>(60);
    ASSERT_NE(pTie, nullptr);
    for (DWORD id : {61u, 64u, 65u})
        EXPECT_EQ(Find<CTieChunkData>(id), nullptr) << id;
    auto* pNote30 = Find<CNoteChunk>(30);
    auto* pNote40 = Find<CNoteChunk>(40);
    auto* pNote50 = Find<CNoteChunk>(50);
    ASSERT_NE(pNote50, nullptr);
    EXPECT_EQ(pTie->GetStartNote(), pNote30);
    EXPECT_EQ(pTie->GetEndNote(), pNote40);
    EXPECT_FALSE(pTie->IsBelow());
    // A dropped tie must leave no link behind: note 40 keeps only the end of tie 60, and note 50
    // has a tie on neither side.
    EXPECT_EQ(pNote40->GetTie(1), nullptr);
    EXPECT_EQ(pNote50->GetTie(0), nullptr);
    EXPECT_EQ(pNote50->GetTie(1), nullptr);
    EXPECT_EQ(pNote40->GetSoundingPitch(false), pNote30->GetSoundingPitch(true));
}

TEST_F(TieRecordsTest, AChainOfTiesIsKeptWholeBesideACycleThatLosesOneTie)
{
    // The chain's later ties are known to lead to its end by the time they
    // are checked; the cycle's ties lead to no end and one of them goes.
    Load("ties-chain-and-cycle");
    for (DWORD id : {100u, 101u, 102u, 103u, 105u})
        EXPECT_NE(Find<CTieChunkData>(id), nullptr) << id;
    EXPECT_EQ(Find<CTieChunkData>(104), nullptr);
    const CNoteChunk* pNote = Find<CNoteChunk>(30);
    // Walks from note 30 over 40, 50 and 60 to 70, which takes four ties. The null check before
    // each step stops the test at a broken link instead of following it.
    for (DWORD id : {40u, 50u, 60u, 70u}) {
        ASSERT_NE(pNote, nullptr);
        pNote = pNote->GetTiedNextNote();
        EXPECT_EQ(pNote, Find<CNoteChunk>(id));
    }
    EXPECT_EQ(pNote->GetTiedNextNote(), nullptr);
    // The cycle of notes 80 and 90 is cut in one place: 90 still leads to 80, but 80 leads
    // nowhere, so a walk comes to an end.
    EXPECT_EQ(Find<CNoteChunk>(90)->GetTiedNextNote(), Find<CNoteChunk>(80));
    EXPECT_EQ(Find<CNoteChunk>(80)->GetTiedNextNote(), nullptr);
}

TEST_F(TieRecordsTest, ACycleOfTiesEndsTheWalksAndLosesOneTie)
{
    Load("ties-cycle");
    auto* pNote30 = Find<CNoteChunk>(30);
    auto* pNote40 = Find<CNoteChunk>(40);
    ASSERT_NE(pNote30, nullptr);
    EXPECT_EQ(Find<CTieChunkData>(62), nullptr);
    auto* pLeft = Find<CTieChunkData>(63);
    ASSERT_NE(pLeft, nullptr);
    EXPECT_EQ(pNote40->GetTiedNextNote(), pNote30);
    EXPECT_EQ(pNote30->GetTiedNextNote(), nullptr);
    // A cycle built in memory: every walk still ends.
    CTieChunkData back(70);
    // Tie 63 runs from note 40 to note 30, so a tie from 30 to 40 closes the cycle that loading
    // had cut. It is a local object that isn't added to the staff, and it is destroyed when the
    // test body ends, before the fixture.
    back.SetNote(0, pNote30);
    back.SetNote(1, pNote40);
    EXPECT_EQ(pNote30->GetSoundingPitch(false), pNote40->GetSoundingPitch(true));
    // A search that finds nothing has to go round the cycle and still stop, which is why a null
    // note is asked for here and a note without ties below.
    EXPECT_FALSE(back.ContainsInChain(nullptr, 0));
    EXPECT_TRUE(pLeft->ContainsInChain(pNote30, 1));
    CNoteChunk stray(99, 0x88000, 0);
    EXPECT_FALSE(pLeft->ContainsInChain(&stray, 0));
    // Destroying the in-memory tie clears only the links that name it.
}
