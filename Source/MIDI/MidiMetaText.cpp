/*
 * Keeps a meta event's data as a string and converts it to and from bytes without any change of
 * encoding. Reading, cloning and GetData go through the virtual GetText and SetText, so a class
 * that takes its text from elsewhere need override only those two.
 */
#include "MIDI/MidiMetaText.h"

#include "Ids/StringIds.h"
#include "MIDI/MidiParam.h"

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
    // GetText returns by value, so this local keeps the characters alive while pszText points into
    // them. The terminating zero is not part of the data.
    const CString strText = GetText();
    const char* pszText = strText.GetString();
    return std::vector<BYTE>(pszText, pszText + strText.GetLength());
}

// Unlike the base, this accepts a length beyond the remaining bytes: length 10 with 4 bytes left
// empties the text and returns true.
bool CMidiMetaText::ReadData(int nLength, CMidiReadBytes bytes)
{
    if (nLength < 0)
        return false;
    // Fewer bytes than the length gives the empty text.
    const size_t nCount = size_t(nLength) <= bytes.size() ? size_t(nLength) : 0;
    SetText(CString(reinterpret_cast<const char*>(bytes.data()), int(nCount)));
    return true;
}

CString CMidiMetaText::GetParamText(int nKind, int nMode) const
{
    return nKind == 5 ? GetText() : CMidiMetaEvent::GetParamText(nKind, nMode);
}

CMidiParam* CMidiMetaText::CreateParam(int nKind)
{
    if (nKind == 5 && IsDataEditable())
        return new CMidiStringParam(GetText(), this, 5);
    return CMidiMetaEvent::CreateParam(nKind);
}

bool CMidiMetaText::SetParam(CTransaction* pTransaction, CMidiParam* pParam)
{
    if (pParam == nullptr || pParam->GetKind() != 5)
        return CMidiMetaEvent::SetParam(pTransaction, pParam);
    const auto* pString = dynamic_cast<const CMidiStringParam*>(pParam);
    // Equal text is caught here because ChangeDataStep would answer true for it.
    if (pString == nullptr || !IsDataEditable() || pString->GetText() == GetText())
        return false;
    const CString strText = pString->GetText();
    const char* pszText = strText.GetString();
    return ChangeDataStep(pTransaction, IDS_UNDO_CHANGE_TEXT,
                          std::vector<BYTE>(pszText, pszText + strText.GetLength()));
}

CMidiTrackEvent* CMidiLyricText::Clone() const
{
    // Made as a CMidiLyricText so that the copy keeps its class; the constructor supplies the
    // type.
    auto* pCopy = new CMidiLyricText(GetId());
    pCopy->SetTimes(GetTimeOffset(), GetNominalTimeOffset());
    pCopy->SetText(GetText());
    return pCopy;
}

} // namespace qv
