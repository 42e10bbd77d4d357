#include "Score/Operations/OpJump.h"

#include "Score/Barline.h"
#include "Score/Jump.h"
#include "Score/Operations/OpBarline.h"

namespace qv {

namespace {

void SetJumpPath(CScoreAtomOperation* pAtom, CScoreTargetPath* pPath, CJumpChunk* pJump)
{
    if (CBarlineChunk* pBarline = pJump->GetOwnerBarline())
        SetPathFromBarline(pAtom, pPath, pBarline);
    pPath->ids[TARGET_CHILD] = pJump->GetId();
}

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
    : m_nNewY(nYPosition)
    , m_nNewX(nXOffset)
    , m_nOldY(pJump->GetYPosition())
    , m_nOldX(pJump->GetXOffset())
{
    SetJumpPath(this, &m_target, pJump);
    m_nMergeKey = MERGE_KEY_JUMP_POSITION;
}

COperation* COpJumpSymbolPos::CreateInverse()
{
    auto* pInverse = new COpJumpSymbolPos();
    CopyTargetTo(pInverse);
    pInverse->m_nMergeKey = m_nMergeKey;
    pInverse->m_nNewY = m_nOldY;
    pInverse->m_nNewX = m_nOldX;
    pInverse->m_nOldY = m_nNewY;
    pInverse->m_nOldX = m_nNewX;
    return pInverse;
}

bool COpJumpSymbolPos::Apply()
{
    if (!EnsureResolved())
        return false;
    CJumpChunk* pJump = TargetJump(m_target);
    if (pJump == nullptr)
        return false;
    pJump->SetPlace(m_nNewY, m_nNewX);
    return true;
}

bool COpJumpSymbolPos::CanMerge(CAtomOperation* pLater)
{
    const auto* pMove = dynamic_cast<const COpJumpSymbolPos*>(pLater);
    return pMove != nullptr && IsSameTarget(pMove) && pMove->m_nOldY == m_nNewY && pMove->m_nOldX == m_nNewX;
}

bool COpJumpSymbolPos::Merge(CAtomOperation* pLater)
{
    auto* pMove = dynamic_cast<COpJumpSymbolPos*>(pLater);
    if (pMove == nullptr)
        return false;
    m_nNewY = pMove->m_nNewY;
    m_nNewX = pMove->m_nNewX;
    delete pMove;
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
