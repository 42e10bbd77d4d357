#include "MIDI/MidiEventOrder.h"

#include "MIDI/MidiTrackEvent.h"

namespace qv {

namespace {

int SameTimeClass(const CMidiTrackEvent* pEvent)
{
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
    return int(pEvent->GetMessage(1) >> 16 & 0x7F);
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
    return false;
}

} // namespace

bool CompareMidiEvents(const CMidiTrackEvent* pA, const CMidiTrackEvent* pB)
{
    if (pA->GetTimeOffset() != pB->GetTimeOffset())
        return pA->GetTimeOffset() < pB->GetTimeOffset();
    return ComesFirstAtSameTime(pA, pB, true);
}

bool CompareMidiEventsNominal(const CMidiTrackEvent* pA, const CMidiTrackEvent* pB)
{
    if (pA->GetNominalTimeOffset() != pB->GetNominalTimeOffset())
        return pA->GetNominalTimeOffset() < pB->GetNominalTimeOffset();
    return ComesFirstAtSameTime(pA, pB, false);
}

} // namespace qv
