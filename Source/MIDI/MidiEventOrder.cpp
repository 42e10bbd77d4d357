/*
 * Decides which of two events goes first. Each public comparison tests its main key, such as time,
 * system or pitch, and hands ties to the next rule, ending in the shared same-time rule. The
 * arpeggio order falls back on the system order, which falls back on the played-time order.
 */
#include "MIDI/MidiEventOrder.h"

#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrackEvent.h"

namespace qv {

namespace {

int SameTimeClass(const CMidiTrackEvent* pEvent)
{
    // A lower class goes first, so a note-off at a given time precedes a note struck at that time.
    const int nStatus = pEvent->GetStoredStatus();
    if (nStatus == 0x80)
        return 0;
    if (nStatus == 0xC0)
        return 1;
    if (nStatus == 0xFF && pEvent->GetType() == 0x2F)
        return 3;
    return 2;
}

// The value of a sustain-pedal control change, -1 for any other event.
int SustainPedalValue(const CMidiTrackEvent* pEvent)
{
    if (pEvent->GetStoredStatus() != 0xB0 || pEvent->GetType() != 64)
        return -1;
    // The value sits in bits 16 to 22: 0x7F40B0 gives 127. Results run from 0 to 127, so -1 cannot
    // be mistaken for a pedal value.
    return int(pEvent->GetMessage(1) >> 16 & 0x7F);
}

// The index of the event's system in its part, -1 outside a system.
int EventSystemIndex(const CMidiTrackEvent* pEvent)
{
    const CMidiMeasure* pMeasure = pEvent->GetMeasure();
    const CMidiSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
    return pSystem != nullptr ? pSystem->GetIndex() : -1;
}

bool ComesFirstAtSameTime(const CMidiTrackEvent* pA, const CMidiTrackEvent* pB, bool bPedals)
{
    const int nClassA = SameTimeClass(pA);
    const int nClassB = SameTimeClass(pB);
    if (nClassA != nClassB)
        return nClassA < nClassB;
    if (bPedals) {
        const int nPedalA = SustainPedalValue(pA);
        const int nPedalB = SustainPedalValue(pB);
        if (nPedalA >= 0 && nPedalB >= 0)
            return nPedalA < nPedalB;
    }
    // False in both directions means that neither event has to go first.
    return false;
}

} // namespace

// Both events must be non-null, as they are read at once.
bool CompareMidiEvents(const CMidiTrackEvent* pA, const CMidiTrackEvent* pB)
{
    if (pA->GetTimeOffset() != pB->GetTimeOffset())
        return pA->GetTimeOffset() < pB->GetTimeOffset();
    return ComesFirstAtSameTime(pA, pB, true);
}

// Uses nominal times and leaves pedal values out of the tie rule.
bool CompareMidiEventsNominal(const CMidiTrackEvent* pA, const CMidiTrackEvent* pB)
{
    if (pA->GetNominalTimeOffset() != pB->GetNominalTimeOffset())
        return pA->GetNominalTimeOffset() < pB->GetNominalTimeOffset();
    return ComesFirstAtSameTime(pA, pB, false);
}

bool CompareMidiEventsAcrossSystems(const CMidiTrackEvent* pA, const CMidiTrackEvent* pB)
{
    // Two nulls give false, so neither precedes the other.
    if (pA == nullptr || pB == nullptr)
        return pB == nullptr && pA != nullptr;
    const int nSystemA = EventSystemIndex(pA);
    const int nSystemB = EventSystemIndex(pB);
    // An event outside a system has index -1 and goes before those of system 0.
    if (nSystemA != nSystemB)
        return nSystemA < nSystemB;
    return CompareMidiEvents(pA, pB);
}

bool CompareArpeggioNotes(const CMidiTrackEvent* pA, const CMidiTrackEvent* pB)
{
    const auto* pNoteA = dynamic_cast<const CMidiNote*>(pA);
    const auto* pNoteB = dynamic_cast<const CMidiNote*>(pB);
    // Anything but a note counts as pitch -1 and so goes ahead of real pitches.
    const int nPitchA = pNoteA != nullptr ? pNoteA->GetPitch() : -1;
    const int nPitchB = pNoteB != nullptr ? pNoteB->GetPitch() : -1;
    if (nPitchA != nPitchB)
        return nPitchA < nPitchB;
    return CompareMidiEventsAcrossSystems(pA, pB);
}

} // namespace qv
