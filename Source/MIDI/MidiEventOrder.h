// The orders of MIDI events: by time, then by the same-time rule (note-offs,
// then program changes, then everything else with sustain-pedal releases
// before presses, then the end of track).
#pragma once

namespace qv {

class CMidiTrackEvent;

bool CompareMidiEvents(const CMidiTrackEvent* pA, const CMidiTrackEvent* pB);
bool CompareMidiEventsNominal(const CMidiTrackEvent* pA, const CMidiTrackEvent* pB);

} // namespace qv
