// Playback of a hand-built 120-bpm model through the sequencer, the player
// and the playback controller into a capturing device on port 1: the note
// words at their times (driven tick by tick, and by the real timer), the
// silencing at a stop, loop and seek, and the end of playback.
#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiChannelMap.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSignatureEvents.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/Playback/MidiPlayback.h"
#include "MIDI/Playback/MidiPlayer.h"
#include "MIDI/Playback/MidiSequencer.h"
#include "MIDI/Timer/MidiOut16.h"
#include "MIDI/Timer/Timer16.h"
#include "MIDI/Timer/Timer16State.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/WinApi/Multimedia.h"
#include "Mac/MacMFC/Windows/Timers.h"
#include "MidiScoreDocument.h"
#include "MidiScoreXml.h"
#include "Score/Barline.h"
#include "Score/DrumPatternList.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Timer/Timer16CaptureDevice.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>

namespace qv {
namespace {

// Quarter notes (120 ticks, 500 ms at 120 a minute) of 100 ticks on port 1,
// channel 0 (locked there, as chosen in the console), pitches 60, 62, 64,
// ... over as many 4/4 bars as they need.
struct SequencerTestModel {
    CMidiInstrument instrument;
    std::unique_ptr<CMidi> pMidi = std::make_unique<CMidi>();
    CMidiTrack* pTrack = nullptr;

    explicit SequencerTestModel(int nNotes, int nDuration = 100)
    {
        instrument.SetPort(1);
        instrument.SetChannel(0);
        instrument.SetChannelLocked(true);
        CMidiPart* pPart = pMidi->InsertNewPart(0);
        pTrack = new CMidiTrack(0, pPart, false);
        pPart->AppendTrack(pTrack);
        for (int i = 0; i < (nNotes + 3) / 4; ++i)
            pPart->AppendSystem(true);
        for (int i = 0; i < nNotes; ++i)
            AddNote(i * 120, 60 + 2 * i, nDuration);
    }
    CMidiNote* AddNote(int nTick, int nPitch, int nDuration, CMidiInstrument* pInstrument = nullptr)
    {
        auto* pNote = new CMidiNote(0, nPitch, 100);
        pNote->SetInstrument(pInstrument != nullptr ? pInstrument : &instrument);
        pTrack->MoveEventTo(pNote, nTick, false);
        pTrack->SetNoteDuration(pNote, nDuration);
        return pNote;
    }
    // 3/4 from the second bar on; the first two bars carry their time
    // signatures as events of the first track.
    void ThreeFourFromTheSecondBar()
    {
        CMidiPart* pPart = pMidi->GetPart(0);
        pPart->GetSystem(1)->SetMetrumRecord(MidiMetrum{3, 4, 24, 8});
        for (int nSystem : {0, 1})
            EXPECT_TRUE(pPart->GetSystem(nSystem)->GetMeasure(0)->AddEvent(new CMidiTimeSignature(90 + nSystem)));
    }
};

DWORD SequencerNoteOn(int nPitch)
{
    return 0x640090u | DWORD(nPitch) << 8;
}

bool IsSequencerNoteOn(DWORD dwMessage)
{
    return (dwMessage & 0xF0) == 0x90 && (dwMessage >> 16 & 0x7F) != 0;
}

class MidiSequencerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QCoreApplication::instance()->installEventFilter(&m_tasks);
        InstallMultimediaTimerHooks();
        Timer16CaptureDevice::Install();
        InitializeDll16(nullptr);
        // The capture device (port 1) is the one output chosen, as in
        // Playback Setup: playback hands out channels on it.
        DeleteMidiChannelMap();
        CMidiChannelMap* pMap = GetMidiChannelMap();
        pMap->SetPorts(pMap->GetPorts(), PortBit(0));
        m_pPlayback = GetMidiPlayback();
    }
    void TearDown() override
    {
        m_pPlayback->Stop();
        m_pPlayback->SetPlayer(nullptr);
        DeleteMidiPlayback();
        DeleteMidiChannelMap();
        DisableSound16();
        Timer16CaptureDevice::Uninstall();
        QCoreApplication::instance()->removeEventFilter(&m_tasks);
    }
    // Runs the GUI thread's notices for a while, or until playback ends.
    void RunFor(int nMs, bool bUntilStopped = false)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < nMs && !(bUntilStopped && !m_pPlayback->IsPlaying())) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
    }

    // Plays through the controller with a timer that never fires: the
    // callback runs only at the times DriveTo gives it, and its notices go
    // to the playback object as they would from the real timer.
    void PlayDriven(CMidiPlayer* pPlayer)
    {
        GetMultimediaTimerHooks().pfnCreate = [](UINT, UINT, LPTIMECALLBACK, DWORD_PTR, UINT) -> UINT_PTR { return 79; };
        GetMultimediaTimerHooks().pfnDestroy = [](UINT_PTR) {};
        m_pPlayback->SetPlayer(pPlayer);
        m_pPlayback->Play();
        ASSERT_TRUE(m_pPlayback->IsPlaying());
        const uint64_t hBuffer = pPlayer->GetSequencer()->GetBuffer();
        GoToTime16(0, nullptr, 0, 1); // the time base counts from 0
        SetTimerData16(10, 2000, 500, 0, 0, m_pPlayback, hBuffer, 0, 0x2);
        m_nDrivenMs = 0;
    }
    // The callback every 10 ms up to the time, each step's notices handled.
    std::vector<DWORD> DriveTo(int nMs)
    {
        std::vector<DWORD> noteOns;
        for (; m_nDrivenMs <= nMs && m_pPlayback->IsPlaying(); m_nDrivenMs += 10) {
            Timer16Callback(1, 0, DWORD(m_nDrivenMs));
            QCoreApplication::processEvents();
            for (const DWORD dwMessage : Timer16CaptureDevice::TakeMessages()) {
                if (IsSequencerNoteOn(dwMessage))
                    noteOns.push_back(dwMessage);
            }
        }
        return noteOns;
    }

    GlobalEventFilter m_tasks;
    CMidiPlayback* m_pPlayback = nullptr;
    int m_nDrivenMs = 0;
};

// The deterministic run: the callback is driven every 10 ms of playback time
// and each note word must come at the very step of its time.
TEST_F(MidiSequencerTest, NoteWordsComeAtTheirTimesTickByTick)
{
    SequencerTestModel model(6);
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(model.pMidi.get());
    m_pPlayback->SetPlayer(pPlayer);
    pPlayer->PrepareStart();
    const uint64_t hBuffer = pPlayer->GetSequencer()->GetBuffer();
    EXPECT_EQ(pPlayer->GetSequencer()->GetPortMask(), 0x2u);
    EXPECT_EQ(GetTimer16Rate(), 240); // 480 ticks a whole note at 500000 us a quarter
    GoToTime16(0, nullptr, 0, 1); // the time base counts from 0
    SetTimerData16(10, 2000, 500, 0, 0, nullptr, hBuffer, 0, 0x2);
    Timer16CaptureDevice::Take();
    std::vector<std::pair<int, DWORD>> heard;
    for (int nMs = 0; nMs <= 3200; nMs += 10) {
        Timer16Callback(1, 0, DWORD(nMs));
        // A note-off's velocity is the note's own business: key and status count.
        for (const DWORD dwMessage : Timer16CaptureDevice::TakeMessages())
            heard.emplace_back(nMs, (dwMessage & 0xF0) == 0x80 ? dwMessage & 0xFFFF : dwMessage);
    }
    std::vector<std::pair<int, DWORD>> expected;
    for (int i = 0; i < 6; ++i) {
        expected.emplace_back(i * 500, SequencerNoteOn(60 + 2 * i));
        // 100 ticks: 416.67 ms, due at the first step after it.
        expected.emplace_back(i * 500 + 420, 0x000080u | DWORD(60 + 2 * i) << 8);
    }
    EXPECT_EQ(heard, expected);
}

// The first track's time signatures reach the timer as their words, which
// set the bar the metronome counts: 4/4, then 3/4 from the second bar.
TEST_F(MidiSequencerTest, TheFirstTracksTimeSignaturesSetTheMetronomesBar)
{
    SequencerTestModel model(6);
    model.ThreeFourFromTheSecondBar();
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(model.pMidi.get());
    m_pPlayback->SetPlayer(pPlayer);
    pPlayer->PrepareStart();
    GoToTime16(0, nullptr, 0, 1);
    SetTimerData16(10, 2000, 500, 0, 0, nullptr, pPlayer->GetSequencer()->GetBuffer(), 0, 0x2);
    Timer16().nSignatureNumerator = 0; // neither word has come yet
    const auto driveTo = [](int nFrom, int nTo) {
        for (int nMs = nFrom; nMs <= nTo; nMs += 10)
            Timer16Callback(1, 0, DWORD(nMs));
    };
    driveTo(0, 1990);
    EXPECT_EQ(Timer16().nSignatureNumerator, 4);
    EXPECT_EQ(Timer16().nSignatureDenominator, 4);
    driveTo(2000, 2100); // the second bar starts at tick 480
    EXPECT_EQ(Timer16().nSignatureNumerator, 3);
    EXPECT_EQ(Timer16().nSignatureDenominator, 4);
}

// A start within a bar plays in the time signature in force there, though
// that signature's word lies before the start: the timer counts bars of 3/4
// (1500 ms at 120 a minute), not the first bar's 4/4 it was started with.
TEST_F(MidiSequencerTest, AStartWithinThePiecePlaysInTheTimeSignatureInForce)
{
    SequencerTestModel model(12);
    model.ThreeFourFromTheSecondBar();
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(model.pMidi.get());
    m_pPlayback->SetPlayer(pPlayer);
    pPlayer->Rewind();
    pPlayer->Seek(600); // the second bar starts at 480
    Timer16().nSignatureNumerator = 0;
    m_pPlayback->Play();
    RunFor(200);
    EXPECT_TRUE(m_pPlayback->IsPlaying());
    EXPECT_EQ(Timer16().nSignatureNumerator, 3);
    EXPECT_EQ(Timer16().nSignatureDenominator, 4);
    EXPECT_EQ(Timer16().nMeasurePeriod, 1500);
    EXPECT_EQ(Timer16().nBeatPeriod, 500);
    m_pPlayback->Stop();
}

// Overlapping notes on one key: the first one's note-off is held back while
// the second, longer one sounds; a note whose channel is 255 has no slot in
// the note-end table and is checked, not indexed.
TEST_F(MidiSequencerTest, ALongerNoteOnTheSameKeyIsNotCutShort)
{
    // Declared before the model: the model's notes release their instrument
    // as the model goes, so the instrument must outlive it.
    CMidiInstrument noChannel;
    noChannel.SetPort(1);
    noChannel.SetChannel(255);
    SequencerTestModel model(0);
    model.pMidi->GetPart(0)->AppendSystem(true);
    model.AddNote(0, 60, 200);
    model.AddNote(60, 60, 300); // ends at 360, after the first one's 200
    model.AddNote(0, 70, 50, &noChannel);
    // Playback hands out channels only when an instrument's use changed:
    // after this assignment the bad channel reaches the sequencer.
    RefreshChannelAssignment(model.pMidi.get());
    noChannel.SetChannel(255);
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(model.pMidi.get());
    m_pPlayback->SetPlayer(pPlayer);
    pPlayer->PrepareStart();
    ASSERT_EQ(noChannel.GetChannel(), 255);
    EnableSound16(0x2);
    Timer16CaptureDevice::Take();
    GoToTime16(10000, nullptr, pPlayer->GetSequencer()->GetBuffer(), 0);
    std::vector<DWORD> noteOffs60;
    for (const DWORD dwMessage : Timer16CaptureDevice::TakeMessages()) {
        if ((dwMessage & 0xFFF0) == 0x3C80 || ((dwMessage & 0xFFF0) == 0x3C90 && (dwMessage >> 16) == 0))
            noteOffs60.push_back(dwMessage);
    }
    EXPECT_EQ(noteOffs60.size(), 1u);
}

// When the real timer's thread calls the player. On a loaded machine that
// thread is at times not run for tens of milliseconds, and no player can send
// a note before its timer calls it; a thread sleeping beside it is no witness
// of that (measured at load 25-30: a note 36 ms late while such a thread
// never woke more than 6 ms late). So each note is judged against the calls
// the timer really made.
class TimerCallRecorder {
public:
    using Clock = std::chrono::steady_clock;

    TimerCallRecorder()
        : m_saved(GetMultimediaTimerHooks())
    {
        s_pfnCreate = m_saved.pfnCreate;
        s_nCalls.store(0);
        GetMultimediaTimerHooks().pfnCreate = &Create;
    }
    ~TimerCallRecorder() { GetMultimediaTimerHooks() = m_saved; }
    TimerCallRecorder(const TimerCallRecorder&) = delete;
    TimerCallRecorder& operator=(const TimerCallRecorder&) = delete;

    // The start of every call so far, in order.
    std::vector<Clock::time_point> Calls() const
    {
        return std::vector<Clock::time_point>(s_calls.begin(), s_calls.begin() + s_nCalls.load(std::memory_order_acquire));
    }

private:
    static UINT_PTR Create(UINT uDelay, UINT uResolution, LPTIMECALLBACK lpTimeProc, DWORD_PTR dwUser, UINT fuEvent)
    {
        s_pfnProc = lpTimeProc;
        return s_pfnCreate(uDelay, uResolution, &Called, dwUser, fuEvent);
    }
    static void Called(UINT_PTR uTimer, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR dw1, DWORD_PTR dw2)
    {
        const size_t n = s_nCalls.load(std::memory_order_relaxed);
        if (n < s_calls.size()) {
            s_calls[n] = Clock::now();
            s_nCalls.store(n + 1, std::memory_order_release);
        }
        s_pfnProc(uTimer, uMsg, dwUser, dw1, dw2);
    }

    MultimediaTimerHooks m_saved;
    static inline decltype(MultimediaTimerHooks::pfnCreate) s_pfnCreate = nullptr;
    static inline LPTIMECALLBACK s_pfnProc = nullptr;
    static inline std::array<Clock::time_point, 1 << 15> s_calls{};
    static inline std::atomic<size_t> s_nCalls = 0;
};

// The real timer: every note word goes out in the first timer call at or
// after its time (a call may find the player busy and leave it to the next
// one: 5 ms of them at most), never early; playback ends by itself after the
// last one, and the end silences the port (sustain off, note-offs, 120, 123
// on every channel).
TEST_F(MidiSequencerTest, TheTimerPlaysInTimeAndTheEndSilences)
{
    using Clock = TimerCallRecorder::Clock;
    using std::chrono::milliseconds;
    TimerCallRecorder recorder;
    SequencerTestModel model(4);
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(model.pMidi.get());
    m_pPlayback->SetPlayer(pPlayer);
    m_pPlayback->Play();
    ASSERT_TRUE(m_pPlayback->IsPlaying());
    EXPECT_TRUE(IsTimerRunning16());
    RunFor(5000, true);
    EXPECT_FALSE(m_pPlayback->IsPlaying());
    EXPECT_FALSE(IsTimerRunning16());
    const std::vector<Clock::time_point> calls = recorder.Calls();
    const std::vector<CapturedMidiMessage16> heard = Timer16CaptureDevice::Take();
    std::vector<CapturedMidiMessage16> noteOns;
    for (const CapturedMidiMessage16& message : heard) {
        if (IsSequencerNoteOn(message.dwMessage))
            noteOns.push_back(message);
    }
    ASSERT_EQ(noteOns.size(), 4u);
    ASSERT_FALSE(calls.empty());
    const auto Ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    for (size_t i = 0; i < noteOns.size(); ++i) {
        EXPECT_EQ(noteOns[i].dwMessage, SequencerNoteOn(60 + 2 * int(i)));
        // The first note goes out as playback starts; the timer counts whole
        // milliseconds from there, so a time is known to a millisecond.
        const Clock::time_point due = noteOns[0].when + milliseconds(500) * int(i);
        EXPECT_GE(Ms(noteOns[i].when - due), -2.0) << i << " came early";
        const auto firstCall = std::lower_bound(calls.begin(), calls.end(), due + milliseconds(2));
        const Clock::time_point called = firstCall != calls.end() ? *firstCall : due + milliseconds(2);
        EXPECT_LE(Ms(noteOns[i].when - called), 5.0)
            << i << " came " << Ms(noteOns[i].when - due) << " ms late, the timer's first call after its time "
            << Ms(called - due) << " ms";
    }
    // The timer itself calls every millisecond, as it was asked to; a loaded
    // machine delays some calls, not the run of them.
    std::vector<double> gaps;
    for (size_t i = 1; i < calls.size(); ++i)
        gaps.push_back(Ms(calls[i] - calls[i - 1]));
    ASSERT_GT(gaps.size(), 1000u);
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    EXPECT_LT(gaps[gaps.size() / 2], 3.0);
    ASSERT_GE(heard.size(), 48u);
    EXPECT_EQ(heard.back().dwMessage, 0x7BBFu);
    EXPECT_EQ(pPlayer->GetCurrentTick(), 0); // rewound to the start
    EXPECT_TRUE(pPlayer->IsAtStart());
}

TEST_F(MidiSequencerTest, StopSilencesWhatSounds)
{
    SequencerTestModel model(4, 400);
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(model.pMidi.get());
    m_pPlayback->SetPlayer(pPlayer);
    m_pPlayback->Play();
    RunFor(650); // two notes sound
    Timer16CaptureDevice::Take();
    m_pPlayback->Stop();
    EXPECT_FALSE(m_pPlayback->IsPlaying());
    const std::vector<DWORD> sent = Timer16CaptureDevice::TakeMessages();
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ(sent[4], 0x7BB0u);
    EXPECT_EQ(std::vector<DWORD>(sent.begin(), sent.begin() + 4), (std::vector<DWORD>{0x40B0, 0x3C80, 0x3E80, 0x78B0}));
    EXPECT_EQ(GetSoundingKeyCount16(1, 0), 0);
    // Nothing plays on after the stop.
    RunFor(600);
    EXPECT_TRUE(Timer16CaptureDevice::TakeMessages().empty());
}

TEST_F(MidiSequencerTest, LoopStartsAgainAndSeekStartsElsewhere)
{
    SequencerTestModel model(2);
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(model.pMidi.get());
    m_pPlayback->SetPlayer(pPlayer);
    model.pMidi->SetLoop(true);
    m_pPlayback->Play();
    RunFor(1900);
    EXPECT_TRUE(m_pPlayback->IsPlaying());
    m_pPlayback->Stop();
    std::vector<DWORD> noteOns;
    for (const DWORD dwMessage : Timer16CaptureDevice::TakeMessages()) {
        if (IsSequencerNoteOn(dwMessage))
            noteOns.push_back(dwMessage);
    }
    // 60 at 0, 62 at 500, the jump after 62 ends (917 ms), 60, 62 again.
    ASSERT_GE(noteOns.size(), 4u);
    EXPECT_EQ(std::vector<DWORD>(noteOns.begin(), noteOns.begin() + 4),
              (std::vector<DWORD>{SequencerNoteOn(60), SequencerNoteOn(62), SequencerNoteOn(60), SequencerNoteOn(62)}));

    // Seek to the second note: playback begins there.
    model.pMidi->SetLoop(false);
    pPlayer->Rewind();
    pPlayer->Seek(120);
    EXPECT_EQ(pPlayer->GetCurrentTick(), 120);
    m_pPlayback->Play();
    RunFor(2000, true);
    noteOns.clear();
    for (const DWORD dwMessage : Timer16CaptureDevice::TakeMessages()) {
        if (IsSequencerNoteOn(dwMessage))
            noteOns.push_back(dwMessage);
    }
    EXPECT_EQ(noteOns, (std::vector<DWORD>{SequencerNoteOn(62)}));
}

// A score with a repeat, two endings and a D.C. al Fine plays as the file
// of it is written: bars 1, 2, 1, 3, 4, then from the start without the
// repeat, bars 1 and 3 to the Fine, and playback ends there.
TEST_F(MidiSequencerTest, ADaCapoAlFinePlaysWithoutTheRepeatOnTheWayBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CQuavermill4Doc document;
    ASSERT_TRUE(OpenMusicXmlScoreDocument(&document, ScoreXml(RepeatedScoreMeasures(true, 240)),
                                          dir.filePath("dc.xml")));
    document.AttachMidiToScore();
    ASSERT_NE(document.GetMidi(), nullptr);
    CMidiPart* pPart = document.GetMidi()->GetPart(0);
    for (int nTrack = 0; nTrack < pPart->GetTrackCount(); ++nTrack)
        for (const auto& [pInstrument, nUses] : pPart->GetTrack(nTrack)->GetUseCounts())
            pInstrument->SetPort(1); // the capturing device
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(document.GetMidi());
    PlayDriven(pPlayer);
    std::vector<int> keys;
    std::vector<int> onsets; // ms
    for (int nMs = 100; nMs <= 20000 && m_pPlayback->IsPlaying(); nMs += 100) {
        for (const DWORD dwNoteOn : DriveTo(nMs)) {
            keys.push_back(int(dwNoteOn >> 8 & 0x7F));
            onsets.push_back(m_nDrivenMs);
        }
    }
    EXPECT_EQ(keys, (std::vector<int>{60, 62, 60, 64, 65, 60, 64}));
    ASSERT_GE(onsets.size(), 2u);
    // Playback ends with the bar of the Fine.
    EXPECT_FALSE(m_pPlayback->IsPlaying());
    EXPECT_LE(m_nDrivenMs, onsets.back() + (onsets.back() - onsets[onsets.size() - 2]) + 20);
}

// The first bar of a score repeated once, its last-ending note tied into the
// second bar: on the first pass the note ends where the play order jumps back
// (the bar after it is not what follows) and is struck again there; on the
// second pass it sounds on into the second bar as tied.
TEST_F(MidiSequencerTest, ANoteTiedOverARepeatEndsAtTheJump)
{
    CQuavermill4Doc document;
    ASSERT_TRUE(OpenMidiScoreDocument(&document, "score-notation"));
    CMidiPart* pPart = document.GetMidi()->GetPart(0);
    ASSERT_GE(pPart->GetSystemCount(), 2);
    auto* pFirstBar = dynamic_cast<CSystem*>(pPart->GetSystem(0)->GetScorePartner());
    ASSERT_NE(pFirstBar, nullptr);
    ASSERT_NE(pFirstBar->GetRightBarline(), nullptr);
    ASSERT_NE(pFirstBar->GetLeftBarline(), nullptr);
    pFirstBar->GetRightBarline()->SetParam(CBarlineChunk::PARAM_TYPE, CBarlineChunk::TYPE_REPEAT_END);
    pFirstBar->GetLeftBarline()->SetParam(CBarlineChunk::PARAM_REPEAT_COUNT, 2);
    CMidiNote* pTied = nullptr;
    CMidiNote* pInto = nullptr;
    for (int nTrack = 0; nTrack < pPart->GetTrackCount(); ++nTrack) {
        for (int nBar : {0, 1}) {
            for (CMidiTrackEvent* pEvent : pPart->GetTrack(nTrack)->GetMeasure(nBar)->GetEvents()) {
                auto* pNote = dynamic_cast<CMidiNote*>(pEvent);
                if (pNote == nullptr)
                    continue;
                pNote->GetInstrument()->SetPort(1); // the capturing device
                const auto endOf = [](const CMidiNote* p) { return p->GetTimeOffset() + p->GetDuration(); };
                if (nBar == 0 && (pTied == nullptr || endOf(pNote) > endOf(pTied)))
                    pTied = pNote;
                if (nBar == 1 && pInto == nullptr && pTied != nullptr && pTied->GetTrack() == pNote->GetTrack())
                    pInto = pNote;
            }
        }
    }
    ASSERT_NE(pTied, nullptr);
    ASSERT_NE(pInto, nullptr);
    pInto->SetTiePrevious(pTied);
    const DWORD dwKey = DWORD(pTied->GetPitch());
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(document.GetMidi());
    PlayDriven(pPlayer);
    const int nJumpMs = pPlayer->TicksToMs(pPart->GetSystem(0)->GetLength());
    std::vector<std::pair<int, bool>> heard; // (ms, struck) of the tied note's key
    for (; m_nDrivenMs <= 3 * nJumpMs + 1000 && m_pPlayback->IsPlaying(); m_nDrivenMs += 10) {
        Timer16Callback(1, 0, DWORD(m_nDrivenMs));
        QCoreApplication::processEvents();
        for (const DWORD dwMessage : Timer16CaptureDevice::TakeMessages()) {
            if ((dwMessage & 0xE0) == 0x80 && (dwMessage >> 8 & 0x7F) == dwKey)
                heard.emplace_back(m_nDrivenMs, IsSequencerNoteOn(dwMessage));
        }
    }
    EXPECT_FALSE(m_pPlayback->IsPlaying());
    // Struck, ended at the jump, struck again, ended (the end of playback
    // may silence the key once more).
    ASSERT_GE(heard.size(), 4u);
    EXPECT_TRUE(heard[0].second);
    EXPECT_FALSE(heard[1].second);
    EXPECT_TRUE(heard[2].second);
    EXPECT_FALSE(heard[3].second);
    EXPECT_NEAR(heard[1].first, nJumpMs, 10);
    EXPECT_GT(heard[3].first, 2 * nJumpMs) << "the second pass is tied into the second bar";
}

// A piece of 3,200 words, far more than the buffer takes ahead (a quarter of
// its 4,096 slots) and more than it holds at all: the refills after the
// buffer-empty notices go on around the ring and every word comes once,
// never early. The ring is refilled only once it has run dry, so a word due
// at the step that took the last buffered one may come one period later.
// Four-note chords on four channels every 30 ticks (125 ms), each note 24
// ticks long.
TEST_F(MidiSequencerTest, ALongPieceGoesAroundTheRingWithoutLosingAWord)
{
    constexpr int kSteps = 400;
    CMidiInstrument channels[4];
    SequencerTestModel model(0);
    CMidiPart* pPart = model.pMidi->GetPart(0);
    for (int i = 0; i < kSteps * 30 / 480 + 1; ++i)
        pPart->AppendSystem(true);
    // The steps each word is due at, in order.
    std::map<DWORD, std::vector<int>> expected;
    const auto stepOf = [](int nTick) { return (nTick * 1000 / 240 + 9) / 10 * 10; };
    for (int c = 0; c < 4; ++c) {
        channels[c].SetPort(1);
        channels[c].SetChannel(c);
        channels[c].SetChannelLocked(true);
    }
    for (int nStep = 0; nStep < kSteps; ++nStep) {
        for (int c = 0; c < 4; ++c) {
            const int nPitch = 40 + c * 12 + nStep % 11;
            model.AddNote(nStep * 30, nPitch, 24, &channels[c]);
            expected[0x640090u | DWORD(c) | DWORD(nPitch) << 8].push_back(stepOf(nStep * 30));
            expected[0x80u | DWORD(c) | DWORD(nPitch) << 8].push_back(stepOf(nStep * 30 + 24));
        }
    }
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(model.pMidi.get());
    PlayDriven(pPlayer);
    std::map<DWORD, std::vector<int>> heard;
    for (; m_pPlayback->IsPlaying() && m_nDrivenMs < 60000; m_nDrivenMs += 10) {
        Timer16Callback(1, 0, DWORD(m_nDrivenMs));
        QCoreApplication::processEvents();
        for (const DWORD dwMessage : Timer16CaptureDevice::TakeMessages()) {
            if ((dwMessage & 0xE0) == 0x80)
                heard[(dwMessage & 0xF0) == 0x80 ? dwMessage & 0xFFFF : dwMessage].push_back(m_nDrivenMs);
        }
    }
    EXPECT_FALSE(m_pPlayback->IsPlaying()) << "the end came";
    // The end silences nothing more: every note had ended.
    ASSERT_EQ(heard.size(), expected.size());
    int nLate = 0;
    for (const auto& [dwWord, steps] : expected) {
        const std::vector<int>& at = heard[dwWord];
        ASSERT_EQ(at.size(), steps.size()) << std::hex << dwWord;
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_GE(at[i], steps[i]) << std::hex << dwWord << std::dec << " #" << i;
            EXPECT_LE(at[i], steps[i] + 10) << std::hex << dwWord << std::dec << " #" << i;
            nLate += at[i] > steps[i] ? 1 : 0;
        }
    }
    EXPECT_LT(nLate, 10) << "only at the few refills";
}

// A timer that does not start stops and rewinds at once.
TEST_F(MidiSequencerTest, AFailedTimerStartStopsAndRewinds)
{
    SequencerTestModel model(2);
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(model.pMidi.get());
    m_pPlayback->SetPlayer(pPlayer);
    pPlayer->Seek(120);
    MultimediaTimerHooks saved = GetMultimediaTimerHooks();
    GetMultimediaTimerHooks().pfnCreate = nullptr;
    m_pPlayback->Play();
    GetMultimediaTimerHooks() = saved;
    EXPECT_FALSE(m_pPlayback->IsPlaying());
    EXPECT_TRUE(pPlayer->IsAtStart());
    EXPECT_EQ(pPlayer->GetCurrentTick(), 0);
    EXPECT_EQ(pPlayer->GetSequencer()->GetPendingCount(), 0);
}

// A score edit while the model plays refills its measures: the events it
// deletes, one sounding and one still to come, are let go by the playback
// (under the sanitizer a pointer kept to them is a use after free), and the
// rest plays on.
TEST_F(MidiSequencerTest, EventsRemovedWhilePlayingAreLetGo)
{
    SequencerTestModel model(0);
    model.pMidi->GetPart(0)->AppendSystem(true);
    std::vector<CMidiNote*> notes;
    for (int i = 0; i < 4; ++i)
        notes.push_back(model.AddNote(i * 120, 60 + 2 * i, 100));
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(model.pMidi.get());
    PlayDriven(pPlayer);
    EXPECT_EQ(DriveTo(200), std::vector<DWORD>{SequencerNoteOn(60)});
    const CMidiSequencer* pSequencer = pPlayer->GetSequencer();
    ASSERT_EQ(pSequencer->GetSoundingNotes(), std::vector<CMidiTrackEvent*>{notes[0]});
    const int nPending = pSequencer->GetPendingCount();
    for (CMidiNote* pNote : {notes[0], notes[1]})
        pNote->GetMeasure()->RemoveEvent(pNote, true);
    EXPECT_TRUE(pSequencer->GetSoundingNotes().empty());
    EXPECT_LT(pSequencer->GetPendingCount(), nPending);
    // 62 was already in the timer's buffer, whose words are copies.
    EXPECT_EQ(DriveTo(3000), (std::vector<DWORD>{SequencerNoteOn(62), SequencerNoteOn(64), SequencerNoteOn(66)}));
    EXPECT_FALSE(m_pPlayback->IsPlaying()); // the end came and stopped it
}

// The model's loop over a play range of the second bar: the bar's notes
// come again and again, each pass right after the last.
TEST_F(MidiSequencerTest, ALoopedRangePlaysItsBarAgain)
{
    SequencerTestModel model(12);
    model.pMidi->SetPlayRange(1, 1, false);
    model.pMidi->SetLoop(true);
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(model.pMidi.get());
    pPlayer->Rewind();
    EXPECT_EQ(pPlayer->GetCurrentTick(), 480);
    PlayDriven(pPlayer);
    const std::vector<DWORD> heard = DriveTo(4200);
    std::vector<DWORD> expected;
    for (int nPass = 0; nPass < 2; ++nPass) {
        for (int nPitch : {68, 70, 72, 74})
            expected.push_back(SequencerNoteOn(nPitch));
    }
    ASSERT_GE(heard.size(), expected.size());
    EXPECT_EQ(std::vector<DWORD>(heard.begin(), heard.begin() + 8), expected);
    EXPECT_TRUE(m_pPlayback->IsPlaying());
    EXPECT_TRUE(model.pMidi->IsPlaying());
    m_pPlayback->Stop();
    EXPECT_FALSE(model.pMidi->IsPlaying());
}

// Moving by measures along the columns of two 4/4 bars (480 ticks each);
// past the last column each step counts another pass of it (the end of the
// piece, 960, is the start of the second pass).
TEST_F(MidiSequencerTest, MoveByMeasuresGoesFromColumnToColumn)
{
    SequencerTestModel model(8);
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(model.pMidi.get());
    struct MoveCase {
        int nFrom;
        int nMeasures;
        bool bMoved;
        int nTo;
    };
    const MoveCase cases[] = {
        {0, 1, true, 480},    {600, -1, true, 0},   {0, -1, false, 0},   {500, 1, true, 960},
        {960, -1, true, 480}, {960, -2, true, 0},   {600, 0, false, 600},
        // Beyond the range end the position goes back to its start.
        {100, 3, true, 0},
    };
    for (const MoveCase& c : cases) {
        pPlayer->Seek(c.nFrom);
        EXPECT_EQ(pPlayer->MoveByMeasures(c.nMeasures), c.bMoved) << c.nFrom << " by " << c.nMeasures;
        EXPECT_EQ(pPlayer->GetCurrentTick(), c.nTo) << c.nFrom << " by " << c.nMeasures;
    }
}

// Scrubbing: no timer runs; each move sounds at once what it passes, forward
// messages going forward and undo messages going back (a note-off strikes its
// note again, a note-on ends it), the positions follow the scrub, a seek goes
// on scrubbing, and stopping silences and leaves the next play forward.
TEST_F(MidiSequencerTest, ScrubbingSoundsWhatItPassesInEitherDirection)
{
    SequencerTestModel model(4); // 60, 62, 64, 66 at 0, 120, 240, 360 for 100 ticks
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(model.pMidi.get());
    StartScrubbing(model.pMidi.get());
    ASSERT_TRUE(model.pMidi->IsScrubbing());
    EXPECT_FALSE(IsTimerRunning16());
    Timer16CaptureDevice::Take();
    const DWORD dwOff60 = 0x3C80, dwOff62 = 0x3E80, dwOff64 = 0x4080;
    // A note-off's velocity is the note's own business: key and status count.
    const auto scrubTo = [&](int nTick) {
        pPlayer->ScrubTo(nTick);
        QCoreApplication::processEvents();
        std::vector<DWORD> heard;
        for (const DWORD dwMessage : Timer16CaptureDevice::TakeMessages())
            heard.push_back((dwMessage & 0xF0) == 0x80 ? dwMessage & 0xFFFF : dwMessage);
        return heard;
    };
    struct Move {
        int nTo;
        std::vector<DWORD> heard;
    };
    const Move moves[] = {
        {130, {SequencerNoteOn(60), dwOff60, SequencerNoteOn(62)}},
        {250, {dwOff62, SequencerNoteOn(64)}},
        {250, {}}, // standing still plays nothing again
        // Back over 64's start, 62 whole and 60's end: 60 sounds at 50.
        {50, {dwOff64, SequencerNoteOn(62), dwOff62, SequencerNoteOn(60)}},
        // Forward again from 50: 60 ends and 62 starts again.
        {130, {dwOff60, SequencerNoteOn(62)}},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.nTo);
        EXPECT_EQ(scrubTo(move.nTo), move.heard);
        EXPECT_NEAR(pPlayer->GetPosition(), move.nTo, 1);
        EXPECT_NEAR(pPlayer->GetPartPosition(0), move.nTo, 1);
        EXPECT_TRUE(model.pMidi->IsScrubbing());
    }

    // The pointer jumps: the scrub goes on from there.
    pPlayer->SeekScore(360);
    Timer16CaptureDevice::Take(); // the stop of the seek silences 62
    ASSERT_TRUE(model.pMidi->IsScrubbing());
    EXPECT_FALSE(IsTimerRunning16());
    EXPECT_EQ(scrubTo(400), (std::vector<DWORD>{SequencerNoteOn(66)}));

    m_pPlayback->Stop();
    const std::vector<DWORD> sent = Timer16CaptureDevice::TakeMessages();
    ASSERT_GE(sent.size(), 4u); // then the controllers of the other channels
    EXPECT_EQ(std::vector<DWORD>(sent.begin(), sent.begin() + 4), (std::vector<DWORD>{0x40B0, 0x4280, 0x78B0, 0x7BB0}));
    EXPECT_EQ(GetSoundingKeyCount16(1, 0), 0);
    EXPECT_FALSE(model.pMidi->IsScrubbing());

    // After a scrub that went back, playing runs the timer forward again.
    pPlayer->Rewind();
    PlayDriven(pPlayer);
    EXPECT_EQ(DriveTo(600), (std::vector<DWORD>{SequencerNoteOn(60), SequencerNoteOn(62)}));
}

// A score whose automatic drum track is switched on plays the style's drum
// notes on the percussion channel, in time with the score; switching it on
// is one step, and the score file keeps it.
TEST_F(MidiSequencerTest, AScoresAutomaticDrumTrackPlaysOnThePercussionChannel)
{
    CQuavermill4Doc document;
    ASSERT_TRUE(OpenMidiScoreDocument(&document, "score-notation"));
    CScore* pScore = document.GetScore();
    // A click on every quarter: key 77, velocity 85.
    CDrumPatternList patterns;
    patterns.Add(CString("Click 4_4"), 0);
    ASSERT_TRUE(patterns.HasSteps());
    pScore->SetDrumTrackUndoable(document.GetTransaction(), patterns, pScore->GetPart(0));
    CMidiPart* pPart = document.GetMidi()->GetPart(0);
    CMidiTrack* pDrums = pPart->GetDrumTrack();
    ASSERT_NE(pDrums, nullptr);
    EXPECT_EQ(pDrums->GetMeasureCount(), pPart->GetSystemCount());

    for (CMidiTrack* pTrack = document.GetMidi()->GetFirstTrack(); pTrack != nullptr;
         pTrack = document.GetMidi()->GetNextTrack(pTrack))
        for (const auto& [pInstrument, nUses] : pTrack->GetUseCounts())
            pInstrument->SetPort(1); // the capturing device
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(document.GetMidi());
    PlayDriven(pPlayer);
    const int nBarMs = pPlayer->TicksToMs(pPart->GetSystem(0)->GetLength());
    const int nQuarterMs = pPlayer->TicksToMs(document.GetMidi()->GetDivision());
    std::vector<std::pair<int, DWORD>> clicks;
    for (; m_nDrivenMs <= 2 * nBarMs - 10 && m_pPlayback->IsPlaying(); m_nDrivenMs += 10) {
        Timer16Callback(1, 0, DWORD(m_nDrivenMs));
        QCoreApplication::processEvents();
        for (const DWORD dwMessage : Timer16CaptureDevice::TakeMessages())
            if (IsSequencerNoteOn(dwMessage) && (dwMessage & 0x0F) == 9)
                clicks.emplace_back(m_nDrivenMs, dwMessage);
    }
    m_pPlayback->Stop();
    // Two 4/4 bars: eight clicks, a quarter apart, from the start.
    ASSERT_EQ(clicks.size(), 8u);
    for (size_t i = 0; i < clicks.size(); ++i) {
        EXPECT_EQ(clicks[i].second, 0x554D99u) << i;
        EXPECT_NEAR(clicks[i].first, int(i) * nQuarterMs, 10) << i;
    }

    // Undo switches it off and Redo on again, each as a whole.
    // (A step may build the model anew.)
    ASSERT_TRUE(document.GetHistory().Undo());
    EXPECT_EQ(document.GetMidi()->GetPart(0)->GetDrumTrack(), nullptr);
    ASSERT_TRUE(document.GetHistory().Redo());
    pPart = document.GetMidi()->GetPart(0);
    ASSERT_NE(pPart->GetDrumTrack(), nullptr);

    // The file keeps the style and the part: the model built from it has the
    // same drum notes.
    CQuavermill4Doc reopened;
    ASSERT_TRUE(ReopenMidiScoreDocument(&reopened, pScore));
    const CMidiTrack* pReopened = reopened.GetMidi()->GetPart(0)->GetDrumTrack();
    ASSERT_NE(pReopened, nullptr);
    const auto notesOf = [](const CMidiTrack* pTrack) {
        std::vector<std::tuple<int, int, int, int>> notes;
        for (const CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext())
            for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents())
                if (const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent))
                    notes.emplace_back(pNote->GetTime(), pNote->GetDuration(), pNote->GetPitch(), pNote->GetVelocity());
        return notes;
    };
    EXPECT_EQ(notesOf(pReopened), notesOf(pPart->GetDrumTrack()));
    EXPECT_EQ(notesOf(pReopened).size(), size_t(4 * pPart->GetSystemCount()));
}

// Whole measures selected in the score: Play plays their columns alone, from
// the first selected one to the first unselected one after it, in written
// order; with nothing selected the whole piece plays again.
TEST_F(MidiSequencerTest, SelectedMeasuresAreWhatPlays)
{
    CQuavermill4Doc document;
    ASSERT_TRUE(OpenMidiScoreDocument(&document, "score-notation"));
    // A third, empty bar after the fixture's two.
    CTransaction* pTransaction = document.GetTransaction();
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_NE(document.GetScore()->GetPart(0)->GetSystemManager()->InsertSystemUndoable(pTransaction, 2, false), nullptr);
    pTransaction->End();
    CMidiPart* pPart = document.GetMidi()->GetPart(0);
    ASSERT_EQ(pPart->GetSystemCount(), 3);
    const auto scoreSystem = [&](int i) { return dynamic_cast<CSystem*>(pPart->GetSystem(i)->GetScorePartner()); };
    const auto select = [&](std::initializer_list<int> systems) {
        for (int i = 0; i < pPart->GetSystemCount(); ++i)
            for (int j = 0; j < scoreSystem(i)->GetMeasureCount(); ++j)
                scoreSystem(i)->GetMeasure(j)->ClearWholePending();
        for (const int i : systems)
            scoreSystem(i)->GetMeasure(0)->SetWholePending();
    };
    const auto orderOf = [&] {
        CPlayOrder order;
        pPart->BuildPlayOrder(&order);
        std::vector<int> systems;
        for (const CPlayOrderEntry& entry : order)
            systems.push_back(entry.nIndex);
        return systems;
    };
    select({1, 2});
    EXPECT_EQ(orderOf(), (std::vector<int>{1, 2}));
    select({0, 2});
    EXPECT_EQ(orderOf(), (std::vector<int>{0}));
    select({});
    EXPECT_EQ(orderOf().size(), size_t(pPart->GetSystemCount()));

    // What the selected bars 2 and 3 hold, on the time line that starts at bar 2.
    for (int nTrack = 0; nTrack < pPart->GetTrackCount(); ++nTrack)
        for (const auto& [pInstrument, nUses] : pPart->GetTrack(nTrack)->GetUseCounts())
            pInstrument->SetPort(1); // the capturing device
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(document.GetMidi());
    std::vector<std::pair<int, int>> expected; // (ms, key)
    for (int nTrack = 0; nTrack < pPart->GetTrackCount(); ++nTrack)
        for (const int nSystem : {1, 2})
            for (const CMidiTrackEvent* pEvent : pPart->GetTrack(nTrack)->GetMeasure(nSystem)->GetEvents())
                if (const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent); pNote != nullptr && pNote->GetTiePrevious() == nullptr)
                    expected.emplace_back(pPlayer->TicksToMs(pNote->GetTimeOffset() + (nSystem == 2 ? pPart->GetSystem(1)->GetLength() : 0)),
                                          pNote->GetPitch());
    ASSERT_FALSE(expected.empty());
    std::sort(expected.begin(), expected.end());

    select({1, 2});
    PlayDriven(pPlayer);
    std::vector<std::pair<int, int>> heard;
    const int nEndMs = pPlayer->TicksToMs(pPart->GetSystem(1)->GetLength() + pPart->GetSystem(2)->GetLength());
    for (; m_nDrivenMs <= nEndMs + 1000 && m_pPlayback->IsPlaying(); m_nDrivenMs += 10) {
        Timer16Callback(1, 0, DWORD(m_nDrivenMs));
        QCoreApplication::processEvents();
        for (const DWORD dwMessage : Timer16CaptureDevice::TakeMessages())
            if (IsSequencerNoteOn(dwMessage))
                heard.emplace_back(m_nDrivenMs, int(dwMessage >> 8 & 0x7F));
    }
    EXPECT_FALSE(m_pPlayback->IsPlaying()) << "the selection's end ends playback";
    ASSERT_EQ(heard.size(), expected.size());
    std::sort(heard.begin(), heard.end());
    for (size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].second, expected[i].second) << i;
        EXPECT_NEAR(heard[i].first, expected[i].first, 10) << i;
    }

    // Nothing selected: bar 1 opens the performance again.
    m_pPlayback->Stop();
    select({});
    m_pPlayback->GoToTime(0);
    PlayDriven(pPlayer);
    const std::vector<DWORD> opening = DriveTo(0);
    int nFirstKey = -1;
    for (int nTrack = 0; nTrack < pPart->GetTrackCount() && nFirstKey < 0; ++nTrack)
        for (const CMidiTrackEvent* pEvent : pPart->GetTrack(nTrack)->GetMeasure(0)->GetEvents())
            if (const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent); pNote != nullptr && pNote->GetTimeOffset() == 0) {
                nFirstKey = pNote->GetPitch();
                break;
            }
    ASSERT_GE(nFirstKey, 0);
    EXPECT_TRUE(std::any_of(opening.begin(), opening.end(), [&](DWORD dw) { return int(dw >> 8 & 0x7F) == nFirstKey; }));
}

} // namespace
} // namespace qv
