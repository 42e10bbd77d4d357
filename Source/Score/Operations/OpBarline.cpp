/*
 * Writes barline parameters and endings through value atoms: a constructor records the old and the
 * new value, and Store writes whichever value it is handed. The barline itself is not read from
 * the path's objects; Store searches the two barlines of the resolved system for the id.
 */
#include "Score/Operations/OpBarline.h"

#include "Score/Barline.h"
#include "Score/Part.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

namespace qv {

namespace {

void Renumber(CBarlineChunk* pBarline)
{
    // A barline without a part is left alone, as it has no system manager to renumber.
    if (CPart* pPart = pBarline->GetPart())
        pPart->GetSystemManager()->RenumberSystems();
}

} // namespace

void SetPathFromBarline(CScoreAtomOperation* pAtom, CScoreTargetPath* pPath, CBarlineChunk* pBarline)
{
    CSystem* pSystem = pBarline->GetLeftSystem() != nullptr ? pBarline->GetLeftSystem() : pBarline->GetRightSystem();
    if (pSystem != nullptr)
        pAtom->SetPathFromSystem(pSystem, pPath, true);
    pPath->ids[TARGET_CHUNK] = pBarline->GetId();
}

CBarlineChunk* TargetBarline(const CScoreTargetPath& path)
{
    auto* pSystem = dynamic_cast<CSystem*>(path.objects[TARGET_SYSTEM]);
    if (pSystem == nullptr)
        return nullptr;
    // Seen from its left system the barline is the right one, and from its right system the left
    // one, so both are compared by id.
    for (CBarlineChunk* pBarline : {pSystem->GetLeftBarline(), pSystem->GetRightBarline()}) {
        if (pBarline != nullptr && pBarline->GetId() == path.ids[TARGET_CHUNK])
            return pBarline;
    }
    return nullptr;
}

// ------------------------------------------------------------ parameters

COpBarlineParam::COpBarlineParam(CBarlineChunk* pBarline, int nParam, int nValue)
{
    SetPathFromBarline(this, &m_target, pBarline);
    m_nIndex = nParam;
    m_newValue = nValue;
    // Read before the first Store, or the old value would already be the new one.
    m_oldValue = pBarline->GetParam(nParam);
}

bool COpBarlineParam::Store(int nValue)
{
    CBarlineChunk* pBarline = TargetBarline(m_target);
    if (pBarline == nullptr)
        return false;
    pBarline->SetParam(m_nIndex, nValue);
    return true;
}

// --------------------------------------------------------------- endings

COpBarlineAltRepeatEnd::COpBarlineAltRepeatEnd(CBarlineChunk* pBarline, bool bStops)
{
    SetPathFromBarline(this, &m_target, pBarline);
    // The value atom holds ints, so the flag travels as 1 or 0 and Store turns it back with != 0.
    m_newValue = bStops ? 1 : 0;
    m_oldValue = pBarline->GetEndingStops() ? 1 : 0;
}

bool COpBarlineAltRepeatEnd::Store(int nStops)
{
    CBarlineChunk* pBarline = TargetBarline(m_target);
    if (pBarline == nullptr)
        return false;
    pBarline->SetEndingStops(nStops != 0);
    Renumber(pBarline);
    return true;
}

COpBarlineAltRepeatNum::COpBarlineAltRepeatNum(CBarlineChunk* pBarline, int nNumbers)
{
    SetPathFromBarline(this, &m_target, pBarline);
    m_newValue = nNumbers;
    m_oldValue = pBarline->GetEndingNumbers();
}

bool COpBarlineAltRepeatNum::Store(int nNumbers)
{
    CBarlineChunk* pBarline = TargetBarline(m_target);
    if (pBarline == nullptr)
        return false;
    pBarline->SetEndingNumbers(nNumbers);
    Renumber(pBarline);
    return true;
}

} // namespace qv
