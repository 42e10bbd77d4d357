#include "Score/Staff.h"

#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/SystemManager.h"

#include <algorithm>

namespace qv {

CStaff::CStaff(DWORD nId)
    : CScoreObject(MakeTag("staf"), nId)
{
}

CStaff::~CStaff() = default;

CPart* CStaff::GetPart() const
{
    return m_pSystemManager != nullptr ? m_pSystemManager->GetOwner() : nullptr;
}

CMeasure* CStaff::GetMeasure(int nSystemIndex) const
{
    return nSystemIndex >= 0 && nSystemIndex < GetMeasureCount() ? m_measures[size_t(nSystemIndex)] : nullptr;
}

void CStaff::SetMeasureAt(int nSystemIndex, CMeasure* pMeasure)
{
    if (nSystemIndex < 0)
        return;
    if (nSystemIndex >= GetMeasureCount())
        m_measures.resize(size_t(nSystemIndex) + 1, nullptr);
    m_measures[size_t(nSystemIndex)] = pMeasure;
    if (pMeasure != nullptr)
        pMeasure->SetStaff(this);
}

int CStaff::GetMeasureIndex(const CMeasure* pMeasure) const
{
    if (pMeasure == nullptr)
        return -1;
    // The system's own index is the usual answer; the search covers a
    // measure that is not where its system says.
    const int stored = pMeasure->GetSystemIndex();
    if (GetMeasure(stored) == pMeasure)
        return stored;
    const auto found = std::find(m_measures.begin(), m_measures.end(), pMeasure);
    return found == m_measures.end() ? -1 : int(found - m_measures.begin());
}

CMeasure* CStaff::FindMeasureById(DWORD nId) const
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr && pMeasure->GetId() == nId)
            return pMeasure;
    }
    return nullptr;
}

void CStaff::UpdateClefContexts()
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr) {
            pMeasure->SetStartClef(nullptr);
            pMeasure->SetEndClef(nullptr);
        }
    }
    RefreshClefChain();
}

void CStaff::RelinkKeySignatures()
{
    CKeySignatureChunk* pCurrent = nullptr;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr)
            continue;
        CKeySignatureChunk* pKey = pMeasure->GetKeySignature();
        if (pKey != nullptr && pKey->GetOwner() == pMeasure) {
            if (pCurrent != nullptr)
                pCurrent->SetNext(pKey);
            pKey->SetPrevious(pCurrent);
            pCurrent = pKey;
        } else if (pCurrent != nullptr && pKey != pCurrent) {
            pCurrent->AttachToMeasure(pMeasure);
        }
    }
    if (pCurrent != nullptr)
        pCurrent->SetNext(nullptr);
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->RefreshClefContext();
    }
}

void CStaff::RefreshClefChain()
{
    // The first measure keeps the clef it starts in; the others take the
    // clef their predecessor ends in.
    bool bFirst = true;
    CClefChunk* pCarried = nullptr;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr)
            continue;
        if (bFirst)
            pCarried = pMeasure->GetStartClef();
        bFirst = false;
        pCarried = pMeasure->SetStartClefAndRefresh(pCarried);
    }
}

} // namespace qv
