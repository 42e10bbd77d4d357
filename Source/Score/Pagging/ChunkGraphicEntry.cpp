/*
 * Connects the records placed by layout with their notation objects, forwarding drawing, filtering
 * and dragging to the chunk each record names. Binding a record registers its pool and index with
 * the chunk. Releasing it reverses that and takes it off the owner line's list if it was listed
 * there. A handle drag either moves the matching handles of the selection through the owner line
 * or converts x to the offset its own chunk expects. Spanners have their covered chunks unmarked
 * and marked again around such a single move.
 */
#include "Score/Pagging/ChunkGraphicEntry.h"

#include "Score/Chunk.h"
#include "Score/LongChunk.h"
#include "Score/MeasureChunk.h"
#include "Score/Note.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/RecordPools.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Staff.h"
#include "Score/TempoMark.h"
#include "Score/VerticalEvent.h"

#include <algorithm>

namespace qv {

void ChunkGraphicEntry::Set(CChunk* pChunk, int x1, int y1, int x2, int y2, int nAnchor)
{
    SetNormalisedRect(this, x1, y1, x2, y2);
    anchor = nAnchor;
    SetChunk(pChunk);
}

void ChunkGraphicEntry::SetChunk(CChunk* pChunk)
{
    // Registration passes pool and index, so both must already be set, as TakeRecord does. A null
    // chunk leaves the record bound to nothing.
    chunk = pChunk;
    if (pChunk != nullptr)
        pChunk->RegisterDrawnItem(pool, index);
}

void ChunkGraphicEntry::Release()
{
    // The chunk and the owner look the record up by index, so both are told before the pointers
    // are cleared. The index itself is kept.
    if (chunk != nullptr)
        chunk->UnregisterDrawnItem(index, false);
    if (owner != nullptr && (entryFlags & ENTRY_LISTED) != 0)
        owner->RemoveEntry(index);
    chunk = nullptr;
    owner = nullptr;
    pool = nullptr;
}

void ChunkGraphicEntry::Draw(CDrawContext* pContext, int nFlags, const CRect* pClip, int nExtra)
{
    if (pClip != nullptr) {
        const std::pair<int, int> span(left, right);
        if (!pContext->IsSpanVisible(&span, pClip))
            return;
    }
    if (chunk == nullptr)
        return;
    // A tempo mark that is not shown is skipped outright, whereas a hidden chunk is still asked to
    // draw, with DRAW_HIDDEN set.
    if (chunk->GetTag() == TAG_TEMPO_MARK && !static_cast<const CTempoMarkChunk*>(chunk)->IsShown())
        return;
    if (chunk->IsPendingSelected())
        nFlags |= DRAW_SELECTED;
    if (chunk->IsMarked())
        nFlags |= DRAW_PLAYING;
    if (chunk->IsHidden())
        nFlags |= DRAW_HIDDEN;
    chunk->Draw(pContext, this, nFlags, nExtra);
}

void ChunkGraphicEntry::DrawChunkEntries(CDrawContext* pContext, const CStaffLine* pActiveLine, int nFlags, int nExtra)
{
    if (chunk != nullptr)
        chunk->DrawItems(pContext, pActiveLine, nFlags, nExtra);
}

void ChunkGraphicEntry::DrawLyric(CDrawContext* pContext, const ChunkGraphicEntry* pPrevious,
                                  const ChunkGraphicEntry* pNext) const
{
    if (chunk != nullptr && chunk->GetTag() == TAG_VERTICAL_EVENT)
        static_cast<const CVerticalEventChunk*>(chunk)->DrawLyrics(pContext, *this, pPrevious, pNext);
}

bool ChunkGraphicEntry::Intersects(int x1, int y1, int x2, int y2) const
{
    // The 64-bit sums keep large coordinates from overflowing, and the corners may come in any
    // order. For an entry from 0 to 100, a rectangle from 100 to 120 has centre 110 and half width
    // 10, so it just touches; one from 110 to 130 has centre 120 and misses.
    const long long w = std::abs((long long)x2 - x1);
    const long long h = std::abs((long long)y2 - y1);
    const long long cx = ((long long)x1 + x2) / 2;
    const long long cy = ((long long)y1 + y2) / 2;
    return cx >= left - w / 2 && cx <= right + w / 2 && cy >= bottom - h / 2 && cy <= top + h / 2;
}

bool ChunkGraphicEntry::MatchesFilter(int nMode, int nTool, int nFlags)
{
    return chunk != nullptr && chunk->MatchesFilter(this, nMode, nTool, nFlags);
}

void ChunkGraphicEntry::AddHandles(CHandlePool* pPool, std::vector<int>* pHandles)
{
    if (owner == nullptr || chunk == nullptr)
        return;
    // A line without a staff counts as regular; on an ossia staff only barlines go without
    // handles.
    const bool bRegular = owner->m_pStaff == nullptr || !owner->m_pStaff->IsOssiaStaff();
    if (bRegular || chunk->GetTag() != MakeTag("brln"))
        chunk->AddHitItems(pPool, pHandles, this);
}

int ChunkGraphicEntry::GetStaffSpace() const
{
    return owner != nullptr ? owner->m_nSpace : 0;
}

void ChunkGraphicEntry::MarkChunk()
{
    if (chunk != nullptr)
        chunk->SetMarked();
}

void OverlayPoint::Set(CChunk* pChunk, int x1, int y1, int x2, int y2, int nAnchor)
{
    SetNormalisedRect(this, x1, y1, x2, y2);
    anchor = nAnchor;
    // Unlike a graphic entry, the point is not registered with the chunk.
    chunk = pChunk;
}

// ------------------------------------------------------------ drag handles

void CDrawnItem::Set(int nX, unsigned nY, unsigned nNumber, CChunk* pChunk, unsigned nKind)
{
    anchorX = nX;
    anchorY = nY;
    handleNumber = nNumber;
    handleKind = nKind;
    chunk = pChunk;
    if (pChunk != nullptr)
        pChunk->RegisterHitItem(pool, index);
}

void CDrawnItem::Release()
{
    if (chunk != nullptr)
        chunk->UnregisterHitItem(index, false);
    if (owner != nullptr && (flags & HANDLE_LISTED) != 0)
        owner->RemoveHandle(index);
    // This must run while pool is still set, because GetPartner looks the partner up there. A
    // partner already linked elsewhere keeps its link.
    if (CDrawnItem* pPartner = GetPartner(); pPartner != nullptr && pPartner->partner == index)
        pPartner->partner = -1;
    chunk = nullptr;
    owner = nullptr;
    partner = -1;
    pool = nullptr;
}

CDrawnItem* CDrawnItem::GetPartner() const
{
    if (pool == nullptr || partner < 0 || partner >= pool->GetCapacity())
        return nullptr;
    return &(*pool)[partner];
}

void CDrawnItem::SetPartner(int nIndex)
{
    if (pool == nullptr || nIndex >= pool->GetCapacity())
        return;
    CDrawnItem* pHandle = this;
    // If 3 is paired with 7 and 5 with 9, SetPartner(5) on 3 frees 7 and points 3 at 5, then frees
    // 9 and points 5 at 3. Back at 3 the link already matches and the loop ends. With -1 there is
    // no next handle, so it stops after one step.
    int wanted = nIndex;
    // Walks the pair: each side drops its former partner and names the other.
    while (pHandle != nullptr && pHandle->partner != wanted) {
        if (CDrawnItem* pFormer = pHandle->GetPartner(); pFormer != nullptr && pFormer->partner == pHandle->index)
            pFormer->partner = -1;
        pHandle->partner = wanted;
        CDrawnItem* pNext = wanted >= 0 ? &(*pool)[wanted] : nullptr;
        wanted = pHandle->index;
        pHandle = pNext;
    }
}

std::tuple<unsigned, unsigned, unsigned> CDrawnItem::GetAnchor() const
{
    return {chunk != nullptr ? unsigned(chunk->GetId()) : 0u, handleKind, handleNumber};
}

bool CDrawnItem::IsObjectSelected() const
{
    return chunk != nullptr && chunk->GetTag() != TAG_NOTE && chunk->IsPendingSelected();
}

namespace {

// The spanner data of a spanner's run-time piece, else null.
CLongChunkData* SpannerOf(CChunk* pChunk)
{
    // Each test must pass before the cast that follows it is valid.
    if (pChunk == nullptr || !pChunk->IsMeasureChunk() || !static_cast<CMeasureChunk*>(pChunk)->IsLongChunk())
        return nullptr;
    return static_cast<CLongChunk*>(pChunk)->GetData();
}

} // namespace

void CDrawnItem::BeginDrag()
{
    if (CLongChunkData* pData = SpannerOf(chunk))
        pData->MarkCovered(true);
}

void CDrawnItem::DragTo(int x, int y, CTransaction* pTransaction)
{
    if (owner != nullptr && IsObjectSelected()) {
        // The unsigned difference wraps and the cast restores its sign: from anchor 10 to y 4
        // gives -6.
        owner->MoveHandles(pTransaction, x - anchorX, int(unsigned(y) - anchorY), handleKind, handleNumber);
        return;
    }
    MoveTo(x, y, pTransaction);
}

void CDrawnItem::DragBy(int dx, int dy, CTransaction* pTransaction)
{
    MoveTo(anchorX + dx, int(anchorY + unsigned(dy)), pTransaction);
}

void CDrawnItem::MoveTo(int x, int y, CTransaction* pTransaction)
{
    if (chunk == nullptr || owner == nullptr)
        return;
    CLongChunkData* pSpanner = SpannerOf(chunk);
    // Unmarking comes before the move, while the spanner still covers the old chunks; any it no
    // longer covers would otherwise stay marked.
    if (pSpanner != nullptr)
        pSpanner->MarkCovered(false);
    MoveObject(x, y, pTransaction);
    if (pSpanner != nullptr)
        pSpanner->MarkCovered(true);
}

void CDrawnItem::MoveObject(int x, int y, CTransaction* pTransaction)
{
    if ((flags & HANDLE_LINE_RELATIVE_X) != 0) {
        chunk->DragTo(this, x - owner->m_nStartX, y, pTransaction);
        return;
    }
    int offset = 0;
    if (chunk->IsMeasureChunk()) {
        // A measure chunk is placed relative to its own measure, any other chunk relative to the
        // measure found at x. If no offset results, the chunk is left alone.
        if (!owner->OffsetInMeasure(static_cast<CMeasureChunk*>(chunk)->GetMeasure(), x, &offset))
            return;
    } else {
        CMeasure* pMeasure = nullptr;
        if (!owner->MeasureAt(x, false, &pMeasure, &offset))
            return;
    }
    chunk->DragTo(this, offset, y, pTransaction);
}

} // namespace qv
