/*
 * Holds system exclusive and other system messages as events of a MIDI track, and turns them into
 * file bytes and back. The base class keeps the payload in m_data; the derived one also carries a
 * message's own status byte in m_nType and joins the two whenever bytes go out or come in. Edits
 * from the parameter classes pass through SetParam to ChangeData, which replaces the payload by an
 * undoable operation. Deleting and copying wrap that same call in a named step together with
 * removing or adding the event.
 */
#include "MIDI/MidiSysExEvent.h"

#include "Ids/StringIds.h"
#include "MIDI/MidiEventFactory.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiTrack.h"
#include "Score/Operations/OpMidi.h"
#include "Score/Operations/Transaction.h"

namespace qv {

CMidiSysExEvent::CMidiSysExEvent(int nId) : CMidiSysExEvent(nId, 0xF0, 0xF0) {}

CMidiSysExEvent::CMidiSysExEvent(int nId, int nStatus, int nType) : CMidiTrackEvent(nId), m_nType(nType)
{
    m_nStatus = nStatus;
}

// The copy keeps the id as well as both times and the payload.
CMidiTrackEvent* CMidiSysExEvent::Clone() const
{
    auto* pCopy = new CMidiSysExEvent(GetId());
    pCopy->SetTimes(GetTimeOffset(), GetNominalTimeOffset());
    pCopy->m_data = m_data;
    return pCopy;
}

// Writes 0xF0, the length as a variable-length number, then the payload. Three bytes 43 12 00
// become F0 03 43 12 00; the length counts neither the status nor itself.
bool CMidiSysExEvent::Write(CMidiWriteBuffer* pBuffer, int) const
{
    pBuffer->push_back(0xF0);
    AppendMidiVarLen(pBuffer, DWORD(m_data.size()));
    pBuffer->insert(pBuffer->end(), m_data.begin(), m_data.end());
    return true;
}

bool CMidiSysExEvent::ReadData(int nLength, CMidiReadBytes bytes)
{
    // The length comes from the file: checked against what is there before
    // anything is allocated for it.
    if (nLength < 0 || size_t(nLength) > bytes.size())
        return false;
    // Only nLength bytes are taken, even if more follow; a length of 0 leaves the payload empty.
    m_data.assign(bytes.begin(), bytes.begin() + nLength);
    return true;
}

CString CMidiSysExEvent::GetParamText(int nKind, int nMode) const
{
    // A temporary parameter without an event formats the bytes, so the text shown matches what
    // CreateParam offers for editing.
    if (nKind == 5)
        return CMidiHexDataParam(m_data, nullptr, 5).GetText();
    return nKind == 0 ? GetTypeName(m_nType) : CMidiTrackEvent::GetParamText(nKind, nMode);
}

CString CMidiSysExEvent::GetParamName(int nKind) const
{
    if (nKind != 5)
        return CMidiTrackEvent::GetParamName(nKind);
    CString strName;
    strName.LoadString(25021); // "SysEx data"
    return strName;
}

CMidiParam* CMidiSysExEvent::CreateParam(int nKind)
{
    return nKind == 5 ? new CMidiHexDataParam(m_data, this, 5) : CMidiTrackEvent::CreateParam(nKind);
}

bool CMidiSysExEvent::SetParam(CTransaction* pTransaction, CMidiParam* pParam)
{
    if (pParam == nullptr || pParam->GetKind() != 5)
        return CMidiTrackEvent::SetParam(pTransaction, pParam);
    const auto* pHex = dynamic_cast<const CMidiHexDataParam*>(pParam);
    if (pHex == nullptr || pTransaction == nullptr)
        return false;
    pTransaction->Begin(IDS_UNDO_CHANGE_MIDI_EVENT);
    ChangeData(pTransaction, pHex->GetBytes());
    pTransaction->End();
    return true;
}

void CMidiSysExEvent::ChangeData(CTransaction* pTransaction, const std::vector<BYTE>& data)
{
    // Equal data executes nothing, so SetParam can return true without a change.
    if (data == m_data || pTransaction == nullptr)
        return;
    pTransaction->Execute(new COpMidiSysExChg(this, data));
}

CString CMidiSysExEvent::GetTypeName(int nType)
{
    // Stays in force for a type without a case below, such as 0xF4.
    UINT nId = 20496; // "Simple"
    switch (nType) {
    case 0xF0: nId = 20491; break;
    case 0xF1: nId = 20493; break;
    case 0xF2: nId = 20494; break;
    case 0xF3: nId = 20495; break;
    case 0xF6: nId = 20481; break;
    case 0xF7: nId = 20482; break;
    case 0xF8: nId = 20498; break;
    case 0xFA: nId = 20500; break;
    case 0xFB: nId = 20501; break;
    case 0xFC: nId = 20502; break;
    case 0xFE: nId = 20504; break;
    case 0xFF: nId = 20505; break;
    default: break;
    }
    CString strName;
    strName.LoadString(nId);
    return strName;
}

// The stored status is 0xF7 for every such event; the message's real status byte is the type.
CMidiSysCommon::CMidiSysCommon(int nId, int nType) : CMidiSysExEvent(nId, 0xF7, nType) {}

CMidiTrackEvent* CMidiSysCommon::Clone() const
{
    auto* pCopy = new CMidiSysCommon(GetId(), m_nType);
    pCopy->SetTimes(GetTimeOffset(), GetNominalTimeOffset());
    pCopy->m_data = m_data;
    return pCopy;
}

// The type travels as the first payload byte, hence the length of one more than m_data. Type F3
// with data 05 becomes F7 02 F3 05.
bool CMidiSysCommon::Write(CMidiWriteBuffer* pBuffer, int) const
{
    pBuffer->push_back(0xF7);
    AppendMidiVarLen(pBuffer, DWORD(m_data.size() + 1));
    pBuffer->push_back(BYTE(m_nType));
    pBuffer->insert(pBuffer->end(), m_data.begin(), m_data.end());
    return true;
}

bool CMidiSysCommon::ReadData(int nLength, CMidiReadBytes bytes)
{
    if (!CMidiSysExEvent::ReadData(nLength, bytes))
        return false;
    // SetData assigns to m_data while reading its argument, so it must be given a copy and not
    // m_data itself.
    SetData(std::vector<BYTE>(m_data));
    return true;
}

std::vector<BYTE> CMidiSysCommon::GetData() const
{
    std::vector<BYTE> data;
    data.reserve(m_data.size() + 1);
    data.push_back(BYTE(m_nType));
    data.insert(data.end(), m_data.begin(), m_data.end());
    return data;
}

// The reverse of GetData: F2 10 20 gives type F2 and payload 10 20. Empty data clears the payload
// but leaves the type as it was.
void CMidiSysCommon::SetData(const std::vector<BYTE>& data)
{
    if (data.empty()) {
        m_data.clear();
        return;
    }
    m_nType = data.front();
    m_data.assign(data.begin() + 1, data.end());
}

void CMidiSysExEvent::Delete(CTransaction* pTransaction)
{
    if (pTransaction == nullptr || GetMeasure() == nullptr)
        return;
    pTransaction->Begin(IDS_UNDO_DELETE_MIDI_EVENT);
    // With a history, the payload is emptied by its own operation while the event is still in its
    // measure, so this must come before the removal.
    if (pTransaction->HasHistory())
        ChangeData(pTransaction, {});
    CMidiTrackEvent::Delete(pTransaction);
    pTransaction->End();
}

CMidiTrackEvent* CMidiSysExEvent::InsertCopy(CTransaction* pTransaction, CMidiMeasure* pMeasure, int nOffset)
{
    // A measure that a score measure stands for takes its events from the
    // score.
    if (pTransaction == nullptr || pMeasure == nullptr || pMeasure->GetScoreMeasure() != nullptr)
        return nullptr;
    pTransaction->Begin(IDS_UNDO_INSERT_MIDI_EVENT);
    const int nId = int(pTransaction->NewObjectId());
    const int nStatus = GetStoredStatus();
    // A plain exclusive event passes 0 as its type; one with status 0xF7 has to pass its own,
    // since m_data doesn't contain it.
    const int nType = nStatus == 0xF0 ? 0 : m_nType;
    if (pTransaction->HasHistory()) {
        pTransaction->Execute(new COpMidiEventIns(pMeasure, nId, nOffset, nStatus, nType));
    } else if (CMidiTrackEvent* pNew = CreateMidiEvent(nId, nStatus, nType)) {
        pNew->SetTimes(nOffset, nOffset);
        pMeasure->AddEvent(pNew);
    }
    if (CMidiTrack* pTrack = pMeasure->GetTrack())
        pTrack->UpdateEndOfTrack();
    // The event is created without its payload, so it is looked up by its new id and filled in the
    // same step. If it isn't found, the step still ends and null is returned.
    auto* pCopy = dynamic_cast<CMidiSysExEvent*>(pMeasure->FindEventById(nId));
    if (pCopy != nullptr)
        pCopy->ChangeData(pTransaction, m_data);
    pTransaction->End();
    return pCopy;
}

} // namespace qv
