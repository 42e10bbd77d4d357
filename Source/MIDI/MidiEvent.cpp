#include "MIDI/MidiEvent.h"

#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiTrack.h"

#include <algorithm>

namespace qv {

DWORD CMidiEvent::GetStatus(int) const
{
    DWORD dwStatus = DWORD(m_nStatus) & 0xF0;
    if (m_pInstrument == nullptr)
        return dwStatus;
    dwStatus |= DWORD(m_pInstrument->GetChannel()) & 0x0F;
    dwStatus |= (DWORD(m_pInstrument->GetPort()) & 0xFF) << 24;
    return dwStatus;
}

void CMidiEvent::SetInstrument(CMidiInstrument* pInstrument)
{
    if (pInstrument == m_pInstrument)
        return;
    CMidiTrack* pTrack = GetTrack();
    if (pTrack != nullptr && m_pInstrument != nullptr)
        pTrack->ReleaseEventInstrument(this);
    m_pInstrument = pInstrument;
    if (pTrack != nullptr && m_pInstrument != nullptr)
        pTrack->CountEventInstrument(this);
}

int CMidiEvent::GetChannel() const
{
    return m_pInstrument != nullptr ? m_pInstrument->GetChannel() : -1;
}

void CMidiDurationEvent::SetDurations(int nDuration, int nNominalDuration)
{
    m_nDuration = std::max(0, nDuration);
    m_nNominalDuration = std::max(0, nNominalDuration);
}

} // namespace qv
