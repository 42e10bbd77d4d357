#include "Score/Operations/OpMidi.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEventFactory.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSysExEvent.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiTrackEvent.h"
#include "Quavermill4Doc.h"

#include <algorithm>

namespace qv {

// ---------------------------------------------------- CMidiAtomOperation

void CMidiAtomOperation::AttachDocument(CQuavermill4Doc* pDocument)
{
    if (pDocument != nullptr && pDocument->GetMidi() != nullptr)
        m_pMidi = pDocument->GetMidi();
}

void CMidiAtomOperation::ResetTarget()
{
    std::fill(m_objects, m_objects + MIDI_PATH_LEVELS, nullptr);
}

void CMidiAtomOperation::SetPathFromMeasure(const CMidiMeasure* pMeasure)
{
    const CMidiTrack* pTrack = pMeasure->GetTrack();
    const CMidiPart* pPart = pTrack != nullptr ? pTrack->GetPart() : nullptr;
    m_ids[MIDI_PATH_PART] = pPart != nullptr ? pPart->GetId() : 0;
    m_ids[MIDI_PATH_SYSTEM] = pMeasure->GetSystem() != nullptr ? pMeasure->GetSystem()->GetId() : 0;
    m_ids[MIDI_PATH_TRACK] = pTrack != nullptr ? pTrack->GetId() : 0;
    m_ids[MIDI_PATH_MEASURE] = pMeasure->GetId();
    if (m_pMidi == nullptr && pPart != nullptr)
        m_pMidi = pPart->GetMidi();
}

void CMidiAtomOperation::SetPathFromEvent(CMidiTrackEvent* pEvent)
{
    m_pMidi = pEvent->GetMidi();
    if (pEvent->GetMeasure() != nullptr)
        SetPathFromMeasure(pEvent->GetMeasure());
    m_ids[MIDI_PATH_EVENT] = pEvent->GetId();
    m_objects[MIDI_PATH_EVENT] = pEvent;
    m_nDepth = MIDI_PATH_EVENT;
}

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
    if ((m_nDepth >= MIDI_PATH_SYSTEM && pSystem == nullptr) || (m_nDepth >= MIDI_PATH_TRACK && pTrack == nullptr))
        return false;
    CMidiMeasure* pMeasure = nullptr;
    if (m_nDepth >= MIDI_PATH_MEASURE) {
        pMeasure = pSystem->GetTrackMeasure(pTrack);
        if (pMeasure == nullptr || pMeasure->GetId() != m_ids[MIDI_PATH_MEASURE])
            return false;
        m_objects[MIDI_PATH_MEASURE] = pMeasure;
    }
    if (m_nDepth >= MIDI_PATH_EVENT) {
        CMidiTrackEvent* pEvent = pMeasure->FindEventById(m_ids[MIDI_PATH_EVENT]);
        m_objects[MIDI_PATH_EVENT] = pEvent;
        if (pEvent == nullptr)
            return false;
    }
    return true;
}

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
    SetPathFromEvent(pEvent);
}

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
    pTrack->MoveEventTo(pEvent, m_nNewTime, m_nTolerance > 0);
    const CMidiMeasure* pLanded = pEvent->GetMeasure();
    m_nLandedMeasure = pLanded != nullptr ? pLanded->GetId() : 0;
    m_nLandedSystem = pLanded != nullptr && pLanded->GetSystem() != nullptr ? pLanded->GetSystem()->GetId() : 0;
    return true;
}

// ------------------------------------------------ COpMidiInstrumentBase

bool COpMidiInstrumentBase::ResolveInstrument()
{
    m_pInstrument = nullptr;
    CMidiInstrumentList* pList = m_pMidi != nullptr ? m_pMidi->GetInstrumentList() : nullptr;
    if (pList == nullptr)
        return false;
    m_pInstrument = pList->FindById(GetInstrumentId());
    return m_pInstrument != nullptr;
}

// ------------------------------------------------- COpMidiInstrumentIns

COpMidiInstrumentIns::COpMidiInstrumentIns(CMidi* pMidi, int nId, int nProgram, int nPort, int nChannel,
                                           bool bChannelLocked, bool bPercussion)
    : m_settings{nProgram, nPort, nChannel, bChannelLocked, bPercussion}
{
    m_pMidi = pMidi;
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
    CMidiInstrumentList* pList = m_pMidi != nullptr ? m_pMidi->GetInstrumentList() : nullptr;
    // An id the list already knows is not made twice.
    if (pList == nullptr || GetInstrumentId() == 0 || pList->FindById(GetInstrumentId()) != nullptr)
        return false;
    auto* pInstrument = new CMidiInstrument;
    pInstrument->SetId(GetInstrumentId());
    pInstrument->SetProgram(m_settings.program);
    pInstrument->SetPort(m_settings.port);
    pInstrument->SetChannel(m_settings.channel);
    pInstrument->SetPercussion(m_settings.percussion);
    pInstrument->SetChannelLocked(m_settings.channelLocked);
    pList->Add(pInstrument);
    return true;
}

// ------------------------------------------------- COpMidiInstrumentDel

COpMidiInstrumentDel::COpMidiInstrumentDel(CMidi* pMidi, CMidiInstrument* pInstrument)
    : m_settings{pInstrument->GetProgramByte(), pInstrument->GetPort(), pInstrument->GetChannel(),
                 pInstrument->IsChannelLocked(), pInstrument->IsPercussion()}
{
    m_pMidi = pMidi;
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
    m_pMidi->GetInstrumentList()->Remove(m_pInstrument);
    m_pInstrument = nullptr;
    return true;
}

// ------------------------------------------------------ COpMidiEventIns

COpMidiEventIns::COpMidiEventIns(CMidiMeasure* pMeasure, int nId, int nOffset, int nStatus, int nType)
    : m_nOffset(nOffset)
    , m_nNominalOffset(nOffset)
    , m_nStatus(nStatus)
    , m_nType(nType)
{
    SetPathFromMeasure(pMeasure);
    m_ids[MIDI_PATH_EVENT] = nId;
    m_nDepth = MIDI_PATH_MEASURE;
}

COperation* COpMidiEventIns::CreateInverse()
{
    auto* pInverse = new COpMidiEventDel();
    CopyPathTo(pInverse);
    pInverse->m_nDepth = MIDI_PATH_EVENT;
    pInverse->m_nOffset = m_nOffset;
    pInverse->m_nNominalOffset = m_nNominalOffset;
    pInverse->m_nStatus = m_nStatus;
    pInverse->m_nType = m_nType;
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
    CMidiTrackEvent* pEvent = CreateMidiEvent(m_ids[MIDI_PATH_EVENT], m_nStatus, m_nType);
    if (pEvent == nullptr)
        return false;
    pEvent->SetTimes(m_nOffset, m_nNominalOffset);
    pMeasure->AddEvent(pEvent);
    return true;
}

// ------------------------------------------------------ COpMidiEventDel

COpMidiEventDel::COpMidiEventDel(CMidiTrackEvent* pEvent)
    : m_nOffset(pEvent->GetTimeOffset())
    , m_nNominalOffset(pEvent->GetNominalTimeOffset())
    , m_nStatus(pEvent->GetStoredStatus())
    , m_nType(pEvent->GetType())
{
    SetPathFromEvent(pEvent);
}

COperation* COpMidiEventDel::CreateInverse()
{
    auto* pInverse = new COpMidiEventIns();
    CopyPathTo(pInverse);
    pInverse->m_nDepth = MIDI_PATH_MEASURE;
    pInverse->m_nOffset = m_nOffset;
    pInverse->m_nNominalOffset = m_nNominalOffset;
    pInverse->m_nStatus = m_nStatus;
    pInverse->m_nType = m_nType;
    return pInverse;
}

bool COpMidiEventDel::Apply()
{
    if (!ResolveTarget())
        return false;
    auto* pEvent = static_cast<CMidiTrackEvent*>(m_objects[MIDI_PATH_EVENT]);
    m_nOffset = pEvent->GetTimeOffset();
    m_nNominalOffset = pEvent->GetNominalTimeOffset();
    static_cast<CMidiMeasure*>(m_objects[MIDI_PATH_MEASURE])->RemoveEvent(pEvent, true);
    return true;
}

// ------------------------------------------------ COpMidiNoteVelocityChg

COpMidiNoteVelocityChg::COpMidiNoteVelocityChg(CMidiNote* pNote, int nVelocity, int nNominalVelocity)
    : m_nVelocity(nVelocity)
    , m_nNominalVelocity(nNominalVelocity)
    , m_nOldVelocity(pNote->GetVelocity())
    , m_nOldNominalVelocity(pNote->GetNominalVelocity())
{
    SetPathFromEvent(pNote);
}

COperation* COpMidiNoteVelocityChg::CreateInverse()
{
    auto* pInverse = new COpMidiNoteVelocityChg();
    CopyPathTo(pInverse);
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
    m_nOldVelocity = pNote->GetVelocity();
    m_nOldNominalVelocity = pNote->GetNominalVelocity();
    pNote->SetOnVelocities(m_nVelocity, m_nNominalVelocity, true);
    return true;
}

// ------------------------------------------------ COpMidiNoteDurationChg

COpMidiNoteDurationChg::COpMidiNoteDurationChg(CMidiNote* pNote, int nDuration)
    : m_nDuration(nDuration)
    , m_nOldDuration(pNote->GetTotalDuration(MIDI_MODE_NOMINAL))
{
    SetPathFromEvent(pNote);
}

COperation* COpMidiNoteDurationChg::CreateInverse()
{
    auto* pInverse = new COpMidiNoteDurationChg();
    CopyPathTo(pInverse);
    pInverse->m_nDuration = m_nOldDuration;
    pInverse->m_nOldDuration = m_nDuration;
    return pInverse;
}

bool COpMidiNoteDurationChg::Apply()
{
    if (!ResolveTarget())
        return false;
    auto* pNote = dynamic_cast<CMidiNote*>(m_objects[MIDI_PATH_EVENT]);
    CMidiTrack* pTrack = pNote != nullptr ? pNote->GetTrack() : nullptr;
    if (pTrack == nullptr)
        return false;
    m_nOldDuration = pNote->GetTotalDuration(MIDI_MODE_NOMINAL);
    if (!pTrack->SetNoteDuration(pNote, m_nDuration))
        return false;
    pTrack->UpdateEndOfTrack();
    return true;
}

// ------------------------------------------------------ COpMidiSysExChg

COpMidiSysExChg::COpMidiSysExChg(CMidiSysExEvent* pEvent, const std::vector<BYTE>& bytes)
    : m_newBytes(bytes)
    , m_oldBytes(pEvent->GetBytes())
{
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
    auto* pEvent = dynamic_cast<CMidiSysExEvent*>(m_objects[MIDI_PATH_EVENT]);
    if (pEvent == nullptr)
        return false;
    m_oldBytes = pEvent->GetBytes();
    pEvent->SetBytes(m_newBytes);
    return true;
}

// ------------------------------------------------- COpMidiInstrumentChg

COpMidiInstrumentChg::COpMidiInstrumentChg(CMidi* pMidi, CMidiInstrument* pInstrument, int nProgram)
    : m_nOldProgram(pInstrument->GetProgramByte())
    , m_nNewProgram(nProgram)
{
    m_pMidi = pMidi;
    SetInstrumentId(pInstrument->GetId());
}

COperation* COpMidiInstrumentChg::CreateInverse()
{
    auto* pInverse = new COpMidiInstrumentChg();
    CopyPathTo(pInverse);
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
