/*
 * Changes a column's metrum, a key signature event or the model's division, each by writing a new
 * value and keeping the one it replaces. The first two find their target again by id path at every
 * Apply; the division needs only the model pointer. Each Apply reads the old value just before
 * writing, so an inverse created afterwards restores what was really there.
 */
#include "Score/Operations/OpMidiStructure.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSignatureEvents.h"

namespace qv {

// ------------------------------------------------ COpMidiTimeSignatureChg

COpMidiTimeSignatureChg::COpMidiTimeSignatureChg(CMidiSystem* pSystem, const MidiMetrum& metrum)
    : m_new(metrum), m_old(pSystem->GetMetrum())
{
    const CMidiPart* pPart = pSystem->GetPart();
    m_pMidi = pSystem->GetMidi();
    m_ids[MIDI_PATH_PART] = pPart != nullptr ? pPart->GetId() : 0;
    m_ids[MIDI_PATH_SYSTEM] = pSystem->GetId();
    // The path ends at the column, so the track, measure and event ids stay 0 and are not looked
    // up.
    m_nDepth = MIDI_PATH_SYSTEM;
}

COperation* COpMidiTimeSignatureChg::CreateInverse()
{
    auto* pInverse = new COpMidiTimeSignatureChg();
    CopyPathTo(pInverse);
    pInverse->m_new = m_old;
    pInverse->m_old = m_new;
    return pInverse;
}

bool COpMidiTimeSignatureChg::Apply()
{
    if (!ResolveTarget())
        return false;
    auto* pSystem = static_cast<CMidiSystem*>(m_objects[MIDI_PATH_SYSTEM]);
    // Replaces the value read at construction, which other steps may have made stale since.
    m_old = pSystem->GetMetrum();
    pSystem->SetMetrumRecord(m_new);
    return true;
}

// ------------------------------------------------- COpMidiKeySignatureChg

COpMidiKeySignatureChg::COpMidiKeySignatureChg(CMidiMetaKeySignature* pEvent, int nSharpsFlats, int nMode)
    : m_nKey(nSharpsFlats), m_nMode(nMode), m_nOldKey(pEvent->GetSharpsFlats()), m_nOldMode(pEvent->GetMode())
{
    SetPathFromEvent(pEvent);
}

COperation* COpMidiKeySignatureChg::CreateInverse()
{
    auto* pInverse = new COpMidiKeySignatureChg();
    CopyPathTo(pInverse);
    // Both pairs swap: for a change from key 2 to -3, the inverse writes 2 and holds -3 as its old
    // key.
    pInverse->m_nKey = m_nOldKey;
    pInverse->m_nMode = m_nOldMode;
    pInverse->m_nOldKey = m_nKey;
    pInverse->m_nOldMode = m_nMode;
    return pInverse;
}

bool COpMidiKeySignatureChg::Apply()
{
    if (!ResolveTarget())
        return false;
    // The path proves only that an event has this id, not its kind, hence the checked cast.
    auto* pKey = dynamic_cast<CMidiMetaKeySignature*>(m_objects[MIDI_PATH_EVENT]);
    if (pKey == nullptr)
        return false;
    m_nOldKey = pKey->GetSharpsFlats();
    m_nOldMode = pKey->GetMode();
    pKey->SetSharpsFlats(m_nKey);
    pKey->SetMode(m_nMode);
    return true;
}

// ----------------------------------------------------- COpMidiDivisionChg

COpMidiDivisionChg::COpMidiDivisionChg(CMidi* pMidi, int nDivision)
    : m_nDivision(nDivision), m_nOldDivision(pMidi->GetDivision())
{
    m_pMidi = pMidi;
}

COperation* COpMidiDivisionChg::CreateInverse()
{
    auto* pInverse = new COpMidiDivisionChg();
    // The pointer is the whole target here, so no path is copied.
    pInverse->m_pMidi = m_pMidi;
    pInverse->m_nDivision = m_nOldDivision;
    pInverse->m_nOldDivision = m_nDivision;
    return pInverse;
}

bool COpMidiDivisionChg::Apply()
{
    if (m_pMidi == nullptr)
        return false;
    m_nOldDivision = m_pMidi->GetDivision();
    m_pMidi->SetDivision(m_nDivision);
    return true;
}

} // namespace qv
