#include "MIDI/MidiMetaEvent.h"

#include "MIDI/MidiTrack.h"

#include <algorithm>

namespace qv {

namespace {

// Copies id and both times into a new meta event.
template <class Event>
Event* CloneMetaTimes(const CMidiTrackEvent& source, Event* pCopy)
{
    pCopy->SetTimes(source.GetTimeOffset(), source.GetNominalTimeOffset());
    return pCopy;
}

} // namespace

CMidiMetaEvent::CMidiMetaEvent(int nId, int nType) : CMidiTrackEvent(nId), m_nType(nType)
{
    m_nStatus = 0xFF;
}

bool CMidiMetaEvent::Write(CMidiWriteBuffer* pBuffer, int) const
{
    const std::vector<BYTE> data = GetData();
    pBuffer->push_back(0xFF);
    pBuffer->push_back(BYTE(m_nType));
    AppendMidiVarLen(pBuffer, DWORD(data.size()));
    pBuffer->insert(pBuffer->end(), data.begin(), data.end());
    return true;
}

bool CMidiMetaEvent::ReadData(int nLength, CMidiReadBytes bytes)
{
    // The length comes from the file: it is checked against what is there
    // before anything is allocated for it.
    if (nLength < 0 || size_t(nLength) > bytes.size())
        return false;
    m_data.assign(bytes.begin(), bytes.begin() + nLength);
    return true;
}

void CMidiMetaEvent::SetData(const std::vector<BYTE>& data)
{
    ReadData(int(data.size()), data);
}

CString CMidiMetaEvent::GetParamName(int nKind) const
{
    if (nKind < 5)
        return CMidiTrackEvent::GetParamName(nKind);
    CString strName;
    strName.LoadString(25026); // "Value"
    return strName;
}

CString CMidiMetaEvent::GetParamText(int nKind, int nMode) const
{
    return nKind == 0 ? GetTypeName(m_nType) : CMidiTrackEvent::GetParamText(nKind, nMode);
}

CString CMidiMetaEvent::GetTypeName(int nType)
{
    UINT nId = 20521; // "# Undefined"
    if (nType >= 0x00 && nType <= 0x07)
        nId = 20506 + UINT(nType);
    else {
        switch (nType) {
        case 0x08: nId = 20542; break;
        case 0x09: nId = 20541; break;
        case 0x20: nId = 20514; break;
        case 0x21: nId = 20540; break;
        case 0x2F: nId = 20515; break;
        case 0x51: nId = 20516; break;
        case 0x54: nId = 20517; break;
        case 0x58: nId = 20518; break;
        case 0x59: nId = 20519; break;
        case 0x7F: nId = 20520; break;
        default: break;
        }
    }
    CString strName;
    strName.LoadString(nId);
    return strName;
}

CMidiTrackEvent* CMidiMetaData::Clone() const
{
    auto* pCopy = CloneMetaTimes(*this, new CMidiMetaData(GetId(), GetType()));
    pCopy->m_data = m_data;
    return pCopy;
}

CMidiMetaEOT::~CMidiMetaEOT()
{
    if (m_pOwner != nullptr)
        m_pOwner->ForgetEndOfTrack(this);
}

CMidiTrackEvent* CMidiMetaEOT::Clone() const
{
    return CloneMetaTimes(*this, new CMidiMetaEOT(GetId()));
}

CMidiMetaNumber::CMidiMetaNumber(int nId, int nByteCount, int nType) : CMidiMetaEvent(nId, nType)
{
    if (nByteCount > 0)
        m_nByteCount = std::min(nByteCount, 4);
    else if (nType == 0x00)
        m_nByteCount = 2;
    else if (nType == 0x20 || nType == 0x21)
        m_nByteCount = 1;
    else
        m_nByteCount = 4;
}

CMidiTrackEvent* CMidiMetaNumber::Clone() const
{
    auto* pCopy = CloneMetaTimes(*this, new CMidiMetaNumber(GetId(), m_nByteCount, GetType()));
    pCopy->m_nValue = m_nValue;
    return pCopy;
}

std::vector<BYTE> CMidiMetaNumber::GetData() const
{
    std::vector<BYTE> data;
    for (int i = m_nByteCount - 1; i >= 0; --i)
        data.push_back(BYTE(DWORD(m_nValue) >> (8 * i)));
    return data;
}

bool CMidiMetaNumber::ReadData(int nLength, CMidiReadBytes bytes)
{
    if (nLength < m_nByteCount || bytes.size() < size_t(m_nByteCount))
        return false;
    DWORD dwValue = 0;
    for (int i = 0; i < m_nByteCount; ++i)
        dwValue = dwValue << 8 | bytes[size_t(i)];
    m_nValue = int(dwValue);
    return true;
}

CString CMidiMetaNumber::GetParamText(int nKind, int nMode) const
{
    if (nKind != 5)
        return CMidiMetaEvent::GetParamText(nKind, nMode);
    CString strText;
    strText.Format("%d", m_nValue);
    return strText;
}

CMidiTrackEvent* CMidiMetaSMPTE::Clone() const
{
    auto* pCopy = CloneMetaTimes(*this, new CMidiMetaSMPTE(GetId()));
    pCopy->m_offset = m_offset;
    return pCopy;
}

bool CMidiMetaSMPTE::ReadData(int nLength, CMidiReadBytes bytes)
{
    if (nLength < 5 || bytes.size() < 5)
        return false;
    std::copy(bytes.begin(), bytes.begin() + 5, m_offset.begin());
    return true;
}

} // namespace qv
