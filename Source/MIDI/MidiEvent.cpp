/*
 * Binds a MIDI event to the instrument it plays through, which supplies the channel and port of
 * the status word and counts the events that use it. An edited parameter goes one of two ways: an
 * event that stands for a chunk in a score voice changes that voice, while one without a score
 * partner changes its channel. Both ways run inside one transaction step, whereas SetInstrument
 * takes effect at once. Duration events add two lengths and show them as bars, beats and ticks.
 */
#include "MIDI/MidiEvent.h"

#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Score/Chunk.h"
#include "Score/Measure.h"
#include "Score/Operations/OpMidi.h"
#include "Score/Operations/Transaction.h"

#include <algorithm>

namespace qv {

// Out-of-range values stop at the nearer end instead of wrapping: 128 gives 127, where masking the
// low seven bits would give 0.
int ClampTo7Bit(int nValue)
{
    return std::clamp(nValue, 0, 127);
}

CMidiEvent::~CMidiEvent()
{
    // The release must pass the same flag as the earlier AddEventUse, so m_bCountsAsNote has to
    // stay unchanged while an instrument is held.
    if (m_pInstrument != nullptr)
        m_pInstrument->ReleaseEventUse(m_bCountsAsNote);
}

DWORD CMidiEvent::GetStatus(int) const
{
    // Only the message type is taken from the stored status: 0x93 becomes 0x90, and an instrument
    // on channel 5 then makes it 0x95.
    DWORD dwStatus = DWORD(m_nStatus) & 0xF0;
    if (m_pInstrument == nullptr)
        return dwStatus;
    dwStatus |= DWORD(m_pInstrument->GetChannel()) & 0x0F;
    dwStatus |= (DWORD(m_pInstrument->GetPort()) & 0xFF) << 24;
    return dwStatus;
}

bool CMidiEvent::Write(CMidiWriteBuffer* pBuffer, int) const
{
    const int nCount = GetMessageCount();
    for (int i = 1; i <= nCount; ++i) {
        if (i > 1)
            pBuffer->push_back(0); // the delta time of the next message
        // Messages are numbered from 1. The low byte goes out first, so 0x643C90 is written as 90
        // 3C 64; bits 24-31, where GetStatus puts the port, stay out of the buffer.
        const DWORD dwMessage = GetMessage(i);
        pBuffer->push_back(BYTE(dwMessage));
        pBuffer->push_back(BYTE(dwMessage >> 8));
        pBuffer->push_back(BYTE(dwMessage >> 16));
    }
    return true;
}

void CMidiEvent::SetInstrument(CMidiInstrument* pInstrument)
{
    if (pInstrument == m_pInstrument)
        return;
    CMidiTrack* pTrack = GetTrack();
    // The track receives only the event, so it is told of the release while the old pointer is
    // still in place, and of the new use after the pointer has changed.
    if (m_pInstrument != nullptr) {
        m_pInstrument->ReleaseEventUse(m_bCountsAsNote);
        if (pTrack != nullptr)
            pTrack->ReleaseEventInstrument(this);
    }
    m_pInstrument = pInstrument;
    if (m_pInstrument != nullptr) {
        m_pInstrument->AddEventUse(m_bCountsAsNote);
        if (pTrack != nullptr)
            pTrack->CountEventInstrument(this);
    }
    // An instrument that starts or stops being used needs a channel, or
    // gives one back.
    const CMidi* pMidi = GetMidi();
    if (CMidiInstrumentList* pList = pMidi != nullptr ? pMidi->GetInstrumentList() : nullptr)
        pList->AssignChannels();
}

void CMidiEvent::ChangeInstrument(CTransaction* pTransaction, CMidiInstrument* pInstrument)
{
    if (pInstrument == m_pInstrument)
        return;
    // An event outside a measure is changed directly, even when the transaction keeps a history.
    if (pTransaction != nullptr && pTransaction->HasHistory() && GetMeasure() != nullptr)
        pTransaction->Execute(new COpMidiEventInstrChg(this, pInstrument));
    else
        SetInstrument(pInstrument);
}

CString CMidiEvent::GetParamText(int nKind, int nMode) const
{
    if (nKind != 1)
        return CMidiTrackEvent::GetParamText(nKind, nMode);
    CString strText;
    // HasScoreVoice is true only with an instrument, so the pointer can be used here. A negative
    // voice counts as 0 and shows as 1.
    strText.Format("%d", (HasScoreVoice() ? std::max(m_pInstrument->GetVoice(), 0) : GetChannel()) + 1);
    return strText;
}

int CMidiEvent::GetChannel() const
{
    return m_pInstrument != nullptr ? m_pInstrument->GetChannel() : -1;
}

CMidiParam* CMidiEvent::CreateParam(int nKind)
{
    if (nKind != 1)
        return CMidiTrackEvent::CreateParam(nKind);
    const CMidiTrack* pTrack = GetTrack();
    if (HasScoreVoice())
        return new CMidiChannelParam(std::max(m_pInstrument->GetVoice(), 0), this, 1);
    if (m_pInstrument == nullptr || pTrack == nullptr || pTrack->GetStaff() != nullptr || GetScorePartner() != nullptr)
        return nullptr;
    return new CMidiChannelParam(GetChannel(), this, 1);
}

bool CMidiEvent::HasScoreVoice() const
{
    const CMidiTrack* pTrack = GetTrack();
    // The cast gives null both for no partner and for a partner that is not a chunk.
    const auto* pChunk = dynamic_cast<const CChunk*>(GetScorePartner());
    return m_pInstrument != nullptr && pTrack != nullptr && pTrack->GetStaff() != nullptr && pChunk != nullptr
           && pChunk->GetVoice() >= 0 && pChunk->GetVoice() < 4;
}

void CMidiEvent::ChangeVoice(CTransaction* pTransaction, int nVoice)
{
    auto* pChunk = dynamic_cast<CChunk*>(GetScorePartner());
    if (pTransaction != nullptr && pChunk != nullptr && pChunk->GetVoice() != nVoice)
        pChunk->SetVoiceUndoable(pTransaction, nVoice);
}

bool CMidiEvent::SetParam(CTransaction* pTransaction, CMidiParam* pParam)
{
    if (pParam == nullptr || pParam->GetKind() != 1)
        return CMidiTrackEvent::SetParam(pTransaction, pParam);
    const auto* pChannel = dynamic_cast<const CMidiNumericParam*>(pParam);
    if (pChannel == nullptr || pTransaction == nullptr || GetMeasure() == nullptr)
        return false;
    if (HasScoreVoice()) {
        // The step's end fills the measure again: nothing here is touched
        // after the voice has changed.
        CMeasure* pScoreMeasure = GetMeasure()->GetScoreMeasure();
        pTransaction->Begin(IDS_UNDO_CHANGE_VOICE);
        ChangeVoice(pTransaction, pChannel->GetIntValue() % 4);
        // Reordering the voices within the same step lets one undo take back both changes.
        if (pScoreMeasure != nullptr)
            pScoreMeasure->NormalizeOwnVoicesUndoable(pTransaction);
        pTransaction->End();
        return true;
    }
    // A partner that stands in no score voice leaves nothing to edit, so no step is opened.
    if (GetScorePartner() != nullptr)
        return false;
    pTransaction->Begin(IDS_UNDO_CHANGE_MIDI_CHANNEL);
    ChangeChannel(pTransaction, pChannel->GetIntValue() % 16);
    pTransaction->End();
    return true;
}

void CMidiEvent::ChangeChannel(CTransaction* pTransaction, int nChannel)
{
    CMidi* pMidi = GetMidi();
    CMidiInstrumentList* pList = pMidi != nullptr ? pMidi->GetInstrumentList() : nullptr;
    const int nNewChannel = nChannel & 0x0F;
    // These checks come before FindOrCreate so that a change with no effect does not add an
    // instrument to the list.
    if (pTransaction == nullptr || pList == nullptr || m_pInstrument == nullptr || GetScorePartner() != nullptr
        || nNewChannel == GetChannel())
        return;
    // The channel's instrument is made by an atom of its own ahead of the
    // change, so that undo takes it away again and redo makes it under the
    // same id.
    pList->FindOrCreate(pTransaction, nullptr, nNewChannel, 0, pList->IsNewInstrumentPercussion(nNewChannel));
    // The operation is given the channel number, not the instrument found above.
    pTransaction->Execute(new COpMidiEventChanChg(this, nNewChannel));
}

void CMidiDurationEvent::SetDurations(int nDuration, int nNominalDuration)
{
    // Each length is limited on its own; neither bounds the other.
    m_nDuration = std::max(0, nDuration);
    m_nNominalDuration = std::max(0, nNominalDuration);
}

CString CMidiDurationEvent::GetParamText(int nKind, int nMode) const
{
    if (nKind != 3)
        return CMidiEvent::GetParamText(nKind, nMode);
    CString strText;
    const CMidiSystem* pSystem = GetMeasure() != nullptr ? GetMeasure()->GetSystem() : nullptr;
    if (pSystem == nullptr)
        return strText;
    int nBars = 0;
    int nBeats = 0;
    int nTicks = 0;
    pSystem->SplitDuration(GetDurationByMode(nMode), &nBars, &nBeats, &nTicks);
    strText.Format("%d:%d:%04d", nBars, nBeats, nTicks);
    return strText;
}

} // namespace qv
