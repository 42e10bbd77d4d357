/*
 * Ties an undoable step to the objects it works on, by lasting ids with borrowed pointers beside
 * them. The SetPath functions write both from live objects and mark the main path as resolved.
 * ResetTarget drops that mark, and the next EnsureResolved walks the score from the part down to
 * the chunks to find the ids again. ResolvePath sends a second path, such as a destination,
 * through the same walk with its own chunk depth. The pointers may be used only while their path
 * counts as resolved.
 */
#include "Score/Operations/ScoreAtomOperation.h"

#include "Score/Chunk.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/Staff.h"
#include "Score/System.h"

#include <algorithm>
#include <utility>

namespace qv {

void CScoreAtomOperation::ResetTarget()
{
    // Only the mark falls: the old pointers stay in the path until ResolveTarget overwrites them,
    // so they must not be read before EnsureResolved.
    m_bResolved = false;
}

void CScoreAtomOperation::AttachDocument(IScoreDocument* pDocument)
{
    m_pScore = pDocument != nullptr ? pDocument->GetScore() : nullptr;
}

bool CScoreAtomOperation::IsSameTarget(const CAtomOperation* pOther) const
{
    const auto* pScoreAtom = dynamic_cast<const CScoreAtomOperation*>(pOther);
    // A merge key of 0 matches nothing, not even another 0. Chunk depth and score are not
    // compared.
    return m_nMergeKey != 0 && pScoreAtom != nullptr && m_nMergeKey == pScoreAtom->m_nMergeKey
           && std::equal(std::begin(m_target.ids), std::end(m_target.ids), std::begin(pScoreAtom->m_target.ids));
}

void CScoreAtomOperation::SetTarget(int nLevel, CScoreObject* pObject)
{
    // A level outside 0 to 6 is ignored without notice. The resolved mark is not touched here, so
    // it has to be set by other means.
    if (nLevel < 0 || nLevel >= TARGET_LEVELS)
        return;
    m_target.ids[nLevel] = pObject != nullptr ? pObject->GetId() : 0;
    m_target.objects[nLevel] = pObject;
}

void CScoreAtomOperation::SetPathFromPart(CPart* pPart, CScoreTargetPath* pPath)
{
    pPath->ids[TARGET_PART] = pPart != nullptr ? pPart->GetId() : 0;
    pPath->objects[TARGET_PART] = pPart;
    // m_bResolved speaks for the main path alone; the state of any other path is kept by the
    // caller, as pbResolved does.
    if (pPath == &m_target)
        m_bResolved = true;
}

void CScoreAtomOperation::SetPathFromMeasure(CMeasure* pMeasure, CScoreTargetPath* pPath)
{
    // A null measure clears all four levels. The chunk levels keep what they held.
    CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
    CSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
    CPart* pPart = pStaff != nullptr ? pStaff->GetPart() : nullptr;
    pPath->ids[TARGET_MEASURE] = pMeasure != nullptr ? pMeasure->GetId() : 0;
    pPath->objects[TARGET_MEASURE] = pMeasure;
    pPath->ids[TARGET_STAFF] = pStaff != nullptr ? pStaff->GetId() : 0;
    pPath->objects[TARGET_STAFF] = pStaff;
    pPath->ids[TARGET_PART] = pPart != nullptr ? pPart->GetId() : 0;
    pPath->objects[TARGET_PART] = pPart;
    pPath->ids[TARGET_SYSTEM] = pSystem != nullptr ? pSystem->GetId() : 0;
    pPath->objects[TARGET_SYSTEM] = pSystem;
    if (pPath == &m_target)
        m_bResolved = true;
}

void CScoreAtomOperation::SetPathFromStaff(CStaff* pStaff, CScoreTargetPath* pPath)
{
    // The system and measure levels are left as they were, so a path used before keeps its old ids
    // there.
    CPart* pPart = pStaff != nullptr ? pStaff->GetPart() : nullptr;
    pPath->ids[TARGET_STAFF] = pStaff != nullptr ? pStaff->GetId() : 0;
    pPath->objects[TARGET_STAFF] = pStaff;
    pPath->ids[TARGET_PART] = pPart != nullptr ? pPart->GetId() : 0;
    pPath->objects[TARGET_PART] = pPart;
    if (pPath == &m_target)
        m_bResolved = true;
}

void CScoreAtomOperation::SetPathFromSystem(CSystem* pSystem, CScoreTargetPath* pPath, bool bWithPart)
{
    pPath->ids[TARGET_SYSTEM] = pSystem != nullptr ? pSystem->GetId() : 0;
    pPath->objects[TARGET_SYSTEM] = pSystem;
    // Without bWithPart the part level stays untouched, yet ResolveTarget needs a part id to find
    // the system.
    if (bWithPart) {
        CPart* pPart = pSystem != nullptr ? pSystem->GetPart() : nullptr;
        pPath->ids[TARGET_PART] = pPart != nullptr ? pPart->GetId() : 0;
        pPath->objects[TARGET_PART] = pPart;
    }
    if (pPath == &m_target)
        m_bResolved = true;
}

bool CScoreAtomOperation::ResolveTarget(CScore* pScore, CScoreTargetPath* pPath) const
{
    if (pScore == nullptr)
        return false;
    const DWORD* ids = pPath->ids;
    CScoreObject** objects = pPath->objects;
    // Cleared first, so that a failed lookup leaves null instead of a pointer from an earlier
    // state.
    std::fill(objects, objects + TARGET_LEVELS, nullptr);
    if (ids[TARGET_PART] == 0) {
        // Nothing to look up, unless the path names objects below a part,
        // which cannot be found without one.
        return std::all_of(ids + TARGET_SYSTEM, ids + TARGET_LEVELS, [](DWORD id) { return id == 0; });
    }
    CPart* pPart = pScore->FindPartById(ids[TARGET_PART]);
    objects[TARGET_PART] = pPart;
    if (pPart == nullptr)
        return false;
    const CSystemManager* pManager = pPart->GetSystemManager();
    CStaff* pStaff = ids[TARGET_STAFF] != 0 ? pManager->FindStaffById(ids[TARGET_STAFF]) : nullptr;
    objects[TARGET_STAFF] = pStaff;
    CSystem* pSystem = nullptr;
    if (ids[TARGET_SYSTEM] != 0) {
        pSystem = pManager->FindSystemById(ids[TARGET_SYSTEM]);
        objects[TARGET_SYSTEM] = pSystem;
        if (pSystem == nullptr)
            return false;
    }
    // Tested only after the system lookup, so a missing staff still leaves the system filled in.
    if (ids[TARGET_STAFF] != 0 && pStaff == nullptr)
        return false;
    if (ids[TARGET_MEASURE] == 0)
        return true;
    // Measures are searched only within their system, so a measure id without a system id fails.
    if (pSystem == nullptr)
        return false;
    CMeasure* pMeasure = nullptr;
    for (int i = 0; i < pSystem->GetMeasureCount() && pMeasure == nullptr; ++i) {
        CMeasure* pCandidate = pSystem->GetMeasure(i);
        if (pCandidate != nullptr && pCandidate->GetId() == ids[TARGET_MEASURE])
            pMeasure = pCandidate;
    }
    objects[TARGET_MEASURE] = pMeasure;
    if (pMeasure == nullptr)
        return false;
    if (ids[TARGET_CHUNK] == 0 || m_nChunkDepth <= 0)
        return true;
    CChunk* pChunk = pMeasure->FindChunkById(ids[TARGET_CHUNK]);
    objects[TARGET_CHUNK] = pChunk;
    if (pChunk == nullptr)
        return false;
    // The depth counts chunk levels: 1 stops at the chunk, 2 adds the child (5 - 4 < 2), 3 the
    // grandchild. An id of 0 ends the walk early with success.
    for (int level = TARGET_CHILD; level <= TARGET_GRANDCHILD && level - TARGET_CHUNK < m_nChunkDepth; ++level) {
        if (ids[level] == 0)
            return true;
        pChunk = pChunk->FindChildById(ids[level]);
        objects[level] = pChunk;
        if (pChunk == nullptr)
            return false;
    }
    return true;
}

void CScoreAtomOperation::CopyTargetTo(CScoreAtomOperation* pOther) const
{
    std::copy(std::begin(m_target.ids), std::end(m_target.ids), std::begin(pOther->m_target.ids));
    std::fill(std::begin(pOther->m_target.objects), std::end(pOther->m_target.objects), nullptr);
    pOther->m_bResolved = false;
    pOther->m_nChunkDepth = m_nChunkDepth;
    pOther->m_pScore = m_pScore;
}

void CScoreAtomOperation::SetPathFromChunk(CMeasure* pMeasure, CScoreObject* pChunk)
{
    SetPathFromMeasure(pMeasure, &m_target);
    // Child ids from earlier use stay, but depth 1 keeps them out of the lookup.
    SetTarget(TARGET_CHUNK, pChunk);
    m_nChunkDepth = 1;
}

bool CScoreAtomOperation::EnsureResolved()
{
    // A failed lookup leaves the mark false, so the next call searches again.
    if (!m_bResolved)
        m_bResolved = ResolveTarget(m_pScore, &m_target);
    return m_bResolved;
}

bool CScoreAtomOperation::ResolvePath(CScoreTargetPath* pPath, int nChunkDepth)
{
    // ResolveTarget reads the depth from the member, so the other path's depth is lent to it for
    // this one call.
    const int depth = std::exchange(m_nChunkDepth, nChunkDepth);
    const bool bFound = ResolveTarget(m_pScore, pPath);
    m_nChunkDepth = depth;
    return bFound;
}

bool CScoreAtomOperation::EnsurePathResolved(CScoreTargetPath* pPath, int nChunkDepth, bool* pbResolved)
{
    if (!*pbResolved)
        *pbResolved = ResolvePath(pPath, nChunkDepth);
    return *pbResolved;
}

} // namespace qv
