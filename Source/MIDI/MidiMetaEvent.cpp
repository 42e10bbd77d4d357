#include "MIDI/MidiMetaEvent.h"

#include "MIDI/MidiTrack.h"

namespace qv {

CMidiMetaEvent::CMidiMetaEvent(int nId, int nType) : CMidiTrackEvent(nId), m_nType(nType)
{
    m_nStatus = 0xFF;
}

bool CMidiMetaEvent::Write(CMidiWriteBuffer* pBuffer, int) const
{
    const std::vector<BYTE> data = GetData();
    pBuffer->push_back(0xFF);
    pBuffer->push_back(BYTE(m_nType));
    // The length as a variable-length quantity, most significant group first.
    DWORD dwLength = DWORD(data.size());
    BYTE groups[5];
    int nGroups = 0;
    do {
        groups[nGroups++] = BYTE(dwLength & 0x7F);
        dwLength >>= 7;
    } while (dwLength != 0 && nGroups < 5);
    while (nGroups > 0) {
        --nGroups;
        pBuffer->push_back(BYTE(groups[nGroups] | (nGroups > 0 ? 0x80 : 0)));
    }
    pBuffer->insert(pBuffer->end(), data.begin(), data.end());
    return true;
}

CMidiMetaEOT::~CMidiMetaEOT()
{
    if (m_pOwner != nullptr)
        m_pOwner->ForgetEndOfTrack(this);
}

} // namespace qv
