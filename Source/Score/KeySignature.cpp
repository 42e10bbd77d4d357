#include "Score/KeySignature.h"

#include "Score/Measure.h"

#include <algorithm>

namespace qv {

CKeySignatureChunk::CKeySignatureChunk(DWORD nId)
    : CChunk(MakeTag("kysg"), nId)
{
}

CKeySignatureChunk::~CKeySignatureChunk()
{
    std::vector<CMeasure*> measures;
    measures.swap(m_governedMeasures);
    for (CMeasure* pMeasure : measures) {
        if (pMeasure->GetKeySignature() == this)
            pMeasure->SetKeySignaturePointer(nullptr);
    }
}

void CKeySignatureChunk::AttachToMeasure(CMeasure* pMeasure)
{
    if (pMeasure == nullptr)
        return;
    CKeySignatureChunk* pFormer = pMeasure->GetKeySignature();
    if (pFormer == this)
        return;
    if (pFormer != nullptr)
        pFormer->DetachFromMeasure(pMeasure, false, nullptr);
    pMeasure->SetKeySignaturePointer(this);
    AddGovernedMeasure(pMeasure);
}

void CKeySignatureChunk::AddGovernedMeasure(CMeasure* pMeasure)
{
    m_governedMeasures.push_back(pMeasure);
}

bool CKeySignatureChunk::DetachFromMeasure(CMeasure* pMeasure, bool bDeleteWhenEmpty, CScoreObjectList* pRemoved)
{
    std::erase(m_governedMeasures, pMeasure);
    if (pMeasure != nullptr && pMeasure->GetKeySignature() == this)
        pMeasure->SetKeySignaturePointer(nullptr);
    if (!m_governedMeasures.empty())
        return false;
    if (pRemoved != nullptr)
        pRemoved->push_back(this);
    if (!bDeleteWhenEmpty)
        return false;
    delete this;
    return true;
}

int CKeySignatureChunk::GetToolId(CDrawnItem*)
{
    // The tool of a key without accidentals; the accidentals come with the key's own editing.
    return 16482;
}

void CKeySignatureChunk::Draw(CDrawContext*, ChunkGraphicEntry*, int, int)
{
}

} // namespace qv
