#include "Score/KeySignature.h"

#include "Score/Measure.h"
#include "Score/Operations/OpKeySignature.h"
#include "Score/Operations/Transaction.h"
#include "Score/RozStream.h"
#include "Score/Staff.h"

#include <algorithm>

namespace qv {

namespace {

constexpr int kNoAccidentalsTool = 16482;
constexpr int kFirstSharpsTool = 16483;
constexpr int kFirstFlatsTool = 16490;
constexpr int kMaxAccidentals = 7;

} // namespace

CKeySignatureChunk::CKeySignatureChunk(DWORD nId)
    : CChunk(TAG_KEY_SIGNATURE, nId)
{
}

CKeySignatureChunk::~CKeySignatureChunk()
{
    if (m_pPrevious != nullptr && m_pPrevious->m_pNext == this)
        m_pPrevious->m_pNext = nullptr;
    if (m_pNext != nullptr && m_pNext->m_pPrevious == this)
        m_pNext->m_pPrevious = nullptr;
    std::vector<CMeasure*> measures;
    measures.swap(m_governedMeasures);
    for (CMeasure* pMeasure : measures) {
        if (pMeasure->GetKeySignature() == this)
            pMeasure->SetKeySignaturePointer(nullptr);
    }
}

void CKeySignatureChunk::Read(CRozReader* pReader)
{
    CChunk::Read(pReader);
    BYTE courtesy = 0;
    BYTE hidden = 0;
    pReader->ReadRaw(&m_nKind, 1);
    pReader->ReadRaw(&m_nCount, 1);
    pReader->ReadRaw(&courtesy, 1);
    pReader->ReadRaw(&hidden, 1);
    m_bShowCourtesy = courtesy != 0;
    m_bHidden = hidden != 0;
}

void CKeySignatureChunk::WriteBody(CRozWriter* pWriter, bool)
{
    const BYTE courtesy = m_bShowCourtesy ? 1 : 0;
    const BYTE hidden = m_bHidden ? 1 : 0;
    pWriter->WriteRaw(&m_nKind, 1);
    pWriter->WriteRaw(&m_nCount, 1);
    pWriter->WriteRaw(&courtesy, 1);
    pWriter->WriteRaw(&hidden, 1);
}

void CKeySignatureChunk::AfterLoad()
{
    SortGovernedMeasures();
}

void CKeySignatureChunk::SortGovernedMeasures()
{
    // Measures are mostly attached in staff order, when the list stays sorted.
    const auto bySystem = [](const CMeasure* a, const CMeasure* b) { return a->GetSystemIndex() < b->GetSystemIndex(); };
    if (!std::is_sorted(m_governedMeasures.begin(), m_governedMeasures.end(), bySystem))
        std::stable_sort(m_governedMeasures.begin(), m_governedMeasures.end(), bySystem);
}

void CKeySignatureChunk::Draw(CDrawContext*, ChunkGraphicEntry*, int, int)
{
    // The accidentals are drawn by the measure drawing of the layout.
}

int CKeySignatureChunk::GetToolId(CDrawnItem*)
{
    if (m_nCount == 0 || m_nCount > kMaxAccidentals)
        return kNoAccidentalsTool;
    return (m_nKind == KIND_FLATS ? kFirstFlatsTool : kFirstSharpsTool) + m_nCount - 1;
}

int CKeySignatureChunk::GetFifths() const
{
    if (m_nKind == KIND_SHARPS)
        return m_nCount;
    return m_nKind == KIND_FLATS ? -int(m_nCount) : 0;
}

void CKeySignatureChunk::Set(int nCount, int nKind, bool bShowCourtesy)
{
    m_nCount = BYTE(nCount);
    m_nKind = BYTE(nKind);
    m_bShowCourtesy = bShowCourtesy;
    // The MIDI measures of the governed measures take the key once they exist.
}

void CKeySignatureChunk::ChangeUndoable(CTransaction* pTransaction, int nCount, int nKind, bool bShowCourtesy)
{
    if (pTransaction != nullptr && pTransaction->HasHistory())
        pTransaction->Execute(new COpKeySignatureChg(this, nCount, nKind, bShowCourtesy));
    else
        COpKeySignatureChg::ApplyTo(this, nCount, nKind, bShowCourtesy);
}

void CKeySignatureChunk::SetHiddenUndoable(CTransaction* pTransaction, bool bHidden)
{
    if (pTransaction == nullptr)
        return;
    pTransaction->Begin(IDS_UNDO_CHUNK_VISIBILITY);
    pTransaction->Execute(new COpHideKeySignature(this, bHidden));
    pTransaction->End();
}

bool CKeySignatureChunk::DeleteUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr)
        return COpKeySignatureDel::ApplyTo(this);
    pTransaction->Begin(IDS_UNDO_CHANGE_KEY_SIGNATURE);
    bool bDeleted = false;
    if (pTransaction->HasHistory()) {
        pTransaction->Execute(new COpKeySignatureChg(this, m_nCount, m_nKind, m_bShowCourtesy));
        SetHiddenUndoable(pTransaction, false);
        bDeleted = pTransaction->Execute(new COpKeySignatureDel(this));
    } else {
        bDeleted = COpKeySignatureDel::ApplyTo(this);
    }
    pTransaction->End();
    return bDeleted;
}

void CKeySignatureChunk::AttachToMeasure(CMeasure* pMeasure)
{
    if (pMeasure == nullptr)
        return;
    CKeySignatureChunk* pFormer = pMeasure->GetKeySignature();
    if (pFormer == this)
        return;
    if (pFormer != nullptr)
        pFormer->DetachFromMeasure(pMeasure, true, nullptr); // an emptied one is owned by nobody
    pMeasure->SetKeySignaturePointer(this);
    m_governedMeasures.push_back(pMeasure);
    SortGovernedMeasures();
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
    if (!bDeleteWhenEmpty || !m_governedMeasures.empty())
        return false;
    if (pRemoved != nullptr)
        pRemoved->push_back(this);
    delete this;
    return true;
}

} // namespace qv
