/*
 * Draws a grey note-head ghost with its ledger lines in XOR mode, so a second draw at the same
 * point and staff line takes it off again. The Show methods open the drawing context around the
 * Draw methods, and both pairs end in one routine that turns a pixel y into a staff position. The
 * current and the previous point each have a skip counter that suppresses coming draws.
 */
#include "Score/Pagging/DragFeedback.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"
#include "Score/Measure.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Staff.h"

namespace qv {

namespace {

constexpr COLORREF kCursorGrey = 0x808080;

bool IsTablatureLine(const CStaffLine* pLine)
{
    return pLine->m_pStaff != nullptr && pLine->m_pStaff->IsTablature();
}

} // namespace

void CDragFeedback::Reset()
{
    shown = false;
    // Nothing stands at the previous point yet; an XOR draw there would leave a ghost instead of
    // erasing one.
    prevSkip = 1;
    curSkip = 0;
}

void CDragFeedback::DrawCurrent(int nLineLeft, const CStaffLine* pLine, bool bSnapToLines)
{
    Draw(curPixel, curPoint, &curSkip, true, nLineLeft, pLine, bSnapToLines);
}

void CDragFeedback::DrawPrevious(int nLineLeft, const CStaffLine* pLine, bool bSnapToLines)
{
    Draw(prevPixel, prevPoint, &prevSkip, false, nLineLeft, pLine, bSnapToLines);
}

void CDragFeedback::ShowCurrent(CDC* pDC, int nLineLeft, const CStaffLine* pLine, bool bSnapToLines)
{
    Show(pDC, true, nLineLeft, pLine, bSnapToLines);
}

void CDragFeedback::ShowPrevious(CDC* pDC, int nLineLeft, const CStaffLine* pLine, bool bSnapToLines)
{
    Show(pDC, false, nLineLeft, pLine, bSnapToLines);
}

void CDragFeedback::Show(CDC* pDC, bool bCurrent, int nLineLeft, const CStaffLine* pLine, bool bSnapToLines)
{
    if (drawContext == nullptr)
        return;
    drawContext->Begin(pDC, false, false);
    if (bCurrent)
        DrawCurrent(nLineLeft, pLine, bSnapToLines);
    else
        DrawPrevious(nLineLeft, pLine, bSnapToLines);
    drawContext->End();
}

void CDragFeedback::Draw(CPoint pixel, CPoint point, int* pSkip, bool bRecordPosition, int nLineLeft,
                         const CStaffLine* pLine, bool bSnapToLines)
{
    if (!shown || drawContext == nullptr || pLine == nullptr)
        return;
    drawContext->SetCurrentStaffLine(pLine);
    drawContext->SetOriginToStaffLine();
    const int p = bSnapToLines ? drawContext->YToLinePosition(pixel.y)
                               : drawContext->YToPosition(pixel.y, false, POSITION_CURRENT_STAFF);
    // Recorded before the skip and range tests, so the position follows the mouse even when
    // nothing is painted.
    if (bRecordPosition)
        position = unsigned(p);
    if (*pSkip > 0) {
        --*pSkip;
        return;
    }
    const bool bTablature = IsTablatureLine(pLine);
    const int reach = bTablature ? 0 : kReach;
    // The limits carry the same staff selector bits as p, so the plain comparison below compares
    // only the positions.
    const int low = (pLine->m_nBottomLinePos - reach) | POSITION_CURRENT_STAFF;
    const int high = (pLine->m_nTopLinePos + reach) | POSITION_CURRENT_STAFF;
    if (p < low || p > high)
        return;
    drawContext->PushRasterOp(R2_XORPEN);
    drawContext->PushBrush(kCursorGrey);
    drawContext->PushPen(kCursorGrey, 0, PS_SOLID);
    // The context's origin is now the staff's left edge, so x must be relative to the line.
    const int x = point.x - nLineLeft;
    if (!bTablature) {
        // The ledger lines the head would get in the measure under it.
        CMeasure* pMeasure = nullptr;
        int offset = 0;
        int bottom = CMeasure::kDefaultLowestLinePos;
        int top = CMeasure::kDefaultLowestLinePos;
        if (pLine->MeasureAt(point.x, false, &pMeasure, &offset) && pMeasure != nullptr) {
            bottom = pMeasure->GetLowestLinePos();
            // Neighbouring lines are two positions apart: five lines put the top 8 above the
            // bottom.
            top = bottom + 2 * (pMeasure->GetLineCount() - 1);
        }
        const int head = p & 0xFFFF;
        drawContext->DrawLedgerLines(x, head, head, head, head, 0, bottom, top);
    }
    drawContext->DrawHeadGhost(x, p);
    drawContext->PopPens(1);
    drawContext->PopBrushes(1);
    drawContext->PopRasterOps(1);
}

} // namespace qv
