// Tablature notes and chords: the pitch a string and fret sound, frets typed
// digit by digit, a pitch looking for a string, the string assignment of a
// whole event (and its bound on damaged line counts), deletion, dragging and
// voice changes with undo, and the 'tstm' and 'tnot' records.
#include "LoadedRecords.h"
#include "RozFixtures.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/Beam.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Part.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/SystemManager.h"
#include "Score/TabNote.h"
#include "Score/TabStem.h"
#include "Score/TabLinker.h"
#include "Score/TabStringAssigner.h"
#include "Score/Tuplet.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <climits>

using namespace qv;
using namespace qv::test;

namespace {

constexpr int kTablatureQuarter = 4;
constexpr int kUnreadTabRhythm = CTabulatureStemChunk::kUnreadRhythmCode;
constexpr int kTablatureEighth = 5;

// One tablature staff (or a normal staff below it) of a few measures with
// the given number of lines, every chord and note inserted with undo.
class TablatureTest : public ::testing::Test {
protected:
    explicit TablatureTest(int nLines = 6, int nStaves = 1, int nTabStaff = 0)
        : m_grid(nStaves, 3)
    {
        for (int system = 0; system < 3; ++system)
            M(system, nTabStaff)->SetLineCount(nLines);
        m_grid.InsertClef(M(0, nTabStaff), 0, CClefChunk::TYPE_TABLATURE);
    }
    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* M(int nSystem, int nStaff = 0) { return m_grid.Measure(nStaff, nSystem); }
    CTabulatureStemChunk* Chord(int nSystem, int x, int nVoice = 0, int nCode = kTablatureQuarter)
    {
        CVerticalEventChunk* pEvent = m_grid.InsertEvent(M(nSystem), x);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CTabulatureStemChunk* pChord = T()->InsertTabStem(pEvent, nVoice, nCode);
        T()->End();
        return pChord;
    }
    CTabulatureNoteChunk* Note(CTabulatureStemChunk* pChord, int nString, int nFret)
    {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CTabulatureNoteChunk* pNote = T()->InsertTabNote(pChord, nString);
        if (pNote != nullptr)
            pNote->SetParamUndoable(T(), CTabulatureNoteChunk::PARAM_FRET, nFret);
        T()->End();
        return pNote;
    }
    // A note that sounds the pitch, put on string 0 whatever its fret.
    CTabulatureNoteChunk* Pitched(CTabulatureStemChunk* pChord, int nPitch)
    {
        return Note(pChord, 0, nPitch - M(0)->GetLinePitchPos(0, 0));
    }
    static std::vector<std::pair<int, int>> Places(const CTabulatureStemChunk* pChord)
    {
        std::vector<std::pair<int, int>> places;
        for (const CTabulatureNoteChunk* pNote : pChord->GetNotes())
            places.emplace_back(pNote->GetString(), pNote->GetFret());
        return places;
    }
    Bytes Saved()
    {
        CRozWriter writer;
        EXPECT_TRUE(m_grid.Score()->Write(&writer, false));
        return WrittenBytes(writer);
    }

    ScoreGrid m_grid;
};

class FourLineTablatureTest : public TablatureTest {
protected:
    FourLineTablatureTest()
        : TablatureTest(4)
    {
    }
};

// A tablature staff of 30 lines, as a damaged file may declare.
class DamagedTablatureTest : public TablatureTest {
protected:
    DamagedTablatureTest()
        : TablatureTest(30)
    {
    }
};

} // namespace

// ------------------------------------------------------------------ pitches

TEST_F(TablatureTest, AStringAndFretSoundTheOpenStringPlusTheFret)
{
    ASSERT_TRUE(M(0)->IsOnTablatureStaff());
    CTabulatureStemChunk* pChord = Chord(0, 8000);
    ASSERT_NE(pChord, nullptr);
    CTabulatureNoteChunk* pNote = Note(pChord, 0, 3);
    ASSERT_NE(pNote, nullptr);
    EXPECT_EQ(pNote->GetSoundingPitch(false), 55);
    EXPECT_EQ(Note(pChord, 5, 0)->GetSoundingPitch(false), 76);
    // A tuning of the clef's own holds over the default one.
    M(0)->GetStartClef()->SetTabStringPitch(0, 50);
    EXPECT_EQ(pNote->GetSoundingPitch(false), 53);
    // The string lines lie two steps apart from the lowest line.
    EXPECT_EQ(pNote->GetStringPitchWord(), 0x80000u | DWORD(M(0)->GetLowestLinePos()));
}

TEST_F(FourLineTablatureTest, FourLinesTakeTheDefaultStringsAnOctaveLower)
{
    EXPECT_EQ(Note(Chord(0, 8000), 0, 3)->GetSoundingPitch(false), 43);
}

TEST_F(TablatureTest, APitchSetOnANoteFindsAStringAndTheEventIsFingeredAgain)
{
    CTabulatureStemChunk* pChord = Chord(0, 8000);
    CTabulatureNoteChunk* pNote = Note(pChord, 0, 0);
    struct Case {
        int pitch;
        int string;
        int fret;
    };
    // 64 fits string 0 at fret 12, and the fingering moves it to string 2
    // (scores 36, 21, 6, ...); 80 is beyond the reach of the lower strings
    // and goes up to string 5; no string sounds 30 or 101, so they change
    // nothing (the open string 0 stays where it is).
    for (const Case& c : {Case{64, 2, 2}, Case{80, 5, 4}, Case{30, 0, 0}, Case{101, 0, 0}}) {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        pNote->SetParamUndoable(T(), CTabulatureNoteChunk::PARAM_STRING, 0);
        pNote->SetParamUndoable(T(), CTabulatureNoteChunk::PARAM_FRET, 0);
        pNote->SetSoundingPitch(c.pitch, T());
        T()->End();
        EXPECT_EQ(pNote->GetString(), c.string) << c.pitch;
        EXPECT_EQ(pNote->GetFret(), c.fret) << c.pitch;
    }
    // Each edit is one step.
    ASSERT_TRUE(m_grid.History().Undo());
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Places(pChord), (std::vector<std::pair<int, int>>{{5, 4}}));
}

TEST_F(TablatureTest, DigitsTypedIntoAFretFormTwoDigitNumbers)
{
    CTabulatureNoteChunk* pNote = Note(Chord(0, 8000), 0, 7);
    pNote->SetEditState(CTabulatureNoteChunk::EDIT_NEW_NUMBER);
    pNote->TypeFretDigitUndoable(T(), 1);
    EXPECT_EQ(pNote->GetFret(), 1);
    pNote->SetEditState(CTabulatureNoteChunk::EDIT_APPEND);
    pNote->TypeFretDigitUndoable(T(), 2);
    EXPECT_EQ(pNote->GetFret(), 12);
    pNote->TypeFretDigitUndoable(T(), 5);
    EXPECT_EQ(pNote->GetFret(), 25);
    pNote->EraseFretDigitUndoable(T());
    EXPECT_EQ(pNote->GetFret(), 2);
    // Each digit is a step of its own.
    for (int fret : {25, 12, 1, 7}) {
        ASSERT_TRUE(m_grid.History().Undo());
        EXPECT_EQ(pNote->GetFret(), fret);
    }
}

// ------------------------------------------------------------------ editing

TEST_F(TablatureTest, InsertionsAndTheirUndoGiveBackTheScoresBytes)
{
    const Bytes empty = Saved();
    CTabulatureStemChunk* pChord = Chord(0, 8000);
    Note(pChord, 2, 5);
    Note(pChord, 0, 3);
    const Bytes full = Saved();
    EXPECT_EQ(pChord->GetVerticalEvent()->GetLowestFret(), 3);
    EXPECT_TRUE(pChord->GetVerticalEvent()->HasTabChord());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m_grid.History().Undo()) << i;
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Saved(), empty);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(m_grid.History().Redo()) << i;
    EXPECT_EQ(Saved(), full);
}

TEST_F(TablatureTest, TheStringOfAPitchWordIsCountedFromTheLowestLine)
{
    CTabulatureStemChunk* pChord = Chord(0, 8000);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CTabulatureNoteChunk* pNote =
        T()->InsertTabNoteAtPosition(pChord, 0x80000 | DWORD(M(0)->GetLowestLinePos() + 6));
    T()->End();
    ASSERT_NE(pNote, nullptr);
    EXPECT_EQ(pNote->GetString(), 3);
}

TEST_F(TablatureTest, DeletingTheOnlyNoteThroughItsItemDeletesTheEventAndUndoBringsItBack)
{
    CTabulatureStemChunk* pChord = Chord(0, 8000);
    CTabulatureNoteChunk* pNote = Note(pChord, 1, 7);
    const DWORD noteId = pNote->GetId();
    const Bytes before = Saved();
    CDrawnItem item;
    item.chunk = pNote;
    ASSERT_TRUE(pNote->DeleteUndoable(T(), &item));
    EXPECT_EQ(M(0)->FindNextEvent(nullptr), nullptr);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Saved(), before);
    CVerticalEventChunk* pEvent = M(0)->FindNextEvent(nullptr);
    ASSERT_NE(pEvent, nullptr);
    auto* pBack = dynamic_cast<CTabulatureNoteChunk*>(pEvent->GetVoiceChunk(0)->FindChildById(noteId));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetString(), 1);
    EXPECT_EQ(pBack->GetFret(), 7);
}

TEST_F(TablatureTest, DeletingOneOfSeveralNotesKeepsTheChord)
{
    CTabulatureStemChunk* pChord = Chord(0, 8000);
    Note(pChord, 0, 3);
    CTabulatureNoteChunk* pNote = Note(pChord, 4, 1);
    CDrawnItem item;
    item.chunk = pNote;
    ASSERT_TRUE(pNote->DeleteUndoable(T(), &item));
    EXPECT_EQ(Places(pChord), (std::vector<std::pair<int, int>>{{0, 3}}));
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Places(pChord), (std::vector<std::pair<int, int>>{{0, 3}, {4, 1}}));
}

TEST_F(TablatureTest, DraggingTwoStepsMovesToTheNextStringKeepingTheSound)
{
    CTabulatureStemChunk* pChord = Chord(0, 8000);
    CTabulatureNoteChunk* pNote = Note(pChord, 1, 7);
    CTabulatureNoteChunk* pOther = Note(pChord, 2, 4);
    CDrawnItem handle;
    handle.chunk = pNote;
    handle.handleKind = HANDLE_MOVE_PITCH;
    const int line = int(pNote->GetStringPitchWord()) * 256;
    // One step up is not enough.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pNote->DragTo(&handle, 0, line + 256, T());
    T()->End();
    EXPECT_EQ(pNote->GetString(), 1);
    // Two steps up: string 2 at fret 2 (64 - 62); the note there (66) takes
    // string 1 at fret 9.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pNote->DragTo(&handle, 0, line + 512, T());
    T()->End();
    EXPECT_EQ(Places(pChord), (std::vector<std::pair<int, int>>{{2, 2}, {1, 9}}));
    EXPECT_EQ(pOther->GetSoundingPitch(false), 66);
    // Down from string 0 there is nothing.
    CTabulatureNoteChunk* pLow = Note(Chord(0, 20000), 0, 5);
    handle.chunk = pLow;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pLow->DragTo(&handle, 0, int(pLow->GetStringPitchWord()) * 256 - 512, T());
    T()->End();
    EXPECT_EQ(pLow->GetString(), 0);
}

TEST_F(TablatureTest, ANoteChangesVoiceIntoAChordOfTheOtherVoice)
{
    CTabulatureStemChunk* pChord = Chord(0, 8000);
    Note(pChord, 0, 3);
    CTabulatureNoteChunk* pNote = Note(pChord, 3, 2);
    CVerticalEventChunk* pEvent = pChord->GetVerticalEvent();
    // Voice 3 means voice 1 on tablature: a new chord of the same value.
    pNote->SetVoiceUndoable(T(), 3);
    auto* pLower = dynamic_cast<CTabulatureStemChunk*>(pEvent->GetVoiceChunk(1));
    ASSERT_NE(pLower, nullptr);
    EXPECT_EQ(pLower->GetDurationCode(), kTablatureQuarter);
    EXPECT_EQ(pNote->GetTabStem(), pLower);
    EXPECT_TRUE(pLower->IsStemDown());
    EXPECT_EQ(Places(pChord), (std::vector<std::pair<int, int>>{{0, 3}}));
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pEvent->GetVoiceChunk(1), nullptr);
    EXPECT_EQ(Places(pChord), (std::vector<std::pair<int, int>>{{0, 3}, {3, 2}}));
}

TEST_F(TablatureTest, MergingTakesTheNotesOnFreeStringsAndTheShorterValue)
{
    CTabulatureStemChunk* pChord = Chord(0, 8000);
    Note(pChord, 0, 3);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CTabulatureStemChunk* pOther = T()->InsertTabStem(pChord->GetVerticalEvent(), 1, kTablatureQuarter);
    T()->End();
    ASSERT_NE(pOther, nullptr);
    Note(pOther, 0, 5);
    Note(pOther, 2, 0);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pOther->SetDurationCodeUndoable(T(), 5);
    pChord->MergeFromUndoable(T(), pOther);
    T()->End();
    EXPECT_EQ(Places(pChord), (std::vector<std::pair<int, int>>{{0, 3}, {2, 0}}));
    EXPECT_EQ(Places(pOther), (std::vector<std::pair<int, int>>{{0, 5}}));
    EXPECT_EQ(pChord->GetDurationCode(), 5);
}

// -------------------------------------------------------- string assignment

TEST(TabStringScoreTest, ScoresPenaliseNegativeFretsReachSpanAndDistance)
{
    CTabulatureNoteChunk note(1);
    // Pitch 64 alone on each of the six default strings, preferred fret 0.
    const int frets[] = {12, 7, 2, -3, -7, -12};
    const int scores[] = {36, 21, 6, 9997, 9993, 9988};
    for (int string = 0; string < 6; ++string) {
        TabStringAssigner::Candidate candidate;
        candidate.notes.assign(6, nullptr);
        candidate.frets.assign(6, -1);
        candidate.notes[size_t(string)] = &note;
        candidate.frets[size_t(string)] = frets[string];
        EXPECT_EQ(TabStringAssigner::Score(candidate, 0), scores[string]) << string;
    }
    TabStringAssigner::Candidate chord;
    chord.notes.assign(6, &note);
    // Frets 0 3 2 0 1 0: open strings neither span nor set the minimum.
    chord.frets = {0, 3, 2, 0, 1, 0};
    EXPECT_EQ(TabStringAssigner::Score(chord, 0), 2 * (3 + 2 + 1) + 1);
    // Frets 1 and 6 on strings 0 and 1: a span of 5 costs 500; 13 is out of
    // string 1's reach.
    chord.notes = {&note, &note, nullptr, nullptr, nullptr, nullptr};
    chord.frets = {1, 6, -1, -1, -1, -1};
    EXPECT_EQ(TabStringAssigner::Score(chord, 0), 2 + 12 + 500 + 1);
    chord.frets = {1, 13, -1, -1, -1, -1};
    EXPECT_EQ(TabStringAssigner::Score(chord, 1), (0 + 1) + (12 + 13) + 1000 + 1200 + 1);
}

TEST_F(TablatureTest, ASinglePitchGoesToTheStringWithTheBestScore)
{
    CTabulatureStemChunk* pChord = Chord(0, 8000);
    Pitched(pChord, 64);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pChord->GetVerticalEvent()->RefreshTabFingering(T());
    T()->End();
    EXPECT_EQ(Places(pChord), (std::vector<std::pair<int, int>>{{2, 2}}));
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Places(pChord), (std::vector<std::pair<int, int>>{{0, 12}}));
}

TEST_F(TablatureTest, NotesBeyondTheStringCountAreDeletedHighestSortedFirst)
{
    CTabulatureStemChunk* pChord = Chord(0, 8000);
    // Seven notes for six strings; 40 lies below every string and sorts
    // last, so it goes, and the others take the open strings in order.
    for (int pitch : {76, 40, 52, 57, 62, 67, 71})
        Pitched(pChord, pitch);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pChord->GetVerticalEvent()->RefreshTabFingering(T());
    T()->End();
    EXPECT_EQ(Places(pChord), (std::vector<std::pair<int, int>>{{5, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pChord->GetNotes().size(), 7u);
    EXPECT_EQ(pChord->GetNotes()[1]->GetSoundingPitch(false), 40);
}

TEST_F(TablatureTest, AChordTakesCompactFretsAndEqualScoresKeepTheFirstCandidate)
{
    CTabulatureStemChunk* pChord = Chord(0, 8000);
    // A and E: both on strings 1 and 2 (frets 0 and 2) score 2 + 2 + 2 = 6;
    // on strings 0 and 1 (frets 5 and 7) 10 + 14 + 5 = 29.
    Pitched(pChord, 57);
    Pitched(pChord, 64);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pChord->GetVerticalEvent()->RefreshTabFingering(T());
    T()->End();
    EXPECT_EQ(Places(pChord), (std::vector<std::pair<int, int>>{{1, 0}, {2, 2}}));

    // Two strings tuned alike give two open strings of score 0: the first
    // enumerated (the lower string) wins.
    M(0)->GetStartClef()->SetTabStringPitch(1, 52);
    CTabulatureStemChunk* pOpen = Chord(0, 20000);
    Note(pOpen, 1, 0);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pOpen->GetVerticalEvent()->RefreshTabFingering(T());
    T()->End();
    EXPECT_EQ(Places(pOpen), (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST_F(DamagedTablatureTest, AHugeLineCountBoundsTheCandidatesTried)
{
    CTabulatureStemChunk* pChord = Chord(0, 8000);
    // Fifteen notes on thirty strings would make 155 million candidates.
    for (int i = 0; i < 15; ++i)
        Note(pChord, 0, i);
    TabStringAssigner assigner;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    assigner.Run(T(), pChord->GetVerticalEvent(), 0);
    T()->End();
    EXPECT_EQ(assigner.GetCandidateCount(), TabStringAssigner::kMaxCandidates);
    // Every note still got a string of its own.
    std::vector<int> strings;
    for (const CTabulatureNoteChunk* pNote : pChord->GetNotes())
        strings.push_back(pNote->GetString());
    std::sort(strings.begin(), strings.end());
    EXPECT_EQ(std::adjacent_find(strings.begin(), strings.end()), strings.end());
    EXPECT_EQ(strings.size(), 15u);
}

TEST_F(DamagedTablatureTest, ALineCountBeyondAnyStaffNeitherOverflowsNorExhaustsTheAssignment)
{
    CTabulatureStemChunk* pChord = Chord(0, 8000);
    Note(pChord, 0, 3);
    Note(pChord, 1, 0);
    M(0)->SetLineCount(INT_MAX);
    // The lines' staff positions wrap in 16 bits, as pitch words hold them.
    EXPECT_EQ(pChord->GetTopPitch() & 0xFFFF0000u, PITCH_WORD_OWN_STAFF);
    TabStringAssigner assigner;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    assigner.Run(T(), pChord->GetVerticalEvent(), 0);
    T()->End();
    EXPECT_LE(assigner.GetCandidateCount(), TabStringAssigner::kMaxCandidates);
    EXPECT_EQ(pChord->GetNotes().size(), 2u);
}

// ------------------------------------------------------------ place, tools

TEST_F(TablatureTest, TheRhythmStandsAboveTheLinesForVoice0AndBelowForTheOthers)
{
    CTabulatureStemChunk* pUpper = Chord(0, 8000);
    CTabulatureNoteChunk* pNote = Note(pUpper, 2, 5);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CTabulatureStemChunk* pLower = T()->InsertTabStem(pUpper->GetVerticalEvent(), 1, kTablatureQuarter);
    T()->End();
    CGraphicEntryPool pool;
    const int event = TakeGraphicEntry(&pool);
    const int middle = int(pUpper->GetBottomPitch() + 5) * 256;
    pool[event].Set(pUpper->GetVerticalEvent(), 0, middle, 0, middle, 0);
    std::vector<int> indices;
    constexpr int kSpace = 600;
    pUpper->Place(&pool, event, kSpace, 1000, &indices, 0);
    pLower->Place(&pool, event, kSpace, 1000, &indices, 0);
    ASSERT_EQ(indices.size(), 3u);
    const int top = int(pUpper->GetTopPitch()) * 256;
    const int bottom = int(pUpper->GetBottomPitch()) * 256;
    EXPECT_EQ(top - bottom, 10 * 256);
    const ChunkGraphicEntry& upper = pool[indices[0]];
    EXPECT_EQ(upper.bottom, top + 256);
    EXPECT_EQ(upper.top, top + 1280);
    const ChunkGraphicEntry& fret = pool[indices[1]];
    EXPECT_EQ(fret.chunk, pNote);
    EXPECT_EQ((fret.top + fret.bottom) / 2, int(pNote->GetStringPitchWord()) * 256);
    EXPECT_EQ(fret.right - fret.left, 2 * (kSpace * 9 / 8 * 3 / 4));
    const ChunkGraphicEntry& lower = pool[indices[2]];
    EXPECT_EQ(lower.top, bottom - 256);
    EXPECT_EQ(lower.bottom, bottom - 1280);
    // The event's entry grew to hold them.
    EXPECT_EQ(pool[event].top, top + 1280);
    EXPECT_EQ(pool[event].bottom, bottom - 1280);
    EXPECT_TRUE(pLower->IsStemDown());
    EXPECT_FALSE(pUpper->IsStemDown());
    // The pool goes before the score: the chunks forget their entries.
    for (CChunk* pChunk : std::initializer_list<CChunk*>{pUpper->GetVerticalEvent(), pUpper, pLower, pNote})
        pChunk->ClearDrawnItems();
}

TEST_F(TablatureTest, ToolsOfATablatureChord)
{
    CTabulatureStemChunk* pChord = Chord(0, 8000);
    EXPECT_EQ(pChord->GetToolId(nullptr), ID_TOOL_NOTE_QUARTER);
    EXPECT_EQ(pChord->GetSecondaryToolId2(nullptr), 0);
    pChord->SetDots(2);
    EXPECT_EQ(pChord->GetSecondaryToolId2(nullptr), ID_TOOL_DOUBLE_DOT);
    pChord->SetDots(1);
    EXPECT_EQ(pChord->GetSecondaryToolId2(nullptr), ID_TOOL_DOT);
    pChord->SetDurationCode(6);
    EXPECT_EQ(pChord->GetToolId(nullptr), ID_TOOL_NOTE_16TH);
    pChord->SetDurationCode(12);
    EXPECT_EQ(pChord->GetToolId(nullptr), ID_TOOL_NOTE_QUARTER);
    EXPECT_EQ(Note(pChord, 0, 1)->GetToolId(nullptr), 0);
}

// ------------------------------------------------------------------ records

namespace {

// ------------------------------------------------------------------- beams

namespace {

// The beams of a score's first staff.
std::vector<CBeamChunkData*> TablatureBeams(CScore* pScore)
{
    std::vector<CBeamChunkData*> beams;
    for (CLongChunkData* pData : pScore->GetPart(0)->GetSystemManager()->GetStaff(0)->GetLongChunks()) {
        if (auto* pBeam = dynamic_cast<CBeamChunkData*>(pData))
            beams.push_back(pBeam);
    }
    return beams;
}

Bytes SavedTablatureScore(CScore* pScore)
{
    CRozWriter writer;
    EXPECT_TRUE(pScore->Write(&writer, false));
    return WrittenBytes(writer);
}

// The bytes opened into the document as the program opens a file.
bool OpenTablatureScore(CQuavermill4Doc* pDocument, const Bytes& bytes)
{
    CRozWriter source;
    source.WriteBytes(bytes.data(), int(bytes.size()));
    pDocument->SetScore(new CScore);
    pDocument->CreateTransaction();
    CRozReader reader(source, pDocument);
    return pDocument->GetScore()->OpenRoz(pDocument, &reader);
}

// Three eighths of voice 0, the last over the barline, and two sixteenths of voice 1,
// each with a note; the beams are joined through the editing API.
class TablatureBeamTest : public TablatureTest {
protected:
    TablatureBeamTest()
    {
        for (const auto& [system, x] : {std::pair{0, 16000}, std::pair{0, 24000}, std::pair{1, 2000}}) {
            m_upper.push_back(Chord(system, x, 0, kTablatureEighth));
            Note(m_upper.back(), 2, 5);
        }
        for (size_t i : {0u, 1u}) {
            T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
            m_lower.push_back(T()->InsertTabStem(m_upper[i]->GetVerticalEvent(), 1, kTablatureEighth + 1));
            T()->End();
            Note(m_lower.back(), 0, 3);
        }
        m_unbeamed = Saved();
    }
    CBeamChunkData* Beam(const std::vector<CTabulatureStemChunk*>& chords)
    {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CBeamChunkData* pBeam = CreateBeamUndoable(T(), M(0)->GetStaff());
        for (CTabulatureStemChunk* pChord : chords)
            pBeam->AssociateUndoable(T(), pChord);
        pBeam->FitPitchesUndoable(T());
        T()->End();
        return pBeam;
    }

    std::vector<CTabulatureStemChunk*> m_upper;
    std::vector<CTabulatureStemChunk*> m_lower;
    Bytes m_unbeamed;
};

} // namespace

TEST_F(TablatureBeamTest, BeamedChordsKeepTheirBeamsThroughSavingAndOpening)
{
    CBeamChunkData* pUpper = Beam(m_upper);
    CBeamChunkData* pLower = Beam(m_lower);
    ASSERT_EQ(pUpper->GetStems(), (std::vector<CDurationChunk*>{m_upper[0], m_upper[1], m_upper[2]}));
    EXPECT_EQ(pUpper->GetPieces().size(), 2u);
    for (CTabulatureStemChunk* pChord : m_upper)
        EXPECT_EQ(pChord->GetBeam(), pUpper);
    EXPECT_EQ(pLower->GetStemCount(), 2);
    EXPECT_FALSE(pUpper->IsStemDown());
    EXPECT_TRUE(pLower->IsStemDown());
    // Tablature chords have no stem length for a beam to fit.
    EXPECT_EQ(pUpper->GetStartPitch(), CBeamChunkData::kDefaultPitch);
    const Bytes beamed = Saved();
    EXPECT_NE(beamed, m_unbeamed);

    // Opened as the program opens a file, both beams hold their chords,
    // each time. The grid's own file has no barline records, which its first
    // opening makes and numbers anew: from the file the program writes on,
    // each save is the bytes of the one before.
    std::vector<Bytes> saves{beamed};
    for (int round = 0; round < 3; ++round) {
        CQuavermill4Doc opened;
        ASSERT_TRUE(OpenTablatureScore(&opened, saves.back())) << round;
        std::vector<int> counts;
        for (const CBeamChunkData* pBeam : TablatureBeams(opened.GetScore())) {
            counts.push_back(pBeam->GetStemCount());
            for (const CDurationChunk* pStem : pBeam->GetStems()) {
                EXPECT_EQ(pStem->GetTag(), TAG_TAB_CHORD) << round;
                EXPECT_EQ(pStem->GetBeam(), pBeam) << round;
            }
        }
        EXPECT_EQ(counts, (std::vector<int>{3, 2})) << round;
        saves.push_back(SavedTablatureScore(opened.GetScore()));
    }
    EXPECT_EQ(saves[3], saves[2]);
    const Bytes& first = saves[2];

    // Kept among the test artefacts, for the tools that open, edit and draw
    // a score.
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    QFile file(strFolder + "/tablature-beams.roz");
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char*>(first.data()), qint64(first.size()));
}

TEST_F(TablatureBeamTest, UndoOfBeamingAndOfDeletingBeamedChordsGivesBackTheBytes)
{
    Beam(m_upper);
    const Bytes beamed = Saved();
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Saved(), m_unbeamed);
    for (CTabulatureStemChunk* pChord : m_upper)
        EXPECT_EQ(pChord->GetBeam(), nullptr);
    ASSERT_TRUE(m_grid.History().Redo());
    EXPECT_EQ(Saved(), beamed);

    // A deleted chord leaves the beam; the beam left with one chord goes.
    auto* pBeam = dynamic_cast<CBeamChunkData*>(m_upper[0]->GetBeam());
    ASSERT_NE(pBeam, nullptr);
    ASSERT_TRUE(m_upper[1]->DeleteUndoable(T()));
    EXPECT_EQ(pBeam->GetStems(), (std::vector<CDurationChunk*>{m_upper[0], m_upper[2]}));
    ASSERT_TRUE(m_upper[2]->DeleteUndoable(T()));
    EXPECT_EQ(m_upper[0]->GetBeam(), nullptr);
    EXPECT_TRUE(TablatureBeams(m_grid.Score()).empty());
    ASSERT_TRUE(m_grid.History().Undo());
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Saved(), beamed);
}

TEST_F(TablatureBeamTest, TheBeamCommandBeamsSelectedChordsAndUnbeamsThemAgain)
{
    for (CTabulatureStemChunk* pChord : m_upper)
        pChord->SetPendingSelected();
    CSystemManager* pManager = m_grid.Score()->GetPart(0)->GetSystemManager();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pManager->AutoBeamSelected(T());
    T()->End();
    auto* pBeam = dynamic_cast<CBeamChunkData*>(m_upper[0]->GetBeam());
    ASSERT_NE(pBeam, nullptr);
    EXPECT_EQ(pBeam->GetStems(), (std::vector<CDurationChunk*>{m_upper[0], m_upper[1], m_upper[2]}));
    EXPECT_EQ(m_lower[0]->GetBeam(), nullptr);
    // The selection is one beam now: the command takes it away.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pManager->AutoBeamSelected(T());
    T()->End();
    EXPECT_TRUE(TablatureBeams(m_grid.Score()).empty());
    EXPECT_EQ(Saved(), m_unbeamed);
}

TEST_F(TablatureBeamTest, AMergedChordTakesTheOtherChordsBeam)
{
    Beam(m_upper);
    // An unbeamed chord that takes a beamed chord's notes joins its beam.
    CTabulatureStemChunk* pFree = Chord(1, 20000, 0, kTablatureEighth);
    Note(pFree, 4, 1);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pFree->MergeFromUndoable(T(), m_upper[2]);
    T()->End();
    EXPECT_EQ(pFree->GetBeam(), m_upper[2]->GetBeam());
    EXPECT_EQ(dynamic_cast<CBeamChunkData*>(pFree->GetBeam())->GetStemCount(), 4);
}

class TablatureRecordsTest : public LoadedRecordsTest {};

std::vector<DWORD> TablatureNoteIds(const CTabulatureStemChunk& chord)
{
    std::vector<DWORD> ids;
    for (const CTabulatureNoteChunk* pNote : chord.GetNotes())
        ids.push_back(pNote->GetId());
    return ids;
}

} // namespace

TEST_F(TablatureRecordsTest, ChordAndNotesLoadInTheirOrderAndSaveByteForByte)
{
    Load("tab-measure", 0, true);
    auto* pChord = Find<CTabulatureStemChunk>(3);
    ASSERT_NE(pChord, nullptr);
    EXPECT_EQ(TablatureNoteIds(*pChord), (std::vector<DWORD>{31, 30}));
    EXPECT_EQ(pChord->GetDots(), 1);
    auto* pNote = Find<CTabulatureNoteChunk>(31);
    EXPECT_EQ(pNote->GetString(), 2);
    EXPECT_EQ(pNote->GetFret(), 5);
    EXPECT_EQ(pNote->GetVelocity(), 90);
    EXPECT_EQ(pNote->GetSoundingPitch(false), 67);
    EXPECT_EQ(pChord->GetLowestFret(), 3);
    EXPECT_TRUE(pChord->HasNoteOnString(0));
    EXPECT_FALSE(pChord->HasNoteOnString(1));

    const Bytes fixture = FixtureBytes("tab-measure");
    ASSERT_GT(fixture.size(), 6u);
    EXPECT_EQ(WriteRoots(), Bytes(fixture.begin() + 6, fixture.end()));
}

TEST_F(TablatureRecordsTest, Version578HasNoVelocityOrPitchAndSavesAsTheCurrentForm)
{
    Load("tab-measure-578", 0, true);
    auto* pNote = Find<CTabulatureNoteChunk>(31);
    ASSERT_NE(pNote, nullptr);
    EXPECT_EQ(pNote->GetVelocity(), CNoteBaseChunk::kDefaultVelocity);
    const Bytes expected = FixtureBytes("tab-measure-578-as-586");
    ASSERT_GT(expected.size(), 6u);
    EXPECT_EQ(WriteRoots(), Bytes(expected.begin() + 6, expected.end()));
}

TEST_F(TablatureRecordsTest, ABeamNamedByATablatureChordIsLeftAndNotWritten)
{
    Load("tab-measure-beam-id", 0, true);
    ASSERT_NE(Find<CTabulatureStemChunk>(3), nullptr);
    const Bytes expected = FixtureBytes("tab-measure");
    ASSERT_GT(expected.size(), 6u);
    EXPECT_EQ(WriteRoots(), Bytes(expected.begin() + 6, expected.end()));
}

// -------------------------------------------------------------- conversions

namespace {

// A tablature staff (0) above a treble staff (1).
class TablatureAndNotationTest : public TablatureTest {
protected:
    TablatureAndNotationTest()
        : TablatureTest(6, 2)
    {
    }
    CVerticalEventChunk* TrebleChord(std::initializer_list<int> pitches)
    {
        CNoteChunk* pNote = nullptr;
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        for (int pitch : pitches)
            pNote = M(0, 1)->InsertNoteAt(T(), pitch, 0, 0, 0);
        T()->End();
        return pNote != nullptr ? pNote->GetVerticalEvent() : nullptr;
    }
    static std::vector<int> Pitches(const CDurationChunk* pChunk)
    {
        std::vector<int> pitches;
        for (const CChunk* pNote = pChunk->GetFirstNote(); pNote != nullptr; pNote = pChunk->GetNextNote(pNote))
            pitches.push_back(static_cast<const CNoteBaseChunk*>(pNote)->GetSoundingPitch(false));
        return pitches;
    }
};

} // namespace

TEST_F(TablatureTest, ANoteInsertedByPitchJoinsTheChordOfItsValueAndIsFingered)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CTabulatureNoteChunk* pFirst = M(0)->InsertTabNoteAt(T(), 64, 0, 0, 0);
    T()->End();
    ASSERT_NE(pFirst, nullptr);
    CTabulatureStemChunk* pChord = pFirst->GetTabStem();
    EXPECT_EQ(pChord->GetDurationCode(), kTablatureQuarter);
    EXPECT_EQ(Places(pChord), (std::vector<std::pair<int, int>>{{2, 2}}));
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CTabulatureNoteChunk* pSecond = M(0)->InsertTabNoteAt(T(), 57, 0, 0, 0);
    // An eighth (bit 6) cannot join the quarter in that slot.
    EXPECT_EQ(M(0)->InsertTabNoteAt(T(), 60, 0, 1 << 6, 0), nullptr);
    T()->End();
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->GetTabStem(), pChord);
    EXPECT_EQ(Places(pChord), (std::vector<std::pair<int, int>>{{2, 2}, {1, 0}}));
}

TEST_F(FourLineTablatureTest, ANoteInsertedIntoAFullChordIsDeletedByTheFingering)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    for (int pitch : {40, 45, 50, 55})
        ASSERT_NE(M(0)->InsertTabNoteAt(T(), pitch, 0, 0, 0), nullptr) << pitch;
    // A fifth note sorts highest: no string is left for it.
    EXPECT_EQ(M(0)->InsertTabNoteAt(T(), 70, 0, 0, 0), nullptr);
    T()->End();
    const auto* pChord = dynamic_cast<CTabulatureStemChunk*>(M(0)->FindNextEvent(nullptr)->GetVoiceChunk(0));
    ASSERT_NE(pChord, nullptr);
    EXPECT_EQ(Places(pChord), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
}

TEST_F(TablatureAndNotationTest, ChordsBecomeTablatureChordsSoundingTheSameAndBack)
{
    CVerticalEventChunk* pEvent = TrebleChord({57, 64});
    ASSERT_NE(pEvent, nullptr);
    const Bytes before = Saved();
    pEvent->CacheSoundingPitches();
    // The staff becomes a six-line tablature staff, as its conversion makes it.
    M(0, 1)->SetLineCount(6);
    m_grid.InsertClef(M(0, 1), 0, CClefChunk::TYPE_TABLATURE);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pEvent->ConvertVoicesUndoable(T(), true);
    T()->End();
    auto* pTab = dynamic_cast<CTabulatureStemChunk*>(pEvent->GetVoiceChunk(0));
    ASSERT_NE(pTab, nullptr);
    EXPECT_EQ(Places(pTab), (std::vector<std::pair<int, int>>{{1, 0}, {2, 2}}));
    EXPECT_EQ(pTab->GetDurationCode(), kTablatureQuarter);

    // Back on the treble staff the tablature chord is a chord again.
    ASSERT_TRUE(m_grid.History().Undo());
    ASSERT_TRUE(m_grid.History().Undo());
    M(0, 1)->SetLineCount(5);
    EXPECT_EQ(Saved(), before);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CTabulatureStemChunk* pOther = T()->InsertTabStem(pEvent, 1, 3);
    T()->InsertTabNote(pOther, 0)->SetParamUndoable(T(), CTabulatureNoteChunk::PARAM_FRET, 7);
    T()->End();
    pEvent->CacheSoundingPitches();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pEvent->ConvertVoicesUndoable(T(), false);
    T()->End();
    // String 0 of five lines sounds 40 in the default tuning: 47.
    auto* pLower = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(1));
    ASSERT_NE(pLower, nullptr);
    EXPECT_EQ(Pitches(pLower), (std::vector<int>{47}));
    EXPECT_EQ(pLower->GetDurationCode(), 3);
    EXPECT_TRUE(pLower->IsStemDown());
    EXPECT_EQ(Pitches(pEvent->GetVoiceChunk(0)), (std::vector<int>{57, 64}));
}

TEST_F(TablatureAndNotationTest, ConvertedChordsKeepTheirBeamBothWays)
{
    // Two beamed eighths on the treble staff.
    std::vector<CVerticalEventChunk*> events;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CBeamChunkData* pBeam = CreateBeamUndoable(T(), M(0, 1)->GetStaff());
    for (int x : {4000, 12000}) {
        events.push_back(T()->InsertVerticalEvent(M(0, 1), x));
        CStemChunk* pChord = T()->InsertStem(events.back(), 0, kTablatureEighth);
        T()->InsertNote(pChord, 0x88004);
        pBeam->AssociateUndoable(T(), pChord);
    }
    pBeam->FitPitchesUndoable(T());
    T()->End();
    for (CVerticalEventChunk* pEvent : events)
        pEvent->CacheSoundingPitches();
    const Bytes beamed = Saved();

    M(0, 1)->SetLineCount(6);
    m_grid.InsertClef(M(0, 1), 0, CClefChunk::TYPE_TABLATURE);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    for (CVerticalEventChunk* pEvent : events)
        pEvent->ConvertVoicesUndoable(T(), true);
    T()->End();
    const auto stems = [&events](int nSlot) {
        return std::vector<CDurationChunk*>{events[0]->GetVoiceChunk(nSlot), events[1]->GetVoiceChunk(nSlot)};
    };
    ASSERT_EQ(stems(0)[0]->GetTag(), TAG_TAB_CHORD);
    EXPECT_EQ(pBeam->GetStems(), stems(0));
    EXPECT_EQ(stems(0)[1]->GetBeam(), pBeam);

    // And back: chords again in the same beam.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    for (CVerticalEventChunk* pEvent : events)
        pEvent->ConvertVoicesUndoable(T(), false);
    T()->End();
    ASSERT_EQ(stems(0)[0]->GetTag(), TAG_CHORD);
    EXPECT_EQ(pBeam->GetStems(), stems(0));

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m_grid.History().Undo()) << i;
    M(0, 1)->SetLineCount(5);
    EXPECT_EQ(Saved(), beamed);
}

TEST_F(TablatureAndNotationTest, PastedChordsTakeTheKindOfTheirTargetStaff)
{
    CVerticalEventChunk* pSource = TrebleChord({57, 64});
    ASSERT_NE(pSource, nullptr);
    pSource->CacheSoundingPitches();
    CVerticalEventChunk* pTarget = m_grid.InsertEvent(M(1), 8000);
    CPasteAssociationsMap map;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pSource->GetVoiceChunk(0)->PasteInto(pTarget, 0, T(), &map, nullptr);
    T()->End();
    auto* pTab = dynamic_cast<CTabulatureStemChunk*>(pTarget->GetVoiceChunk(0));
    ASSERT_NE(pTab, nullptr);
    EXPECT_EQ(Places(pTab), (std::vector<std::pair<int, int>>{{1, 0}, {2, 2}}));
    EXPECT_EQ(map.Find(pSource->GetVoiceChunk(0)->GetId()), pTab);

    // And the tablature chord pasted onto the treble staff.
    CVerticalEventChunk* pBack = m_grid.InsertEvent(M(1, 1), 8000);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pTab->PasteInto(pBack, 0, T(), &map, nullptr);
    T()->End();
    ASSERT_NE(pBack->GetVoiceChunk(0), nullptr);
    EXPECT_EQ(pBack->GetVoiceChunk(0)->GetTag(), TAG_CHORD);
    EXPECT_EQ(Pitches(pBack->GetVoiceChunk(0)), (std::vector<int>{57, 64}));
}

// ------------------------------------------------------------------ linking

TEST(TabLinkerChordsTest, ChordsMatchByTheirPitchClasses)
{
    struct Case {
        std::vector<int> tab;
        std::vector<int> notation;
        bool match;
    };
    const Case cases[] = {
        // One or two notes: either end's pitch class at either end.
        {{40}, {45, 52}, true},
        {{45, 52}, {64}, true},
        {{48}, {50, 53}, false},
        // Three notes: one of three may differ, not two.
        {{48, 52, 55}, {60, 64, 69}, true},
        {{48, 52, 55}, {60, 65, 69}, false},
        {{48, 52, 55}, {48, 52, 55, 60}, false},
    };
    for (const Case& c : cases) {
        CTabLinker::Entry tab;
        CTabLinker::Entry notation;
        tab.pitches = c.tab;
        tab.groups.resize(c.tab.size());
        notation.pitches = c.notation;
        notation.groups.resize(c.notation.size());
        EXPECT_EQ(CTabLinker::ChordsMatch(&tab, &notation), c.match) << c.tab.size() << " " << c.notation.front();
        EXPECT_EQ(tab.partner == &notation, c.match);
        EXPECT_EQ(notation.partner == &tab, c.match);
        // A partnered entry matches nothing else.
        CTabLinker::Entry other = notation;
        other.partner = nullptr;
        if (c.match) {
            EXPECT_FALSE(CTabLinker::ChordsMatch(&tab, &other));
        }
    }
}

namespace {

// A treble staff (0) above a tablature staff (1), three measures.
class TabLinkerTest : public TablatureTest {
protected:
    TabLinkerTest()
        : TablatureTest(6, 2, 1)
    {
    }
    CStemChunk* NotationChord(int nSystem, int x, std::initializer_list<int> pitches, int nCode, int nSlot = 0)
    {
        CVerticalEventChunk* pEvent = M(nSystem, 0)->FindEventAtX(x, true, false);
        if (pEvent == nullptr)
            pEvent = m_grid.InsertEvent(M(nSystem, 0), x);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CStemChunk* pStem = T()->InsertStem(pEvent, nSlot, nCode);
        for (int pitch : pitches)
            T()->InsertNote(pStem, 0x88000)->SetSoundingPitch(pitch, T());
        T()->End();
        return pStem;
    }
    CTabulatureStemChunk* TabChord(int nSystem, int x, std::initializer_list<int> pitches,
                                   int nCode = kTablatureQuarter)
    {
        CVerticalEventChunk* pEvent = m_grid.InsertEvent(M(nSystem, 1), x);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CTabulatureStemChunk* pStem = T()->InsertTabStem(pEvent, 0, nCode);
        for (int pitch : pitches)
            T()->InsertTabNote(pStem, 0)->SetSoundingPitch(pitch, T());
        T()->End();
        return pStem;
    }
    CSystemManager* Manager() { return M(0)->GetStaff()->GetSystemManager(); }
    static std::vector<int> Values(const CVerticalEventChunk* pEvent)
    {
        std::vector<int> values;
        for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
            const CDurationChunk* pChunk = pEvent->GetVoiceChunk(slot);
            values.push_back(pChunk != nullptr ? pChunk->GetDurationCode() * 10 + pChunk->GetDots() : 0);
        }
        return values;
    }
};

} // namespace

TEST_F(TabLinkerTest, TablatureChordsTakeTheRhythmOfTheirPartnersAbove)
{
    std::vector<CTabulatureStemChunk*> tab;
    for (int system = 0; system < 3; ++system) {
        NotationChord(system, 0, {52, 59, 64}, 5);
        NotationChord(system, 10000, {57, 64}, 4)->SetDots(1);
        NotationChord(system, 20000, {45}, 6);
        tab.push_back(TabChord(system, 0, {52, 59, 64}));
        tab.push_back(TabChord(system, 10000, {57, 64}));
        tab.push_back(TabChord(system, 20000, {57}));
    }
    LinkTablatureStaves(Manager());
    for (int system = 0; system < 3; ++system) {
        EXPECT_EQ(Values(tab[size_t(3 * system)]->GetVerticalEvent()), (std::vector<int>{50, 0, 0, 0}));
        EXPECT_EQ(Values(tab[size_t(3 * system + 1)]->GetVerticalEvent()), (std::vector<int>{41, 0, 0, 0}));
        EXPECT_EQ(Values(tab[size_t(3 * system + 2)]->GetVerticalEvent()), (std::vector<int>{60, 0, 0, 0}));
    }
}

TEST_F(TabLinkerTest, StavesMustAgreeInMoreThanHalfTheirMeasures)
{
    // Measure 0 agrees, measure 1 does not, measure 2 is empty on both
    // (and agrees): two of three agree, which links.
    NotationChord(0, 0, {52}, 5);
    CTabulatureStemChunk* pFirst = TabChord(0, 0, {52});
    NotationChord(1, 0, {50, 53, 57}, 5);
    NotationChord(1, 10000, {50, 53, 57}, 5);
    NotationChord(1, 20000, {50, 53, 57}, 5);
    TabChord(1, 0, {52, 56, 59});
    TabChord(1, 10000, {52, 56, 59});
    CTabulatureStemChunk* pLast = TabChord(1, 20000, {52, 56, 59});
    CTabLinker linker;
    EXPECT_TRUE(linker.Link(M(0, 1)->GetStaff(), M(0, 0)->GetStaff()));
    EXPECT_EQ(pFirst->GetDurationCode(), 5);
    EXPECT_EQ(pLast->GetDurationCode(), kTablatureQuarter);
    // With a third measure that disagrees too, one of three is not enough
    // (a measure of one chord each always agrees: k - 1 = 0).
    for (int x : {0, 10000, 20000}) {
        NotationChord(2, x, {50, 53, 57}, 5);
        TabChord(2, x, {52, 56, 59});
    }
    CTabLinker second;
    EXPECT_FALSE(second.Link(M(0, 1)->GetStaff(), M(0, 0)->GetStaff()));
}

TEST_F(TabLinkerTest, AMeasureWithMoreThanTwoUnmatchedChordsIsSkipped)
{
    // Measure 0: five tablature chords, two matched; measure 1: all matched.
    for (int i = 0; i < 5; ++i) {
        NotationChord(0, 1000 + 6000 * i, {i < 2 ? 52 : 50}, 5);
        TabChord(0, 1000 + 6000 * i, {52});
        NotationChord(1, 1000 + 6000 * i, {52}, 5);
        TabChord(1, 1000 + 6000 * i, {52});
    }
    CTabLinker linker;
    ASSERT_TRUE(linker.Link(M(0, 1)->GetStaff(), M(0, 0)->GetStaff()));
    const auto& lists = linker.GetTablatureLists();
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(std::count_if(lists[0].begin(), lists[0].end(), [](const auto& e) { return e.partner != nullptr; }),
              2);
    EXPECT_EQ(lists[0].front().event->GetVoiceChunk(0)->GetDurationCode(), kTablatureQuarter);
    EXPECT_EQ(lists[1].front().event->GetVoiceChunk(0)->GetDurationCode(), 5);
}

TEST_F(TabLinkerTest, ALowerVoiceAndATripletAreCopied)
{
    // A triplet of eighths over three chords, and a half note in the lower
    // voice under the first.
    std::vector<CStemChunk*> triplet;
    for (int i = 0; i < 3; ++i)
        triplet.push_back(NotationChord(0, 2000 + 4000 * i, {64}, 5));
    NotationChord(0, 2000, {52}, 3, 1);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CTupletChunkData* pModel = CreateTupletUndoable(T(), M(0, 0), 1000, M(0, 0), 11000);
    T()->End();
    ASSERT_NE(pModel, nullptr);
    pModel->SetRatio(3, 2, "3");
    pModel->SetVoice(0);
    pModel->RebuildMembers();
    ASSERT_EQ(triplet[0]->GetTuplets().size(), 1u);
    std::vector<CTabulatureStemChunk*> tab;
    tab.push_back(TabChord(0, 2000, {52, 64}));
    for (int i = 1; i < 3; ++i)
        tab.push_back(TabChord(0, 2000 + 4000 * i, {64}));
    LinkTablatureStaves(Manager());
    CVerticalEventChunk* pFirst = tab[0]->GetVerticalEvent();
    EXPECT_EQ(Values(pFirst), (std::vector<int>{50, 30, 0, 0}));
    auto* pLower = dynamic_cast<CTabulatureStemChunk*>(pFirst->GetVoiceChunk(1));
    ASSERT_NE(pLower, nullptr);
    ASSERT_EQ(pLower->GetNotes().size(), 1u);
    EXPECT_EQ(pLower->GetNotes()[0]->GetSoundingPitch(false), 52);
    // One triplet on the tablature staff holds the three upper chords.
    ASSERT_EQ(tab[2]->GetTuplets().size(), 1u);
    const CTupletChunkData* pTuplet = tab[2]->GetTuplets()[0];
    EXPECT_EQ(pTuplet->GetActualNotes(), 3);
    EXPECT_EQ(pTuplet->GetNormalNotes(), 2);
    EXPECT_EQ(pTuplet->GetMembers().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Values(tab[size_t(i)]->GetVerticalEvent())[0], 50) << i;
}

TEST_F(TabLinkerTest, ATablatureStaffUnderAnotherTablatureStaffIsNotLinked)
{
    m_grid.InsertClef(M(0, 0), 0, CClefChunk::TYPE_TABLATURE);
    ASSERT_TRUE(M(0, 0)->GetStaff()->IsTablature());
    CVerticalEventChunk* pEvent = m_grid.InsertEvent(M(0, 0), 0);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    T()->InsertTabNote(T()->InsertTabStem(pEvent, 0, 5), 0);
    T()->End();
    CTabulatureStemChunk* pChord = TabChord(0, 0, {52}, kUnreadTabRhythm);
    LinkTablatureStaves(Manager());
    // Its lone chord lasts the measure (a whole), as its spacing says, and
    // not the eighth of the chord above.
    EXPECT_EQ(pChord->GetDurationCode(), 2);
}

TEST_F(TabLinkerTest, TablatureChordsWithoutPartnersKeepTheDurationsOfTheirSpacing)
{
    // Nothing above to copy: two chords half a measure apart become halves.
    const std::vector<CTabulatureStemChunk*> chords = {TabChord(0, 0, {52}, kUnreadTabRhythm),
                                                       TabChord(0, 16384, {57}, kUnreadTabRhythm)};
    LinkTablatureStaves(Manager());
    for (const CTabulatureStemChunk* pChord : chords) {
        EXPECT_EQ(pChord->GetDurationCode(), 3);
        EXPECT_EQ(pChord->GetDots(), 0);
    }
    // A measure whose chords all carry the rhythm printed over them keeps
    // it; one chord without makes the whole measure guessed.
    const std::vector<CTabulatureStemChunk*> read = {TabChord(1, 0, {52}, 5), TabChord(1, 16384, {57}, 4)};
    const std::vector<CTabulatureStemChunk*> mixed = {TabChord(2, 0, {52}, 5),
                                                      TabChord(2, 16384, {57}, kUnreadTabRhythm)};
    LinkTablatureStaves(Manager());
    EXPECT_EQ(read[0]->GetDurationCode(), 5);
    EXPECT_EQ(read[1]->GetDurationCode(), 4);
    for (const CTabulatureStemChunk* pChord : mixed)
        EXPECT_EQ(pChord->GetDurationCode(), 3);
}

// A normal chord on a tablature staff stands near position 0 (the tablature
// clef puts middle C there), so a word stepped down or up from it names a
// staff the part does not have. The note's step then comes from the event's
// clef like any other, and undo of its deletion or of a later pitch change
// gives the saved bytes back.
TEST_F(TablatureTest, UndoGivesBackANoteWhoseWordNamesAStaffThePartDoesNotHave)
{
    struct Case {
        const char* name;
        DWORD word;
        bool bDelete;
    };
    const Case cases[] = {
        {"deleted, word past the position bits", 0x90002, true},
        {"deleted, word below position 0", 0x7fffa, true},
        {"moved back onto the staff from below position 0", 0x7ffff, false},
        {"moved back onto the staff from past the position bits", 0x90000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CNoteChunk* pNote = M(2)->InsertNoteAt(T(), 56, 0.375, 0x300, 1);
        T()->End();
        ASSERT_NE(pNote, nullptr);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        pNote->SetPitchWordUndoable(T(), c.word, true);
        T()->End();
        const Bytes before = Saved();
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        if (c.bDelete)
            EXPECT_TRUE(pNote->DeleteUndoable(T()));
        else
            pNote->SetPitchWordUndoable(T(), 0x80004, true);
        T()->End();
        ASSERT_TRUE(m_grid.History().Undo());
        EXPECT_EQ(Saved(), before);
        ASSERT_TRUE(m_grid.History().Undo());
        ASSERT_TRUE(m_grid.History().Undo());
    }
}
