/*
 * Ties a glissando to its two notes and draws it piece by piece. The data object holds the ends,
 * and each note holds a link back, so both sides are set and cleared together through SetEnd and
 * ReleaseNote. Once both ends are there, AfterChange lays out the pieces and works out how far the
 * line stays from the notes; each piece then takes an entry in Place and draws from that entry and
 * the shared data.
 */
#include "Score/Glissando.h"

#include "Ids/StringIds.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Staff.h"

namespace qv {

// ======================================================== CGlissChunkData

CGlissChunkData::CGlissChunkData(DWORD nId)
    : CTwoEndSpannerData(TAG_GLISSANDO, nId)
{
}

CGlissChunkData::~CGlissChunkData()
{
    // Clears the notes' links back, which would otherwise point to a destroyed object. ReleaseNote
    // accepts an empty end.
    ReleaseNote(m_pFirstEnd);
    ReleaseNote(m_pSecondEnd);
}

bool CGlissChunkData::CommitSelection()
{
    // The state is worked out anew from the first note; a second note that is pending on its own
    // does not select the glissando.
    m_bSelected = 0;
    if (m_pFirstEnd != nullptr && m_pFirstEnd->IsPendingSelected()) {
        m_pFirstEnd->SetSelected(true);
        m_bSelected = 1;
        if (m_pSecondEnd != nullptr)
            m_pSecondEnd->SetSelected(true);
    }
    return IsSelected();
}

// ------------------------------------------------------------------ record

void CGlissChunkData::Link(CScoreObject* pObject)
{
    CLongChunkData::Link(pObject);
    auto* pNote = dynamic_cast<CNoteChunk*>(pObject);
    if (pNote == nullptr || pObject->GetTag() != TAG_NOTE || m_linkIds.size() != 3)
        return;
    const auto row = m_linkIds[ROW_ENDS];
    // A note has one glissando on each side: one that a damaged file names
    // twice stays with the first.
    if (DWORD(row[0]) == pNote->GetId() && m_pFirstEnd == nullptr && pNote->GetGlissando(1) == nullptr)
        SetEnd(false, pNote);
    // Side 1 of a note is the glissando that starts there, side 0 the one that ends there. The
    // ends are tested separately, so the two notes may be linked in either order.
    if (DWORD(row[1]) == pNote->GetId() && m_pSecondEnd == nullptr && pNote->GetGlissando(0) == nullptr)
        SetEnd(true, pNote);
}

// ------------------------------------------------------------------- notes

void CGlissChunkData::SetEnd(bool bEnd, CNoteChunk* pNote)
{
    (bEnd ? m_pSecondEnd : m_pFirstEnd) = pNote;
    pNote->SetGlissLink(this, bEnd);
}

void CGlissChunkData::AssociateNote(CNoteChunk* pNote)
{
    if (pNote == nullptr)
        return;
    // The MIDI modifier takes the note's MIDI peer once notes have them.
    SetEnd(m_pFirstEnd != nullptr, pNote);
}

void CGlissChunkData::ReleaseNote(CNoteChunk* pNote)
{
    if (pNote == nullptr)
        return;
    if (pNote == m_pFirstEnd) {
        m_pFirstEnd = nullptr;
        // The note may already point to another glissando, whose link must stay.
        if (pNote->GetGlissando(1) == this)
            pNote->SetGlissLink(nullptr, false);
    } else if (pNote == m_pSecondEnd) {
        m_pSecondEnd = nullptr;
        if (pNote->GetGlissando(0) == this)
            pNote->SetGlissLink(nullptr, true);
    }
}

// ---------------------------------------------------------------- geometry

bool CGlissChunkData::IsHidden() const
{
    // With an end missing there is no line to show, so the glissando counts as hidden whatever its
    // own setting.
    return CLongChunkData::IsHidden() || !IsComplete();
}

CLongChunk* CGlissChunkData::NewPiece(DWORD nId)
{
    return new CGlissChunk(nId, this);
}

void CGlissChunkData::AfterChange()
{
    // Both notes are used below, so an incomplete glissando keeps its earlier width and insets.
    if (m_pieces.empty() || !IsComplete())
        return;
    m_nTotalWidth = LayOutPieces(GetStartLineX(), GetEndLineX());
    // The two tests mirror each other: a note that is left of its stem gives 0.3 as the start but
    // 1.3 as the end.
    m_fStartInset = m_pFirstEnd->IsLeftOfStem() ? 0.3 : 1.3;
    m_fEndInset = m_pSecondEnd->IsLeftOfStem() ? 1.3 : 0.3;
}

// ---------------------------------------------------------------- editing

bool CGlissChunkData::DeleteUndoable(CTransaction* pTransaction, int)
{
    if (pTransaction == nullptr)
        return false;
    pTransaction->Begin(IDS_UNDO_DELETE_GLISSANDO);
    const bool bResult = ReleaseEndsAndDeleteUndoable(pTransaction);
    pTransaction->End();
    return bResult;
}

CLongChunkData* CGlissChunkData::CreateEndsUndoable(CStaff* pStaff, CTransaction* pTransaction,
                                                    CPasteAssociationsMap* pMap, int, int)
{
    // Without the map the pasted notes cannot be found, so no copy is made.
    if (pMap == nullptr)
        return nullptr;
    CLongChunkData* pCopy = CreateSameKindUndoable(pTransaction, pStaff);
    AssociatePastedEndsUndoable(pCopy, pTransaction, pMap);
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
    // A negative index means that no entry was obtained; the piece is then left out of the list.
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
    // Widening the entry by the lengths before and after gives the ends of the whole line, so the
    // pieces share one slope and the entry's own edges are passed along for clipping. With 256
    // units to a staff space h is 288, and an inset of 0.3 moves the start right by 86.
    const int startX = pEntry->left - m_nLengthBefore + int(h * pData->GetStartInset());
    const int endX = pEntry->right + m_nLengthAfter - int(h * pData->GetEndInset());
    // A step below each note's place, in pitch-position units.
    const int startY = int(pData->GetStartNote()->GetPitchWord() * 256) - 256;
    const int endY = int(pData->GetEndNote()->GetPitchWord() * 256) - 256;
    pContext->DrawGlissando(startX, startY, endX, endY, pEntry->left, pEntry->right);
}

} // namespace qv
