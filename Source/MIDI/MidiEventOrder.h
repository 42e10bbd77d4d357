// The orders of MIDI events: by time, then by the same-time rule (note-offs,
// then program changes, then everything else with sustain-pedal releases
// before presses, then the end of track).
#pragma once

namespace qv {

class CMidiTrackEvent;

bool CompareMidiEvents(const CMidiTrackEvent* pA, const CMidiTrackEvent* pB);
bool CompareMidiEventsNominal(const CMidiTrackEvent* pA, const CMidiTrackEvent* pB);
// Events of several measures of a part: by their system's index in the
// part, then as CompareMidiEvents; a null event comes last.
bool CompareMidiEventsAcrossSystems(const CMidiTrackEvent* pA, const CMidiTrackEvent* pB);
// Notes of an arpeggio: lower pitch first, then as across systems.
bool CompareArpeggioNotes(const CMidiTrackEvent* pA, const CMidiTrackEvent* pB);

} // namespace qv
