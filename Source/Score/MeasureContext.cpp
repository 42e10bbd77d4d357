// CMeasure: the edits of the clef and key in force: a clef over a stretch,
// the key from a measure on, clefs that repeat the one in force, and a
// measure's own key and clef carried over to another measure.
#include "Score/Measure.h"

#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/MeasureChunk.h"
#include "Score/Operations/Transaction.h"

#include <vector>

namespace qv {

namespace {

// A new clef of the type at x, as undo atoms.
CClefChunk* InsertClefOfType(CTransaction* pTransaction, CMeasure* pMeasure, int x, int nType)
{
    CClefChunk* pClef = pTransaction->InsertClef(pMeasure, x, pTransaction->NewObjectId());
    if (pClef != nullptr)
        pClef->SetTypeUndoable(pTransaction, nType);
    return pClef;
}

std::vector<CClefChunk*> ClefsOf(const CMeasure* pMeasure)
{
    std::vector<CClefChunk*> clefs;
    for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
        if (pChunk->GetTag() == TAG_CLEF)
            clefs.push_back(static_cast<CClefChunk*>(pChunk));
    }
    return clefs;
}

} // namespace

CClefChunk* CMeasure::GetClefAtStartOfNext() const
{
    const CMeasure* pNext = GetNextMeasureOfStaff();
    return pNext != nullptr ? pNext->GetClefAt(0) : nullptr;
}

CClefChunk* CMeasure::CreateStartClef(const CClefChunk* pModel, DWORD nId)
{
    auto* pClef = new CClefChunk(nId);
    if (pModel != nullptr)
        pClef->SetType(pModel->GetType());
    pClef->SetPosition(0);
    pClef->SetMeasure(this);
    SetStartClefAndRefresh(pClef);
    return pClef;
}

CClefChunk* CMeasure::SetClefInRangeUndoable(CTransaction* pTransaction, int nType, int nFrom, int nTo)
{
    if (pTransaction == nullptr || !CClefChunk::IsKnownType(nType))
        return nullptr;
    if (nTo == -1)
        nTo = MEASURE_X_END;
    if (nFrom == -1)
        nFrom = 0;
    // The clef in force just after the stretch, which what follows keeps.
    CMeasure* pNext = GetNextMeasureOfStaff();
    const CClefChunk* pNextStart = nTo == MEASURE_X_END ? GetClefAtStartOfNext() : nullptr;
    int after = CClefChunk::TYPE_TREBLE;
    if (pNextStart != nullptr)
        after = pNextStart->GetType();
    else if (const CClefChunk* pAfter = GetClefAt(nTo))
        after = pAfter->GetType();
    for (CClefChunk* pClef : ClefsOf(this)) {
        if (pClef->GetPosition() >= nFrom && pClef->GetPosition() < nTo)
            pClef->DeleteUndoable(pTransaction);
    }
    CClefChunk* pResult = nullptr;
    const CClefChunk* pAtFrom = GetClefAt(nFrom);
    if (pAtFrom == nullptr || pAtFrom->GetType() != nType)
        pResult = InsertClefOfType(pTransaction, this, nFrom, nType);
    // What now stands after the stretch: at a measure's end, the start of
    // the next measure (which may carry the new clef on).
    const bool bIntoNext = nTo == MEASURE_X_END && pNext != nullptr;
    const CClefChunk* pAtTo = bIntoNext ? GetClefAtStartOfNext() : GetClefAt(nTo);
    if (pAtTo != nullptr && pAtTo->GetType() != after) {
        if (bIntoNext)
            InsertClefOfType(pTransaction, pNext, 0, after);
        else if (nTo < MEASURE_X_END)
            InsertClefOfType(pTransaction, this, nTo, after);
    }
    return pResult;
}

CClefChunk* CMeasure::SetStartClefTypeUndoable(CTransaction* pTransaction, int nType)
{
    if (pTransaction == nullptr || !CClefChunk::IsKnownType(nType))
        return nullptr;
    if (m_pStartClef != nullptr && m_pStartClef->GetType() == nType)
        return m_pStartClef;
    const CMeasure* pPrevious = GetPrevMeasureOfStaff();
    if (m_pStartClef != nullptr && (pPrevious == nullptr || m_pStartClef == pPrevious->GetEndClef())) {
        // The clef that stands there (or is carried in) changes where it stands.
        CClefChunk* pClef = m_pStartClef;
        pClef->SetTypeUndoable(pTransaction, nType);
        return pClef;
    }
    return InsertClefOfType(pTransaction, this, 0, nType);
}

void CMeasure::RemoveRedundantClefsUndoable(CTransaction* pTransaction)
{
    const CMeasure* pPrevious = GetPrevMeasureOfStaff();
    CClefChunk* const pCarried = pPrevious != nullptr ? pPrevious->GetEndClef() : nullptr;
    CClefChunk* pLast = pCarried;
    // A pass deletes each clef at the start that repeats the clef in force;
    // passes repeat until one deletes nothing (every pass deletes a clef).
    for (bool bDeleted = true; bDeleted;) {
        bDeleted = false;
        pLast = pCarried;
        for (CClefChunk* pClef : ClefsOf(this)) {
            if (pLast != nullptr && pClef != pLast && pClef->GetType() == pLast->GetType() && pClef->GetPosition() == 0) {
                bDeleted = pClef->DeleteUndoable(pTransaction) || bDeleted;
                continue;
            }
            pLast = pClef;
        }
    }
    SetEndClef(pLast);
}

CKeySignatureChunk* CMeasure::SetKeySignatureUndoable(CTransaction* pTransaction, int nCount, int nKind,
                                                      bool bKeepFollowing)
{
    if (pTransaction == nullptr || !CKeySignatureChunk::IsValidKey(nCount, nKind))
        return nullptr;
    if (m_pKeySignature != nullptr && m_pKeySignature->GetAccidentalCount() == BYTE(nCount)
        && m_pKeySignature->GetAccidentalKind() == BYTE(nKind))
        return m_pKeySignature;
    CMeasure* pNext = bKeepFollowing ? GetNextMeasureOfStaff() : nullptr;
    const CKeySignatureChunk* pNextKey = pNext != nullptr ? pNext->GetKeySignature() : nullptr;
    const int nextCount = pNextKey != nullptr ? pNextKey->GetAccidentalCount() : 0;
    const int nextKind = pNextKey != nullptr ? pNextKey->GetAccidentalKind() : 0;
    if (!OwnsKeySignature())
        pTransaction->InsertKeySignature(pTransaction->NewObjectId(), this);
    CKeySignatureChunk* pKey = m_pKeySignature;
    if (pKey == nullptr)
        return nullptr;
    pKey->ChangeUndoable(pTransaction, nCount, nKind, true);
    // A following measure that only carried the old key on keeps it; one
    // that had no key at all keeps none (it read as no accidentals).
    if (pNext != nullptr && pNext->GetKeySignature() != nullptr
        && (pNext->GetKeySignature()->GetAccidentalCount() != nextCount
            || pNext->GetKeySignature()->GetAccidentalKind() != nextKind))
        pNext->SetKeySignatureUndoable(pTransaction, nextCount, nextKind, false);
    return pKey;
}

void CMeasure::MoveKeyAndClefTo(CTransaction* pTransaction, CMeasure* pTarget)
{
    if (pTransaction == nullptr || pTarget == nullptr || pTarget == this)
        return;
    if (OwnsKeySignature() && !pTarget->OwnsKeySignature()) {
        const int count = m_pKeySignature->GetAccidentalCount();
        const int kind = m_pKeySignature->GetAccidentalKind();
        const bool bCourtesy = m_pKeySignature->GetShowCourtesy();
        m_pKeySignature->DeleteUndoable(pTransaction);
        if (CKeySignatureChunk* pKey = pTransaction->InsertKeySignature(pTransaction->NewObjectId(), pTarget))
            pKey->ChangeUndoable(pTransaction, count, kind, bCourtesy);
    }
    CClefChunk* pStart = m_pStartClef;
    const CClefChunk* pTargetStart = pTarget->GetStartClef();
    const bool bTargetHasOwn = pTargetStart != nullptr && pTargetStart->GetMeasure() == pTarget
                               && pTargetStart->GetPosition() == 0;
    if (pStart != nullptr && pStart->GetMeasure() == this && pStart->GetPosition() == 0 && !bTargetHasOwn) {
        const int type = pStart->GetType();
        const bool bHidden = pStart->IsHidden();
        pStart->DeleteUndoable(pTransaction);
        CClefChunk* pClef = pTransaction->InsertClef(pTarget, 0, pTransaction->NewObjectId());
        if (pClef != nullptr) {
            pClef->SetHiddenUndoable(pTransaction, bHidden);
            pClef->SetTypeUndoable(pTransaction, type);
        }
    }
}

} // namespace qv
