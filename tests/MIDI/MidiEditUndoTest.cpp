// Edits of a MIDI model that stands alone (a Standard MIDI file's) under
// undo: a deleted note comes back whole, with its pitch, velocities,
// length, instrument and ties; the clipboard's cut, delete and paste are
// one step each that undo takes back byte for byte; a paste that fails
// leaves nothing behind; scaling the marked notes' velocities and lengths;
// the time signature, key, tempo and ticks per quarter of the file settings.
#include "Ids/StringIds.h"
#include "MIDI/Files/MidiFileReader.h"
#include "MIDI/Files/MidiFileWriter.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiClipboard.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiMetaText.h"
#include "MIDI/MidiModelDump.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiNoteScaling.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiQuantizer.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSignatureEvents.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiValueEvents.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Operations/MultiOperation.h"
#include "Score/Operations/OpMidi.h"
#include "Score/Operations/ScoreClipboard.h"
#include "Score/Operations/Transaction.h"
#include "Score/Operations/UndoHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <tuple>

using namespace qv;

namespace {

// The instrument a note plays through, by what it sends (the list keeps
// its instruments in channel order, which assignment may change).
std::string InstrumentText(const CMidiInstrument* pInstrument)
{
    if (pInstrument == nullptr)
        return "none";
    std::ostringstream text;
    text << "port " << pInstrument->GetPort() << " channel " << pInstrument->GetChannel() << " program "
         << pInstrument->GetProgramByte();
    return text.str();
}

// Everything that tells the model apart: the file bytes written both ways,
// the printout, and per note the values no file shows (ids, notated and
// off velocities, the instrument, the tie neighbours).
std::string MidiModelState(CMidi* pMidi)
{
    std::ostringstream state;
    for (int nMode : {MIDI_MODE_PERFORMED, MIDI_MODE_NOMINAL}) {
        CMidiFileWriter writer(pMidi);
        EXPECT_TRUE(writer.Assemble(nMode));
        state << std::string(reinterpret_cast<const char*>(writer.GetData()), size_t(writer.GetSize())) << "\n";
    }
    state << DumpMidiModel(*pMidi, "state");
    for (int p = 0; p < pMidi->GetPartCount(); ++p) {
        const CMidiPart* pPart = pMidi->GetPart(p);
        for (int t = 0; t < pPart->GetTrackCount(); ++t) {
            for (CMidiMeasure* m = pPart->GetTrack(t)->GetFirstMeasure(); m != nullptr; m = m->GetNext()) {
                state << "measure " << m->GetId() << "\n";
                for (const CMidiTrackEvent* pEvent : m->GetEvents()) {
                    state << " event " << pEvent->GetId() << " " << pEvent->GetNominalTimeOffset();
                    const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent);
                    if (pNote == nullptr) {
                        state << "\n";
                        continue;
                    }
                    state << " pitch " << pNote->GetPitch() << " vel " << pNote->GetVelocity() << "/"
                          << pNote->GetNominalVelocity() << "/" << pNote->GetOffVelocity() << "/"
                          << pNote->GetNominalOffVelocity() << " len " << pNote->GetDuration() << "/"
                          << pNote->GetNominalDuration() << " instrument " << InstrumentText(pNote->GetInstrument())
                          << " ties "
                          << (pNote->GetTiePrevious() != nullptr ? pNote->GetTiePrevious()->GetId() : 0) << ","
                          << (pNote->GetTieNext() != nullptr ? pNote->GetTieNext()->GetId() : 0) << "\n";
                }
            }
        }
    }
    return state.str();
}

std::vector<CMidiNote*> TrackNoteHeads(const CMidiTrack* pTrack)
{
    std::vector<CMidiNote*> notes;
    for (CMidiMeasure* m = pTrack->GetFirstMeasure(); m != nullptr; m = m->GetNext()) {
        for (CMidiTrackEvent* pEvent : m->GetEvents()) {
            if (auto* pNote = dynamic_cast<CMidiNote*>(pEvent); pNote != nullptr && pNote->GetTiePrevious() == nullptr)
                notes.push_back(pNote);
        }
    }
    return notes;
}

// A document whose model stands alone, with its recording transaction.
class MidiEditUndoTest : public ::testing::Test {
protected:
    void SetUp() override { m_document.CreateTransaction(); }

    CMidi* NewModel()
    {
        auto* pMidi = new CMidi;
        pMidi->Reset(&m_document);
        pMidi->MakeOwnInstrumentList();
        m_document.TakeMidi(pMidi);
        return pMidi;
    }

    // The two-track Standard MIDI file of the suite.
    CMidi* ReadSuiteFile()
    {
        CMidi* pMidi = NewModel();
        CMidiFileReader reader(CString((std::string(QV_SHARED_DATA_DIR) + "/midi-suite/test-2-tracks-type-1.mid").c_str()));
        EXPECT_TRUE(reader.Read(pMidi));
        return pMidi;
    }

    // A part of four 4/4 bars of 480 ticks, its control track and one
    // track whose notes play through an instrument of channel 3.
    CMidi* FourBars()
    {
        CMidi* pMidi = NewModel();
        m_pInstrument = new CMidiInstrument;
        m_pInstrument->SetId(int(T()->NewObjectId()));
        m_pInstrument->SetChannel(3);
        m_pInstrument->SetChannelLocked(true);
        m_pInstrument->SetProgram(40);
        pMidi->GetInstrumentList()->Add(m_pInstrument);
        m_pPart = pMidi->InsertNewPart(0);
        m_pPart->AppendTrack(new CMidiTrack(int(T()->NewObjectId()), m_pPart, false));
        for (int i = 0; i < 4; ++i)
            m_pPart->AppendSystem(true);
        return pMidi;
    }

    // A note of the fixture made outside the history, tied over bar lines
    // as its length needs.
    CMidiNote* AddNote(int nTick, int nLength, int nPitch, int nId = 0)
    {
        auto* pNote = new CMidiNote(nId != 0 ? nId : int(T()->NewObjectId()), nPitch, 80);
        CMidiTrack* pTrack = m_pPart->GetTrack(1);
        pTrack->MoveEventTo(pNote, nTick, false);
        pNote->SetInstrument(m_pInstrument);
        pTrack->SetNoteDuration(pNote, nLength);
        return pNote;
    }

    CTransaction* T() { return m_document.GetTransaction(); }
    CUndoHistory& History() { return m_document.GetHistory(); }
    int LastLabel() { return History().GetCurrentOperation()->GetLabelId(); }

    // The last step changed the model: Undo gives `before` back, Redo the
    // edit, and a last Undo leaves the model as it was for the next case.
    void ExpectUndoAndRedoOfTheEdit(CMidi* pMidi, const std::string& before)
    {
        const std::string edited = MidiModelState(pMidi);
        EXPECT_NE(edited, before);
        ASSERT_TRUE(History().Undo());
        EXPECT_EQ(MidiModelState(pMidi), before);
        ASSERT_TRUE(History().Redo());
        EXPECT_EQ(MidiModelState(pMidi), edited);
        ASSERT_TRUE(History().Undo());
    }

    CQuavermill4Doc m_document;
    CMidiPart* m_pPart = nullptr;
    CMidiInstrument* m_pInstrument = nullptr;
};

TEST_F(MidiEditUndoTest, ADeletedNoteComesBackWholeOnUndoAndGoesAgainOnRedo)
{
    CMidi* pMidi = ReadSuiteFile();
    CMidiTrack* pTrack = pMidi->GetPart(0)->GetTrack(1);
    ASSERT_NE(pTrack, nullptr);
    const int nBar = pMidi->GetPart(0)->GetFirstSystem()->GetLength();
    // The second note lengthened over two bar lines, with velocities of
    // its own: a chain of three pieces.
    CMidiNote* pLong = TrackNoteHeads(pTrack).at(1);
    T()->Begin(IDS_UNDO_INSERT_MIDI_EVENT);
    T()->Execute(new COpMidiNoteDurationChg(pLong, 2 * nBar + 30));
    T()->Execute(new COpMidiNoteVelocityChg(pLong, 101, 77));
    T()->End();
    ASSERT_NE(pLong->GetTieNext(), nullptr);
    ASSERT_NE(pLong->GetTieNext()->GetTieNext(), nullptr);

    // Which note is deleted: a plain one, the tied note by its head or by
    // its middle piece (the whole chain goes either way).
    struct DeletedNote {
        const char* pszWhat;
        int nIndex;
        int nPiece;
    };
    for (const DeletedNote& c : {DeletedNote{"plain", 0, 0}, DeletedNote{"tied head", 1, 0},
                                 DeletedNote{"tied middle", 1, 1}}) {
        SCOPED_TRACE(c.pszWhat);
        const std::string before = MidiModelState(pMidi);
        const size_t nNotes = TrackNoteHeads(pTrack).size();
        CMidiNote* pNote = TrackNoteHeads(pTrack).at(size_t(c.nIndex));
        for (int i = 0; i < c.nPiece; ++i)
            pNote = pNote->GetTieNext();
        ASSERT_NE(pNote, nullptr);
        pNote->Delete(T());
        EXPECT_EQ(LastLabel(), IDS_UNDO_DELETE_MIDI_EVENT);
        EXPECT_EQ(TrackNoteHeads(pTrack).size(), nNotes - 1);
        const std::string deleted = MidiModelState(pMidi);
        ASSERT_NE(deleted, before);

        ASSERT_TRUE(History().Undo());
        EXPECT_EQ(MidiModelState(pMidi), before);
        ASSERT_TRUE(History().Redo());
        EXPECT_EQ(MidiModelState(pMidi), deleted);
        ASSERT_TRUE(History().Undo());
        EXPECT_EQ(MidiModelState(pMidi), before);
    }
}

TEST_F(MidiEditUndoTest, CutAndDeleteOfMarkedNotesAreOneStepEachThatUndoTakesBack)
{
    CMidi* pMidi = ReadSuiteFile();
    CMidiTrack* pTrack = pMidi->GetPart(0)->GetTrack(1);
    const std::vector<CMidiNote*> notes = TrackNoteHeads(pTrack);
    ASSERT_GE(notes.size(), 3u);
    const std::string before = MidiModelState(pMidi);
    CMidiClipboard clipboard;
    for (bool bCut : {true, false}) {
        SCOPED_TRACE(bCut ? "cut" : "delete");
        std::vector<CMidiNote*> heads = TrackNoteHeads(pTrack);
        heads[0]->SetMarked();
        heads[2]->SetMarked();
        const size_t nMeasures = heads[0]->GetMeasure() == heads[2]->GetMeasure() ? 1 : 2;
        const int nSteps = History().GetUndoCount();
        T()->Begin(IDS_UNDO_MIDI_CUT);
        ASSERT_TRUE(bCut ? clipboard.CutTrack(pTrack) : clipboard.DeleteTrackSelection(pTrack));
        T()->End();
        EXPECT_EQ(History().GetUndoCount(), nSteps + 1);
        EXPECT_EQ(LastLabel(), IDS_UNDO_MIDI_CUT);
        EXPECT_EQ(TrackNoteHeads(pTrack).size(), notes.size() - 2);
        EXPECT_EQ(clipboard.GetChangedMeasures().size(), nMeasures);
        ASSERT_TRUE(History().Undo());
        EXPECT_EQ(MidiModelState(pMidi), before);
        pMidi->ClearMarkedAll(true);
    }
    EXPECT_FALSE(clipboard.IsEmpty()); // the cut copied
}

TEST_F(MidiEditUndoTest, PasteModesAddReplaceAndMakeRoomAndUndoGivesTheModelBack)
{
    CMidi* pMidi = FourBars();
    CMidiTrack* pTrack = m_pPart->GetTrack(1);
    // The clipboard holds one note of a half (240) at bar 1.
    CMidiClipboard clipboard;
    CMidiNote* pSource = AddNote(0, 240, 72);
    pSource->SetMarked();
    ASSERT_TRUE(clipboard.CopyTrack(pTrack));
    pSource->ClearMarked();
    ASSERT_EQ(clipboard.GetLength(), 240);
    // A long note over bars 2 and 3, where the pastes go.
    AddNote(480 + 120, 720, 60);
    const std::string before = MidiModelState(pMidi);

    // Each row: the mode, the repetitions, and the notes (start, whole
    // length, pitch) the track then has.
    struct NoteAt {
        int nStart;
        int nLength;
        int nPitch;
        bool operator==(const NoteAt&) const = default;
    };
    struct PasteCase {
        int nMode;
        int nCount;
        std::vector<NoteAt> expected;
        int nSystems;
    };
    const PasteCase cases[] = {
        // Added twice, the second copy right after the first.
        {MIDI_PASTE_ADD, 2, {{0, 240, 72}, {600, 720, 60}, {720, 240, 72}, {960, 240, 72}}, 4},
        // Replacing 720..1200: the long note keeps its head before the
        // range and goes on after it.
        {MIDI_PASTE_REPLACE, 2, {{0, 240, 72}, {600, 120, 60}, {720, 240, 72}, {960, 240, 72}, {1200, 120, 60}}, 4},
        // Making room: what lies from 720 on moves 480 later, the long
        // note split at 720; the part grows a bar for its old end + 480.
        {MIDI_PASTE_MAKE_ROOM, 2, {{0, 240, 72}, {600, 120, 60}, {720, 240, 72}, {960, 240, 72}, {1200, 600, 60}}, 5},
    };
    for (const PasteCase& c : cases) {
        SCOPED_TRACE(c.nMode);
        T()->Begin(IDS_UNDO_PASTE);
        ASSERT_TRUE(clipboard.Paste(m_pPart, c.nCount, 720, 1, c.nMode, true, false));
        T()->End();
        EXPECT_EQ(LastLabel(), IDS_UNDO_PASTE);
        std::vector<NoteAt> notes;
        for (const CMidiNote* pNote : TrackNoteHeads(pTrack))
            notes.push_back({pNote->GetNominalTime(), pNote->GetTotalDuration(MIDI_MODE_NOMINAL), pNote->GetPitch()});
        std::sort(notes.begin(), notes.end(), [](const NoteAt& a, const NoteAt& b) { return a.nStart < b.nStart; });
        EXPECT_EQ(notes, c.expected);
        EXPECT_EQ(m_pPart->GetSystemCount(), c.nSystems);
        ASSERT_TRUE(History().Undo());
        EXPECT_EQ(MidiModelState(pMidi), before);
    }
}

TEST_F(MidiEditUndoTest, APasteThatFailsLeavesNothingPastedAndNoStep)
{
    CMidi* pMidi = FourBars();
    CMidiTrack* pTrack = m_pPart->GetTrack(1);
    CMidiClipboard clipboard;
    // Two notes of bar 1 on the clipboard.
    for (CMidiNote* pNote : {AddNote(0, 120, 60), AddNote(240, 120, 62)})
        pNote->SetMarked();
    ASSERT_TRUE(clipboard.CopyTrack(pTrack));
    pMidi->ClearMarkedAll(true);
    // Bar 4 holds a note whose id the second pasted note would be given:
    // that insertion is refused after the first went in.
    const DWORD nNext = *m_document.GetIdCounter();
    AddNote(3 * 480 + 400, 60, 50, int(nNext + 2));
    *m_document.GetIdCounter() = nNext;
    const std::string before = MidiModelState(pMidi);
    const int nSteps = History().GetUndoCount();

    struct FailedPaste {
        const char* pszWhy;
        int nCount;
        int nTime;
    };
    for (const FailedPaste& c : {FailedPaste{"second note refused", 1, 3 * 480},
                                 FailedPaste{"far too many bars", 100000, 3 * 480}}) {
        SCOPED_TRACE(c.pszWhy);
        T()->Begin(IDS_UNDO_PASTE);
        EXPECT_FALSE(clipboard.Paste(m_pPart, c.nCount, c.nTime, 1, MIDI_PASTE_ADD, true, false));
        T()->Rollback();
        EXPECT_FALSE(T()->IsOpen());
        EXPECT_EQ(History().GetUndoCount(), nSteps);
        EXPECT_EQ(MidiModelState(pMidi), before);
        EXPECT_TRUE(clipboard.GetChangedMeasures().empty());
    }
}

} // namespace

namespace {

int NoteVelocity(const CMidiNote* pNote)
{
    return pNote->GetNominalVelocity();
}

} // namespace

TEST_F(MidiEditUndoTest, ScalingChangesTheMarkedNotesAsOneStepThatUndoTakesBack)
{
    CMidi* pMidi = FourBars();
    CMidiTrack* pTrack = m_pPart->GetTrack(1);
    // Velocities 101, 127 and 80; a note of 120 + 120 ticks over the first
    // bar line; a note of one tick; an unmarked note.
    CMidiNote* pA = AddNote(0, 120, 60);
    CMidiNote* pB = AddNote(120, 120, 62);
    CMidiNote* pTied = AddNote(360, 240, 64);
    CMidiNote* pShort = AddNote(960, 1, 65);
    CMidiNote* pOther = AddNote(1200, 120, 67);
    pA->SetOnVelocities(101, 101, true);
    pB->SetOnVelocities(127, 127, true);
    pOther->SetOnVelocities(101, 101, true);
    ASSERT_NE(pTied->GetTieNext(), nullptr);
    pA->SetMarked();
    pB->SetMarked();
    pTied->GetTieNext()->SetMarked(); // a chain is marked by any of its pieces
    pShort->SetMarked();
    const std::string before = MidiModelState(pMidi);

    // Both at 100 percent: nothing to undo.
    const int nSteps = History().GetUndoCount();
    T()->Begin(IDS_UNDO_SCALE_NOTES);
    EXPECT_TRUE(ScaleTrackNotes(T(), pTrack, 1.0, 1.0));
    T()->End();
    EXPECT_EQ(History().GetUndoCount(), nSteps);

    T()->Begin(IDS_UNDO_SCALE_NOTES);
    EXPECT_TRUE(ScaleTrackNotes(T(), pTrack, 0.5, 0.1));
    T()->End();
    EXPECT_EQ(History().GetUndoCount(), nSteps + 1);
    EXPECT_EQ(LastLabel(), IDS_UNDO_SCALE_NOTES);
    EXPECT_EQ(NoteVelocity(pA), 51); // 50.5 rounds up
    EXPECT_EQ(pA->GetVelocity(), 51);
    EXPECT_EQ(NoteVelocity(pB), 64);
    EXPECT_EQ(pA->GetTotalDuration(MIDI_MODE_NOMINAL), 12);
    EXPECT_EQ(pTied->GetTotalDuration(MIDI_MODE_NOMINAL), 24);
    EXPECT_EQ(pTied->GetTieNext(), nullptr);
    EXPECT_EQ(pShort->GetTotalDuration(MIDI_MODE_NOMINAL), 1); // never below a tick
    EXPECT_EQ(NoteVelocity(pOther), 101);
    EXPECT_EQ(pOther->GetTotalDuration(MIDI_MODE_NOMINAL), 120);
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(MidiModelState(pMidi), before);

    // Half the length of the tied note leaves one piece of 120 ticks;
    // twice a velocity of 80 stops at 127. (Undo made the tied piece anew,
    // unmarked.)
    pTied->SetMarked();
    T()->Begin(IDS_UNDO_SCALE_NOTES);
    ScaleTrackNotes(T(), pTrack, 2.0, 0.5);
    T()->End();
    EXPECT_EQ(pTied->GetTotalDuration(MIDI_MODE_NOMINAL), 120);
    EXPECT_EQ(pTied->GetTieNext(), nullptr);
    EXPECT_EQ(NoteVelocity(pShort), 127);
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(MidiModelState(pMidi), before);

    // The automatic drum track is never scaled.
    pTrack->SetEditable(false);
    T()->Begin(IDS_UNDO_SCALE_NOTES);
    EXPECT_TRUE(ScalePartNotes(T(), m_pPart, 0.5, 0.5));
    T()->End();
    EXPECT_EQ(MidiModelState(pMidi), before);
}

// The file bytes of the model as written by performed times.
std::string MidiFileBytes(CMidi* pMidi)
{
    CMidiFileWriter writer(pMidi);
    EXPECT_TRUE(writer.Assemble(MIDI_MODE_PERFORMED));
    return std::string(reinterpret_cast<const char*>(writer.GetData()), size_t(writer.GetSize()));
}

TEST_F(MidiEditUndoTest, TimeSignatureKeyAndTempoOfAColumnAreOneStepThatUndoTakesBack)
{
    CMidi* pMidi = FourBars();
    AddNote(500, 100, 60);
    const std::string before = MidiModelState(pMidi);
    CMidiSystem* pSecond = m_pPart->GetSystem(1);
    ASSERT_EQ(pSecond->FindKeySignature(), nullptr);
    ASSERT_EQ(pMidi->GetTempoEventAt(pSecond->GetStart() + 1), nullptr);

    T()->Begin(IDS_UNDO_INSERT_MIDI_EVENT);
    pSecond->SetTimeSignatureUndoable(T(), 6, 8);
    pSecond->SetKeySignatureUndoable(T(), -3, 1);
    pSecond->SetTempoUndoable(T(), 600000);
    T()->End();
    EXPECT_EQ(History().GetUndoCount(), 1);
    // 6/8 from the second column on, with its time-signature event: the file
    // keeps the metre.
    EXPECT_EQ(pSecond->GetMetrum(), (MidiMetrum{6, 8, 120, 8}));
    EXPECT_EQ(m_pPart->GetSystem(3)->GetMetrum().numerator, 6);
    EXPECT_EQ(m_pPart->GetFirstSystem()->GetMetrum().numerator, 4);
    EXPECT_NE(MidiFileBytes(pMidi).find(std::string("\xFF\x58\x04\x06\x03", 5)), std::string::npos);
    // Three flats minor in the measure of every track.
    for (int t = 0; t < m_pPart->GetTrackCount(); ++t) {
        const CMidiMetaKeySignature* pKey = pSecond->GetMeasure(t)->FindKeySignature();
        ASSERT_NE(pKey, nullptr) << t;
        EXPECT_EQ(pKey->GetSharpsFlats(), -3);
        EXPECT_EQ(pKey->GetMode(), 1);
    }
    ASSERT_NE(pMidi->GetTempoEventAt(pSecond->GetStart() + 1), nullptr);
    EXPECT_EQ(pMidi->GetTempoEventAt(pSecond->GetStart() + 1)->GetBPM(), 100);
    const std::string changed = MidiModelState(pMidi);

    // The same values again add nothing; other ones change the events there.
    T()->Begin(IDS_UNDO_INSERT_MIDI_EVENT);
    pSecond->SetTimeSignatureUndoable(T(), 6, 8);
    pSecond->SetKeySignatureUndoable(T(), -3, 1);
    pSecond->SetTempoUndoable(T(), 600000);
    T()->End();
    EXPECT_EQ(History().GetUndoCount(), 1);
    T()->Begin(IDS_UNDO_INSERT_MIDI_EVENT);
    pSecond->SetKeySignatureUndoable(T(), 2, 0);
    pSecond->SetTempoUndoable(T(), 500000);
    T()->End();
    EXPECT_EQ(pSecond->FindKeySignature()->GetSharpsFlats(), 2);
    const auto& events = pSecond->GetMeasure(1)->GetEvents();
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const CMidiTrackEvent* p) { return dynamic_cast<const CMidiMetaKeySignature*>(p); }),
              1);
    EXPECT_EQ(pMidi->GetTempoEventAt(pSecond->GetStart() + 1)->GetBPM(), 120);

    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(MidiModelState(pMidi), changed);
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(MidiModelState(pMidi), before);
    ASSERT_TRUE(History().Redo());
    EXPECT_EQ(MidiModelState(pMidi), changed);
}

// The event editor's parameters of a column's time signature and tempo:
// each edit one labelled step on the event itself, which Undo takes back.
TEST_F(MidiEditUndoTest, TimeSignatureAndTempoParametersEditTheirEventsAsOneStepEach)
{
    CMidi* pMidi = FourBars();
    CMidiSystem* pSecond = m_pPart->GetSystem(1);
    T()->Begin(IDS_UNDO_INSERT_MIDI_EVENT);
    pSecond->SetTimeSignatureUndoable(T(), 3, 4);
    pSecond->SetTempoUndoable(T(), 600000);
    T()->End();
    auto* pTime = dynamic_cast<CMidiTimeSignature*>(
        pSecond->GetFirstMeasure()->FindNextEvent(nullptr, 0xFF, 0x58));
    CMidiTempo* pTempo = pMidi->GetTempoEventAt(pSecond->GetStart() + 1);
    ASSERT_NE(pTime, nullptr);
    ASSERT_NE(pTempo, nullptr);
    const std::string before = MidiModelState(pMidi);

    // Kind, value typed, the metrum it gives: numerator, denominator,
    // MIDI clocks, 32nds.
    struct Edit {
        int nKind;
        int nValue;
        MidiMetrum metrum;
    };
    for (const Edit& e : {Edit{5, 5, {5, 4, 120, 8}}, Edit{5, 40, {32, 4, 120, 8}}, Edit{6, 8, {3, 8, 120, 8}},
                          Edit{7, 24, {3, 4, 24, 8}}, Edit{8, 300, {3, 4, 120, 255}}}) {
        SCOPED_TRACE(e.nKind);
        std::unique_ptr<CMidiParam> pParam(pTime->CreateParam(e.nKind));
        auto* pNumber = dynamic_cast<CMidiNumericParam*>(pParam.get());
        ASSERT_NE(pNumber, nullptr);
        // The fraction is edited through its lists.
        if (e.nKind == 5)
            EXPECT_NE(dynamic_cast<CMidiMetrumNumerator*>(pNumber), nullptr);
        if (e.nKind == 6)
            EXPECT_NE(dynamic_cast<CMidiMetrumDenominator*>(pNumber), nullptr);
        pNumber->SetIntValue(e.nValue); // held to 1-32, 1-64 and 0-255
        ASSERT_TRUE(pTime->SetParam(T(), pParam.get()));
        EXPECT_EQ(LastLabel(), IDS_UNDO_CHANGE_TIME_SIGNATURE);
        EXPECT_EQ(pSecond->GetMetrum(), e.metrum);
        EXPECT_EQ(m_pPart->GetSystem(3)->GetMetrum(), e.metrum); // the columns after follow
        ASSERT_TRUE(History().Undo());
        EXPECT_EQ(MidiModelState(pMidi), before);
    }

    // Tempo, kind 5: quarters a minute; a rate below 1 is refused.
    std::unique_ptr<CMidiParam> pRate(pTempo->CreateParam(5));
    auto* pNumber = dynamic_cast<CMidiNumericParam*>(pRate.get());
    ASSERT_NE(pNumber, nullptr);
    EXPECT_EQ(pNumber->GetIntValue(), 100);
    pNumber->SetIntValue(75);
    ASSERT_TRUE(pTempo->SetParam(T(), pRate.get()));
    EXPECT_EQ(LastLabel(), IDS_UNDO_TEMPO_PROPERTIES);
    EXPECT_EQ(pTempo->GetMicrosecondsPerQuarter(), 800000);
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(MidiModelState(pMidi), before);
    const int nSteps = History().GetUndoCount();
    CMidiNumericParam zero(0, pTempo, 5);
    EXPECT_FALSE(pTempo->SetParam(T(), &zero));
    EXPECT_EQ(History().GetUndoCount(), nSteps);
    EXPECT_EQ(MidiModelState(pMidi), before);
}

// A file's own controller event is edited from the event editor: the value
// (for controllers 0-31 its coarse and fine parts, each keeping the other)
// as one step "Change controller value" that Undo and Redo take back and
// give again exactly; the same value again makes no step.
TEST_F(MidiEditUndoTest, AFilesControllerValueIsEditedAsOneStep)
{
    CMidi* pMidi = FourBars();
    auto addControl = [&](int nTick, int nController, int nValue) {
        auto* pEvent = new CMidiControlEvent(int(T()->NewObjectId()));
        pEvent->SetController(nController);
        pEvent->SetControlValue(nValue);
        pEvent->SetInstrument(m_pInstrument);
        m_pPart->GetTrack(1)->MoveEventTo(pEvent, nTick, false);
        return pEvent;
    };
    CMidiControlEvent* pVolume = addControl(480, 7, 100 << 7 | 5);
    CMidiControlEvent* pReverb = addControl(960, 91, 40);
    const std::string before = MidiModelState(pMidi);

    struct Edit {
        CMidiControlEvent* pEvent;
        int nKind;
        int nShown;
        int nTyped;
        int nStored;
    };
    for (const Edit& e : {Edit{pVolume, 5, 100, 64, 64 << 7 | 5}, Edit{pVolume, 6, 5, 9, 100 << 7 | 9},
                          Edit{pReverb, 5, 40, 300, 127}}) {
        SCOPED_TRACE(e.pEvent->GetController() * 10 + e.nKind);
        const int nSteps = History().GetUndoCount();
        std::unique_ptr<CMidiParam> pParam(e.pEvent->CreateParam(e.nKind));
        auto* pNumber = dynamic_cast<CMidiNumericParam*>(pParam.get());
        ASSERT_NE(pNumber, nullptr);
        EXPECT_EQ(pNumber->GetIntValue(), e.nShown);
        pNumber->SetIntValue(e.nTyped); // held to 0-127
        ASSERT_TRUE(e.pEvent->SetParam(T(), pParam.get()));
        EXPECT_EQ(History().GetUndoCount(), nSteps + 1);
        EXPECT_EQ(LastLabel(), IDS_UNDO_CHANGE_CONTROLLER); // "Change controller value"
        EXPECT_EQ(e.pEvent->GetControlValue(), e.nStored);
        EXPECT_EQ(e.pEvent->GetInstrument(), m_pInstrument);
        ASSERT_NO_FATAL_FAILURE(ExpectUndoAndRedoOfTheEdit(pMidi, before));
    }
    // The fine part belongs to controllers 0-31 only; the value it has
    // already makes no step.
    EXPECT_EQ(std::unique_ptr<CMidiParam>(pReverb->CreateParam(6)), nullptr);
    const int nSteps = History().GetUndoCount();
    CMidiNumericParam same(40, pReverb, 5);
    EXPECT_TRUE(pReverb->SetParam(T(), &same));
    EXPECT_EQ(History().GetUndoCount(), nSteps);
}

// A MIDI file's meta events are edited through their parameters: raw data
// as hexadecimal pairs, a sequence number, each field of an SMPTE offset
// (held to its range) and a marker's text, each as one step that Undo and
// Redo take back and give again; an unchanged text makes no step.
TEST_F(MidiEditUndoTest, MetaEventValuesAreEditedAsOneStepEach)
{
    CMidi* pMidi = FourBars();
    auto place = [&](auto* pEvent, int nTick) {
        m_pPart->GetTrack(1)->MoveEventTo(pEvent, nTick, false);
        return pEvent;
    };
    auto* pData = place(new CMidiMetaData(int(T()->NewObjectId()), 0x7F), 0);
    pData->SetData({0x43, 0x7B, 0x01});
    auto* pNumber = place(new CMidiMetaNumber(int(T()->NewObjectId()), 0, 0x00), 0);
    pNumber->SetValue(5);
    auto* pSmpte = place(new CMidiMetaSMPTE(int(T()->NewObjectId())), 0);
    pSmpte->SetOffset({1, 2, 3, 4, 5});
    auto* pMarker = place(new CMidiMetaText(int(T()->NewObjectId()), 0x06), 480);
    pMarker->SetText("Intro");
    EXPECT_STREQ(pData->GetParamText(5, MIDI_MODE_PERFORMED).GetString(), "43 7B 01 ");
    EXPECT_STREQ(pSmpte->GetParamName(6).GetString(), "Min.");
    EXPECT_STREQ(pSmpte->GetParamText(8, MIDI_MODE_PERFORMED).GetString(), "4");
    EXPECT_STREQ(pMarker->GetParamText(5, MIDI_MODE_PERFORMED).GetString(), "Intro");
    const std::string before = MidiModelState(pMidi);

    struct Edit {
        CMidiMetaEvent* pEvent;
        int nKind;
        const char* pszTyped;
        std::vector<BYTE> stored;
        int nLabel;
    };
    for (const Edit& e : {Edit {pData, 5, "01 02", {0x01, 0x02}, IDS_UNDO_CHANGE_MIDI_EVENT},
                          Edit {pNumber, 5, "300", {0x01, 0x2C}, IDS_UNDO_CHANGE_MIDI_EVENT},
                          Edit {pSmpte, 6, "61", {1, 59, 3, 4, 5}, IDS_UNDO_CHANGE_SMPTE_OFFSET},
                          Edit {pSmpte, 9, "42", {1, 2, 3, 4, 42}, IDS_UNDO_CHANGE_SMPTE_OFFSET},
                          Edit {pMarker, 5, "Verse", {'V', 'e', 'r', 's', 'e'}, IDS_UNDO_CHANGE_TEXT}}) {
        SCOPED_TRACE(e.pszTyped);
        const int nSteps = History().GetUndoCount();
        std::unique_ptr<CMidiParam> pParam(e.pEvent->CreateParam(e.nKind));
        ASSERT_NE(pParam, nullptr);
        ASSERT_TRUE(pParam->SetText(e.pszTyped));
        ASSERT_TRUE(e.pEvent->SetParam(T(), pParam.get()));
        EXPECT_EQ(History().GetUndoCount(), nSteps + 1);
        EXPECT_EQ(LastLabel(), e.nLabel);
        EXPECT_EQ(e.pEvent->GetData(), e.stored);
        ASSERT_NO_FATAL_FAILURE(ExpectUndoAndRedoOfTheEdit(pMidi, before));
    }
    const int nSteps = History().GetUndoCount();
    CMidiStringParam same(CString("Intro"), pMarker, 5);
    EXPECT_FALSE(pMarker->SetParam(T(), &same));
    CMidiNumericParam number(3, pMarker, 5);
    EXPECT_FALSE(pMarker->SetParam(T(), &number));
    EXPECT_EQ(History().GetUndoCount(), nSteps);
}

// A MIDI file's pitch bend, channel pressure and key pressure (its key and
// its pressure) are edited through their parameters, each typed value held
// to its range, each edit one step that Undo and Redo take back and give
// again; the value the event has makes no step.
TEST_F(MidiEditUndoTest, BendAndPressureValuesAreEditedAsOneStepEach)
{
    CMidi* pMidi = FourBars();
    auto place = [&](auto* pEvent, int nTick) {
        pEvent->SetInstrument(m_pInstrument);
        m_pPart->GetTrack(1)->MoveEventTo(pEvent, nTick, false);
        return pEvent;
    };
    CMidiPitchBend* pBend = place(new CMidiPitchBend(int(T()->NewObjectId())), 480);
    pBend->SetBendValue(-100);
    CMidiChannelPressure* pPressure = place(new CMidiChannelPressure(int(T()->NewObjectId())), 600);
    pPressure->SetPressure(90);
    CMidiKeyPressure* pKey = place(new CMidiKeyPressure(int(T()->NewObjectId())), 720);
    pKey->SetKey(60);
    pKey->SetPressure(30);
    const auto valueOf = [](const CMidiEvent* pEvent, int nKind) {
        if (const auto* p = dynamic_cast<const CMidiPitchBend*>(pEvent))
            return p->GetBendValue();
        if (const auto* p = dynamic_cast<const CMidiKeyPressure*>(pEvent); p != nullptr && nKind == 4)
            return p->GetKey();
        return static_cast<const CMidiChannelPressure*>(pEvent)->GetPressure();
    };
    const std::string before = MidiModelState(pMidi);

    struct Edit {
        CMidiEvent* pEvent;
        int nKind;
        int nShown;
        int nTyped;
        int nStored;
        int nLabel;
    };
    for (const Edit& e : {Edit {pBend, 5, -100, 9000, 8191, IDS_UNDO_CHANGE_PITCH_BEND},
                          Edit {pBend, 5, -100, -8192, -8192, IDS_UNDO_CHANGE_PITCH_BEND},
                          Edit {pPressure, 5, 90, 12, 12, IDS_UNDO_CHANGE_CHANNEL_PRESSURE},
                          Edit {pKey, 4, 60, 64, 64, IDS_UNDO_CHANGE_KEY_PRESSURE},
                          Edit {pKey, 5, 30, 200, 127, IDS_UNDO_CHANGE_CHANNEL_PRESSURE}}) {
        SCOPED_TRACE(e.pEvent->GetStoredStatus() * 10 + e.nKind);
        const int nSteps = History().GetUndoCount();
        std::unique_ptr<CMidiParam> pParam(e.pEvent->CreateParam(e.nKind));
        auto* pNumber = dynamic_cast<CMidiNumericParam*>(pParam.get());
        ASSERT_NE(pNumber, nullptr);
        EXPECT_EQ(pNumber->GetIntValue(), e.nShown);
        pNumber->SetIntValue(e.nTyped);
        ASSERT_TRUE(e.pEvent->SetParam(T(), pParam.get()));
        EXPECT_EQ(History().GetUndoCount(), nSteps + 1);
        EXPECT_EQ(LastLabel(), e.nLabel);
        EXPECT_EQ(valueOf(e.pEvent, e.nKind), e.nStored);
        EXPECT_EQ(e.pEvent->GetInstrument(), m_pInstrument);
        ASSERT_NO_FATAL_FAILURE(ExpectUndoAndRedoOfTheEdit(pMidi, before));
    }
    const int nSteps = History().GetUndoCount();
    CMidiNumericParam same(90, pPressure, 5);
    EXPECT_TRUE(pPressure->SetParam(T(), &same));
    EXPECT_EQ(History().GetUndoCount(), nSteps);
    CMidiStringParam text(CString("12"), pPressure, 5);
    EXPECT_FALSE(pPressure->SetParam(T(), &text));
    EXPECT_EQ(History().GetUndoCount(), nSteps);

    // Deleted, as a step of its own, and brought back by Undo: the same
    // pressure on the same instrument.
    const int nId = pPressure->GetId();
    pPressure->Delete(T());
    EXPECT_EQ(LastLabel(), IDS_UNDO_DELETE_MIDI_EVENT);
    EXPECT_EQ(m_pPart->GetTrack(1)->GetMeasure(1)->FindEventById(nId), nullptr);
    ASSERT_TRUE(History().Undo());
    auto* pBack = dynamic_cast<CMidiChannelPressure*>(m_pPart->GetTrack(1)->GetMeasure(1)->FindEventById(nId));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetPressure(), 90);
    EXPECT_EQ(pBack->GetInstrument(), m_pInstrument);
    EXPECT_EQ(MidiModelState(pMidi), before);
}

// A key signature's key and mode from the event editor: each one step on
// the event, shown through the parameters' own texts.
TEST_F(MidiEditUndoTest, KeySignatureParametersEditTheEventAsOneStepEach)
{
    CMidi* pMidi = FourBars();
    CMidiSystem* pSecond = m_pPart->GetSystem(1);
    T()->Begin(IDS_UNDO_INSERT_MIDI_EVENT);
    pSecond->SetKeySignatureUndoable(T(), -3, 1);
    T()->End();
    CMidiMetaKeySignature* pKey = pSecond->GetMeasure(1)->FindKeySignature();
    ASSERT_NE(pKey, nullptr);
    EXPECT_EQ(std::string(pKey->GetParamText(5, 0)), "3 b");
    EXPECT_EQ(std::string(pKey->GetParamText(6, 0)), std::string(CMidiTonalityParam::FormatMode(1)));
    EXPECT_NE(std::unique_ptr<CMidiParam>(pKey->CreateParam(2)), nullptr); // a file's key may move
    const std::string before = MidiModelState(pMidi);

    // Kind, value set, key and mode it gives (the key held to seven).
    struct Edit {
        int nKind;
        int nValue;
        int nSharpsFlats;
        int nMode;
    };
    for (const Edit& e : {Edit{5, 2, 2, 1}, Edit{5, -9, -7, 1}, Edit{6, 0, -3, 0}}) {
        SCOPED_TRACE(testing::Message() << e.nKind << " " << e.nValue);
        std::unique_ptr<CMidiParam> pParam(pKey->CreateParam(e.nKind));
        auto* pNumber = dynamic_cast<CMidiNumericBoundParam*>(pParam.get());
        ASSERT_NE(pNumber, nullptr);
        EXPECT_EQ(e.nKind == 5, dynamic_cast<CMidiKeySignatureParam*>(pNumber) != nullptr);
        EXPECT_EQ(e.nKind == 6, dynamic_cast<CMidiTonalityParam*>(pNumber) != nullptr);
        EXPECT_EQ(pNumber->GetIntValue(), e.nKind == 5 ? -3 : 1);
        pNumber->SetIntValue(e.nValue);
        const int nSteps = History().GetUndoCount();
        ASSERT_TRUE(pKey->SetParam(T(), pParam.get()));
        EXPECT_EQ(History().GetUndoCount(), nSteps + 1);
        EXPECT_EQ(LastLabel(), IDS_UNDO_CHANGE_KEY_SIGNATURE);
        EXPECT_EQ(pKey->GetSharpsFlats(), e.nSharpsFlats);
        EXPECT_EQ(pKey->GetMode(), e.nMode);
        // Only this track's event changes.
        EXPECT_EQ(pSecond->GetMeasure(0)->FindKeySignature()->GetSharpsFlats(), -3);
        ASSERT_TRUE(History().Undo());
        EXPECT_EQ(MidiModelState(pMidi), before);
    }

    // A parameter that is no number sets nothing.
    const int nSteps = History().GetUndoCount();
    CMidiStringParam text(CString("2 #"), pKey, 5);
    EXPECT_FALSE(pKey->SetParam(T(), &text));
    EXPECT_FALSE(pKey->SetParam(T(), nullptr));
    EXPECT_EQ(History().GetUndoCount(), nSteps);
    EXPECT_EQ(MidiModelState(pMidi), before);
}

TEST_F(MidiEditUndoTest, AnotherDivisionKeepsEveryEventAtItsTickAndUndoGivesTheBarsBack)
{
    CMidi* pMidi = FourBars();
    // Bar 3 of 4/4 at 120 ticks a quarter, and a note tied over bars 3 and 4.
    CMidiNote* pNote = AddNote(960, 120, 64);
    CMidiNote* pTied = AddNote(1400, 200, 67);
    const int nNoteId = pNote->GetId();
    const std::string before = MidiModelState(pMidi);

    T()->Begin(IDS_UNDO_INSERT_MIDI_EVENT);
    pMidi->ChangeDivision(T(), 60);
    T()->End();
    EXPECT_EQ(pMidi->GetDivision(), 60);
    // Bars of 240 ticks: tick 960 opens bar 5, which the part was given.
    ASSERT_GE(m_pPart->GetSystemCount(), 7);
    EXPECT_EQ(pNote->GetTime(), 960);
    EXPECT_EQ(pNote->GetMeasure()->GetSystem()->GetIndex(), 4);
    EXPECT_EQ(pNote->GetTotalDuration(MIDI_MODE_PERFORMED), 120);
    EXPECT_EQ(pTied->GetTime(), 1400);
    EXPECT_EQ(pTied->GetTotalDuration(MIDI_MODE_PERFORMED), 200);
    EXPECT_GE(m_pPart->GetEndTime(), 1600);

    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(pMidi->GetDivision(), 120);
    EXPECT_EQ(MidiModelState(pMidi), before);
    ASSERT_NE(m_pPart->GetSystem(2)->GetMeasure(1)->FindEventById(nNoteId), nullptr);

    // Nothing for the same division or one below a tick.
    T()->Begin(IDS_UNDO_INSERT_MIDI_EVENT);
    pMidi->ChangeDivision(T(), 120);
    pMidi->ChangeDivision(T(), 0);
    pMidi->ChangeDivision(T(), -5);
    T()->End();
    EXPECT_EQ(History().GetUndoCount(), 0);
}

// Tempo, time and key signatures inserted, copied and deleted in a model
// standing alone: one step each, which Undo takes back whole (a deleted
// event comes back with its values) and Redo gives again.
TEST_F(MidiEditUndoTest, TempoTimeAndKeyEventsAreInsertedCopiedAndDeletedAsOneStepEach)
{
    CMidi* pMidi = FourBars();
    CMidiSystem* pSecond = m_pPart->GetSystem(1);
    CMidiMeasure* pStaffMeasure = pSecond->GetMeasure(1);
    std::vector<std::string> states{MidiModelState(pMidi)};

    // A tempo handed to the staff track's measure goes to the column's
    // first measure, at the offset given.
    CMidiTempo* pTempo = T()->InsertMidiTempo(pStaffMeasure, 120, 750000);
    ASSERT_NE(pTempo, nullptr);
    EXPECT_EQ(LastLabel(), IDS_UNDO_INSERT_MIDI_EVENT);
    EXPECT_EQ(pTempo->GetMeasure(), pSecond->GetFirstMeasure());
    EXPECT_EQ(pTempo->GetTime(), pSecond->GetStart() + 120);
    EXPECT_EQ(pTempo->GetBPM(), 80);
    EXPECT_NE(MidiFileBytes(pMidi).find(std::string("\xFF\x51\x03\x0B\x71\xB0", 6)), std::string::npos);
    states.push_back(MidiModelState(pMidi));

    // A time signature stands at its column's start whatever the offset;
    // the columns after follow its metrum, and a column keeps one.
    CMidiTimeSignature* pTime = T()->InsertMidiTimeSignature(pStaffMeasure, 960, MidiMetrum{3, 4, 24, 8});
    ASSERT_NE(pTime, nullptr);
    EXPECT_EQ(pTime->GetMeasure(), pSecond->GetFirstMeasure());
    EXPECT_EQ(pTime->GetTimeOffset(), 0);
    EXPECT_EQ(pSecond->GetMetrum(), (MidiMetrum{3, 4, 24, 8}));
    EXPECT_EQ(m_pPart->GetSystem(3)->GetMetrum(), (MidiMetrum{3, 4, 24, 8}));
    states.push_back(MidiModelState(pMidi));
    EXPECT_EQ(T()->InsertMidiTimeSignature(pStaffMeasure, 0, MidiMetrum{5, 8, 24, 8}), pTime);
    EXPECT_EQ(pSecond->GetMetrum(), (MidiMetrum{5, 8, 24, 8}));
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(MidiModelState(pMidi), states.back());

    // A key where it is asked for, held to seven flats and minor.
    CMidiMetaKeySignature* pKey = T()->InsertMidiKeySignature(pStaffMeasure, 60, -9, 3);
    ASSERT_NE(pKey, nullptr);
    EXPECT_EQ(pKey->GetMeasure(), pStaffMeasure);
    EXPECT_EQ(pKey->GetTimeOffset(), 60);
    EXPECT_EQ(pKey->GetSharpsFlats(), -7);
    EXPECT_EQ(pKey->GetMode(), 1);
    states.push_back(MidiModelState(pMidi));

    // Copies into the first column carry the values: its metrum becomes
    // the copied one.
    CMidiMeasure* pFirstStaff = m_pPart->GetFirstSystem()->GetMeasure(1);
    auto* pTempoCopy = dynamic_cast<CMidiTempo*>(pTempo->InsertCopy(T(), pFirstStaff, 240));
    ASSERT_NE(pTempoCopy, nullptr);
    EXPECT_EQ(pTempoCopy->GetTime(), 240);
    EXPECT_EQ(pTempoCopy->GetMicrosecondsPerQuarter(), 750000);
    auto* pKeyCopy = dynamic_cast<CMidiMetaKeySignature*>(pKey->InsertCopy(T(), pFirstStaff, 0));
    ASSERT_NE(pKeyCopy, nullptr);
    EXPECT_EQ(pKeyCopy->GetSharpsFlats(), -7);
    EXPECT_EQ(pKeyCopy->GetMode(), 1);
    ASSERT_NE(pTime->InsertCopy(T(), pFirstStaff, 0), nullptr);
    EXPECT_EQ(m_pPart->GetFirstSystem()->GetMetrum(), (MidiMetrum{3, 4, 24, 8}));
    EXPECT_EQ(LastLabel(), IDS_UNDO_INSERT_MIDI_EVENT);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(History().Undo());
    EXPECT_EQ(MidiModelState(pMidi), states.back());

    // Deleted, each comes back on Undo with its tempo, key and mode; the
    // metrum is the column's and stays.
    for (CMidiTrackEvent* pEvent : std::vector<CMidiTrackEvent*>{pKey, pTime, pTempo}) {
        const std::string present = MidiModelState(pMidi);
        const int nId = pEvent->GetId();
        CMidiMeasure* pMeasure = pEvent->GetMeasure();
        pEvent->Delete(T());
        EXPECT_EQ(LastLabel(), IDS_UNDO_DELETE_MIDI_EVENT);
        EXPECT_EQ(pMeasure->FindEventById(nId), nullptr);
        EXPECT_EQ(pSecond->GetMetrum(), (MidiMetrum{3, 4, 24, 8}));
        ASSERT_TRUE(History().Undo());
        EXPECT_EQ(MidiModelState(pMidi), present);
        ASSERT_TRUE(History().Redo());
    }

    // The deletions and the three inserts undone: the model as it was.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(History().Undo());
    EXPECT_EQ(MidiModelState(pMidi), states.front());
}

// Snap to a grid of 30 ticks, lengths rounded up, of the marked notes only:
// starts go to the nearest grid point (a remainder of half a grid down), a
// tied note moves whole by its first piece whichever piece is marked, and a
// note rounded onto the bar line goes into the next bar. One step "Snap
// notes" that undo takes back and redo makes again; a grid of one tick
// moves nothing and makes no step; rounded down to nothing, a note goes.
TEST_F(MidiEditUndoTest, SnappingTheMarkedNotesIsOneStepThatUndoTakesBack)
{
    CMidi* pMidi = FourBars();
    CMidiTrack* pTrack = m_pPart->GetTrack(1);
    CMidiNote* pA = AddNote(44, 31, 60);
    CMidiNote* pHalf = AddNote(135, 30, 62);
    CMidiNote* pUnmarked = AddNote(46, 20, 64);
    CMidiNote* pTied = AddNote(400, 100, 65);
    CMidiNote* pLate = AddNote(470, 5, 67);
    ASSERT_NE(pTied->GetTieNext(), nullptr);
    for (CMidiNote* pNote : {pA, pHalf, pTied->GetTieNext(), pLate})
        pNote->SetMarked();
    const std::string before = MidiModelState(pMidi);
    const int nSteps = History().GetUndoCount();

    EXPECT_FALSE(SnapMarkedMidiNotes({pTrack}, 1, CMidiQuantizer::Lengthen));
    EXPECT_EQ(History().GetUndoCount(), nSteps);
    EXPECT_EQ(MidiModelState(pMidi), before);

    ASSERT_TRUE(SnapMarkedMidiNotes({pTrack}, 30, CMidiQuantizer::Lengthen));
    EXPECT_EQ(History().GetUndoCount(), nSteps + 1);
    EXPECT_EQ(LastLabel(), IDS_UNDO_SNAP_NOTES);
    std::vector<std::tuple<int, int, int>> notes;
    for (const CMidiNote* pNote : TrackNoteHeads(pTrack))
        notes.emplace_back(pNote->GetNominalTime(), pNote->GetTotalDuration(MIDI_MODE_NOMINAL), pNote->GetPitch());
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(notes, (std::vector<std::tuple<int, int, int>>{
                         {30, 60, 60}, {46, 20, 64}, {120, 30, 62}, {390, 120, 65}, {480, 30, 67}}));
    ASSERT_NE(pTied->GetTieNext(), nullptr);
    EXPECT_EQ(pTied->GetTieNext()->GetNominalDuration(), 30);
    EXPECT_EQ(pLate->GetMeasure(), pTrack->GetFirstMeasure()->GetNext());
    const std::string snapped = MidiModelState(pMidi);

    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(MidiModelState(pMidi), before);
    ASSERT_TRUE(History().Redo());
    EXPECT_EQ(MidiModelState(pMidi), snapped);
    ASSERT_TRUE(History().Undo());

    // Lengths rounded down: a note shorter than the grid is deleted.
    pMidi->ClearMarkedAll(true);
    pUnmarked->SetMarked();
    const int nId = pUnmarked->GetId();
    ASSERT_TRUE(SnapMarkedMidiNotes({pTrack}, 30, CMidiQuantizer::Shorten));
    EXPECT_EQ(pTrack->GetFirstMeasure()->FindEventById(nId), nullptr);
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(MidiModelState(pMidi), before);
}

// The ids, channels and programs of the list's instruments, in id order.
std::string InstrumentListText(const CMidi* pMidi)
{
    std::vector<const CMidiInstrument*> instruments(pMidi->GetInstrumentList()->GetInstruments().begin(),
                                                    pMidi->GetInstrumentList()->GetInstruments().end());
    std::sort(instruments.begin(), instruments.end(),
              [](const CMidiInstrument* a, const CMidiInstrument* b) { return a->GetId() < b->GetId(); });
    std::ostringstream text;
    for (const CMidiInstrument* pInstrument : instruments)
        text << pInstrument->GetId() << ": " << InstrumentText(pInstrument) << " uses "
             << pInstrument->GetEventCount() << "\n";
    return text.str();
}

// The event editor's channel column of a file's note: the channel picked
// is one step "Change midi channel"; a channel no instrument plays on gets
// a locked instrument of its own in that step, which undo takes away again,
// and the file written after undo is the file read.
TEST_F(MidiEditUndoTest, AnEventsChannelIsChangedAsOneStepThatUndoTakesBack)
{
    CMidi* pMidi = ReadSuiteFile();
    CMidiTrack* pTrack = pMidi->GetPart(0)->GetTrack(1);
    ASSERT_NE(pTrack, nullptr);
    const std::vector<CMidiNote*> notes = TrackNoteHeads(pTrack);
    ASSERT_GE(notes.size(), 2u);
    CMidiInstrument* pOld = notes[0]->GetInstrument();
    ASSERT_NE(pOld, nullptr);
    const int nOldChannel = pOld->GetChannel();
    ASSERT_NE(nOldChannel, 9);
    const std::string before = MidiModelState(pMidi) + InstrumentListText(pMidi);
    const size_t nInstruments = pMidi->GetInstrumentList()->GetInstruments().size();

    // The column lists the 16 channels and shows the note's.
    std::unique_ptr<CMidiParam> pParam(notes[0]->CreateParam(1));
    auto* pChannel = dynamic_cast<CMidiChannelParam*>(pParam.get());
    ASSERT_NE(pChannel, nullptr);
    pChannel->Reload();
    EXPECT_EQ(pChannel->GetIntValue(), nOldChannel);
    EXPECT_FALSE(pChannel->IsVoice());
    pChannel->SetIntValue(9);
    ASSERT_TRUE(pChannel->Apply(T()));
    EXPECT_EQ(LastLabel(), IDS_UNDO_CHANGE_MIDI_CHANNEL); // "Change midi channel"
    CMidiInstrument* pNew = notes[0]->GetInstrument();
    ASSERT_NE(pNew, pOld);
    EXPECT_EQ(notes[0]->GetChannel(), 9);
    EXPECT_TRUE(pNew->IsChannelLocked());
    EXPECT_EQ(pNew->GetProgram(), 0);
    EXPECT_EQ(pMidi->GetInstrumentList()->GetInstruments().size(), nInstruments + 1);
    EXPECT_EQ(notes[1]->GetInstrument(), pOld);

    // The second note goes to the same channel: the instrument is found.
    // 25 counts as channel 9 too (the value modulo 16).
    CMidiNumericParam second(25, notes[1], 1);
    ASSERT_TRUE(notes[1]->SetParam(T(), &second));
    EXPECT_EQ(notes[1]->GetInstrument(), pNew);
    EXPECT_EQ(pMidi->GetInstrumentList()->GetInstruments().size(), nInstruments + 1);
    // The channel the note is on already makes no step.
    const int nSteps = History().GetUndoCount();
    CMidiNumericParam same(9, notes[1], 1);
    EXPECT_TRUE(notes[1]->SetParam(T(), &same));
    EXPECT_EQ(History().GetUndoCount(), nSteps);

    // The file sends both notes on channel 10 now.
    const std::string edited = MidiModelState(pMidi) + InstrumentListText(pMidi);
    EXPECT_NE(edited.find('\x99'), std::string::npos);
    EXPECT_EQ(before.find('\x99'), std::string::npos);
    ASSERT_TRUE(History().Undo());
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(MidiModelState(pMidi) + InstrumentListText(pMidi), before);
    ASSERT_TRUE(History().Redo());
    ASSERT_TRUE(History().Redo());
    EXPECT_EQ(MidiModelState(pMidi) + InstrumentListText(pMidi), edited);
}

// What the recorder leaves when it finishes: instruments no event plays
// through go in one level of the step, the percussion instrument stays,
// and undo makes the removed ones again under their ids.
TEST_F(MidiEditUndoTest, UnusedInstrumentsAreDeletedButThePercussionInstrumentStays)
{
    CMidi* pMidi = ReadSuiteFile();
    CMidiInstrumentList* pList = pMidi->GetInstrumentList();
    CMidiInstrument* pUsed = TrackNoteHeads(pMidi->GetPart(0)->GetTrack(1)).at(0)->GetInstrument();
    ASSERT_NE(pUsed, nullptr);
    const int nPercussion = pList->GetPercussionInstrument()->GetId();
    T()->Begin(IDS_UNDO_INSERT_MIDI_EVENT);
    const int nSpare = T()->InsertInstrument(pMidi, 5, 0, 7, true, false)->GetId();
    const int nOther = T()->InsertInstrument(pMidi, 6, 0, 8, false, false)->GetId();
    T()->End();
    const std::string before = InstrumentListText(pMidi);

    T()->Begin(IDS_UNDO_CHANGE_MIDI_EVENT);
    pList->DeleteUnused(T());
    T()->End();
    EXPECT_EQ(pList->FindById(nSpare), nullptr);
    EXPECT_EQ(pList->FindById(nOther), nullptr);
    EXPECT_EQ(pList->FindById(pUsed->GetId()), pUsed);
    EXPECT_NE(pList->FindById(nPercussion), nullptr);
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(InstrumentListText(pMidi), before);
    // Nothing unused: no step.
    const int nSteps = History().GetUndoCount();
    ASSERT_TRUE(History().Undo());
    T()->Begin(IDS_UNDO_CHANGE_MIDI_EVENT);
    pList->DeleteUnused(T());
    T()->End();
    EXPECT_EQ(History().GetUndoCount(), nSteps - 1);
}
