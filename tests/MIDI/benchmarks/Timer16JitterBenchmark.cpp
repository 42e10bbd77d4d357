// bench_timer16_jitter [--seconds S] [--repeats N]: plays a hand-built model
// of S seconds (60 by default; 120 quarters a minute, four-note chords on
// every sixteenth on four channels of port 1) through the sequencer, the
// player and the real Timer16 timer into a capturing output device, and
// prints each run's lateness of the note words against their times (50th
// and 99th percentile and maximum, in ms, counted from the first word, which
// goes out as the timer starts), how many arrived early, the time from the
// play command to the first word (the first fill), and whether any was
// dropped. The first (cold) run is printed beside the warm
// repeats (2 by default). Exit status 0 when nothing was dropped.
#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiPlayback.h"
#include "MIDI/MidiPlayer.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/Timer/MidiOut16.h"
#include "MIDI/Timer/Timer16.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/Windows/Timers.h"
#include "Timer/Timer16CaptureDevice.h"

#include <QtCore/QThread>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace qv;

namespace {

constexpr int kJitterStepTicks = 30; // a sixteenth at 120 ticks a quarter
constexpr int kJitterChord = 4;

struct JitterModel {
    CMidiInstrument instruments[kJitterChord];
    std::unique_ptr<CMidi> pMidi = std::make_unique<CMidi>();
    // The expected time (ms from the start) of every note-on and note-off.
    std::vector<int> expectedMs;

    explicit JitterModel(int nSeconds)
    {
        CMidiPart* pPart = pMidi->InsertNewPart(0);
        auto* pTrack = new CMidiTrack(0, pPart, false);
        pPart->AppendTrack(pTrack);
        const int nTicks = nSeconds * 240; // 240 ticks a second at 120 a minute
        for (int i = 0; i < nTicks / 480 + 1; ++i)
            pPart->AppendSystem(true);
        for (int c = 0; c < kJitterChord; ++c) {
            instruments[c].SetPort(1);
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
                expectedMs.push_back(nTick * 1000 / 240);
                expectedMs.push_back((nTick + kJitterStepTicks - 6) * 1000 / 240);
            }
        }
        std::sort(expectedMs.begin(), expectedMs.end());
    }
};

struct JitterRun {
    double d50 = 0, d99 = 0, dMax = 0;
    double dStartMs = 0; // from Play to the first word: the first fill
    size_t nExpected = 0, nArrived = 0, nEarly = 0;
};

JitterRun PlayOnce(JitterModel& model)
{
    CMidiPlayback* pPlayback = GetMidiPlayback();
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(model.pMidi.get());
    pPlayback->SetPlayer(pPlayer);
    Timer16CaptureDevice::Take();
    const auto start = std::chrono::steady_clock::now();
    pPlayback->Play();
    while (pPlayback->IsPlaying()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    std::vector<CapturedMidiMessage16> heard;
    for (const CapturedMidiMessage16& message : Timer16CaptureDevice::Take()) {
        const DWORD dwKind = message.dwMessage & 0xF0;
        if (dwKind == 0x80 || dwKind == 0x90)
            heard.push_back(message);
    }
    JitterRun run;
    run.nExpected = model.expectedMs.size();
    if (std::getenv("QV_JITTER_DEBUG") != nullptr) {
        for (size_t i = 1; i < heard.size(); ++i) {
            const double dGap = std::chrono::duration<double, std::milli>(heard[i].when - heard[i - 1].when).count();
            if (dGap > 150)
                std::printf("gap of %.1f ms before word %zu (%06x)\n", dGap, i, unsigned(heard[i].dwMessage));
        }
    }
    // The silencing at the end sends note-offs of its own: only as many
    // words as the model holds are counted, in order.
    run.nArrived = std::min(heard.size(), run.nExpected);
    // Time 0 of the playback is when the timer started, and the first words
    // (due at 0) go out then: the fill before it is not the timer's lateness.
    const auto origin = heard.empty() ? start : heard.front().when;
    run.dStartMs = std::chrono::duration<double, std::milli>(origin - start).count();
    std::vector<double> lateness;
    for (size_t i = 0; i < run.nArrived; ++i) {
        const double dAt = std::chrono::duration<double, std::milli>(heard[i].when - origin).count();
        const double dLate = dAt - model.expectedMs[i];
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
    std::printf("%-6s words %zu/%zu  late p50 %.2f ms  p99 %.2f ms  max %.2f ms  early %zu  start %.1f ms%s\n",
                lpszLabel, run.nArrived, run.nExpected, run.d50, run.d99, run.dMax, run.nEarly, run.dStartMs,
                run.nArrived < run.nExpected ? "  DROPPED" : "");
}

} // namespace

int main(int argc, char** argv)
{
    int nSeconds = 60;
    int nRepeats = 2;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            nSeconds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--repeats") == 0 && i + 1 < argc)
            nRepeats = std::max(0, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: bench_timer16_jitter [--seconds S] [--repeats N]\n");
            return 2;
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    GlobalEventFilter tasks;
    app.installEventFilter(&tasks);
    InstallMultimediaTimerHooks();
    Timer16CaptureDevice::Install();
    InitializeDll16(nullptr);
    bool bDropped = false;
    {
        JitterModel model(nSeconds);
        std::printf("model: %d s, %zu note words on port 1\n", nSeconds, model.expectedMs.size());
        for (int i = 0; i <= nRepeats; ++i) {
            const JitterRun run = PlayOnce(model);
            PrintRun(i == 0 ? "cold" : "warm", run);
            bDropped = bDropped || run.nArrived < run.nExpected;
        }
        GetMidiPlayback()->SetPlayer(nullptr);
    }
    DeleteMidiPlayback();
    DisableSound16();
    Timer16CaptureDevice::Uninstall();
    return bDropped ? 1 : 0;
}
