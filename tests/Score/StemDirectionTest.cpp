// The engraver's rules for the way a stem points when nothing fixes it: the
// middle line for a lone chord, the farthest head (then most heads) for a
// beam, up for a grace chord, and the voice in a measure of several voices
// that show notes or rests.
#include "Ids/StringIds.h"
#include "Score/Beam.h"
#include "Score/Note.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Rest.h"
#include "Score/Stem.h"
#include "Score/StemDirection.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

class StemDirectionTest : public ::testing::Test {
protected:
    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* Measure() { return m_grid.Measure(0, 0); }
    // A chord of the notes in the voice slot of the event at x (made when missing).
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

    ScoreGrid m_grid{1, 1};
};

} // namespace

TEST_F(StemDirectionTest, TheMiddleLineTheBeamTheGraceAndTheVoicesDecide)
{
    // One voice: the middle of the outer notes against the middle line
    // (0x88004), the line itself pointing down.
    const struct {
        DWORD low;
        DWORD high;
        bool bDown;
    } kChords[] = {
        {0x88003, 0x88003, false}, {0x88004, 0x88004, true},  {0x8800A, 0x8800A, true},
        {0x88000, 0x88008, true},  // as far below as above: down
        {0x87FFE, 0x88007, false}, // the low note is further away
        {0x88001, 0x8800B, true},
    };
    int x = 500;
    for (const auto& chord : kChords) {
        const CStemChunk* pChord = chord.low == chord.high ? Chord(x, 4, {chord.low}) : Chord(x, 4, {chord.low, chord.high});
        EXPECT_EQ(IsNaturalStemDown(pChord), chord.bDown) << std::hex << chord.low << " " << chord.high;
        x += 500;
    }
    // A grace chord points up; whole notes count as down, having no stem.
    CStemChunk* pGrace = Chord(x, 5, {0x8800A});
    pGrace->GetVerticalEvent()->SetGraceKind(GRACE_ACCIACCATURA);
    EXPECT_FALSE(IsNaturalStemDown(pGrace));
    EXPECT_TRUE(IsNaturalStemDown(Chord(x + 500, 2, {0x88000})));

    // A beam's chords go together the way the head farthest from the
    // middle line asks (8 lies four steps above it, 1 three below: down,
    // though most heads lie below); with the outer heads as far, the way
    // most heads ask (7, 1, 2: up; 7, 1, 6: down).
    const struct {
        std::initializer_list<DWORD> first;
        std::initializer_list<DWORD> second;
        bool bDown;
    } kBeams[] = {
        {{0x88008}, {0x88001, 0x88002}, true},
        {{0x88007}, {0x88001, 0x88002}, false},
        {{0x88007}, {0x88001, 0x88006}, true},
    };
    for (const auto& beam : kBeams) {
        CStemChunk* pOne = Chord(x + 1000, 5, beam.first);
        CStemChunk* pTwo = Chord(x + 1500, 5, beam.second);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CBeamChunkData* pBeam = CreateBeamUndoable(T(), Measure()->GetStaff());
        T()->Execute(new COpLongChunkAssociate(pBeam, pOne));
        T()->Execute(new COpLongChunkAssociate(pBeam, pTwo));
        T()->End();
        EXPECT_EQ(IsNaturalStemDown(pOne), beam.bDown) << std::hex << *beam.first.begin();
        EXPECT_EQ(IsNaturalStemDown(pTwo), beam.bDown);
        x += 1000;
    }

    // A head written on the neighbouring staff counts that staff's distance
    // (16 steps) away, not the whole range of its word: three high heads
    // and one at the top of the staff below, whose stems have no other
    // staff to stand between, point down ((8 + 9 + 10 + 10 - 16) / 4 = 5.25).
    CStemChunk* pFirst = Chord(x + 2000, 5, {0x88008});
    CStemChunk* pCross = Chord(x + 2500, 5, {0x1800A, 0x88009, 0x8800A});
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CBeamChunkData* pCrossBeam = CreateBeamUndoable(T(), Measure()->GetStaff());
    T()->Execute(new COpLongChunkAssociate(pCrossBeam, pFirst));
    T()->Execute(new COpLongChunkAssociate(pCrossBeam, pCross));
    T()->End();
    EXPECT_TRUE(IsNaturalStemDown(pFirst));
    EXPECT_TRUE(IsNaturalStemDown(pCross));

    // A second voice of hidden rests alone (a file's invisible rest) leaves
    // the chords to their notes.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CRestChunk* pHiddenRest = T()->InsertRest(Measure()->FindEventAtX(1000, false, false), 1, 3);
    T()->End();
    ASSERT_NE(pHiddenRest, nullptr);
    pHiddenRest->SetHidden(true);
    const auto* pHighAlone = dynamic_cast<CStemChunk*>(Measure()->FindEventAtX(1500, false, false)->GetVoiceChunk(0));
    ASSERT_NE(pHighAlone, nullptr);
    EXPECT_TRUE(IsNaturalStemDown(pHighAlone));
    pHiddenRest->SetHidden(false);
    EXPECT_FALSE(IsNaturalStemDown(pHighAlone));

    // A second voice in the measure: the first points up and the second
    // down, whatever their notes.
    EXPECT_TRUE(IsNaturalStemDown(Chord(500, 4, {0x87FF8}, 1)));
    const auto* pHighFirst = dynamic_cast<CStemChunk*>(Measure()->FindEventAtX(1500, false, false)->GetVoiceChunk(0));
    ASSERT_NE(pHighFirst, nullptr);
    EXPECT_FALSE(IsNaturalStemDown(pHighFirst));
}
