/*
 * Turns each value-carrying channel event into its packed message, its file bytes and the
 * parameters an editor shows, and reads it back from file bytes. Edits come in through SetParam,
 * and a kind that a class does not handle goes on to its base class. A change goes to the score
 * object behind the event where one takes it, otherwise to the event itself through an undo atom.
 * Either way it is recorded between Begin and End of a transaction; as End may fill the measure
 * again from the score, no member is used after it. Controllers 0-31 read their value as 14 bits
 * and others as 7, so a controller number has to be set before its value.
 */
#include "MIDI/MidiValueEvents.h"

#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiScoreSync.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Score/ControlChunk.h"
#include "Score/InstrumentNames.h"
#include "Score/LongPedal.h"
#include "Score/MidiChunk.h"
#include "Score/Operations/OpMidi.h"
#include "Score/Operations/OpMidiValue.h"
#include "Score/Operations/Transaction.h"
#include "Score/Staff.h"

#include <algorithm>

namespace qv {

namespace {

// Controller names are consecutive string ids from here, one for each number 0-127: controller 7
// is string 20587.
constexpr UINT kFirstControllerNameId = 20580;
constexpr UINT kValueParamNameId = 25026;
constexpr UINT kInstrumentParamNameId = 24736;   // "Instrument"

// Copies what every channel event's copy shares: id, both times, instrument.
template <class Event>
Event* CloneValueEventBase(const Event& source)
{
    // The copy is made as the static type of the source, so each Clone passes its own class and
    // then adds its own values. Measure, generating group and score links are not copied; the
    // caller owns the result.
    auto* pCopy = new Event(source.GetId());
    pCopy->SetTimes(source.GetTimeOffset(), source.GetNominalTimeOffset());
    pCopy->SetInstrument(source.GetInstrument());
    return pCopy;
}

CString ValueEventNumberText(int nValue)
{
    CString strText;
    strText.Format("%d", nValue);
    return strText;
}

CString ValueEventString(UINT nId)
{
    CString strText;
    strText.LoadString(nId);
    return strText;
}

// A value parameter's edit as one step; false without a number. The step's
// end may fill a score's measure again, so nothing touches the event after.
template <class Change>
bool ChangeValueEventStep(CTransaction* pTransaction, const CMidiParam* pParam, UINT nLabel, Change change)
{
    // The cast also answers null for a null parameter, so both cases are refused before a step is
    // opened.
    const auto* pValue = dynamic_cast<const CMidiNumericParam*>(pParam);
    if (pValue == nullptr || pTransaction == nullptr)
        return false;
    pTransaction->Begin(nLabel);
    // The change runs inside the open step and decides for itself whether there is anything to
    // record; an unchanged value still opens and closes the step.
    change(pValue->GetIntValue());
    pTransaction->End();
    return true;
}

} // namespace

// ---- control change

CMidiControlEvent::CMidiControlEvent(int nId) : CMidiEvent(nId)
{
    m_nStatus = 0xB0;
}

CMidiControlEvent::~CMidiControlEvent()
{
    // Without this the source's list would keep a pointer to a destroyed event.
    SetControlSource(nullptr, -1);
}

void CMidiControlEvent::SetControlSource(IControlChange* pSource, int nIndex)
{
    // The index is stored before the early return, so the same source can give the event another
    // index without its list being touched.
    m_nSourceIndex = nIndex;
    if (pSource == m_pControlSource)
        return;
    // The event leaves the old list before it joins the new one, so it stands in one source's list
    // at most.
    if (m_pControlSource != nullptr)
        std::erase(m_pControlSource->m_controlEvents, this);
    m_pControlSource = pSource;
    if (pSource != nullptr)
        pSource->m_controlEvents.push_back(this);
}

void CMidiControlEvent::ResetFromScore()
{
    SyncMidiControlEvent(this);
}

CMidiParam* CMidiControlEvent::CreateParam(int nKind)
{
    // A pedal's values follow from its role; a controller mark keeps its
    // own, an event of a MIDI file holds it itself.
    if (m_pControlSource == nullptr || dynamic_cast<CControlEvChunk*>(m_pControlSource) != nullptr) {
        // Kind 5 edits the whole value of a plain controller but only the upper seven bits of a
        // controller 0-31; kind 6 edits the lower seven and exists for those controllers alone.
        // Other kinds, and a pedal's kinds 5 and 6, fall through to the base.
        if (nKind == 5)
            return new CMidiNumericBoundParam(GetCoarseValue(), 0, 127, this, 5);
        if (nKind == 6 && IsCoarseController())
            return new CMidiNumericBoundParam(m_nValue & 0x7F, 0, 127, this, 6);
    }
    return CMidiEvent::CreateParam(nKind);
}

bool CMidiControlEvent::SetParam(CTransaction* pTransaction, CMidiParam* pParam)
{
    // Null here means either no source at all or a source that is not a controller mark, such as a
    // pedal. The next condition tells them apart: an event of its own may change its value, a
    // pedal's may not.
    auto* pMark = dynamic_cast<CControlEvChunk*>(m_pControlSource);
    if ((pMark != nullptr || m_pControlSource == nullptr) && pParam != nullptr
        && (pParam->GetKind() == 5 || pParam->GetKind() == 6)) {
        const auto* pPart = dynamic_cast<const CMidiNumericParam*>(pParam);
        if (pPart == nullptr || pTransaction == nullptr || (pParam->GetKind() == 6 && !IsCoarseController()))
            return false;
        const int nPart = ClampTo7Bit(pPart->GetIntValue());
        int nValue = nPart;
        // Only the edited half is replaced. With controller 7 at 12805 (coarse 100, fine 5), a
        // kind 5 edit to 90 gives 90 << 7 | 5 = 11525, and a kind 6 edit to 20 gives 12800 | 20 =
        // 12820.
        if (IsCoarseController())
            nValue = pParam->GetKind() == 5 ? nPart << 7 | (m_nValue & 0x7F) : (m_nValue & 0x3F80) | nPart;
        // ChangeControlValue opens its own step, so this path must leave before the Begin below.
        if (pMark == nullptr)
            return ChangeControlValue(pTransaction, m_nController, nValue);
        // The mark keeps the value; the step's end plays it.
        pTransaction->Begin(IDS_UNDO_CHANGE_CONTROLLER);
        pMark->SetValueUndoable(pTransaction, m_nSourceIndex, nValue);
        pTransaction->End();
        return true;
    }
    // Only a start time of an event with a source is handled from here on. A duration parameter is
    // turned away explicitly even where it passes the time cast, and the measure is checked
    // because GetTime below needs one.
    auto* pTime = dynamic_cast<CMidiTimeParam*>(pParam);
    if (m_pControlSource == nullptr || pTime == nullptr || pTime->GetKind() != 2
        || dynamic_cast<CMidiDurationParam*>(pParam) != nullptr || GetMeasure() == nullptr || pTransaction == nullptr)
        return CMidiEvent::SetParam(pTransaction, pParam);
    const int nTime = pTime->GetIntValue();
    if (nTime == GetTime())
        return true;
    // The new time may lie in another system, so the system is looked up by the absolute time in
    // the whole part. If none holds it, the edit is refused with nothing recorded.
    CMidiPart* pPart = GetTrack() != nullptr ? GetTrack()->GetPart() : nullptr;
    CMidiSystem* pSystem = pPart != nullptr ? pPart->FindSystemAt(nTime, false) : nullptr;
    if (pSystem == nullptr)
        return false;
    // The step's end fills the measures again: this event is gone then.
    IControlChange* pSource = m_pControlSource;
    const int nIndex = m_nSourceIndex;
    pTransaction->Begin(IDS_UNDO_CHANGE_NOTE_START_TIME);
    // The score wants a position within the system in its own ticks, so the system's start is
    // taken off before the conversion: time 2400 in a system starting at 1920 is converted from
    // 480.
    pSource->SetTimeUndoable(pTransaction, pSystem, nIndex, pSystem->MidiToScoreTicks(nTime - pSystem->GetStart()));
    pTransaction->End();
    return true;
}

bool CMidiControlEvent::HasScoreVoice() const
{
    // Only a controller mark has a voice to offer, and only while the event has an instrument and
    // its track belongs to a staff. Voices outside 0-3 do not count.
    const auto* pMark = dynamic_cast<const CControlEvChunk*>(m_pControlSource);
    const CMidiTrack* pTrack = GetTrack();
    return pMark != nullptr && GetInstrument() != nullptr && pTrack != nullptr && pTrack->GetStaff() != nullptr
           && pMark->GetVoice() >= 0 && pMark->GetVoice() < 4;
}

void CMidiControlEvent::ChangeVoice(CTransaction* pTransaction, int nVoice)
{
    auto* pMark = dynamic_cast<CControlEvChunk*>(m_pControlSource);
    // No step is opened here, unlike in SetParam; the caller brackets the change. A voice that
    // stays the same records nothing.
    if (pTransaction != nullptr && pMark != nullptr && pMark->GetVoice() != nVoice)
        pMark->SetVoiceUndoable(pTransaction, nVoice);
}

bool CMidiControlEvent::ChangeControlValue(CTransaction* pTransaction, int nController, int nValue)
{
    if (pTransaction == nullptr)
        return false;
    // The value is cut to the bits of the new controller, not the present one: 300 stays 300 for
    // controller 10 but becomes 44 for controller 64. The comparison below uses the cut value, so
    // a difference only in dropped bits makes no step.
    const int nHeld = nValue & (nController >= 0 && nController <= 31 ? 0x3FFF : 0x7F);
    if (nController == m_nController && nHeld == m_nValue)
        return true;
    const CMidiInstrument* pInstrument = GetInstrument();
    pTransaction->Begin(IDS_UNDO_CHANGE_CONTROLLER);
    // The instrument is passed by id, with a marker value for an event that has none.
    pTransaction->Execute(new COpMidiControlChg(
        this, nController, nHeld, pInstrument != nullptr ? pInstrument->GetId() : COpMidiControlChg::kNoInstrument));
    pTransaction->End();
    return true;
}

void CMidiControlEvent::Delete(CTransaction* pTransaction)
{
    // An event with no score symbol, or outside a measure, is deleted as any other event; the base
    // gets the transaction as it came, null included.
    CMeasureChunk* pSymbol = GetControlSymbol(m_pControlSource);
    if (pSymbol == nullptr || pTransaction == nullptr || GetMeasure() == nullptr) {
        CMidiEvent::Delete(pTransaction);
        return;
    }
    // The symbol takes this event and its others with it at once, so
    // nothing here is touched after it goes. A long pedal keeps at least
    // two steps: with fewer it goes as a whole.
    pTransaction->Begin(IDS_UNDO_DELETE_MIDI_EVENT);
    // A pedal of three steps loses one and keeps two; a pedal of two goes whole whichever step was
    // chosen.
    auto* pStep = dynamic_cast<CLongPedalStepChunk*>(pSymbol);
    CLongPedalChunkData* pPedal = pStep != nullptr ? pStep->GetPedal() : nullptr;
    if (pPedal != nullptr && pPedal->GetSteps().size() <= 2)
        pPedal->DeleteUndoable(pTransaction, 0);
    else
        pSymbol->DeleteUndoable(pTransaction);
    pTransaction->End();
}

CMidiTrackEvent* CMidiControlEvent::Clone() const
{
    CMidiControlEvent* pCopy = CloneValueEventBase(*this);
    // The controller must come first, because SetControlValue cuts the value by it. With the
    // initial -1 a value of 12805 would be cut to 5.
    pCopy->m_nController = m_nController;
    pCopy->SetControlValue(m_nValue);
    return pCopy;
}

void CMidiControlEvent::SetControlValue(int nValue)
{
    // A later SetController does not cut the value again, so callers set the controller before the
    // value.
    m_nValue = nValue & (IsCoarseController() ? 0x3FFF : 0x7F);
}

void CMidiControlEvent::SetCoarseValue(int nValue)
{
    // This clears the fine part, so a coarse and a fine value are set in that order: 100 gives
    // 12800, then fine 5 gives 12805. A controller above 31 has no coarse part and becomes 0; its
    // value is set through SetFineValue.
    m_nValue = IsCoarseController() ? (nValue & 0x7F) << 7 : 0;
}

void CMidiControlEvent::SetFineValue(int nValue)
{
    // The mask 0x3F80 keeps bits 7-13, the coarse part, while the low seven bits are replaced.
    if (IsCoarseController())
        m_nValue = (m_nValue & 0x3F80) | (nValue & 0x7F);
    else
        m_nValue = nValue & 0x7F;
}

int CMidiControlEvent::GetCoarseValue() const
{
    // For controllers 0-31 the upper seven bits are what one data byte can carry: 12805 >> 7 is
    // 100. The others answer their whole value, so callers can use this as the data byte for any
    // controller.
    if (IsCoarseController())
        return m_nValue >> 7 & 0x7F;
    if (m_nController <= 63)
        return m_nValue & 0x7F;
    return m_nValue;
}

DWORD CMidiControlEvent::GetMessage(int nIndex) const
{
    // The status sits in the low byte, then the controller, then the value. For status 0xB0,
    // controller 7 and value 12805 this gives 0x6407B0.
    if (nIndex == 1)
        return GetStatus(nIndex) | DWORD(m_nController & 0xFF) << 8 | DWORD(GetCoarseValue() & 0xFF) << 16;
    // The fine part travels under its own controller number, here 7 + 32 = 39 with value 5:
    // 0x0527B0. Index 0 and negative indexes have no message.
    if (nIndex >= 2 && IsCoarseController())
        return GetStatus(nIndex) | DWORD(m_nController + 32) << 8 | DWORD(m_nValue & 0x7F) << 16;
    return 0;
}

bool CMidiControlEvent::Write(CMidiWriteBuffer* pBuffer, int) const
{
    // Controller 7 is the channel volume. Only the written byte changes; the stored value stays
    // for when the muting ends.
    const bool bMuted = m_nController == 7 && GetInstrument() != nullptr && GetInstrument()->IsMuted();
    const int nValue = bMuted ? 0 : GetCoarseValue(); // a muted channel is silenced in the file too
    pBuffer->push_back(BYTE(GetStatus(1)));
    pBuffer->push_back(BYTE(m_nController));
    pBuffer->push_back(BYTE(nValue));
    // The reader folds a fine part (controller + 32) into its coarse
    // controller; it follows at the same tick, or a saved file would lose it
    // (a data entry of a pitch-bend range in cents, say).
    const int nFine = m_nValue & 0x7F;
    // The second message needs its own delta time, 0, because the caller supplies only the one
    // before the first. Controller 7 at 12805 is written as B0 07 64 00 B0 27 05 for status 0xB0.
    // While muted the fine part is left out too, as it would raise the volume above zero.
    if (IsCoarseController() && nFine != 0 && !bMuted) {
        pBuffer->push_back(0x00);
        pBuffer->push_back(BYTE(GetStatus(1)));
        pBuffer->push_back(BYTE(m_nController + 32));
        pBuffer->push_back(BYTE(nFine));
    }
    return true;
}

bool CMidiControlEvent::ReadData(int, CMidiReadBytes bytes)
{
    // The length is checked before a member is touched, so a failed read leaves the event as it
    // was.
    if (bytes.size() < 2)
        return false;
    m_nController = bytes[0] & 0x7F;
    const int nValue = bytes[1] & 0x7F;
    // This relies on the controller just read: a byte of 100 becomes 12800 for controller 7 and
    // stays 100 for controller 64.
    m_nValue = IsCoarseController() ? nValue << 7 : nValue;
    return true;
}

CString CMidiControlEvent::GetParamName(int nKind) const
{
    if (nKind == 5)
        return ValueEventString(kValueParamNameId);
    return CMidiEvent::GetParamName(nKind);
}

CString CMidiControlEvent::GetParamText(int nKind, int nMode) const
{
    // Kind 0 shows the controller's name instead of the base's text for that kind.
    if (nKind == 0)
        return GetControllerName(m_nController);
    if (nKind == 5)
        return ValueEventNumberText(GetCoarseValue());
    if (nKind == 6 && IsCoarseController())
        return ValueEventNumberText(m_nValue & 0x7F);
    return CMidiEvent::GetParamText(nKind, nMode);
}

CString CMidiControlEvent::GetControllerName(int nController)
{
    // Holding the number in range keeps the id inside the block of names, also for the initial
    // controller -1.
    return ValueEventString(kFirstControllerNameId + UINT(ClampTo7Bit(nController)));
}

// ---- program change

CMidiProgramChange::CMidiProgramChange(int nId) : CMidiEvent(nId)
{
    m_nStatus = 0xC0;
}

CMidiTrackEvent* CMidiProgramChange::Clone() const
{
    CMidiProgramChange* pCopy = CloneValueEventBase(*this);
    // The copy takes the program in effect but not the following flag. A copy of a following event
    // therefore keeps the program its instrument has now, even if the instrument changes later.
    pCopy->m_nProgram = BYTE(GetProgram());
    return pCopy;
}

int CMidiProgramChange::GetProgram() const
{
    // While following, the own program is ignored, also when there is no instrument and the answer
    // is 0.
    if (!m_bFollowInstrument)
        return m_nProgram;
    return GetInstrument() != nullptr ? GetInstrument()->GetProgram() : 0;
}

void CMidiProgramChange::SetProgram(int nProgram)
{
    // The own byte is set even while following, so it is what GetProgram answers once following is
    // switched off.
    m_nProgram = BYTE(nProgram);
    if (m_bFollowInstrument && GetInstrument() != nullptr)
        GetInstrument()->SetProgram(nProgram);
}

CString CMidiProgramChange::GetParamName(int nKind) const
{
    return nKind == 5 ? ValueEventString(kInstrumentParamNameId) : CMidiEvent::GetParamName(nKind);
}

CString CMidiProgramChange::GetParamText(int nKind, int nMode) const
{
    return nKind == 5 ? GetDescription() : CMidiEvent::GetParamText(nKind, nMode);
}

CString CMidiProgramChange::GetDescription() const
{
    // A drum kit's program names no melodic instrument.
    const CMidiInstrument* pInstrument = GetInstrument();
    if (pInstrument == nullptr || pInstrument->IsPercussion())
        return CString();
    // The name depends on the document's kind of instrument bank; an event outside a MIDI model
    // passes a null document.
    const CMidi* pMidi = GetMidi();
    return GetInstrumentName(GetProgram(), CMidiInstrumentList::BankKindOf(pMidi != nullptr ? pMidi->GetDocument() : nullptr));
}

CMidiParam* CMidiProgramChange::CreateParam(int nKind)
{
    // The parameter starts from the program in effect, which for a following event is the
    // instrument's.
    if (nKind == 5)
        return new CMidiInstrumentParam(GetProgram(), this, 5);
    if (nKind == 2 && GetScorePartner() != nullptr)
        return nullptr;
    return CMidiEvent::CreateParam(nKind);
}

void CMidiProgramChange::RefreshInstrument(CTransaction* pTransaction)
{
    const CMidiTrack* pTrack = GetTrack();
    // A moved program change alters which later events it governs, so the part binds them all
    // again. An event without a track or part has nothing to bind.
    if (CMidiPart* pPart = pTrack != nullptr ? pTrack->GetPart() : nullptr)
        pPart->RebindInstruments(pTransaction);
}

bool CMidiProgramChange::SetParam(CTransaction* pTransaction, CMidiParam* pParam)
{
    if (pParam == nullptr || pParam->GetKind() != 5)
        return CMidiEvent::SetParam(pTransaction, pParam);
    const auto* pProgram = dynamic_cast<const CMidiNumericParam*>(pParam);
    if (pProgram == nullptr || pTransaction == nullptr)
        return false;
    // The program is masked, not clamped: 130 becomes 2.
    const int nProgram = pProgram->GetIntValue() & 0x7F;
    pTransaction->Begin(IDS_UNDO_CHANGE_INSTRUMENT);
    // The order of cases matters. A following event reports its instrument's program, so changing
    // the mark or its own byte would not be heard; the instrument comes first, then the mark, then
    // the event itself. The same program again records nothing within the step.
    if (nProgram != GetProgram()) {
        CMidi* pMidi = GetMidi();
        if (m_bFollowInstrument && GetInstrument() != nullptr)
            pTransaction->Execute(new COpMidiInstrumentChg(pMidi, GetInstrument(), nProgram));
        else if (auto* pMark = dynamic_cast<CProgramChangeChunk*>(GetScorePartner()))
            pMark->SetProgramUndoable(pTransaction, nProgram);
        else
            pTransaction->Execute(new COpMidiPChChg(this, nProgram));
    }
    pTransaction->End();
    return true;
}

DWORD CMidiProgramChange::GetMessage(int nIndex) const
{
    if (nIndex == 0)
        return 0;
    // A program change has a single data byte, so bits 16-23 stay clear: program 40 with status
    // 0xC0 gives 0x28C0. Any index but 0 carries the same program.
    return GetStatus(nIndex) | DWORD(GetProgram() & 0x7F) << 8;
}

bool CMidiProgramChange::Write(CMidiWriteBuffer* pBuffer, int) const
{
    pBuffer->push_back(BYTE(GetStatus(1)));
    pBuffer->push_back(BYTE(GetProgram() & 0x7F));
    return true;
}

bool CMidiProgramChange::ReadData(int, CMidiReadBytes bytes)
{
    if (bytes.empty())
        return false;
    // Only the own byte is set; an event following its instrument goes on reporting the
    // instrument's program.
    m_nProgram = BYTE(bytes[0] & 0x7F);
    return true;
}

// ---- pitch bend

CMidiPitchBend::CMidiPitchBend(int nId) : CMidiEvent(nId)
{
    m_nStatus = 0xE0;
}

CMidiTrackEvent* CMidiPitchBend::Clone() const
{
    CMidiPitchBend* pCopy = CloneValueEventBase(*this);
    pCopy->m_nValue = m_nValue;
    return pCopy;
}

DWORD CMidiPitchBend::GetMessage(int nIndex) const
{
    if (nIndex == 0)
        return 0;
    // The offset of 8192 moves the signed range to 0-16383, which splits into two seven-bit parts,
    // low first. A bend of 1000 becomes 9192, low 104 and high 71; the centre 0 becomes low 0 and
    // high 64.
    const DWORD dwRaw = DWORD(m_nValue + 8192);
    return GetStatus(nIndex) | (dwRaw & 0x7F) << 8 | (dwRaw >> 7 & 0x7F) << 16;
}

bool CMidiPitchBend::ReadData(int, CMidiReadBytes bytes)
{
    if (bytes.size() < 2)
        return false;
    // The reverse of GetMessage: bytes 104 and 71 give 71 * 128 + 104 - 8192 = 1000. Seven-bit
    // masks keep the result within -8192 to 8191 whatever the bytes hold.
    m_nValue = (bytes[1] & 0x7F) * 128 + (bytes[0] & 0x7F) - 8192;
    return true;
}

CString CMidiPitchBend::GetParamName(int nKind) const
{
    return nKind == 5 ? ValueEventString(25012) : CMidiEvent::GetParamName(nKind); // "Bend"
}

CString CMidiPitchBend::GetParamText(int nKind, int nMode) const
{
    return nKind == 5 ? ValueEventNumberText(m_nValue) : CMidiEvent::GetParamText(nKind, nMode);
}

CMidiParam* CMidiPitchBend::CreateParam(int nKind)
{
    if (nKind == 5)
        return new CMidiNumericBoundParam(m_nValue, kMinBend, kMaxBend, this, 5);
    return CMidiEvent::CreateParam(nKind);
}

bool CMidiPitchBend::SetParam(CTransaction* pTransaction, CMidiParam* pParam)
{
    if (pParam == nullptr || pParam->GetKind() != 5)
        return CMidiEvent::SetParam(pTransaction, pParam);
    // The helper calls the lambda before it returns, so capturing the transaction by reference is
    // sound.
    return ChangeValueEventStep(pTransaction, pParam, IDS_UNDO_CHANGE_PITCH_BEND,
                                [&](int nValue) { ChangeBendValue(pTransaction, nValue); });
}

void CMidiPitchBend::ChangeBendValue(CTransaction* pTransaction, int nValue)
{
    // Clamping comes before the comparison, so asking for 9000 when the bend is already 8191
    // records nothing.
    nValue = std::clamp(nValue, int(kMinBend), int(kMaxBend));
    if (pTransaction == nullptr || nValue == m_nValue)
        return;
    if (auto* pMark = dynamic_cast<CPitchBendChunk*>(GetScorePartner())) {
        // The mark's event is copied, its bend replaced in data2 and the whole handed back, which
        // keeps its other fields. This event's own value is left alone here.
        MidiChunkEvent event = pMark->GetEvent();
        event.data2 = nValue;
        CMidiChunk::ChangeEvent(pMark, pTransaction, event);
    } else {
        pTransaction->Execute(new COpMidiValueEventChg(this, nValue, 0));
    }
}

// ---- channel pressure

CMidiChannelPressure::CMidiChannelPressure(int nId) : CMidiEvent(nId)
{
    m_nStatus = 0xD0;
}

CMidiTrackEvent* CMidiChannelPressure::Clone() const
{
    CMidiChannelPressure* pCopy = CloneValueEventBase(*this);
    pCopy->m_nPressure = m_nPressure;
    return pCopy;
}

DWORD CMidiChannelPressure::GetMessage(int nIndex) const
{
    if (nIndex == 0)
        return 0;
    // One data byte only, the pressure for the whole channel: 64 with status 0xD0 gives 0x40D0.
    return GetStatus(nIndex) | DWORD(m_nPressure & 0x7F) << 8;
}

bool CMidiChannelPressure::Write(CMidiWriteBuffer* pBuffer, int) const
{
    // Two bytes, status and pressure; the mask keeps bit 7 clear, since a set bit 7 would mark a
    // status byte.
    pBuffer->push_back(BYTE(GetStatus(1)));
    pBuffer->push_back(BYTE(m_nPressure & 0x7F));
    return true;
}

bool CMidiChannelPressure::ReadData(int, CMidiReadBytes bytes)
{
    if (bytes.empty())
        return false;
    m_nPressure = bytes[0] & 0x7F;
    return true;
}

CString CMidiChannelPressure::GetParamName(int nKind) const
{
    return nKind == 5 ? ValueEventString(25008) : CMidiEvent::GetParamName(nKind); // "Pressure"
}

CString CMidiChannelPressure::GetParamText(int nKind, int nMode) const
{
    return nKind == 5 ? ValueEventNumberText(m_nPressure) : CMidiEvent::GetParamText(nKind, nMode);
}

CMidiParam* CMidiChannelPressure::CreateParam(int nKind)
{
    if (nKind == 5)
        return new CMidiNumericBoundParam(m_nPressure, 0, 127, this, 5);
    return CMidiEvent::CreateParam(nKind);
}

bool CMidiChannelPressure::SetParam(CTransaction* pTransaction, CMidiParam* pParam)
{
    if (pParam == nullptr || pParam->GetKind() != 5)
        return CMidiEvent::SetParam(pTransaction, pParam);
    // ChangePressure opens no step of its own; the helper supplies it, and a direct caller must do
    // the same.
    return ChangeValueEventStep(pTransaction, pParam, IDS_UNDO_CHANGE_CHANNEL_PRESSURE,
                                [&](int nPressure) { ChangePressure(pTransaction, nPressure); });
}

void CMidiChannelPressure::ChangePressure(CTransaction* pTransaction, int nPressure)
{
    // The pressure is held in range before it is compared, so 200 on an event already at 127
    // changes nothing.
    nPressure = ClampTo7Bit(nPressure);
    if (pTransaction == nullptr || nPressure == m_nPressure)
        return;
    if (auto* pMark = dynamic_cast<CChanPressureChunk*>(GetScorePartner()))
        pMark->SetPressureUndoable(pTransaction, nPressure);
    else
        pTransaction->Execute(new COpMidiValueEventChg(this, nPressure, 0));
}

// ---- key pressure

CMidiKeyPressure::CMidiKeyPressure(int nId) : CMidiChannelPressure(nId)
{
    // Replaces the 0xD0 that the base constructor has just stored.
    m_nStatus = 0xA0;
}

CMidiTrackEvent* CMidiKeyPressure::Clone() const
{
    CMidiKeyPressure* pCopy = CloneValueEventBase(*this);
    // Both values are copied here, since the shared helper knows neither and the base class's
    // Clone would make a channel pressure event.
    pCopy->m_nPressure = m_nPressure;
    pCopy->m_nKey = m_nKey;
    return pCopy;
}

DWORD CMidiKeyPressure::GetMessage(int nIndex) const
{
    if (nIndex == 0)
        return 0;
    // Unlike channel pressure, the first data byte is the key and the pressure moves to the
    // second: key 60 and pressure 64 with status 0xA0 give 0x403CA0.
    return GetStatus(nIndex) | DWORD(m_nKey & 0x7F) << 8 | DWORD(m_nPressure & 0x7F) << 16;
}

bool CMidiKeyPressure::Write(CMidiWriteBuffer* pBuffer, int) const
{
    const int nTransposition = GetInstrument() != nullptr ? GetInstrument()->GetTransposition() : 0;
    pBuffer->push_back(BYTE(GetStatus(1)));
    // The sum is clamped because a transposition can push a key off either end: 60 with -12 is
    // written as 48, 120 with +12 as 127. The stored key is not changed.
    pBuffer->push_back(BYTE(ClampTo7Bit(m_nKey + nTransposition)));
    pBuffer->push_back(BYTE(m_nPressure & 0x7F));
    return true;
}

bool CMidiKeyPressure::ReadData(int, CMidiReadBytes bytes)
{
    if (bytes.size() < 2)
        return false;
    // The key is clamped while the pressure is masked, so a byte of 144 reads as key 127 but as
    // pressure 16.
    m_nKey = ClampTo7Bit(bytes[0]);
    m_nPressure = bytes[1] & 0x7F;
    return true;
}

CString CMidiKeyPressure::GetParamText(int nKind, int nMode) const
{
    if (nKind == 4)
        return CMidiNote::GetNoteName(m_nKey);
    return CMidiChannelPressure::GetParamText(nKind, nMode);
}

CMidiParam* CMidiKeyPressure::CreateParam(int nKind)
{
    // Only the key is added here; the pressure and the time are left to the base classes.
    if (nKind == 4)
        return new CMidiPitchParam(m_nKey, this, 4);
    return CMidiChannelPressure::CreateParam(nKind);
}

bool CMidiKeyPressure::SetParam(CTransaction* pTransaction, CMidiParam* pParam)
{
    // Kind 4 is the key. Kind 5 and the rest go to channel pressure, which passes on what it does
    // not take itself.
    if (pParam == nullptr || pParam->GetKind() != 4)
        return CMidiChannelPressure::SetParam(pTransaction, pParam);
    return ChangeValueEventStep(pTransaction, pParam, IDS_UNDO_CHANGE_KEY_PRESSURE,
                                [&](int nKey) { ChangeKey(pTransaction, nKey); });
}

void CMidiKeyPressure::ChangeKey(CTransaction* pTransaction, int nKey)
{
    nKey = ClampTo7Bit(nKey);
    if (pTransaction == nullptr || nKey == m_nKey)
        return;
    // A mark takes the new key alone. The atom carries a value and a key together, so the present
    // pressure goes with it.
    if (auto* pMark = dynamic_cast<CKeyPressureChunk*>(GetScorePartner()))
        pMark->SetKeyUndoable(pTransaction, nKey);
    else
        pTransaction->Execute(new COpMidiValueEventChg(this, m_nPressure, nKey));
}

} // namespace qv
