// Channel-voice events: CMidiEvent plays through an instrument, whose
// channel and output port complete its status word; CMidiDurationEvent adds
// a performed and a nominal duration.
#pragma once

#include "MIDI/MidiTrackEvent.h"

namespace qv {

class CMidiDurationEndEvent;
class CMidiInstrument;

class CMidiEvent : public CMidiTrackEvent {
public:
    using CMidiTrackEvent::CMidiTrackEvent;

    // The stored status with the instrument's channel, and its port in bits
    // 24-31 (port -1, the default mapper, gives 0xFF).
    DWORD GetStatus(int nIndex) const override;

    CMidiInstrument* GetInstrument() const { return m_pInstrument; }
    // Changes the instrument; an event in a track moves its count in the
    // track's instrument bookkeeping with it.
    void SetInstrument(CMidiInstrument* pInstrument);
    // The channel of the instrument, -1 without one.
    int GetChannel() const;

private:
    CMidiInstrument* m_pInstrument = nullptr;
};

class CMidiDurationEvent : public CMidiEvent {
public:
    using CMidiEvent::CMidiEvent;

    bool HasDuration() const override { return true; }

    int GetDuration() const { return m_nDuration; }
    int GetNominalDuration() const { return m_nNominalDuration; }
    int GetDurationByMode(int nMode) const { return nMode == MIDI_MODE_NOMINAL ? m_nNominalDuration : m_nDuration; }
    // Both durations, never below 0.
    void SetDurations(int nDuration, int nNominalDuration);
    // The end event that sends the note-off; none until end events exist
    // for the event (the player sends a note's off from the note itself).
    CMidiDurationEndEvent* GetEndEvent() const { return m_pEndEvent; }

private:
    int m_nDuration = 0;
    int m_nNominalDuration = 0;
    CMidiDurationEndEvent* m_pEndEvent = nullptr;
};

} // namespace qv
