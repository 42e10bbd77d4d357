// The track-name event of a staff: the name its MIDI track is known by in
// playback and exported files follows the staff's name.
#include "Score/Measure.h"
#include "Score/MidiChunk.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"

namespace qv {

// Returns the event that now carries the name, or null for an ossia staff, a staff without a first
// measure or, without a transaction, a staff with no reachable id counter. The first track-name
// event in measure order is the one kept in step; with a transaction each change goes through it.
CMetaEvChunk* CStaff::UpdateTrackNameEvent(CTransaction* pTransaction)
{
    CMetaEvChunk* pFound = nullptr;
    for (int i = 0; i < GetMeasureCount() && pFound == nullptr; ++i) {
        const CMeasure* pMeasure = GetMeasure(i);
        if (pMeasure == nullptr)
            continue;
        for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
            auto* pMeta = dynamic_cast<CMetaEvChunk*>(pChunk);
            if (pMeta != nullptr && pMeta->GetMidiEventKind() == META_TRACK_NAME) {
                pFound = pMeta;
                break;
            }
        }
    }

    // An ossia staff plays in its staff's track.
    if (IsOssiaStaff()) {
        if (pFound != nullptr) {
            if (pTransaction != nullptr)
                pFound->DeleteUndoable(pTransaction);
            else if (CMeasure* pMeasure = pFound->GetMeasure())
                pMeasure->RemoveChunk(pFound, true, nullptr);
        }
        return nullptr;
    }

    const CString name = GetName();
    if (pFound != nullptr) {
        // An unchanged name records nothing in the transaction.
        if (pFound->GetText() != name) {
            if (pTransaction != nullptr)
                pFound->SetTextUndoable(pTransaction, name);
            else
                pFound->SetText(name);
        }
        return pFound;
    }

    CMeasure* pFirst = GetMeasureCount() > 0 ? GetMeasure(0) : nullptr;
    if (pFirst == nullptr)
        return nullptr;
    if (pTransaction != nullptr)
        return pTransaction->InsertMetaText(pFirst, pTransaction->NewObjectId(), META_TRACK_NAME, 0, name);
    // Without a transaction the id comes straight from the score's counter.
    const CPart* pPart = GetPart();
    CScore* pScore = pPart != nullptr ? pPart->GetScore() : nullptr;
    DWORD* pCounter = pScore != nullptr ? pScore->GetIdCounter() : nullptr;
    if (pCounter == nullptr)
        return nullptr;
    // The counter is raised before use: at 41 the new event gets id 42, and 42 stays stored for
    // the next caller.
    auto* pMeta = new CMetaEvChunk(++*pCounter, META_TRACK_NAME);
    pMeta->SetText(name);
    // Text, measure and position are set before AddChunk puts the event into the measure's list.
    pMeta->SetMeasurePointer(pFirst);
    pMeta->SetPosition(0);
    pFirst->AddChunk(pMeta);
    return pMeta;
}

} // namespace qv
