// What the pieces of slurs, ties and tuplets draw: each hands the whole
// spanner's geometry, placed on its own staff line, to the drawing context
// together with its own segment, so that a spanner crossing a system break
// is drawn in each system up to the segment's edge.
//
// A piece's spanner starts its length-before to the left of the piece and
// ends its length-after to the right (both in line x).
#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Crescendo.h"
#include "Score/Measure.h"
#include "Score/Ottava.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Slur.h"
#include "Score/Staff.h"
#include "Score/Tie.h"
#include "Score/Trill.h"
#include "Score/Tuplet.h"

namespace qv {

namespace {

void DrawArc(CDrawContext* pContext, const ArcPoint points[4], const ChunkGraphicEntry& entry, int nLineType = 0)
{
    const POINT curve[4] = {{points[0].x, points[0].y},
                            {points[1].x, points[1].y},
                            {points[2].x, points[2].y},
                            {points[3].x, points[3].y}};
    pContext->DrawCurve(curve, entry.left, entry.right, nLineType);
}

UINT LineFlags(const CLongChunk* pPiece, const CLongChunkData* pData, int nFlags)
{
    UINT flags = UINT(nFlags);
    if (pPiece->IsPendingSelected() || pData->IsPendingSelected() || pData->IsSelected())
        flags |= DRAW_SELECTED;
    return flags;
}

} // namespace

void CAll8Chunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    const auto* pData = dynamic_cast<const CAll8ChunkData*>(m_pData);
    if (pContext == nullptr || pEntry == nullptr || pData == nullptr)
        return;
    const int start = pEntry->left - m_nLengthBefore;
    const int end = pEntry->right + GetLengthAfter(GetEntryStaffSpace(pEntry));
    pContext->PushStateColor(LineFlags(this, pData, nFlags), GetVoice(), 0);
    pContext->DrawOttava(IsFirstPiece(), start, pEntry->left, pEntry->right, end, pData->IsAlta(), pData->GetValue(),
                          pData->GetOctaves());
    pContext->PopColor(1);
}

void CTrillChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    const auto* pData = dynamic_cast<const CTrillChunkData*>(m_pData);
    if (pContext == nullptr || pEntry == nullptr || pData == nullptr)
        return;
    const int start = pEntry->left - m_nLengthBefore;
    const int end = pEntry->right + GetLengthAfter(GetEntryStaffSpace(pEntry));
    // At the entry's middle: the line's pass may have moved it clear of
    // another trill (it is placed a half space either side of the height).
    const int height = int((static_cast<long long>(pEntry->bottom) + pEntry->top) / 2);
    pContext->PushStateColor(LineFlags(this, pData, nFlags), GetVoice(), 0);
    pContext->DrawTrill(IsFirstPiece(), start, pEntry->left, pEntry->right, end, height, pData->GetAccidental());
    pContext->PopColor(1);
}

void CSlurChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    const CSlurChunkData* pData = GetKindData();
    if (pContext == nullptr || pEntry == nullptr || pData == nullptr)
        return;
    UINT flags = UINT(nFlags) | DRAW_SLUR;
    if (IsPendingSelected() || pData->IsSelected())
        flags |= DRAW_SELECTED;
    if (IsHidden())
        flags |= DRAW_HIDDEN;
    ArcPoint points[4];
    pData->ComputeCurve(this, pEntry->left, pEntry->right, pContext->GetStaffSpaceUnits(), true, points);
    pContext->PushStateColor(flags, GetVoice(), 0);
    DrawArc(pContext, points, *pEntry, pData->GetLineType());
    pContext->PopColor(1);
}

void CTieChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    const CTieChunkData* pData = GetKindData();
    if (pContext == nullptr || pEntry == nullptr || pData == nullptr)
        return;
    const int start = pEntry->left - m_nLengthBefore;
    const int end = pEntry->right + m_nLengthAfter;
    const ArcPoint& p0 = pData->GetPoint(0);
    const ArcPoint& p1 = pData->GetPoint(1);
    const ArcPoint& p2 = pData->GetPoint(2);
    const ArcPoint& p3 = pData->GetPoint(3);
    const ArcPoint points[4] = {
        {start, p0.y}, {start + p1.x, p0.y + p1.y}, {end - p2.x, p3.y + p2.y}, {end, p3.y}};
    pContext->PushStateColor(UINT(nFlags), pData->GetVoice(), 0);
    DrawArc(pContext, points, *pEntry);
    pContext->PopColor(1);
}

void CTupletChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    const CTupletChunkData* pData = GetKindData();
    if (pContext == nullptr || pEntry == nullptr || pData == nullptr)
        return;
    UINT flags = UINT(nFlags);
    if (IsPendingSelected() || pData->IsSelected())
        flags |= DRAW_SELECTED;
    const CMeasure* pMeasure = GetMeasure();
    const bool bTablature = pMeasure != nullptr && pMeasure->IsOnTablatureStaff();
    if (bTablature && !pContext->ShowsTabRhythm(&flags))
        return;
    // A group that is one beam is read by its beam: its number stands alone.
    const int mode = pData->IsOneBeam() ? kNumberOnlyStyle : GetBracketStyle();
    const IPropertiesOwner* pProperties = GetDocumentProperties();
    const bool bInside = pProperties != nullptr && pProperties->GetLocalBool(PROP_INSIDE_BRACKET) != FALSE;
    // The line x of the piece's left end is the entry's: the spanner's ends
    // lie the lengths before and after it beyond the piece.
    const int origin = pEntry->left - m_nPieceLeft;
    const int start = pEntry->left - m_nLengthBefore;
    const int end =
        origin + m_nPieceRight + m_nLengthAfter + pData->GetEndExtension(pContext->GetStaffSpaceUnits());
    const int startFine = int(pData->GetBracketPitch(0));
    // Flat and number-only brackets are level; the others follow their ends.
    const int endFine = mode == 1 || mode == 2 ? int(pData->GetBracketPitch(1)) : startFine;
    // An empty text shows the bracket without a number.
    const CString& number = pData->GetText();
    pContext->PushStateColor(flags, GetVoice(), 0);
    pContext->DrawTuplet(start, startFine, pEntry->left, pEntry->right, end, endFine, number, mode, bTablature,
                         bInside);
    pContext->PopColor(1);
}

void CDynamicCommonChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    const CDynamicCommonChunkData* pData = GetKindData();
    if (pContext == nullptr || pEntry == nullptr || pData == nullptr)
        return;
    UINT flags = UINT(nFlags);
    if (IsPendingSelected() || pData->IsSelected())
        flags |= DRAW_SELECTED;
    const int start = pEntry->left - m_nLengthBefore;
    const int end = pEntry->right + m_nLengthAfter;
    const int line = pData->GetValue();
    const bool bLouder = pData->GetSubtype() == DYNAMICS_LOUDER;
    pContext->PushStateColor(flags, pData->GetVoice(), 0);
    if (pData->IsHairpin()) {
        const int opening = pData->GetProperty0();
        pContext->DrawHairpin(start, pEntry->left, pEntry->right, end, bLouder, line + opening, line - opening);
    } else {
        // The dashed line shows only while nudging or showing hidden symbols.
        const bool bExtension = (flags & (DRAW_NUDGE_MODE | DRAW_SHOW_HIDDEN)) != 0;
        const CString text = pData->GetUncommonName();
        if (text.IsEmpty())
            pContext->DrawCrescendoMark(start, line, bLouder, flags, bExtension, start, pEntry->left, pEntry->right,
                                        end);
        else
            pContext->DrawCrescendoText(start, line, text, flags, bExtension, start, pEntry->left, pEntry->right,
                                        end);
    }
    pContext->PopColor(1);
}

} // namespace qv
