/*
 * Lays out, edits and creates the printed ranges of an ossia staff. A range is one data object
 * with a start and an end marker, whose positions decide how far its pieces reach. Creation draws
 * three ids, makes the data on the staff, finds it again by id and then attaches the two markers.
 * CreateOssia does this through atoms or, without a history, by calling the atoms' static
 * functions directly.
 */
#include "Score/Ossia.h"

#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/Transaction.h"
#include "Score/Staff.h"

namespace qv {

COssiaChunkData::COssiaChunkData(DWORD nId)
    : CLongChunkData(TAG_OSSIA, nId)
{
}

CLongChunk* COssiaChunkData::NewPiece(DWORD nId)
{
    return new COssiaChunk(nId, this);
}

void COssiaChunkData::AfterChange()
{
    // The last piece is read below, and back() on an empty vector is undefined.
    if (m_pieces.empty())
        return;
    const auto* pStart = dynamic_cast<const CMeasureChunk*>(m_pStart);
    const auto* pEnd = dynamic_cast<const CMeasureChunk*>(m_pEnd);
    const CMeasure* pLastMeasure = m_pieces.back()->GetMeasure();
    // A start at position 0 gives x 0 instead of the marker's own x, so the first measure is
    // covered from its edge; an end at 0x7FFF likewise gives the last measure's right edge. A
    // missing marker counts as standing at the edge.
    const int left = pStart != nullptr && pStart->GetPosition() != 0 ? pStart->GetX() : 0;
    const int right = pEnd != nullptr && pEnd->GetPosition() != kEndX
                          ? pEnd->GetX()
                          : (pLastMeasure != nullptr ? pLastMeasure->GetRight() : 0);
    LayOutPieces(left, right);
}

bool COssiaChunkData::DeleteUndoable(CTransaction* pTransaction, int)
{
    if (pTransaction == nullptr)
        return false;
    // Inside an open level the label 0 has no effect, as the outermost label names the step. End
    // runs whether or not the deletion succeeded, which keeps the levels balanced.
    pTransaction->Begin(0);
    const bool bResult = DeleteMarkersAndData(pTransaction);
    pTransaction->End();
    return bResult;
}

void COssiaChunkData::AfterEndsMovedUndoable(CTransaction* pTransaction)
{
    auto* pStart = dynamic_cast<CMeasureChunk*>(m_pStart);
    auto* pEnd = dynamic_cast<CMeasureChunk*>(m_pEnd);
    for (CMeasureChunk* pMarker : {pStart, pEnd}) {
        if (pMarker == nullptr)
            continue;
        // Both comparisons are strict: 1637 goes to 0 and 31131 to 0x7FFF, while 1638 and 31130
        // stay.
        if (pMarker->GetPosition() < kSnapStart)
            pMarker->SetPositionUndoable(pTransaction, 0);
        else if (pMarker->GetPosition() > kSnapEnd)
            pMarker->SetPositionUndoable(pTransaction, kEndX);
    }
    // Tested after the snapping, on the positions it left. Equal positions count as crossed too:
    // both at 8000 become 7999 and 8001.
    if (pStart != nullptr && pEnd != nullptr && pStart->GetMeasure() == pEnd->GetMeasure()
        && pStart->GetPosition() >= pEnd->GetPosition()) {
        // Kept because the next line overwrites the start. A start at 20000 and an end at 8000
        // become 7999 and 20001.
        const int startX = pStart->GetPosition();
        pStart->SetPositionUndoable(pTransaction, pEnd->GetPosition() - 1);
        pEnd->SetPositionUndoable(pTransaction, startX + 1);
    }
}

CLongChunkData* COssiaChunkData::CreateEndsUndoable(CStaff* pStaff, CTransaction* pTransaction,
                                                    CPasteAssociationsMap* pMap, int, int nOffsetX)
{
    return PasteWithMarkersUndoable(pStaff, pTransaction, pMap, nOffsetX);
}

COssiaChunk::COssiaChunk(DWORD nId, COssiaChunkData* pData)
    : CLongChunk(TAG_OSSIA_PIECE, nId, pData)
{
}

bool COssiaChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int, int nOption)
{
    return (nOption & 1) == 0 && (nMode & 0x100) != 0;
}

// ---------------------------------------------------------------- creation

COssiaChunkData* CTransaction::CreateOssia(CMeasure* pFirst, int nFirstX, CMeasure* pLast, int nLastX)
{
    CStaff* pStaff = pFirst != nullptr ? pFirst->GetStaff() : nullptr;
    if (pStaff == nullptr || pLast == nullptr)
        return nullptr;
    // The ids are drawn before the data is made, so a creation that fails below has still used up
    // three.
    const DWORD dataId = NewObjectId();
    const DWORD startId = NewObjectId();
    const DWORD endId = NewObjectId();
    if (HasHistory()) {
        if (!Execute(new COpLongChunkCreate(pStaff, TAG_OSSIA, dataId, 0)))
            return nullptr;
    } else if (!COpLongChunkCreate::CreateData(pStaff, TAG_OSSIA, dataId, 0)) {
        return nullptr;
    }
    auto* pData = dynamic_cast<COssiaChunkData*>(pStaff->FindLongChunkData(dataId));
    if (pData == nullptr)
        return nullptr;
    if (HasHistory()) {
        Execute(new COpLongChunkEndCreate(pData, pFirst, MakeTag("oss["), startId, nFirstX));
        Execute(new COpLongChunkEndCreate(pData, pLast, MakeTag("oss]"), endId, nLastX));
    } else {
        COpLongChunkEndCreate::ApplyTo(pData, pFirst, MakeTag("oss["), startId, nFirstX);
        COpLongChunkEndCreate::ApplyTo(pData, pLast, MakeTag("oss]"), endId, nLastX);
    }
    return pData;
}

CLongChunkData* CTransaction::InsertOssiaSpanner(CMeasure* pMeasureA, int nXA, CMeasure* pMeasureB, int nXB)
{
    CStaff* pStaff = pMeasureA != nullptr ? pMeasureA->GetStaff() : nullptr;
    if (pStaff == nullptr || pMeasureB == nullptr)
        return nullptr;
    const DWORD nDataId = NewObjectId();
    const DWORD nStartId = NewObjectId();
    const DWORD nEndId = NewObjectId();
    // This goes through Execute even without a history, so a level must already be open; otherwise
    // the atom is refused and the answer is null.
    if (!Execute(new COpLongChunkCreate(pStaff, TAG_OSSIA, nDataId, 0)))
        return nullptr;
    CLongChunkData* pData = pStaff->FindLongChunkData(nDataId);
    if (pData == nullptr)
        return nullptr;
    Execute(new COpLongChunkEndCreate(pData, pMeasureA, pData->GetStartTag(), nStartId, nXA));
    Execute(new COpLongChunkEndCreate(pData, pMeasureB, pData->GetEndTag(), nEndId, nXB));
    return pData;
}

} // namespace qv
