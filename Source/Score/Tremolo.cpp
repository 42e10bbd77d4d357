#include "Score/Tremolo.h"

#include "Base/Logging.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/Measure.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/RozStream.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/VerticalEvent.h"

#include <algorithm>

namespace qv {

namespace {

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
    : CTwoEndSpannerData(TAG_LONG_TREMOLO, nId)
{
}

CLongTremoloChunkData::~CLongTremoloChunkData()
{
    ReleaseStem(m_pSecondEnd);
    ReleaseStem(m_pFirstEnd);
}

// ------------------------------------------------------------------ record

void CLongTremoloChunkData::Read(CRozReader* pReader)
{
    CTwoEndSpannerData::Read(pReader);
    m_nStrokes = ReadScalar<BYTE>(pReader);
}

void CLongTremoloChunkData::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CTwoEndSpannerData::WriteBody(pWriter, bSelectionOnly);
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
    const auto row = m_linkIds[ROW_ENDS];
    CStemChunk** pSlot = nullptr;
    if (DWORD(row[0]) == pStem->GetId() && m_pFirstEnd == nullptr)
        pSlot = &m_pFirstEnd;
    else if (DWORD(row[1]) == pStem->GetId() && m_pSecondEnd == nullptr && m_pFirstEnd != pStem)
        pSlot = &m_pSecondEnd;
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
    if (pStem == nullptr || pStem == m_pFirstEnd || pStem == m_pSecondEnd)
        return;
    CStemChunk*& pSlot = m_pFirstEnd == nullptr ? m_pFirstEnd : m_pSecondEnd;
    if (pSlot != nullptr)
        return;
    pSlot = pStem;
    pStem->SetTremolo(this);
    // The MIDI modifier takes the chord's last note once chords have MIDI
    // peers.
}

void CLongTremoloChunkData::ReleaseStem(CStemChunk* pStem)
{
    if (pStem == nullptr || (pStem != m_pFirstEnd && pStem != m_pSecondEnd))
        return;
    (pStem == m_pFirstEnd ? m_pFirstEnd : m_pSecondEnd) = nullptr;
    if (pStem->GetTremolo() == this)
        pStem->SetTremolo(nullptr);
}

namespace {

// A chord sounds half its written length while it is in a tremolo, so the
// times of its column follow each time a tremolo takes or lets go of it (an
// undo lets go of the second chord while the first still halves, and the
// first alone would leave the second at the halved place).
void RetimeColumnOf(CChunk* pChunk)
{
    auto* pStem = dynamic_cast<CStemChunk*>(pChunk);
    if (CMeasure* pMeasure = pStem != nullptr ? pStem->GetMeasure() : nullptr)
        pMeasure->RebuildColumn();
}

} // namespace

bool CLongTremoloChunkData::AssociateChunk(CChunk* pChunk)
{
    // Recalc leaves the layout to the staff; a chord bound by an edit lays
    // the tremolo out at once.
    if (!CTwoEndSpannerData::AssociateChunk(pChunk))
        return false;
    RetimeColumnOf(pChunk);
    AfterChange();
    return true;
}

bool CLongTremoloChunkData::DeassociateChunk(CChunk* pChunk)
{
    if (!CTwoEndSpannerData::DeassociateChunk(pChunk))
        return false;
    RetimeColumnOf(pChunk);
    return true;
}

// ---------------------------------------------------------------- geometry

bool CLongTremoloChunkData::IsHidden() const
{
    return !IsComplete() || m_pFirstEnd->IsHidden() || m_pSecondEnd->IsHidden();
}

CLongChunk* CLongTremoloChunkData::NewPiece(DWORD nId)
{
    return new CLongTremoloChunk(nId, this);
}

void CLongTremoloChunkData::Recalc()
{
    RebuildPieces(GetStartMeasure(), GetEndMeasure());
    // The bars follow their chords to where the layout has just put them:
    // measured only when the chords were joined, they kept the places and
    // stems the chords had before the part was spaced.
    AfterChange();
}

void CLongTremoloChunkData::AfterChange()
{
    if (m_pieces.empty() || !IsComplete())
        return;
    const bool bFirstStemmed = HasStem(m_pFirstEnd);
    const bool bSecondStemmed = HasStem(m_pSecondEnd);
    // Bars meet the stems as a beam does; between heads without a stem (a
    // whole note or breve) they keep a quarter space clear of the heads.
    const int space = m_pFirstEnd->GetMeasure() != nullptr ? m_pFirstEnd->GetMeasure()->GetLineStaffSpace() : 0;
    const int left = bFirstStemmed ? m_pFirstEnd->GetStemX(-1) : m_pFirstEnd->GetHeadsEdgeX(true) + space / 4;
    const int right = bSecondStemmed ? m_pSecondEnd->GetStemX(-1) : m_pSecondEnd->GetHeadsEdgeX(false) - space / 4;
    m_nTotalWidth = LayOutPieces(left, std::max(left, right));
    m_nFirstY = bFirstStemmed ? m_pFirstEnd->GetStemTip() : BarsCentredOn(m_pFirstEnd);
    m_nSecondY = bSecondStemmed ? m_pSecondEnd->GetStemTip() : BarsCentredOn(m_pSecondEnd);
    if (!bFirstStemmed && !bSecondStemmed) {
        // Between two heads the bars slant by a space at most.
        const int middle = (m_nFirstY + m_nSecondY) / 2;
        const int half = std::clamp(m_nSecondY - m_nFirstY, -kMaxHeadToHeadRise, kMaxHeadToHeadRise) / 2;
        m_nFirstY = middle - half;
        m_nSecondY = middle + half;
    }
}

bool CLongTremoloChunkData::HasStem(const CStemChunk* pChord)
{
    return qv::HasStem(pChord->GetDurationCode());
}

int CLongTremoloChunkData::GetJoinedBars() const
{
    if (!IsComplete())
        return 0;
    // Between stemless heads every bar spans the room between them; between
    // eighths and shorter the first bar is the beam the chords' value asks
    // for and joins the stems; between quarters and halves none does.
    if (!HasStem(m_pFirstEnd) && !HasStem(m_pSecondEnd))
        return m_nStrokes;
    return std::min(m_pFirstEnd->GetDurationCode(), m_pSecondEnd->GetDurationCode()) >= 5 ? 1 : 0;
}

int CLongTremoloChunkData::BarsCentredOn(const CStemChunk* pChord) const
{
    // The bars stack upward from the given edge (a chord without a stem
    // counts as pointing down): half their height below the heads' middle.
    const int height = CDrawContext::LongTremoloHeight(m_nStrokes);
    return pChord->GetMiddlePitch() * 256 - height / 2;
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
    if (m_pFirstEnd != nullptr)
        return m_pFirstEnd->GetVoice();
    return m_pSecondEnd != nullptr ? m_pSecondEnd->GetVoice() : -1;
}

// ---------------------------------------------------------------- editing

bool CLongTremoloChunkData::DeleteUndoable(CTransaction* pTransaction, int)
{
    if (pTransaction == nullptr)
        return false;
    if (pTransaction->HasHistory())
        SetPropertyUndoable(pTransaction, kPropertyStrokes, kMinStrokes);
    return ReleaseEndsAndDeleteUndoable(pTransaction);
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
    AssociatePastedEndsUndoable(pCopy, pTransaction, pMap);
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
    pContext->DrawLongTremolo(pData->GetStrokes(), pData->GetJoinedBars(), pData->GetTotalWidth(),
                              pData->GetSecondY() - pData->GetFirstY(), pEntry->left - m_nLengthBefore, pEntry->left,
                              pEntry->right, pData->GetFirstY(), bDown);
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
    if (pTransaction == nullptr || pStem == nullptr || nTool < ID_TOOL_TWO_CHORD_TREMOLO_1
        || nTool > ID_TOOL_TWO_CHORD_TREMOLO_4)
        return nullptr;
    const int strokes = nTool - ID_TOOL_TWO_CHORD_TREMOLO_1 + 1;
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
