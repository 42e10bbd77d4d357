/*
 * Inserts and deletes parts, staves and systems, swaps measures, and changes settings of these
 * objects. The inserting and deleting atoms come in pairs that keep the ids of what they create,
 * so that undo and redo bring objects back under the same ids and other atoms can find them again.
 * The whole-part atoms go by index in the score and use the path only to store ids, while the
 * others resolve the path down to a part, staff or system. The value atoms take the old value when
 * they are built and write through Store, which relies on the path having been resolved first.
 */
#include "Score/Operations/OpStructure.h"

#include "Base/Logging.h"
#include "Score/Barline.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

namespace qv {

namespace {

// Like the two helpers below, gives null when its level of the path is empty or holds an object of
// another class.
CPart* TargetPart(const CScoreTargetPath& path)
{
    return dynamic_cast<CPart*>(path.objects[TARGET_PART]);
}

CStaff* OpStructureTargetStaff(const CScoreTargetPath& path)
{
    return dynamic_cast<CStaff*>(path.objects[TARGET_STAFF]);
}

CSystem* TargetSystem(const CScoreTargetPath& path)
{
    return dynamic_cast<CSystem*>(path.objects[TARGET_SYSTEM]);
}

// The six ids of a whole-part atom, kept in the path as plain storage.
void StorePartIds(CScoreTargetPath* pPath, DWORD nPartId, DWORD nStaffId, DWORD nSystemId, DWORD nMeasureId,
                  DWORD nLeftBarlineId, DWORD nRightBarlineId)
{
    // The system goes before the staff here, though the parameters name the staff first. Readers
    // therefore pass the ids on as 0, 2, 1, 3, 4, 5; changing the order here means changing it in
    // both atoms.
    pPath->ids[0] = nPartId;
    pPath->ids[1] = nSystemId;
    pPath->ids[2] = nStaffId;
    pPath->ids[3] = nMeasureId;
    pPath->ids[4] = nLeftBarlineId;
    pPath->ids[5] = nRightBarlineId;
}

} // namespace

// ------------------------------------------------------------- COpPartIns

COpPartIns::COpPartIns(int nIndex, DWORD nPartId, DWORD nStaffId, DWORD nSystemId, DWORD nMeasureId,
                       DWORD nLeftBarlineId, DWORD nRightBarlineId)
    : m_nIndex(nIndex)
{
    StorePartIds(&m_target, nPartId, nStaffId, nSystemId, nMeasureId, nLeftBarlineId, nRightBarlineId);
}

// Hands the deletion the same index and all six ids, so that its own inverse can build the part
// again with the same staff, system, measure and barlines.
COperation* COpPartIns::CreateInverse()
{
    const DWORD* ids = m_target.ids;
    auto* pInverse = new COpPartDel(m_nIndex, ids[0], ids[2], ids[1], ids[3], ids[4], ids[5]);
    // The path is not copied, so the score has to be handed over separately; without it the
    // inverse's Apply would refuse.
    pInverse->SetScore(m_pScore);
    return pInverse;
}

// An index equal to the part count appends: with 3 parts, 0 to 3 are accepted and 4 is refused. A
// part that already has the id is refused too, as two parts under one id could not be told apart.
bool COpPartIns::Apply()
{
    // The index is checked against the score as it is now: an atom of the
    // step that was skipped can leave it out of range.
    if (m_pScore == nullptr || m_nIndex < 0 || m_nIndex > m_pScore->GetPartCount()
        || m_pScore->FindPartById(m_target.ids[0]) != nullptr) {
        LOG(ERROR) << "Part insertion at " << m_nIndex << " does not fit the score; nothing changed";
        return false;
    }
    const DWORD* ids = m_target.ids;
    return m_pScore->InsertNewPart(m_nIndex, ids[0], ids[2], ids[1], ids[3], ids[4], ids[5]) != nullptr;
}

// The path holds six stored ids here, not the levels of a target, so it is not offered for
// comparison.
bool COpPartIns::IsSameTarget(const CAtomOperation*) const
{
    return false;
}

// ------------------------------------------------------------- COpPartDel

COpPartDel::COpPartDel(int nIndex, DWORD nPartId, DWORD nStaffId, DWORD nSystemId, DWORD nMeasureId,
                       DWORD nLeftBarlineId, DWORD nRightBarlineId)
    : m_nIndex(nIndex)
{
    StorePartIds(&m_target, nPartId, nStaffId, nSystemId, nMeasureId, nLeftBarlineId, nRightBarlineId);
}

COperation* COpPartDel::CreateInverse()
{
    const DWORD* ids = m_target.ids;
    auto* pInverse = new COpPartIns(m_nIndex, ids[0], ids[2], ids[1], ids[3], ids[4], ids[5]);
    pInverse->SetScore(m_pScore);
    return pInverse;
}

// Index and id have to agree. If the atom was built for the part at index 2 and another part
// stands there now, the ids differ and that part is left alone.
bool COpPartDel::Apply()
{
    // Only the part it was built for: an index that is out of range, or
    // names another part, changes nothing.
    const CPart* pPart = m_pScore != nullptr ? m_pScore->GetPart(m_nIndex) : nullptr;
    if (pPart == nullptr || pPart->GetId() != m_target.ids[0]) {
        LOG(ERROR) << "Part deletion at " << m_nIndex << " does not fit the score; nothing changed";
        return false;
    }
    m_pScore->RemovePart(m_nIndex);
    return true;
}

bool COpPartDel::IsSameTarget(const CAtomOperation*) const
{
    return false;
}

// ------------------------------------------------------ part value atoms

COpPartName::COpPartName(CPart* pPart, const CString& strName)
{
    SetPathFromPart(pPart, &m_target);
    m_newValue = strName;
    // Read before anything is changed: this is the value that undo puts back, so the atom has to
    // be built ahead of the new name.
    m_oldValue = pPart->GetName();
}

bool COpPartName::Store(const CString& strName)
{
    // The target is used directly, so the path must be resolved and name a part before Store is
    // called; the other Store methods here rely on the same for their part, staff or system.
    TargetPart(m_target)->SetName(strName);
    return true;
}

COpPartPageTemplates::COpPartPageTemplates(CPart* pPart, const CPageTemplates& templates)
{
    SetPathFromPart(pPart, &m_target);
    // Old and new templates are both held as whole sets, so undo does not depend on which of them
    // changed.
    m_newValue = templates;
    m_oldValue = pPart->GetPageTemplates();
}

bool COpPartPageTemplates::Store(const CPageTemplates& templates)
{
    TargetPart(m_target)->SetPageTemplates(templates);
    return true;
}

COpPartParam::COpPartParam(CPart* pPart, int nParam, int nValue)
{
    SetPathFromPart(pPart, &m_target);
    // The path names only the part; which parameter is meant is kept in m_nIndex, where Store
    // reads it.
    m_nIndex = nParam;
    m_newValue = nValue;
    m_oldValue = pPart->GetParam(nParam);
}

bool COpPartParam::Store(int nValue)
{
    TargetPart(m_target)->SetParam(m_nIndex, nValue);
    return true;
}

// ------------------------------------------------------------ COpStaffIns

COpStaffIns::COpStaffIns(CPart* pPart, int nIndex, DWORD nStaffId, int nKind)
    : m_nStaffId(nStaffId)
    , m_nIndex(nIndex)
    , m_nKind(nKind)
{
    // The path ends at the part, since the staff is not there to be resolved yet; its id is kept
    // apart in m_nStaffId.
    SetPathFromPart(pPart, &m_target);
}

COperation* COpStaffIns::CreateInverse()
{
    auto* pInverse = new COpStaffDel();
    CopyTargetTo(pInverse);
    // The deletion finds its staff through the path, so the id moves there. If the atom was built
    // with id 0, the real one is known only after Apply.
    pInverse->m_target.ids[TARGET_STAFF] = m_nStaffId;
    pInverse->m_nIndex = m_nIndex;
    pInverse->m_nKind = m_nKind;
    return pInverse;
}

bool COpStaffIns::Apply()
{
    if (!EnsureResolved())
        return false;
    CPart* pPart = TargetPart(m_target);
    // An index equal to the staff count appends: with 2 staves, 2 is accepted and 3 is not. Id 0
    // means that none was chosen, so there is no duplicate to look for.
    if (pPart == nullptr || m_nIndex < 0 || m_nIndex > pPart->GetSystemManager()->GetStaffCount()
        || (m_nStaffId != 0 && pPart->FindStaffById(m_nStaffId) != nullptr))
        return false;
    CStaff* pStaff = pPart->InsertStaff(m_nIndex, m_nStaffId, m_nKind);
    // Keeps the id the staff really got, so that the inverse names this staff and applying the
    // atom again creates it under the same id.
    m_nStaffId = pStaff->GetId();
    return true;
}

// ------------------------------------------------------------ COpStaffDel

COpStaffDel::COpStaffDel(CStaff* pStaff)
    : m_nIndex(pStaff->GetIndex())
    , m_nKind(pStaff->GetOssiaKind())
{
    // Index and kind are recorded beside the path because the staff cannot be asked for them once
    // it is removed.
    SetPathFromStaff(pStaff, &m_target);
}

COperation* COpStaffDel::CreateInverse()
{
    auto* pInverse = new COpStaffIns();
    CopyTargetTo(pInverse);
    pInverse->m_nStaffId = m_target.ids[TARGET_STAFF];
    // The staff is gone when the insertion runs, so the copied path is cut back to the part; the
    // id lives on in m_nStaffId.
    pInverse->m_target.ids[TARGET_STAFF] = 0;
    pInverse->m_nIndex = m_nIndex;
    pInverse->m_nKind = m_nKind;
    return pInverse;
}

bool COpStaffDel::Apply()
{
    if (!EnsureResolved())
        return false;
    CPart* pPart = TargetPart(m_target);
    CStaff* pStaff = OpStructureTargetStaff(m_target);
    if (pPart == nullptr || pStaff == nullptr)
        return false;
    // Goes by the staff found through its id, not by m_nIndex, which serves only to put the staff
    // back.
    pPart->GetSystemManager()->RemoveStaff(pStaff);
    return true;
}

// ------------------------------------------------------ staff value atoms

COpStaffBracketing::COpStaffBracketing(CStaff* pStaff, int nFlags)
{
    SetPathFromStaff(pStaff, &m_target);
    m_newValue = nFlags;
    m_oldValue = pStaff->GetFlags();
}

bool COpStaffBracketing::Store(int nFlags)
{
    CStaff* pStaff = OpStructureTargetStaff(m_target);
    // Compared before the flags are written, as afterwards the two would be equal and the pedals
    // would not be updated.
    const bool bChanged = pStaff->GetFlags() != nFlags;
    pStaff->SetFlags(nFlags);
    // Pedals keep copies in the other staves of their group, also when an
    // undo regroups the staves.
    if (bChanged && pStaff->GetSystemManager() != nullptr)
        pStaff->GetSystemManager()->UpdatePedals();
    return true;
}

COpStaffDrumSet::COpStaffDrumSet(CStaff* pStaff, const CDrumSetMap& map)
{
    SetPathFromStaff(pStaff, &m_target);
    // The whole map is kept on both sides, so one Store call replaces or restores it in full.
    m_newValue = map;
    m_oldValue = pStaff->GetDrumSetMap();
}

bool COpStaffDrumSet::Store(const CDrumSetMap& map)
{
    OpStructureTargetStaff(m_target)->SetDrumSetMap(map);
    return true;
}

COpStaffNameAbbr::COpStaffNameAbbr(CStaff* pStaff, const CString& strName, const CString& strAbbreviation)
{
    SetPathFromStaff(pStaff, &m_target);
    // Name and abbreviation form one value, so undo restores both together even if only one of
    // them was changed.
    m_newValue = CStaffNames{strName, strAbbreviation};
    m_oldValue = CStaffNames{pStaff->GetOwnName(), pStaff->GetOwnAbbreviation()};
}

bool COpStaffNameAbbr::Store(const CStaffNames& names)
{
    OpStructureTargetStaff(m_target)->SetNames(names.name, names.abbreviation);
    return true;
}

COpStaffTemplate::COpStaffTemplate(CStaff* pStaff, int nTemplate)
{
    SetPathFromStaff(pStaff, &m_target);
    m_newValue = nTemplate;
    m_oldValue = pStaff->GetTemplate();
}

bool COpStaffTemplate::Store(int nTemplate)
{
    OpStructureTargetStaff(m_target)->SetTemplate(nTemplate);
    return true;
}

COpStaffVoiceInstr::COpStaffVoiceInstr(CStaff* pStaff, int nVoice, int nProgram)
{
    SetPathFromStaff(pStaff, &m_target);
    // The voice is kept in m_nIndex, as the path goes no deeper than the staff.
    m_nIndex = nVoice;
    m_newValue = nProgram;
    m_oldValue = pStaff->GetVoiceProgramByte(nVoice);
}

bool COpStaffVoiceInstr::Store(int nProgram)
{
    // Voices run from 0 to CStaff::kVoices - 1; for another one the staff stays as it is and the
    // atom reports failure.
    if (m_nIndex < 0 || m_nIndex >= CStaff::kVoices)
        return false;
    OpStructureTargetStaff(m_target)->SetVoiceProgram(m_nIndex, nProgram);
    return true;
}

// -------------------------------------------------------- COpSwapMeasures

COpSwapMeasures::COpSwapMeasures(CStaff* pStaff1, CSystem* pSystem1, CStaff* pStaff2, CSystem* pSystem2)
{
    // Each path gets both a staff and a system, because a measure is found where the two cross.
    SetPathFromStaff(pStaff1, &m_target);
    SetPathFromSystem(pSystem1, &m_target, true);
    SetPathFromStaff(pStaff2, &m_second);
    SetPathFromSystem(pSystem2, &m_second, true);
}

// Swapping the same two measures again restores them, so the inverse is an atom of the same class
// with the same two places.
COperation* COpSwapMeasures::CreateInverse()
{
    auto* pInverse = new COpSwapMeasures();
    CopyTargetTo(pInverse);
    // Only the ids are copied; the inverse looks up the objects of the second path itself when it
    // is applied.
    std::copy(std::begin(m_second.ids), std::end(m_second.ids), std::begin(pInverse->m_second.ids));
    pInverse->m_second.ids[TARGET_PART] = m_target.ids[TARGET_PART];
    return pInverse;
}

void COpSwapMeasures::ResetTarget()
{
    // The second path needs no reset of its own, since Apply resolves it again from its ids on
    // each run.
    CScoreAtomOperation::ResetTarget();
}

bool COpSwapMeasures::Apply()
{
    if (!EnsureResolved() || !ResolveTarget(m_pScore, &m_second))
        return false;
    CPart* pPart = TargetPart(m_target);
    CStaff* pStaff1 = OpStructureTargetStaff(m_target);
    CStaff* pStaff2 = OpStructureTargetStaff(m_second);
    CSystem* pSystem1 = TargetSystem(m_target);
    CSystem* pSystem2 = TargetSystem(m_second);
    // Both measures have to lie in the same part, as one system manager carries out the swap.
    if (pPart == nullptr || pStaff1 == nullptr || pStaff2 == nullptr || pSystem1 == nullptr || pSystem2 == nullptr
        || TargetPart(m_second) != pPart)
        return false;
    CSystemManager* pManager = pPart->GetSystemManager();
    // The systems' indexes are worked out at this moment: the ids stay valid when systems are
    // inserted or removed before them, while a stored index would then point to another system.
    pManager->SwapMeasures(pStaff1, pManager->IndexOfSystem(pSystem1), pStaff2, pManager->IndexOfSystem(pSystem2));
    return true;
}

// ----------------------------------------------------------- COpSystemIns

COpSystemIns::COpSystemIns(CPart* pPart, DWORD nSystemId, DWORD nBarlineId, int nIndex, bool bBarlineLeft)
    : m_nSystemId(nSystemId)
    , m_nBarlineId(nBarlineId)
    , m_nIndex(nIndex)
    , m_bBarlineLeft(bBarlineLeft)
{
    // The path ends at the part, and the ids of the system and barline to be created are kept in
    // members.
    SetPathFromPart(pPart, &m_target);
}

COperation* COpSystemIns::CreateInverse()
{
    auto* pInverse = new COpSystemDel();
    CopyTargetTo(pInverse);
    // Here the system exists, so its id goes into the path for the deletion to resolve.
    pInverse->m_target.ids[TARGET_SYSTEM] = m_nSystemId;
    pInverse->m_nBarlineId = m_nBarlineId;
    pInverse->m_nIndex = m_nIndex;
    // The side goes over unchanged, so that the deletion takes away the barline on the side where
    // the insertion made it.
    pInverse->m_bBarlineLeft = m_bBarlineLeft;
    return pInverse;
}

bool COpSystemIns::Apply()
{
    if (!EnsureResolved())
        return false;
    CPart* pPart = TargetPart(m_target);
    // An id already in use in the part is refused, which keeps a second run of the same insertion
    // from making a duplicate.
    if (pPart == nullptr || pPart->FindSystemById(m_nSystemId) != nullptr)
        return false;
    pPart->GetSystemManager()->CreateSystem(m_nSystemId, m_nBarlineId, m_nIndex, m_bBarlineLeft);
    return true;
}

// ----------------------------------------------------------- COpSystemDel

COpSystemDel::COpSystemDel(CSystem* pSystem, bool bBarlineLeft)
    : m_nIndex(pSystem->GetIndex())
    , m_bBarlineLeft(bBarlineLeft)
{
    // One barline goes with the system, the left or the right one as chosen. Its id is saved for
    // undo to create it again under the same id; 0 stands for no barline on that side.
    const CBarlineChunk* pBarline = bBarlineLeft ? pSystem->GetLeftBarline() : pSystem->GetRightBarline();
    m_nBarlineId = pBarline != nullptr ? pBarline->GetId() : 0;
    SetPathFromSystem(pSystem, &m_target, true);
}

COperation* COpSystemDel::CreateInverse()
{
    auto* pInverse = new COpSystemIns();
    CopyTargetTo(pInverse);
    pInverse->m_nSystemId = m_target.ids[TARGET_SYSTEM];
    // The system no longer exists at this point, so the path must stop at the part for the
    // insertion to resolve it.
    pInverse->m_target.ids[TARGET_SYSTEM] = 0;
    pInverse->m_nBarlineId = m_nBarlineId;
    pInverse->m_nIndex = m_nIndex;
    pInverse->m_bBarlineLeft = m_bBarlineLeft;
    return pInverse;
}

bool COpSystemDel::Apply()
{
    if (!EnsureResolved())
        return false;
    CSystem* pSystem = TargetSystem(m_target);
    if (pSystem == nullptr)
        return false;
    // Uses the same side as the constructor, so the barline removed is the one whose id was saved.
    pSystem->Delete(m_bBarlineLeft);
    return true;
}

// ----------------------------------------------------- system value atoms

COpSystemFavSysParam::COpSystemFavSysParam(CSystem* pSystem, int nParam, int nValue)
{
    SetPathFromSystem(pSystem, &m_target, true);
    // The parameter number is kept beside the path; the old value below is read for this same
    // parameter.
    m_nIndex = nParam;
    m_newValue = nValue;
    m_oldValue = pSystem->GetLayoutParam(nParam);
}

bool COpSystemFavSysParam::Store(int nValue)
{
    TargetSystem(m_target)->SetLayoutParam(m_nIndex, nValue);
    return true;
}

COpSystemResize::COpSystemResize(CSystem* pSystem, int nWidth)
{
    SetPathFromSystem(pSystem, &m_target, true);
    // Among the system value atoms here only the width sets a merge key, so that successive
    // resizes can be joined into one.
    m_nMergeKey = MERGE_KEY_SYSTEM_RESIZE;
    m_newValue = nWidth;
    m_oldValue = pSystem->GetWidth();
}

bool COpSystemResize::Store(int nWidth)
{
    TargetSystem(m_target)->SetWidth(nWidth);
    return true;
}

COpSystemSetMultiRest::COpSystemSetMultiRest(CSystem* pSystem, int nCount)
{
    SetPathFromSystem(pSystem, &m_target, true);
    m_newValue = nCount;
    // Taken from the system before the change; an atom built after the new count was set would
    // undo to that same count.
    m_oldValue = pSystem->GetMultiRest();
}

bool COpSystemSetMultiRest::Store(int nCount)
{
    TargetSystem(m_target)->SetMultiRest(nCount);
    return true;
}

} // namespace qv
