// Undo atoms of a MIDI model without a score: an event moved in time across
// columns and back, instruments inserted, changed and deleted, each found
// again by its ids after undo and redo; events edited through their
// parameters as the event editor does.
#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSysExEvent.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Operations/OpMidi.h"
#include "Score/Operations/Transaction.h"
#include "Score/Operations/UndoHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace qv;

namespace {

// A stand-alone model of one part with a track and two 4/4 columns of 480
// ticks, its ids from the document's counter, and its instrument list.
class MidiOperationTest : public ::testing::Test {
protected:
    MidiOperationTest() : m_history(&m_document), m_transaction(&m_document, &m_history, m_document.GetIdCounter())
    {
        m_midi.Reset(&m_document);
        m_midi.SetOwnInstrumentList(&m_instruments);
        m_instruments.SetOwnerModel(&m_midi);
        CMidiPart* pPart = m_midi.InsertNewPart(0);
        m_pTrack = new CMidiTrack(m_midi.NewObjectId(), pPart, false);
        pPart->AppendTrack(m_pTrack);
        pPart->AppendSystem(true);
        pPart->AppendSystem(true);
    }
    ~MidiOperationTest() override { m_midi.RemoveAllParts(); }
    bool Step(CAtomOperation* pAtom)
    {
        m_transaction.Begin(IDS_UNDO_DELETE_MIDI_EVENT);
        const bool bApplied = m_transaction.Execute(pAtom);
        m_transaction.End();
        return bApplied;
    }
    CMidiInstrument* AddInstrument(int nProgram)
    {
        const int nId = int(m_transaction.NewObjectId());
        Step(new COpMidiInstrumentIns(&m_midi, nId, nProgram, 0, 3, false, false));
        return m_instruments.FindById(nId);
    }
    // A note at the track's start that plays through the instrument.
    CMidiNote* AddNote(CMidiInstrument* pInstrument)
    {
        auto* pNote = new CMidiNote(m_midi.NewObjectId(), 60, 80);
        EXPECT_TRUE(m_pTrack->MoveNoteTo(pNote, 0, 120));
        pNote->SetInstrument(pInstrument);
        return pNote;
    }

    CQuavermill4Doc m_document;
    CUndoHistory m_history;
    CTransaction m_transaction;
    CMidiInstrumentList m_instruments;
    CMidi m_midi;
    CMidiTrack* m_pTrack = nullptr;
};

TEST_F(MidiOperationTest, AnEventMovedToAnotherColumnIsFoundThereByUndoAndBackByRedo)
{
    auto* pNote = new CMidiNote(m_midi.NewObjectId(), 60, 80);
    ASSERT_TRUE(m_pTrack->MoveNoteTo(pNote, 100, 120));
    const int nId = pNote->GetId();
    CMidiMeasure* pFirst = m_pTrack->GetMeasure(0);
    CMidiMeasure* pSecond = m_pTrack->GetMeasure(1);

    // Inside its own measure it stays there.
    ASSERT_TRUE(Step(new COpMidiEventTimeChg(pNote, 200, 0)));
    EXPECT_EQ(pNote->GetMeasure(), pFirst);
    EXPECT_EQ(pNote->GetTimeOffset(), 200);
    ASSERT_TRUE(m_history.Undo());
    EXPECT_EQ(pNote->GetTimeOffset(), 100);

    // Into the second column, with its length, and back.
    ASSERT_TRUE(Step(new COpMidiEventTimeChg(pNote, 600, 0)));
    EXPECT_EQ(pNote->GetMeasure(), pSecond);
    EXPECT_EQ(pNote->GetTime(), 600);
    EXPECT_EQ(pNote->GetDuration(), 120);
    ASSERT_TRUE(m_history.Undo());
    EXPECT_EQ(pNote->GetMeasure(), pFirst);
    EXPECT_EQ(pNote->GetTime(), 100);
    EXPECT_EQ(pFirst->FindEventById(nId), pNote);
    ASSERT_TRUE(m_history.Redo());
    EXPECT_EQ(pSecond->FindEventById(nId), pNote);
    EXPECT_EQ(pNote->GetTime(), 600);
    ASSERT_TRUE(m_history.Undo());
    EXPECT_EQ(pFirst->FindEventById(nId), pNote);

    // A path that no longer leads to the event changes nothing.
    COpMidiEventTimeChg stale(pNote, 300, 0);
    pFirst->RemoveEvent(pNote, true);
    EXPECT_FALSE(stale.Apply());
}

TEST_F(MidiOperationTest, ANotesLengthAndVelocityChangeOverItsTiedPiecesAndBack)
{
    auto* pNote = new CMidiNote(m_midi.NewObjectId(), 60, 80);
    ASSERT_TRUE(m_pTrack->MoveNoteTo(pNote, 300, 100));
    ASSERT_EQ(pNote->GetTieNext(), nullptr);

    // Over the bar line: a piece is tied on in the next column.
    ASSERT_TRUE(Step(new COpMidiNoteDurationChg(pNote, 400)));
    ASSERT_NE(pNote->GetTieNext(), nullptr);
    EXPECT_EQ(pNote->GetNominalDuration(), 180);
    EXPECT_EQ(pNote->GetTieNext()->GetMeasure(), m_pTrack->GetMeasure(1));
    EXPECT_EQ(pNote->GetTotalDuration(MIDI_MODE_NOMINAL), 400);

    // The velocity goes to every piece of the chain.
    ASSERT_TRUE(Step(new COpMidiNoteVelocityChg(pNote, 120, 110)));
    EXPECT_EQ(pNote->GetVelocity(), 120);
    EXPECT_EQ(pNote->GetNominalVelocity(), 110);
    EXPECT_EQ(pNote->GetTieNext()->GetNominalVelocity(), 110);

    ASSERT_TRUE(m_history.Undo());
    EXPECT_EQ(pNote->GetVelocity(), 80);
    EXPECT_EQ(pNote->GetTieNext()->GetNominalVelocity(), 80);
    ASSERT_TRUE(m_history.Undo());
    EXPECT_EQ(pNote->GetTieNext(), nullptr);
    EXPECT_EQ(pNote->GetTotalDuration(MIDI_MODE_NOMINAL), 100);
    const auto& second = m_pTrack->GetMeasure(1)->GetEvents();
    EXPECT_TRUE(std::none_of(second.begin(), second.end(),
                             [](const CMidiTrackEvent* p) { return dynamic_cast<const CMidiNote*>(p) != nullptr; }));
    ASSERT_TRUE(m_history.Redo());
    EXPECT_EQ(pNote->GetTotalDuration(MIDI_MODE_NOMINAL), 400);
    ASSERT_TRUE(m_history.Redo());
    EXPECT_EQ(pNote->GetTieNext()->GetVelocity(), 120);
}

TEST_F(MidiOperationTest, InstrumentsComeBackWithTheirIdsAndAreNamedByIdAcrossTheirRemoval)
{
    CMidiInstrument* pInstrument = AddInstrument(40);
    ASSERT_NE(pInstrument, nullptr);
    const int nId = pInstrument->GetId();
    EXPECT_NE(nId, 0);
    EXPECT_EQ(pInstrument->GetChannel(), 3);
    ASSERT_TRUE(m_history.Undo());
    EXPECT_EQ(m_instruments.FindById(nId), nullptr);
    ASSERT_TRUE(m_history.Redo());
    ASSERT_NE(m_instruments.FindById(nId), nullptr);
    EXPECT_EQ(m_instruments.FindById(nId)->GetProgramByte(), 40);

    // A program change, then the deletion: undoing both re-makes the
    // instrument under its id, and the older step finds it by that id.
    ASSERT_TRUE(Step(new COpMidiInstrumentChg(&m_midi, m_instruments.FindById(nId), 5)));
    ASSERT_TRUE(Step(new COpMidiInstrumentDel(&m_midi, m_instruments.FindById(nId))));
    EXPECT_EQ(m_instruments.FindById(nId), nullptr);
    ASSERT_TRUE(m_history.Undo());
    ASSERT_NE(m_instruments.FindById(nId), nullptr);
    EXPECT_EQ(m_instruments.FindById(nId)->GetProgramByte(), 5);
    EXPECT_EQ(m_instruments.FindById(nId)->GetChannel(), 3);
    ASSERT_TRUE(m_history.Undo());
    EXPECT_EQ(m_instruments.FindById(nId)->GetProgramByte(), 40);

    // The same id twice is refused; an id nobody has changes nothing.
    EXPECT_FALSE(Step(new COpMidiInstrumentIns(&m_midi, nId, 1, 0, 4, false, false)));
    COpMidiInstrumentChg change(&m_midi, m_instruments.FindById(nId), 7);
    ASSERT_TRUE(Step(new COpMidiInstrumentDel(&m_midi, m_instruments.FindById(nId))));
    EXPECT_FALSE(change.Apply());
}

TEST_F(MidiOperationTest, AnInstrumentThatNotesPlayThroughIsNotDeleted)
{
    CMidiInstrument* pInstrument = AddInstrument(0);
    ASSERT_NE(pInstrument, nullptr);
    CMidiNote* pNote = AddNote(pInstrument);
    ASSERT_EQ(pInstrument->GetEventCount(), 1);
    EXPECT_FALSE(Step(new COpMidiInstrumentDel(&m_midi, pInstrument)));
    EXPECT_EQ(m_instruments.FindById(pInstrument->GetId()), pInstrument);
    EXPECT_EQ(pNote->GetInstrument(), pInstrument);
    pNote->SetInstrument(nullptr);
    EXPECT_TRUE(Step(new COpMidiInstrumentDel(&m_midi, pInstrument)));
}

// The atom alone, as a later step replays it: a channel nobody plays on gets
// an instrument the model makes, locked to it; undo gives back the note's
// own instrument.
TEST_F(MidiOperationTest, AChannelChangeToAnUnusedChannelMakesItsInstrument)
{
    CMidiInstrument* pOwn = AddInstrument(40);
    ASSERT_NE(pOwn, nullptr);
    CMidiNote* pNote = AddNote(pOwn);
    ASSERT_TRUE(Step(new COpMidiEventChanChg(pNote, 12)));
    CMidiInstrument* pMade = pNote->GetInstrument();
    ASSERT_NE(pMade, pOwn);
    EXPECT_EQ(pMade->GetChannel(), 12);
    EXPECT_TRUE(pMade->IsChannelLocked());
    EXPECT_EQ(pMade->GetProgram(), 0);
    EXPECT_EQ(m_instruments.FindById(pMade->GetId()), pMade);
    ASSERT_TRUE(m_history.Undo());
    EXPECT_EQ(pNote->GetInstrument(), pOwn);
    ASSERT_TRUE(m_history.Redo());
    EXPECT_EQ(pNote->GetInstrument(), pMade);
    pNote->SetInstrument(nullptr);
}

// The event editor's columns of a note: its length over the tie chain,
// its pitch named, its velocity; the length and the velocity are edited
// through their parameters, each as one step that undo takes back.
TEST_F(MidiOperationTest, ANotesLengthPitchAndVelocityAreEditedThroughItsParameters)
{
    auto* pNote = new CMidiNote(m_midi.NewObjectId(), 61, 80);
    ASSERT_TRUE(m_pTrack->MoveNoteTo(pNote, 120, 100));
    EXPECT_STREQ(pNote->GetParamText(4, 1).GetString(), "C#-5");
    EXPECT_STREQ(pNote->GetParamText(5, 1).GetString(), "80");
    std::unique_ptr<CMidiParam> pVelocity(pNote->CreateParam(5));
    std::unique_ptr<CMidiParam> pLength(pNote->CreateParam(3));
    ASSERT_NE(pVelocity, nullptr);
    ASSERT_NE(dynamic_cast<CMidiDurationParam*>(pLength.get()), nullptr);

    // Above 127 a velocity is held there; a length runs over the bar line.
    ASSERT_TRUE(pVelocity->SetText("200"));
    ASSERT_TRUE(pVelocity->Apply(&m_transaction));
    static_cast<CMidiNumericParam*>(pLength.get())->SetIntValue(400);
    ASSERT_TRUE(pLength->Apply(&m_transaction));
    EXPECT_EQ(pNote->GetNominalVelocity(), 127);
    EXPECT_EQ(pNote->GetVelocity(), 127);
    EXPECT_EQ(pNote->GetTotalDuration(MIDI_MODE_NOMINAL), 400);
    ASSERT_NE(pNote->GetTieNext(), nullptr);
    EXPECT_EQ(pNote->GetParamText(3, 1), pLength->GetText());
    // The pitch goes to every piece of the tie chain.
    std::unique_ptr<CMidiParam> pPitch(pNote->CreateParam(4));
    ASSERT_NE(dynamic_cast<CMidiPitchParam*>(pPitch.get()), nullptr);
    static_cast<CMidiNumericParam*>(pPitch.get())->SetIntValue(64);
    ASSERT_TRUE(pPitch->Apply(&m_transaction));
    EXPECT_STREQ(pNote->GetParamText(4, 1).GetString(), "E-5");
    EXPECT_EQ(pNote->GetTieNext()->GetPitch(), 64);
    EXPECT_EQ(m_history.GetUndoCount(), 3);
    ASSERT_TRUE(m_history.Undo());
    EXPECT_EQ(pNote->GetPitch(), 61);
    EXPECT_EQ(pNote->GetTieNext()->GetPitch(), 61);
    ASSERT_TRUE(m_history.Undo());
    EXPECT_EQ(pNote->GetTotalDuration(MIDI_MODE_NOMINAL), 100);
    ASSERT_TRUE(m_history.Undo());
    EXPECT_EQ(pNote->GetNominalVelocity(), 80);
    CMidiStringParam text("7", pNote, 5);
    EXPECT_FALSE(pNote->SetParam(&m_transaction, &text));
    EXPECT_EQ(m_history.GetUndoCount(), 0);
}

TEST_F(MidiOperationTest, SystemDataEditedThroughItsParameterIsOneUndoableStep)
{
    auto* pPosition = new CMidiSysCommon(m_midi.NewObjectId(), 0xF2);
    pPosition->SetBytes({0x10, 0x20});
    ASSERT_TRUE(m_pTrack->MoveEventTo(pPosition, 100, false));
    std::unique_ptr<CMidiParam> pParam(pPosition->CreateParam(5));
    ASSERT_NE(dynamic_cast<CMidiHexDataParam*>(pParam.get()), nullptr);
    EXPECT_STREQ(pParam->GetText().GetString(), "10 20 ");
    EXPECT_STREQ(pPosition->GetParamText(5, 1).GetString(), "10 20 ");

    // The escape keeps its type whatever the data.
    ASSERT_TRUE(pParam->SetText("F3 05"));
    m_transaction.Begin(IDS_UNDO_DELETE_MIDI_EVENT);
    EXPECT_TRUE(pParam->Apply(&m_transaction));
    m_transaction.End();
    EXPECT_EQ(pPosition->GetType(), 0xF2);
    EXPECT_EQ(pPosition->GetBytes(), (std::vector<BYTE>{0xF3, 0x05}));
    EXPECT_FALSE(pParam->IsModified()) << "reloaded after applying";
    ASSERT_TRUE(m_history.Undo());
    EXPECT_EQ(pPosition->GetBytes(), (std::vector<BYTE>{0x10, 0x20}));
    ASSERT_TRUE(m_history.Redo());
    EXPECT_EQ(pPosition->GetBytes(), (std::vector<BYTE>{0xF3, 0x05}));

    // A parameter of another class for the data, or an unchanged one,
    // changes and records nothing.
    ASSERT_TRUE(m_history.Undo());
    CMidiNumericParam wrong(7, pPosition, 5);
    EXPECT_FALSE(pPosition->SetParam(&m_transaction, &wrong));
    EXPECT_TRUE(m_history.CanRedo()) << "no step was recorded";
    EXPECT_EQ(pPosition->GetBytes(), (std::vector<BYTE>{0x10, 0x20}));
    std::unique_ptr<CMidiParam> pUnchanged(pPosition->CreateParam(5));
    EXPECT_FALSE(pUnchanged->Apply(&m_transaction));
    EXPECT_EQ(pPosition->CreateParam(4), nullptr);
}

TEST_F(MidiOperationTest, AnEventMovesToTheTimeOfItsTimeParameter)
{
    auto* pSysEx = new CMidiSysExEvent(m_midi.NewObjectId());
    ASSERT_TRUE(m_pTrack->MoveEventTo(pSysEx, 100, false));
    std::unique_ptr<CMidiParam> pTime(pSysEx->CreateParam(2));
    auto* pTimeParam = dynamic_cast<CMidiTimeParam*>(pTime.get());
    ASSERT_NE(pTimeParam, nullptr);
    EXPECT_STREQ(pTime->GetText().GetString(), "1:1:0100");
    // Bar and beat count from 1; missing fields are the first beat, tick 0.
    struct Case {
        const char* pszText;
        bool bAccepted;
        int nTime;
    };
    for (const Case& c : {Case{"2", true, 480}, Case{"2:3:10", true, 730}, Case{"3:0", false, 100},
                          Case{"0:1:0", false, 100}}) {
        pTimeParam->SetIntValue(100);
        EXPECT_EQ(pTime->SetText(c.pszText), c.bAccepted) << c.pszText;
        EXPECT_EQ(pTimeParam->GetIntValue(), c.nTime) << c.pszText;
    }
    ASSERT_TRUE(pTime->SetText("2:2:0"));
    m_transaction.Begin(IDS_UNDO_DELETE_MIDI_EVENT);
    EXPECT_TRUE(pTime->Apply(&m_transaction));
    m_transaction.End();
    EXPECT_EQ(pSysEx->GetTime(), 600);
    EXPECT_EQ(pSysEx->GetMeasure(), m_pTrack->GetMeasure(1));
    ASSERT_TRUE(m_history.Undo());
    EXPECT_EQ(pSysEx->GetTime(), 100);

    // A duration is not a time.
    CMidiDurationParam duration(pSysEx, 2);
    EXPECT_FALSE(pSysEx->SetParam(&m_transaction, &duration));
}

TEST_F(MidiOperationTest, DeletedAndCopiedSystemDataComeBackWithTheirBytes)
{
    auto* pSysEx = new CMidiSysExEvent(m_midi.NewObjectId());
    pSysEx->SetBytes({0x43, 0x10, 0x4C, 0x00, 0xF7});
    ASSERT_TRUE(m_pTrack->MoveEventTo(pSysEx, 100, false));
    const int nId = pSysEx->GetId();
    CMidiMeasure* pFirst = m_pTrack->GetMeasure(0);

    pSysEx->Delete(&m_transaction);
    EXPECT_EQ(pFirst->FindEventById(nId), nullptr);
    ASSERT_TRUE(m_history.Undo());
    auto* pBack = dynamic_cast<CMidiSysExEvent*>(pFirst->FindEventById(nId));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetTime(), 100);
    EXPECT_EQ(pBack->GetBytes(), (std::vector<BYTE>{0x43, 0x10, 0x4C, 0x00, 0xF7}));
    ASSERT_TRUE(m_history.Redo());
    EXPECT_EQ(pFirst->FindEventById(nId), nullptr);

    // A copy of an escaped message is one of the same type and data.
    auto* pPosition = new CMidiSysCommon(m_midi.NewObjectId(), 0xF2);
    pPosition->SetBytes({0x10, 0x20});
    ASSERT_TRUE(m_pTrack->MoveEventTo(pPosition, 0, false));
    auto* pCopy = dynamic_cast<CMidiSysCommon*>(pPosition->InsertCopy(&m_transaction, m_pTrack->GetMeasure(1), 10));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_NE(pCopy->GetId(), pPosition->GetId());
    EXPECT_EQ(pCopy->GetType(), 0xF2);
    EXPECT_EQ(pCopy->GetData(), (std::vector<BYTE>{0xF2, 0x10, 0x20}));
    EXPECT_EQ(pCopy->GetTime(), 490);
    const int nCopyId = pCopy->GetId();
    ASSERT_TRUE(m_history.Undo());
    EXPECT_EQ(m_pTrack->GetMeasure(1)->FindEventById(nCopyId), nullptr);
    ASSERT_TRUE(m_history.Redo());
    auto* pAgain = dynamic_cast<CMidiSysCommon*>(m_pTrack->GetMeasure(1)->FindEventById(nCopyId));
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(pAgain->GetData(), (std::vector<BYTE>{0xF2, 0x10, 0x20}));
}

} // namespace
