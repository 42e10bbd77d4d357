#include "Score/Pagging/ChunkGraphicEntry.h"

#include "Score/Chunk.h"
#include "Score/Pagging/DrawContext.h"

#include <algorithm>

namespace qv {

void ChunkGraphicEntry::Set(CChunk* pChunk, int x1, int y1, int x2, int y2, int nAnchor)
{
    left = std::min(x1, x2);
    right = std::max(x1, x2);
    bottom = std::min(y1, y2);
    top = std::max(y1, y2);
    anchor = nAnchor;
    SetChunk(pChunk);
}

void ChunkGraphicEntry::SetChunk(CChunk* pChunk)
{
    chunk = pChunk;
    if (pChunk != nullptr)
        pChunk->RegisterDrawnItem(pool, index);
}

void ChunkGraphicEntry::Release()
{
    if (chunk != nullptr)
        chunk->UnregisterDrawnItem(index, false);
    chunk = nullptr;
    owner = nullptr;
    pool = nullptr;
}

void ChunkGraphicEntry::Draw(CDrawContext* pContext, int nFlags, int nExtra)
{
    if (chunk == nullptr)
        return;
    if (chunk->IsPendingSelected())
        nFlags |= DRAW_SELECTED;
    if (chunk->IsMarked())
        nFlags |= DRAW_PLAYING;
    if (chunk->IsHidden())
        nFlags |= DRAW_HIDDEN;
    chunk->Draw(pContext, this, nFlags, nExtra);
}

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
    if (pool != nullptr && partner >= 0 && partner < pool->GetCapacity() && (*pool)[partner].partner == index)
        (*pool)[partner].partner = -1;
    chunk = nullptr;
    owner = nullptr;
    partner = -1;
    pool = nullptr;
}

} // namespace qv
