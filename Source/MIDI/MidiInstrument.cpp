#include "MIDI/MidiInstrument.h"

#include <algorithm>

namespace qv {

void CMidiInstrument::SetVolume(int nVolume)
{
    m_nVolume = std::clamp(nVolume, 0, 127);
    m_bVolumeSet = true;
}

void CMidiInstrument::SetPan(int nPan)
{
    m_nPan = std::clamp(nPan, 0, 127);
    m_bPanSet = true;
}

void CMidiInstrument::BindStaff(CStaff* pStaff, int nVoice)
{
    m_pStaff = pStaff;
    m_nVoice = pStaff != nullptr ? nVoice : -1;
}

} // namespace qv
