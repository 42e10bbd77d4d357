// bench_timer16_jitter [--seconds S] [--repeats N] [--hand-built]: plays S
// seconds (60 by default) of the yardstick score's MIDI model (16 parts x
// 400 measures, every instrument sent to port 1) through the sequencer, the
// player and the real Timer16 timer into a capturing output device, and
// prints each run's lateness of the note words against their times (50th
// and 99th percentile and maximum, in ms, counted from the first word, which
// goes out as the timer starts), the time from the play command to the
// first word (the first fill), how many words were dropped or came in
// another order, how many position updates the GUI thread made and the CPU
// time of the GUI thread and of the whole process (timer thread included). --hand-built plays a minute of four-note chords on every
// sixteenth at 120 quarters a minute instead.
//
// The times the words are due come from a first run in which the timer
// never fires and the callback is driven every millisecond with explicit
// times: each word's due time is the first millisecond at which the core
// sends it. The first (cold) timed run is printed beside the warm repeats
// (2 by default). Exit status 0 when nothing was dropped.
#include "YardstickScore.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/Playback/MidiPlayback.h"
#include "MIDI/Playback/MidiPlayer.h"
#include "MIDI/Playback/MidiSequencer.h"
#include "MIDI/Timer/MidiOut16.h"
#include "MIDI/Timer/Timer16.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/WinApi/Multimedia.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/Windows/Timers.h"
#include "Shell/Quavermill4Doc.h"
#include "Timer/Timer16CaptureDevice.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <vector>

#include <sys/resource.h>

using namespace qv;

namespace {

constexpr int kJitterStepTicks = 30; // a sixteenth at 120 ticks a quarter
constexpr int kJitterChord = 4;
constexpr int kJitterPort = 1; // the capturing device

// Four-note chords on every sixteenth on four channels of port 1.
struct HandBuiltModel {
    CMidiInstrument instruments[kJitterChord];
    std::unique_ptr<CMidi> pMidi = std::make_unique<CMidi>();

    explicit HandBuiltModel(int nSeconds)
    {
        CMidiPart* pPart = pMidi->InsertNewPart(0);
        auto* pTrack = new CMidiTrack(0, pPart, false);
        pPart->AppendTrack(pTrack);
        const int nTicks = nSeconds * 240; // 240 ticks a second at 120 a minute
        for (int i = 0; i < nTicks / 480 + 1; ++i)
            pPart->AppendSystem(true);
        for (int c = 0; c < kJitterChord; ++c) {
            instruments[c].SetPort(kJitterPort);
            instruments[c].SetChannel(c);
        }
        for (int nTick = 0; nTick + kJitterStepTicks <= nTicks; nTick += kJitterStepTicks) {
            for (int c = 0; c < kJitterChord; ++c) {
                auto* pNote = new CMidiNote(0, 48 + c * 7 + (nTick / kJitterStepTicks) % 12, 90);
                pNote->SetInstrument(&instruments[c]);
                if (!pTrack->MoveEventTo(pNote, nTick, false)) {
                    std::fprintf(stderr, "a note at tick %d did not go into the model\n", nTick);
                    delete pNote;
                    continue;
                }
                pTrack->SetNoteDuration(pNote, kJitterStepTicks - 6);
            }
        }
    }
};

// The yardstick score, its model built, every instrument sent to port 1.
struct YardstickModel {
    CQuavermill4Doc document;
    int nNotes = 0;

    YardstickModel()
    {
        nNotes = BuildYardstickScore(&document);
        document.AttachMidiToScore();
        CMidi* pMidi = document.GetMidi();
        if (pMidi == nullptr)
            return;
        std::set<CMidiInstrument*> instruments;
        for (int p = 0; p < pMidi->GetPartCount(); ++p) {
            CMidiPart* pPart = pMidi->GetPart(p);
            for (int s = 0; s < pPart->GetSystemCount(); ++s) {
                CMidiSystem* pSystem = pPart->GetSystem(s);
                for (int m = 0; CMidiMeasure* pMeasure = pSystem->GetMeasure(m); ++m) {
                    for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
                        if (auto* pMidiEvent = dynamic_cast<CMidiEvent*>(pEvent);
                            pMidiEvent != nullptr && pMidiEvent->GetInstrument() != nullptr)
                            instruments.insert(pMidiEvent->GetInstrument());
                    }
                }
            }
        }
        for (CMidiInstrument* pInstrument : instruments)
            pInstrument->SetPort(kJitterPort);
    }
};

struct TimedWord {
    int nMs;
    DWORD dwWord;
};

bool IsNoteWord(DWORD dwMessage)
{
    const DWORD dwKind = dwMessage & 0xF0;
    return dwKind == 0x80 || dwKind == 0x90;
}

void RunPostedTasks()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The driven run: the timer never fires, the callback runs every
// millisecond of playback time up to the limit, the notices handled after
// each call.
std::vector<TimedWord> DueTimes(CMidi* pMidi, int nLimitMs)
{
    CMidiPlayback* pPlayback = GetMidiPlayback();
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(pMidi);
    MultimediaTimerHooks& hooks = GetMultimediaTimerHooks();
    const MultimediaTimerHooks saved = hooks;
    hooks.pfnCreate = [](UINT, UINT, LPTIMECALLBACK, DWORD_PTR, UINT) -> UINT_PTR { return 79; };
    hooks.pfnDestroy = [](UINT_PTR) {};
    pPlayback->SetPlayer(pPlayer);
    Timer16CaptureDevice::Take();
    pPlayback->Play();
    std::vector<TimedWord> due;
    if (pPlayback->IsPlaying()) {
        GoToTime16(0, nullptr, 0, 1); // the time base counts from 0
        SetTimerData16(10, 2000, 500, 0, 0, pPlayback, pPlayer->GetSequencer()->GetBuffer(), 0,
                       1u << kJitterPort);
        for (int nMs = 0; nMs <= nLimitMs && pPlayback->IsPlaying(); ++nMs) {
            Timer16Callback(1, 0, DWORD(nMs));
            RunPostedTasks();
            for (const DWORD dwMessage : Timer16CaptureDevice::TakeMessages()) {
                if (IsNoteWord(dwMessage))
                    due.push_back({nMs, dwMessage});
            }
        }
        // A stop before the end keeps the position: the next run starts
        // from the beginning again.
        pPlayback->Stop();
        pPlayer->Rewind();
    }
    hooks = saved;
    Timer16CaptureDevice::Take();
    // The words due within the limit that the timed runs are held to.
    std::erase_if(due, [nLimitMs](const TimedWord& word) { return word.nMs >= nLimitMs - 100; });
    return due;
}

struct JitterRun {
    double d50 = 0, d99 = 0, dMax = 0;
    double dStartMs = 0; // from Play to the first word: the first fill
    size_t nExpected = 0, nArrived = 0, nEarly = 0, nOutOfOrder = 0;
    size_t nPositions = 0; // position updates on the GUI thread
    double dGuiCpuMs = 0, dProcessCpuMs = 0, dWallMs = 0;
};

// Counts the position updates the playback hands to its listeners (the score
// window redraws its highlight on each).
class PositionCounter : public CMidiPlaybackListener {
public:
    void OnPlaybackStarted(bool) override {}
    void OnPlaybackStopped() override {}
    void OnPlaybackPosition(CMidiPlayer*) override { ++nPositions; }
    size_t nPositions = 0;
};

double CpuMs(clockid_t clock)
{
    timespec time{};
    clock_gettime(clock, &time);
    return time.tv_sec * 1e3 + time.tv_nsec / 1e6;
}

double ProcessCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

JitterRun PlayOnce(CMidi* pMidi, const std::vector<TimedWord>& due, int nLimitMs)
{
    CMidiPlayback* pPlayback = GetMidiPlayback();
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(pMidi);
    pPlayback->SetPlayer(pPlayer);
    Timer16CaptureDevice::Take();
    PositionCounter positions;
    pPlayback->AddListener(&positions);
    const double dGuiCpu = CpuMs(CLOCK_THREAD_CPUTIME_ID);
    const double dProcessCpu = ProcessCpuMs();
    const auto start = std::chrono::steady_clock::now();
    pPlayback->Play();
    QElapsedTimer clock;
    clock.start();
    while (pPlayback->IsPlaying() && clock.elapsed() < nLimitMs + 500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    pPlayback->Stop();
    pPlayer->Rewind();
    JitterRun run;
    run.dWallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.dGuiCpuMs = CpuMs(CLOCK_THREAD_CPUTIME_ID) - dGuiCpu;
    run.dProcessCpuMs = ProcessCpuMs() - dProcessCpu;
    pPlayback->RemoveListener(&positions);
    run.nPositions = positions.nPositions;
    std::vector<CapturedMidiMessage16> heard;
    for (const CapturedMidiMessage16& message : Timer16CaptureDevice::Take()) {
        if (IsNoteWord(message.dwMessage))
            heard.push_back(message);
    }
    run.nExpected = due.size();
    // The silencing at the stop sends note-offs of its own: only as many
    // words as were due are counted, in order.
    run.nArrived = std::min(heard.size(), run.nExpected);
    // Time 0 of the playback is when the timer started, and the first words
    // (due at 0) go out then: the fill before it is not the timer's lateness.
    const auto origin = heard.empty() ? start : heard.front().when;
    run.dStartMs = std::chrono::duration<double, std::milli>(origin - start).count();
    const int nFirstDue = due.empty() ? 0 : due.front().nMs;
    if (std::getenv("QV_JITTER_DEBUG") != nullptr) {
        for (size_t i = 0; i < std::min<size_t>(run.nArrived, 60); ++i)
            std::printf("%4zu due %6d %06x  heard %9.1f %06x\n", i, due[i].nMs - nFirstDue, unsigned(due[i].dwWord),
                        std::chrono::duration<double, std::milli>(heard[i].when - origin).count(),
                        unsigned(heard[i].dwMessage));
    }
    std::vector<double> lateness;
    for (size_t i = 0; i < run.nArrived; ++i) {
        if (heard[i].dwMessage != due[i].dwWord)
            ++run.nOutOfOrder;
        const double dAt = std::chrono::duration<double, std::milli>(heard[i].when - origin).count();
        const double dLate = dAt - (due[i].nMs - nFirstDue);
        if (dLate < -1.0)
            ++run.nEarly;
        lateness.push_back(std::max(0.0, dLate));
    }
    std::sort(lateness.begin(), lateness.end());
    if (!lateness.empty()) {
        run.d50 = lateness[lateness.size() / 2];
        run.d99 = lateness[std::min(lateness.size() - 1, lateness.size() * 99 / 100)];
        run.dMax = lateness.back();
    }
    return run;
}

void PrintRun(const char* lpszLabel, const JitterRun& run)
{
    std::printf("%-6s words %zu/%zu  late p50 %.2f ms  p99 %.2f ms  max %.2f ms  early %zu  out of order %zu  "
                "start %.1f ms%s\n"
                "       positions %.0f/s  CPU of the GUI thread %.1f%%, of the process %.1f%%\n",
                lpszLabel, run.nArrived, run.nExpected, run.d50, run.d99, run.dMax, run.nEarly, run.nOutOfOrder,
                run.dStartMs, run.nArrived < run.nExpected || run.nOutOfOrder > 0 ? "  DROPPED" : "",
                run.nPositions * 1000.0 / std::max(run.dWallMs, 1.0), run.dGuiCpuMs * 100 / std::max(run.dWallMs, 1.0),
                run.dProcessCpuMs * 100 / std::max(run.dWallMs, 1.0));
    std::fflush(stdout);
}

bool PlayModel(CMidi* pMidi, int nSeconds, int nRepeats)
{
    const int nLimitMs = nSeconds * 1000;
    const std::vector<TimedWord> due = DueTimes(pMidi, nLimitMs);
    std::printf("%zu note words due in the first %d s on port %d\n", due.size(), nSeconds, kJitterPort);
    if (due.empty())
        return false;
    bool bDropped = false;
    for (int i = 0; i <= nRepeats; ++i) {
        const JitterRun run = PlayOnce(pMidi, due, nLimitMs);
        PrintRun(i == 0 ? "cold" : "warm", run);
        bDropped = bDropped || run.nArrived < run.nExpected || run.nOutOfOrder > 0;
    }
    GetMidiPlayback()->SetPlayer(nullptr);
    return !bDropped;
}

} // namespace

int main(int argc, char** argv)
{
    int nSeconds = 60;
    int nRepeats = 2;
    bool bHandBuilt = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            nSeconds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--repeats") == 0 && i + 1 < argc)
            nRepeats = std::max(0, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--hand-built") == 0)
            bHandBuilt = true;
        else {
            std::fprintf(stderr, "usage: bench_timer16_jitter [--seconds S] [--repeats N] [--hand-built]\n");
            return 2;
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, UINT, UINT) {
        std::fprintf(stderr, "%s\n", pszText);
        return 1;
    };
    GlobalEventFilter tasks;
    app.installEventFilter(&tasks);
    InstallMultimediaTimerHooks();
    Timer16CaptureDevice::Install();
    InitializeDll16(nullptr);
    bool bClean = false;
    if (bHandBuilt) {
        HandBuiltModel model(nSeconds);
        std::printf("hand-built model: four-note chords on every sixteenth\n");
        bClean = PlayModel(model.pMidi.get(), nSeconds, nRepeats);
    } else {
        YardstickModel model;
        std::printf("yardstick score: %d notes\n", model.nNotes);
        bClean = model.document.GetMidi() != nullptr && PlayModel(model.document.GetMidi(), nSeconds, nRepeats);
    }
    DeleteMidiPlayback();
    DisableSound16();
    Timer16CaptureDevice::Uninstall();
    return bClean ? 0 : 1;
}
