// What the single-point symbols of a measure draw for their placements:
// dynamics marks (the letters of their level, or their own words) and
// expressions, at the placement's reference x and the symbol's height.
#include "Score/DynaSymbol.h"
#include "Score/Pagging/DrawContext.h"

namespace qv {

namespace {

UINT SymbolFlags(const CChunk* pChunk, int nFlags)
{
    return UINT(nFlags) | (pChunk->IsPendingSelected() || pChunk->IsSelected() ? DRAW_SELECTED : 0);
}

} // namespace

void CDynaSymbolChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    if (pContext == nullptr || pEntry == nullptr)
        return;
    pContext->PushStateColor(SymbolFlags(this, nFlags), GetVoice(), 0);
    // The line may have moved the mark clear of another: it stands where
    // its entry does.
    const int y = pEntry->bottom + GetStepsBelow() * 256;
    if (m_strText.IsEmpty())
        pContext->DrawDynamic(pEntry->anchor, y, GetLevel());
    else
        pContext->DrawDynamicText(pEntry->anchor, y, m_strText);
    pContext->PopColor(1);
}

void CExpressionChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    if (pContext == nullptr || pEntry == nullptr)
        return;
    pContext->PushStateColor(SymbolFlags(this, nFlags), GetVoice(), 0);
    pContext->DrawExpression(pEntry->anchor, pEntry->bottom + GetStepsBelow() * 256, m_strText);
    pContext->PopColor(1);
}

} // namespace qv
