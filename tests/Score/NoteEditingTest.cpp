// Editing notes: ties the user creates (and the ties refused), accidentals
// along a tie chain, deletion through the head or the accidental, paste onto
// a staff without the neighbour the note was written on, the head's place,
// the preview sound of a note, and a scripted edit undone back to the
// score's bytes.
#include "RozFixtures.h"
#include "../NotePreviewRecorder.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "MIDI/NotePreview.h"
#include "Score/KeySignature.h"
#include "Score/Note.h"
#include "Score/RozStream.h"
#include "Score/Stem.h"
#include "Score/Tie.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/UndoHistory.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qv;
using namespace qv::test;

namespace {

// Treble clef: the B on the middle line and the F on the top line.
constexpr DWORD kNoteEditingMiddleB = 0x88004;
constexpr DWORD kTopF = 0x88008;
constexpr int kNoteEditingQuarter = 4;

class NoteEditingTest : public ::testing::Test {
protected:
    NoteEditingTest()
        : m_grid(1, 4)
    {
    }
    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* M(int nSystem) { return m_grid.Measure(0, nSystem); }
    // A quarter note in voice 0 of a new event, as one step.
    CNoteChunk* Note(int nSystem, int x, DWORD nWord = kNoteEditingMiddleB, int nVoice = 0)
    {
        CVerticalEventChunk* pEvent = m_grid.InsertEvent(M(nSystem), x);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CStemChunk* pStem = T()->InsertStem(pEvent, nVoice, kNoteEditingQuarter);
        CNoteChunk* pNote = pStem != nullptr ? T()->InsertNote(pStem, nWord) : nullptr;
        T()->End();
        return pNote;
    }
    Bytes Saved()
    {
        CRozWriter writer;
        EXPECT_TRUE(m_grid.Score()->Write(&writer, false));
        return WrittenBytes(writer);
    }
    void UndoAll(int nSteps)
    {
        for (int i = 0; i < nSteps; ++i)
            ASSERT_TRUE(m_grid.History().Undo()) << i;
    }

    ScoreGrid m_grid;
};

// The note's partner in the MIDI model: a preview needs one.
class NotePreviewMidiPeer : public CMidiSyncObject {};

} // namespace

TEST_F(NoteEditingTest, ScriptedEditUndoneStepByStepGivesTheOriginalBytes)
{
    CNoteChunk* pFirst = Note(0, 4000);
    Note(0, 20000, kTopF);
    const Bytes before = Saved();
    const int stepsBefore = m_grid.History().GetUndoCount();

    // Insert a note, tie to it, give the first note a sharp, delete the tied note.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CNoteChunk* pSecond = M(0)->InsertNoteAt(T(), 71, 0.5, 0, 0);
    T()->End();
    ASSERT_NE(pSecond, nullptr);
    ASSERT_EQ(pSecond->GetPitchWord(), kNoteEditingMiddleB);
    ASSERT_EQ(pFirst->GetTieTarget(), pSecond);
    ASSERT_NE(pFirst->TieToNextAutoUndoable(T(), false), nullptr);
    pFirst->SetAccidentalUndoable(T(), ACCIDENTAL_SHARP);
    EXPECT_EQ(pSecond->GetSoundingPitch(false), 72);
    ASSERT_TRUE(pSecond->DeleteUndoable(T()));
    EXPECT_EQ(pFirst->GetTie(1), nullptr);
    EXPECT_NE(Saved(), before);

    UndoAll(m_grid.History().GetUndoCount() - stepsBefore);
    const Bytes after = Saved();
    EXPECT_EQ(after, before);
    for (size_t i = 0; i < std::min(after.size(), before.size()); ++i) {
        if (after[i] != before[i]) {
            ADD_FAILURE() << "first difference at " << i << " of " << before.size() << "/" << after.size();
            for (size_t j = i - std::min<size_t>(i, 24); j < std::min(before.size(), i + 24); ++j)
                fprintf(stderr, "%zu: %02x %02x %c\n", j, before[j], after[j], before[j] >= 32 && before[j] < 127 ? before[j] : '.');
            break;
        }
    }
}

TEST_F(NoteEditingTest, TiesAreRefusedTwiceOutOfOrIntoANote)
{
    CNoteChunk* pA = Note(0, 4000);
    CNoteChunk* pB = Note(0, 12000);
    CNoteChunk* pC = Note(0, 20000);
    CTieChunkData* pTie = pA->CreateTieUndoable(T(), pB, false, true);
    ASSERT_NE(pTie, nullptr);
    EXPECT_TRUE(pTie->IsBelow());
    EXPECT_EQ(pA->GetTiedNextNote(), pB);
    EXPECT_EQ(pA->CreateTieUndoable(T(), pC, false, true), nullptr);
    EXPECT_EQ(pC->CreateTieUndoable(T(), pB, false, true), nullptr);
    EXPECT_EQ(pA->CreateTieUndoable(T(), nullptr, false, true), nullptr);
    EXPECT_EQ(pA->CreateTieUndoable(T(), pA, false, true), nullptr);
    // B ties on to C; the palette no longer offers a tie out of A.
    EXPECT_FALSE(pA->CanTie());
    EXPECT_TRUE(pB->CanTie());
    EXPECT_EQ(pC->GetTieSource(), pB);
    EXPECT_EQ(pB->GetTieSource(), nullptr);
    // On or under the middle line a tie bends below, above it over the notes.
    CTieChunkData* pAuto = pB->TieToNextAutoUndoable(T(), false);
    ASSERT_NE(pAuto, nullptr);
    EXPECT_TRUE(pAuto->IsBelow());
    CNoteChunk* pHigh = Note(1, 4000, kTopF);
    CNoteChunk* pHighNext = Note(1, 12000, kTopF);
    CTieChunkData* pAbove = pHigh->CreateTieAutoUndoable(T(), pHighNext, false);
    ASSERT_NE(pAbove, nullptr);
    EXPECT_FALSE(pAbove->IsBelow());
}

TEST_F(NoteEditingTest, TieTargetsAlongTheStaff)
{
    CNoteChunk* pStart = Note(0, 30000);
    // Another pitch, another voice at the same pitch, then the next measure.
    Note(1, 2000, kTopF);
    CNoteChunk* pOtherVoice = Note(1, 9000, kNoteEditingMiddleB, 2);
    EXPECT_EQ(pStart->GetTieTarget(), pOtherVoice);

    CNoteChunk* pFar = Note(2, 1000);
    EXPECT_EQ(pFar->GetTieTarget(), nullptr);
    // Three systems ahead is too far for a tie.
    CNoteChunk* pLone = Note(0, 31000, 0x88006, 3);
    Note(3, 1000, 0x88006, 3);
    EXPECT_EQ(pLone->GetTieTarget(), nullptr);
}

TEST_F(NoteEditingTest, AccidentalChangesTheTiedChainInOneStep)
{
    CNoteChunk* pA = Note(0, 4000);
    CNoteChunk* pB = Note(0, 12000);
    CNoteChunk* pC = Note(1, 2000);
    ASSERT_NE(pA->TieToNextUndoable(T(), false, true), nullptr);
    ASSERT_NE(pB->TieToNextUndoable(T(), false, true), nullptr);
    const int steps = m_grid.History().GetUndoCount();
    pA->SetAccidentalUndoable(T(), ACCIDENTAL_FLAT);
    EXPECT_EQ(m_grid.History().GetUndoCount(), steps + 1);
    for (CNoteChunk* pNote : {pA, pB, pC})
        EXPECT_EQ(pNote->GetSoundingPitch(false), 70);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pA->GetAccidental(), ACCIDENTAL_NONE);
    EXPECT_EQ(pC->GetSoundingPitch(false), 71);
}

TEST_F(NoteEditingTest, DeletingThroughTheAccidentalKeepsTheHead)
{
    CNoteChunk* pNote = Note(0, 4000);
    pNote->SetAccidentalUndoable(T(), ACCIDENTAL_SHARP | ACCIDENTAL_PARENTHESIS);
    CDrawnItem accidental;
    accidental.flags = NOTE_ACCIDENTAL_ITEM;
    EXPECT_EQ(pNote->GetToolId(&accidental), ID_TOOL_SHARP);
    EXPECT_EQ(pNote->GetSecondaryToolId1(&accidental), ID_TOOL_PARENTHESIS);
    EXPECT_TRUE(pNote->DeleteUndoable(T(), &accidental));
    auto* pStem = static_cast<CStemChunk*>(pNote->GetStem());
    ASSERT_EQ(pStem->GetNotes().size(), 1u);
    EXPECT_EQ(pNote->GetAccidental(), ACCIDENTAL_NONE);
}

TEST_F(NoteEditingTest, DeletedTiedNoteComesBackWithItsTiesAndValues)
{
    CNoteChunk* pA = Note(0, 4000);
    CNoteChunk* pB = Note(0, 12000);
    CNoteChunk* pC = Note(0, 20000);
    ASSERT_NE(pA->TieToNextUndoable(T(), false, true), nullptr);
    ASSERT_NE(pB->TieToNextUndoable(T(), false, false), nullptr);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pB->SetVelocityUndoable(T(), 101);
    pB->SetHeadKindUndoable(T(), 3);
    T()->End();
    pB->SetAccidentalUndoable(T(), ACCIDENTAL_NATURAL);
    const DWORD id = pB->GetId();
    auto* pStem = static_cast<CStemChunk*>(pB->GetStem());

    ASSERT_TRUE(pB->DeleteUndoable(T()));
    EXPECT_TRUE(pStem->GetNotes().empty());
    EXPECT_EQ(pA->GetTie(1), nullptr);
    EXPECT_EQ(pC->GetTie(0), nullptr);
    ASSERT_TRUE(m_grid.History().Undo());
    ASSERT_EQ(pStem->GetNotes().size(), 1u);
    CNoteChunk* pBack = pStem->GetNoteAt(0);
    EXPECT_EQ(pBack->GetId(), id);
    EXPECT_EQ(pBack->GetPitchWord(), kNoteEditingMiddleB);
    EXPECT_EQ(pBack->GetAccidental(), ACCIDENTAL_NATURAL);
    EXPECT_EQ(pBack->GetVelocity(), 101);
    EXPECT_EQ(pBack->GetHeadKind(), 3);
    EXPECT_EQ(pA->GetTiedNextNote(), pBack);
    EXPECT_EQ(pBack->GetTiedNextNote(), pC);
    EXPECT_FALSE(static_cast<CTieChunkData*>(pBack->GetTie(1))->IsBelow());
}

// Two heads on one line (B and B flat) keep their order in the chord when
// undo gives one of them back: the later one deleted, or the earlier one
// moved to another line, came back after its twin.
TEST_F(NoteEditingTest, HeadsOnOneLineComeBackInTheirOrder)
{
    CNoteChunk* pNatural = Note(0, 4000);
    auto* pStem = static_cast<CStemChunk*>(pNatural->GetStem());
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CNoteChunk* pFlat = T()->InsertNote(pStem, kNoteEditingMiddleB);
    T()->End();
    ASSERT_NE(pFlat, nullptr);
    pFlat->SetAccidentalUndoable(T(), ACCIDENTAL_FLAT);
    const DWORD naturalId = pNatural->GetId();
    const DWORD flatId = pFlat->GetId();
    const auto ids = [pStem] {
        std::vector<DWORD> order;
        for (const CNoteChunk* pNote : pStem->GetNotes())
            order.push_back(pNote->GetId());
        return order;
    };
    const std::vector<DWORD> order = ids();
    ASSERT_EQ(order.size(), 2u);
    const Bytes before = Saved();

    // The later head deleted (undo makes it afresh, then gives it its line).
    CNoteChunk* pLater = pStem->GetNoteAt(1);
    ASSERT_TRUE(pLater->DeleteUndoable(T()));
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(ids(), order);
    EXPECT_EQ(Saved(), before);

    // The earlier head moved alone to another line and back.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pStem->GetNoteAt(0)->SetPitchWordUndoable(T(), kTopF, true);
    T()->End();
    ASSERT_EQ(ids(), (std::vector<DWORD>{flatId, naturalId}));
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(ids(), order);
    EXPECT_EQ(Saved(), before);
    EXPECT_TRUE((order == std::vector<DWORD>{naturalId, flatId}));
}

// An event that undo moves back among the events of its x reads its notes
// under the accidentals in force there again: a B moved behind a B flat of
// its place and back still sounded flat.
TEST_F(NoteEditingTest, AnEventMovedBackAmongTheEventsOfItsPlaceReadsItsAccidentalsAgain)
{
    CNoteChunk* pFirst = Note(0, 8000);
    CNoteChunk* pSecond = Note(0, 8000);
    ASSERT_NE(pFirst->GetVerticalEvent(), pSecond->GetVerticalEvent());
    if (M(0)->GetRankAtPosition(pSecond->GetVerticalEvent()) < M(0)->GetRankAtPosition(pFirst->GetVerticalEvent()))
        std::swap(pFirst, pSecond);
    pSecond->SetAccidentalUndoable(T(), ACCIDENTAL_FLAT);
    ASSERT_EQ(pFirst->GetSoundingPitch(false), 71);
    ASSERT_EQ(pSecond->GetSoundingPitch(false), 70);
    const Bytes before = Saved();

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pFirst->GetVerticalEvent()->SetPositionUndoable(T(), 20000);
    T()->End();
    EXPECT_EQ(pFirst->GetSoundingPitch(false), 70);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(M(0)->GetRankAtPosition(pFirst->GetVerticalEvent()), 0);
    EXPECT_EQ(pFirst->GetSoundingPitch(false), 71);
    EXPECT_EQ(Saved(), before);
}

TEST_F(NoteEditingTest, PasteOntoAStaffWithoutTheNeighbourComesOntoTheOwnStaff)
{
    CNoteChunk* pSource = Note(0, 4000, 0x18004);
    pSource->SetAccidentalUndoable(T(), ACCIDENTAL_FLAT);
    CVerticalEventChunk* pEvent = m_grid.InsertEvent(M(1), 4000);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CStemChunk* pTarget = T()->InsertStem(pEvent, 0, kNoteEditingQuarter);
    CPasteAssociationsMap map;
    pSource->PasteInto(pTarget, T(), &map, nullptr);
    T()->End();
    ASSERT_EQ(pTarget->GetNotes().size(), 1u);
    CNoteChunk* pCopy = pTarget->GetNoteAt(0);
    EXPECT_EQ(pCopy->GetPitchWord(), kNoteEditingMiddleB);
    EXPECT_EQ(pCopy->GetAccidental(), ACCIDENTAL_FLAT);
    EXPECT_EQ(map.Find(pSource->GetId()), pCopy);
}

TEST_F(NoteEditingTest, PasteKeepsTheSoundInAnotherKeyUnlessAskedNotTo)
{
    // A B pasted into a measure whose key flattens B: with options that keep
    // the sound it gets a natural; pasted as written it sounds B flat.
    CNoteChunk* pSource = Note(0, 4000);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_NE(M(1)->SetKeySignatureUndoable(T(), 1, CKeySignatureChunk::KIND_FLATS, false), nullptr);
    T()->End();
    const BYTE keepSound[8] = {};
    BYTE asWritten[8] = {};
    asWritten[4] = 1;
    const std::pair<const BYTE*, int> cases[] = {{keepSound, 71}, {asWritten, 70}, {nullptr, 70}};
    // One measure each: a natural holds to the end of its measure.
    int system = 0;
    for (const auto& [pOptions, pitch] : cases) {
        CVerticalEventChunk* pEvent = m_grid.InsertEvent(M(++system), 4000);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CStemChunk* pTarget = T()->InsertStem(pEvent, 0, kNoteEditingQuarter);
        pSource->PasteInto(pTarget, T(), nullptr, pOptions);
        T()->End();
        ASSERT_EQ(pTarget->GetNotes().size(), 1u);
        EXPECT_EQ(pTarget->GetNoteAt(0)->GetSoundingPitch(false), pitch);
        EXPECT_EQ(pTarget->GetNoteAt(0)->GetAccidental(), pitch == 71 ? ACCIDENTAL_NATURAL : ACCIDENTAL_NONE);
    }
}

TEST_F(NoteEditingTest, HeadAndAccidentalPlaces)
{
    CNoteChunk* pNote = Note(0, 4000);
    pNote->SetAccidentalUndoable(T(), ACCIDENTAL_SHARP);
    pNote->SetLeftOfStem(true);
    CGraphicEntryPool pool;
    std::vector<int> indices;
    pNote->PlaceHead(&pool, 96, 5000, &indices);
    ASSERT_EQ(indices.size(), 2u);
    const ChunkGraphicEntry& head = pool[indices[0]];
    EXPECT_EQ(head.left, 5000 - 108);
    EXPECT_EQ(head.right, 5000);
    EXPECT_EQ(head.top - head.bottom, 512);
    const ChunkGraphicEntry& sign = pool[indices[1]];
    EXPECT_NE(sign.entryFlags & int(NOTE_ACCIDENTAL_ITEM), 0);
    EXPECT_EQ(sign.right - sign.left, 108);
    // The voice placement puts a lone sign in column -1: its right edge a
    // quarter of a head left of the head.
    EXPECT_EQ(pNote->GetAccidentalColumn(), -1);
    EXPECT_EQ(sign.right, head.left - 108 / 4);
    // The accidental's entry takes no drag handle; the head's does.
    CHandlePool handles;
    std::vector<int> hits;
    pNote->AddHitItems(&handles, &hits, &pool[indices[1]]);
    EXPECT_TRUE(hits.empty());
    pNote->AddHitItems(&handles, &hits, &pool[indices[0]]);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(handles[hits[0]].handleKind, unsigned(HANDLE_MOVE_PITCH));
    EXPECT_EQ(handles[hits[0]].anchorY, kNoteEditingMiddleB * 256);
    // Dragging the head two steps up moves the note.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pNote->DragTo(&handles[hits[0]], 0, int((kNoteEditingMiddleB + 2) * 256), T());
    T()->End();
    EXPECT_EQ(pNote->GetPitchWord(), kNoteEditingMiddleB + 2);
    // The pools go before the note.
    pNote->ClearDrawnItems();
    pNote->UnregisterHitItem(hits[0], false);

    const std::pair<int, int> ledger[] = {{1, 72}, {2, 168}, {0, 144}, {3, 144}};
    for (const auto& [headClass, length] : ledger)
        EXPECT_EQ(CNoteChunk::LedgerLineLength(96, headClass), length) << headClass;
}

TEST_F(NoteEditingTest, RecognisedMarksMatchNearTheHead)
{
    CNoteChunk* pNote = Note(0, 4000);
    CSubRecord rect;
    rect.left = 100;
    rect.right = 110;
    rect.top = 200;
    rect.bottom = 208;
    rect.marker = 0;
    pNote->SetRecogRect(rect);
    int distance = -1;
    // A tie start right of the head, opening downwards.
    EXPECT_TRUE(pNote->MatchRecognizedPoint({112, 206, 0, 0, 1}, 1, &distance));
    EXPECT_EQ(distance, (206 - 204) * 2 * (206 - 204) * 2 + 7 * 7);
    // Too far left for a start; too high above for a mark opening downwards.
    EXPECT_FALSE(pNote->MatchRecognizedPoint({60, 204, 0, 0, 1}, 1, &distance));
    EXPECT_FALSE(pNote->MatchRecognizedPoint({105, 190, 0, 0, 1}, 1, &distance));
    EXPECT_TRUE(pNote->MatchRecognizedPoint({105, 192, 0, 0, 0}, 1, &distance));
    // The end point is what counts for side 0.
    EXPECT_TRUE(pNote->MatchRecognizedPoint({900, 900, 104, 204, 0}, 0, &distance));
    EXPECT_EQ(distance, 1);
}

TEST_F(NoteEditingTest, SpellingFromMidiWritesOnlyTheSignsTheContextNeeds)
{
    // Two sharps from the first measure on; B flat from the third.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_NE(M(0)->SetKeySignatureUndoable(T(), 2, CKeySignatureChunk::KIND_SHARPS, false), nullptr);
    ASSERT_NE(M(2)->SetKeySignatureUndoable(T(), 1, CKeySignatureChunk::KIND_FLATS, false), nullptr);
    T()->End();
    const auto spell = [this](CNoteChunk* pNote, int nPitch) {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        pNote->SetPitchFromMidiUndoable(nPitch, T());
        T()->End();
    };
    // F sharp in D major: the key gives the sharp.
    CNoteChunk* pKeySharp = Note(0, 4000);
    spell(pKeySharp, 66);
    EXPECT_EQ(pKeySharp->GetPitchWord(), 0x88001u);
    EXPECT_EQ(pKeySharp->GetAccidental(), ACCIDENTAL_NONE);
    // After a natural on that F in the measure the sharp is written.
    CNoteChunk* pNatural = Note(1, 4000, 0x88001);
    pNatural->SetAccidentalUndoable(T(), ACCIDENTAL_NATURAL);
    CNoteChunk* pAfter = Note(1, 12000);
    spell(pAfter, 66);
    EXPECT_EQ(pAfter->GetAccidental(), ACCIDENTAL_SHARP);
    // B in a key with B flat needs a natural.
    CNoteChunk* pB = Note(2, 4000, 0x88000);
    spell(pB, 71);
    EXPECT_EQ(pB->GetPitchWord(), kNoteEditingMiddleB);
    EXPECT_EQ(pB->GetAccidental(), ACCIDENTAL_NATURAL);
    for (CNoteChunk* pNote : {pKeySharp, pAfter, pB})
        EXPECT_EQ(pNote->GetSoundingPitch(false), pNote == pB ? 71 : 66);
}

// A preview sounds half the note's length in MIDI ticks at the MIDI model's
// 120 ticks a quarter, which the playback turns into time at the same rate:
// an eighth at the default 120 quarters a minute sounds for 30 ticks, 125 ms.
TEST_F(NoteEditingTest, APreviewSoundsHalfTheNoteInTheMidiModelsTicks)
{
    NotePreviewRecorder recorder;
    NotePreviewMidiPeer peers[2];
    const struct {
        int nDurationCode;
        int nTicks;
    } kPreviewCases[] = {{5, 30}, {3, 120}}; // an eighth, a half note
    for (size_t i = 0; i < std::size(kPreviewCases); ++i) {
        CVerticalEventChunk* pEvent = m_grid.InsertEvent(M(0), 4000 + int(i) * 8000);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CStemChunk* pStem = T()->InsertStem(pEvent, 0, kPreviewCases[i].nDurationCode);
        CNoteChunk* pNote = pStem != nullptr ? T()->InsertNote(pStem, kNoteEditingMiddleB) : nullptr;
        T()->End();
        ASSERT_NE(pNote, nullptr);
        // Without a MIDI partner nothing sounds.
        pNote->PlayPreview();
        EXPECT_TRUE(recorder.m_notes.empty());
        pNote->LinkMidiGroup(&peers[i]);
        pNote->PlayPreview();
        ASSERT_EQ(recorder.m_notes.size(), 1u);
        EXPECT_EQ(recorder.m_notes[0], (std::array<int, 3>{71, kPreviewCases[i].nTicks, 0})) << i;
        recorder.m_notes.clear();
        pNote->LinkMidiGroup(nullptr);
    }
}
