/*
 * Inserts, deletes and edits time signatures, where one object is shared by the run of systems it
 * governs and is owned by one of them. Insertion splits the run in force at its system, and
 * deletion gives the run back to the time signature before it. The two are each other's inverse
 * and carry just the target with the id. The meter and the hidden state are changed by separate
 * atoms, which find their object through TargetTime.
 */
#include "Score/Operations/OpTimeSignature.h"

#include "Score/System.h"
#include "Score/TimeSignature.h"

#include <vector>

namespace qv {

namespace {

// The atoms name the part, the system that owns the time signature (its
// time signature is looked up there) and the time signature's id.
CTimeSignatureChunk* TargetTime(const CScoreTargetPath& path)
{
    // A system also returns a time signature that began earlier, so being in force is not enough.
    // The id must match and this system must be the owner, otherwise the atom would change a
    // different time signature.
    auto* pSystem = dynamic_cast<CSystem*>(path.objects[TARGET_SYSTEM]);
    CTimeSignatureChunk* pTime = pSystem != nullptr ? pSystem->GetTimeSignature() : nullptr;
    if (pTime == nullptr || pTime->GetId() != path.ids[TARGET_CHUNK] || pTime->GetOwner() != pSystem)
        return nullptr;
    return pTime;
}

} // namespace

// ---------------------------------------------------- COpTimeSignatureIns

COpTimeSignatureIns::COpTimeSignatureIns(CSystem* pSystem, DWORD nId)
{
    SetPathFromSystem(pSystem, &m_target, true);
    // No chunk exists yet under this id; Apply reads it from here to create one, so a redo uses
    // the same id again.
    m_target.ids[TARGET_CHUNK] = nId;
}

COperation* COpTimeSignatureIns::CreateInverse()
{
    // The deletion finds its object by the same system and id, so the copied target is all it
    // needs.
    auto* pInverse = new COpTimeSignatureDel();
    CopyTargetTo(pInverse);
    return pInverse;
}

bool COpTimeSignatureIns::Apply()
{
    if (!EnsureResolved())
        return false;
    auto* pSystem = dynamic_cast<CSystem*>(m_target.objects[TARGET_SYSTEM]);
    return pSystem != nullptr && ApplyTo(pSystem, m_target.ids[TARGET_CHUNK]);
}

bool COpTimeSignatureIns::ApplyTo(CSystem* pSystem, DWORD nId)
{
    // Kept in a local because the first pass of the loop below already changes what pSystem
    // returns. A time signature owned by an earlier system is no obstacle, only one owned here.
    CTimeSignatureChunk* pInForce = pSystem->GetTimeSignature();
    if (pInForce != nullptr && pInForce->GetOwner() == pSystem)
        return false;
    auto* pTime = new CTimeSignatureChunk(nId);
    // The run of the one in force is split here: the new time signature
    // governs up to the next system that has a time signature of its own.
    for (CSystem* pNext = pSystem; pNext != nullptr && pNext->GetTimeSignature() == pInForce;
         pNext = pNext->GetNext()) {
        // With systems 1 to 5, one time signature owned by 1 and another by 4, an insertion at 2
        // moves 2 and 3 and stops at 4. If none was in force, the loop takes the systems without
        // one and there is nothing to detach.
        if (pInForce != nullptr)
            pInForce->DetachFromSystem(pNext, false);
        pTime->AttachToSystem(pNext, true);
    }
    return true;
}

// ---------------------------------------------------- COpTimeSignatureDel

COpTimeSignatureDel::COpTimeSignatureDel(CTimeSignatureChunk* pTime)
{
    SetPathFromSystem(pTime->GetOwner(), &m_target, true);
    m_target.ids[TARGET_CHUNK] = pTime->GetId();
}

COperation* COpTimeSignatureDel::CreateInverse()
{
    // The meter, courtesy flag and hidden state are not held here, so the inverse brings back the
    // id and the run but not those settings.
    auto* pInverse = new COpTimeSignatureIns();
    CopyTargetTo(pInverse);
    return pInverse;
}

bool COpTimeSignatureDel::Apply()
{
    if (!EnsureResolved())
        return false;
    CTimeSignatureChunk* pTime = TargetTime(m_target);
    return pTime != nullptr && ApplyTo(pTime);
}

bool COpTimeSignatureDel::ApplyTo(CTimeSignatureChunk* pTime)
{
    CSystem* pOwner = pTime->GetOwner();
    // The predecessor is looked up before any detachment, while pTime still exists to name its
    // owner.
    CSystem* pBefore = pOwner != nullptr ? pOwner->GetPrev() : nullptr;
    CTimeSignatureChunk* pPrevious = pBefore != nullptr ? pBefore->GetTimeSignature() : nullptr;
    // A copy of the list, so the detachments below cannot disturb the iteration.
    const std::vector<CSystem*> systems = pTime->GetGovernedSystems();
    // Without systems no detachment would ever destroy the object, so it is deleted directly.
    if (systems.empty()) {
        delete pTime;
        return true;
    }
    // The last detachment destroys it.
    for (CSystem* pSystem : systems) {
        pTime->DetachFromSystem(pSystem, true);
        // Uses only pPrevious and pSystem, since pTime may be gone after the last detachment.
        if (pPrevious != nullptr)
            pPrevious->AttachToSystem(pSystem, true);
    }
    return true;
}

// ---------------------------------------------------- COpTimeSignatureChg

COpTimeSignatureChg::COpTimeSignatureChg(CTimeSignatureChunk* pTime, int nNumerator, int nDenominator,
                                         bool bShowCourtesy)
    : m_nNewNumerator(nNumerator)
    , m_nNewDenominator(nDenominator)
    , m_nOldNumerator(pTime->GetNumerator())
    , m_nOldDenominator(pTime->GetDenominator())
    , m_bNewCourtesy(bShowCourtesy)
    , m_bOldCourtesy(pTime->GetShowCourtesy())
{
    SetPathFromSystem(pTime->GetOwner(), &m_target, true);
    m_target.ids[TARGET_CHUNK] = pTime->GetId();
}

COperation* COpTimeSignatureChg::CreateInverse()
{
    auto* pInverse = new COpTimeSignatureChg();
    CopyTargetTo(pInverse);
    pInverse->m_nNewNumerator = m_nOldNumerator;
    pInverse->m_nNewDenominator = m_nOldDenominator;
    pInverse->m_bNewCourtesy = m_bOldCourtesy;
    pInverse->m_nOldNumerator = m_nNewNumerator;
    pInverse->m_nOldDenominator = m_nNewDenominator;
    pInverse->m_bOldCourtesy = m_bNewCourtesy;
    return pInverse;
}

bool COpTimeSignatureChg::Apply()
{
    if (!EnsureResolved())
        return false;
    CTimeSignatureChunk* pTime = TargetTime(m_target);
    // The result of Set is passed on, so a false from it counts as a failed change.
    return pTime != nullptr && pTime->Set(m_nNewNumerator, m_nNewDenominator, m_bNewCourtesy);
}

// --------------------------------------------------- COpHideTimeSignature

COpHideTimeSignature::COpHideTimeSignature(CTimeSignatureChunk* pTime, bool bHidden)
    : m_bNewHidden(bHidden)
    , m_bOldHidden(pTime->IsHidden())
{
    SetPathFromSystem(pTime->GetOwner(), &m_target, true);
    m_target.ids[TARGET_CHUNK] = pTime->GetId();
}

COperation* COpHideTimeSignature::CreateInverse()
{
    auto* pInverse = new COpHideTimeSignature();
    CopyTargetTo(pInverse);
    pInverse->m_bNewHidden = m_bOldHidden;
    pInverse->m_bOldHidden = m_bNewHidden;
    return pInverse;
}

bool COpHideTimeSignature::Apply()
{
    if (!EnsureResolved())
        return false;
    CTimeSignatureChunk* pTime = TargetTime(m_target);
    if (pTime == nullptr)
        return false;
    pTime->SetHidden(m_bNewHidden);
    return true;
}

} // namespace qv
