// Finishing a recognised score: each part's templates, names, pans and
// brace; then the score's passes (cut-time tempo, common chord-symbol
// height).
#include "PartFixture.h"
#include "Score/GuitarChord.h"
#include "Score/MeasureChunk.h"
#include "Score/MidiChunk.h"
#include "Score/Staff.h"
#include "Score/TimeSignature.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// Builds small parts through PartFixture, runs the finishing step on them and reads the result
// back from the staves, measures and score. The staff tests call FinishRecognizedPart on one part,
// while the tempo and chord-symbol tests go through FinishRecognizedScore. gtest makes a fresh
// fixture object for each test, so no score carries over from one to the next.
class RecognizedScoreFinishTest : public ::testing::Test, public PartFixture {
protected:
    // The template numbers expected below (0, 1 and 24) hold only for the default instrument
    // templates, so these are restored before a part is added.
    RecognizedScoreFinishTest() { Score()->GetInstrumentTemplates().ResetToDefaults(); }
    int CountControls(const CMeasure* pMeasure) const
    {
        // Counts by tag, so chunks of other kinds add 0; the tests use the total to tell a panned
        // staff (4) from an untouched one (0).
        int count = 0;
        for (const CMeasureChunk* pChunk : pMeasure->GetChunks())
            count += pChunk->GetTag() == TAG_CONTROL_EVENT ? 1 : 0;
        return count;
    }
};

} // namespace

TEST_F(RecognizedScoreFinishTest, ManyStavesAreNamedAndKeepTheirTemplates)
{
    CPart* pPart = AddPart(6, 1);
    // Read before finishing, because the check is that the value survives. All six staves are
    // compared with staff 0's value.
    const int before = pPart->GetSystemManager()->GetStaff(0)->GetTemplate();
    pPart->FinishRecognizedPart(nullptr, nullptr);
    for (int i = 0; i < 6; ++i) {
        const CStaff* pStaff = pPart->GetSystemManager()->GetStaff(i);
        CString name;
        CString abbreviation;
        // Indexes start at 0 and names at 1: staff 0 becomes "Part 1" and "Prt1", staff 5 "Part 6"
        // and "Prt6".
        name.Format("Part %d", i + 1);
        abbreviation.Format("Prt%d", i + 1);
        EXPECT_EQ(pStaff->GetOwnName(), name);
        EXPECT_EQ(pStaff->GetOwnAbbreviation(), abbreviation);
        EXPECT_EQ(pStaff->GetTemplate(), before);
    }
    // Nothing of it is in the undo history.
    EXPECT_EQ(History().GetStepCount(), 0);
}

TEST_F(RecognizedScoreFinishTest, TwoStavesBecomeABracedPanedPiano)
{
    CPart* pPart = AddPart(2, 2);
    pPart->FinishRecognizedPart(nullptr, nullptr);
    CSystemManager* pManager = pPart->GetSystemManager();
    // The application's defaults for two staves: the piano's two staves.
    EXPECT_EQ(pManager->GetStaff(0)->GetTemplate(), 0);
    EXPECT_EQ(pManager->GetStaff(1)->GetTemplate(), 1);
    // The mask keeps three flag bits and ignores the rest. Both staves have 0x100; the first adds
    // 0x200 (0x300), the second 0x400 (0x500).
    EXPECT_EQ(pManager->GetStaff(0)->GetFlags() & 0x700, 0x300);
    EXPECT_EQ(pManager->GetStaff(1)->GetFlags() & 0x700, 0x500);
    EXPECT_EQ(CountControls(pManager->GetStaff(0)->GetMeasure(0)), 4);
    EXPECT_EQ(CountControls(pManager->GetStaff(1)->GetMeasure(0)), 4);

    // Three staves: a melody staff over the piano; only the piano pair is panned.
    CPart* pThree = AddPart(3, 1);
    pThree->FinishRecognizedPart(nullptr, nullptr);
    CSystemManager* pThreeManager = pThree->GetSystemManager();
    EXPECT_EQ(pThreeManager->GetStaff(0)->GetTemplate(), 24);
    EXPECT_EQ(CountControls(pThreeManager->GetStaff(0)->GetMeasure(0)), 0);
    EXPECT_EQ(CountControls(pThreeManager->GetStaff(1)->GetMeasure(0)), 4);
    // None of the three bits is set here, although the same staff received its four control
    // events.
    EXPECT_EQ(pThreeManager->GetStaff(1)->GetFlags() & 0x700, 0);
}

TEST_F(RecognizedScoreFinishTest, CutTimeSetsTheDefaultTempo)
{
    struct Case {
        int numerator;
        int denominator;
        bool cutTime;
    };
    // 2/4 shows that a numerator of 2 is not enough, and 2/0 must count as cut time like 2/2.
    for (const Case& c : {Case{2, 2, true}, Case{2, 0, true}, Case{4, 4, false}, Case{2, 4, false}}) {
        SCOPED_TRACE(::testing::Message() << c.numerator << "/" << c.denominator);
        // A separate score per case keeps the previous case's time signature and tempo out of this
        // one.
        PartFixture fixture;
        CPart* pPart = fixture.AddPart(1, 1);
        CTimeSignatureChunk* pTime = fixture.Builder()->InsertTimeSignature(
            pPart->GetSystemManager()->GetFirstSystem(), fixture.Builder()->NewObjectId());
        pTime->Set(c.numerator, c.denominator, true);
        // Cut time must turn this into unit 3 at rate 60; otherwise 4 and 120 stay.
        fixture.Score()->SetDefaultTempo(4, 0, 120);
        fixture.Score()->FinishRecognizedScore(nullptr, nullptr);
        int unit = 0;
        int dots = 0;
        int rate = 0;
        fixture.Score()->GetDefaultTempo(&unit, &dots, &rate);
        EXPECT_EQ(unit, c.cutTime ? 3 : 4);
        EXPECT_EQ(rate, c.cutTime ? 60 : 120);
    }
    // A score without a time signature is left alone.
    AddPart(1, 1);
    // 100 differs from both rates used above, so a pass that wrote either would show.
    Score()->SetDefaultTempo(4, 0, 100);
    Score()->ApplyCutTimeDefaultTempo(Builder());
    int unit = 0;
    int dots = 0;
    int rate = 0;
    Score()->GetDefaultTempo(&unit, &dots, &rate);
    EXPECT_EQ(rate, 100);
}

TEST_F(RecognizedScoreFinishTest, ChordSymbolsOfAPartTakeTheLowestHeight)
{
    CPart* pPart = AddPart(2, 2);
    CSystemManager* pManager = pPart->GetSystemManager();
    CGuitarChunkData data;
    CGuitarChordChunk* pA = CGuitarChordChunk::InsertUndoable(Builder(), pManager->GetSystem(0)->GetMeasure(0),
                                                              4000, data, 0);
    // Placed in another system than the first chord, so the common height has to reach across
    // systems.
    CGuitarChordChunk* pB = CGuitarChordChunk::InsertUndoable(Builder(), pManager->GetSystem(1)->GetMeasure(1),
                                                              4000, data, 0);
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);
    // The two heights are set 0x100 apart; the smaller value wins, so only the second chord moves.
    pA->SetPitchPosUndoable(Builder(), 0x8800900);
    pB->SetPitchPosUndoable(Builder(), 0x8800A00);
    Score()->FinishRecognizedScore(nullptr, nullptr);
    EXPECT_EQ(pA->GetPitchPos(), 0x8800900);
    EXPECT_EQ(pB->GetPitchPos(), 0x8800900);
}

} // namespace qv::test
