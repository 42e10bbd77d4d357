/*
 * Ties score symbols to the MIDI events that play them, and stores, edits and copies the channel
 * message chunks. A binding is made or broken through the event's SetControlSource, which keeps
 * the symbol's m_controlEvents in step, so the functions here don't change that list themselves.
 * The chunks hold their values in m_event: Read and WriteBody must handle them in the same order,
 * and a setter passes a changed copy of m_event to ChangeEvent along with the caller's
 * transaction.
 */
#include "Score/ControlChunk.h"

#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiValueEvents.h"
#include "Score/Operations/Transaction.h"
#include "Score/RozStream.h"

namespace qv {

// ============================================================ IControlChange

IControlChange::~IControlChange()
{
    // Events outside any measure belong to whoever holds them: they only
    // forget this symbol.
    DetachControlEvents(true);
}

void IControlChange::AddControlEvent(CMidiControlEvent* pEvent, int nIndex)
{
    if (pEvent != nullptr)
        pEvent->SetControlSource(this, nIndex);
}

void IControlChange::RemoveControlEvent(CMidiControlEvent* pEvent)
{
    // An event that is by now bound to another symbol is left alone, so a late call can't break
    // the newer binding.
    if (pEvent != nullptr && pEvent->GetControlSource() == this)
        pEvent->SetControlSource(nullptr, -1);
}

void IControlChange::DetachControlEvents(bool bDelete)
{
    // Loops over a copy, because SetControlSource changes m_controlEvents while the loop runs.
    const std::vector<CMidiControlEvent*> events = m_controlEvents;
    for (CMidiControlEvent* pEvent : events) {
        // The binding goes first, since RemoveEvent with bDelete destroys the event. Without
        // bDelete this step is skipped and the event only leaves its measure.
        if (bDelete)
            pEvent->SetControlSource(nullptr, -1);
        if (CMidiMeasure* pMeasure = pEvent->GetMeasure())
            pMeasure->RemoveEvent(pEvent, bDelete);
    }
}

// ======================================================== CChanPressureChunk

CChanPressureChunk::CChanPressureChunk(DWORD nId)
    : CMidiChunk(TAG_CHANNEL_PRESSURE, nId)
{
}

CChanPressureChunk::CChanPressureChunk(DWORD nTag, DWORD nId)
    : CMidiChunk(nTag, nId)
{
}

void CChanPressureChunk::Read(CRozReader* pReader)
{
    CMidiChunk::Read(pReader);
    m_event.data3 = ReadScalar<int>(pReader);
}

void CChanPressureChunk::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CMidiChunk::WriteBody(pWriter, bSelectionOnly);
    WriteScalar<int>(pWriter, m_event.data3);
}

void CChanPressureChunk::SetPressureUndoable(CTransaction* pTransaction, int nPressure)
{
    // An equal value returns before the transaction is reached, so it adds nothing to undo.
    if (m_event.data3 == nPressure)
        return;
    MidiChunkEvent event = m_event;
    event.data3 = nPressure;
    ChangeEvent(this, pTransaction, event);
}

CMidiChunk* CChanPressureChunk::InsertCopyAt(CTransaction* pTransaction, CMeasure* pTarget, DWORD nId, int nTime)
{
    return pTransaction->InsertChannelPressure(pTarget, nId, nTime, m_event.voice, m_event.data3);
}

// ========================================================= CKeyPressureChunk

CKeyPressureChunk::CKeyPressureChunk(DWORD nId)
    : CChanPressureChunk(TAG_KEY_PRESSURE, nId)
{
}

void CKeyPressureChunk::Read(CRozReader* pReader)
{
    // The base reads the pressure into data3 before the key goes into data2, the reverse of the
    // order in CControlEvChunk.
    CChanPressureChunk::Read(pReader);
    m_event.data2 = ReadScalar<int>(pReader);
}

void CKeyPressureChunk::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CChanPressureChunk::WriteBody(pWriter, bSelectionOnly);
    WriteScalar<int>(pWriter, m_event.data2);
}

void CKeyPressureChunk::SetKeyUndoable(CTransaction* pTransaction, int nKey)
{
    if (m_event.data2 == nKey)
        return;
    MidiChunkEvent event = m_event;
    event.data2 = nKey;
    ChangeEvent(this, pTransaction, event);
}

// The inherited version would insert a plain channel pressure and lose the key.
CMidiChunk* CKeyPressureChunk::InsertCopyAt(CTransaction* pTransaction, CMeasure* pTarget, DWORD nId, int nTime)
{
    return pTransaction->InsertKeyPressure(pTarget, nId, nTime, m_event.voice, m_event.data3, m_event.data2);
}

// =========================================================== CControlEvChunk

CControlEvChunk::CControlEvChunk(DWORD nId)
    : CMidiChunk(TAG_CONTROL_EVENT, nId)
{
}

void CControlEvChunk::Read(CRozReader* pReader)
{
    CMidiChunk::Read(pReader);
    m_event.data2 = ReadScalar<int>(pReader);
    m_event.data3 = ReadScalar<int>(pReader);
}

void CControlEvChunk::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CMidiChunk::WriteBody(pWriter, bSelectionOnly);
    WriteScalar<int>(pWriter, m_event.data2);
    WriteScalar<int>(pWriter, m_event.data3);
}

// The index is ignored because the chunk has one event. The controller in data2 stays as it is.
void CControlEvChunk::SetValueUndoable(CTransaction* pTransaction, int, int nValue)
{
    if (m_event.data3 == nValue)
        return;
    MidiChunkEvent event = m_event;
    event.data3 = nValue;
    ChangeEvent(this, pTransaction, event);
}

void CControlEvChunk::SetTimeUndoable(CTransaction* pTransaction, CMidiSystem* pSystem, int, int nTime)
{
    // Drops the index and hands over to the chunk's own time change, which takes no index.
    CMidiChunk::SetTimeUndoable(pTransaction, pSystem, nTime);
}

CMidiChunk* CControlEvChunk::InsertCopyAt(CTransaction* pTransaction, CMeasure* pTarget, DWORD nId, int nTime)
{
    return pTransaction->InsertControlEvent(pTarget, nId, nTime, m_event.voice, GetController(0), GetValue(0));
}

} // namespace qv
