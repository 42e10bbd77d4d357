// A custom MIDI output device for the Timer16 tests: it counts as one device
// (port 1), opens at once and keeps every short message it is sent with the
// steady-clock time it arrived. Installed through the eight registration
// functions; Uninstall leaves no device registered.
#pragma once

#include "MIDI/Timer/MidiOut16.h"

#include <chrono>
#include <mutex>
#include <vector>

namespace qv {

struct CapturedMidiMessage16 {
    DWORD dwMessage;
    std::chrono::steady_clock::time_point when;
};

class Timer16CaptureDevice {
public:
    static void Install();
    static void Uninstall();
    static std::vector<CapturedMidiMessage16> Take();
    static std::vector<DWORD> TakeMessages();
    // Makes the device's volume setting fail (so that Timer16 scales).
    static void SetVolumeAnswer(MMRESULT nResult);
};

} // namespace qv
