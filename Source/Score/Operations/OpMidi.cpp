/*
 * Undoable edits to the MIDI model: moving, inserting and deleting events, changing their values,
 * appending bars, and managing instruments. An event atom keeps a path of ids and looks its
 * objects up afresh in Apply, so it still works after undo or redo has destroyed an object and
 * made it again under the same id. Apply often records what it found or produced, such as old
 * values, landing place or new ids, and CreateInverse passes this on, so the inverse belongs after
 * Apply. MidiEventRecord carries a deleted event's values, instrument and ties from a deletion to
 * the insertion that undoes it.
 */
#include "Score/Operations/OpMidi.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiEventFactory.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSysExEvent.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiTrackEvent.h"
#include "MIDI/MidiValueEvents.h"
#include "Score/ScoreDocument.h"
#include "Score/Staff.h"

#include <algorithm>

namespace qv {

// ---------------------------------------------------- CMidiAtomOperation

void CMidiAtomOperation::AttachDocument(IScoreDocument* pDocument)
{
    // A document without a MIDI model leaves the one already held in place, rather than clearing
    // it.
    if (pDocument != nullptr && pDocument->GetMidi() != nullptr)
        m_pMidi = pDocument->GetMidi();
}

void CMidiAtomOperation::ResetTarget()
{
    // Just the pointers go; the ids stay, and ResolveTarget finds the objects again from them.
    std::fill(m_objects, m_objects + MIDI_PATH_LEVELS, nullptr);
}

// Writes ids, not pointers, and leaves m_nDepth to the caller, who knows whether the path ends at
// the measure or at an event. A missing parent is written as 0.
void CMidiAtomOperation::SetPathFromMeasure(const CMidiMeasure* pMeasure)
{
    const CMidiTrack* pTrack = pMeasure->GetTrack();
    const CMidiPart* pPart = pTrack != nullptr ? pTrack->GetPart() : nullptr;
    m_ids[MIDI_PATH_PART] = pPart != nullptr ? pPart->GetId() : 0;
    m_ids[MIDI_PATH_SYSTEM] = pMeasure->GetSystem() != nullptr ? pMeasure->GetSystem()->GetId() : 0;
    m_ids[MIDI_PATH_TRACK] = pTrack != nullptr ? pTrack->GetId() : 0;
    m_ids[MIDI_PATH_MEASURE] = pMeasure->GetId();
    // A model already set is kept; SetPathFromEvent, for one, takes it from the event before
    // calling here.
    if (m_pMidi == nullptr && pPart != nullptr)
        m_pMidi = pPart->GetMidi();
}

void CMidiAtomOperation::SetPathFromEvent(CMidiTrackEvent* pEvent)
{
    m_pMidi = pEvent->GetMidi();
    // For an event outside a measure the upper ids are left untouched, and just the event's own id
    // is written.
    if (pEvent->GetMeasure() != nullptr)
        SetPathFromMeasure(pEvent->GetMeasure());
    m_ids[MIDI_PATH_EVENT] = pEvent->GetId();
    // This pointer does not outlast the first ResolveTarget, which clears the slots before its
    // search; from then on the ids decide.
    m_objects[MIDI_PATH_EVENT] = pEvent;
    m_nDepth = MIDI_PATH_EVENT;
}

// Shared by the atoms that give an event another instrument. It fails for events that are not
// CMidiEvent, and the two outputs count just when it returns true.
bool CMidiAtomOperation::ResolveEventAndInstruments(CMidiEvent*& pEvent, CMidiInstrumentList*& pList)
{
    if (!ResolveTarget())
        return false;
    pEvent = dynamic_cast<CMidiEvent*>(m_objects[MIDI_PATH_EVENT]);
    pList = m_pMidi != nullptr ? m_pMidi->GetInstrumentList() : nullptr;
    return pEvent != nullptr && pList != nullptr;
}

// Walks down from the part as far as m_nDepth and fails at the first level it cannot find. It
// relies on the level constants rising in the order part, system, track, measure, event. With the
// depth at the measure, as for an insertion, the event slot stays null.
bool CMidiAtomOperation::ResolveTarget()
{
    ResetTarget();
    if (m_pMidi == nullptr)
        return false;
    CMidiPart* pPart = m_pMidi->FindPartById(m_ids[MIDI_PATH_PART]);
    m_objects[MIDI_PATH_PART] = pPart;
    if (pPart == nullptr)
        return false;
    CMidiSystem* pSystem = m_nDepth >= MIDI_PATH_SYSTEM ? pPart->FindSystemById(m_ids[MIDI_PATH_SYSTEM]) : nullptr;
    CMidiTrack* pTrack = m_nDepth >= MIDI_PATH_TRACK ? pPart->FindTrackById(m_ids[MIDI_PATH_TRACK]) : nullptr;
    m_objects[MIDI_PATH_SYSTEM] = pSystem;
    m_objects[MIDI_PATH_TRACK] = pTrack;
    // Past this test pSystem and pTrack are non-null wherever the depth reaches them, which the
    // measure lookup below depends on.
    if ((m_nDepth >= MIDI_PATH_SYSTEM && pSystem == nullptr) || (m_nDepth >= MIDI_PATH_TRACK && pTrack == nullptr))
        return false;
    CMidiMeasure* pMeasure = nullptr;
    if (m_nDepth >= MIDI_PATH_MEASURE) {
        // A measure is found where system and track cross, not by id. The id is then compared, so
        // that another measure standing at that crossing is not taken for the target.
        pMeasure = pSystem->GetTrackMeasure(pTrack);
        if (pMeasure == nullptr || pMeasure->GetId() != m_ids[MIDI_PATH_MEASURE])
            return false;
        m_objects[MIDI_PATH_MEASURE] = pMeasure;
    }
    if (m_nDepth >= MIDI_PATH_EVENT) {
        // pMeasure cannot be null here, because a depth that reaches the event also went through
        // the measure step above.
        CMidiTrackEvent* pEvent = pMeasure->FindEventById(m_ids[MIDI_PATH_EVENT]);
        m_objects[MIDI_PATH_EVENT] = pEvent;
        if (pEvent == nullptr)
            return false;
    }
    return true;
}

// The object pointers are not copied, so the inverse has to resolve for itself. Depth is copied
// too, and atoms whose inverse needs another depth set it afterwards.
void CMidiAtomOperation::CopyPathTo(CMidiAtomOperation* pOther) const
{
    std::copy(m_ids, m_ids + MIDI_PATH_LEVELS, pOther->m_ids);
    pOther->m_pMidi = m_pMidi;
    pOther->m_nDepth = m_nDepth;
}

// --------------------------------------------------- COpMidiEventTimeChg

COpMidiEventTimeChg::COpMidiEventTimeChg(CMidiTrackEvent* pEvent, int nNewTime, int nTolerance)
    : m_nNewTime(nNewTime)
    , m_nOldTime(pEvent->GetMeasure() != nullptr ? pEvent->GetTime() : 0)
    , m_nTolerance(nTolerance)
{
    // An event outside a measure is given the old time 0 instead of being asked for its time.
    SetPathFromEvent(pEvent);
}

// Needs Apply to have run, since the landing ids are taken there. If an event went from measure 7
// to measure 8, the inverse's path names 8 and its landing place 7.
COperation* COpMidiEventTimeChg::CreateInverse()
{
    auto* pInverse = new COpMidiEventTimeChg();
    CopyPathTo(pInverse);
    pInverse->m_nNewTime = m_nOldTime;
    pInverse->m_nOldTime = m_nNewTime;
    pInverse->m_nTolerance = m_nTolerance;
    // The inverse finds the event where it landed, and its own inverse
    // where it was before.
    pInverse->m_ids[MIDI_PATH_MEASURE] = m_nLandedMeasure;
    pInverse->m_ids[MIDI_PATH_SYSTEM] = m_nLandedSystem;
    pInverse->m_nLandedMeasure = m_ids[MIDI_PATH_MEASURE];
    pInverse->m_nLandedSystem = m_ids[MIDI_PATH_SYSTEM];
    return pInverse;
}

bool COpMidiEventTimeChg::Apply()
{
    if (!ResolveTarget())
        return false;
    auto* pTrack = static_cast<CMidiTrack*>(m_objects[MIDI_PATH_TRACK]);
    auto* pEvent = static_cast<CMidiTrackEvent*>(m_objects[MIDI_PATH_EVENT]);
    // The tolerance acts here as a switch: any value above 0 passes true, and its size plays no
    // part.
    pTrack->MoveEventTo(pEvent, m_nNewTime, m_nTolerance > 0);
    // The move may carry the event into another measure and system, so both are read back from the
    // event; 0 stands for none. The track id needs no such care, as the event moves within pTrack.
    const CMidiMeasure* pLanded = pEvent->GetMeasure();
    m_nLandedMeasure = pLanded != nullptr ? pLanded->GetId() : 0;
    m_nLandedSystem = pLanded != nullptr && pLanded->GetSystem() != nullptr ? pLanded->GetSystem()->GetId() : 0;
    return true;
}

// ------------------------------------------------ COpMidiInstrumentBase

bool COpMidiInstrumentBase::ResolveInstrument()
{
    // Cleared first, so that a failed lookup leaves null and not a pointer from an earlier run.
    m_pInstrument = nullptr;
    CMidiInstrumentList* pList = m_pMidi != nullptr ? m_pMidi->GetInstrumentList() : nullptr;
    if (pList == nullptr)
        return false;
    m_pInstrument = pList->FindById(GetInstrumentId());
    return m_pInstrument != nullptr;
}

// ------------------------------------------------- MidiInstrumentSettings

MidiInstrumentSettings MidiInstrumentSettings::Of(const CMidiInstrument& instrument)
{
    // The values are matched to the fields by position, so this order has to follow the order in
    // which the struct declares them.
    return {instrument.GetProgramByte(), instrument.GetPort(),         instrument.GetChannel(),
            instrument.IsChannelLocked(), instrument.IsOwnPercussion(), instrument.GetTranspositionValue()};
}

// The id is not among these settings; COpMidiInstrumentIns sets it separately on an instrument it
// makes.
void MidiInstrumentSettings::ApplyTo(CMidiInstrument* pInstrument) const
{
    pInstrument->SetProgram(program);
    pInstrument->SetPort(port);
    pInstrument->SetChannel(channel);
    pInstrument->SetPercussion(percussion);
    pInstrument->SetChannelLocked(channelLocked);
    pInstrument->SetTransposition(transposition);
}

// ----------------------------------------------- COpMidiVoiceSettingsChg

COpMidiVoiceSettingsChg::COpMidiVoiceSettingsChg(CStaff* pStaff, int nVoice, const MidiInstrumentSettings& settings)
{
    // This atom names its target through the score's path to a staff, not through the MIDI path of
    // ids; the voice number picks the instrument within the staff.
    SetPathFromStaff(pStaff, &m_target);
    m_nIndex = nVoice;
    m_newValue = settings;
    // A voice without an instrument leaves the old value at its defaults; Store refuses such a
    // voice anyway.
    if (CMidiInstrument* pInstrument = pStaff->GetVoiceInstrument(nVoice))
        m_oldValue = MidiInstrumentSettings::Of(*pInstrument);
}

bool COpMidiVoiceSettingsChg::Store(const MidiInstrumentSettings& settings)
{
    auto* pStaff = dynamic_cast<CStaff*>(m_target.objects[TARGET_STAFF]);
    // The instrument is asked of the staff at each call, so the settings go to whichever one the
    // voice has at that moment.
    CMidiInstrument* pInstrument = pStaff != nullptr ? pStaff->GetVoiceInstrument(m_nIndex) : nullptr;
    if (pInstrument == nullptr)
        return false;
    settings.ApplyTo(pInstrument);
    return true;
}

// ------------------------------------------------- COpMidiInstrumentIns

COpMidiInstrumentIns::COpMidiInstrumentIns(CMidi* pMidi, int nId, int nProgram, int nPort, int nChannel,
                                           bool bChannelLocked, bool bPercussion)
    : m_settings{nProgram, nPort, nChannel, bChannelLocked, bPercussion}
{
    m_pMidi = pMidi;
    // The caller chooses the id, and redo makes the instrument under the same one, so that other
    // atoms naming it by id find it again.
    SetInstrumentId(nId);
}

COperation* COpMidiInstrumentIns::CreateInverse()
{
    auto* pInverse = new COpMidiInstrumentDel();
    CopyPathTo(pInverse);
    pInverse->m_settings = m_settings;
    return pInverse;
}

bool COpMidiInstrumentIns::Apply()
{
    // Id 0 is refused because the event atoms use 0 to mean no instrument.
    CMidiInstrumentList* pList = m_pMidi != nullptr ? m_pMidi->GetInstrumentList() : nullptr;
    // An id the list already knows is not made twice.
    if (pList == nullptr || GetInstrumentId() == 0 || pList->FindById(GetInstrumentId()) != nullptr)
        return false;
    auto* pInstrument = new CMidiInstrument;
    // Id and settings are complete before the instrument enters the list. The atom keeps no
    // pointer to it and later goes by the id.
    pInstrument->SetId(GetInstrumentId());
    m_settings.ApplyTo(pInstrument);
    pList->Add(pInstrument);
    return true;
}

// ------------------------------------------------- COpMidiInstrumentDel

COpMidiInstrumentDel::COpMidiInstrumentDel(CMidi* pMidi, CMidiInstrument* pInstrument)
    : m_settings{pInstrument->GetProgramByte(), pInstrument->GetPort(), pInstrument->GetChannel(),
                 pInstrument->IsChannelLocked(), pInstrument->IsPercussion()}
{
    m_pMidi = pMidi;
    // Id and settings are copied now, as the instrument is gone once Apply has run and the inverse
    // must build a new one from them.
    SetInstrumentId(pInstrument->GetId());
}

COperation* COpMidiInstrumentDel::CreateInverse()
{
    auto* pInverse = new COpMidiInstrumentIns();
    CopyPathTo(pInverse);
    pInverse->m_settings = m_settings;
    return pInverse;
}

bool COpMidiInstrumentDel::Apply()
{
    // An instrument that events still play through stays: they would be
    // left naming freed memory.
    if (!ResolveInstrument() || m_pInstrument->GetEventCount() > 0)
        return false;
    // m_pMidi and its list need no test here: ResolveInstrument has already gone through both to
    // find the instrument.
    m_pMidi->GetInstrumentList()->Remove(m_pInstrument);
    // Dropped at once, since the removed instrument must not be reached through this member again.
    m_pInstrument = nullptr;
    return true;
}

// ------------------------------------------------------ MidiEventRecord

namespace {

// For a null event, or one outside a measure, the place is returned with its defaults and names
// nothing.
MidiEventRecord::Place PlaceOfMidiEvent(const CMidiTrackEvent* pEvent)
{
    MidiEventRecord::Place place;
    const CMidiMeasure* pMeasure = pEvent != nullptr ? pEvent->GetMeasure() : nullptr;
    if (pMeasure == nullptr)
        return place;
    place.nSystem = pMeasure->GetSystem() != nullptr ? pMeasure->GetSystem()->GetId() : 0;
    place.nMeasure = pMeasure->GetId();
    place.nEvent = pEvent->GetId();
    return place;
}

// Finds a tie partner again from its ids. The place holds no track, so the caller's track is used,
// and a partner is therefore sought in the same track. Event id 0 means there is no partner.
CMidiNote* FindMidiNoteAt(CMidiTrack* pTrack, const MidiEventRecord::Place& place)
{
    CMidiPart* pPart = pTrack != nullptr ? pTrack->GetPart() : nullptr;
    if (pPart == nullptr || place.nEvent == 0)
        return nullptr;
    const CMidiSystem* pSystem = pPart->FindSystemById(place.nSystem);
    const CMidiMeasure* pMeasure = pSystem != nullptr ? pSystem->GetTrackMeasure(pTrack) : nullptr;
    // The same check as in ResolveTarget: the measure at the crossing must also carry the recorded
    // id.
    if (pMeasure == nullptr || pMeasure->GetId() != place.nMeasure)
        return nullptr;
    return dynamic_cast<CMidiNote*>(pMeasure->FindEventById(place.nEvent));
}

} // namespace

MidiEventRecord MidiEventRecord::Of(const CMidiTrackEvent* pEvent)
{
    MidiEventRecord record;
    // The copy belongs to the record and never enters a measure. Should Clone give null, the
    // record has no values, and COpMidiEventIns falls back on status and type.
    CMidiTrackEvent* pValues = pEvent->Clone();
    if (auto* pChannelEvent = dynamic_cast<CMidiEvent*>(pValues)) {
        // The record names its instrument by id: a kept pointer would keep
        // the instrument counted as used by an event that is gone.
        pChannelEvent->SetInstrument(nullptr);
    }
    record.pValues.reset(pValues);
    if (const auto* pChannelEvent = dynamic_cast<const CMidiEvent*>(pEvent)) {
        // Taken from the original event, because the copy has just lost its instrument.
        record.nInstrumentId = InstrumentId(pChannelEvent->GetInstrument(), pEvent->GetMidi());
    }
    if (const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent)) {
        // Tie partners are recorded as ids, not pointers, as they may themselves be deleted and
        // made again before this record is used.
        record.tiePrevious = PlaceOfMidiEvent(pNote->GetTiePrevious());
        record.tieNext = PlaceOfMidiEvent(pNote->GetTieNext());
    }
    return record;
}

// May change the instrument: one with id 0 is numbered here. The result is 0 when there is no
// instrument, or when it has no id and no model is given to supply one.
int MidiEventRecord::InstrumentId(CMidiInstrument* pInstrument, CMidi* pMidi)
{
    if (pInstrument == nullptr)
        return 0;
    // An instrument a file made has no id yet: it gets one the first time
    // an atom names it.
    if (pInstrument->GetId() == 0 && pMidi != nullptr)
        pInstrument->SetId(pMidi->NewObjectId());
    return pInstrument->GetId();
}

CMidiTrackEvent* MidiEventRecord::Make(int nId, int nOffset, int nNominalOffset) const
{
    if (pValues == nullptr)
        return nullptr;
    // Cloned again rather than handed out, so the record keeps its values and a later redo can
    // make the event once more.
    CMidiTrackEvent* pEvent = pValues->Clone();
    if (pEvent == nullptr)
        return nullptr;
    pEvent->SetId(nId);
    pEvent->SetTimes(nOffset, nNominalOffset);
    return pEvent;
}

// Call this once the event is in its measure: the tie partners are searched for through the note's
// track, which a loose note cannot supply.
void MidiEventRecord::Restore(CMidiTrackEvent* pEvent, CMidi* pMidi) const
{
    CMidiInstrumentList* pList = pMidi != nullptr ? pMidi->GetInstrumentList() : nullptr;
    // Id 0, or an id the list does not know, leaves the event without an instrument.
    if (auto* pChannelEvent = dynamic_cast<CMidiEvent*>(pEvent); pChannelEvent != nullptr && pList != nullptr)
        pChannelEvent->SetInstrument(nInstrumentId != 0 ? pList->FindById(nInstrumentId) : nullptr);
    auto* pNote = dynamic_cast<CMidiNote*>(pEvent);
    if (pNote == nullptr)
        return;
    // A partner that is absent is passed over, and the tie is made when that partner returns. If
    // tied notes A and B are deleted in that order, undo brings back B first; A follows, its
    // record names B as next, and the tie is closed.
    if (CMidiNote* pPrevious = FindMidiNoteAt(pNote->GetTrack(), tiePrevious))
        pNote->SetTiePrevious(pPrevious);
    if (CMidiNote* pNext = FindMidiNoteAt(pNote->GetTrack(), tieNext))
        pNext->SetTiePrevious(pNote);
}

// ------------------------------------------------------ COpMidiEventIns

COpMidiEventIns::COpMidiEventIns(CMidiMeasure* pMeasure, int nId, int nOffset, int nStatus, int nType)
    : m_nOffset(nOffset)
    , m_nNominalOffset(nOffset)
    , m_nStatus(nStatus)
    , m_nType(nType)
{
    SetPathFromMeasure(pMeasure);
    // The id is that of the event to be made. The depth stops at the measure, since resolving as
    // far as the event would fail before it exists.
    m_ids[MIDI_PATH_EVENT] = nId;
    m_nDepth = MIDI_PATH_MEASURE;
}

COpMidiEventIns::COpMidiEventIns(CMidiMeasure* pMeasure, int nId, int nOffset, const MidiEventRecord& record)
    : COpMidiEventIns(pMeasure, nId, nOffset, record.pValues != nullptr ? record.pValues->GetStoredStatus() : 0,
                      record.pValues != nullptr ? record.pValues->GetType() : 0)
{
    // The record is copied after the delegated constructor has set path, offsets, status and type,
    // so Apply can choose between it and the bare status and type.
    m_record = record;
}

COperation* COpMidiEventIns::CreateInverse()
{
    auto* pInverse = new COpMidiEventDel();
    CopyPathTo(pInverse);
    // The deletion has to find the event, so its path goes down to it. No predecessor is passed
    // on, because the deletion determines it when it runs.
    pInverse->m_nDepth = MIDI_PATH_EVENT;
    pInverse->m_nOffset = m_nOffset;
    pInverse->m_nNominalOffset = m_nNominalOffset;
    pInverse->m_nStatus = m_nStatus;
    pInverse->m_nType = m_nType;
    pInverse->m_record = m_record;
    return pInverse;
}

bool COpMidiEventIns::Apply()
{
    if (!ResolveTarget())
        return false;
    auto* pMeasure = static_cast<CMidiMeasure*>(m_objects[MIDI_PATH_MEASURE]);
    // An id already in the measure would make two events answer to it.
    if (pMeasure->FindEventById(m_ids[MIDI_PATH_EVENT]) != nullptr)
        return false;
    // Recorded values are preferred, since they bring back the whole event; status and type alone
    // give a fresh one.
    CMidiTrackEvent* pEvent = m_record.pValues != nullptr
                                  ? m_record.Make(m_ids[MIDI_PATH_EVENT], m_nOffset, m_nNominalOffset)
                                  : CreateMidiEvent(m_ids[MIDI_PATH_EVENT], m_nStatus, m_nType);
    if (pEvent == nullptr)
        return false;
    // Needed for an event from CreateMidiEvent; one from Make already has these times.
    pEvent->SetTimes(m_nOffset, m_nNominalOffset);
    pMeasure->AddEvent(pEvent);
    // A deleted event goes back where it stood among the events of its
    // tick (a file's text events at 0 keep their order). A score's model
    // keeps the order its score gives it.
    const auto* pPart = static_cast<const CMidiPart*>(m_objects[MIDI_PATH_PART]);
    // A negative id means no place was recorded, and AddEvent's choice stands. 0 means the event
    // was first in its measure, so it goes in with a null predecessor. A positive id names the
    // event to follow; if that one is no longer there, AddEvent's choice stands again.
    if (pPart->GetScorePart() == nullptr && m_nPreviousId >= 0) {
        CMidiTrackEvent* pPrevious = m_nPreviousId > 0 ? pMeasure->FindEventById(m_nPreviousId) : nullptr;
        if (m_nPreviousId == 0 || pPrevious != nullptr)
            pMeasure->InsertEventInOrder(pEvent, pPrevious);
    }
    // Comes after AddEvent because ties need the note's track.
    m_record.Restore(pEvent, m_pMidi);
    return true;
}

// ------------------------------------------------------ COpMidiEventDel

COpMidiEventDel::COpMidiEventDel(CMidiTrackEvent* pEvent)
    : m_nOffset(pEvent->GetTimeOffset())
    , m_nNominalOffset(pEvent->GetNominalTimeOffset())
    , m_nStatus(pEvent->GetStoredStatus())
    , m_nType(pEvent->GetType())
{
    // Offsets, status and type are read at construction, but Apply takes the offsets and the full
    // record again, so changes made in between are not lost.
    SetPathFromEvent(pEvent);
}

COperation* COpMidiEventDel::CreateInverse()
{
    auto* pInverse = new COpMidiEventIns();
    CopyPathTo(pInverse);
    // The new event is not there to be found, so the path is shortened to the measure. Predecessor
    // and record come from Apply; without a run the inverse would lack the event's values.
    pInverse->m_nDepth = MIDI_PATH_MEASURE;
    pInverse->m_nOffset = m_nOffset;
    pInverse->m_nNominalOffset = m_nNominalOffset;
    pInverse->m_nStatus = m_nStatus;
    pInverse->m_nType = m_nType;
    pInverse->m_nPreviousId = m_nPreviousId;
    pInverse->m_record = m_record;
    return pInverse;
}

bool COpMidiEventDel::Apply()
{
    if (!ResolveTarget())
        return false;
    auto* pEvent = static_cast<CMidiTrackEvent*>(m_objects[MIDI_PATH_EVENT]);
    m_nOffset = pEvent->GetTimeOffset();
    m_nNominalOffset = pEvent->GetNominalTimeOffset();
    // Recorded as it is now, so that undo makes it again whole.
    m_record = MidiEventRecord::Of(pEvent);
    auto* pMeasure = static_cast<CMidiMeasure*>(m_objects[MIDI_PATH_MEASURE]);
    const auto& events = pMeasure->GetEvents();
    const auto it = std::find(events.begin(), events.end(), pEvent);
    // The event just before this one, or 0 if this one is first. With ids 4, 9, 12 in the measure,
    // deleting 9 records 4, and undo puts 9 back behind 4.
    m_nPreviousId = it != events.end() && it != events.begin() ? (*std::prev(it))->GetId() : 0;
    // Record and predecessor must be taken before this line; pEvent is not to be used after it.
    pMeasure->RemoveEvent(pEvent, true);
    return true;
}

// -------------------------------------------------- COpMidiSystemAppend

COpMidiSystemAppend::COpMidiSystemAppend(CMidiPart* pPart)
{
    m_pMidi = pPart->GetMidi();
    m_ids[MIDI_PATH_PART] = pPart->GetId();
    // The path ends at the part: the bar itself is known by m_nSystemId, which stays 0 until the
    // first Append has made it.
    m_nDepth = MIDI_PATH_PART;
}

COperation* COpMidiSystemAppend::CreateInverse()
{
    auto* pInverse = new COpMidiSystemAppend();
    CopyPathTo(pInverse);
    // One class serves both directions and the flag tells them apart. System id, metre and measure
    // ids go along, so that a redo after an undo rebuilds the same bar.
    pInverse->m_bRemove = !m_bRemove;
    pInverse->m_nSystemId = m_nSystemId;
    pInverse->m_nNumerator = m_nNumerator;
    pInverse->m_nDenominator = m_nDenominator;
    pInverse->m_nClocks = m_nClocks;
    pInverse->m_nThirtySeconds = m_nThirtySeconds;
    pInverse->m_measureIds = m_measureIds;
    return pInverse;
}

bool COpMidiSystemAppend::Apply()
{
    if (!ResolveTarget())
        return false;
    auto* pPart = static_cast<CMidiPart*>(m_objects[MIDI_PATH_PART]);
    return m_bRemove ? Remove(pPart) : Append(pPart);
}

// Runs in two ways. With system id 0 the part makes a new bar and the ids it gives are recorded;
// with a known id the bar is rebuilt from what was recorded then.
bool COpMidiSystemAppend::Append(CMidiPart* pPart)
{
    const bool bFirst = m_nSystemId == 0;
    // The recorded bar is still there, so adding it again would give two systems one id.
    if (!bFirst && pPart->FindSystemById(m_nSystemId) != nullptr)
        return false;
    // Taken on the first run alone; a redo uses the stored metre. In a part without systems the
    // atom's initial metre is used.
    if (bFirst && pPart->GetLastSystem() != nullptr) {
        // A new bar goes on in the metre of the one before it.
        const MidiMetrum& metrum = pPart->GetLastSystem()->GetMetrum();
        m_nNumerator = metrum.numerator;
        m_nDenominator = metrum.denominator;
        m_nClocks = metrum.clocks;
        m_nThirtySeconds = metrum.thirtySeconds;
    }
    // The system count serves as the insertion index and so means the end: with 12 systems, index
    // 12 lies just past the last one.
    CMidiSystem* pSystem = bFirst ? pPart->AppendSystem(true)
                                  : pPart->InsertSystem(m_nSystemId, pPart->GetSystemCount(), true);
    if (pSystem == nullptr)
        return false;
    const MidiMetrum metrum{m_nNumerator, m_nDenominator, m_nClocks, m_nThirtySeconds};
    // The metre is written just where the new bar does not already have it.
    if (!(pSystem->GetMetrum() == metrum))
        pSystem->SetMetrumRecord(metrum);
    if (bFirst) {
        m_nSystemId = pSystem->GetId();
        // Pairs of track id and measure id, so that a redo can match them by track even if the
        // tracks stand in another order.
        m_measureIds.clear();
        for (int nTrack = 0; nTrack < pPart->GetTrackCount(); ++nTrack) {
            const CMidiTrack* pTrack = pPart->GetTrack(nTrack);
            if (const CMidiMeasure* pMeasure = pSystem->GetTrackMeasure(pTrack))
                m_measureIds.emplace_back(pTrack->GetId(), pMeasure->GetId());
        }
        return true;
    }
    // The rebuilt measures take back their old ids, because later atoms name them in their paths
    // and ResolveTarget rejects a measure whose id differs. A track that is gone is skipped.
    for (const auto& [nTrackId, nMeasureId] : m_measureIds) {
        const CMidiTrack* pTrack = pPart->FindTrackById(nTrackId);
        if (CMidiMeasure* pMeasure = pTrack != nullptr ? pSystem->GetTrackMeasure(pTrack) : nullptr)
            pMeasure->SetId(nMeasureId);
    }
    return true;
}

bool COpMidiSystemAppend::Remove(CMidiPart* pPart)
{
    CMidiSystem* pSystem = pPart->GetLastSystem();
    // Just the bar this atom appended may go, and just while it is the last one; anything else
    // behind it makes the removal fail.
    if (pSystem == nullptr || pSystem->GetId() != m_nSystemId)
        return false;
    // Only an empty column goes: what is in it was put there by later
    // steps, which take it out first.
    for (int i = 0; i < pSystem->GetMeasureCount(); ++i) {
        if (const CMidiMeasure* pMeasure = pSystem->GetMeasure(i); pMeasure != nullptr && pMeasure->GetEventCount() > 0)
            return false;
    }
    if (!pPart->RemoveSystem(pSystem, true))
        return false;
    // RemoveSystem takes the bar out of the part without destroying it, which leaves that to this
    // line. If the removal fails, the bar stays untouched.
    delete pSystem;
    return true;
}

// ------------------------------------------------ COpMidiNoteVelocityChg

COpMidiNoteVelocityChg::COpMidiNoteVelocityChg(CMidiNote* pNote, int nVelocity, int nNominalVelocity)
    : m_nVelocity(nVelocity)
    , m_nNominalVelocity(nNominalVelocity)
    , m_nOldVelocity(pNote->GetVelocity())
    , m_nOldNominalVelocity(pNote->GetNominalVelocity())
{
    // The old velocities read at construction serve until Apply reads them anew.
    SetPathFromEvent(pNote);
}

COperation* COpMidiNoteVelocityChg::CreateInverse()
{
    auto* pInverse = new COpMidiNoteVelocityChg();
    CopyPathTo(pInverse);
    // Played and nominal velocity are swapped as a pair, so undo brings back both and not just the
    // one that is heard.
    pInverse->m_nVelocity = m_nOldVelocity;
    pInverse->m_nNominalVelocity = m_nOldNominalVelocity;
    pInverse->m_nOldVelocity = m_nVelocity;
    pInverse->m_nOldNominalVelocity = m_nNominalVelocity;
    return pInverse;
}

bool COpMidiNoteVelocityChg::Apply()
{
    if (!ResolveTarget())
        return false;
    auto* pNote = dynamic_cast<CMidiNote*>(m_objects[MIDI_PATH_EVENT]);
    if (pNote == nullptr)
        return false;
    // Read just before the change, so the inverse returns to what this run overwrote, even if the
    // note was altered after construction.
    m_nOldVelocity = pNote->GetVelocity();
    m_nOldNominalVelocity = pNote->GetNominalVelocity();
    pNote->SetOnVelocities(m_nVelocity, m_nNominalVelocity, true);
    return true;
}

// --------------------------------------------------- COpMidiNotePitchChg

COpMidiNotePitchChg::COpMidiNotePitchChg(CMidiNote* pNote, int nPitch)
    : m_nPitch(nPitch)
    , m_nOldPitch(pNote->GetPitch())
{
    // The atom names a single piece of a tied note; Apply extends the change to the rest.
    SetPathFromEvent(pNote);
}

COperation* COpMidiNotePitchChg::CreateInverse()
{
    auto* pInverse = new COpMidiNotePitchChg();
    CopyPathTo(pInverse);
    pInverse->m_nPitch = m_nOldPitch;
    pInverse->m_nOldPitch = m_nPitch;
    return pInverse;
}

bool COpMidiNotePitchChg::Apply()
{
    if (!ResolveTarget())
        return false;
    auto* pNote = dynamic_cast<CMidiNote*>(m_objects[MIDI_PATH_EVENT]);
    if (pNote == nullptr)
        return false;
    // One old pitch stands for the whole chain, as tied pieces share their pitch; the inverse
    // writes it back to each of them.
    m_nOldPitch = pNote->GetPitch();
    CMidiNote* pFirst = pNote;
    // Goes back to the first piece, then forward through all of them. For A tied to B tied to C
    // with B named, the walk returns to A and sets A, B and C, so no tie is left joining two
    // pitches.
    while (pFirst->GetTiePrevious() != nullptr)
        pFirst = pFirst->GetTiePrevious();
    for (CMidiNote* pPiece = pFirst; pPiece != nullptr; pPiece = pPiece->GetTieNext())
        pPiece->SetPitch(m_nPitch);
    return true;
}

// ------------------------------------------------ COpMidiNoteDurationChg

COpMidiNoteDurationChg::COpMidiNoteDurationChg(CMidiNote* pNote, int nDuration)
    : m_nDuration(nDuration)
    , m_nOldDuration(pNote->GetTotalDuration(MIDI_MODE_NOMINAL))
{
    // The length kept is the nominal total, not the length of this one piece, since a note may run
    // on through tied pieces.
    SetPathFromEvent(pNote);
}

COperation* COpMidiNoteDurationChg::CreateInverse()
{
    auto* pInverse = new COpMidiNoteDurationChg();
    CopyPathTo(pInverse);
    pInverse->m_nDuration = m_nOldDuration;
    pInverse->m_nOldDuration = m_nDuration;
    // The ids change sides with the lengths: what was there before this run is what the inverse
    // has to bring back.
    pInverse->m_pieceIds = m_oldPieceIds;
    pInverse->m_oldPieceIds = m_pieceIds;
    return pInverse;
}

namespace {

// Lists the pieces after pNote in order, without pNote itself; the list is empty for a note with
// no onward tie.
std::vector<int> TiedPieceIds(const CMidiNote* pNote)
{
    std::vector<int> ids;
    for (const CMidiNote* p = pNote->GetTieNext(); p != nullptr; p = p->GetTieNext())
        ids.push_back(p->GetId());
    return ids;
}

} // namespace

bool COpMidiNoteDurationChg::Apply()
{
    if (!ResolveTarget())
        return false;
    auto* pNote = dynamic_cast<CMidiNote*>(m_objects[MIDI_PATH_EVENT]);
    CMidiTrack* pTrack = pNote != nullptr ? pNote->GetTrack() : nullptr;
    if (pTrack == nullptr)
        return false;
    // Length and piece ids are read before SetNoteDuration, which may tie on new pieces or drop
    // old ones.
    m_nOldDuration = pNote->GetTotalDuration(MIDI_MODE_NOMINAL);
    m_oldPieceIds = TiedPieceIds(pNote);
    if (!pTrack->SetNoteDuration(pNote, m_nDuration))
        return false;
    // Pieces tied on anew take the ids they had when this length was made.
    size_t i = 0;
    // Lets other atoms still find the pieces. Shortening a note with pieces 11 and 12 records both
    // as old ids; undo lengthens it, the new pieces come with other ids, and this loop renames
    // them 11 and 12. On a first run the list is empty and nothing is renamed.
    for (CMidiNote* p = pNote->GetTieNext(); p != nullptr && i < m_pieceIds.size(); p = p->GetTieNext(), ++i)
        p->SetId(m_pieceIds[i]);
    // Read again rather than kept, because the number of pieces may differ from the list; a redo
    // then uses the ids as they now are.
    m_pieceIds = TiedPieceIds(pNote);
    // Done last, as the note's new end may change where the track has to end.
    pTrack->UpdateEndOfTrack();
    return true;
}

// ------------------------------------------------------ COpMidiSysExChg

COpMidiSysExChg::COpMidiSysExChg(CMidiSysExEvent* pEvent, const std::vector<BYTE>& bytes)
    : m_newBytes(bytes)
    , m_oldBytes(pEvent->GetBytes())
{
    // Both byte strings are held whole, so undo replaces the entire content and need not know
    // which bytes differ.
    SetPathFromEvent(pEvent);
}

COperation* COpMidiSysExChg::CreateInverse()
{
    auto* pInverse = new COpMidiSysExChg();
    CopyPathTo(pInverse);
    pInverse->m_newBytes = m_oldBytes;
    pInverse->m_oldBytes = m_newBytes;
    return pInverse;
}

bool COpMidiSysExChg::Apply()
{
    if (!ResolveTarget())
        return false;
    // The id could belong to an event of another class; the cast then gives null, and Apply fails
    // without a change.
    auto* pEvent = dynamic_cast<CMidiSysExEvent*>(m_objects[MIDI_PATH_EVENT]);
    if (pEvent == nullptr)
        return false;
    // Must precede SetBytes, or the old content would be lost to the inverse.
    m_oldBytes = pEvent->GetBytes();
    pEvent->SetBytes(m_newBytes);
    return true;
}

// ------------------------------------------------- COpMidiMetaDataChg

COpMidiMetaDataChg::COpMidiMetaDataChg(CMidiMetaEvent* pEvent, const std::vector<BYTE>& bytes)
    : m_newBytes(bytes)
    , m_oldBytes(pEvent->GetData())
{
    // Works like the SysEx atom, on the data of a meta event; just the data is replaced, and the
    // event object stays.
    SetPathFromEvent(pEvent);
}

COperation* COpMidiMetaDataChg::CreateInverse()
{
    auto* pInverse = new COpMidiMetaDataChg();
    CopyPathTo(pInverse);
    pInverse->m_newBytes = m_oldBytes;
    pInverse->m_oldBytes = m_newBytes;
    return pInverse;
}

bool COpMidiMetaDataChg::Apply()
{
    if (!ResolveTarget())
        return false;
    auto* pEvent = dynamic_cast<CMidiMetaEvent*>(m_objects[MIDI_PATH_EVENT]);
    if (pEvent == nullptr)
        return false;
    // Saved before being overwritten, so the inverse carries the data that this run found.
    m_oldBytes = pEvent->GetData();
    pEvent->SetData(m_newBytes);
    return true;
}

// ------------------------------------------------------ COpMidiPChChg

COpMidiPChChg::COpMidiPChChg(CMidiProgramChange* pEvent, int nProgram, bool bFollow)
    : m_nProgram(nProgram)
    , m_nOldProgram(pEvent->GetProgram())
    , m_bFollow(bFollow)
    , m_bOldFollow(pEvent->FollowsInstrument())
{
    // Program and follow flag are recorded together, because an edit of one may come with a change
    // of the other.
    SetPathFromEvent(pEvent);
}

COperation* COpMidiPChChg::CreateInverse()
{
    auto* pInverse = new COpMidiPChChg();
    CopyPathTo(pInverse);
    pInverse->m_nProgram = m_nOldProgram;
    pInverse->m_nOldProgram = m_nProgram;
    pInverse->m_bFollow = m_bOldFollow;
    pInverse->m_bOldFollow = m_bFollow;
    return pInverse;
}

bool COpMidiPChChg::Apply()
{
    if (!ResolveTarget())
        return false;
    auto* pEvent = dynamic_cast<CMidiProgramChange*>(m_objects[MIDI_PATH_EVENT]);
    if (pEvent == nullptr)
        return false;
    // Both old values are read before either is set, so neither setter can influence what undo
    // brings back.
    m_nOldProgram = pEvent->GetProgram();
    m_bOldFollow = pEvent->FollowsInstrument();
    pEvent->SetFollowInstrument(m_bFollow);
    pEvent->SetProgram(m_nProgram);
    return true;
}

// -------------------------------------------------- COpMidiEventChanChg

COpMidiEventChanChg::COpMidiEventChanChg(CMidiEvent* pEvent, int nChannel)
    : m_nNewChannel(BYTE(nChannel & 0x0F))
    , m_nOldChannel(BYTE(std::max(pEvent->GetChannel(), 0)))
{
    // The new channel keeps its low four bits, so 15 stays 15 and 16 becomes 0. A negative old
    // channel is stored as 0, as the field is an unsigned byte.
    SetPathFromEvent(pEvent);
    m_nOldInstrumentId = pEvent->GetInstrument() != nullptr ? pEvent->GetInstrument()->GetId() : 0;
}

COperation* COpMidiEventChanChg::CreateInverse()
{
    auto* pInverse = new COpMidiEventChanChg();
    CopyPathTo(pInverse);
    pInverse->m_nNewChannel = m_nOldChannel;
    pInverse->m_nOldChannel = m_nNewChannel;
    // The instrument ids are swapped along with the channels. As Apply tries the id first, undo
    // returns to the very instrument the event had and not to another one on the same channel.
    pInverse->m_nNewInstrumentId = m_nOldInstrumentId;
    pInverse->m_nOldInstrumentId = m_nNewInstrumentId;
    return pInverse;
}

bool COpMidiEventChanChg::Apply()
{
    CMidiEvent* pEvent = nullptr;
    CMidiInstrumentList* pList = nullptr;
    if (!ResolveEventAndInstruments(pEvent, pList))
        return false;
    // The choice goes from the exact to the general: the instrument recorded by an earlier run,
    // then one already on the channel, then a new one for it. If a first run to channel 3 finds
    // none there, one is made, and a redo picks it by its id.
    CMidiInstrument* pInstrument = pList->FindById(m_nNewInstrumentId);
    if (pInstrument == nullptr)
        pInstrument = pList->FindByChannel(m_nNewChannel);
    if (pInstrument == nullptr)
        pInstrument = m_pMidi->NewChannelInstrument(m_nNewChannel);
    if (pInstrument == nullptr)
        return false;
    m_nOldInstrumentId = pEvent->GetInstrument() != nullptr ? pEvent->GetInstrument()->GetId() : 0;
    // Kept so that a redo takes the same instrument even if others have since come onto the
    // channel.
    m_nNewInstrumentId = pInstrument->GetId();
    // No channel is written to the event itself; giving it the instrument is the whole change.
    pEvent->SetInstrument(pInstrument);
    return true;
}

// ------------------------------------------------- COpMidiEventInstrChg

COpMidiEventInstrChg::COpMidiEventInstrChg(CMidiEvent* pEvent, CMidiInstrument* pInstrument)
    : m_nInstrumentId(MidiEventRecord::InstrumentId(pInstrument, pEvent->GetMidi()))
    , m_nOldInstrumentId(MidiEventRecord::InstrumentId(pEvent->GetInstrument(), pEvent->GetMidi()))
{
    // Both ids were obtained through MidiEventRecord::InstrumentId, which numbers an instrument
    // that had none, so that 0 is left to mean no instrument.
    SetPathFromEvent(pEvent);
}

COperation* COpMidiEventInstrChg::CreateInverse()
{
    auto* pInverse = new COpMidiEventInstrChg();
    CopyPathTo(pInverse);
    pInverse->m_nInstrumentId = m_nOldInstrumentId;
    pInverse->m_nOldInstrumentId = m_nInstrumentId;
    return pInverse;
}

bool COpMidiEventInstrChg::Apply()
{
    CMidiEvent* pEvent = nullptr;
    CMidiInstrumentList* pList = nullptr;
    if (!ResolveEventAndInstruments(pEvent, pList))
        return false;
    CMidiInstrument* pInstrument = nullptr;
    // Id 0 is a valid request to leave the event without an instrument. A nonzero id that finds
    // nothing fails before the event is touched.
    if (m_nInstrumentId != 0 && (pInstrument = pList->FindById(m_nInstrumentId)) == nullptr)
        return false; // the instrument went in a later step
    pEvent->SetInstrument(pInstrument);
    return true;
}

// ------------------------------------------------- COpMidiInstrumentChg

COpMidiInstrumentChg::COpMidiInstrumentChg(CMidi* pMidi, CMidiInstrument* pInstrument, int nProgram)
    : m_nOldProgram(pInstrument->GetProgramByte())
    , m_nNewProgram(nProgram)
{
    m_pMidi = pMidi;
    // The atom holds the id and not the pointer, so it still reaches the instrument after it has
    // been deleted and made again.
    SetInstrumentId(pInstrument->GetId());
}

COperation* COpMidiInstrumentChg::CreateInverse()
{
    auto* pInverse = new COpMidiInstrumentChg();
    CopyPathTo(pInverse);
    // The old program is the one read at construction, as Apply does not take it again; the atom
    // should be applied before another change to the program.
    pInverse->m_nOldProgram = m_nNewProgram;
    pInverse->m_nNewProgram = m_nOldProgram;
    return pInverse;
}

bool COpMidiInstrumentChg::Apply()
{
    if (!ResolveInstrument())
        return false;
    m_pInstrument->SetProgram(m_nNewProgram);
    return true;
}

} // namespace qv
