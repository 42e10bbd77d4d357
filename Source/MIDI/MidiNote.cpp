#include "MIDI/MidiNote.h"

namespace qv {

CMidiNote::CMidiNote(int nId, int nPitch, int nVelocity) : CMidiDurationEvent(nId), m_nPitch(nPitch), m_nVelocity(nVelocity)
{
    m_nStatus = 0x90;
}

CMidiNote::~CMidiNote()
{
    if (m_pTiePrevious != nullptr)
        m_pTiePrevious->m_pTieNext = m_pTieNext;
    if (m_pTieNext != nullptr)
        m_pTieNext->m_pTiePrevious = m_pTiePrevious;
}

CMidiTrackEvent* CMidiNote::Clone() const
{
    auto* pCopy = new CMidiNote(GetId(), m_nPitch, m_nVelocity);
    pCopy->SetTimes(GetTimeOffset(), GetNominalTimeOffset());
    pCopy->SetDurations(GetDuration(), GetNominalDuration());
    pCopy->SetInstrument(GetInstrument());
    return pCopy;
}

DWORD CMidiNote::GetMessage(int nIndex) const
{
    const DWORD dwStatus = GetStatus(nIndex);
    const DWORD dwPitch = DWORD(m_nPitch & 0x7F) << 8;
    if (nIndex == 1)
        return dwStatus | dwPitch | DWORD(m_nVelocity & 0x7F) << 16;
    if (nIndex == -1)
        return (dwStatus & ~DWORD(0xF0)) | 0x80 | dwPitch; // the note-off going backward
    return 0;
}

bool CMidiNote::Write(CMidiWriteBuffer* pBuffer, int) const
{
    const DWORD dwMessage = GetMessage(1);
    pBuffer->push_back(BYTE(dwMessage));
    pBuffer->push_back(BYTE(dwMessage >> 8));
    pBuffer->push_back(BYTE(dwMessage >> 16));
    return true;
}

void CMidiNote::SetTiePrevious(CMidiNote* pPrevious)
{
    if (m_pTiePrevious != nullptr && m_pTiePrevious->m_pTieNext == this)
        m_pTiePrevious->m_pTieNext = nullptr;
    m_pTiePrevious = pPrevious;
    if (pPrevious != nullptr) {
        if (pPrevious->m_pTieNext != nullptr && pPrevious->m_pTieNext != this)
            pPrevious->m_pTieNext->m_pTiePrevious = nullptr;
        pPrevious->m_pTieNext = this;
    }
}

CMidiNote* CMidiNote::GetLastTied()
{
    CMidiNote* pNote = this;
    while (pNote->m_pTieNext != nullptr)
        pNote = pNote->m_pTieNext;
    return pNote;
}

int CMidiNote::GetTotalDuration(int nMode) const
{
    int nTotal = 0;
    for (const CMidiNote* pNote = this; pNote != nullptr; pNote = pNote->m_pTieNext)
        nTotal += pNote->GetDurationByMode(nMode);
    return nTotal;
}

CMidiDurationEndEvent* CMidiNote::GetTieEndEvent()
{
    return GetLastTied()->GetEndEvent();
}

} // namespace qv
