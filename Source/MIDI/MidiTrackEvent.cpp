/*
 * Gives a track event its place in time and its ways in and out of a measure. The event stores
 * tick offsets from the start of its measure's system, and absolute times are worked out on each
 * call, so they follow the system when its start changes. Track, part and CMidi are likewise
 * reached through the measure pointer, and a detached event has none of them. Delete and SetParam
 * run their changes as operations inside a transaction and then have the track update its end. The
 * variable-length number encoding and the status names are free functions that need no event.
 */
#include "MIDI/MidiTrackEvent.h"

#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Score/Operations/OpMidi.h"
#include "Score/Operations/Transaction.h"

namespace qv {

CMidiTrackEvent::CMidiTrackEvent(int nId) : CMidiObject(nId) {}

CMidiTrackEvent::~CMidiTrackEvent() = default;

bool CMidiTrackEvent::SetTime(int nOffset)
{
    m_nTime = nOffset;
    return true;
}

bool CMidiTrackEvent::SetNominalTime(int nOffset)
{
    m_nNominalTime = nOffset;
    return true;
}

bool CMidiTrackEvent::SetTimes(int nTime, int nNominalTime)
{
    SetTime(nTime);
    SetNominalTime(nNominalTime);
    return true;
}

// Only the pointer to a former measure is replaced here, so an event listed elsewhere must be
// detached first.
bool CMidiTrackEvent::AttachToMeasure(CMidiMeasure* pMeasure)
{
    if (pMeasure == m_pMeasure)
        return false;
    m_pMeasure = pMeasure;
    // Not through AddEvent: it would search the whole list for an event
    // that cannot be in it yet.
    if (pMeasure != nullptr)
        pMeasure->ListEvent(this);
    return true;
}

bool CMidiTrackEvent::DetachFromMeasure(CMidiMeasure* pMeasure, bool bDelete)
{
    if (pMeasure == nullptr || pMeasure != m_pMeasure)
        return false;
    // Cleared before RemoveEvent, so that a call back into this method from there would stop at
    // the check above.
    m_pMeasure = nullptr;
    pMeasure->RemoveEvent(this, false);
    // After a true result with bDelete set, the caller must not touch the event again.
    if (bDelete)
        delete this;
    return true;
}

DWORD CMidiTrackEvent::GetStatus(int) const
{
    return DWORD(m_nStatus);
}

bool CMidiTrackEvent::IsWritable(int nMode) const
{
    return nMode != MIDI_MODE_NOMINAL || m_pGroup == nullptr;
}

bool CMidiTrackEvent::ReadData(int, CMidiReadBytes)
{
    return false; // a kind without data of its own has nothing a file could give it
}

int EncodeMidiVarLen(DWORD dwValue, BYTE (&bytes)[4])
{
    // Keeps 28 bits, four groups of seven; a larger value loses its top bits, but a fifth group
    // would overrun both arrays.
    dwValue &= 0x0FFFFFFF;
    BYTE groups[4];
    int nGroups = 0;
    // Tests at the end so that zero still yields one byte.
    do {
        groups[nGroups++] = BYTE(dwValue & 0x7F);
        dwValue >>= 7;
    } while (dwValue != 0);
    // Groups were collected lowest first and go out highest first, with the top bit set on all but
    // the last: 200 splits into 0x48 and 0x01 and becomes 0x81 0x48.
    for (int i = 0; i < nGroups; ++i)
        bytes[i] = BYTE(groups[nGroups - 1 - i] | (i + 1 < nGroups ? 0x80 : 0));
    return nGroups;
}

void AppendMidiVarLen(CMidiWriteBuffer* pBuffer, DWORD dwValue)
{
    BYTE bytes[4];
    const int nCount = EncodeMidiVarLen(dwValue, bytes);
    pBuffer->insert(pBuffer->end(), bytes, bytes + nCount);
}

CString CMidiTrackEvent::GetParamName(int nKind) const
{
    static constexpr UINT kNames[] = {20708, 20711, 20709, 20710, 20718, 20712, 20713, 20714, 20715, 20716};
    CString strName;
    if (nKind < 0 || nKind >= int(std::size(kNames)))
        return strName;
    UINT nId = kNames[nKind];
    if (nKind == 1 && m_pMeasure != nullptr && m_pMeasure->GetScoreMeasure() != nullptr)
        nId = 25005; // "Voice": the score's voices stand for the channels
    strName.LoadString(nId);
    return strName;
}

CString CMidiTrackEvent::GetParamText(int nKind, int nMode) const
{
    if (nKind == 0)
        return GetStatusName(m_nStatus);
    if (nKind == 2) {
        // The parameter takes a non-const event, hence the cast; the temporary serves only to
        // format the text.
        CMidiTimeParam time(const_cast<CMidiTrackEvent*>(this), 2);
        time.SetTimeMode(nMode);
        time.Reload();
        return time.GetText();
    }
    return CString();
}

CMidiParam* CMidiTrackEvent::CreateParam(int nKind)
{
    return nKind == 2 && m_pMeasure != nullptr ? new CMidiTimeParam(this, 2) : nullptr;
}

void CMidiTrackEvent::Delete(CTransaction* pTransaction)
{
    if (pTransaction == nullptr || m_pMeasure == nullptr)
        return;
    // Fetched before the operation runs, because GetTrack goes through the measure and finds
    // nothing once the event has left it.
    CMidiTrack* pTrack = GetTrack();
    // A step of its own where the caller has none open (within the
    // caller's it adds nothing).
    pTransaction->Begin(IDS_UNDO_DELETE_MIDI_EVENT);
    pTransaction->Execute(new COpMidiEventDel(this));
    if (pTrack != nullptr)
        pTrack->UpdateEndOfTrack();
    pTransaction->End();
}

bool CMidiTrackEvent::SetParam(CTransaction* pTransaction, CMidiParam* pParam)
{
    auto* pTime = dynamic_cast<CMidiTimeParam*>(pParam);
    // A duration parameter is refused even when it passes the cast to a time parameter.
    if (pTime == nullptr || pTime->GetKind() != 2 || dynamic_cast<CMidiDurationParam*>(pParam) != nullptr
        || m_pMeasure == nullptr || pTransaction == nullptr)
        return false;
    // What a score object stands for moves with that object in the score.
    if (GetScorePartner() != nullptr)
        return false;
    const int nTime = pTime->GetIntValue();
    pTransaction->Begin(IDS_UNDO_CHANGE_NOTE_START_TIME);
    // The value is in absolute ticks, like GetTime. The measure is tested again because the
    // operation may have changed it.
    if (nTime != GetTime() && pTransaction->Execute(new COpMidiEventTimeChg(this, nTime, 0))
        && (m_pMeasure == nullptr || m_pMeasure->GetScoreMeasure() == nullptr))
        RefreshInstrument(pTransaction);
    if (CMidiTrack* pTrack = GetTrack())
        pTrack->UpdateEndOfTrack();
    pTransaction->End();
    return true;
}

// With a system starting at 1920 and an offset of 480 this gives 2400; without a measure or system
// it is the bare offset.
int CMidiTrackEvent::GetTime() const
{
    const CMidiSystem* pSystem = m_pMeasure != nullptr ? m_pMeasure->GetSystem() : nullptr;
    return (pSystem != nullptr ? pSystem->GetStart() : 0) + m_nTime;
}

// Unlike GetTime, this gives 0 for an event without a measure.
int CMidiTrackEvent::GetNominalTime() const
{
    if (m_pMeasure == nullptr)
        return 0;
    const CMidiSystem* pSystem = m_pMeasure->GetSystem();
    return (pSystem != nullptr ? pSystem->GetStart() : 0) + m_nNominalTime;
}

CMidiTrack* CMidiTrackEvent::GetTrack() const
{
    return m_pMeasure != nullptr ? m_pMeasure->GetTrack() : nullptr;
}

CMidi* CMidiTrackEvent::GetMidi() const
{
    CMidiTrack* pTrack = GetTrack();
    CMidiPart* pPart = pTrack != nullptr ? pTrack->GetPart() : nullptr;
    return pPart != nullptr ? pPart->GetMidi() : nullptr;
}

// Channel statuses match only with the channel bits clear: 0x90 has a name, while 0x93 gives an
// empty string.
CString GetStatusName(int nStatus)
{
    UINT nId = 0;
    switch (nStatus) {
    case 0x80: nId = 20485; break;
    case 0x90: nId = 20484; break;
    case 0xA0: nId = 20486; break;
    case 0xB0: nId = 20487; break;
    case 0xC0: nId = 20488; break;
    case 0xD0: nId = 20489; break;
    case 0xE0: nId = 20490; break;
    case 0xF0:
    case 0xF7: nId = 20491; break;
    case 0xFF: nId = 20492; break;
    default: return CString();
    }
    CString strName;
    strName.LoadString(nId);
    return strName;
}

} // namespace qv
