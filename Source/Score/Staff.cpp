#include "Score/Staff.h"

#include "Score/Clef.h"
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

namespace {

// The type of the clef the staff's first measure starts in, 0 for none.
int FirstClefType(const CStaff* pStaff)
{
    const CMeasure* pFirst = pStaff->GetMeasure(0);
    const CClefChunk* pClef = pFirst != nullptr ? pFirst->GetStartClef() : nullptr;
    return pClef != nullptr ? pClef->GetType() : 0;
}

} // namespace

bool CStaff::IsPercussion() const
{
    return FirstClefType(this) == CClefChunk::TYPE_PERCUSSION;
}

bool CStaff::IsTablature() const
{
    return FirstClefType(this) == CClefChunk::TYPE_TABLATURE;
}

int CStaff::CountOssiaAbove() const
{
    if (IsOssiaStaff())
        return -1;
    int count = 0;
    while (m_pSystemManager != nullptr) {
        const CStaff* pAbove = m_pSystemManager->GetStaff(m_nIndex - count - 1);
        if (pAbove == nullptr || pAbove->GetOssiaKind() != KIND_OSSIA_ABOVE)
            break;
        ++count;
    }
    return count;
}

int CStaff::CountOssiaBelow() const
{
    if (IsOssiaStaff())
        return -1;
    int count = 0;
    while (m_pSystemManager != nullptr) {
        const CStaff* pBelow = m_pSystemManager->GetStaff(m_nIndex + count + 1);
        if (pBelow == nullptr || pBelow->GetOssiaKind() != KIND_OSSIA_BELOW)
            break;
        ++count;
    }
    return count;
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
