// The score's MIDI model: built when a score file is opened, following each
// edit of the score measure by measure, and given back as it was by Undo.
#include "MidiScoreDocument.h"
#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiClipboard.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaText.h"
#include "MIDI/MidiModelDump.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSysExEvent.h"
#include "MIDI/MidiScoreSync.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiValueEvents.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Accelerando.h"
#include "Score/Measure.h"
#include "Score/MidiChunk.h"
#include "Score/ControlChunk.h"
#include "Score/DrumPatternList.h"
#include "Score/DynaSymbol.h"
#include "Score/LongPedal.h"
#include "Score/Note.h"
#include "Score/PedalMark.h"
#include "Score/PlayOrder.h"
#include "Score/Operations/MultiOperation.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TempoMark.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace qv;

namespace {

constexpr int kScoreLinkHalfNote = 1 << 8;

// A score file opened into a document the way the program opens one.
class MidiScoreLinkTest : public ::testing::Test {
protected:
    void Open(const char* pszFixture) { ASSERT_TRUE(OpenMidiScoreDocument(&m_document, pszFixture)); }
    CMidi* Midi() { return m_document.GetMidi(); }
    CTransaction* T() { return m_document.GetTransaction(); }
    CSystem* ScoreSystem(int nIndex) { return m_document.GetScore()->GetPart(0)->GetSystemManager()->GetSystem(nIndex); }
    CMeasure* ScoreMeasure(int nSystem) { return ScoreSystem(nSystem)->GetMeasure(0); }
    CMidiTrack* StaffTrack() { return Midi()->GetPart(0)->GetTrack(1); }
    CNoteChunk* FirstNote(int nSystem, int nIndex)
    {
        auto* pStem = dynamic_cast<CStemChunk*>(ScoreMeasure(nSystem)->FindNextMainEvent(nullptr)->GetVoiceChunk(0));
        return pStem != nullptr ? pStem->GetNoteAt(nIndex) : nullptr;
    }
    static CMidiNote* MidiNote(const CNoteBaseChunk* pNote)
    {
        return pNote != nullptr ? dynamic_cast<CMidiNote*>(pNote->GetMidiNote()) : nullptr;
    }
    std::string Dump() { return DumpMidiModel(*Midi(), "score"); }
    // The controller events a MIDI measure plays, each as (tick, the packed
    // word the sequencer sends); the instruments they play through.
    static std::vector<std::array<DWORD, 2>> ControlWords(const CMidiMeasure* pMeasure,
                                                        std::vector<const CMidiInstrument*>* pInstruments = nullptr)
    {
        std::vector<std::array<DWORD, 2>> words;
        for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            if (const auto* pControl = dynamic_cast<const CMidiControlEvent*>(pEvent)) {
                words.push_back({DWORD(pControl->GetTime()), pControl->GetMessage(1) & 0xFFFFFF});
                if (pInstruments != nullptr)
                    pInstruments->push_back(pControl->GetInstrument());
            }
        }
        return words;
    }
    // The word of a controller on the channel.
    static DWORD ControlWord(int nChannel, int nController, int nValue)
    {
        return DWORD(0xB0 | nChannel) | DWORD(nController) << 8 | DWORD(nValue) << 16;
    }
    std::vector<BYTE> RozBytes()
    {
        CRozWriter writer;
        m_document.GetScore()->Write(&writer, false);
        return std::vector<BYTE>(writer.GetBuffer(), writer.GetBuffer() + writer.GetLength());
    }
    // The score saved and opened again into the other document.
    void Reopen(CQuavermill4Doc* pReopened)
    {
        CRozWriter writer;
        ASSERT_TRUE(m_document.GetScore()->Write(&writer, false));
        CRozReader reader(writer, pReopened);
        pReopened->SetScore(new CScore);
        pReopened->CreateTransaction();
        ASSERT_TRUE(pReopened->GetScore()->OpenRoz(pReopened, &reader));
        pReopened->AttachMidiToScore();
        ASSERT_NE(pReopened->GetMidi(), nullptr);
    }
    // Undo of the last step gives back the score's bytes and the model.
    void ExpectUndoGivesBack(const std::vector<BYTE>& bytes, const std::string& dump)
    {
        ASSERT_TRUE(m_document.GetHistory().Undo());
        EXPECT_EQ(RozBytes(), bytes);
        EXPECT_EQ(Dump(), dump);
    }

    CQuavermill4Doc m_document;
};

TEST_F(MidiScoreLinkTest, AnOpenedScoreBuildsItsModel)
{
    Open("score-notation");
    CScore* pScore = m_document.GetScore();
    EXPECT_EQ(pScore->GetMidi(), Midi());
    ASSERT_EQ(Midi()->GetPartCount(), 1);
    CMidiPart* pPart = Midi()->GetPart(0);
    EXPECT_EQ(pPart->GetScorePart(), pScore->GetPart(0));
    // The control track and the staff's track; one column per score system.
    ASSERT_EQ(pPart->GetTrackCount(), 2);
    EXPECT_EQ(StaffTrack()->GetStaff(), ScoreMeasure(0)->GetStaff());
    ASSERT_EQ(pPart->GetSystemCount(), 2);
    EXPECT_EQ(pPart->GetSystem(1)->GetStart(), 4 * kQuarter);
    EXPECT_EQ(pPart->GetSystem(1)->GetMetrum(), (MidiMetrum{4, 4, 120, 8}));

    // E and G as half notes from the bar's start, the half rest sounds
    // nothing; the whole note fills the second bar. The staff's key stands
    // at the start of its first bar too.
    CMidiMeasure* pFirst = StaffTrack()->GetFirstMeasure();
    ASSERT_EQ(pFirst->GetEventCount(), 3);
    EXPECT_EQ(pFirst->GetScoreMeasure(), ScoreMeasure(0));
    for (int i = 0; i < 2; ++i) {
        CMidiNote* pNote = MidiNote(FirstNote(0, i));
        ASSERT_NE(pNote, nullptr);
        EXPECT_EQ(pNote->GetMeasure(), pFirst);
        EXPECT_EQ(pNote->GetPitch(), i == 0 ? 64 : 67);
        EXPECT_EQ(pNote->GetTime(), 0);
        EXPECT_EQ(pNote->GetDuration(), 2 * kQuarter);
        EXPECT_EQ(pNote->GetInstrument(), ScoreMeasure(0)->GetStaff()->GetVoiceInstrument(0));
    }
    CMidiNote* pWhole = MidiNote(FirstNote(1, 0));
    ASSERT_NE(pWhole, nullptr);
    EXPECT_EQ(pWhole->GetTime(), 4 * kQuarter);
    EXPECT_EQ(pWhole->GetDuration(), 4 * kQuarter);
    EXPECT_EQ(pWhole->GetTiePrevious(), nullptr);

    // The initial tempo is the score's default tempo in quarters a minute,
    // at the start of the control track; the tracks end with the last bar.
    ASSERT_NE(Midi()->GetTempoEvent(), nullptr);
    EXPECT_EQ(Midi()->GetTempoEventAt(1), Midi()->GetTempoEvent());
    EXPECT_EQ(Midi()->GetTempoEvent()->GetMicrosecondsPerQuarter(), 60000000 / pScore->GetDefaultTempoValue());
    EXPECT_EQ(Midi()->GetEndTime(), 8 * kQuarter);
}

TEST_F(MidiScoreLinkTest, EditsReachTheModelAndUndoGivesBackScoreAndModel)
{
    Open("score-notation");
    const std::vector<BYTE> bytes = RozBytes();
    const std::string dump = Dump();
    auto expectAsOpened = [&](const char* pszAfter) {
        SCOPED_TRACE(pszAfter);
        EXPECT_EQ(RozBytes(), bytes);
        EXPECT_EQ(Dump(), dump);
    };

    // A pitch edit changes the MIDI note; Undo gives the old pitch back.
    CNoteChunk* pE = FirstNote(0, 0);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pE->SetSoundingPitch(62, T());
    T()->End();
    ASSERT_NE(MidiNote(FirstNote(0, 0)), nullptr);
    EXPECT_EQ(MidiNote(FirstNote(0, 0))->GetPitch(), 62);
    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(MidiNote(FirstNote(0, 0))->GetPitch(), 64);
    expectAsOpened("pitch edit undone");
    ASSERT_TRUE(m_document.GetHistory().Redo());
    EXPECT_EQ(MidiNote(FirstNote(0, 0))->GetPitch(), 62);
    ASSERT_TRUE(m_document.GetHistory().Undo());

    // A half note at the middle of the first bar tied over the bar line to
    // the whole note: the two MIDI notes are one chain.
    CNoteChunk* pWhole = FirstNote(1, 0);
    const int nPitch = pWhole->GetSoundingPitch(false);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CNoteChunk* pHalf = ScoreMeasure(0)->InsertNoteAt(T(), nPitch, 0.5, kScoreLinkHalfNote, 1);
    T()->End();
    ASSERT_NE(pHalf, nullptr);
    ASSERT_NE(MidiNote(pHalf), nullptr);
    EXPECT_EQ(MidiNote(pHalf)->GetTime(), 2 * kQuarter);
    EXPECT_EQ(MidiNote(pHalf)->GetTieNext(), nullptr);
    ASSERT_NE(pHalf->CreateTieUndoable(T(), pWhole, false, true), nullptr);
    ASSERT_NE(MidiNote(pWhole), nullptr);
    EXPECT_EQ(MidiNote(pHalf)->GetTieNext(), MidiNote(pWhole));
    EXPECT_EQ(MidiNote(pWhole)->GetTiePrevious(), MidiNote(pHalf));
    EXPECT_EQ(MidiNote(pHalf)->GetTotalDuration(MIDI_MODE_PERFORMED), 6 * kQuarter);
    EXPECT_NE(Dump().find("tied on"), std::string::npos);
    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(MidiNote(FirstNote(1, 0))->GetTiePrevious(), nullptr);
    ASSERT_TRUE(m_document.GetHistory().Undo());
    expectAsOpened("tie undone");

    // A dotted quarter = 60 in the second bar plays 90 quarters a minute
    // from there on.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CTempoMarkChunk* pMark = T()->InsertTempoMark(ScoreMeasure(1), 0, T()->NewObjectId());
    ASSERT_NE(pMark, nullptr);
    pMark->SetDataUndoable(T(), 4, 1, 60);
    T()->End();
    CMidiTempo* pTempo = Midi()->GetTempoEventAt(4 * kQuarter + 1);
    ASSERT_NE(pTempo, nullptr);
    EXPECT_NE(pTempo, Midi()->GetTempoEvent());
    EXPECT_EQ(pTempo->GetMicrosecondsPerQuarter(), 60000000 / 90);
    EXPECT_EQ(pTempo->GetTime(), 4 * kQuarter);
    EXPECT_EQ(pTempo->GetScorePartner(), static_cast<CScoreSyncObject*>(pMark));
    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(Midi()->GetTempoEventAt(4 * kQuarter + 1), Midi()->GetTempoEvent());
    expectAsOpened("tempo mark undone");

    // A 6/8 from the second bar on: that column is six eighths long.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CTimeSignatureChunk* pTime = T()->InsertTimeSignature(ScoreSystem(1), T()->NewObjectId());
    ASSERT_NE(pTime, nullptr);
    ASSERT_TRUE(pTime->ChangeUndoable(T(), 6, 8, false));
    T()->End();
    const CMidiSystem* pSecond = Midi()->GetPart(0)->GetSystem(1);
    EXPECT_EQ(pSecond->GetMetrum(), (MidiMetrum{6, 8, 120, 8}));
    EXPECT_EQ(pSecond->GetLength(), 3 * kQuarter);
    EXPECT_EQ(Midi()->GetPart(0)->GetSystem(0)->GetMetrum().numerator, 4);
    EXPECT_NE(Dump().find("6/8"), std::string::npos);
    ASSERT_TRUE(m_document.GetHistory().Undo());
    expectAsOpened("time signature undone");
}

// A step taken back before it ends (a cancelled dialog, a paste that
// failed halfway) leaves the model as the score is again, whatever reached
// the model while the step was open.
TEST_F(MidiScoreLinkTest, ARolledBackStepLeavesTheModelAsTheScoreWas)
{
    Open("score-notation");
    const std::string dump = Dump();

    // A program-change mark whose event was made at once for its dialog.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CProgramChangeChunk* pMark = T()->InsertProgramChange(ScoreMeasure(0), T()->NewObjectId(), 0, 0, 40);
    ASSERT_NE(pMark, nullptr);
    ASSERT_NE(SyncMidiProgramChange(pMark, StaffTrack()->GetFirstMeasure()), nullptr);
    T()->Rollback();
    EXPECT_EQ(Dump(), dump);

    // A deleted note comes back with its MIDI note, and a later edit of it
    // sounds once, at its new pitch.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_TRUE(FirstNote(0, 0)->DeleteUndoable(T()));
    T()->Rollback();
    ASSERT_NE(MidiNote(FirstNote(0, 0)), nullptr);
    EXPECT_EQ(MidiNote(FirstNote(0, 0))->GetPitch(), 64);
    EXPECT_EQ(Dump(), dump);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    FirstNote(0, 0)->SetSoundingPitch(62, T());
    T()->End();
    EXPECT_EQ(StaffTrack()->GetFirstMeasure()->GetEventCount(), 3);
    EXPECT_EQ(MidiNote(FirstNote(0, 0))->GetPitch(), 62);
    EXPECT_EQ(m_document.GetHistory().GetStepCount(), 1);
}

// A tempo edited in the model's event editor changes the score: the
// initial tempo the score's default tempo, a mark's tempo event moved to
// another bar moves the mark into that bar; one step each, which Undo takes
// back with the model.
TEST_F(MidiScoreLinkTest, ANotesVelocityReachesItsMidiNote)
{
    Open("score-notation");
    const std::vector<BYTE> bytes = RozBytes();
    const std::string dump = Dump();
    CNoteChunk* pNote = FirstNote(0, 0);
    ASSERT_NE(MidiNote(pNote), nullptr);
    const int nOpened = MidiNote(pNote)->GetVelocity();

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pNote->SetVelocityUndoable(T(), 100);
    T()->End();
    ASSERT_NE(nOpened, pNote->GetEffectiveVelocity());
    EXPECT_EQ(MidiNote(pNote)->GetVelocity(), pNote->GetEffectiveVelocity());
    EXPECT_EQ(MidiNote(pNote)->GetOffVelocity(), pNote->GetEffectiveVelocity());
    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(MidiNote(pNote)->GetVelocity(), nOpened);
    EXPECT_EQ(RozBytes(), bytes);
    EXPECT_EQ(Dump(), dump);

    // Set directly, as the undo of a step does, the MIDI note follows at once.
    pNote->SetParam(CNoteBaseChunk::PARAM_VELOCITY, 30);
    EXPECT_EQ(MidiNote(pNote)->GetVelocity(), pNote->GetEffectiveVelocity());
    EXPECT_EQ(MidiNote(pNote)->GetNominalVelocity(), pNote->GetEffectiveVelocity());
}

// A dynamics mark plays as the loudness of the notes from it on: a note of
// its own velocity v sounds at v x the mark's / 85 in every measure the
// mark governs; a new strength of the mark reaches them at once, and Undo
// gives back score and model.
TEST_F(MidiScoreLinkTest, ADynamicsMarksStrengthReachesTheNotesItGoverns)
{
    Open("score-notation");
    const std::vector<BYTE> opened = RozBytes();
    const std::string openedDump = Dump();
    std::vector<CNoteChunk*> notes = {FirstNote(0, 0), FirstNote(1, 0)};
    for (CNoteChunk* pNote : notes)
        ASSERT_NE(MidiNote(pNote), nullptr);
    auto expectVelocities = [&](int nMark, const char* pszWhen) {
        SCOPED_TRACE(pszWhen);
        for (CNoteChunk* pNote : notes) {
            const int nExpected = std::clamp(pNote->GetVelocity() * nMark / CNoteBaseChunk::kDefaultVelocity, 1, 127);
            EXPECT_EQ(MidiNote(pNote)->GetVelocity(), nExpected);
            EXPECT_EQ(MidiNote(pNote)->GetNominalVelocity(), nExpected);
        }
    };

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CDynaSymbolChunk* pForte = T()->InsertDynamicsSymbol(ScoreMeasure(0), 8, 0);
    T()->End();
    ASSERT_NE(pForte, nullptr);
    expectVelocities(pForte->GetVelocity(), "f inserted");
    const std::vector<BYTE> inserted = RozBytes();
    const std::string insertedDump = Dump();

    ASSERT_TRUE(pForte->SetVelocityUndoable(T(), 120));
    expectVelocities(120, "strength 120");
    ExpectUndoGivesBack(inserted, insertedDump);
    expectVelocities(pForte->GetVelocity(), "strength undone");
    // Set directly, as an undo does, the notes follow too.
    pForte->SetVelocity(40);
    expectVelocities(40, "strength 40 set directly");
    pForte->SetVelocity(90);
    ExpectUndoGivesBack(opened, openedDump);
}

// The levels of the output devices the model plays to (the console's
// master volume) are saved with the score and come back when it is opened.
TEST_F(MidiScoreLinkTest, OutputLevelsOfTheModelAreSavedAndOpenedAgain)
{
    Open("score-notation");
    EXPECT_EQ(Midi()->GetPortVolumeLeft(0), 0xFFFF);
    Midi()->SetPortVolumeLeft(0, 0x8000);
    Midi()->SetPortVolumeRight(0, 0x4000);
    Midi()->SetPortVolumeRight(31, 0x1234);
    CQuavermill4Doc reopened;
    Reopen(&reopened);
    if (HasFatalFailure())
        return;
    const CMidi& midi = *reopened.GetMidi();
    EXPECT_EQ(midi.GetPortVolumeLeft(0), 0x8000);
    EXPECT_EQ(midi.GetPortVolumeRight(0), 0x4000);
    EXPECT_EQ(midi.GetPortVolumeLeft(31), 0xFFFF);
    EXPECT_EQ(midi.GetPortVolumeRight(31), 0x1234);
}

// The automatic drum track starts with the pan and volume of the
// percussion instrument (the controllers' 7-bit values as sent); both are
// saved with the score and set the instrument again when it is opened. A
// score without a drum track saves 64 and 100.
TEST_F(MidiScoreLinkTest, TheDrumTracksPanAndVolumeAreSavedAndOpenedAgain)
{
    Open("score-notation");
    auto drumSetUp = [](CMidi* pMidi) {
        const CMidiTrack* pDrums = pMidi->GetPart(0)->GetDrumTrack();
        return pDrums != nullptr ? ControlWords(pDrums->GetMeasure(0)) : std::vector<std::array<DWORD, 2>>{};
    };
    auto percussion = [](CMidi* pMidi) {
        const CMidiInstrument* pDrums = pMidi->GetPercussionInstrument();
        return std::array<int, 2>{pDrums->GetPan(), pDrums->GetVolume()};
    };
    Midi()->GetPercussionInstrument()->SetPan(30);
    Midi()->GetPercussionInstrument()->SetVolume(90);
    CDrumPatternList patterns;
    patterns.Add(CString("Click 4_4"), 0);
    ASSERT_TRUE(patterns.HasSteps());
    m_document.GetScore()->SetDrumTrack(&patterns, m_document.GetScore()->GetPart(0));
    auto setUp = [](CMidi* pMidi) {
        const int nChannel = pMidi->GetPercussionInstrument()->GetChannel();
        return std::vector<std::array<DWORD, 2>>{{0, ControlWord(nChannel, 10, 30)}, {0, ControlWord(nChannel, 7, 90)}};
    };
    EXPECT_EQ(drumSetUp(Midi()), setUp(Midi()));

    CQuavermill4Doc reopened;
    Reopen(&reopened);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(percussion(reopened.GetMidi()), (std::array<int, 2>{30, 90}));
    EXPECT_EQ(drumSetUp(reopened.GetMidi()), setUp(reopened.GetMidi()));

    m_document.GetScore()->SetDrumTrack(nullptr, nullptr);
    CQuavermill4Doc withoutDrums;
    Reopen(&withoutDrums);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(percussion(withoutDrums.GetMidi()), (std::array<int, 2>{64, 100}));
}

// The model moves a pedal mark or a controller mark to a time of another
// MIDI system: the mark goes to its staff's measure of that column, in one
// step with the time, which Undo takes back.
TEST_F(MidiScoreLinkTest, PedalAndControllerMarksMovedToAnotherSystemChangeMeasure)
{
    Open("score-notation");
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CPedalChunk* pPedal = T()->InsertPedalMark(ScoreMeasure(1), PEDAL_MARK_DOWN, 0);
    CControlEvChunk* pVolume = T()->InsertControlEvent(ScoreMeasure(1), T()->NewObjectId(), 0, 0, 7, 100);
    T()->End();
    ASSERT_NE(pPedal, nullptr);
    ASSERT_NE(pVolume, nullptr);
    const std::vector<BYTE> bytes = RozBytes();
    const std::string dump = Dump();
    CMidiSystem* pFirst = StaffTrack()->GetFirstMeasure()->GetSystem();

    const int nHalf = ScoreMeasure(0)->GetMeasureLength() / 2;
    const int nSteps = m_document.GetHistory().GetStepCount();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pPedal->SetTimeUndoable(T(), pFirst, 0, nHalf);
    pVolume->SetTimeUndoable(T(), pFirst, 0, nHalf);
    T()->End();
    EXPECT_EQ(m_document.GetHistory().GetStepCount(), nSteps + 1);
    EXPECT_EQ(pPedal->GetMeasure(), ScoreMeasure(0));
    EXPECT_EQ(pPedal->GetTime(), nHalf);
    EXPECT_EQ(pVolume->GetMeasure(), ScoreMeasure(0));
    EXPECT_EQ(pVolume->GetEventTime(), nHalf);

    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(pPedal->GetMeasure(), ScoreMeasure(1));
    EXPECT_EQ(pVolume->GetMeasure(), ScoreMeasure(1));
    EXPECT_EQ(RozBytes(), bytes);
    EXPECT_EQ(Dump(), dump);

    // The system's own column: only the time changes.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pVolume->SetTimeUndoable(T(), pFirst->GetNext(), 0, nHalf);
    T()->End();
    EXPECT_EQ(pVolume->GetMeasure(), ScoreMeasure(1));
    EXPECT_EQ(pVolume->GetEventTime(), nHalf);
}

// 'Ped' presses the damper pedal on every voice's channel (a release first,
// so that a pedal held from before is taken up), '*' lets it go; a
// controller mark sends its controller and value. Inserting, deleting,
// Undo and Redo keep the model equal to the score.
TEST_F(MidiScoreLinkTest, PedalAndControllerMarksPlayTheirControllerEvents)
{
    Open("score-notation");
    const std::vector<BYTE> opened = RozBytes();
    const std::string openedDump = Dump();
    CMidiMeasure* pFirst = StaffTrack()->GetFirstMeasure();
    CMidiMeasure* pSecond = pFirst->GetNext();
    ASSERT_TRUE(ControlWords(pFirst).empty());
    const int nHalf = ScoreMeasure(0)->GetMeasureLength() / 2;

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CPedalChunk* pDown = T()->InsertPedalMark(ScoreMeasure(0), PEDAL_MARK_DOWN, 0);
    CPedalChunk* pUp = T()->InsertPedalMark(ScoreMeasure(1), PEDAL_MARK_UP, 0);
    CControlEvChunk* pVolume = T()->InsertControlEvent(ScoreMeasure(0), T()->NewObjectId(), nHalf, 1, 7, 100 << 7);
    T()->End();
    ASSERT_NE(pDown, nullptr);
    ASSERT_NE(pUp, nullptr);
    ASSERT_NE(pVolume, nullptr);
    ASSERT_EQ(pDown->GetTime(), 0);
    ASSERT_EQ(pUp->GetTime(), 0);

    CStaff* pStaff = ScoreMeasure(0)->GetStaff();
    std::vector<std::array<DWORD, 2>> press, release;
    std::vector<const CMidiInstrument*> voices;
    for (int nValue : {0, 127}) {
        for (int nVoice = 0; nVoice < 4; ++nVoice) {
            const int nChannel = pStaff->GetVoiceInstrument(nVoice)->GetChannel();
            press.push_back({0, ControlWord(nChannel, 64, nValue)});
            if (nValue == 0)
                release.push_back({4 * kQuarter, ControlWord(nChannel, 64, 0)});
            voices.push_back(pStaff->GetVoiceInstrument(nVoice));
        }
    }
    std::vector<std::array<DWORD, 2>> first = press;
    first.push_back({2 * kQuarter, ControlWord(pStaff->GetVoiceInstrument(1)->GetChannel(), 7, 100)});
    std::vector<const CMidiInstrument*> instruments;
    EXPECT_EQ(ControlWords(pFirst, &instruments), first);
    instruments.resize(voices.size());
    EXPECT_EQ(instruments, voices);
    EXPECT_EQ(ControlWords(pSecond), release);
    EXPECT_EQ(pDown->GetControlEvents().size(), 8u);
    const std::vector<BYTE> inserted = RozBytes();
    const std::string insertedDump = Dump();

    // A new value reaches the event.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pVolume->SetValueUndoable(T(), 0, 64 << 7);
    T()->End();
    EXPECT_EQ(ControlWords(pFirst).back()[1], ControlWord(pStaff->GetVoiceInstrument(1)->GetChannel(), 7, 64));
    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(Dump(), insertedDump);

    // Deleted, the mark's events go with it; Undo brings them back.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pDown->DeleteUndoable(T());
    T()->End();
    EXPECT_EQ(ControlWords(pFirst), (std::vector<std::array<DWORD, 2>>{first.back()}));
    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(RozBytes(), inserted);
    EXPECT_EQ(Dump(), insertedDump);

    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(RozBytes(), opened);
    EXPECT_EQ(Dump(), openedDump);
    ASSERT_TRUE(m_document.GetHistory().Redo());
    EXPECT_EQ(RozBytes(), inserted);
    EXPECT_EQ(Dump(), insertedDump);
}

// The time of a pedal mark's event changed in the model moves the mark in
// the score, into the measure of the column that holds the time, as one
// step; all its events follow. Undo gives back score and model.
TEST_F(MidiScoreLinkTest, AControllerEventMovedInTheModelMovesItsMark)
{
    Open("score-notation");
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CPedalChunk* pMark = T()->InsertPedalMark(ScoreMeasure(1), PEDAL_MARK_DOWN, 0);
    T()->End();
    ASSERT_NE(pMark, nullptr);
    const std::vector<BYTE> bytes = RozBytes();
    const std::string dump = Dump();
    ASSERT_EQ(pMark->GetControlEvents().size(), 8u);
    CMidiControlEvent* pEvent = pMark->GetControlEvents()[3];
    ASSERT_EQ(pEvent->GetTime(), 4 * kQuarter);

    std::unique_ptr<CMidiParam> pTime(pEvent->CreateParam(2));
    auto* pNumber = dynamic_cast<CMidiNumericParam*>(pTime.get());
    ASSERT_NE(pNumber, nullptr);
    pNumber->SetIntValue(2 * kQuarter);
    const int nSteps = m_document.GetHistory().GetStepCount();
    EXPECT_TRUE(pEvent->SetParam(T(), pTime.get()));
    EXPECT_EQ(m_document.GetHistory().GetStepCount(), nSteps + 1);
    EXPECT_EQ(pMark->GetMeasure(), ScoreMeasure(0));
    EXPECT_EQ(pMark->GetTime(), ScoreMeasure(0)->GetMeasureLength() / 2);
    EXPECT_EQ(ControlWords(StaffTrack()->GetMeasure(0)).size(), 8u);
    for (const auto& word : ControlWords(StaffTrack()->GetMeasure(0)))
        EXPECT_EQ(word[0], DWORD(2 * kQuarter));
    EXPECT_TRUE(ControlWords(StaffTrack()->GetMeasure(1)).empty());

    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(RozBytes(), bytes);
    EXPECT_EQ(Dump(), dump);
}

// A controller mark's value is edited from its event, one step that the
// mark keeps; deleting a mark's event deletes the mark, and a pedal mark
// whose eight events are all marked goes once, as one step. Undo gives
// back score and model each time.
TEST_F(MidiScoreLinkTest, AControllerEventsValueAndDeletionGoToItsMark)
{
    Open("score-notation");
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CControlEvChunk* pVolume = T()->InsertControlEvent(ScoreMeasure(0), T()->NewObjectId(), 0, 0, 7, 100 << 7 | 5);
    CPedalChunk* pPedal = T()->InsertPedalMark(ScoreMeasure(1), PEDAL_MARK_DOWN, 0);
    T()->End();
    ASSERT_NE(pVolume, nullptr);
    ASSERT_NE(pPedal, nullptr);
    const std::vector<BYTE> bytes = RozBytes();
    const std::string dump = Dump();
    const int nSteps = m_document.GetHistory().GetStepCount();
    const int nChannel = ScoreMeasure(0)->GetStaff()->GetVoiceInstrument(0)->GetChannel();
    auto volumeEvent = [pVolume] { return pVolume->GetControlEvents().at(0); };
    auto expectAsBefore = [&](const char* pszAfter) {
        SCOPED_TRACE(pszAfter);
        EXPECT_EQ(m_document.GetHistory().GetStepCount(), nSteps + 1);
        ExpectUndoGivesBack(bytes, dump);
    };

    // The coarse value, then the fine part: each keeps the other.
    struct Edit {
        int nKind;
        int nTyped;
        int nStored;
    };
    for (const Edit& edit : {Edit{5, 64, 64 << 7 | 5}, Edit{6, 9, 100 << 7 | 9}}) {
        SCOPED_TRACE(edit.nKind);
        std::unique_ptr<CMidiParam> pValue(volumeEvent()->CreateParam(edit.nKind));
        auto* pNumber = dynamic_cast<CMidiNumericParam*>(pValue.get());
        ASSERT_NE(pNumber, nullptr);
        EXPECT_EQ(pNumber->GetIntValue(), edit.nKind == 5 ? 100 : 5);
        pNumber->SetIntValue(edit.nTyped);
        ASSERT_TRUE(volumeEvent()->SetParam(T(), pValue.get()));
        EXPECT_EQ(pVolume->GetValue(0), edit.nStored);
        EXPECT_EQ(volumeEvent()->GetControlValue(), edit.nStored);
        if (edit.nKind == 5)
            EXPECT_EQ(ControlWords(StaffTrack()->GetMeasure(0)), (std::vector<std::array<DWORD, 2>>{{0, ControlWord(nChannel, 7, 64)}}));
        expectAsBefore("value edited");
    }
    // A pedal's values follow from its role.
    EXPECT_EQ(std::unique_ptr<CMidiParam>(pPedal->GetControlEvents().at(0)->CreateParam(5)), nullptr);

    T()->Begin(IDS_UNDO_DELETE_MIDI_EVENT);
    volumeEvent()->Delete(T());
    T()->End();
    EXPECT_TRUE(ControlWords(StaffTrack()->GetMeasure(0)).empty());
    for (CMeasureChunk* pChunk : ScoreMeasure(0)->GetChunks())
        EXPECT_NE(pChunk->GetTag(), TAG_CONTROL_EVENT);
    expectAsBefore("controller event deleted");

    // All eight events of the pedal marked: the first takes the mark and
    // the others with it.
    CMidiMeasure* pSecond = StaffTrack()->GetMeasure(1);
    ASSERT_EQ(ControlWords(pSecond).size(), 8u);
    for (CMidiTrackEvent* pEvent : pSecond->GetEvents()) {
        if (dynamic_cast<CMidiControlEvent*>(pEvent) != nullptr)
            pEvent->SetMarked();
    }
    CMidiClipboard clipboard;
    ASSERT_TRUE(clipboard.DeleteTrackSelection(StaffTrack()));
    EXPECT_TRUE(ControlWords(StaffTrack()->GetMeasure(1)).empty());
    for (CMeasureChunk* pChunk : ScoreMeasure(1)->GetChunks())
        EXPECT_NE(pChunk->GetTag(), TAG_PEDAL_MARK);
    expectAsBefore("pedal events deleted");
}

// Pressure, pitch-bend, meta and system-exclusive marks play: each makes
// its event at its time in its staff's measure (a channel event through
// the staff's instrument of its voice); a changed value reaches the event,
// a deleted mark takes its event, and Undo gives back score and model.
// Meta marks of what the score keeps itself (a tempo) make nothing.
TEST_F(MidiScoreLinkTest, PressureBendMetaAndSysExMarksPlayTheirEvents)
{
    Open("score-notation");
    const std::vector<BYTE> opened = RozBytes();
    const std::string openedDump = Dump();
    const int nHalf = ScoreMeasure(0)->GetMeasureLength() / 2;
    const std::vector<BYTE> exclusive = {0x7E, 0x7F, 0x09, 0x01, 0xF7};
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CChanPressureChunk* pChannel = T()->InsertChannelPressure(ScoreMeasure(0), T()->NewObjectId(), nHalf, 1, 90);
    T()->InsertKeyPressure(ScoreMeasure(0), T()->NewObjectId(), nHalf, 1, 70, 64);
    T()->InsertPitchBend(ScoreMeasure(0), T()->NewObjectId(), nHalf, 1, -4096);
    T()->InsertMetaText(ScoreMeasure(1), T()->NewObjectId(), 6, 0, "Coda");
    T()->InsertMetaEvent(ScoreMeasure(1), T()->NewObjectId(), 0x51, 0, {0x07, 0xA1, 0x20});
    T()->InsertSysEx(ScoreMeasure(1), T()->NewObjectId(), 0xF0, 0, exclusive);
    T()->End();
    ASSERT_NE(pChannel, nullptr);
    const std::vector<BYTE> inserted = RozBytes();
    const std::string insertedDump = Dump();

    const DWORD nChannel = DWORD(ScoreMeasure(0)->GetStaff()->GetVoiceInstrument(1)->GetChannel());
    auto words = [](const CMidiMeasure* pMeasure) {
        std::vector<std::array<DWORD, 2>> found;
        for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            if (pEvent->GetStoredStatus() >= 0xA0 && pEvent->GetStoredStatus() <= 0xE0 && pEvent->GetStoredStatus() != 0xC0)
                found.push_back({DWORD(pEvent->GetTime()), pEvent->GetMessage(1) & 0xFFFFFF});
        }
        return found;
    };
    // 8192 - 4096 = 4096: low 7 bits 0, high 32.
    EXPECT_EQ(words(StaffTrack()->GetMeasure(0)), (std::vector<std::array<DWORD, 2>>{
                                                      {2 * kQuarter, (0xD0 | nChannel) | 90 << 8},
                                                      {2 * kQuarter, (0xA0 | nChannel) | 64 << 8 | 70 << 16},
                                                      {2 * kQuarter, (0xE0 | nChannel) | 0 << 8 | 32 << 16}}));
    std::vector<CString> texts;
    std::vector<std::vector<BYTE>> data;
    int nTempos = 0;
    for (CMidiTrackEvent* pEvent : StaffTrack()->GetMeasure(1)->GetEvents()) {
        if (pEvent == StaffTrack()->GetEndOfTrack())
            continue;
        EXPECT_EQ(pEvent->GetTime(), 4 * kQuarter);
        if (const auto* pText = dynamic_cast<const CMidiMetaText*>(pEvent))
            texts.push_back(pText->GetText());
        if (const auto* pSysEx = dynamic_cast<const CMidiSysExEvent*>(pEvent))
            data.push_back(pSysEx->GetBytes());
        nTempos += dynamic_cast<const CMidiTempo*>(pEvent) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(texts, std::vector<CString>{CString("Coda")});
    EXPECT_EQ(data, std::vector<std::vector<BYTE>>{exclusive});
    EXPECT_EQ(nTempos, 0);

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pChannel->SetPressureUndoable(T(), 40);
    T()->End();
    EXPECT_EQ(words(StaffTrack()->GetMeasure(0)).front()[1], (0xD0 | nChannel) | 40 << 8);
    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(Dump(), insertedDump);

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pChannel->DeleteUndoable(T());
    T()->End();
    EXPECT_EQ(words(StaffTrack()->GetMeasure(0)).size(), 2u);
    ExpectUndoGivesBack(inserted, insertedDump);
    ExpectUndoGivesBack(opened, openedDump);
}

// A long pedal's steps send by their place in it: the first presses, a
// middle one changes (releases and presses again), the last releases. A
// step added after the last makes the old last a middle step, and Undo
// makes it the last again.
TEST_F(MidiScoreLinkTest, LongPedalStepsPlayByTheirRoleAsStepsComeAndGo)
{
    Open("score-notation");
    // A spanner's step rebuilds the model: its measures are fetched anew.
    auto bar = [this](int nIndex) { return StaffTrack()->GetMeasure(nIndex); };
    T()->Begin(IDS_UNDO_INSERT_PEDAL);
    CLongPedalChunkData* pPedal = T()->CreateLongPedal(LONG_PEDAL_LINE, ScoreMeasure(0), 0, ScoreMeasure(0), 15000);
    T()->End();
    ASSERT_NE(pPedal, nullptr);
    ASSERT_EQ(pPedal->GetSteps().size(), 2u);
    EXPECT_EQ(ControlWords(bar(0)).size(), 8u + 4u);
    const std::string twoSteps = Dump();
    const std::vector<BYTE> twoStepBytes = RozBytes();

    T()->Begin(IDS_UNDO_INSERT_PEDAL);
    CLongPedalStepChunk* pLast = T()->InsertPedalStep(ScoreMeasure(1), 0, pPedal);
    T()->End();
    ASSERT_NE(pLast, nullptr);
    ASSERT_EQ(pPedal->GetSteps().size(), 3u);
    EXPECT_EQ(ControlWords(bar(0)).size(), 8u + 12u);
    EXPECT_EQ(ControlWords(bar(1)).size(), 4u);
    for (const auto& word : ControlWords(bar(1)))
        EXPECT_EQ(word[1] >> 8, DWORD(64)) << "a release";
    EXPECT_EQ(pPedal->GetSteps()[1]->GetControlEvents().size(), 12u);

    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(ControlWords(bar(0)).size(), 8u + 4u);
    EXPECT_TRUE(ControlWords(bar(1)).empty());
    EXPECT_EQ(RozBytes(), twoStepBytes);
    EXPECT_EQ(Dump(), twoSteps);
}

// A pedal mark under one staff of a piano's pair plays in the other staff's
// track too, through its copy there; deleting the mark silences both, and
// Undo brings both back.
TEST_F(MidiScoreLinkTest, APedalMarkPlaysInEveryStaffOfItsGroup)
{
    Open("score-586");
    CSystemManager* pManager = m_document.GetScore()->GetPart(0)->GetSystemManager();
    ASSERT_EQ(pManager->GetStaffCount(), 2);
    pManager->GetStaff(0)->SetFlags(CStaff::FLAG_GRAND_STAFF | CStaff::FLAG_GRAND_STAFF_FIRST);
    pManager->GetStaff(1)->SetFlags(CStaff::FLAG_GRAND_STAFF | CStaff::FLAG_GRAND_STAFF_LAST);
    // The file's second staff is an ossia; as an ordinary one it has a track.
    pManager->GetStaff(1)->SetOssiaKind(CStaff::KIND_NORMAL);
    ASSERT_TRUE(BuildMidiFromScore(m_document.GetScore(), Midi()));
    auto bar = [pManager](int nTrack) {
        auto* pTrack = dynamic_cast<CMidiTrack*>(pManager->GetStaff(nTrack - 1)->GetMidiPartner());
        return pTrack != nullptr ? pTrack->GetFirstMeasure() : nullptr;
    };
    ASSERT_NE(bar(1), nullptr);
    ASSERT_NE(bar(2), nullptr);
    const std::string before = Dump();

    T()->Begin(CPedalChunk::GetInsertLabel(PEDAL_MARK_DOWN));
    CPedalChunk* pMark = T()->InsertPedalMark(pManager->GetStaff(0)->GetMeasure(0), PEDAL_MARK_DOWN, 0);
    T()->End();
    ASSERT_NE(pMark, nullptr);
    ASSERT_EQ(pMark->GetVisitors().size(), 1u);
    for (int nTrack : {1, 2}) {
        SCOPED_TRACE(nTrack);
        CStaff* pStaff = pManager->GetStaff(nTrack - 1);
        const std::vector<std::array<DWORD, 2>> words = ControlWords(bar(nTrack));
        ASSERT_EQ(words.size(), 8u);
        EXPECT_EQ(words[0][1], ControlWord(pStaff->GetVoiceInstrument(0)->GetChannel(), 64, 0));
        EXPECT_EQ(words[7][1], ControlWord(pStaff->GetVoiceInstrument(3)->GetChannel(), 64, 127));
    }
    const std::string withPedal = Dump();

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pMark->DeleteUndoable(T());
    T()->End();
    EXPECT_EQ(Dump(), before);
    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(Dump(), withPedal);
}

TEST_F(MidiScoreLinkTest, TempoEventsEditedInTheModelChangeTheScore)
{
    Open("score-notation");
    const std::vector<BYTE> opened = RozBytes();

    // Kind 5 of the initial tempo: 150 quarters a minute, which the score
    // keeps in its own beat.
    std::unique_ptr<CMidiParam> pRate(Midi()->GetTempoEvent()->CreateParam(5));
    auto* pNumber = dynamic_cast<CMidiNumericParam*>(pRate.get());
    ASSERT_NE(pNumber, nullptr);
    EXPECT_EQ(pNumber->GetIntValue(), Midi()->GetTempoEvent()->GetBPM());
    pNumber->SetIntValue(0); // held to the bounds: 1
    EXPECT_EQ(pNumber->GetIntValue(), 1);
    pNumber->SetIntValue(150);
    ASSERT_TRUE(Midi()->GetTempoEvent()->SetParam(T(), pRate.get()));
    EXPECT_EQ(Midi()->GetTempoEvent()->GetMicrosecondsPerQuarter(), 400000);
    int nUnit = 0;
    int nDots = 0;
    int nScoreRate = 0;
    m_document.GetScore()->GetDefaultTempo(&nUnit, &nDots, &nScoreRate);
    EXPECT_EQ(ToQuarterNoteTempo(nUnit, nDots, nScoreRate), 150);
    EXPECT_EQ(m_document.GetHistory().GetStepCount(), 1);
    EXPECT_EQ(std::string(Midi()->GetTempoEvent()->GetParamText(5, 0)), "150");
    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(RozBytes(), opened);

    // A quarter = 90 mark at the start of the second bar, then its event
    // moved to the middle of the first bar.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CTempoMarkChunk* pMark = T()->InsertTempoMark(ScoreMeasure(1), 0, T()->NewObjectId());
    ASSERT_NE(pMark, nullptr);
    pMark->SetDataUndoable(T(), 4, 0, 90);
    T()->End();
    const std::vector<BYTE> marked = RozBytes();
    const std::string dump = Dump();
    CMidiTempo* pTempo = Midi()->GetTempoEventAt(4 * kQuarter + 1);
    ASSERT_NE(pTempo, nullptr);
    ASSERT_EQ(pTempo->GetTime(), 4 * kQuarter);
    std::unique_ptr<CMidiParam> pTime(pTempo->CreateParam(2));
    auto* pTimeParam = dynamic_cast<CMidiTimeParam*>(pTime.get());
    ASSERT_NE(pTimeParam, nullptr);
    pTimeParam->SetIntValue(2 * kQuarter);
    const int nSteps = m_document.GetHistory().GetStepCount();
    ASSERT_TRUE(pTempo->SetParam(T(), pTime.get()));
    EXPECT_EQ(m_document.GetHistory().GetStepCount(), nSteps + 1);
    EXPECT_EQ(pMark->GetMeasure(), ScoreMeasure(0));
    CMidiTempo* pMoved = Midi()->GetTempoEventAt(2 * kQuarter + 1);
    ASSERT_NE(pMoved, nullptr);
    EXPECT_EQ(pMoved->GetTime(), 2 * kQuarter);
    EXPECT_EQ(pMoved->GetBPM(), 90);
    EXPECT_EQ(pMoved->GetScorePartner(), static_cast<CScoreSyncObject*>(pMark));
    EXPECT_EQ(Midi()->GetTempoEventAt(4 * kQuarter + 1), pMoved); // nothing left in the second bar
    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(pMark->GetMeasure(), ScoreMeasure(1));
    EXPECT_EQ(RozBytes(), marked);
    EXPECT_EQ(Dump(), dump);

    // A rate below 1 is refused and records nothing.
    const int nUndoable = m_document.GetHistory().GetUndoCount();
    CMidiNumericParam zero(0, Midi()->GetTempoEvent(), 5);
    EXPECT_FALSE(Midi()->GetTempoEvent()->SetParam(T(), &zero));
    EXPECT_EQ(m_document.GetHistory().GetUndoCount(), nUndoable);
    EXPECT_EQ(Dump(), dump);
}

TEST_F(MidiScoreLinkTest, TheInitialTempoFollowsTheDefaultTempo)
{
    Open("score-notation");
    const int nBefore = Midi()->GetTempoEvent()->GetMicrosecondsPerQuarter();
    // 60 half notes a minute are 120 quarters.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    m_document.GetScore()->SetDefaultTempoUndoable(T(), 3, 0, 60);
    T()->End();
    EXPECT_EQ(Midi()->GetTempoEvent()->GetMicrosecondsPerQuarter(), 500000);
    EXPECT_EQ(Midi()->GetTempoEventAt(1), Midi()->GetTempoEvent());
    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(Midi()->GetTempoEvent()->GetMicrosecondsPerQuarter(), nBefore);
}

TEST_F(MidiScoreLinkTest, TheFirstLyricLineOfAnEventIsALyricEventAtItsTime)
{
    Open("score-notation");
    const std::string dump = Dump();
    CVerticalEventChunk* pEvent = ScoreMeasure(0)->FindNextMainEvent(nullptr);
    ASSERT_NE(pEvent, nullptr);
    struct Case {
        const char* text;
        char separator;
        const char* midi;
    };
    // A syllable that ends its word keeps its space; one that goes on does
    // not; a held syllable sounds as no text.
    const Case cases[] = {{"la", ' ', "la "}, {"so", '-', "so"}, {"_", ' ', ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        pEvent->SetLyricTextUndoable(T(), 0, c.text, c.separator);
        T()->End();
        auto* pLyric = dynamic_cast<CMidiLyricText*>(pEvent->GetMidiPartner());
        ASSERT_NE(pLyric, nullptr);
        EXPECT_EQ(pLyric->GetMeasure(), StaffTrack()->GetFirstMeasure());
        EXPECT_EQ(pLyric->GetTime(), 0);
        EXPECT_STREQ(pLyric->GetText().GetString(), c.midi);
        const std::vector<BYTE> data = pLyric->GetData();
        EXPECT_EQ(std::string(data.begin(), data.end()), c.midi);
        ASSERT_TRUE(m_document.GetHistory().Undo());
        EXPECT_EQ(pEvent->GetMidiPartner(), nullptr);
        EXPECT_EQ(Dump(), dump);
    }
    // The second line does not play.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pEvent->SetLyricTextUndoable(T(), 1, "ah", ' ');
    T()->End();
    EXPECT_EQ(pEvent->GetMidiPartner(), nullptr);
}

TEST_F(MidiScoreLinkTest, ATempoRampRunsFromItsFirstEventToTheEndOfItsLast)
{
    Open("score-notation");
    CAccelerandoChunkData* pRamp = InsertMidiTestRamp(&m_document, ScoreMeasure(0), ScoreMeasure(1));
    ASSERT_NE(pRamp, nullptr);
    // From the chord at the first bar's start to the end of the whole note
    // that starts the second bar.
    ASSERT_EQ(pRamp->GetEvents().size(), 3u);
    EXPECT_EQ(pRamp->GetStartTick(), 0);
    EXPECT_EQ(pRamp->GetEndTick(), 8 * kQuarter);
    // A column without its MIDI partner places no ramp.
    Midi()->GetPart(0)->GetSystem(0)->Unlink();
    EXPECT_EQ(pRamp->GetStartTick(), 0);
    EXPECT_EQ(pRamp->GetEndTick(), 8 * kQuarter);
}

TEST_F(MidiScoreLinkTest, ColumnsTakeTheirMetrumAndBarsFromTheScore)
{
    Open("score-notation");
    CTimeSignatureChunk* pTime = ScoreSystem(0)->GetTimeSignature();
    ASSERT_NE(pTime, nullptr);
    CMidiSystem* pFirst = Midi()->GetPart(0)->GetSystem(0);
    // The symbol form 6/0 counts its numerator as the beat: 6/6.
    ASSERT_TRUE(pTime->Set(6, 0, false));
    UpdateMidiSystem(ScoreSystem(0), pFirst);
    EXPECT_EQ(pFirst->GetMetrum(), (MidiMetrum{6, 6, 120, 8}));
    // The metrum runs on only into columns without a meter of their own
    // in the score: here the second column follows the same time signature.
    EXPECT_EQ(Midi()->GetPart(0)->GetSystem(1)->GetMetrum(), (MidiMetrum{6, 6, 120, 8}));
    // A multi-measure rest of 8 bars is 8 bars long; a count of 0 one bar.
    ScoreSystem(0)->SetMultiRest(8);
    UpdateMidiSystem(ScoreSystem(0), pFirst);
    EXPECT_EQ(pFirst->GetBarCount(), 8);
    EXPECT_EQ(pFirst->GetLength(), 8 * pFirst->GetBarLength());
    ScoreSystem(0)->SetMultiRest(0);
    UpdateMidiSystem(ScoreSystem(0), pFirst);
    EXPECT_EQ(pFirst->GetBarCount(), 1);
}

// A column locked to its time signature lasts its metrum's bar; one
// played as written (its own lock off, or the document's "Play all
// measures as written") lasts its longest measure, and its notes sound
// whole. Here both bars in 3/4 hold four quarters.
TEST_F(MidiScoreLinkTest, AColumnPlayedAsWrittenLastsItsLongestMeasure)
{
    Open("score-notation");
    ASSERT_TRUE(ScoreSystem(0)->GetTimeSignature()->Set(3, 4, false));
    ASSERT_TRUE(BuildMidiFromScore(m_document.GetScore(), Midi()));
    // A step on a column builds the model anew: its part is fetched each time.
    auto expectTimes = [&](int nSecondStart, int nEnd, int nWholeNote) {
        EXPECT_EQ(Midi()->GetPart(0)->GetSystem(1)->GetStart(), nSecondStart);
        EXPECT_EQ(Midi()->GetEndTime(), nEnd);
        ASSERT_NE(MidiNote(FirstNote(1, 0)), nullptr);
        EXPECT_EQ(MidiNote(FirstNote(1, 0))->GetDuration(), nWholeNote);
    };
    expectTimes(3 * kQuarter, 6 * kQuarter, 3 * kQuarter);
    const std::string locked = Dump();

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ScoreSystem(0)->SetLayoutParamUndoable(T(), CSystem::PARAM_LOCK_TO_TIME_SIGNATURE, 0);
    T()->End();
    expectTimes(4 * kQuarter, 7 * kQuarter, 3 * kQuarter);
    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(Dump(), locked);

    m_document.SetLocalInt(PROP_PLAY_AS_WRITTEN, 1);
    m_document.GetScore()->UpdateMidiLocks();
    expectTimes(4 * kQuarter, 8 * kQuarter, 4 * kQuarter);
    m_document.SetLocalInt(PROP_PLAY_AS_WRITTEN, 0);
    m_document.GetScore()->UpdateMidiLocks();
    EXPECT_EQ(Dump(), locked);
}

// Each entry of a part's play order names its system's MIDI column; none
// outside the order or for a system the model has no column for.
TEST_F(MidiScoreLinkTest, ThePlayOrderNamesTheMidiColumnOfEachEntry)
{
    Open("score-notation");
    CPlayOrder order;
    BuildPlayOrder(m_document.GetScore()->GetPart(0), &order);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(MidiSystemAt(order, 0), Midi()->GetPart(0)->GetSystem(0));
    EXPECT_EQ(MidiSystemAt(order, 1), Midi()->GetPart(0)->GetSystem(1));
    EXPECT_EQ(MidiSystemAt(order, 2), nullptr);
    EXPECT_EQ(MidiSystemAt(order, -1), nullptr);
    Midi()->RemoveAllParts();
    EXPECT_EQ(MidiSystemAt(order, 0), nullptr);
}

// Two columns that show different staves joined into one (a split line
// merged): the lower column's notes play on the staff they moved to, at the
// time of the column they joined, and Undo gives both columns back.
TEST_F(MidiScoreLinkTest, MergedColumnsPlayTheirStavesInOneColumn)
{
    Open("score-notation");
    CSystemManager* pManager = m_document.GetScore()->GetPart(0)->GetSystemManager();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_NE(pManager->InsertStaffUndoable(T(), CStaff::KIND_NORMAL, 1), nullptr);
    T()->End();
    // Each column shows the first staff only.
    for (int i = 0; i < 2; ++i)
        ScoreSystem(i)->GetMeasure(1)->SetVisible(false);
    ASSERT_TRUE(BuildMidiFromScore(m_document.GetScore(), Midi()));
    const auto pitchesOf = [](const CMidiMeasure* pMeasure) {
        std::vector<std::pair<int, int>> notes; // (tick, pitch)
        for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents())
            if (const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent))
                notes.emplace_back(pNote->GetTimeOffset(), pNote->GetPitch());
        return notes;
    };
    const auto secondBar = pitchesOf(StaffTrack()->GetMeasure(1));
    ASSERT_FALSE(secondBar.empty());
    const std::vector<BYTE> bytes = RozBytes();
    const std::string dump = Dump();

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_TRUE(ScoreSystem(1)->MergeInto(ScoreSystem(0), T()));
    T()->End();
    CMidiPart* pPart = Midi()->GetPart(0);
    ASSERT_EQ(pPart->GetSystemCount(), 1);
    ASSERT_EQ(pPart->GetTrackCount(), 3);
    EXPECT_EQ(pPart->GetTrack(2)->GetStaff(), pManager->GetStaff(1));
    EXPECT_EQ(pitchesOf(pPart->GetTrack(2)->GetMeasure(0)), secondBar);
    EXPECT_EQ(Midi()->GetEndTime(), 4 * kQuarter);
    // The model is the one the merged score builds.
    const std::string merged = Dump();
    ASSERT_TRUE(BuildMidiFromScore(m_document.GetScore(), Midi()));
    EXPECT_EQ(Dump(), merged);

    ExpectUndoGivesBack(bytes, dump);
}

// A score's pitch-bend, pressure and key-pressure marks are edited from
// their events in the model: the mark takes the value, its event plays it
// once the step ends, and Undo gives back the score's bytes and the model.
TEST_F(MidiScoreLinkTest, BendAndPressureEventsEditedInTheModelChangeTheirMarks)
{
    Open("score-notation");
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CChanPressureChunk* pChannel = T()->InsertChannelPressure(ScoreMeasure(0), T()->NewObjectId(), 0, 1, 90);
    CKeyPressureChunk* pKey = T()->InsertKeyPressure(ScoreMeasure(0), T()->NewObjectId(), 0, 1, 70, 64);
    CPitchBendChunk* pBend = T()->InsertPitchBend(ScoreMeasure(0), T()->NewObjectId(), 0, 1, -4096);
    T()->End();
    ASSERT_NE(pChannel, nullptr);
    ASSERT_NE(pKey, nullptr);
    ASSERT_NE(pBend, nullptr);
    const std::vector<BYTE> bytes = RozBytes();
    const std::string dump = Dump();
    const auto eventOf = [&](int nStatus) -> CMidiEvent* {
        for (CMidiTrackEvent* pEvent : StaffTrack()->GetMeasure(0)->GetEvents())
            if (pEvent->GetStoredStatus() == nStatus)
                return dynamic_cast<CMidiEvent*>(pEvent);
        return nullptr;
    };

    struct Edit {
        int nStatus;
        int nKind;
        int nTyped;
        std::function<int()> markValue;
        std::function<int(const CMidiEvent*)> eventValue;
    };
    const std::vector<Edit> edits = {
        {0xD0, 5, 40, [&] { return pChannel->GetPressure(); },
         [](const CMidiEvent* p) { return static_cast<const CMidiChannelPressure*>(p)->GetPressure(); }},
        {0xA0, 4, 67, [&] { return pKey->GetKey(); },
         [](const CMidiEvent* p) { return static_cast<const CMidiKeyPressure*>(p)->GetKey(); }},
        {0xA0, 5, 20, [&] { return pKey->GetPressure(); },
         [](const CMidiEvent* p) { return static_cast<const CMidiChannelPressure*>(p)->GetPressure(); }},
        {0xE0, 5, 1000, [&] { return pBend->GetValue(); },
         [](const CMidiEvent* p) { return static_cast<const CMidiPitchBend*>(p)->GetBendValue(); }}};
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.nStatus * 10 + e.nKind);
        CMidiEvent* pEvent = eventOf(e.nStatus);
        ASSERT_NE(pEvent, nullptr);
        std::unique_ptr<CMidiParam> pParam(pEvent->CreateParam(e.nKind));
        auto* pNumber = dynamic_cast<CMidiNumericParam*>(pParam.get());
        ASSERT_NE(pNumber, nullptr);
        pNumber->SetIntValue(e.nTyped);
        ASSERT_TRUE(pEvent->SetParam(T(), pParam.get()));
        EXPECT_EQ(e.markValue(), e.nTyped);
        ASSERT_NE(eventOf(e.nStatus), nullptr);
        EXPECT_EQ(e.eventValue(eventOf(e.nStatus)), e.nTyped);
        ExpectUndoGivesBack(bytes, dump);
    }
}

// A meta mark's text is edited from its event in the model: the mark takes
// it, the event plays it once the step ends, Undo gives the score back.
TEST_F(MidiScoreLinkTest, AMetaEventsTextEditedInTheModelChangesItsMark)
{
    Open("score-notation");
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CMetaEvChunk* pMark = T()->InsertMetaText(ScoreMeasure(1), T()->NewObjectId(), 6, 0, "Coda");
    T()->End();
    ASSERT_NE(pMark, nullptr);
    const std::vector<BYTE> bytes = RozBytes();
    const std::string dump = Dump();
    const auto textEvent = [&]() -> CMidiMetaText* {
        for (CMidiTrackEvent* pEvent : StaffTrack()->GetMeasure(1)->GetEvents())
            if (auto* pText = dynamic_cast<CMidiMetaText*>(pEvent))
                return pText;
        return nullptr;
    };
    ASSERT_NE(textEvent(), nullptr);
    std::unique_ptr<CMidiParam> pParam(textEvent()->CreateParam(5));
    ASSERT_NE(pParam, nullptr);
    ASSERT_TRUE(pParam->SetText("Fine"));
    ASSERT_TRUE(textEvent()->SetParam(T(), pParam.get()));
    EXPECT_STREQ(pMark->GetText().GetString(), "Fine");
    ASSERT_NE(textEvent(), nullptr);
    EXPECT_STREQ(textEvent()->GetText().GetString(), "Fine");
    ExpectUndoGivesBack(bytes, dump);
    EXPECT_STREQ(pMark->GetText().GetString(), "Coda");
}

// In a score's model the channel column of an event is its voice: a
// mark's event gives its mark the voice (the value modulo 4), a chord note
// moves to a chord of that voice, as one step "Change voice" that Undo takes
// back whole; a MIDI file's event still changes its channel.
TEST_F(MidiScoreLinkTest, AnEventsVoiceIsChangedInTheScore)
{
    Open("score-notation");
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CPitchBendChunk* pBend = T()->InsertPitchBend(ScoreMeasure(0), T()->NewObjectId(), 0, 1, 300);
    T()->End();
    ASSERT_NE(pBend, nullptr);
    const std::vector<BYTE> bytes = RozBytes();
    const std::string dump = Dump();
    const auto bendEvent = [&]() -> CMidiEvent* {
        for (CMidiTrackEvent* pEvent : StaffTrack()->GetMeasure(0)->GetEvents())
            if (pEvent->GetStoredStatus() == 0xE0)
                return dynamic_cast<CMidiEvent*>(pEvent);
        return nullptr;
    };
    ASSERT_NE(bendEvent(), nullptr);
    EXPECT_STREQ(bendEvent()->GetParamText(1, MIDI_MODE_PERFORMED).GetString(), "2");
    std::unique_ptr<CMidiParam> pVoice(bendEvent()->CreateParam(1));
    auto* pNumber = dynamic_cast<CMidiNumericParam*>(pVoice.get());
    ASSERT_NE(pNumber, nullptr);
    EXPECT_EQ(pNumber->GetIntValue(), 1);
    CMidiNumericParam six(6, bendEvent(), 1);
    ASSERT_TRUE(bendEvent()->SetParam(T(), &six));
    EXPECT_EQ(m_document.GetHistory().GetCurrentOperation()->GetLabelId(), IDS_UNDO_CHANGE_VOICE);
    EXPECT_EQ(pBend->GetVoice(), 2);
    EXPECT_EQ(bendEvent()->GetInstrument(), ScoreMeasure(0)->GetStaff()->GetVoiceInstrument(2));
    ExpectUndoGivesBack(bytes, dump);

    // The upper note of the first bar's chord goes to a chord of the second
    // voice; the measure then puts its voices in order (the upper chord
    // first), and each note plays through its voice's instrument.
    CNoteChunk* pLower = FirstNote(0, 0);
    CNoteChunk* pUpper = FirstNote(0, 1);
    ASSERT_NE(pUpper, nullptr);
    ASSERT_NE(pLower, pUpper);
    CMidiNote* pMidiUpper = MidiNote(pUpper);
    ASSERT_NE(pMidiUpper, nullptr);
    EXPECT_STREQ(pMidiUpper->GetParamText(1, MIDI_MODE_PERFORMED).GetString(), "1");
    CMidiNumericParam one(1, pMidiUpper, 1);
    ASSERT_TRUE(pMidiUpper->SetParam(T(), &one));
    EXPECT_NE(pUpper->GetStem(), pLower->GetStem());
    EXPECT_EQ(std::set<int>({pUpper->GetVoice(), pLower->GetVoice()}), (std::set<int>{0, 1}));
    for (CNoteChunk* pHead : {pUpper, pLower}) {
        ASSERT_NE(MidiNote(pHead), nullptr);
        EXPECT_EQ(MidiNote(pHead)->GetInstrument(), ScoreMeasure(0)->GetStaff()->GetVoiceInstrument(pHead->GetVoice()));
        EXPECT_EQ(MidiNote(pHead)->GetTime(), 0);
    }
    ExpectUndoGivesBack(bytes, dump);
    EXPECT_EQ(pUpper->GetStem(), pLower->GetStem());
}

// Events of a score's measure that stand for no score object keep their
// values when the measure takes its values from the score again (a
// controller without its mark, a note without its score note); a bound
// controller takes its mark's value back.
TEST_F(MidiScoreLinkTest, EventsWithoutAScorePartnerAreLeftUnchanged)
{
    Open("score-notation");
    // A controller mark at the start, its event then edited behind its back.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_NE(T()->InsertControlEvent(ScoreMeasure(0), T()->NewObjectId(), 0, 0, 7, 100 << 7), nullptr);
    T()->End();
    CMidiMeasure* pMeasure = StaffTrack()->GetMeasure(0);
    CMidiControlEvent* pBound = nullptr;
    for (CMidiTrackEvent* pEvent : pMeasure->GetEvents())
        if (auto* p = dynamic_cast<CMidiControlEvent*>(pEvent); p != nullptr && p->GetControlSource() != nullptr)
            pBound = p;
    ASSERT_NE(pBound, nullptr);
    pBound->SetControlValue(5 << 7);
    auto* pControl = new CMidiControlEvent(int(Midi()->NewObjectId()));
    pControl->SetController(11);
    pControl->SetControlValue(90);
    pControl->SetTimes(120, 120);
    ASSERT_TRUE(pMeasure->AddEvent(pControl));
    auto* pLoose = new CMidiNote(int(Midi()->NewObjectId()), 50, 70);
    pLoose->SetTimes(60, 60);
    pLoose->SetDurations(30, 30);
    ASSERT_TRUE(pMeasure->AddEvent(pLoose));

    pMeasure->RebuildFromScore(false);
    EXPECT_EQ(pBound->GetControlValue(), 100 << 7);
    ASSERT_EQ(pControl->GetMeasure(), pMeasure);
    EXPECT_EQ(pControl->GetTime(), 120);
    EXPECT_EQ(pControl->GetController(), 11);
    EXPECT_EQ(pControl->GetControlValue(), 90);
    ASSERT_EQ(pLoose->GetMeasure(), pMeasure);
    EXPECT_EQ(pLoose->GetPitch(), 50);
    EXPECT_EQ(pLoose->GetTime(), 60);
    EXPECT_EQ(pLoose->GetDuration(), 30);
}

TEST_F(MidiScoreLinkTest, WhileTheSwitchIsClearNotesAreLeftAlone)
{
    Open("score-notation");
    CNoteChunk* pE = FirstNote(0, 0);
    CMidiNote* pNote = MidiNote(pE);
    ASSERT_NE(pNote, nullptr);
    pNote->SetPitch(10);
    SetScoreSyncEnabled(false);
    EXPECT_EQ(SyncMidiNote(pE, pNote->GetMeasure(), pNote), pNote);
    EXPECT_EQ(pNote->GetPitch(), 10);
    SetScoreSyncEnabled(true);
    EXPECT_EQ(SyncMidiNote(pE, pNote->GetMeasure(), pNote), pNote);
    EXPECT_EQ(pNote->GetPitch(), 64);
    EXPECT_EQ(SyncMidiNote(pE, nullptr, pNote), nullptr);
}

TEST(MidiScoreLinkBuildTest, AScoreWithoutPartsGivesAModelWithoutParts)
{
    CScore score;
    CMidi midi;
    midi.InsertNewPart(0);
    EXPECT_FALSE(BuildMidiFromScore(&score, &midi));
    EXPECT_EQ(midi.GetPartCount(), 0);
    midi.AttachScore(&score);
    EXPECT_EQ(midi.GetPartCount(), 0);
    midi.AttachScore(nullptr);
}

TEST(MidiScoreLinkBuildTest, TieContinuationNeedsTheNextNoteToStartWhereTheFirstEnds)
{
    // Two 4/4 bars of 480 ticks in one track.
    CMidi midi;
    CMidiPart* pPart = midi.InsertNewPart(0);
    auto* pTrack = new CMidiTrack(0, pPart, false);
    pPart->AppendTrack(pTrack);
    pPart->AppendSystem(true);
    pPart->AppendSystem(true);
    struct Case {
        int firstBar, firstTime, firstDuration, secondBar, secondTime;
        bool tied;
    };
    const Case cases[] = {
        {0, 0, 240, 0, 240, true},   // same bar, back to back
        {0, 0, 240, 0, 250, false},  // a gap
        {0, 240, 240, 1, 0, true},   // to the bar line, then the next bar's start
        {0, 240, 200, 1, 0, false},  // ends before the bar line
        {0, 240, 240, 1, 10, false}, // the next bar's note starts late
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.firstTime << "+" << c.firstDuration << " -> " << c.secondTime);
        auto* pA = new CMidiNote(0);
        auto* pB = new CMidiNote(0);
        pA->SetTimes(c.firstTime, c.firstTime);
        pA->SetDurations(c.firstDuration, c.firstDuration);
        pB->SetTimes(c.secondTime, c.secondTime);
        pTrack->GetMeasure(c.firstBar)->AddEvent(pA);
        pTrack->GetMeasure(c.secondBar)->AddEvent(pB);
        EXPECT_EQ(IsTieContinuation(pA, pB), c.tied);
        pA->GetMeasure()->RemoveEvent(pA, true);
        pB->GetMeasure()->RemoveEvent(pB, true);
    }
    CMidiNote lone(0);
    EXPECT_FALSE(IsTieContinuation(&lone, nullptr));
    EXPECT_FALSE(IsTieContinuation(nullptr, &lone));
}

TEST(MidiScoreLinkBuildTest, TempoConversionsBetweenBeatUnitsAndQuarters)
{
    struct Case {
        int code, dots, rate, quarters;
    };
    const Case cases[] = {
        {5, 0, 120, 60}, {4, 1, 100, 150}, {4, 1, 60, 90}, {3, 0, 60, 120}, {4, 0, 96, 96}, {0, 0, 80, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.code << "/" << c.dots << " at " << c.rate);
        EXPECT_EQ(ToQuarterNoteTempo(c.code, c.dots, c.rate), c.quarters);
        EXPECT_EQ(FromQuarterNoteTempo(c.quarters, c.code, c.dots), c.rate);
    }
    EXPECT_EQ(FromQuarterNoteTempo(100, 3, 0), 50);
    EXPECT_EQ(GetNoteValueUnits(4, 2), 16384 + 8192 + 4096);
}

} // namespace
