// What tempo symbols draw for their placements: each picks its drawing
// state, pushes its state colour and hands its values to the drawing
// context's routines. x values of graphic entries are staff-line x.
#include "Score/Accelerando.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/TempoRubato.h"
#include "Score/TempoSymbol.h"

namespace qv {

namespace {

// While nudging or showing hidden symbols a spanner shows its whole line.
constexpr UINT kHighlightFlags = DRAW_NUDGE_MODE | DRAW_SHOW_HIDDEN;

UINT StateFlags(const CScoreObject* pObject, bool bHidden, int nFlags)
{
    UINT flags = UINT(nFlags);
    if (pObject->IsPendingSelected() || pObject->IsSelected())
        flags |= DRAW_SELECTED;
    if (bHidden)
        flags |= DRAW_HIDDEN;
    return flags;
}

// The stretch of a whole spanner seen from one piece's entry.
struct Stretch {
    int start;
    int end;
};

Stretch StretchOf(const CLongChunk* pPiece, const ChunkGraphicEntry* pEntry, int nStaffSpace)
{
    return {pEntry->left - pPiece->GetLengthBeforeRaw(), pEntry->right + pPiece->GetLengthAfter(nStaffSpace)};
}

} // namespace

void CTempoSymbolChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    if (pContext == nullptr || pEntry == nullptr)
        return;
    pContext->PushStateColor(StateFlags(this, IsHidden(), nFlags), GetVoice(), 0);
    // The line may have lifted the word clear of another mark: it stands
    // where its entry does.
    const int y = pEntry->bottom + GetStepsBelow() * 256;
    if (!m_strText.IsEmpty())
        pContext->DrawTempoText(pEntry->anchor, y, m_strText);
    else
        pContext->DrawTempoWord(pEntry->anchor, y, GetWord());
    pContext->PopColor(1);
}

void CTempoRubatoChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    if (pContext == nullptr || pEntry == nullptr)
        return;
    pContext->PushStateColor(StateFlags(this, IsHidden(), nFlags), -1, 0);
    pContext->DrawTempoRubato(pEntry->anchor, int(m_nPitchPos), m_nRubato);
    pContext->PopColor(1);
}

void CAccelerandoChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    const CAccelerandoChunkData* pData = GetKindData();
    if (pContext == nullptr || pEntry == nullptr || pData == nullptr)
        return;
    const UINT flags = StateFlags(pData, pData->IsHidden(), nFlags);
    const bool bHighlight = (flags & kHighlightFlags) != 0;
    const Stretch stretch = StretchOf(this, pEntry, GetEntryStaffSpace(pEntry));
    const int y = pData->GetValue();
    pContext->PushStateColor(flags, -1, 0);
    if (pData->HasUncommonName())
        pContext->DrawTempoChangeText(pEntry->left, y, pData->GetUncommonName(), flags, bHighlight, stretch.start,
                                      pEntry->left, pEntry->right, stretch.end);
    else
        pContext->DrawTempoChangeMark(pEntry->left, y, pData->GetSubtype(), flags, bHighlight, stretch.start,
                                      pEntry->left, pEntry->right, stretch.end);
    pContext->PopColor(1);
}

} // namespace qv
