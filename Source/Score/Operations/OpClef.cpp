/*
 * Inserts, deletes and alters clefs through atoms that name a clef by its measure and id. Apply
 * resolves the path and hands the work to a static ApplyTo, except for string tuning, which is
 * written directly; ApplyTo also works on live objects without an atom. A deletion notes the
 * clef's rank among the chunks at its place, and the insertion that undoes it restores that rank.
 * For this the inverse has to be made after the deletion was applied.
 */
#include "Score/Operations/OpClef.h"

#include "Score/Clef.h"
#include "Score/Measure.h"
#include "Score/Staff.h"

namespace qv {

namespace {

CClefChunk* TargetClef(const CScoreTargetPath& path)
{
    return dynamic_cast<CClefChunk*>(path.objects[TARGET_CHUNK]);
}

void UpdateClefsOf(CStaff* pStaff)
{
    if (pStaff != nullptr)
        pStaff->UpdateClefContexts();
}

} // namespace

// ------------------------------------------------------------- COpClefIns

COpClefIns::COpClefIns(CMeasure* pMeasure, int nPlace, DWORD nId)
    : m_nPlace(nPlace)
{
    SetPathFromMeasure(pMeasure, &m_target);
    m_target.ids[TARGET_CHUNK] = nId;
    // Depth 0 stops at the measure, since the clef is not there to be found yet.
    m_nChunkDepth = 0;
}

COperation* COpClefIns::CreateInverse()
{
    auto* pInverse = new COpClefDel();
    CopyTargetTo(pInverse);
    // The clef exists once the insertion has run, so the deletion resolves one level further, down
    // to the chunk.
    pInverse->SetChunkDepth(1);
    pInverse->m_nPlace = m_nPlace;
    pInverse->m_nRank = m_nRank;
    return pInverse;
}

bool COpClefIns::Apply()
{
    if (!EnsureResolved())
        return false;
    auto* pMeasure = dynamic_cast<CMeasure*>(m_target.objects[TARGET_MEASURE]);
    if (pMeasure == nullptr || !ApplyTo(pMeasure, m_nPlace, m_target.ids[TARGET_CHUNK]))
        return false;
    // The clef was created inside ApplyTo, so it is looked up by id to get its rank. With two
    // chunks before the deleted clef the rank is 2; -1 leaves it after the others.
    pMeasure->SetRankAtPosition(dynamic_cast<CMeasureChunk*>(pMeasure->FindChunkById(m_target.ids[TARGET_CHUNK])),
                                m_nRank);
    return true;
}

bool COpClefIns::ApplyTo(CMeasure* pMeasure, int nPlace, DWORD nId)
{
    auto* pClef = new CClefChunk(nId);
    pClef->SetPosition(nPlace);
    pClef->SetMeasure(pMeasure);
    // Last, so that the staff works out its clefs with the new one in place.
    UpdateClefsOf(pMeasure->GetStaff());
    return true;
}

// ------------------------------------------------------------- COpClefDel

COpClefDel::COpClefDel(CClefChunk* pClef)
    : m_nPlace(pClef->GetPosition())
{
    SetPathFromChunk(pClef->GetMeasure(), pClef);
}

COperation* COpClefDel::CreateInverse()
{
    auto* pInverse = new COpClefIns();
    CopyTargetTo(pInverse);
    pInverse->SetChunkDepth(0);
    pInverse->m_nPlace = m_nPlace;
    pInverse->m_nRank = m_nRank;
    return pInverse;
}

bool COpClefDel::Apply()
{
    if (!EnsureResolved())
        return false;
    CClefChunk* pClef = TargetClef(m_target);
    if (pClef == nullptr || pClef->GetMeasure() == nullptr)
        return false;
    // Taken while the clef still stands in the measure; afterwards it has no rank to read.
    m_nRank = pClef->GetMeasure()->GetRankAtPosition(pClef);
    return ApplyTo(pClef);
}

bool COpClefDel::ApplyTo(CClefChunk* pClef)
{
    // The staff is taken before the clef goes.
    CStaff* pStaff = pClef->GetStaff();
    if (!pClef->RemoveFromMeasure(pClef->GetMeasure(), true, nullptr))
        return false;
    UpdateClefsOf(pStaff);
    return true;
}

// ------------------------------------------------------------- COpClefChg

COpClefChg::COpClefChg(CClefChunk* pClef, int nType)
    : m_nOldType(pClef->GetType())
    , m_nNewType(nType)
{
    SetPathFromChunk(pClef->GetMeasure(), pClef);
}

COperation* COpClefChg::CreateInverse()
{
    auto* pInverse = new COpClefChg();
    CopyTargetTo(pInverse);
    pInverse->m_nOldType = m_nNewType;
    pInverse->m_nNewType = m_nOldType;
    return pInverse;
}

bool COpClefChg::Apply()
{
    if (!EnsureResolved())
        return false;
    CClefChunk* pClef = TargetClef(m_target);
    return pClef != nullptr && ApplyTo(pClef, m_nNewType);
}

bool COpClefChg::ApplyTo(CClefChunk* pClef, int nType)
{
    // A refused type ends here, before the staff does any work.
    if (!pClef->SetType(nType))
        return false;
    UpdateClefsOf(pClef->GetStaff());
    return true;
}

// -------------------------------------------------- COpClefTabStringPitch

COpClefTabStringPitch::COpClefTabStringPitch(CClefChunk* pClef, int nString, int nPitch)
    : m_nString(nString)
    , m_nNewPitch(nPitch)
    , m_nOldPitch(pClef->GetTabStringPitch(nString))
{
    SetPathFromChunk(pClef->GetMeasure(), pClef);
}

COperation* COpClefTabStringPitch::CreateInverse()
{
    auto* pInverse = new COpClefTabStringPitch();
    CopyTargetTo(pInverse);
    pInverse->m_nString = m_nString;
    // A string retuned from 59 to 57 is inverted as 57 to 59 on the same string.
    pInverse->m_nNewPitch = m_nOldPitch;
    pInverse->m_nOldPitch = m_nNewPitch;
    return pInverse;
}

bool COpClefTabStringPitch::Apply()
{
    if (!EnsureResolved())
        return false;
    CClefChunk* pClef = TargetClef(m_target);
    if (pClef == nullptr)
        return false;
    pClef->SetTabStringPitch(m_nString, m_nNewPitch);
    return true;
}

} // namespace qv
