/*
 * Stores a tempo as microseconds per quarter note and converts it to quarters per minute by
 * dividing 60000000 by it. Values read from a file or set as a rate pass through one setter that
 * holds them between 1 and 0xFFFFFF, the range of the three data bytes.
 */
#include "MIDI/MidiTempo.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiParam.h"

#include <algorithm>

namespace qv {

CMidiTempo::CMidiTempo(int nId) : CMidiMetaEvent(nId, 0x51) {}

CMidiTempo::~CMidiTempo()
{
    // The model may hold another tempo event by now, which must not be forgotten in place of this
    // one.
    if (m_pModel != nullptr && m_pModel->GetTempoEvent() == this)
        m_pModel->ForgetTempoEvent();
}

CMidiTrackEvent* CMidiTempo::Clone() const
{
    auto* pCopy = new CMidiTempo(GetId());
    pCopy->SetTimes(GetTimeOffset(), GetNominalTimeOffset());
    pCopy->m_nMicroseconds = m_nMicroseconds;
    return pCopy;
}

std::vector<BYTE> CMidiTempo::GetData() const
{
    return {BYTE(m_nMicroseconds >> 16), BYTE(m_nMicroseconds >> 8), BYTE(m_nMicroseconds)};
}

bool CMidiTempo::ReadData(int nLength, CMidiReadBytes bytes)
{
    if (nLength < 3 || bytes.size() < 3)
        return false;
    // The bytes 07 A1 20 give 500000; three zero bytes become 1.
    SetMicrosecondsPerQuarter(int(bytes[0]) << 16 | int(bytes[1]) << 8 | int(bytes[2]));
    return true;
}

void CMidiTempo::SetMicrosecondsPerQuarter(int nMicroseconds)
{
    m_nMicroseconds = std::clamp(nMicroseconds, 1, 0xFFFFFF);
}

void CMidiTempo::SetQuarterTempo(int nQuartersPerMinute)
{
    SetMicrosecondsPerQuarter(60000000 / std::max(1, nQuartersPerMinute));
}

int CMidiTempo::GetBPM() const
{
    // Rounded down: 461538 microseconds read as 130, 461539 as 129.
    return m_nMicroseconds > 0 ? 60000000 / m_nMicroseconds : 0;
}

CString CMidiTempo::GetParamName(int nKind) const
{
    if (nKind != 5)
        return CMidiMetaEvent::GetParamName(nKind);
    CString strName;
    strName.LoadString(25020); // "Tempo"
    return strName;
}

CString CMidiTempo::GetParamText(int nKind, int nMode) const
{
    if (nKind != 5)
        return CMidiMetaEvent::GetParamText(nKind, nMode);
    CString strText;
    strText.Format("%d", GetBPM());
    return strText;
}

CMidiParam* CMidiTempo::CreateParam(int nKind)
{
    if (nKind == 5)
        return new CMidiNumericBoundParam(GetBPM(), 1, 0xFFFFFF, this, 5, GetParamName(5));
    return CMidiMetaEvent::CreateParam(nKind);
}

} // namespace qv
