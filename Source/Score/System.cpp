#include "Score/System.h"

#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/SystemManager.h"

#include <algorithm>

namespace qv {

CSystem::CSystem(DWORD nId)
    : CScoreObject(MakeTag("syst"), nId)
{
}

CSystem::~CSystem()
{
    // A measure takes itself out of its cell as it goes; the vector is
    // emptied first so that nothing it holds is seen twice.
    std::vector<CMeasure*> measures;
    measures.swap(m_measures);
    for (CMeasure* pMeasure : measures)
        delete pMeasure;
}

CPart* CSystem::GetPart() const
{
    return m_pSystemManager != nullptr ? m_pSystemManager->GetOwner() : nullptr;
}

CScore* CSystem::GetScore() const
{
    CPart* pPart = GetPart();
    return pPart != nullptr ? pPart->GetScore() : nullptr;
}

CMeasure* CSystem::GetMeasure(int nStaffIndex) const
{
    return nStaffIndex >= 0 && nStaffIndex < GetMeasureCount() ? m_measures[size_t(nStaffIndex)] : nullptr;
}

void CSystem::SetMeasureAt(int nStaffIndex, CMeasure* pMeasure)
{
    if (nStaffIndex < 0)
        return;
    if (nStaffIndex >= GetMeasureCount())
        m_measures.resize(size_t(nStaffIndex) + 1, nullptr);
    m_measures[size_t(nStaffIndex)] = pMeasure;
    if (pMeasure != nullptr)
        pMeasure->SetSystem(this);
}

int CSystem::IndexOfMeasure(const CMeasure* pMeasure) const
{
    const auto found = std::find(m_measures.begin(), m_measures.end(), pMeasure);
    return found == m_measures.end() ? -1 : int(found - m_measures.begin());
}

CMeasure* CSystem::MeasureBelow(const CMeasure* pMeasure, bool bShownOnly) const
{
    const int index = IndexOfMeasure(pMeasure);
    if (index < 0)
        return nullptr;
    for (int i = index + 1; i < GetMeasureCount(); ++i) {
        CMeasure* pOther = m_measures[size_t(i)];
        if (pOther != nullptr && (!bShownOnly || pOther->IsShownInLayout()))
            return pOther;
    }
    return nullptr;
}

CMeasure* CSystem::MeasureAbove(const CMeasure* pMeasure, bool bShownOnly) const
{
    const int index = IndexOfMeasure(pMeasure);
    for (int i = index - 1; i >= 0; --i) {
        CMeasure* pOther = m_measures[size_t(i)];
        if (pOther != nullptr && (!bShownOnly || pOther->IsShownInLayout()))
            return pOther;
    }
    return nullptr;
}

CSystem* CSystem::GetNext() const
{
    return m_pSystemManager != nullptr ? m_pSystemManager->GetSystem(m_nIndex + 1) : nullptr;
}

CSystem* CSystem::GetPrev() const
{
    return m_pSystemManager != nullptr && m_nIndex > 0 ? m_pSystemManager->GetSystem(m_nIndex - 1) : nullptr;
}

int CSystem::RebuildVerticalEventsAll()
{
    int count = 0;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr) {
            pMeasure->RebuildVerticalEvents(0);
            ++count;
        }
    }
    return count;
}

void CSystem::UpdateColumnLength()
{
    int length = 0;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            length = std::max(length, pMeasure->GetContentLength());
    }
    m_nColumnLength = length;
}

void CSystem::SetMeasureArea(int nLeftX, int nRightX, int nRightInset)
{
    m_nLeftX = nLeftX;
    m_nRightX = nRightX;
    m_nRightInset = nRightInset;
}

} // namespace qv
