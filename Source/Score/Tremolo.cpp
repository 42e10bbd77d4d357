#include "Score/Tremolo.h"

#include "Base/Logging.h"
#include "Score/Measure.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/RozStream.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/VerticalEvent.h"

namespace qv {

namespace {

enum { ROW_CHORDS = 2 };

CStaff* StaffOfStem(const CStemChunk* pStem)
{
    const CMeasure* pMeasure = pStem != nullptr ? pStem->GetMeasure() : nullptr;
    return pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
}

} // namespace

std::vector<TremoloNote> PlanTremolo(int nStrokes, int nDuration, int nQuarter)
{
    const int duration = std::max(nDuration, 0);
    if (!CLongTremoloChunkData::IsValidStrokeCount(nStrokes) || nQuarter <= 0 || duration == 0)
        return {TremoloNote{0, duration, false}};
    const int each = nQuarter >> nStrokes;
    if (each <= 0 || each >= duration)
        return {TremoloNote{0, duration, false}};
    std::vector<TremoloNote> notes;
    notes.reserve(size_t(duration / each));
    for (int start = 0, i = 0; start < duration; start += each, ++i) {
        // A remainder shorter than a note joins the last one.
        const int length = duration - start < 2 * each ? duration - start : each;
        notes.push_back(TremoloNote{start, length, (i % 2) == 1});
        if (length != each)
            break;
    }
    return notes;
}

// ================================================== CLongTremoloChunkData

CLongTremoloChunkData::CLongTremoloChunkData(DWORD nId)
    : CLongChunkData(TAG_LONG_TREMOLO, nId)
{
}

CLongTremoloChunkData::~CLongTremoloChunkData()
{
    ReleaseStem(m_pSecondStem);
    ReleaseStem(m_pFirstStem);
}

bool CLongTremoloChunkData::IsSelected() const
{
    return IsComplete() && m_pFirstStem->IsSelected() && m_pSecondStem->IsSelected();
}

// ------------------------------------------------------------------ record

void CLongTremoloChunkData::PrepareLinkIds()
{
    CLongChunkData::PrepareLinkIds();
    m_linkIds[ROW_CHORDS].resize(2, 0);
}

void CLongTremoloChunkData::Read(CRozReader* pReader)
{
    CLongChunkData::Read(pReader);
    PrepareLinkIds();
    m_linkIds[ROW_CHORDS][0] = int(ReadScalar<DWORD>(pReader));
    m_linkIds[ROW_CHORDS][1] = int(ReadScalar<DWORD>(pReader));
    m_nStrokes = ReadScalar<BYTE>(pReader);
}

void CLongTremoloChunkData::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CLongChunkData::WriteBody(pWriter, bSelectionOnly);
    WriteScalar<DWORD>(pWriter, m_pFirstStem != nullptr ? m_pFirstStem->GetId() : 0);
    WriteScalar<DWORD>(pWriter, m_pSecondStem != nullptr ? m_pSecondStem->GetId() : 0);
    WriteScalar<BYTE>(pWriter, BYTE(m_nStrokes));
}

void CLongTremoloChunkData::Link(CScoreObject* pObject)
{
    CLongChunkData::Link(pObject);
    auto* pStem = dynamic_cast<CStemChunk*>(pObject);
    if (pStem == nullptr || pObject->GetTag() != TAG_CHORD || m_linkIds.size() != 3)
        return;
    // A chord belongs to one tremolo: a damaged file that names it twice
    // gives it to the first.
    if (pStem->GetTremolo() != nullptr && pStem->GetTremolo() != this)
        return;
    const std::vector<int>& row = m_linkIds[ROW_CHORDS];
    CStemChunk** pSlot = nullptr;
    if (DWORD(row[0]) == pStem->GetId() && m_pFirstStem == nullptr)
        pSlot = &m_pFirstStem;
    else if (DWORD(row[1]) == pStem->GetId() && m_pSecondStem == nullptr && m_pFirstStem != pStem)
        pSlot = &m_pSecondStem;
    if (pSlot == nullptr)
        return;
    *pSlot = pStem;
    pStem->SetTremolo(this);
}

bool CLongTremoloChunkData::DropIfIncomplete(CTransaction*)
{
    if (IsValidStrokeCount(m_nStrokes))
        return false;
    LOG(WARNING) << "Tremolo " << m_nId << " dropped: " << m_nStrokes << " bars give no alternation";
    Remove(nullptr);
    return true;
}

// ------------------------------------------------------------------ chords

void CLongTremoloChunkData::AssociateStem(CStemChunk* pStem)
{
    if (pStem == nullptr || pStem == m_pFirstStem || pStem == m_pSecondStem)
        return;
    CStemChunk*& pSlot = m_pFirstStem == nullptr ? m_pFirstStem : m_pSecondStem;
    if (pSlot != nullptr)
        return;
    pSlot = pStem;
    pStem->SetTremolo(this);
    // The MIDI modifier takes the chord's last note once chords have MIDI
    // peers.
}

void CLongTremoloChunkData::ReleaseStem(CStemChunk* pStem)
{
    if (pStem == nullptr || (pStem != m_pFirstStem && pStem != m_pSecondStem))
        return;
    (pStem == m_pFirstStem ? m_pFirstStem : m_pSecondStem) = nullptr;
    if (pStem->GetTremolo() == this)
        pStem->SetTremolo(nullptr);
}

bool CLongTremoloChunkData::AssociateChunk(CChunk* pChunk)
{
    auto* pStem = dynamic_cast<CStemChunk*>(pChunk);
    if (pStem == nullptr)
        return false;
    AssociateStem(pStem);
    Recalc();
    AfterChange();
    return true;
}

bool CLongTremoloChunkData::DeassociateChunk(CChunk* pChunk)
{
    auto* pStem = dynamic_cast<CStemChunk*>(pChunk);
    if (pStem == nullptr || (pStem != m_pFirstStem && pStem != m_pSecondStem))
        return false;
    ReleaseStem(pStem);
    Recalc();
    return true;
}

// ---------------------------------------------------------------- geometry

bool CLongTremoloChunkData::IsHidden() const
{
    return !IsComplete() || m_pFirstStem->IsHidden() || m_pSecondStem->IsHidden();
}

CMeasure* CLongTremoloChunkData::GetStartMeasure() const
{
    return MeasureOfEnd(m_pFirstStem, m_pSecondStem);
}

CMeasure* CLongTremoloChunkData::GetEndMeasure() const
{
    return MeasureOfEnd(m_pSecondStem, m_pFirstStem);
}

int CLongTremoloChunkData::GetStartLineX() const
{
    return LineXOfEnd(m_pFirstStem);
}

int CLongTremoloChunkData::GetEndLineX() const
{
    return LineXOfEnd(m_pSecondStem);
}

CLongChunk* CLongTremoloChunkData::NewPiece(DWORD nId)
{
    return new CLongTremoloChunk(nId, this);
}

void CLongTremoloChunkData::Recalc()
{
    RebuildPieces(GetStartMeasure(), GetEndMeasure());
}

void CLongTremoloChunkData::AfterChange()
{
    if (m_pieces.empty() || !IsComplete())
        return;
    m_nTotalWidth = LayOutPieces(GetStartLineX(), GetEndLineX());
    m_nFirstY = m_pFirstStem->GetStemTip();
    m_nSecondY = m_pSecondStem->GetStemTip();
}

// ---------------------------------------------------------------- values

int CLongTremoloChunkData::GetProperty(int nIndex) const
{
    return nIndex == kPropertyStrokes ? m_nStrokes : CLongChunkData::GetProperty(nIndex);
}

void CLongTremoloChunkData::SetProperty(int nIndex, int nValue)
{
    if (nIndex != kPropertyStrokes) {
        CLongChunkData::SetProperty(nIndex, nValue);
        return;
    }
    if (!IsValidStrokeCount(nValue))
        return;
    m_nStrokes = nValue;
    // The MIDI modifier re-applies itself and the staff's track
    // synchronises once staves have MIDI peers.
    SyncMidi();
}

int CLongTremoloChunkData::GetVoice() const
{
    if (m_pFirstStem != nullptr)
        return m_pFirstStem->GetVoice();
    return m_pSecondStem != nullptr ? m_pSecondStem->GetVoice() : -1;
}

// ---------------------------------------------------------------- editing

bool CLongTremoloChunkData::DeleteUndoable(CTransaction* pTransaction, int)
{
    if (pTransaction == nullptr)
        return false;
    const bool bHistory = pTransaction->HasHistory();
    if (bHistory)
        SetPropertyUndoable(pTransaction, kPropertyStrokes, kMinStrokes);
    for (CStemChunk* pStem : {m_pSecondStem, m_pFirstStem}) {
        if (pStem != nullptr)
            DeassociateUndoable(pTransaction, pStem);
    }
    if (bHistory)
        return pTransaction->Execute(new COpLongChunkDel(this));
    Remove(nullptr);
    return true;
}

void CLongTremoloChunkData::RehomeUndoable(CTransaction* pTransaction)
{
    if (IsComplete())
        RehomeBetweenUndoable(pTransaction, m_pFirstStem, m_pSecondStem);
}

CLongChunkData* CLongTremoloChunkData::CreateEndsUndoable(CStaff* pStaff, CTransaction* pTransaction,
                                                          CPasteAssociationsMap* pMap, int, int)
{
    if (pMap == nullptr)
        return nullptr;
    CLongChunkData* pCopy = CreateSameKindUndoable(pTransaction, pStaff);
    if (pCopy == nullptr)
        return nullptr;
    if (pTransaction->HasHistory())
        pCopy->SetPropertyUndoable(pTransaction, kPropertyStrokes, m_nStrokes);
    else
        pCopy->SetProperty(kPropertyStrokes, m_nStrokes);
    for (const CStemChunk* pStem : {m_pFirstStem, m_pSecondStem}) {
        if (auto* pTarget = pStem != nullptr ? dynamic_cast<CStemChunk*>(pMap->Find(pStem->GetId())) : nullptr)
            pCopy->AssociateUndoable(pTransaction, pTarget);
    }
    return pCopy;
}

// ======================================================= CLongTremoloChunk

CLongTremoloChunk::CLongTremoloChunk(DWORD nId, CLongTremoloChunkData* pData)
    : CLongChunk(SpannerTagOf(TAG_LONG_TREMOLO, '~'), nId, pData)
{
}

bool CLongTremoloChunk::DeleteUndoable(CTransaction* pTransaction)
{
    if (m_pData != nullptr)
        m_pData->DeleteUndoable(pTransaction, 0);
    return true;
}

void CLongTremoloChunk::Place(CGraphicEntryPool* pPool, int nOriginX, int, std::vector<int>* pIndices, int)
{
    const int index = TakeGraphicEntry(pPool);
    if (index < 0)
        return;
    (*pPool)[index].Set(this, nOriginX + m_nPieceLeft, 0x00800F00, nOriginX + m_nPieceRight, 0x00801000,
                        nOriginX + m_nPieceLeft);
    pIndices->push_back(index);
}

void CLongTremoloChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    const CLongTremoloChunkData* pData = GetKindData();
    if (pContext == nullptr || pEntry == nullptr || pData == nullptr)
        return;
    const CStemChunk* pLead = pData->GetFirstStem() != nullptr ? pData->GetFirstStem() : pData->GetSecondStem();
    const bool bDown = pLead != nullptr && pLead->IsStemDown();
    pContext->PushStateColor(UINT(nFlags), pData->GetVoice(), 0);
    pContext->DrawLongTremolo(pData->GetStrokes(), pData->GetTotalWidth(), pData->GetSecondY() - pData->GetFirstY(),
                              pEntry->left - m_nLengthBefore, pEntry->left, pEntry->right, pData->GetFirstY(), bDown);
    pContext->PopColor(1);
}

// ============================================================ CTransaction

CLongTremoloChunkData* CTransaction::CreateLongTremolo(CStemChunk* pFirst, CStemChunk* pSecond)
{
    CStaff* pStaff = StaffOfStem(pFirst);
    if (pStaff == nullptr || pSecond == nullptr)
        return nullptr;
    const DWORD id = NewObjectId();
    if (HasHistory()) {
        if (!Execute(new COpLongChunkCreate(pStaff, TAG_LONG_TREMOLO, id, 0)))
            return nullptr;
    } else if (!COpLongChunkCreate::CreateData(pStaff, TAG_LONG_TREMOLO, id, 0)) {
        return nullptr;
    }
    auto* pData = dynamic_cast<CLongTremoloChunkData*>(pStaff->FindLongChunkData(id));
    if (pData == nullptr)
        return nullptr;
    pData->AssociateUndoable(this, pFirst);
    pData->AssociateUndoable(this, pSecond);
    return pData;
}

CLongTremoloChunkData* ApplyTwoChordTremoloToolUndoable(CTransaction* pTransaction, CStemChunk* pStem, int nTool)
{
    if (pTransaction == nullptr || pStem == nullptr || nTool < ID_TOOL_FIRST_TWO_CHORD_TREMOLO
        || nTool > ID_TOOL_LAST_TWO_CHORD_TREMOLO)
        return nullptr;
    const int strokes = nTool - ID_TOOL_FIRST_TWO_CHORD_TREMOLO + 1;
    auto* pTremolo = dynamic_cast<CLongTremoloChunkData*>(pStem->GetTremolo());
    // The next chord of the voice along the staff; beams between the two
    // give way to the tremolo.
    CStemChunk* pNext = nullptr;
    if (pTremolo == nullptr) {
        pNext = dynamic_cast<CStemChunk*>(CVerticalEventChunk::FindNextInVoiceAlongStaff(pStem, pStem->GetVoice()));
        if (pNext != nullptr && pNext->IsInTremolo())
            pNext = nullptr;
    }
    if (pTremolo == nullptr && pNext == nullptr)
        return nullptr;
    pTransaction->Begin(IDS_UNDO_INSERT_TREMOLO);
    if (pTremolo == nullptr) {
        for (CStemChunk* pChord : {pStem, pNext}) {
            if (CLongChunkData* pBeam = pChord->GetBeam())
                pBeam->DeleteUndoable(pTransaction, 0);
        }
        pTremolo = pTransaction->CreateLongTremolo(pStem, pNext);
    }
    if (pTremolo != nullptr)
        pTremolo->SetPropertyUndoable(pTransaction, CLongTremoloChunkData::kPropertyStrokes, strokes);
    pTransaction->End();
    return pTremolo;
}

} // namespace qv
