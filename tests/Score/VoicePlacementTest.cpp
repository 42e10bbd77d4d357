// Where the voices of one time point stand beside one another, and the
// columns of their accidentals.
#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Note.h"
#include "Score/Rest.h"
#include "Score/Stem.h"
#include "Score/VoicePlacement.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

constexpr DWORD kBottomLine = 0x88000;

class VoicePlacementTest : public ::testing::Test {
protected:
    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* M() { return m_grid.Measure(0, 0); }
    CVerticalEventChunk* Event()
    {
        if (m_pEvent == nullptr)
            m_pEvent = m_grid.InsertEvent(M(), 4000);
        return m_pEvent;
    }
    // A chord in the slot with the notes (and their accidentals), placed
    // after the chunks of lower layers.
    CStemChunk* Chord(int nSlot, int nCode, std::initializer_list<std::pair<DWORD, BYTE>> notes, int nStem = 1792)
    {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CStemChunk* pChord = T()->InsertStem(Event(), nSlot, nCode);
        for (const auto& [word, accidental] : notes) {
            CNoteChunk* pNote = T()->InsertNote(pChord, word);
            pNote->SetAccidentalDirect(accidental);
        }
        T()->End();
        pChord->SetParam(CDurationChunk::PARAM_LAYER, nSlot + 1);
        pChord->SetStemHeight(nStem);
        return pChord;
    }
    CRestChunk* Rest(int nSlot, int nCode, DWORD nBase)
    {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CRestChunk* pRest = T()->InsertRest(Event(), nSlot, nCode);
        T()->End();
        pRest->SetParam(CDurationChunk::PARAM_LAYER, nSlot + 1);
        pRest->SetBasePitch(nBase);
        return pRest;
    }
    VoicePlacement Place()
    {
        VoicePlacement placement(Event());
        placement.Run();
        return placement;
    }

    ScoreGrid m_grid{1, 1};
    CVerticalEventChunk* m_pEvent = nullptr;
};

CNoteChunk* NoteOf(const CStemChunk* pChord, int nIndex)
{
    return pChord->GetNotes()[size_t(nIndex)];
}

} // namespace

TEST_F(VoicePlacementTest, SingleChordAccidentalsStandLeftOfTheHeads)
{
    // One head with a sharp: the chord stays, the sharp ends a step left.
    CStemChunk* pChord = Chord(0, 4, {{kBottomLine + 4, ACCIDENTAL_SHARP}});
    Place();
    EXPECT_EQ(pChord->GetXOffset(), 0);
    EXPECT_EQ(NoteOf(pChord, 0)->GetAccidentalColumn(), -1);

    // A second with two sharps: the upper head stands right of the stem and
    // its sharp is placed first, next to the stem; the lower sharp, whose
    // extent overlaps it, waits for a second pass and goes left of it.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    T()->InsertNote(pChord, kBottomLine + 5)->SetAccidentalDirect(ACCIDENTAL_SHARP);
    T()->End();
    Place();
    ASSERT_TRUE(pChord->HasShiftedNotes());
    EXPECT_EQ(pChord->GetXOffset(), 0);
    int above = 0;
    int below = 0;
    int width = 0;
    NoteOf(pChord, 1)->GetAccidentalExtents(&above, &below, &width);
    EXPECT_EQ(NoteOf(pChord, 1)->GetAccidentalColumn(), -1);
    EXPECT_EQ(NoteOf(pChord, 0)->GetAccidentalColumn(), 0 - width - 1);

    // A sixth apart the two sharps stand in one column.
    NoteOf(pChord, 1)->SetPitchWordUndoable(nullptr, kBottomLine + 10, true);
    Place();
    EXPECT_EQ(NoteOf(pChord, 0)->GetAccidentalColumn(), -1);
    EXPECT_EQ(NoteOf(pChord, 1)->GetAccidentalColumn(), -1);
}

TEST_F(VoicePlacementTest, AVoiceLeftAloneReturnsToTheEventsXAndKeepsItsAccidentalPlaced)
{
    // The event's own arrangement (not Run) after the other voice goes: a
    // voice alone takes a shorter way, which must end where Run ends.
    CStemChunk* pUp = Chord(0, 4, {{kBottomLine + 4, 0}});
    CStemChunk* pDown = Chord(1, 4, {{kBottomLine + 3, 0}}, -1792);
    Event()->ArrangeVoices();
    ASSERT_EQ(pDown->GetXOffset(), 1);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_TRUE(pUp->DeleteUndoable(T()));
    T()->End();
    EXPECT_EQ(pDown->GetXOffset(), 0);

    // Alone with a sharp, the sharp still gets its column beside the head.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    T()->InsertNote(pDown, kBottomLine + 6)->SetAccidentalDirect(ACCIDENTAL_SHARP);
    T()->End();
    Event()->ArrangeVoices();
    EXPECT_EQ(pDown->GetXOffset(), 0);
    EXPECT_EQ(pDown->FindNoteByPitch(kBottomLine + 6)->GetAccidentalColumn(), -1);
}

TEST_F(VoicePlacementTest, VoicesMoveRightPastWhatStandsThere)
{
    // Voice 1 stem up on the middle line, voice 2 stem down a step below:
    // the second voice's stem range meets the first one's cells.
    CStemChunk* pUp = Chord(0, 4, {{kBottomLine + 4, 0}});
    CStemChunk* pDown = Chord(1, 4, {{kBottomLine + 3, 0}}, -1792);
    VoicePlacement placement = Place();
    ASSERT_EQ(placement.GetEntries().size(), 2u);
    EXPECT_EQ(placement.GetEntries()[0], pUp);
    EXPECT_EQ(pUp->GetXOffset(), 0);
    EXPECT_EQ(pDown->GetXOffset(), 1);

    // The placement order parameter decides who stands first.
    pUp->SetParam(CDurationChunk::PARAM_LAYER, 5);
    placement = Place();
    EXPECT_EQ(placement.GetEntries()[0], pDown);
    EXPECT_EQ(pDown->GetXOffset(), 0);
    EXPECT_GT(pUp->GetXOffset(), 0);
}

TEST_F(VoicePlacementTest, RestsTakeTheLargestValueOfTheirSpan)
{
    // A stem-up second reserves 5 over its stem (heads on both sides: 4,
    // plus 1) and 8 around the shifted head.
    CStemChunk* pChord = Chord(0, 4, {{kBottomLine, 0}, {kBottomLine + 1, 0}});
    ASSERT_TRUE(pChord->HasShiftedNotes());
    // A half rest there spans positions 4 to 8, all worth 5: it moves by 5
    // and reserves 5 + 8 = 13, which a second rest on the span then meets.
    CRestChunk* pHalf = Rest(1, 3, kBottomLine + 5);
    CRestChunk* pNext = Rest(2, 3, kBottomLine + 5);
    Place();
    EXPECT_EQ(pChord->GetXOffset(), 0);
    EXPECT_EQ(pHalf->GetXOffset(), 5);
    EXPECT_EQ(pNext->GetXOffset(), 13);
    // Lower, the rest meets the shifted head's 8.
    pHalf->SetBasePitch(kBottomLine);
    EXPECT_EQ(pHalf->GetXOffset(), 8);
}

TEST_F(VoicePlacementTest, SharedHeadsAreTakenStemDownFirst)
{
    m_grid.Score()->GetDocumentProperties()->SetLocalBool(PROP_OVERLAP_NOTES, TRUE);
    CStemChunk* pUp = Chord(0, 4, {{kBottomLine + 2, 0}, {kBottomLine + 4, 0}});
    CStemChunk* pDown = Chord(1, 4, {{kBottomLine + 2, 0}, {kBottomLine + 4, 0}}, -1792);
    ASSERT_TRUE(pUp->SharesNotesWith(pDown));
    VoicePlacement placement = Place();
    ASSERT_EQ(placement.GetEntries().size(), 2u);
    EXPECT_EQ(placement.GetEntries()[0], pDown);
    EXPECT_EQ(placement.GetEntries()[1], pUp);
    // Without the option the layers keep their order.
    m_grid.Score()->GetDocumentProperties()->SetLocalBool(PROP_OVERLAP_NOTES, FALSE);
    EXPECT_EQ(Place().GetEntries()[0], pUp);
}

TEST_F(VoicePlacementTest, PassesThatEndEarlyOnlyReset)
{
    // A chord without notes ends the pass after the displacements were
    // reset: the note's accidental column is left as it was.
    CRestChunk* pRest = Rest(1, 4, kBottomLine + 4);
    CStemChunk* pChord = Chord(2, 4, {{kBottomLine + 4, ACCIDENTAL_FLAT}});
    CStemChunk* pEmpty = Chord(0, 4, {});
    NoteOf(pChord, 0)->SetAccidentalColumn(7);
    pRest->SetXOffset(9);
    pChord->SetXOffset(9);
    VoicePlacement placement = Place();
    EXPECT_EQ(pRest->GetXOffset(), 0);
    EXPECT_EQ(pChord->GetXOffset(), 0);
    EXPECT_EQ(pEmpty->GetXOffset(), 0);
    EXPECT_EQ(placement.GetCellCount(), 0);
    EXPECT_EQ(NoteOf(pChord, 0)->GetAccidentalColumn(), 7);
}

TEST_F(VoicePlacementTest, TheWindowKeepsItsBounds)
{
    // Four voices reaching far onto the staves above and below: four
    // entries and the window of 512 cells around the own staff.
    Chord(0, 4, {{PITCH_WORD_STAFF_ABOVE | 0x8000, ACCIDENTAL_SHARP}});
    Chord(1, 4, {{PITCH_WORD_STAFF_BELOW | 0x8000, ACCIDENTAL_SHARP}}, -1792);
    Rest(2, 4, kBottomLine + 4);
    Chord(3, 6, {{0x8FFFF, ACCIDENTAL_FLAT}, {kBottomLine + 1, 0}});
    VoicePlacement placement = Place();
    EXPECT_EQ(placement.GetEntries().size(), size_t(VoicePlacement::kMaxEntries));
    EXPECT_EQ(placement.GetCellCount(), VoicePlacement::kMaxCells);
    EXPECT_EQ(placement.GetLow(), VoicePlacement::kLowestPosition);
    EXPECT_EQ(placement.GetHigh(), VoicePlacement::kHighestPosition);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_LT(Event()->GetVoiceChunk(slot)->GetXOffset(), 64) << slot;
}

TEST_F(VoicePlacementTest, AWindowThatCollapsesPlacesNothing)
{
    // A chord wholly on the staff above clamps to the window's top edge:
    // low and high meet, and only the resets happen.
    CStemChunk* pHigh = Chord(0, 4, {{PITCH_WORD_STAFF_ABOVE | 0x8004, ACCIDENTAL_SHARP}});
    NoteOf(pHigh, 0)->SetAccidentalColumn(3);
    VoicePlacement placement = Place();
    EXPECT_EQ(placement.GetCellCount(), 0);
    EXPECT_EQ(pHigh->GetXOffset(), 0);
    EXPECT_EQ(NoteOf(pHigh, 0)->GetAccidentalColumn(), 3);
}

TEST_F(VoicePlacementTest, TheMeasureCollectsARecordPerEvent)
{
    CStemChunk* pUp = Chord(0, 4, {{kBottomLine + 4, 0}});
    CStemChunk* pDown = Chord(1, 4, {{kBottomLine + 3, 0}, {kBottomLine + 1, 0}}, -1792);
    pUp->SetParam(CDurationChunk::PARAM_LAYER, 5);
    CVerticalEventChunk* pLater = m_grid.InsertEvent(M(), 12000);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CRestChunk* pRest = T()->InsertRest(pLater, 0, 4);
    T()->End();

    std::vector<VoiceRecord> records;
    M()->CollectVoiceRecords(&records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].pEvent, Event());
    ASSERT_EQ(records[0].entries.size(), 2u);
    EXPECT_EQ(records[0].entries[0].pChunk, pDown);
    EXPECT_EQ(records[0].entries[0].notes, pDown->GetNotes());
    EXPECT_EQ(records[0].entries[1].pChunk, pUp);
    EXPECT_EQ(records[0].entries[1].displacement, pUp->GetXOffset());
    EXPECT_GT(records[0].entries[1].displacement, 0);
    EXPECT_EQ(records[1].pEvent, pLater);
    ASSERT_EQ(records[1].entries.size(), 1u);
    EXPECT_EQ(records[1].entries[0].pChunk, pRest);
    EXPECT_TRUE(records[1].entries[0].notes.empty());
}
