#include "UI/MidiViews/MidiEventEditing.h"

#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiEventFactory.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaText.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSignatureEvents.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiValueEvents.h"
#include "UI/ScoreWindowDoc.h"
#include "Score/InstrumentNames.h"
#include "Score/Operations/Transaction.h"
#include "UI/MidiEventDialog.h"
#include "UI/MidiViews/MidiView.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace qv {

int EditMidiEvent(CMidi* pMidi, CMidiTrackEvent* pEvent, CWnd* pParentView, CTransaction* pTransaction,
                  bool bOfferDelete)
{
    if (pMidi == nullptr || pEvent == nullptr) {
        if (pTransaction != nullptr)
            pTransaction->Rollback();
        return 0;
    }
    const auto* pProgram = dynamic_cast<const CMidiProgramChange*>(pEvent);
    const bool bDeletable = bOfferDelete && pProgram != nullptr && !pProgram->FollowsInstrument();
    CMidiEventDialog dialog(pEvent, pParentView, bDeletable);
    const int nResult = int(dialog.DoModal());
    if (nResult == IDOK) {
        if (pTransaction != nullptr)
            pTransaction->End();
        if (IScoreDocument* pDocument = pMidi->GetDocument())
            pDocument->NotifyAllViews(0, nullptr);
    } else if (nResult == IDCANCEL) {
        if (pTransaction != nullptr)
            pTransaction->Rollback();
    } else if (nResult == CMidiEventDialog::IDC_DELETE) {
        DeleteMidiEvent(pMidi, pEvent, pTransaction);
    }
    return nResult;
}

void DeleteMidiEvent(CMidi* pMidi, CMidiTrackEvent* pEvent, CTransaction* pTransaction)
{
    if (pTransaction != nullptr)
        pTransaction->Rollback();
    CTransaction* pOwn = pMidi != nullptr ? pMidi->GetTransaction() : nullptr;
    if (pOwn == nullptr)
        return;
    pOwn->Begin(IDS_UNDO_DELETE_MIDI_EVENT);
    if (pEvent != nullptr && pEvent->GetMeasure() != nullptr)
        pEvent->Delete(pOwn);
    pOwn->End();
    if (IScoreDocument* pDocument = pMidi->GetDocument())
        pDocument->NotifyAllViews(0, nullptr);
}

namespace {

constexpr int kNewEventNotePitch = 60;
constexpr int kNewEventNoteVelocity = 85;
constexpr int kNewEventEndOfTrack = 0x2F;
constexpr int kNewEventInstrumentName = 0x04;
constexpr int kNewEventChannelPrefix = 0x20;
constexpr int kNewEventPortPrefix = 0x21;

bool IsChannelStatus(int nStatus)
{
    return nStatus >= 0x80 && nStatus < 0xF0;
}

// The instrument a new channel event of the track plays through: pNear's,
// else the track's at the tick; a track of its own without any plays
// through the model's on channel 0 (made in the step when there is none). A new program change of a track
// of its own starts an instrument of its own, locked to pNear's channel,
// so that what follows it can sound another program on that channel.
CMidiInstrument* NewEventInstrument(CMidiTrack* pTrack, int nStatus, int nTick, const CMidiTrackEvent* pNear,
                                    CTransaction* pTransaction)
{
    const auto* pChannelEvent = dynamic_cast<const CMidiEvent*>(pNear);
    CMidiInstrument* pNearInstrument = pChannelEvent != nullptr ? pChannelEvent->GetInstrument() : nullptr;
    if (nStatus == 0xC0 && pTrack->GetStaff() == nullptr) {
        const int nChannel = pNearInstrument != nullptr ? pNearInstrument->GetChannel() : 0;
        return pTransaction->InsertInstrument(pTrack->GetMidi(), 0, CMidiInstrument().GetPort(), nChannel, true,
                                              false);
    }
    if (pNearInstrument != nullptr)
        return pNearInstrument;
    if (CMidiInstrument* pInstrument = pTrack->GetInstrumentAt(nTick))
        return pInstrument;
    if (pTrack->GetStaff() != nullptr)
        return nullptr;
    CMidiInstrumentList* pList = pTrack->GetMidi() != nullptr ? pTrack->GetMidi()->GetInstrumentList() : nullptr;
    return pList != nullptr ? pList->FindOrCreate(pTransaction, pTrack, 0, 0, false) : nullptr;
}

// The name an instrument goes by: its own (its staff's), else that of
// the melodic program it plays; a drum kit without a name has none.
CString InstrumentNameText(const CMidiInstrument* pInstrument)
{
    CString strName = pInstrument->GetName();
    if (strName.IsEmpty() && !pInstrument->IsPercussion())
        strName = GetInstrumentName(pInstrument->GetProgram(), BANK_GENERAL_MIDI);
    return strName;
}

bool IsTimeSignature(const CMidiTrackEvent* pEvent)
{
    return dynamic_cast<const CMidiTimeSignature*>(pEvent) != nullptr;
}

// A column has one time signature at the most: it takes the column's metrum.
bool HasTimeSignature(const CMidiMeasure* pMeasure)
{
    const auto& events = pMeasure->GetEvents();
    return std::any_of(events.begin(), events.end(), IsTimeSignature);
}

} // namespace

bool InsertNewMidiEvent(CMidiTrack* pTrack, int nTick, int nStatus, int nSubtype,
                                    const CMidiTrackEvent* pNear)
{
    CMidi* pMidi = pTrack != nullptr ? pTrack->GetMidi() : nullptr;
    CTransaction* pTransaction = pMidi != nullptr ? pMidi->GetTransaction() : nullptr;
    CMidiPart* pPart = pTrack != nullptr ? pTrack->GetPart() : nullptr;
    if (pTransaction == nullptr || pPart == nullptr || !pTrack->IsEditable() || nTick < 0
        || (nStatus == 0xFF && nSubtype == kNewEventEndOfTrack))
        return false;
    std::unique_ptr<CMidiTrackEvent> pSource(CreateMidiEvent(0, nStatus, nSubtype));
    if (pSource == nullptr)
        return false;
    if (auto* pControl = dynamic_cast<CMidiControlEvent*>(pSource.get()))
        pControl->SetController(nSubtype);
    const bool bStaff = pTrack->GetStaff() != nullptr;
    // A staff's bars are the score's: an event past them has nowhere to be
    // written.
    if (bStaff && nTick >= pPart->GetEndTime())
        return false;
    pTransaction->Begin(IDS_UNDO_INSERT_MIDI_EVENT);
    const bool bNote = dynamic_cast<CMidiNote*>(pSource.get()) != nullptr;
    // A staff's notes change without history; the score keeps the step.
    std::unique_ptr<CTransaction> pStaffChange =
        bStaff && bNote ? BeginStaffTrackChange(pMidi, IDS_UNDO_INSERT_MIDI_EVENT) : nullptr;
    CTransaction* pChange = pStaffChange != nullptr ? pStaffChange.get() : pTransaction;
    CMidiTrackEvent* pEvent = nullptr;
    if (pTransaction->AppendMidiSystemsUpTo(pPart, nTick + 1)) {
        CMidiMeasure* pMeasure = pTrack->GetMeasureAt(nTick, false);
        const CMidiSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
        CMidiInstrument* pInstrument =
            IsChannelStatus(nStatus) ? NewEventInstrument(pTrack, nStatus, nTick, pNear, pTransaction) : nullptr;
        if (pSystem != nullptr && (pInstrument != nullptr || !IsChannelStatus(nStatus))
            && !(IsTimeSignature(pSource.get()) && HasTimeSignature(pMeasure))) {
            const int nLength = std::max(1, pSystem->GetTicksPerBeat());
            // A new tempo keeps the piece's opening pace until it is edited.
            auto* pTempo = dynamic_cast<CMidiTempo*>(pSource.get());
            if (pTempo != nullptr && pMidi->GetTempoEvent() != nullptr)
                pTempo->SetMicrosecondsPerQuarter(pMidi->GetTempoEvent()->GetMicrosecondsPerQuarter());
            if (auto* pNote = dynamic_cast<CMidiNote*>(pSource.get())) {
                pNote->SetPitch(kNewEventNotePitch);
                pNote->SetOnVelocities(kNewEventNoteVelocity, kNewEventNoteVelocity, false);
            }
            // An instrument's name names the instrument that plays there.
            if (nStatus == 0xFF && nSubtype == kNewEventInstrumentName) {
                const auto* pChannelEvent = dynamic_cast<const CMidiEvent*>(pNear);
                const CMidiInstrument* pNamed =
                    pChannelEvent != nullptr && pChannelEvent->GetInstrument() != nullptr
                        ? pChannelEvent->GetInstrument()
                        : pTrack->GetInstrumentAt(nTick);
                if (auto* pText = dynamic_cast<CMidiMetaText*>(pSource.get()); pText != nullptr && pNamed != nullptr)
                    pText->SetText(InstrumentNameText(pNamed));
            }
            const int nOffset = nTick - pSystem->GetStart();
            pEvent = pChange->InsertMidiEventCopy(pMeasure, nOffset, pSource.get(), pInstrument, nLength);
            // A channel or port prefix is followed by a tempo event; it
            // repeats the tempo in force, so that playback keeps its pace.
            if (pEvent != nullptr && !bStaff && nStatus == 0xFF
                && (nSubtype == kNewEventChannelPrefix || nSubtype == kNewEventPortPrefix)) {
                std::unique_ptr<CMidiTrackEvent> pFollow(CreateMidiEvent(0, 0xFF, 0x51));
                auto* pTempo = dynamic_cast<CMidiTempo*>(pFollow.get());
                const CMidiTempo* pInForce = pMidi->GetTempoEventAt(nTick);
                if (pInForce == nullptr)
                    pInForce = pMidi->GetTempoEvent();
                if (pTempo != nullptr && pInForce != nullptr)
                    pTempo->SetMicrosecondsPerQuarter(pInForce->GetMicrosecondsPerQuarter());
                if (pTempo == nullptr || pChange->InsertMidiEventCopy(pMeasure, nOffset, pTempo, nullptr) == nullptr)
                    pEvent = nullptr;
            }
        }
    }
    if (pEvent == nullptr) {
        if (pStaffChange != nullptr)
            pStaffChange->End();
        pTransaction->Rollback();
        return false;
    }
    if (bStaff) {
        std::vector<CMidiMeasure*> measures;
        if (auto* pNote = dynamic_cast<CMidiNote*>(pEvent))
            CollectTieChainMeasures(pNote, &measures);
        else
            measures.push_back(pEvent->GetMeasure());
        EndStaffTrackChange(std::move(pStaffChange), measures, pTransaction);
    } else if (CMidiInstrumentList* pList = pMidi->GetInstrumentList()) {
        pList->AssignChannels();
    }
    pTransaction->End();
    return true;
}

} // namespace qv
