#include "MIDI/MidiMetaText.h"

namespace qv {

CMidiMetaText::CMidiMetaText(int nId, int nType) : CMidiMetaEvent(nId, nType) {}

CMidiTrackEvent* CMidiMetaText::Clone() const
{
    auto* pCopy = new CMidiMetaText(GetId(), GetType());
    pCopy->SetTimes(GetTimeOffset(), GetNominalTimeOffset());
    pCopy->SetText(GetText());
    return pCopy;
}

std::vector<BYTE> CMidiMetaText::GetData() const
{
    const CString strText = GetText();
    const char* pszText = strText.GetString();
    return std::vector<BYTE>(pszText, pszText + strText.GetLength());
}

bool CMidiMetaText::ReadData(int nLength, CMidiReadBytes bytes)
{
    if (nLength < 0)
        return false;
    // Fewer bytes than the length gives the empty text.
    const size_t nCount = size_t(nLength) <= bytes.size() ? size_t(nLength) : 0;
    SetText(CString(reinterpret_cast<const char*>(bytes.data()), int(nCount)));
    return true;
}

CMidiTrackEvent* CMidiLyricText::Clone() const
{
    auto* pCopy = new CMidiLyricText(GetId());
    pCopy->SetTimes(GetTimeOffset(), GetNominalTimeOffset());
    pCopy->SetText(GetText());
    return pCopy;
}

} // namespace qv
