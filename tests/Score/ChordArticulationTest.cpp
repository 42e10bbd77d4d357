// What a chord does with its articulations and the palette: marks set and
// cleared, the tools it reports and takes, the MIDI groups its marks make;
// ties across the chord, their repair, splitting a chord into two voices,
// and velocities scaled by the dynamics mark in force.
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/DynaSymbol.h"
#include "Score/Note.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Slur.h"
#include "Score/Stem.h"
#include "Score/Tie.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// The fixture gives each test a fresh grid of one staff and two systems, with helpers that insert
// chords and change marks through the grid's own transaction, so that every edit also lands in the
// undo history the tests count and step back through. The tests then read the state back from the
// chord, its notes or its event.
class ChordArticulationTest : public ::testing::Test {
protected:
    ChordArticulationTest()
        : m_grid(1, 2)
    {
    }
    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* M(int nSystem = 0) { return m_grid.Measure(0, nSystem); }
    // A quarter chord of the pitch words in a new event (or the given one).
    CStemChunk* Chord(int x, std::initializer_list<DWORD> words, int nVoice = 0, CVerticalEventChunk* pEvent = nullptr,
                      int nSystem = 0)
    {
        // A given event wins over x and nSystem, which are then ignored: the split test passes x 0
        // with an event that stands at 16000.
        if (pEvent == nullptr)
            pEvent = m_grid.InsertEvent(M(nSystem), x);
        // The step is closed again before the chord is returned, so a test calls this first and
        // opens its own step afterwards, not around it.
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CStemChunk* pStem = T()->InsertStem(pEvent, nVoice, 4);
        for (DWORD word : words)
            T()->InsertNote(pStem, word);
        T()->End();
        return pStem;
    }
    // Called with no step open, and the mark still changes. SetArticulationsUndoable differs:
    // without an open step it leaves the chord as it was.
    void Change(CStemChunk* pChord, int nKind, bool bAbove) { pChord->ChangeArticulationUndoable(T(), nKind, bAbove); }

    // As a member it outlives the locals of a test body. A graphic entry pool declared in a test
    // dies first, so the tests that place a chord clear its drawn items before they end.
    ScoreGrid m_grid;
};

// Builds a picked item from its flags alone. That is enough for the calls tested here, which tell
// the marks or a side's lines from the chord by these flags.
CDrawnItem ItemWithFlags(int nFlags)
{
    CDrawnItem item;
    item.flags = unsigned(nFlags);
    return item;
}

} // namespace

TEST_F(ChordArticulationTest, MarksAndTheirTools)
{
    CStemChunk* pChord = Chord(4000, {0x88004});
    Change(pChord, 1, true);
    // The sign of the byte holds the side: above is negative, so a staccato above reads -1.
    EXPECT_EQ(pChord->GetArticulations()[ArticulationSet::STACCATO], -1);
    CGraphicEntryPool pool;
    std::vector<int> entries;
    pChord->Place(&pool, 0, 600, 0, &entries, 0);
    // Place hands back indices into the pool, so each entry is looked up there; one of them must
    // carry the flag of the marks above.
    const bool bAboveEntry = std::any_of(entries.begin(), entries.end(), [&pool](int i) {
        return (pool[i].entryFlags & CHORD_ITEM_ARTICULATIONS_ABOVE) != 0;
    });
    EXPECT_TRUE(bAboveEntry);
    // The pool goes before the chord and its head.
    pChord->ClearDrawnItems();
    pChord->GetNoteAt(0)->ClearDrawnItems();
    CDrawnItem above = ItemWithFlags(CHORD_ITEM_ARTICULATIONS_ABOVE);
    EXPECT_EQ(pChord->GetToolId(&above), ID_TOOL_STACCATO);
    EXPECT_EQ(pChord->GetSecondaryToolId2(&above), 0);

    // A turn takes the place of a mordent and clears the ornament accidentals.
    Change(pChord, 14, false);
    ArticulationSet set = pChord->GetArticulations();
    // Put in by hand so that the turn has something to clear; otherwise the zero expected below
    // would prove nothing.
    set[ArticulationSet::ORNAMENT_ACCIDENTAL_ABOVE] = 0x20;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pChord->SetArticulationsUndoable(T(), set);
    T()->End();
    Change(pChord, 13, true);
    EXPECT_EQ(pChord->GetArticulations()[ArticulationSet::MORDENT], 0);
    EXPECT_EQ(pChord->GetArticulations()[ArticulationSet::TURN], -1);
    EXPECT_EQ(pChord->GetArticulations()[ArticulationSet::ORNAMENT_ACCIDENTAL_ABOVE], 0);
    EXPECT_EQ(pChord->GetArticulations()[ArticulationSet::STACCATO], -1);
    // Bowing, tremolo strokes and sforzando; an unknown kind changes nothing.
    Change(pChord, 9, false);
    Change(pChord, 7, false);
    Change(pChord, 11, false);
    Change(pChord, 99, false);
    // Read as a signed byte, 255 is -1: this mark was asked for below, yet its byte is negative.
    EXPECT_EQ(BYTE(pChord->GetArticulations()[ArticulationSet::BOWING]), 255);
    EXPECT_EQ(pChord->GetArticulations()[ArticulationSet::TREMOLO_STROKES], 3);
    EXPECT_EQ(pChord->GetArticulations()[ArticulationSet::SFORZATO], 2);

    // The set alone needs an open step.
    const ArticulationSet before = pChord->GetArticulations();
    // The empty set would wipe out each mark made so far, so an unchanged record shows that the
    // call did nothing.
    pChord->SetArticulationsUndoable(T(), ArticulationSet{});
    EXPECT_EQ(pChord->GetArticulations(), before);
}

// The lines into the heads and away from them are picked on each side of
// the chord and deleted alone: the chord, its marks and the other side's
// lines stay, and undo brings them back.
TEST_F(ChordArticulationTest, JazzLinesAreDeletedApartFromTheirChord)
{
    using Further = ArticulationSet::Further;
    CStemChunk* pChord = Chord(4000, {0x88004});
    Change(pChord, 1, true);
    // The whole record is copied, altered and set back, so the staccato already on the chord is
    // kept.
    ArticulationSet set = pChord->GetArticulations();
    set.further[Further::SCOOP] = 1;
    set.further[Further::DOIT] = 1;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The dot makes the chord wider on the right, which lets the test see that the doit starts
    // beyond the dot and not just beyond the head.
    pChord->SetDotsUndoable(T(), 1, false);
    pChord->SetArticulationsUndoable(T(), set);
    T()->End();
    CGraphicEntryPool pool;
    std::vector<int> entries;
    pChord->Place(&pool, 0, 600, 0, &entries, 0);
    // Gives the first entry with the flag, or null if there is none, hence the two asserts before
    // the entries are read.
    const auto entryWith = [&](int nFlag) -> const ChunkGraphicEntry* {
        for (int i : entries) {
            if ((pool[i].entryFlags & nFlag) != 0)
                return &pool[i];
        }
        return nullptr;
    };
    const ChunkGraphicEntry* pChordEntry = &pool[entries.front()];
    const ChunkGraphicEntry* pBefore = entryWith(CHORD_ITEM_LINES_BEFORE);
    const ChunkGraphicEntry* pAfter = entryWith(CHORD_ITEM_LINES_AFTER);
    ASSERT_NE(pBefore, nullptr);
    ASSERT_NE(pAfter, nullptr);
    // The scoop left of the heads and down into them, the doit right of the
    // dot and up.
    const int head = 0x88004 * 256;
    EXPECT_LT(pBefore->right, pChordEntry->left);
    // Heights grow upwards, 256 to a position. The head is at 0x88004 * 256 = 0x8800400, and the
    // 512 below it are two positions, the distance from one staff line to the next.
    EXPECT_EQ(pBefore->top, head);
    EXPECT_EQ(pBefore->bottom, head - 512);
    // The dot room is asked for with the same 600 that Place was given. With whole numbers,
    // greater than the sum less one also admits a line that starts exactly at the edge.
    EXPECT_GT(pAfter->left, pChordEntry->right + pChord->GetDotRoom(600) - 1);
    EXPECT_EQ(pAfter->bottom, head);
    EXPECT_EQ(pAfter->top, head + 512);
    pChord->ClearDrawnItems();
    pChord->GetNoteAt(0)->ClearDrawnItems();

    const ArticulationSet before = pChord->GetArticulations();
    CDrawnItem lines = ItemWithFlags(CHORD_ITEM_LINES_BEFORE);
    ASSERT_TRUE(pChord->DeleteUndoable(T(), &lines));
    // The flag must steer the deletion to the lines alone; had the note gone too, the checks that
    // follow would mean little.
    ASSERT_EQ(pChord->GetNotes().size(), 1u);
    EXPECT_EQ(pChord->GetArticulations().further[Further::SCOOP], 0);
    EXPECT_EQ(pChord->GetArticulations().further[Further::DOIT], 1);
    EXPECT_EQ(pChord->GetArticulations()[ArticulationSet::STACCATO], -1);
    lines = ItemWithFlags(CHORD_ITEM_LINES_AFTER);
    ASSERT_TRUE(pChord->DeleteUndoable(T(), &lines));
    EXPECT_FALSE(pChord->GetArticulations().HasFurther());
    // Each deletion is a step of its own, so it takes two undos to get back both the doit and the
    // scoop.
    ASSERT_TRUE(m_grid.History().Undo());
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pChord->GetArticulations(), before);
}

TEST_F(ChordArticulationTest, SecondaryToolsAndFilter)
{
    CStemChunk* pChord = Chord(4000, {0x88004});
    CDrawnItem plain;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pChord->SetDotsUndoable(T(), 2, false);
    T()->End();
    EXPECT_EQ(pChord->GetSecondaryToolId3(&plain), ID_TOOL_DOUBLE_DOT);
    Change(pChord, 14, true);
    // The two dots are still there, but with a mordent on the chord this call no longer reports
    // them.
    EXPECT_EQ(pChord->GetSecondaryToolId3(&plain), 0);
    // One note: its head kind's tool.
    EXPECT_EQ(pChord->GetSecondaryToolId4(&plain), ID_TOOL_HEAD_NORMAL);
    const int remove = 0x40;
    // With this flag a tool matches only if the chord has its mark: the fermata fails here and
    // passes once it is set, and of the two mordents only the one present matches.
    EXPECT_FALSE(pChord->MatchesFilter(nullptr, remove, ID_TOOL_FERMATA, 0));
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pChord->SetFermataUndoable(T(), -1);
    T()->End();
    EXPECT_TRUE(pChord->MatchesFilter(nullptr, remove, ID_TOOL_FERMATA, 0));
    EXPECT_TRUE(pChord->MatchesFilter(nullptr, remove, ID_TOOL_MORDENT, 0));
    EXPECT_FALSE(pChord->MatchesFilter(nullptr, remove, ID_TOOL_INVERTED_MORDENT, 0));
    // With 0x10 the mark need not be there: staccato matches on a chord without one. The multiple
    // tie fails as long as no chord follows.
    EXPECT_TRUE(pChord->MatchesFilter(nullptr, 0x10, ID_TOOL_STACCATO, 0));
    EXPECT_FALSE(pChord->MatchesFilter(nullptr, 0x10, ID_TOOL_MULTIPLE_TIE, 0));
    // The next chord of the voice, of the same value, may form a tremolo.
    CStemChunk* pNext = Chord(8000, {0x88004});
    // The values differ: the first quarter has two dots and lasts 1 + 1/2 + 1/4 = 1.75 quarters,
    // the new one lasts 1. Equal dots make it a candidate.
    EXPECT_EQ(pChord->FindTremoloCandidate(), nullptr);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pNext->SetDotsUndoable(T(), 2, false);
    T()->End();
    EXPECT_EQ(pChord->FindTremoloCandidate(), pNext);
    EXPECT_TRUE(pChord->MatchesFilter(nullptr, 0x10, ID_TOOL_TWO_CHORD_TREMOLO_2, 0));
    EXPECT_TRUE(pChord->MatchesFilter(nullptr, 0x10, ID_TOOL_MULTIPLE_TIE, 0));
}

TEST_F(ChordArticulationTest, MidiGroupsIgnoreTheSide)
{
    CStemChunk* pChord = Chord(4000, {0x88004});
    Change(pChord, 3, false);
    Change(pChord, 1, true);
    Change(pChord, 12, false);
    Change(pChord, 15, false);
    using Group = CStemChunk::MidiArticulation;
    // Comparing whole vectors checks the order too. The accent group may occur twice, and the
    // staccato, stored as -1 because it is above, still counts as 1.
    EXPECT_EQ(pChord->GetMidiArticulations(),
              (std::vector<Group>{{Group::ACCENT, 7}, {Group::ACCENT, 4}, {Group::STACCATO_TENUTO, 1}, {Group::MORDENT, 1}}));
}

TEST_F(ChordArticulationTest, MultipleTiesAndTheirRepair)
{
    // The two lower pitches recur in the next chord, so each note of this chord finds a partner.
    CStemChunk* pFirst = Chord(4000, {0x88000, 0x88004});
    CStemChunk* pSecond = Chord(12000, {0x88000, 0x88004, 0x88006});
    const int steps = m_grid.History().GetUndoCount();
    pFirst->InsertMultipleTieUndoable(T(), true);
    // Both ties are made in one undo step.
    EXPECT_EQ(m_grid.History().GetUndoCount(), steps + 1);
    // Stops the test here if there is no tie, since the next lines read the tie through a cast
    // pointer.
    ASSERT_NE(pFirst->GetNoteAt(0)->GetTiedNextNote(), nullptr);
    EXPECT_EQ(pFirst->GetNoteAt(1)->GetTiedNextNote(), pSecond->GetNoteAt(1));
    // Flipped: the low note's tie bends above, the middle-line one too.
    EXPECT_FALSE(static_cast<CTieChunkData*>(pFirst->GetNoteAt(0)->GetTie(1))->IsBelow());
    // This note is in the last chord of the voice, so no note follows that it could be tied to.
    EXPECT_FALSE(pSecond->GetNoteAt(2)->CanTie());
    pFirst->DeleteMultipleTieUndoable(T());
    EXPECT_EQ(pFirst->GetNoteAt(0)->GetTie(1), nullptr);
    EXPECT_EQ(pFirst->GetNoteAt(1)->GetTie(1), nullptr);

    // A tie whose end went finds the next note of its pitch.
    ASSERT_NE(pFirst->GetNoteAt(1)->CreateTieUndoable(T(), pSecond->GetNoteAt(1), false, true), nullptr);
    CTieChunkData* pTie = static_cast<CTieChunkData*>(pFirst->GetNoteAt(1)->GetTie(1));
    // Takes away the chord at the far end; the tie stays with the first note but is incomplete.
    pSecond->Detach(true);
    ASSERT_FALSE(pTie->IsComplete());
    CStemChunk* pThird = Chord(20000, {0x88004});
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pFirst->GetVerticalEvent()->RepairTiesUndoable(T());
    T()->End();
    // The partner is found by pitch and not by place in the chord: note 1 here is tied to note 0
    // there, both 0x88004.
    EXPECT_EQ(pFirst->GetNoteAt(1)->GetTiedNextNote(), pThird->GetNoteAt(0));
}

TEST_F(ChordArticulationTest, SplittingAChordMakesASecondVoiceBelow)
{
    // Notes are numbered from the lowest up. Of four, the lower two move to the new voice and the
    // upper two stay, so 0x88004 becomes note 0 of the old chord.
    CStemChunk* pChord = Chord(4000, {0x88000, 0x88002, 0x88004, 0x88006});
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pChord->SplitChordUndoable(T());
    T()->End();
    CVerticalEventChunk* pEvent = pChord->GetVerticalEvent();
    ASSERT_EQ(pEvent->CountVoiceChunks(), 2);
    auto* pLower = static_cast<CStemChunk*>(pEvent->GetVoiceChunk(1));
    ASSERT_EQ(pLower->GetNotes().size(), 2u);
    EXPECT_EQ(pLower->GetNoteAt(1)->GetPitchWord(), 0x88002u);
    EXPECT_EQ(pChord->GetNoteAt(0)->GetPitchWord(), 0x88004u);
    // The stems point away from each other, so that the two voices stay apart.
    EXPECT_TRUE(pLower->IsStemDown());
    EXPECT_FALSE(pChord->IsStemDown());
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pEvent->CountVoiceChunks(), 1);
    EXPECT_EQ(pChord->GetNotes().size(), 4u);

    // Odd, empty and full: nothing.
    CStemChunk* pOdd = Chord(8000, {0x88000, 0x88002, 0x88004});
    CStemChunk* pEmpty = Chord(12000, {});
    CStemChunk* pFull = Chord(16000, {0x88000, 0x88002});
    // Fills voices 1 to 3 beside voice 0. The chord has an even two notes, so only the lack of a
    // free voice keeps it from being split.
    for (int voice = 1; voice < 4; ++voice)
        Chord(0, {0x88008}, voice, pFull->GetVerticalEvent());
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    for (CStemChunk* p : {pOdd, pEmpty, pFull})
        p->SplitChordUndoable(T());
    T()->End();
    EXPECT_EQ(pOdd->GetVerticalEvent()->CountVoiceChunks(), 1);
    EXPECT_EQ(pEmpty->GetVerticalEvent()->CountVoiceChunks(), 1);
    // Notes are counted here and not voices, as the event already held four voices before the
    // call.
    EXPECT_EQ(pFull->GetNotes().size(), 2u);
}

TEST_F(ChordArticulationTest, SelectedChordsLoseTheirMarksAndSlurs)
{
    CStemChunk* pChord = Chord(4000, {0x88004});
    Chord(12000, {0x88004});
    Change(pChord, 3, true);
    T()->Begin(IDS_UNDO_INSERT_SLUR);
    // The slur starts just before the chord at 4000 and ends past the one at 12000, so it spans
    // both.
    ASSERT_NE(CreateSlurUndoable(T(), M(), 3999, M(), 20000), nullptr);
    T()->End();
    ASSERT_EQ(pChord->GetSlurs().size(), 1u);
    // Must come before the clearing, which is asked of the event and not of this chord.
    pChord->SetPendingSelected();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pChord->GetVerticalEvent()->ClearSelectedArticulationsUndoable(T());
    T()->End();
    EXPECT_EQ(pChord->GetArticulations()[ArticulationSet::ACCENT], 0);
    EXPECT_TRUE(pChord->GetSlurs().empty());
}

TEST_F(ChordArticulationTest, ScaledVelocityUnderADynamicsMark)
{
    CStemChunk* pChord = Chord(4000, {0x88004});
    T()->Begin(IDS_UNDO_INSERT_DYNAMICS_FIRST);
    // Placed at 1000, ahead of the chord at 4000, so that the mark is in force there.
    CDynaSymbolChunk* pMark = T()->InsertDynamicsSymbol(M(), 5, 1000);
    T()->End();
    ASSERT_NE(pMark, nullptr);
    // The numbers below rest on this velocity, so the test stops if it is another.
    ASSERT_EQ(pMark->GetVelocity(), 60);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pChord->GetVerticalEvent()->SetScaledVelocityUndoable(T(), 60);
    T()->End();
    // Asked for 60 under a mark of 60, the note stores 100 and not 60: the stored value is
    // relative to the mark. The effective velocity is a separate reading, here 70.
    EXPECT_EQ(pChord->GetNoteAt(0)->GetVelocity(), 100);
    EXPECT_EQ(pChord->GetNoteAt(0)->GetEffectiveVelocity(), 70);
}
