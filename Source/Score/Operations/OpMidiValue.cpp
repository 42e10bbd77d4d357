/*
 * Changes the values of single MIDI events and keeps the old ones for undo. Each atom notes the
 * old values when it is made and again when it applies, so its inverse restores what the event
 * held just before the change. Apply finds the event by its path, checks its class and returns
 * false, with the event unchanged, when either fails. An inverse is the same atom with old and new
 * exchanged, so the inverse of an inverse does the change again.
 */
#include "Score/Operations/OpMidiValue.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiValueEvents.h"

namespace qv {

namespace {

// Instruments are compared and kept by id, with kNoInstrument standing for an event that has none.
int MidiInstrumentIdOf(const CMidiEvent* pEvent)
{
    return pEvent->GetInstrument() != nullptr ? pEvent->GetInstrument()->GetId() : COpMidiControlChg::kNoInstrument;
}

// The value and key of a pitch-bend or pressure event (key 0 but for key
// pressure); false for another kind.
bool GetValueEventValues(const CMidiTrackEvent* pEvent, int* pValue, int* pKey)
{
    *pKey = 0;
    if (const auto* pBend = dynamic_cast<const CMidiPitchBend*>(pEvent)) {
        *pValue = pBend->GetBendValue();
        return true;
    }
    // A key-pressure event passes this cast too and gives its pressure here; the inner cast then
    // adds its key.
    if (const auto* pPressure = dynamic_cast<const CMidiChannelPressure*>(pEvent)) {
        *pValue = pPressure->GetPressure();
        if (const auto* pKeyPressure = dynamic_cast<const CMidiKeyPressure*>(pEvent))
            *pKey = pKeyPressure->GetKey();
        return true;
    }
    return false;
}

} // namespace

// ------------------------------------------------------ COpMidiControlChg

COpMidiControlChg::COpMidiControlChg(CMidiControlEvent* pEvent, int nController, int nValue, int nInstrumentId)
    : m_nController(nController)
    , m_nValue(nValue)
    , m_nInstrumentId(nInstrumentId)
    , m_nOldController(pEvent->GetController())
    , m_nOldValue(pEvent->GetControlValue())
    , m_nOldInstrumentId(MidiInstrumentIdOf(pEvent))
{
    SetPathFromEvent(pEvent);
}

COperation* COpMidiControlChg::CreateInverse()
{
    // Both sets of values are filled in, so undo and redo can alternate. If a value goes from 100
    // to 90, the inverse writes 100 and its own inverse writes 90.
    auto* pInverse = new COpMidiControlChg();
    CopyPathTo(pInverse);
    pInverse->m_nController = m_nOldController;
    pInverse->m_nValue = m_nOldValue;
    pInverse->m_nInstrumentId = m_nOldInstrumentId;
    pInverse->m_nOldController = m_nController;
    pInverse->m_nOldValue = m_nValue;
    pInverse->m_nOldInstrumentId = m_nInstrumentId;
    return pInverse;
}

bool COpMidiControlChg::Apply()
{
    if (!ResolveTarget())
        return false;
    auto* pEvent = dynamic_cast<CMidiControlEvent*>(m_objects[MIDI_PATH_EVENT]);
    if (pEvent == nullptr)
        return false;
    // Read before the setters below overwrite them; the old instrument id also decides whether the
    // instrument is touched at all.
    m_nOldController = pEvent->GetController();
    m_nOldValue = pEvent->GetControlValue();
    m_nOldInstrumentId = MidiInstrumentIdOf(pEvent);
    // The controller first: it decides how many bits the value keeps.
    pEvent->SetController(m_nController);
    pEvent->SetControlValue(m_nValue);
    // An event that keeps its instrument is left with it, also one the
    // model's list does not hold (a score's voice instrument).
    if (m_nInstrumentId == m_nOldInstrumentId)
        return true;
    // The id is turned into an instrument of the model's list. Without a list, or with
    // kNoInstrument, the event is left with no instrument.
    CMidiInstrumentList* pList = GetMidi()->GetInstrumentList();
    pEvent->SetInstrument(m_nInstrumentId != kNoInstrument && pList != nullptr ? pList->FindById(m_nInstrumentId)
                                                                              : nullptr);
    return true;
}

// --------------------------------------------------- COpMidiValueEventChg

COpMidiValueEventChg::COpMidiValueEventChg(CMidiEvent* pEvent, int nValue, int nKey)
    : m_nValue(nValue)
    , m_nKey(nKey)
{
    // An event of another kind leaves the old value at its initial 0; Apply refuses such an event.
    GetValueEventValues(pEvent, &m_nOldValue, &m_nOldKey);
    SetPathFromEvent(pEvent);
}

COperation* COpMidiValueEventChg::CreateInverse()
{
    auto* pInverse = new COpMidiValueEventChg();
    CopyPathTo(pInverse);
    pInverse->m_nValue = m_nOldValue;
    pInverse->m_nKey = m_nOldKey;
    pInverse->m_nOldValue = m_nValue;
    pInverse->m_nOldKey = m_nKey;
    return pInverse;
}

bool COpMidiValueEventChg::Apply()
{
    if (!ResolveTarget())
        return false;
    auto* pEvent = dynamic_cast<CMidiTrackEvent*>(m_objects[MIDI_PATH_EVENT]);
    // This call records the old values and also rejects every kind but pitch bend and pressure, on
    // which the cast further down relies.
    if (pEvent == nullptr || !GetValueEventValues(pEvent, &m_nOldValue, &m_nOldKey))
        return false;
    if (auto* pBend = dynamic_cast<CMidiPitchBend*>(pEvent)) {
        pBend->SetBendValue(m_nValue);
        return true;
    }
    // Needs no check: the event passed the test above and is not a pitch bend, so it is a pressure
    // event.
    auto* pPressure = static_cast<CMidiChannelPressure*>(pEvent);
    pPressure->SetPressure(m_nValue);
    if (auto* pKeyPressure = dynamic_cast<CMidiKeyPressure*>(pEvent))
        pKeyPressure->SetKey(m_nKey);
    return true;
}

// -------------------------------------------------------- COpMidiTempoChg

COpMidiTempoChg::COpMidiTempoChg(CMidiTempo* pEvent, int nMicroseconds)
    : m_nMicroseconds(nMicroseconds)
    , m_nOldMicroseconds(pEvent->GetMicrosecondsPerQuarter())
{
    SetPathFromEvent(pEvent);
}

COperation* COpMidiTempoChg::CreateInverse()
{
    auto* pInverse = new COpMidiTempoChg();
    CopyPathTo(pInverse);
    pInverse->m_nMicroseconds = m_nOldMicroseconds;
    pInverse->m_nOldMicroseconds = m_nMicroseconds;
    return pInverse;
}

bool COpMidiTempoChg::Apply()
{
    if (!ResolveTarget())
        return false;
    auto* pTempo = dynamic_cast<CMidiTempo*>(m_objects[MIDI_PATH_EVENT]);
    if (pTempo == nullptr)
        return false;
    m_nOldMicroseconds = pTempo->GetMicrosecondsPerQuarter();
    // The number is a length of time, so a larger one is slower: 500000 gives 120 quarters a
    // minute, 600000 gives 100.
    pTempo->SetMicrosecondsPerQuarter(m_nMicroseconds);
    return true;
}

} // namespace qv
