// CStaff: walks that step through the staff's content across barlines,
// queries over all its measures, and the sweeps that apply one measure or
// spanner operation to the whole staff.
#include "Score/Staff.h"

#include "Score/Beam.h"
#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/DurationChunk.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/Transaction.h"
#include "Score/Stem.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <climits>

namespace qv {

namespace {

// The measure that holds the chunk: its own for a measure chunk, its
// vertical event's for a voice chunk.
CMeasure* HoldingMeasure(const CChunk* pChunk)
{
    // A chunk that is neither kind gives null, which makes Walk return at once without a result.
    if (const auto* pDuration = dynamic_cast<const CDurationChunk*>(pChunk))
        return pDuration->GetMeasure();
    if (const auto* pMeasureChunk = dynamic_cast<const CMeasureChunk*>(pChunk))
        return pMeasureChunk->GetMeasure();
    return nullptr;
}

// Where a walk through the measure's chunk list stands for the chunk: a
// voice chunk stands at its vertical event.
const CChunk* ListAnchor(const CChunk* pChunk)
{
    // A null chunk comes back as null, so a finder still sees the sign for a whole measure.
    if (const auto* pDuration = dynamic_cast<const CDurationChunk*>(pChunk))
        return pDuration->GetVerticalEvent();
    return pChunk;
}

// Finds the chord or rest in the voice slot of the next (previous) vertical
// event of a measure that has one, after (before) the starting chunk.
auto VoiceFinder(int nVoice, bool bForward)
{
    // The voice and direction are captured by value because the lambda outlives this call: Walk
    // runs it later, once for each measure it visits.
    return [nVoice, bForward](CMeasure* pMeasure, const CChunk* pStart) -> CDurationChunk* {
        const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(ListAnchor(pStart));
        auto step = [pMeasure, bForward](const CVerticalEventChunk* pAt) {
            return bForward ? pMeasure->FindNextEvent(pAt) : pMeasure->FindPrevEvent(pAt);
        };
        // Events whose slot is empty are stepped over: going forward from event 1, an empty slot
        // in event 2 leads on to event 3. Null at the end of the measure sends Walk on to the next
        // one.
        for (CVerticalEventChunk* pNext = step(pEvent); pNext != nullptr; pNext = step(pNext)) {
            if (CDurationChunk* pFound = pNext->GetVoiceChunk(nVoice))
                return pFound;
        }
        return nullptr;
    };
}

} // namespace

// The shared loop behind the Find methods below. The finder gets a measure and a start chunk, null
// meaning the whole measure, and returns null to let the walk go on; the first hit ends it.
// Crossing barlines is handled here, so a finder need not look outside its measure.
template <class Result, class Finder>
Result* CStaff::Walk(const CChunk* pFrom, bool bForward, Finder find) const
{
    // The first search starts at the chunk in the measure that holds it;
    // every later one covers a whole neighbouring measure.
    CMeasure* pMeasure = pFrom != nullptr ? HoldingMeasure(pFrom) : GetMeasure(0);
    if (pMeasure == nullptr)
        return nullptr;
    // With no start chunk the walk begins at measure 0 in either direction; going backward, it
    // searches that one measure and stops at index -1.
    int index = pFrom != nullptr ? GetMeasureIndex(pMeasure) : 0;
    const CChunk* pStart = pFrom;
    for (;;) {
        if (Result* pFound = find(pMeasure, pStart))
            return pFound;
        // A measure of another staff counts as lying before the first.
        index += bForward ? 1 : -1;
        // A start in the last of 8 measures, index 7, steps forward to 8 and ends here. An index
        // of -1 for a foreign measure becomes 0 going forward, the staff's first measure, and -2
        // going backward, which ends the walk.
        if (index < 0 || index >= GetMeasureCount())
            return nullptr;
        pMeasure = m_measures[size_t(index)];
        // An empty entry ends the walk, while the queries and sweeps below skip one.
        if (pMeasure == nullptr)
            return nullptr;
        pStart = nullptr;
    }
}

CDurationChunk* CStaff::FindNextVoiceChunk(const CChunk* pAfter, int nVoice) const
{
    // The two direction flags must agree: Walk's picks the neighbouring measure, the finder's the
    // way through each measure's events.
    return Walk<CDurationChunk>(pAfter, true, VoiceFinder(nVoice, true));
}

CDurationChunk* CStaff::FindPrevVoiceChunk(const CChunk* pBefore, int nVoice) const
{
    return Walk<CDurationChunk>(pBefore, false, VoiceFinder(nVoice, false));
}

CMeasureChunk* CStaff::FindNextChunkOfTag(const CChunk* pAfter, DWORD nTag) const
{
    return Walk<CMeasureChunk>(pAfter, true, [nTag](CMeasure* pMeasure, const CChunk* pStart) {
        // The tag search runs over the measure's own chunk list, where a voice chunk has no place,
        // so it starts from that chunk's vertical event.
        return pMeasure->FindNextChunk(ListAnchor(pStart), nTag);
    });
}

CMeasureChunk* CStaff::FindPrevChunkOfTag(const CChunk* pBefore, DWORD nTag) const
{
    return Walk<CMeasureChunk>(pBefore, false, [nTag](CMeasure* pMeasure, const CChunk* pStart) {
        return pMeasure->FindPrevChunk(ListAnchor(pStart), nTag);
    });
}

CVerticalEventChunk* CStaff::FindNextVerticalEvent(const CChunk* pAfter) const
{
    return Walk<CVerticalEventChunk>(pAfter, true, [](CMeasure* pMeasure, const CChunk* pStart) {
        return pMeasure->FindNextEvent(ListAnchor(pStart));
    });
}

CVerticalEventChunk* CStaff::FindPrevVerticalEvent(const CChunk* pBefore) const
{
    return Walk<CVerticalEventChunk>(pBefore, false, [](CMeasure* pMeasure, const CChunk* pStart) {
        return pMeasure->FindPrevEvent(ListAnchor(pStart));
    });
}

CVerticalEventChunk* CStaff::FindNextMainEvent(const CChunk* pAfter) const
{
    return Walk<CVerticalEventChunk>(pAfter, true, [](CMeasure* pMeasure, const CChunk* pStart) {
        return pMeasure->FindNextMainEvent(ListAnchor(pStart));
    });
}

CVerticalEventChunk* CStaff::FindPrevMainEvent(const CChunk* pBefore) const
{
    return Walk<CVerticalEventChunk>(pBefore, false, [](CMeasure* pMeasure, const CChunk* pStart) {
        return pMeasure->FindPrevMainEvent(ListAnchor(pStart));
    });
}

// ------------------------------------------------------------------ queries

bool CStaff::UsesVoice(int nVoice) const
{
    return std::any_of(m_measures.begin(), m_measures.end(),
                       [nVoice](const CMeasure* pMeasure) { return pMeasure != nullptr && pMeasure->HasVoice(nVoice); });
}

bool CStaff::HasShownMeasure() const
{
    return GetFirstShownMeasure() != nullptr;
}

CMeasure* CStaff::GetFirstShownMeasure() const
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr && pMeasure->IsVisible())
            return pMeasure;
    }
    return nullptr;
}

bool CStaff::HasLaidOutMeasure() const
{
    return std::any_of(m_measures.begin(), m_measures.end(),
                       [](const CMeasure* pMeasure) { return pMeasure != nullptr && pMeasure->IsShownInLayout(); });
}

bool CStaff::HasChunkSelected(DWORD nTag) const
{
    return std::any_of(m_measures.begin(), m_measures.end(),
                       [nTag](const CMeasure* pMeasure) { return pMeasure != nullptr && pMeasure->HasSelection(nTag); });
}

int CStaff::GetLowestPitchPosition(DWORD nTag, bool bSelectedOnly) const
{
    // Stays INT_MAX when no measure supplies a smaller value, as on a staff without measures, so
    // callers have to expect it.
    int lowest = INT_MAX;
    for (const CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            lowest = std::min(lowest, pMeasure->GetMinPitchPos(nTag, bSelectedOnly));
    }
    return lowest;
}

// The table must have 256 bytes, indexed by pitch. Entries are set to 1 and never cleared, so the
// caller zeroes it first and may pass the same one to several staves.
void CStaff::MarkUsedPitches(BYTE* pTable) const
{
    for (const CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr)
            continue;
        for (CVerticalEventChunk* pEvent : pMeasure->CollectEvents()) {
            for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
                const auto* pStem = dynamic_cast<const CStemChunk*>(pEvent->GetVoiceChunk(slot));
                if (pStem == nullptr)
                    continue;
                for (const CNoteChunk* pNote : pStem->GetNotes()) {
                    const int pitch = pNote->GetSoundingPitch(false);
                    if (pitch >= 0 && pitch < 256)
                        pTable[pitch] = 1;
                }
            }
        }
    }
}

// ------------------------------------------------------------------- sweeps

void CStaff::ForEachBeamable(const std::function<void(CDurationChunk*)>& visit) const
{
    // Measure by measure, the events in chunk order, the slots 0 to 3; the
    // measures' lists are read afresh so that a visit may change them.
    for (size_t i = 0; i < m_measures.size(); ++i) {
        // Reached by index, not by iterator, so a visit that changes m_measures does not leave the
        // loop holding a dead iterator.
        CMeasure* pMeasure = m_measures[i];
        if (pMeasure == nullptr)
            continue;
        for (CVerticalEventChunk* pEvent : pMeasure->CollectEvents()) {
            for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
                CDurationChunk* pChunk = pEvent->GetVoiceChunk(slot);
                // The test keeps out rests and empty slots, so a visitor need not check for them.
                if (pChunk != nullptr && (pChunk->GetTag() == TAG_CHORD || pChunk->GetTag() == TAG_TAB_CHORD))
                    visit(pChunk);
            }
        }
    }
}

void CStaff::ForEachStem(const std::function<void(CStemChunk*)>& visit) const
{
    ForEachBeamable([&visit](CDurationChunk* pChunk) {
        if (auto* pStem = dynamic_cast<CStemChunk*>(pChunk))
            visit(pStem);
    });
}

// ------------------------------------------------------------------ beaming

bool CStaff::UnbeamSelectedUndoable(CTransaction* pTransaction)
{
    // True means the selected stems all sat on one and the same beam: stems on A, A, A give true;
    // A, A, B or A and none give false. With nothing selected it stays true.
    bool bOneBeam = true;
    CLongChunkData* pPrevious = nullptr;
    bool bFirst = true;
    ForEachBeamable([&](CDurationChunk* pStem) {
        if (!pStem->IsPendingSelected())
            return;
        CLongChunkData* pBeam = pStem->GetBeam();
        if (pBeam == nullptr || (!bFirst && pBeam != pPrevious))
            bOneBeam = false;
        bFirst = false;
        // Kept for comparing pointers alone; pPrevious isn't dereferenced after the stem has left
        // the beam.
        pPrevious = pBeam;
        if (pBeam != nullptr)
            pBeam->DeassociateUndoable(pTransaction, pStem);
    });
    return bOneBeam;
}

void CStaff::BeamSelectedUndoable(CTransaction* pTransaction, int nVoice, bool bStemUp)
{
    CBeamChunkData* pBeam = CreateBeamUndoable(pTransaction, this);
    if (pBeam == nullptr)
        return;
    // Up and down are opposites, so IsStemDown() != bStemUp accepts a stem pointing the wanted
    // way: for bStemUp true, IsStemDown() must be false. A stem still on a beam is passed over, so
    // regrouping needs UnbeamSelectedUndoable first.
    ForEachBeamable([&](CDurationChunk* pStem) {
        // An eighth or shorter, selected, in the voice and stem direction.
        if (pStem->IsPendingSelected() && pStem->GetDurationCode() > 4 && pStem->GetVoice() == nVoice
            && pStem->IsStemDown() != bStemUp && pStem->GetBeam() == nullptr)
            pBeam->AssociateUndoable(pTransaction, pStem);
    });
    if (FindLongChunkData(pBeam->GetId()) == pBeam && pBeam->GetStemCount() > 0)
        pBeam->FitPitchesUndoable(pTransaction);
}

} // namespace qv

namespace qv {

// ------------------------------------------------- clefs and key signatures

void CStaff::RemoveRedundantClefsUndoable(CTransaction* pTransaction)
{
    // Suspend and resume bracket the whole sweep; an early return between them would skip the
    // resume.
    SuspendContextTracking();
    for (size_t i = 0; i < m_measures.size(); ++i) {
        if (CMeasure* pMeasure = m_measures[i])
            pMeasure->RemoveRedundantClefsUndoable(pTransaction);
    }
    ResumeContextTracking();
}

void CStaff::RechainClefContexts()
{
    if (m_bContextTracking)
        RefreshClefChain();
}

void CStaff::RemoveDuplicateKeySignaturesUndoable(CTransaction* pTransaction)
{
    // The last key kept, not the last one seen: in a run of three equal keys the second and third
    // are both compared with the first and deleted.
    CKeySignatureChunk* pPrevious = nullptr;
    for (size_t i = 0; i < m_measures.size(); ++i) {
        CMeasure* pMeasure = m_measures[i];
        CKeySignatureChunk* pKey = pMeasure != nullptr ? pMeasure->GetKeySignature() : nullptr;
        // A measure may report the same chunk as the one before it. Without this test that chunk
        // would equal itself and be deleted.
        if (pKey == nullptr || pKey == pPrevious)
            continue;
        // A key that names another mode (D dorian after E minor) is a key of its own.
        if (pPrevious != nullptr && pKey->GetAccidentalCount() == pPrevious->GetAccidentalCount()
            && pKey->GetAccidentalKind() == pPrevious->GetAccidentalKind() && pKey->GetMode() == pPrevious->GetMode())
            pKey->DeleteUndoable(pTransaction);
        else
            pPrevious = pKey;
    }
    RelinkKeySignatures();
}

void CStaff::ReplaceClefsUndoable(CTransaction* pTransaction)
{
    const CMeasure* pShown = GetFirstShownMeasure();
    const CClefChunk* pClef = pShown != nullptr ? pShown->GetStartClef() : nullptr;
    ReplaceStartClefUndoable(pTransaction, pClef != nullptr ? pClef->GetType() : CClefChunk::TYPE_TREBLE);
}

void CStaff::ReplaceKeySignaturesUndoable(CTransaction* pTransaction)
{
    const CMeasure* pShown = GetFirstShownMeasure();
    const CKeySignatureChunk* pModel = pShown != nullptr ? pShown->GetKeySignature() : nullptr;
    // Copied out before the deletion below, which may take pModel with it; after that the pointer
    // must not be used. No model gives 0 sharps, a key without accidentals.
    const int count = pModel != nullptr ? pModel->GetAccidentalCount() : 0;
    const int kind = pModel != nullptr ? pModel->GetAccidentalKind() : CKeySignatureChunk::KIND_SHARPS;
    DeleteKeySignaturesUndoable(pTransaction);
    CMeasure* pFirst = GetMeasure(0);
    if (pFirst == nullptr || pTransaction == nullptr)
        return;
    // The new key goes into measure 0 even when its model came from a later measure, the first
    // shown one.
    if (CKeySignatureChunk* pKey = pTransaction->InsertKeySignature(pTransaction->NewObjectId(), pFirst))
        pKey->ChangeUndoable(pTransaction, count, kind, true);
}

} // namespace qv
