// Notes entered by MIDI pitch: where they are written on the staff, with
// which accidental, on pitched and percussion staves, and the drum-set map
// arranged for the drums a track uses.
#include "Ids/StringIds.h"
#include "Score/Clef.h"
#include "Score/DrumSetMap.h"
#include "Score/KeySignature.h"
#include "Score/Note.h"
#include "Score/Stem.h"
#include "Score/TimeSignature.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

class NoteSpellingTest : public ::testing::Test {
protected:
    NoteSpellingTest()
        : m_meter(m_grid.NewId())
    {
        m_meter.Set(4, 4, false);
        m_grid.System(0)->SetTimeSignature(&m_meter);
    }
    ~NoteSpellingTest() override { m_grid.System(0)->SetTimeSignature(nullptr); }

    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* Measure() { return m_grid.Measure(0, 0); }
    CNoteChunk* NoteAt(int nPitch, double fFraction, int nMask, int nSlot)
    {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CNoteChunk* pNote = Measure()->InsertNoteAt(T(), nPitch, fFraction, nMask, nSlot);
        T()->End();
        return pNote;
    }

    ScoreGrid m_grid{1, 1};
    CTimeSignatureChunk m_meter;
};

} // namespace

TEST_F(NoteSpellingTest, NotesAreInsertedAtAMusicalPositionByPitch)
{
    // Without a clef the staff reads as treble: middle C hangs one step
    // under the bottom line, and C sharp is written as D flat in C.
    CNoteChunk* pFirst = NoteAt(61, 0.0, 128, 0);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetPitchWord(), 0x87FFFu);
    EXPECT_EQ(pFirst->GetAccidental(), ACCIDENTAL_FLAT);
    EXPECT_EQ(pFirst->GetSoundingPitch(false), 61);
    auto* pChord = dynamic_cast<CStemChunk*>(pFirst->GetStem());
    ASSERT_NE(pChord, nullptr);
    EXPECT_EQ(pChord->GetDurationCode(), 4);

    // The same time and value joins the chord; another value in that slot
    // is refused; another slot takes a chord of its own.
    CNoteChunk* pSecond = NoteAt(67, 0.0, 128, 0);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->GetStem(), pChord);
    EXPECT_EQ(pSecond->GetPitchWord(), 0x88002u);
    EXPECT_EQ(pSecond->GetAccidental(), ACCIDENTAL_NONE);
    EXPECT_EQ(NoteAt(64, 0.0, 64, 0), nullptr);
    EXPECT_EQ(NoteAt(64, 0.0, 128, 4), nullptr);
    CNoteChunk* pOther = NoteAt(64, 0.0, 0xC0, 1);
    ASSERT_NE(pOther, nullptr);
    EXPECT_NE(pOther->GetStem(), pChord);
    EXPECT_EQ(pOther->GetStem()->GetDots(), 1);
    EXPECT_EQ(Measure()->CountEvents(), 1);

    // A later time gets its own event; undo takes the note, chord and
    // event back in one step.
    CNoteChunk* pLater = NoteAt(72, 0.5, 256, 0);
    ASSERT_NE(pLater, nullptr);
    // It stands at the fraction's place; its time follows from the voices
    // before it (the quarters end at a quarter).
    EXPECT_EQ(pLater->GetVerticalEvent()->GetPosition(), 16384);
    EXPECT_EQ(pLater->GetVerticalEvent()->GetEventTime(), 43008);
    EXPECT_EQ(pLater->GetSoundingPitch(false), 72);
    EXPECT_EQ(Measure()->CountEvents(), 2);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Measure()->CountEvents(), 1);
}

TEST_F(NoteSpellingTest, TheKeyChoosesTheSpelling)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CKeySignatureChunk* pKey = T()->InsertKeySignature(m_grid.NewId(), Measure());
    T()->End();
    ASSERT_NE(pKey, nullptr);
    struct Case {
        int kind;
        int count;
        int pitch;
        DWORD word;
        int accidental;
    };
    // In treble clef: G4 is 0x88002, F4 0x88001, C5 0x88005.
    const Case cases[] = {
        {CKeySignatureChunk::KIND_SHARPS, 2, 66, 0x88001, ACCIDENTAL_SHARP},
        {CKeySignatureChunk::KIND_FLATS, 1, 66, 0x88002, ACCIDENTAL_FLAT},
        {CKeySignatureChunk::KIND_SHARPS, 7, 72, 0x88004, ACCIDENTAL_SHARP}, // B sharp
        {CKeySignatureChunk::KIND_FLATS, 7, 71, 0x88005, ACCIDENTAL_FLAT},   // C flat
    };
    double fraction = 0.0;
    for (const Case& c : cases) {
        pKey->Set(c.count, c.kind, false);
        CNoteChunk* pNote = NoteAt(c.pitch, fraction, 128, 0);
        fraction += 0.25;
        ASSERT_NE(pNote, nullptr);
        EXPECT_EQ(pNote->GetPitchWord(), c.word) << c.pitch;
        // The sign is written unless the key's context already gives it.
        EXPECT_TRUE(pNote->GetAccidental() == c.accidental || pNote->GetAccidental() == ACCIDENTAL_NONE) << c.pitch;
        // Whatever the spelling, the note sounds the pitch asked for.
        EXPECT_EQ(pNote->GetSoundingPitch(false), c.pitch) << c.pitch;
    }
}

TEST_F(NoteSpellingTest, PercussionNotesGoToTheirDrumsPlace)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CClefChunk* pClef = T()->InsertClef(Measure(), 0, m_grid.NewId());
    T()->End();
    pClef->SetType(CClefChunk::TYPE_PERCUSSION);
    CNoteChunk* pCymbal = NoteAt(49, 0.0, 128, 0);
    ASSERT_NE(pCymbal, nullptr);
    EXPECT_EQ(pCymbal->GetPitchWord(), 557060u);
    EXPECT_EQ(pCymbal->GetSoundingPitch(false), 49);
    // A drum the map does not hold leaves the note where it was.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pCymbal->SetPitchFromMidiUndoable(100, T());
    T()->End();
    EXPECT_EQ(pCymbal->GetPitchWord(), 557060u);
}

TEST(DrumSetMapTest, AdaptedToTheDrumsInUse)
{
    struct Case {
        std::vector<int> notes;
        int lines;
        int row;
        std::vector<int> cells;
    };
    const Case cases[] = {
        {{42}, 1, 1, {12}},
        {{36, 38}, 2, 2, {10, 14}},
        {{35, 36, 38}, 3, 3, {10, 12, 14}},
        {{35, 36, 38, 42}, 3, 3, {10, 11, 12, 14}},
        {{35, 36, 38, 42, 46}, 3, 3, {10, 11, 12, 13, 14}},
        {{35, 36, 38, 42, 46, 49}, 2, 2, {9, 10, 11, 12, 13, 14}},
    };
    for (const Case& c : cases) {
        CDrumSetMap map;
        std::array<bool, 256> used{};
        for (int note : c.notes)
            used[size_t(note)] = true;
        EXPECT_EQ(map.AdaptToNotes(used), c.lines) << c.notes.size();
        for (size_t i = 0; i < c.notes.size(); ++i)
            EXPECT_EQ(map.GetCell(c.row - 1, c.cells[i]), c.notes[i]) << c.notes.size() << " " << i;
    }
    // Placing swaps: 38 stood in cell 6 of the two-line row, which takes
    // the former drum of cell 14 (53).
    CDrumSetMap swapped;
    std::array<bool, 256> pair{};
    pair[36] = pair[38] = true;
    ASSERT_EQ(swapped.FindPosition(2, 38), 557048 + 6);
    swapped.AdaptToNotes(pair);
    EXPECT_EQ(swapped.GetCell(1, 6), 53);
    EXPECT_EQ(swapped.FindPosition(2, 38), 557048 + 14);

    // Seven drums and more go to the five-line row: those it lacks take the
    // cells nearest the middle (above first) whose drums are not in use.
    CDrumSetMap five;
    std::array<bool, 256> many{};
    for (int note : {35, 36, 38, 42, 46, 49, 100, 101})
        many[size_t(note)] = true;
    EXPECT_EQ(five.AdaptToNotes(many), 5);
    EXPECT_EQ(five.GetCell(4, 12), 49);
    EXPECT_EQ(five.GetCell(4, 13), 100);
    EXPECT_EQ(five.GetCell(4, 11), 101);
    EXPECT_EQ(five.FindPosition(5, 36), 557048);
    // No drum in use: the map stays as it is, five lines.
    CDrumSetMap none;
    EXPECT_EQ(none.AdaptToNotes(std::array<bool, 256>{}), 5);
    EXPECT_TRUE(none.Equals(CDrumSetMap()));
}
