/*
 * Draws a breath mark and decides whether a filter accepts it; its shape is kept as the subtype
 * and handed to the drawing call.
 */
#include "Score/Breath.h"

#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DrawContext.h"

namespace qv {

CBreathChunk::CBreathChunk(DWORD nId, int nShape)
    : CSimpleMeasureChunk(nId, TAG_BREATH, kDefaultPitchPos)
{
    m_nWidthFactor = 1;
    m_nSubtype = WORD(nShape);
}

void CBreathChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    if (pContext == nullptr || pEntry == nullptr)
        return;
    const UINT flags = UINT(nFlags) | (IsPendingSelected() || IsSelected() ? DRAW_SELECTED : 0);
    pContext->PushStateColor(flags, GetVoice(), 0);
    pContext->DrawBreathMark(pEntry->anchor, int(m_nPitchPos), m_nSubtype);
    pContext->PopColor(1);
}

bool CBreathChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    // The four conditions are alternatives. The last needs both bits of 0x10010 and tool 0, so a
    // mode of 0x10 alone does not match.
    return (nOption & 1) != 0 || ((nMode & 0x40) != 0 && (nTool == kToolId || nTool == 0)) || (nMode & 0x100) != 0
           || ((nMode & 0x10010) == 0x10010 && nTool == 0);
}

} // namespace qv
