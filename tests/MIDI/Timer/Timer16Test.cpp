// Timer16: the ring of timed events, the routing of taken messages with the
// sounding-key bookkeeping, the control messages of the time base and the
// metronome, all seen through a capturing output device on port 1.
#include "MIDI/Timer/MidiOut16.h"
#include "MIDI/Timer/Timer16.h"
#include "Mac/MacMFC/WinApi/Multimedia.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/Windows/Wnd.h"
#include "Timer/Timer16CaptureDevice.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include <functional>
#include <thread>

namespace qv {
namespace {

constexpr DWORD kTimer16TestPort = 1u << 24;

Timer16Event Timer16TestEvent(int nTime, DWORD dwForward, DWORD dwBackward = 0)
{
    Timer16Event event;
    event.nTime = nTime;
    event.dwForward = dwForward;
    event.dwBackward = dwBackward;
    return event;
}

class Timer16Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        Timer16CaptureDevice::Install();
        InitializeDll16(nullptr);
        MidiMessage16(0x88000000 | 96 << 8, 0); // division 96, rate free
        MidiMessage16(0x87000000 | 96 << 8, 0); // rate 96
        MidiMessage16(0x93000000 | 4 << 16 | 2 << 8, 0);
        EnableSound16(0x2);
        GoToTime16(0, nullptr, 0, 1); // the time base counts from 0 again
        Timer16CaptureDevice::Take();
    }
    void TearDown() override
    {
        StopTimer16();
        DisableSound16();
        Timer16CaptureDevice::Uninstall();
        if (m_hBuffer != 0)
            FreeCircularBuffer16(m_hBuffer);
    }
    uint64_t NewBuffer(UINT nCapacity)
    {
        m_hBuffer = AllocCircularBuffer16(nCapacity);
        return m_hBuffer;
    }
    // Takes every event at once, as a call without timer does.
    void TakeAll() { GoToTime16(0, nullptr, m_hBuffer, 0); }

    uint64_t m_hBuffer = 0;
};

TEST_F(Timer16Test, TheRingKeepsItsLimitsAndHistory)
{
    const uint64_t hBuffer = NewBuffer(4096);
    auto* pBuffer = reinterpret_cast<Timer16Buffer*>(hBuffer);
    EXPECT_EQ(GetNextTime16(hBuffer, nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(GetLastPutTime16(hBuffer), 0u);
    CBufSetDir16(hBuffer, -1);
    EXPECT_EQ(GetLastPutTime16(hBuffer), 0x7FFFFFFFu);
    CBufSetDir16(hBuffer, 1);

    // The first event of an empty ring lies at both ends.
    const Timer16Event first = Timer16TestEvent(7, 0x90);
    PutEvent16(hBuffer, &first);
    EXPECT_EQ(pBuffer->nCount, 2u);
    EXPECT_EQ(pBuffer->nForwardAvailable, 1u);
    EXPECT_EQ(pBuffer->nBackwardAvailable, 1u);
    Timer16Event taken;
    ASSERT_EQ(GetEvent16(hBuffer, &taken), 1);
    EXPECT_EQ(taken.nTime, 7);
    EXPECT_EQ(GetEvent16(hBuffer, &taken), 0);

    // 1024 ahead of the sound at most (a quarter); the 1025th overflows and
    // overwrites nothing.
    for (int i = 1; i <= 1024; ++i) {
        const Timer16Event event = Timer16TestEvent(i, 0x90);
        PutEvent16(hBuffer, &event);
        ASSERT_EQ(pBuffer->wOverflow, 0) << i;
    }
    EXPECT_EQ(IsBufFull16(hBuffer), 1);
    const Timer16Event extra = Timer16TestEvent(9999, 0x90);
    PutEvent16(hBuffer, &extra);
    EXPECT_EQ(pBuffer->wOverflow, 1);
    EXPECT_EQ(GetLastPutTime16(hBuffer), 1024u);

    // Taken events stay as history up to a third (1365), oldest dropped first.
    int nNext = 1025;
    for (int nRound = 0; nRound < 3; ++nRound) {
        while (GetEvent16(hBuffer, &taken) == 1) {
        }
        for (int i = 0; i < 1024; ++i, ++nNext) {
            const Timer16Event event = Timer16TestEvent(nNext, 0x90);
            PutEvent16(hBuffer, &event);
        }
    }
    while (GetEvent16(hBuffer, &taken) == 1) {
    }
    EXPECT_EQ(taken.nTime, nNext - 1);
    EXPECT_EQ(pBuffer->nBackwardAvailable, 1365u);
    // Turned round, the history plays backward from the newest.
    ChangeDir16(hBuffer);
    ASSERT_EQ(GetEvent16(hBuffer, &taken), 1);
    EXPECT_EQ(taken.nTime, nNext - 2);
    int nBackward = 1;
    while (GetEvent16(hBuffer, &taken) == 1)
        ++nBackward;
    EXPECT_LE(nBackward, 1365);

    // Taken-event notices: pending from 30 queued, cleared at 20.
    for (int i = 0; i < 30; ++i)
        SetPending_WM_TAKENEVENT16(hBuffer, 1);
    EXPECT_EQ(IsPending_WM_TAKENEVENT16(hBuffer), 1);
    for (int i = 0; i < 9; ++i)
        SetPending_WM_TAKENEVENT16(hBuffer, 0);
    EXPECT_EQ(IsPending_WM_TAKENEVENT16(hBuffer), 1);
    SetPending_WM_TAKENEVENT16(hBuffer, 0);
    EXPECT_EQ(IsPending_WM_TAKENEVENT16(hBuffer), 0);
}

TEST_F(Timer16Test, AFullRingRefusesWithoutOverwriting)
{
    // Capacity 8: two slots of look-ahead; a count at capacity refuses too.
    const uint64_t hBuffer = NewBuffer(8);
    auto* pBuffer = reinterpret_cast<Timer16Buffer*>(hBuffer);
    for (int i = 0; i < 3; ++i) {
        const Timer16Event event = Timer16TestEvent(i, 0x90 | DWORD(60 + i) << 8);
        PutEvent16(hBuffer, &event);
    }
    EXPECT_EQ(pBuffer->wOverflow, 1);
    EXPECT_EQ(pBuffer->nForwardAvailable, 2u);
    pBuffer->nCount = pBuffer->nCapacity;
    const Timer16Event event = Timer16TestEvent(5, 0x90);
    PutEvent16(hBuffer, &event);
    EXPECT_EQ(pBuffer->wOverflow, 1);
    pBuffer->nCount = 3;
    Timer16Event taken;
    ASSERT_EQ(GetEvent16(hBuffer, &taken), 1);
    EXPECT_EQ(taken.dwForward, 0x90u | 60 << 8);
    ASSERT_EQ(GetEvent16(hBuffer, &taken), 1);
    EXPECT_EQ(taken.dwForward, 0x90u | 61 << 8);
}

TEST_F(Timer16Test, TakenNotesKeepTheSoundingKeysAndStoppingSilencesThem)
{
    const uint64_t hBuffer = NewBuffer(64);
    const DWORD kOn = kTimer16TestPort | 0x90;
    const DWORD kOff = kTimer16TestPort | 0x80;
    const Timer16Event events[] = {
        Timer16TestEvent(0, kOn | 0 << 8 | 100 << 16),  // key 0: never sent
        Timer16TestEvent(0, kOn | 60 << 8 | 100 << 16),
        Timer16TestEvent(0, kOn | 60 << 8 | 90 << 16),  // already sounding
        Timer16TestEvent(0, kOff | 61 << 8),            // silent key
        Timer16TestEvent(0, kOn | 2 | 64 << 8 | 80 << 16),
    };
    for (const Timer16Event& event : events)
        PutEvent16(hBuffer, &event);
    TakeAll();
    EXPECT_EQ(Timer16CaptureDevice::TakeMessages(),
              (std::vector<DWORD>{0x643C90, 0x5A3C90, 0x3D80, 0x504092}));
    EXPECT_EQ(GetSoundingKeyCount16(1, 0), 1);
    EXPECT_EQ(GetSoundingKeyCount16(1, 2), 1);
    EXPECT_FALSE(IsKeySounding16(1, 0, 0));

    // Per channel: sustain off, a note-off per sounding key, 120 and 123.
    AllNotesOff16();
    const std::vector<DWORD> sent = Timer16CaptureDevice::TakeMessages();
    ASSERT_EQ(sent.size(), 16u * 3 + 2);
    EXPECT_EQ(std::vector<DWORD>(sent.begin(), sent.begin() + 4), (std::vector<DWORD>{0x40B0, 0x3C80, 0x78B0, 0x7BB0}));
    EXPECT_EQ(std::vector<DWORD>(sent.begin() + 7, sent.begin() + 11),
              (std::vector<DWORD>{0x40B2, 0x4082, 0x78B2, 0x7BB2}));
    EXPECT_EQ(GetSoundingKeyCount16(1, 0), 0);
    EXPECT_FALSE(IsKeySounding16(1, 2, 64));
}

TEST_F(Timer16Test, RoutingOpensPortsAndDropsWhatHasNoPort)
{
    DisableSound16();
    Timer16CaptureDevice::Take();
    // A message to a port not yet enabled enables and opens it first.
    MidiMessage16(kTimer16TestPort | 0x90 | 60 << 8 | 64 << 16, 0);
    EXPECT_EQ(GetEnabledPorts16() & 0x2, 0x2u);
    EXPECT_NE(GetOpenPort16(1), nullptr);
    EXPECT_EQ(GetLastMidiOutResult16(), 0u);
    // Port 0x7F: every open port (the mapper sends nothing).
    MidiMessage16(0x7F000000 | 0xB0 | 7 << 8 | 100 << 16, 0);
    EXPECT_EQ(Timer16CaptureDevice::TakeMessages(), (std::vector<DWORD>{0x403C90, 0x6407B0}));
    // A port without a device stays closed: 5, the message dropped.
    MidiMessage16(9u << 24 | 0x90 | 60 << 8 | 64 << 16, 0);
    EXPECT_EQ(GetOpenPort16(9), nullptr);
    EXPECT_EQ(GetLastMidiOutResult16(), 5u);
    EXPECT_EQ(MidiOutShortMsg16(nullptr, 0x90), 5u);
    MidiOutPort16 mapper;
    EXPECT_EQ(MidiOutShortMsg16(&mapper, 0x90), 5u);
    EXPECT_TRUE(Timer16CaptureDevice::TakeMessages().empty());
}

TEST_F(Timer16Test, FiltersTranspositionsAndVolumeShapeTakenMessages)
{
    const uint64_t hBuffer = NewBuffer(64);
    // Channel 0 of port 1 blocks program changes; +10 semitones there; a
    // global -3 on top. A transposed key beyond 127 is held at 127.
    MidiMessage16(0x81000000 | (1 * 16 + 0) << 12 | 1, 0);
    MidiMessage16(0x82000000 | (1 * 16 + 0) << 12 | 10, 0);
    MidiMessage16(0x82FFF000 | 0xFD, 0);
    // The device does not take volumes: velocities are scaled to 50 %.
    Timer16CaptureDevice::SetVolumeAnswer(MMSYSERR_NOTSUPPORTED);
    MidiMessage16(0x85000000 | 1 << 16 | 50, 0);
    Timer16CaptureDevice::Take();
    const Timer16Event events[] = {
        Timer16TestEvent(0, kTimer16TestPort | 0xC0 | 5 << 8),
        Timer16TestEvent(0, kTimer16TestPort | 0xC1 | 5 << 8),
        Timer16TestEvent(0, kTimer16TestPort | 0x90 | 60 << 8 | 100 << 16),
        Timer16TestEvent(0, kTimer16TestPort | 0x90 | 125 << 8 | 100 << 16),
    };
    for (const Timer16Event& event : events)
        PutEvent16(hBuffer, &event);
    TakeAll();
    EXPECT_EQ(Timer16CaptureDevice::TakeMessages(), (std::vector<DWORD>{0x05C1, 0x324390, 0x327F90}));
    EXPECT_TRUE(IsKeySounding16(1, 0, 127));
    EXPECT_EQ(GetSoundingKeyCount16(1, 0), 2);

    // The global transposition silences what sounds before it changes.
    MidiMessage16(0x82FFF000 | 5, 0);
    const std::vector<DWORD> sent = Timer16CaptureDevice::TakeMessages();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[1], 0x4380u);
    EXPECT_EQ(sent[2], 0x7F80u);
    EXPECT_EQ(GetSoundingKeyCount16(1, 0), 0);
    // 0x98 clears the filters; 0x86 the transpositions and volumes.
    MidiMessage16(0x98000000, 0);
    MidiMessage16(0x86000000, 0);
    Timer16CaptureDevice::Take();
    const Timer16Event program = Timer16TestEvent(0, kTimer16TestPort | 0xC0 | 6 << 8);
    const Timer16Event note = Timer16TestEvent(0, kTimer16TestPort | 0x90 | 60 << 8 | 100 << 16);
    PutEvent16(hBuffer, &program);
    PutEvent16(hBuffer, &note);
    TakeAll();
    EXPECT_EQ(Timer16CaptureDevice::TakeMessages(), (std::vector<DWORD>{0x06C0, 0x643C90}));
}

TEST_F(Timer16Test, ABusyLockSkipsTheTick)
{
    const uint64_t hBuffer = NewBuffer(64);
    const Timer16Event event = Timer16TestEvent(0, kTimer16TestPort | 0x90 | 60 << 8 | 100 << 16);
    PutEvent16(hBuffer, &event);
    SetTimerData16(10, 0, 0, 0, 0, nullptr, hBuffer, 0, 0x2);
    std::atomic<bool> bHeld = false;
    std::atomic<bool> bRelease = false;
    std::thread holder([&] {
        LockTimer16();
        bHeld = true;
        while (!bRelease)
            std::this_thread::yield();
        UnlockTimer16();
    });
    while (!bHeld)
        std::this_thread::yield();
    Timer16Callback(1, 0, 100);
    EXPECT_TRUE(Timer16CaptureDevice::TakeMessages().empty());
    bRelease = true;
    holder.join();
    Timer16Callback(1, 0, 110);
    EXPECT_EQ(Timer16CaptureDevice::TakeMessages(), (std::vector<DWORD>{0x643C90}));
}

// Rate, division, tempo and time signature, as the table of control
// messages gives them.
TEST_F(Timer16Test, ControlMessagesSetTheTimeBase)
{
    struct Case {
        DWORD dwTempoMessage;
        DWORD dwTime;
        int nRate;
        int nStoredTempo;
    };
    MidiMessage16(0x88000000 | 480 << 8, 0);
    const Case cases[] = {
        {0x89000000 | 500000, 0, 240, 500000}, // 480 x 1000000 / 2000000
        {0x89000000 | 2, 0, 120, 500000},      // multiplier 2 doubles the whole note
        {0x89000000 | 1, 0, 240, 500000},
        {0x89000000 | 250000, 0, 480, 250000},
    };
    for (const Case& c : cases) {
        MidiMessage16(c.dwTempoMessage, c.dwTime);
        EXPECT_EQ(GetTimer16Rate(), c.nRate) << std::hex << c.dwTempoMessage;
        EXPECT_EQ(GetTimer16StoredTempo(), c.nStoredTempo) << std::hex << c.dwTempoMessage;
    }
    MidiMessage16(0x89000000 | 500000, 0);
    // 3/4: 360 ticks a measure, 1500 ms, beats of 500 ms.
    MidiMessage16(0x93000000 | 3 << 16 | 2 << 8, 0);
    EXPECT_EQ(GetTimer16TicksPerMeasure(), 360);
    EXPECT_EQ(GetTimer16MeasurePeriod(), 1500);
    EXPECT_EQ(GetTimer16BeatPeriod(), 500);

    // An override (time 0xFFFFFFFF) locks the tempo: the buffer's tempo
    // events change nothing until 0x98.
    MidiMessage16(0x89000000 | 1000000, kTimer16NoTime);
    EXPECT_TRUE(IsTimer16TempoLocked());
    EXPECT_EQ(GetTimer16Rate(), 120);
    MidiMessage16(0x89000000 | 250000, 480);
    EXPECT_EQ(GetTimer16Rate(), 120);
    MidiMessage16(0x98000000, 0);
    MidiMessage16(0x89000000 | 250000, 480);
    EXPECT_EQ(GetTimer16Rate(), 480);
    // The change counts from its tick: tick 480 stays where it was.
    EXPECT_EQ(TicksToMs16(480), 4000);
    EXPECT_EQ(TicksToMs16(960), 5000);
    EXPECT_EQ(MsToTicks16(5000), 960);
}

TEST_F(Timer16Test, RerouteChangesOnlyTheOldPortAndChannel)
{
    const uint64_t hBuffer = NewBuffer(64);
    const Timer16Event events[] = {
        Timer16TestEvent(0, kTimer16TestPort | 0x90 | 60 << 8, kTimer16TestPort | 0x80 | 60 << 8),
        Timer16TestEvent(1, kTimer16TestPort | 0x91 | 62 << 8, kTimer16TestPort | 0x81 | 62 << 8),
    };
    for (const Timer16Event& event : events)
        PutEvent16(hBuffer, &event);
    SetTimerData16(10, 0, 0, 0, 0, nullptr, hBuffer, 0, 0x2);
    // Port 1 channel 0 -> port 2 channel 3.
    MidiMessage16(0x9C000000 | 1 << 16 | 0 << 12 | 2 << 4 | 3, 0);
    Timer16Event taken;
    ASSERT_EQ(GetEvent16(hBuffer, &taken), 1);
    EXPECT_EQ(taken.dwForward, 0x02003C93u);
    EXPECT_EQ(taken.dwBackward, 0x02003C83u);
    ASSERT_EQ(GetEvent16(hBuffer, &taken), 1);
    EXPECT_EQ(taken.dwForward, 0x01003E91u);
    EXPECT_EQ(taken.dwBackward, 0x01003E81u);
}

TEST_F(Timer16Test, ClicksSoundOnlyWhileTheFlagsEnableThem)
{
    const uint64_t hBuffer = NewBuffer(64);
    MidiMessage16(0x88000000 | 480 << 8, 0);
    MidiMessage16(0x89000000 | 500000, 0);
    MidiMessage16(0x93000000 | 4 << 16 | 2 << 8, 0);
    // As the playback controller starts it: flags 0.
    SetTimerData16(10, 2000, 500, 0, 0, nullptr, hBuffer, 0, 0x2);
    for (int nMs = 0; nMs <= 2100; nMs += 10)
        Timer16Callback(1, 0, DWORD(nMs));
    EXPECT_TRUE(Timer16CaptureDevice::TakeMessages().empty());

    // Measure clicks (accent) and beat clicks, on channel 10 of the first
    // enabled port; each click ends the one before.
    MidiMessage16(0x91000000 | 6 << 8, 0);
    MidiMessage16(0x92000000 | 6 << 8, 0);
    for (int nMs = 2110; nMs <= 4200; nMs += 10)
        Timer16Callback(1, 0, DWORD(nMs));
    const std::vector<DWORD> sent = Timer16CaptureDevice::TakeMessages();
    // About 2 s at beats of 500 ms: four clicks, each note-on after the
    // note-off of the click before.
    const DWORD kAccent = 0x782A99, kNormal = 0x5A2A99;
    const long nAccents = std::count(sent.begin(), sent.end(), kAccent);
    const long nNormals = std::count(sent.begin(), sent.end(), kNormal);
    EXPECT_EQ(nAccents, 1);
    EXPECT_EQ(nNormals, 3);
    for (size_t i = 1; i < sent.size(); ++i) {
        if (sent[i] == kAccent || sent[i] == kNormal)
            EXPECT_EQ(sent[i - 1], sent[i - 2] == kAccent ? 0x2A89u : 0x2A89u) << i;
    }
}

// The tempo and time-signature notices a timer window receives: the tempo
// of a buffer event with its tick and the effective tempo, none for an
// override, and the time signature with its time and message bits.
class Timer16NoticeWindow : public CWnd, public ITimer16Window {
public:
    BOOL OnPeriod(int) override { return TRUE; }
    BOOL OnTakenEvent(int, void*) override { return TRUE; }
    BOOL OnBufferEmpty() override { return TRUE; }
    BOOL OnInputEvent() override { return TRUE; }
    BOOL OnTempoNotice(UINT nCode, DWORD dwValue) override
    {
        m_tempo.emplace_back(nCode, dwValue);
        return TRUE;
    }
    BOOL OnTimeSignatureNotice(UINT nCode, DWORD dwValue) override
    {
        m_signature.emplace_back(nCode, dwValue);
        return TRUE;
    }
    std::vector<std::pair<UINT, DWORD>> m_tempo;
    std::vector<std::pair<UINT, DWORD>> m_signature;
};

TEST_F(Timer16Test, TempoAndTimeSignatureNoticesReachTheWindow)
{
    GlobalEventFilter tasks;
    QCoreApplication::instance()->installEventFilter(&tasks);
    Timer16NoticeWindow window;
    SetTimerData16(10, 0, 0, 0, 0, &window, NewBuffer(64), 0, 0x2);
    MidiMessage16(0x88000000 | 480 << 8, 0);
    MidiMessage16(0x9D000000 | 100 << 12 | 50, 0); // the tempo scale 1/2
    QCoreApplication::processEvents();
    window.m_tempo.clear();
    MidiMessage16(0x89000000 | 500000, 480);
    MidiMessage16(0x89000000 | 400000, kTimer16NoTime); // an override: no notice
    MidiMessage16(0x93000000 | 3 << 16 | 2 << 8, 960);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.m_tempo, (std::vector<std::pair<UINT, DWORD>>{{kTimer16TimeNotice, 480},
                                                                   {kTimer16TempoNotice, 250000}}));
    EXPECT_EQ(window.m_signature, (std::vector<std::pair<UINT, DWORD>>{{kTimer16TimeNotice, 960},
                                                                       {kTimer16SignatureNotice, 0x030200}}));
    // A window that is no longer the timer's hears nothing more.
    SetTimerData16(10, 0, 0, 0, 0, nullptr, m_hBuffer, 0, 0x2);
    MidiMessage16(0x98000000, 0);
    MidiMessage16(0x89000000 | 500000, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.m_tempo.size(), 2u);
    MidiMessage16(0x9D000000 | 1 << 12 | 1, 0);
    QCoreApplication::instance()->removeEventFilter(&tasks);
}

// The window layer's timer replaced by one that only keeps the period it was
// asked for; the test then makes its calls at that period with explicit
// times, a millisecond of playback a tick (rate 1000).
class Timer16PeriodTest : public Timer16Test {
protected:
    void SetUp() override
    {
        Timer16Test::SetUp();
        m_saved = GetMultimediaTimerHooks();
        GetMultimediaTimerHooks().pfnCreate = [](UINT uDelay, UINT, LPTIMECALLBACK, DWORD_PTR, UINT) -> UINT_PTR {
            s_nTimerPeriod = uDelay;
            return kFakeTimer;
        };
        GetMultimediaTimerHooks().pfnDestroy = [](UINT_PTR) {};
        s_nTimerPeriod = 0;
        MidiMessage16(0x87000000 | 1000 << 8, 0);
    }
    void TearDown() override
    {
        Timer16Test::TearDown();
        GetMultimediaTimerHooks() = m_saved;
    }
    // One call of the timer at each of its periods up to nUntilMs, then
    // whatever it posted is handled.
    static void RunTimerUntil(int nUntilMs, const std::function<void(int)>& afterCall = {})
    {
        for (int nMs = int(s_nTimerPeriod); nMs <= nUntilMs; nMs += int(s_nTimerPeriod)) {
            Timer16Callback(kFakeTimer, 0, DWORD(nMs));
            QCoreApplication::processEvents();
            if (afterCall)
                afterCall(nMs);
        }
    }

    static constexpr UINT_PTR kFakeTimer = 79;
    static inline UINT s_nTimerPeriod = 0;
    MultimediaTimerHooks m_saved;
};

// A word due between two 10 ms steps goes out at the first call after its
// time: with the 1 ms the playback controller asks for, within a millisecond.
// A longer period is kept as asked; 0 starts no timer.
TEST_F(Timer16PeriodTest, TheTimerRunsAtTheAskedPeriodAndAWordGoesOutWithinIt)
{
    const uint64_t hBuffer = NewBuffer(64);
    struct Case {
        UINT nAsked;
        int nRuns;
        UINT nPeriod;
    };
    for (const Case& test : {Case{1, 1, 1}, Case{25, 1, 25}, Case{0, 0, 0}}) {
        SCOPED_TRACE(test.nAsked);
        ClearCircularBuffer16(hBuffer);
        s_nTimerPeriod = 0;
        for (const int nTime : {0, 15}) {
            const Timer16Event event = Timer16TestEvent(nTime, kTimer16TestPort | 0x90 | DWORD(60 + nTime) << 8 | 100 << 16);
            PutEvent16(hBuffer, &event);
        }
        GoToTime16(0, nullptr, 0, 1);
        ASSERT_EQ(StartTimer16(test.nAsked, 0, 0, kTimer16NoTime, 0, nullptr, hBuffer, 0, 0x2), test.nRuns);
        EXPECT_EQ(s_nTimerPeriod, test.nPeriod);
        if (test.nRuns == 0)
            continue;
        // The word due at 0 goes out as the timer starts.
        EXPECT_EQ(Timer16CaptureDevice::TakeMessages(), (std::vector<DWORD>{0x643C90}));
        int nSentAt = -1;
        RunTimerUntil(60, [&](int nMs) {
            if (nSentAt < 0 && !Timer16CaptureDevice::TakeMessages().empty())
                nSentAt = nMs;
        });
        EXPECT_GE(nSentAt, 15);
        EXPECT_LT(nSentAt, 15 + int(test.nPeriod));
        StopTimer16();
        AllNotesOff16();
        Timer16CaptureDevice::TakeMessages();
    }
}

// The position reaches the window every 10 ms of playback, as it did when
// the timer ran every 10 ms, and no more often, though the timer calls every
// millisecond and the window handles each notice at once.
class Timer16PositionWindow : public Timer16NoticeWindow {
public:
    explicit Timer16PositionWindow(uint64_t hBuffer) : m_hBuffer(hBuffer) {}
    BOOL OnPeriod(int nTick) override
    {
        m_ticks.push_back(nTick);
        SetPending_WM_PERIOD16(m_hBuffer, 0);
        return TRUE;
    }
    uint64_t m_hBuffer;
    std::vector<int> m_ticks;
};

TEST_F(Timer16PeriodTest, PositionNoticesKeepTheirPaceAtAPeriodOfOneMillisecond)
{
    GlobalEventFilter tasks;
    QCoreApplication::instance()->installEventFilter(&tasks);
    const uint64_t hBuffer = NewBuffer(64);
    Timer16PositionWindow window(hBuffer);
    SetTimerData16(1, 0, 0, kTimer16NoTime, 0, &window, hBuffer, 0, 0x2);
    for (int nMs = 0; nMs <= 100; ++nMs) {
        Timer16Callback(kFakeTimer, 0, DWORD(nMs));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(window.m_ticks, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));

    // A notice the window has not handled yet holds the next ones back; the
    // first call after it is handled tells the position.
    window.m_ticks.clear();
    for (int nMs = 101; nMs <= 125; ++nMs)
        Timer16Callback(kFakeTimer, 0, DWORD(nMs));
    QCoreApplication::processEvents();
    Timer16Callback(kFakeTimer, 0, 126);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.m_ticks, (std::vector<int>{110, 126}));
    QCoreApplication::instance()->removeEventFilter(&tasks);
}

} // namespace
} // namespace qv
