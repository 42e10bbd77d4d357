/*
 * Inserts, deletes, moves and hides jump symbols on barlines. The path resolves as far as the
 * barline, and the jump is then searched there by its id, so no atom depends on a jump pointer
 * that an undo or redo may have made stale. Insertion and deletion create each other as inverse
 * and pass on id and type.
 */
#include "Score/Operations/OpJump.h"

#include "Score/Barline.h"
#include "Score/Jump.h"
#include "Score/Operations/OpBarline.h"

namespace qv {

namespace {

// Names the jump by its owner's path plus its own id. A jump that has no owner barline gets just
// the child id, and the levels above stay as they were.
void SetJumpPath(CScoreAtomOperation* pAtom, CScoreTargetPath* pPath, CJumpChunk* pJump)
{
    if (CBarlineChunk* pBarline = pJump->GetOwnerBarline())
        SetPathFromBarline(pAtom, pPath, pBarline);
    pPath->ids[TARGET_CHILD] = pJump->GetId();
}

// Looks the jump up by id on every call, since a jump created again has the same id but another
// address. Null means that either the barline or the jump is not there.
CJumpChunk* TargetJump(const CScoreTargetPath& path)
{
    CBarlineChunk* pBarline = TargetBarline(path);
    return pBarline != nullptr ? pBarline->FindJumpById(path.ids[TARGET_CHILD]) : nullptr;
}

} // namespace

// --------------------------------------------------------- COpJumpSymbolIns

COpJumpSymbolIns::COpJumpSymbolIns(CBarlineChunk* pBarline, DWORD nId, int nType)
    : m_nType(nType)
{
    SetPathFromBarline(this, &m_target, pBarline);
    m_target.ids[TARGET_CHILD] = nId;
}

COperation* COpJumpSymbolIns::CreateInverse()
{
    auto* pInverse = new COpJumpSymbolDel();
    CopyTargetTo(pInverse);
    // The type is all that is needed besides the id to create the jump again; place and hidden
    // flag are not part of this pair of atoms.
    pInverse->m_nType = m_nType;
    return pInverse;
}

bool COpJumpSymbolIns::Apply()
{
    if (!EnsureResolved())
        return false;
    CBarlineChunk* pBarline = TargetBarline(m_target);
    return pBarline != nullptr && ApplyTo(pBarline, m_target.ids[TARGET_CHILD], m_nType);
}

bool COpJumpSymbolIns::ApplyTo(CBarlineChunk* pBarline, DWORD nId, int nType)
{
    // Ids must stay unique on a barline, because TargetJump finds a jump by nothing else. A second
    // insertion of the same id fails before anything is created.
    if (pBarline->FindJumpById(nId) != nullptr)
        return false;
    auto* pJump = new CJumpChunk(nId, nType);
    pJump->AttachToBarline(pBarline);
    return true;
}

// --------------------------------------------------------- COpJumpSymbolDel

COpJumpSymbolDel::COpJumpSymbolDel(CJumpChunk* pJump)
    : m_nType(pJump->GetType())
{
    SetJumpPath(this, &m_target, pJump);
}

COperation* COpJumpSymbolDel::CreateInverse()
{
    auto* pInverse = new COpJumpSymbolIns();
    CopyTargetTo(pInverse);
    pInverse->m_nType = m_nType;
    return pInverse;
}

bool COpJumpSymbolDel::Apply()
{
    if (!EnsureResolved())
        return false;
    CJumpChunk* pJump = TargetJump(m_target);
    if (pJump == nullptr)
        return false;
    pJump->Detach(true);
    return true;
}

// --------------------------------------------------------- COpJumpSymbolPos

COpJumpSymbolPos::COpJumpSymbolPos(CJumpChunk* pJump, int nYPosition, int nXOffset)
{
    // Both pairs are filled as height, then offset, in the order of JumpPlace's members.
    // Exchanging them would still compile, as both are int.
    m_newValue = {nYPosition, nXOffset};
    m_oldValue = {pJump->GetYPosition(), pJump->GetXOffset()};
    SetJumpPath(this, &m_target, pJump);
    m_nMergeKey = MERGE_KEY_JUMP_POSITION;
}

// Writes one place into the jump. Unlike the Apply methods here it does not resolve the path
// itself, so the path must be resolved when it is called.
bool COpJumpSymbolPos::Store(const JumpPlace& place)
{
    CJumpChunk* pJump = TargetJump(m_target);
    if (pJump == nullptr)
        return false;
    pJump->SetPlace(place.y, place.x);
    return true;
}

// -------------------------------------------------------- COpHideJumpSymbol

COpHideJumpSymbol::COpHideJumpSymbol(CJumpChunk* pJump, bool bHidden)
    : m_bNewHidden(bHidden)
    , m_bOldHidden(pJump->IsHidden())
{
    SetJumpPath(this, &m_target, pJump);
}

COperation* COpHideJumpSymbol::CreateInverse()
{
    auto* pInverse = new COpHideJumpSymbol();
    CopyTargetTo(pInverse);
    pInverse->m_bNewHidden = m_bOldHidden;
    pInverse->m_bOldHidden = m_bNewHidden;
    return pInverse;
}

bool COpHideJumpSymbol::Apply()
{
    if (!EnsureResolved())
        return false;
    CJumpChunk* pJump = TargetJump(m_target);
    if (pJump == nullptr)
        return false;
    pJump->SetHidden(m_bNewHidden);
    return true;
}

} // namespace qv
