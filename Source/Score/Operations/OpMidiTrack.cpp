/*
 * Adds, removes and renames tracks so that every change can be undone. The atoms find their target
 * again by ids each time they apply. The functions at the end choose the route: a track or part
 * tied to the score changes through its staff, any other through atoms run by the transaction.
 * Removing such a track takes its events out first and the bare track last, because the track atom
 * refuses a track that still holds events. The functions expect an open transaction step, except
 * the last, which opens its own and rolls it back on failure.
 */
#include "Score/Operations/OpMidiTrack.h"

#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiMetaText.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiTrackEvent.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Score/Operations/Transaction.h"

#include <algorithm>

namespace qv {

namespace {

// The two numbers together describe the event that a rename inserts when the track has no name
// event; the search below needs only the type.
constexpr int kMetaStatus = 0xFF;
constexpr int kMetaTrackName = 0x03;

// Looks in the first measure only and takes the first match, so a name event in a later measure is
// not found. The type is tested as well as the class, since other texts, such as markers, share
// the class.
CMidiMetaText* FindTrackNameEvent(const CMidiTrack* pTrack)
{
    const CMidiMeasure* pFirst = pTrack->GetFirstMeasure();
    if (pFirst == nullptr)
        return nullptr;
    for (CMidiTrackEvent* pEvent : pFirst->GetEvents()) {
        if (auto* pText = dynamic_cast<CMidiMetaText*>(pEvent); pText != nullptr && pText->GetType() == kMetaTrackName)
            return pText;
    }
    return nullptr;
}

// The pages no longer hold lines of a staff that went, and hold the new one.
void RelayoutScorePart(CPart* pScorePart)
{
    if (CScore* pScore = pScorePart != nullptr ? pScorePart->GetScore() : nullptr)
        pScore->RelayoutParts(pScorePart);
}

} // namespace

// ------------------------------------------------------ COpMidiTrackIns

COpMidiTrackIns::COpMidiTrackIns(CMidiPart* pPart, int nTrackId, int nIndex)
    : m_nTrackId(nTrackId)
    , m_nIndex(nIndex)
{
    // The path ends at the part because the track does not exist before an insertion; its id is
    // kept apart in m_nTrackId and looked up under the part.
    m_pMidi = pPart->GetMidi();
    m_ids[MIDI_PATH_PART] = pPart->GetId();
    m_nDepth = MIDI_PATH_PART;
}

// Reads only the id and index. The measure ids and the end tick are recorded when the removal
// applies, after the atoms before it have run.
COpMidiTrackIns::COpMidiTrackIns(CMidiTrack* pTrack) : COpMidiTrackIns(pTrack->GetPart(), pTrack->GetId(), pTrack->GetIndex())
{
    m_bRemove = true;
}

// Make the inverse after Apply, which fills in the measure ids and the end tick. If an insertion
// made measures 41 and 42 for columns 7 and 8, the pairs (7, 41) and (8, 42) travel through the
// removal to the next insertion, which uses 41 and 42 again.
COperation* COpMidiTrackIns::CreateInverse()
{
    auto* pInverse = new COpMidiTrackIns();
    CopyPathTo(pInverse);
    pInverse->m_bRemove = !m_bRemove;
    pInverse->m_nTrackId = m_nTrackId;
    pInverse->m_nIndex = m_nIndex;
    pInverse->m_nEndOfTrack = m_nEndOfTrack;
    pInverse->m_measureIds = m_measureIds;
    return pInverse;
}

bool COpMidiTrackIns::Apply()
{
    if (!ResolveTarget())
        return false;
    auto* pPart = static_cast<CMidiPart*>(m_objects[MIDI_PATH_PART]);
    return m_bRemove ? Remove(pPart) : Insert(pPart);
}

bool COpMidiTrackIns::Insert(CMidiPart* pPart)
{
    // An id already in use in the part stops the insertion before anything changes.
    if (pPart->FindTrackById(m_nTrackId) != nullptr)
        return false;
    auto* pTrack = new CMidiTrack(m_nTrackId, pPart, false);
    // The clamp keeps the place valid if the part has fewer tracks by now: index 5 in a part of
    // three becomes 3, the end. A refused track is still owned here and must be deleted.
    if (!pPart->InsertTrack(std::clamp(m_nIndex, 0, pPart->GetTrackCount()), pTrack)) {
        delete pTrack;
        return false;
    }
    // Read before the loop, because the loop itself fills the list. Empty means that no ids were
    // recorded, so every column gets a new one.
    const bool bFirst = m_measureIds.empty();
    for (CMidiSystem* pSystem = pPart->GetFirstSystem(); pSystem != nullptr; pSystem = pSystem->GetNext()) {
        int nId = 0;
        if (!bFirst) {
            const auto it = std::find_if(m_measureIds.begin(), m_measureIds.end(),
                                         [&](const auto& entry) { return entry.first == pSystem->GetId(); });
            nId = it != m_measureIds.end() ? it->second : 0;
        }
        // Zero means no recorded id. With only (7, 41) in the list and columns 7 and 9 in the
        // model, column 7 gets 41 again, while column 9 gets a new id that is recorded for later.
        if (nId == 0) {
            nId = m_pMidi->NewObjectId();
            m_measureIds.emplace_back(pSystem->GetId(), nId);
        }
        pTrack->AppendMeasure(new CMidiMeasure(nId), pSystem);
    }
    // Tick 0 is a valid end, so -1 marks a track that had none.
    if (m_nEndOfTrack >= 0)
        pTrack->SetEndTime(m_nEndOfTrack);
    return true;
}

bool COpMidiTrackIns::Remove(CMidiPart* pPart)
{
    CMidiTrack* pTrack = pPart->FindTrackById(m_nTrackId);
    if (pTrack == nullptr)
        return false;
    // Only an empty track goes: its events were taken out by the atoms
    // before this one, which bring them back after it.
    const CMidiTrackEvent* pEnd = pTrack->GetEndOfTrack();
    // The whole track is checked before anything is recorded or removed, so a refusal leaves both
    // the atom and the model as they were.
    for (const CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            if (pEvent != pEnd)
                return false;
        }
    }
    // Read again, as the track's place may have shifted since the atom was made.
    m_nIndex = pTrack->GetIndex();
    m_nEndOfTrack = pEnd != nullptr && pEnd->GetMeasure() != nullptr ? pEnd->GetTime() : -1;
    // An inverse arrives with pairs copied from the insertion. Without the clear they would stay
    // in front, and the search in Insert, which takes the first match, would use the older ones.
    m_measureIds.clear();
    for (const CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        if (pMeasure->GetSystem() != nullptr)
            m_measureIds.emplace_back(pMeasure->GetSystem()->GetId(), pMeasure->GetId());
    }
    return pPart->RemoveTrack(pTrack, true);
}

// --------------------------------------------------- COpMidiMetaTextChg

COpMidiMetaTextChg::COpMidiMetaTextChg(CMidiTrackEvent* pEvent, const CString& strText) : m_strText(strText)
{
    SetPathFromEvent(pEvent);
}

// The old text is read by Apply, not by the constructor, so an inverse made before Apply would not
// know what to restore.
COperation* COpMidiMetaTextChg::CreateInverse()
{
    auto* pInverse = new COpMidiMetaTextChg();
    CopyPathTo(pInverse);
    pInverse->m_strText = m_strOldText;
    pInverse->m_strOldText = m_strText;
    return pInverse;
}

bool COpMidiMetaTextChg::Apply()
{
    if (!ResolveTarget())
        return false;
    auto* pEvent = dynamic_cast<CMidiMetaText*>(m_objects[MIDI_PATH_EVENT]);
    if (pEvent == nullptr)
        return false;
    m_strOldText = pEvent->GetText();
    pEvent->SetText(m_strText);
    return true;
}

// ---------------------------------------------------------------- steps

bool RenameMidiTrackUndoable(CTransaction* pTransaction, CMidiTrack* pTrack, const CString& strName)
{
    if (pTransaction == nullptr || pTrack == nullptr)
        return false;
    // The staff takes both names in one call, so its present abbreviation is passed back to keep
    // it.
    if (CStaff* pStaff = pTrack->GetStaff()) {
        pStaff->SetNamesUndoable(pTransaction, strName, pStaff->GetAbbreviation());
        return true;
    }
    CMidiMetaText* pName = FindTrackNameEvent(pTrack);
    if (pName == nullptr) {
        CMidiMeasure* pFirst = pTrack->GetFirstMeasure();
        CMidi* pMidi = pTrack->GetMidi();
        if (pFirst == nullptr || pMidi == nullptr)
            return false;
        // The id is drawn here, before the atom is made, so that the new event can be found by it
        // afterwards. The event comes without its text, which the atom at the end sets, just as
        // for an event that was already there.
        const int nId = pMidi->NewObjectId();
        if (!pTransaction->Execute(new COpMidiEventIns(pFirst, nId, 0, kMetaStatus, kMetaTrackName)))
            return false;
        pName = dynamic_cast<CMidiMetaText*>(pFirst->FindEventById(nId));
        if (pName == nullptr)
            return false;
    }
    return pTransaction->Execute(new COpMidiMetaTextChg(pName, strName));
}

bool InsertScoreStaffUndoable(CTransaction* pTransaction, CMidiPart* pPart, const CString& strName)
{
    CPart* pScorePart = pPart != nullptr ? pPart->GetScorePart() : nullptr;
    if (pTransaction == nullptr || pScorePart == nullptr)
        return false;
    // The present number of staves serves as the position, which puts the new staff after all the
    // others.
    CStaff* pStaff = pScorePart->InsertStaffUndoable(pTransaction, CStaff::KIND_NORMAL,
                                                     pScorePart->GetSystemManager()->GetStaffCount());
    if (pStaff == nullptr)
        return false;
    if (!strName.IsEmpty())
        pStaff->SetNamesUndoable(pTransaction, strName, CString());
    RelayoutScorePart(pScorePart);
    return true;
}

CMidiTrack* InsertMidiTrackUndoable(CTransaction* pTransaction, CMidiPart* pPart, int nIndex, const CString& strName)
{
    CMidi* pMidi = pPart != nullptr ? pPart->GetMidi() : nullptr;
    // A null part gives a null pMidi, so the last test can use pPart.
    if (pTransaction == nullptr || pMidi == nullptr || pPart->GetScorePart() != nullptr)
        return nullptr;
    const int nId = pMidi->NewObjectId();
    if (!pTransaction->Execute(new COpMidiTrackIns(pPart, nId, std::clamp(nIndex, 0, pPart->GetTrackCount()))))
        return nullptr;
    CMidiTrack* pTrack = pPart->FindTrackById(nId);
    if (pTrack != nullptr && !strName.IsEmpty())
        RenameMidiTrackUndoable(pTransaction, pTrack, strName);
    return pTrack;
}

bool RemoveMidiTrackUndoable(CTransaction* pTransaction, CMidiTrack* pTrack)
{
    CMidiPart* pPart = pTrack != nullptr ? pTrack->GetPart() : nullptr;
    // Asked before any change, so a track that has to stay costs the transaction nothing.
    if (pTransaction == nullptr || pPart == nullptr || !pPart->CanRemoveTrack(pTrack))
        return false;
    if (CStaff* pStaff = pTrack->GetStaff()) {
        pStaff->DeleteUndoable(pTransaction);
        RelayoutScorePart(pPart->GetScorePart());
        return true;
    }
    // The events are gathered first because each deletion changes the measure lists being walked.
    // The end of track is left out: the track atom keeps it as a tick.
    std::vector<CMidiTrackEvent*> events;
    for (const CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            if (pEvent != pTrack->GetEndOfTrack())
                events.push_back(pEvent);
        }
    }
    // If one deletion fails, the earlier ones stay in the transaction, so the caller has to roll
    // back, as DeleteMidiTrackStep does.
    for (CMidiTrackEvent* pEvent : events) {
        if (!pTransaction->Execute(new COpMidiEventDel(pEvent)))
            return false;
    }
    return pTransaction->Execute(new COpMidiTrackIns(pTrack));
}

bool DeleteMidiTrackStep(CTransaction* pTransaction, CMidiTrack* pTrack)
{
    if (pTransaction == nullptr || pTrack == nullptr)
        return false;
    // The label is chosen while the track still exists; after the removal pTrack must not be used.
    pTransaction->Begin(pTrack->GetStaff() != nullptr ? IDS_UNDO_DELETE_STAFF : IDS_UNDO_REMOVE_MIDI_TRACK);
    if (!RemoveMidiTrackUndoable(pTransaction, pTrack)) {
        pTransaction->Rollback();
        return false;
    }
    pTransaction->End();
    return true;
}

} // namespace qv
