/*
 * Changes settings of the score as a whole, each atom reading the old value when it is made and
 * writing the new one when it applies. An inverse comes from an ordinary constructor, with the old
 * value passed as the new one. The atoms hold the score by pointer and do not look it up again, so
 * it must outlive them.
 */
#include "Score/Operations/OpScore.h"

#include "Score/Part.h"
#include "Score/Score.h"

namespace qv {

COpScoreDefaultTempo::COpScoreDefaultTempo(CScore* pScore, int nUnit, int nDots, int nRate)
    : m_nNewUnit(nUnit)
    , m_nNewDots(nDots)
    , m_nNewRate(nRate)
    , m_pTargetScore(pScore)
{
    m_pTargetScore->GetDefaultTempo(&m_nOldUnit, &m_nOldDots, &m_nOldRate);
}

COperation* COpScoreDefaultTempo::CreateInverse()
{
    return new COpScoreDefaultTempo(m_pTargetScore, m_nOldUnit, m_nOldDots, m_nOldRate);
}

bool COpScoreDefaultTempo::Apply()
{
    m_pTargetScore->SetDefaultTempo(m_nNewUnit, m_nNewDots, m_nNewRate);
    return true;
}

COpScoreParam::COpScoreParam(CScore* pScore, int nParam, int nValue)
    : m_nParam(nParam)
    , m_nOldValue(pScore->GetParam(nParam))
    , m_nNewValue(nValue)
    , m_pTargetScore(pScore)
{
}

COperation* COpScoreParam::CreateInverse()
{
    // The inverse reads its own old value from the score, so make it after Apply. If a parameter
    // went from 2 to 3, the inverse writes 2 and has noted 3 for redo; made before Apply, it would
    // have noted 2.
    return new COpScoreParam(m_pTargetScore, m_nParam, m_nOldValue);
}

bool COpScoreParam::Apply()
{
    m_pTargetScore->SetParam(m_nParam, m_nNewValue);
    return true;
}

COpScoreTextStylesChange::COpScoreTextStylesChange(CScore* pScore, const CETextStyleMgr& newStyles)
    : m_oldStyles(pScore->GetTextStyles())
    , m_newStyles(newStyles)
    , m_pTargetScore(pScore)
{
}

COperation* COpScoreTextStylesChange::CreateInverse()
{
    return new COpScoreTextStylesChange(m_pTargetScore, m_oldStyles);
}

bool COpScoreTextStylesChange::Apply()
{
    m_pTargetScore->GetTextStyles() = m_newStyles;
    return true;
}

COpScoreVoicesChange::COpScoreVoicesChange(CScore* pScore, const CInstrumentTemplateSet& newSet)
    : m_oldSet(pScore->GetInstrumentTemplates())
    , m_newSet(newSet)
    , m_pTargetScore(pScore)
{
}

COperation* COpScoreVoicesChange::CreateInverse()
{
    return new COpScoreVoicesChange(m_pTargetScore, m_oldSet);
}

bool COpScoreVoicesChange::Apply()
{
    m_pTargetScore->SetInstrumentTemplates(m_newSet);
    return true;
}

COpScoreDrumTrack::COpScoreDrumTrack(CScore* pScore, const CDrumPatternList& newTrack, CPart* pDrumPart)
    : COpScoreDrumTrack(pScore, newTrack, pDrumPart != nullptr ? pDrumPart->GetId() : kNoPart)
{
}

COpScoreDrumTrack::COpScoreDrumTrack(CScore* pScore, const CDrumPatternList& newTrack, DWORD nNewPartId)
    : m_oldTrack(pScore->GetDrumPatternList())
    , m_newTrack(newTrack)
    , m_nNewPartId(nNewPartId)
    , m_pTargetScore(pScore)
{
    // Only the part's id is kept, so the atom holds no pointer to a part that may be deleted and
    // made again.
    if (const CPart* pPart = pScore->GetDrumPart())
        m_nOldPartId = pPart->GetId();
}

COperation* COpScoreDrumTrack::CreateInverse()
{
    return new COpScoreDrumTrack(m_pTargetScore, m_oldTrack, m_nOldPartId);
}

bool COpScoreDrumTrack::Apply()
{
    // The id is looked up at each run; kNoPart skips the search and passes a null part with the
    // patterns.
    CPart* pPart = m_nNewPartId != kNoPart ? m_pTargetScore->FindPartById(m_nNewPartId) : nullptr;
    m_pTargetScore->SetDrumTrack(&m_newTrack, pPart);
    return true;
}

COpScoreTitleComposer::COpScoreTitleComposer(CScore* pScore, const CString& strTitle, const CString& strComposer)
    : m_strNewTitle(strTitle)
    , m_strOldTitle(pScore->GetTitle())
    , m_strNewComposer(strComposer)
    , m_strOldComposer(pScore->GetComposer())
    , m_pTargetScore(pScore)
{
}

COperation* COpScoreTitleComposer::CreateInverse()
{
    return new COpScoreTitleComposer(m_pTargetScore, m_strOldTitle, m_strOldComposer);
}

bool COpScoreTitleComposer::Apply()
{
    // Title and composer are written together, so a caller changing one must pass the present text
    // of the other.
    m_pTargetScore->SetTitle(m_strNewTitle);
    m_pTargetScore->SetComposer(m_strNewComposer);
    return true;
}

} // namespace qv
