/*
 * Carries out and reverses changes to whole measures and to single measure settings. An atom names
 * its object by a path of ids; Apply resolves that path, casts the object at the level it needs
 * and returns false when either step fails. Creation and deletion are each other's inverse, while
 * the setting atoms invert into their own kind with old and new values swapped. Their constructors
 * read the old value from the live measure, so such an atom must be built before the change is
 * made.
 */
#include "Score/Operations/OpMeasure.h"

#include "Score/Measure.h"
#include "Score/Staff.h"
#include "Score/System.h"

namespace qv {

COpMeasureCreate::COpMeasureCreate(CStaff* pStaff, CSystem* pSystem, DWORD nMeasureId)
    : m_nMeasureId(nMeasureId)
{
    // The path gets only the staff and the system, because the measure does not exist yet; its id
    // waits in m_nMeasureId.
    SetPathFromStaff(pStaff, &m_target);
    SetPathFromSystem(pSystem, &m_target, true);
}

COperation* COpMeasureCreate::CreateInverse()
{
    auto* pInverse = new COpMeasureDel();
    CopyTargetTo(pInverse);
    // The deletion has no id field and finds its measure through the path. Creating measure 57
    // thus gives an inverse whose measure level holds 57.
    pInverse->m_target.ids[TARGET_MEASURE] = m_nMeasureId;
    return pInverse;
}

bool COpMeasureCreate::Apply()
{
    if (!EnsureResolved())
        return false;
    auto* pStaff = dynamic_cast<CStaff*>(m_target.objects[TARGET_STAFF]);
    auto* pSystem = dynamic_cast<CSystem*>(m_target.objects[TARGET_SYSTEM]);
    return pStaff != nullptr && pSystem != nullptr && ApplyTo(pStaff, pSystem, m_nMeasureId);
}

bool COpMeasureCreate::ApplyTo(CStaff* pStaff, CSystem* pSystem, DWORD nMeasureId)
{
    // A cell that is taken stays as it is.
    if (pSystem->GetMeasure(pStaff->GetIndex()) != nullptr)
        return false;
    auto* pMeasure = new CMeasure(nMeasureId);
    // Attaching comes before the two staff updates, so that they run with the new measure in
    // place.
    pMeasure->AttachToStaff(pSystem, pStaff);
    // The new measure starts in the clef the one before it ends in and
    // under the key signature in force (undo of a deleted column or measure
    // gives its notes their clef and key back before them).
    pStaff->UpdateClefContexts();
    pStaff->RelinkKeySignatures();
    return true;
}

COpMeasureDel::COpMeasureDel(CMeasure* pMeasure)
{
    SetPathFromMeasure(pMeasure, &m_target);
}

COperation* COpMeasureDel::CreateInverse()
{
    auto* pInverse = new COpMeasureCreate();
    CopyTargetTo(pInverse);
    pInverse->m_nMeasureId = m_target.ids[TARGET_MEASURE];
    // When the inverse runs, the measure is gone, so the path must stop at staff and system. For
    // measure 57, m_nMeasureId becomes 57 and this level 0.
    pInverse->m_target.ids[TARGET_MEASURE] = 0;
    return pInverse;
}

bool COpMeasureDel::Apply()
{
    if (!EnsureResolved())
        return false;
    auto* pMeasure = dynamic_cast<CMeasure*>(m_target.objects[TARGET_MEASURE]);
    return pMeasure != nullptr && ApplyTo(pMeasure);
}

bool COpMeasureDel::ApplyTo(CMeasure* pMeasure)
{
    // The measure's destructor empties its cells in the system and the staff;
    // the measure after it then starts in the clef the one before ends in.
    CStaff* pStaff = pMeasure->GetStaff();
    // The staff was fetched first because pMeasure dangles from here on.
    delete pMeasure;
    if (pStaff != nullptr)
        pStaff->UpdateClefContexts();
    return true;
}

// The old state is the negated visible flag. Hiding a visible measure records old false and new
// true; the inverse carries false and so ends in SetVisible(true).
COpHideMeasure::COpHideMeasure(CMeasure* pMeasure, bool bHidden)
    : m_bOldHidden(!pMeasure->IsVisible())
    , m_bNewHidden(bHidden)
{
    SetPathFromMeasure(pMeasure, &m_target);
}

COperation* COpHideMeasure::CreateInverse()
{
    auto* pInverse = new COpHideMeasure();
    CopyTargetTo(pInverse);
    pInverse->m_bOldHidden = m_bNewHidden;
    pInverse->m_bNewHidden = m_bOldHidden;
    return pInverse;
}

bool COpHideMeasure::Apply()
{
    if (!EnsureResolved())
        return false;
    auto* pMeasure = dynamic_cast<CMeasure*>(m_target.objects[TARGET_MEASURE]);
    return pMeasure != nullptr && ApplyTo(pMeasure, m_bNewHidden);
}

bool COpHideMeasure::ApplyTo(CMeasure* pMeasure, bool bHidden)
{
    pMeasure->SetVisible(!bHidden);
    return true;
}

// The old value is read with the argument nParam, since m_nParam is declared last and is not yet
// initialised at that point.
COpMeasureParam::COpMeasureParam(CMeasure* pMeasure, int nParam, int nValue)
    : m_nNewValue(nValue)
    , m_nOldValue(pMeasure->GetParam(nParam))
    , m_nParam(nParam)
{
    SetPathFromMeasure(pMeasure, &m_target);
}

COperation* COpMeasureParam::CreateInverse()
{
    auto* pInverse = new COpMeasureParam();
    CopyTargetTo(pInverse);
    // The index must go along, or the inverse would write to parameter 0. Changing parameter 3
    // from 10 to 14 inverts to writing 10 into parameter 3.
    pInverse->m_nParam = m_nParam;
    pInverse->m_nNewValue = m_nOldValue;
    pInverse->m_nOldValue = m_nNewValue;
    return pInverse;
}

bool COpMeasureParam::Apply()
{
    if (!EnsureResolved())
        return false;
    auto* pMeasure = dynamic_cast<CMeasure*>(m_target.objects[TARGET_MEASURE]);
    return pMeasure != nullptr && ApplyTo(pMeasure, m_nParam, m_nNewValue);
}

bool COpMeasureParam::ApplyTo(CMeasure* pMeasure, int nParam, int nValue)
{
    pMeasure->SetParam(nParam, nValue);
    return true;
}

COpMeasureMakeRepeatLast::COpMeasureMakeRepeatLast(CMeasure* pMeasure, bool bRepeat)
    : m_bNew(bRepeat)
    , m_bOld(pMeasure->GetRepeatLast())
{
    // The old flag is already stored here, so undo restores the earlier state even when bRepeat
    // equals it.
    SetPathFromMeasure(pMeasure, &m_target);
}

COperation* COpMeasureMakeRepeatLast::CreateInverse()
{
    auto* pInverse = new COpMeasureMakeRepeatLast();
    CopyTargetTo(pInverse);
    pInverse->m_bNew = m_bOld;
    pInverse->m_bOld = m_bNew;
    return pInverse;
}

bool COpMeasureMakeRepeatLast::Apply()
{
    if (!EnsureResolved())
        return false;
    auto* pMeasure = dynamic_cast<CMeasure*>(m_target.objects[TARGET_MEASURE]);
    if (pMeasure == nullptr)
        return false;
    pMeasure->SetRepeatFlag(m_bNew);
    return true;
}

// Both records are kept whole, so undo puts back page and rectangle together.
COpMeasureRecogRect::COpMeasureRecogRect(CMeasure* pMeasure, const MeasureRecogRecord& record)
    : m_old(pMeasure->GetRecogRecord())
    , m_new(record)
{
    SetPathFromMeasure(pMeasure, &m_target);
}

COperation* COpMeasureRecogRect::CreateInverse()
{
    auto* pInverse = new COpMeasureRecogRect();
    CopyTargetTo(pInverse);
    pInverse->m_new = m_old;
    pInverse->m_old = m_new;
    return pInverse;
}

bool COpMeasureRecogRect::Apply()
{
    if (!EnsureResolved())
        return false;
    auto* pMeasure = dynamic_cast<CMeasure*>(m_target.objects[TARGET_MEASURE]);
    if (pMeasure == nullptr)
        return false;
    // The page goes first, then left, top, right and bottom. A page of -1, meaning none, is passed
    // on like any other.
    pMeasure->SetRecogRect(m_new.page, m_new.rect[0], m_new.rect[1], m_new.rect[2], m_new.rect[3]);
    return true;
}

} // namespace qv
