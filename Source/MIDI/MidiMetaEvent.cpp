/*
 * Gives meta events their file bytes and their editable parameters. Writing goes through the
 * virtual GetData and reading through the virtual ReadData, so a kind that decodes its data into
 * fields overrides that pair and keeps the two in step. An edit starts in CreateParam, which hands
 * out the current value when IsDataEditable allows it. SetParam then turns the entered value back
 * into data bytes, and ChangeDataStep compares them with GetData and records one undoable step.
 * Parameter kinds a class does not handle itself fall through to its base.
 */
#include "MIDI/MidiMetaEvent.h"

#include "Ids/StringIds.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiTrack.h"
#include "Score/MidiChunk.h"
#include "Score/Operations/OpMidi.h"
#include "Score/Operations/Transaction.h"

#include <algorithm>

namespace qv {

namespace {

// Copies id and both times into a new meta event.
template <class Event>
Event* CloneMetaTimes(const CMidiTrackEvent& source, Event* pCopy)
{
    // The caller's constructor call has already set the id, so only the times are carried over
    // here. The pointer comes back in its own type, which lets a Clone fill in further fields
    // without a cast.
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
    // Fetched once, so that the length and the bytes after it come from the same data. For 200
    // bytes the length is written as 0x81 0x48.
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
    // The old bytes are replaced, not extended, so a length of 0 leaves the data empty.
    m_data.assign(bytes.begin(), bytes.begin() + nLength);
    return true;
}

void CMidiMetaEvent::SetData(const std::vector<BYTE>& data)
{
    // The call is virtual: a number or SMPTE event decodes the bytes into its own fields and
    // leaves m_data alone.
    ReadData(int(data.size()), data);
}

bool CMidiMetaEvent::IsDataEditable() const
{
    // A score partner settles the question alone: only a CMidiChunk can take the edit, and the
    // track is not looked at. Without a partner, an event in no track is editable too.
    if (GetScorePartner() != nullptr)
        return dynamic_cast<const CMidiChunk*>(GetScorePartner()) != nullptr;
    // A score's staff plays only what its objects make.
    const CMidiTrack* pTrack = GetTrack();
    return pTrack == nullptr || pTrack->GetStaff() == nullptr;
}

bool CMidiMetaEvent::ChangeDataStep(CTransaction* pTransaction, int nLabel, const std::vector<BYTE>& data)
{
    if (pTransaction == nullptr)
        return false;
    // Equal data counts as success but returns before Begin, so no empty step is opened.
    if (data == GetData())
        return true;
    pTransaction->Begin(nLabel);
    // The cast also gives null when there is no partner, so such an event takes the operation
    // branch.
    if (auto* pMark = dynamic_cast<CMidiChunk*>(GetScorePartner()))
        pMark->SetBytesUndoable(pTransaction, data);
    else
        pTransaction->Execute(new COpMidiMetaDataChg(this, data));
    pTransaction->End();
    return true;
}

CString CMidiMetaEvent::GetParamName(int nKind) const
{
    // Kinds from 5 up share the one name here; a class with several values overrides this to tell
    // them apart.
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
    // The names of types 0 to 7 have consecutive string ids, so type 5 loads 20506 + 5 = 20511.
    // The ids of the other types follow no such order and are listed singly.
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
    // Only an end of track made with an owner reports its destruction. Clone passes no owner, so
    // deleting a copy leaves the track's own end event registered.
    if (m_pOwner != nullptr)
        m_pOwner->ForgetEndOfTrack(this);
}

CString CMidiMetaData::GetParamText(int nKind, int nMode) const
{
    if (nKind != 5)
        return CMidiMetaEvent::GetParamText(nKind, nMode);
    // Built without an event because it serves only to format the bytes; CreateParam passes this
    // for a parameter that is to be edited.
    return CMidiHexDataParam(m_data, nullptr, 5).GetText();
}

CMidiParam* CMidiMetaData::CreateParam(int nKind)
{
    if (nKind == 5 && IsDataEditable())
        return new CMidiHexDataParam(m_data, this, 5);
    return CMidiMetaEvent::CreateParam(nKind);
}

bool CMidiMetaData::SetParam(CTransaction* pTransaction, CMidiParam* pParam)
{
    if (pParam == nullptr || pParam->GetKind() != 5)
        return CMidiMetaEvent::SetParam(pTransaction, pParam);
    const auto* pHex = dynamic_cast<const CMidiHexDataParam*>(pParam);
    // A parameter of another class or an event that is not editable gives false, while unchanged
    // bytes give true through ChangeDataStep.
    return pHex != nullptr && IsDataEditable() && ChangeDataStep(pTransaction, IDS_UNDO_CHANGE_MIDI_EVENT, pHex->GetBytes());
}

CMidiTrackEvent* CMidiMetaEOT::Clone() const
{
    return CloneMetaTimes(*this, new CMidiMetaEOT(GetId()));
}

CMidiMetaNumber::CMidiMetaNumber(int nId, int nByteCount, int nType) : CMidiMetaEvent(nId, nType)
{
    // An explicit count wins over the type but is cut to the four bytes an int value can fill: 6
    // becomes 4, and 0 with type 0x20 becomes 1.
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
    // The count is passed on explicitly, since the type's own count may differ from the one this
    // event was made with.
    auto* pCopy = CloneMetaTimes(*this, new CMidiMetaNumber(GetId(), m_nByteCount, GetType()));
    pCopy->m_nValue = m_nValue;
    return pCopy;
}

namespace {

// A number big-endian in the count of bytes (its higher bytes dropped).
std::vector<BYTE> MetaNumberBytes(int nValue, int nByteCount)
{
    std::vector<BYTE> data;
    // The highest kept byte goes first. With two bytes, 300 gives 0x01 0x2C, and 70000 (0x11170)
    // gives 0x11 0x70, which reads back as 4464. The cast to DWORD makes the shift unsigned, so
    // negative values give their two's complement bytes.
    for (int i = nByteCount - 1; i >= 0; --i)
        data.push_back(BYTE(DWORD(nValue) >> (8 * i)));
    return data;
}

} // namespace

std::vector<BYTE> CMidiMetaNumber::GetData() const
{
    return MetaNumberBytes(m_nValue, m_nByteCount);
}

bool CMidiMetaNumber::ReadData(int nLength, CMidiReadBytes bytes)
{
    // Checked before anything is stored, so a failed read keeps the old value. A longer length is
    // accepted, but only the first m_nByteCount bytes are used.
    if (nLength < m_nByteCount || bytes.size() < size_t(m_nByteCount))
        return false;
    DWORD dwValue = 0;
    // Each round moves the earlier bytes up by eight bits: 0x01 0x2C gives 1, then 256 + 44 = 300.
    // The sum is unsigned because a fourth byte can reach the top bit.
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

CMidiParam* CMidiMetaNumber::CreateParam(int nKind)
{
    if (nKind == 5 && IsDataEditable())
        return new CMidiNumericParam(m_nValue, this, 5);
    return CMidiMetaEvent::CreateParam(nKind);
}

bool CMidiMetaNumber::SetParam(CTransaction* pTransaction, CMidiParam* pParam)
{
    if (pParam == nullptr || pParam->GetKind() != 5)
        return CMidiMetaEvent::SetParam(pTransaction, pParam);
    const auto* pNumber = dynamic_cast<const CMidiNumericParam*>(pParam);
    // The value is cut to the byte count before the comparison in ChangeDataStep. Entering 256 for
    // a one-byte number gives 0x00, so it changes nothing if the value is already 0.
    return pNumber != nullptr && IsDataEditable()
           && ChangeDataStep(pTransaction, IDS_UNDO_CHANGE_MIDI_EVENT,
                             MetaNumberBytes(pNumber->GetIntValue(), m_nByteCount));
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
    // Exactly five bytes fit the array; further ones in a longer event are ignored.
    std::copy(bytes.begin(), bytes.begin() + 5, m_offset.begin());
    return true;
}

CString CMidiMetaSMPTE::GetParamName(int nKind) const
{
    if (nKind < 5 || nKind > 9)
        return CMidiMetaEvent::GetParamName(nKind);
    CString strName;
    // The five names have consecutive ids in the order of the offset bytes, so kind 8 loads 25018.
    strName.LoadString(UINT(25015 + nKind - 5)); // "Hr.", "Min.", "Sec.", "Fr.", "Ff."
    return strName;
}

CString CMidiMetaSMPTE::GetParamText(int nKind, int nMode) const
{
    if (nKind < 5 || nKind > 9)
        return CMidiMetaEvent::GetParamText(nKind, nMode);
    CString strText;
    strText.Format("%d", int(m_offset[size_t(nKind - 5)]));
    return strText;
}

CMidiParam* CMidiMetaSMPTE::CreateParam(int nKind)
{
    // Indexed by kind - 5, in the order of m_offset: kind 8, the frames, is limited to 29.
    static constexpr int kMaxima[] = {127, 59, 59, 29, 99};
    if (nKind < 5 || nKind > 9 || !IsDataEditable())
        return CMidiMetaEvent::CreateParam(nKind);
    return new CMidiNumericBoundParam(m_offset[size_t(nKind - 5)], 0, kMaxima[nKind - 5], this, nKind);
}

bool CMidiMetaSMPTE::SetParam(CTransaction* pTransaction, CMidiParam* pParam)
{
    if (pParam == nullptr || pParam->GetKind() < 5 || pParam->GetKind() > 9)
        return CMidiMetaEvent::SetParam(pTransaction, pParam);
    const auto* pNumber = dynamic_cast<const CMidiNumericParam*>(pParam);
    if (pNumber == nullptr || !IsDataEditable())
        return false;
    // The edit is made in a copy. Changing m_offset directly would make GetData equal to the new
    // bytes, and ChangeDataStep would then record no step.
    Offset offset = m_offset;
    offset[size_t(pParam->GetKind() - 5)] = BYTE(pNumber->GetIntValue());
    return ChangeDataStep(pTransaction, IDS_UNDO_CHANGE_SMPTE_OFFSET, {offset.begin(), offset.end()});
}

} // namespace qv
