#include "Score/Glissando.h"

#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/RozStream.h"
#include "Score/Staff.h"

namespace qv {

namespace {

enum { ROW_NOTES = 2 };

} // namespace

// ======================================================== CGlissChunkData

CGlissChunkData::CGlissChunkData(DWORD nId)
    : CLongChunkData(TAG_GLISSANDO, nId)
{
}

CGlissChunkData::~CGlissChunkData()
{
    ReleaseNote(m_pStartNote);
    ReleaseNote(m_pEndNote);
}

bool CGlissChunkData::IsSelected() const
{
    return IsComplete() && m_pStartNote->IsSelected() && m_pEndNote->IsSelected();
}

bool CGlissChunkData::CommitSelection()
{
    m_bSelected = 0;
    if (m_pStartNote != nullptr && m_pStartNote->IsPendingSelected()) {
        m_pStartNote->SetSelected(true);
        m_bSelected = 1;
        if (m_pEndNote != nullptr)
            m_pEndNote->SetSelected(true);
    }
    return IsSelected();
}

// ------------------------------------------------------------------ record

void CGlissChunkData::PrepareLinkIds()
{
    CLongChunkData::PrepareLinkIds();
    m_linkIds[ROW_NOTES].resize(2, 0);
}

void CGlissChunkData::Read(CRozReader* pReader)
{
    CLongChunkData::Read(pReader);
    PrepareLinkIds();
    m_linkIds[ROW_NOTES][0] = int(ReadScalar<DWORD>(pReader));
    m_linkIds[ROW_NOTES][1] = int(ReadScalar<DWORD>(pReader));
}

void CGlissChunkData::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CLongChunkData::WriteBody(pWriter, bSelectionOnly);
    WriteScalar<DWORD>(pWriter, m_pStartNote != nullptr ? m_pStartNote->GetId() : 0);
    WriteScalar<DWORD>(pWriter, m_pEndNote != nullptr ? m_pEndNote->GetId() : 0);
}

void CGlissChunkData::Link(CScoreObject* pObject)
{
    CLongChunkData::Link(pObject);
    auto* pNote = dynamic_cast<CNoteChunk*>(pObject);
    if (pNote == nullptr || pObject->GetTag() != TAG_NOTE || m_linkIds.size() != 3)
        return;
    const std::vector<int>& row = m_linkIds[ROW_NOTES];
    // A note has one glissando on each side: one that a damaged file names
    // twice stays with the first.
    if (DWORD(row[0]) == pNote->GetId() && m_pStartNote == nullptr && pNote->GetGlissando(1) == nullptr)
        SetEnd(false, pNote);
    if (DWORD(row[1]) == pNote->GetId() && m_pEndNote == nullptr && pNote->GetGlissando(0) == nullptr)
        SetEnd(true, pNote);
}

// ------------------------------------------------------------------- notes

void CGlissChunkData::SetEnd(bool bEnd, CNoteChunk* pNote)
{
    (bEnd ? m_pEndNote : m_pStartNote) = pNote;
    pNote->SetGlissLink(this, bEnd);
}

void CGlissChunkData::AssociateNote(CNoteChunk* pNote)
{
    if (pNote == nullptr)
        return;
    // The MIDI modifier takes the note's MIDI peer once notes have them.
    SetEnd(m_pStartNote != nullptr, pNote);
}

void CGlissChunkData::ReleaseNote(CNoteChunk* pNote)
{
    if (pNote == nullptr)
        return;
    if (pNote == m_pStartNote) {
        m_pStartNote = nullptr;
        if (pNote->GetGlissando(1) == this)
            pNote->SetGlissLink(nullptr, false);
    } else if (pNote == m_pEndNote) {
        m_pEndNote = nullptr;
        if (pNote->GetGlissando(0) == this)
            pNote->SetGlissLink(nullptr, true);
    }
}

bool CGlissChunkData::AssociateChunk(CChunk* pChunk)
{
    auto* pNote = dynamic_cast<CNoteChunk*>(pChunk);
    if (pNote == nullptr)
        return false;
    AssociateNote(pNote);
    Recalc();
    return true;
}

bool CGlissChunkData::DeassociateChunk(CChunk* pChunk)
{
    auto* pNote = dynamic_cast<CNoteChunk*>(pChunk);
    if (pNote == nullptr || (pNote != m_pStartNote && pNote != m_pEndNote))
        return false;
    ReleaseNote(pNote);
    Recalc();
    return true;
}

// ---------------------------------------------------------------- geometry

bool CGlissChunkData::IsHidden() const
{
    return CLongChunkData::IsHidden() || !IsComplete();
}

CMeasure* CGlissChunkData::GetStartMeasure() const
{
    return MeasureOfEnd(m_pStartNote, m_pEndNote);
}

CMeasure* CGlissChunkData::GetEndMeasure() const
{
    return MeasureOfEnd(m_pEndNote, m_pStartNote);
}

int CGlissChunkData::GetStartLineX() const
{
    return LineXOfEnd(m_pStartNote);
}

int CGlissChunkData::GetEndLineX() const
{
    return LineXOfEnd(m_pEndNote);
}

CLongChunk* CGlissChunkData::NewPiece(DWORD nId)
{
    return new CGlissChunk(nId, this);
}

void CGlissChunkData::AfterChange()
{
    if (m_pieces.empty() || !IsComplete())
        return;
    m_nTotalWidth = LayOutPieces(GetStartLineX(), GetEndLineX());
    m_fStartInset = m_pStartNote->IsLeftOfStem() ? 0.3 : 1.3;
    m_fEndInset = m_pEndNote->IsLeftOfStem() ? 1.3 : 0.3;
}

int CGlissChunkData::GetVoice() const
{
    const CDurationChunk* pChord = ChordOfEnd(m_pStartNote);
    return pChord != nullptr ? pChord->GetVoice() : -1;
}

// ---------------------------------------------------------------- editing

bool CGlissChunkData::DeleteUndoable(CTransaction* pTransaction, int)
{
    if (pTransaction == nullptr)
        return false;
    pTransaction->Begin(IDS_UNDO_DELETE_GLISSANDO);
    const bool bHistory = pTransaction->HasHistory();
    for (CNoteChunk* pNote : {m_pEndNote, m_pStartNote}) {
        if (pNote != nullptr)
            DeassociateUndoable(pTransaction, pNote);
    }
    bool bResult = true;
    if (bHistory)
        bResult = pTransaction->Execute(new COpLongChunkDel(this));
    else
        Remove(nullptr);
    pTransaction->End();
    return bResult;
}

void CGlissChunkData::RehomeUndoable(CTransaction* pTransaction)
{
    if (IsComplete())
        RehomeBetweenUndoable(pTransaction, m_pStartNote, m_pEndNote);
}

CLongChunkData* CGlissChunkData::CreateEndsUndoable(CStaff* pStaff, CTransaction* pTransaction,
                                                    CPasteAssociationsMap* pMap, int, int)
{
    if (pMap == nullptr)
        return nullptr;
    CLongChunkData* pCopy = CreateSameKindUndoable(pTransaction, pStaff);
    if (pCopy == nullptr)
        return nullptr;
    for (const CNoteChunk* pNote : {m_pStartNote, m_pEndNote}) {
        if (auto* pTarget = pNote != nullptr ? dynamic_cast<CNoteChunk*>(pMap->Find(pNote->GetId())) : nullptr)
            pCopy->AssociateUndoable(pTransaction, pTarget);
    }
    return pCopy;
}

// ============================================================ CGlissChunk

CGlissChunk::CGlissChunk(DWORD nId, CGlissChunkData* pData)
    : CLongChunk(SpannerTagOf(TAG_GLISSANDO, '~'), nId, pData)
{
}

void CGlissChunk::Place(CGraphicEntryPool* pPool, int nOriginX, int, std::vector<int>* pIndices, int)
{
    const int index = TakeGraphicEntry(pPool);
    if (index < 0)
        return;
    (*pPool)[index].Set(this, nOriginX + m_nPieceLeft, 0x00801000, nOriginX + m_nPieceRight, 0x00801100,
                        nOriginX + m_nPieceLeft);
    pIndices->push_back(index);
}

void CGlissChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int, int)
{
    const CGlissChunkData* pData = GetKindData();
    if (pContext == nullptr || pEntry == nullptr || pData == nullptr || !pData->IsComplete())
        return;
    // Note-head widths of the staff line being drawn.
    const int h = pContext->GetStaffSpaceUnits() * 9 / 8;
    const int startX = pEntry->left - m_nLengthBefore + int(h * pData->GetStartInset());
    const int endX = pEntry->right + m_nLengthAfter - int(h * pData->GetEndInset());
    // A step below each note's place, in pitch-position units.
    const int startY = int(pData->GetStartNote()->GetPitchWord() * 256) - 256;
    const int endY = int(pData->GetEndNote()->GetPitchWord() * 256) - 256;
    pContext->DrawGlissando(startX, startY, endX, endY, pEntry->left, pEntry->right);
}

} // namespace qv
