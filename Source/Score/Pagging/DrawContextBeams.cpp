// Drawing of beams, tremolo bars between two chords and what a tablature
// staff shows besides its lines: fret numbers on the strings, the rhythm as
// small notes and rests outside the staff, and the frame of a note whose fret
// is being typed.
//
// Every routine draws on the current staff entry in the caller's colours and
// does nothing without a device context.
#include "Score/Pagging/DrawContext.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"
#include "Score/ApplicationProperty.h"
#include "Score/DurationChunk.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

// Beam geometry in fine-position units: the distance between stacked bars
// and their thickness, full size and small (grace chords, tablature rhythm).
constexpr int kBeamSpacing = 375;
constexpr int kSmallBeamSpacing = 187;
constexpr int kBeamThickness = 187;
constexpr int kSmallBeamThickness = 93;
// Application property: the rhythm is shown on tablature staves.
constexpr int kShowTabRhythmProperty = 72;

} // namespace

int CDrawContext::GetStaffSpaceUnits() const
{
    const DrawStaffEntry* pStaff = GetCurrentStaffEntry();
    return pStaff != nullptr ? int(pStaff->spaceExact * 100.0 / m_dScale) : 0;
}

int CDrawContext::BeamSpacing(bool bSmall)
{
    return bSmall ? kSmallBeamSpacing : kBeamSpacing;
}

int CDrawContext::TremoloFlagRoom(int nFlags, int nTremoloStrokes)
{
    // Two spaces for the first flag, a space for each further one.
    return nFlags > 0 && nTremoloStrokes > 0 ? (2 + 2 * nFlags) * 256 : 0;
}

int CDrawContext::LongTremoloHeight(int nCount)
{
    return nCount > 0 ? kBeamThickness + (nCount - 1) * kBeamSpacing : 0;
}

bool CDrawContext::ShowsTabRhythm(UINT* pFlags) const
{
    if (ApplicationBoolProperty(kShowTabRhythmProperty, true))
        return true;
    if (m_bCleanOutput || pFlags == nullptr || (*pFlags & DRAW_ACTIVE) == 0)
        return false;
    *pFlags |= DRAW_HIDDEN;
    return true;
}

// ------------------------------------------------------------------ shared helpers of the line routines

void CDrawContext::ClipPixels(int left, int top, int right, int bottom)
{
    if (m_pDC == nullptr)
        return;
    // Clip regions are device pixels: the viewport origin is added here.
    const CPoint origin = m_pDC->GetViewportOrg();
    CRgn clip;
    clip.CreateRectRgn(std::min(left, right) + origin.x, std::min(top, bottom) + origin.y,
                       std::max(left, right) + origin.x, std::max(top, bottom) + origin.y);
    m_pDC->SelectClipRgn(&clip);
}

COLORREF CDrawContext::CurrentPenColor() const
{
    LOGPEN pen{};
    if (m_pDC == nullptr || m_pDC->GetCurrentPen() == nullptr || !m_pDC->GetCurrentPen()->GetLogPen(&pen))
        return 0;
    return pen.lopnColor;
}

int CDrawContext::CurrentPenWidth() const
{
    LOGPEN pen{};
    if (m_pDC == nullptr || m_pDC->GetCurrentPen() == nullptr || !m_pDC->GetCurrentPen()->GetLogPen(&pen))
        return 0;
    return int(pen.lopnWidth.x);
}

// ------------------------------------------------------------------ beams and tremolo bars

void CDrawContext::DrawBeamBar(int nLength, int nRise, int xOffset, int nSegmentStart, int nSegmentEnd, int nFine,
                               bool bSmall, bool bFloating)
{
    if (m_pDC == nullptr || nSegmentStart >= nSegmentEnd || nLength <= 0)
        return;
    const int thickness = bSmall ? kSmallBeamThickness : kBeamThickness;
    const int x0 = OriginPx(xOffset);
    const int x1 = OriginPx(xOffset + nLength);
    const int top0 = FinePositionToY(nFine);
    const int top1 = FinePositionToY(nFine + nRise);
    int bottom0 = FinePositionToY(nFine - thickness);
    int bottom1 = FinePositionToY(nFine + nRise - thickness);
    // Rounding can leave one end a pixel thinner than the other: that end
    // gets its bottom corner one pixel lower so both ends look alike.
    if (bottom0 - top0 < bottom1 - top1)
        ++bottom0;
    else if (bottom1 - top1 < bottom0 - top0)
        ++bottom1;

    int clipLeft = OriginPx(nSegmentStart);
    int clipRight = OriginPx(nSegmentEnd);
    if (bFloating) {
        // Floating tremolo bars stop half a staff space short of the segment ends.
        const int half = CurrentSpace() / 2;
        clipLeft += half;
        clipRight -= half;
        if (clipLeft >= clipRight)
            return;
    }
    const int yMin = std::min({top0, top1, bottom0, bottom1});
    const int yMax = std::max({top0, top1, bottom0, bottom1});
    ClipPixels(clipLeft, yMin - 1, clipRight, yMax + 2);
    const POINT polygon[4] = {{x0, top0}, {x1, top1}, {x1, bottom1}, {x0, bottom0}};
    m_pDC->Polygon(polygon, 4);
    ResetClip();
}

void CDrawContext::DrawBeam(int nCount, int nLength, int nRise, int xOffset, int nSegmentStart, int nSegmentEnd,
                            int nFine, bool bStackUp, bool bSmall)
{
    if (m_pDC == nullptr)
        return;
    const int spacing = bSmall ? kSmallBeamSpacing : kBeamSpacing;
    const int thickness = bSmall ? kSmallBeamThickness : kBeamThickness;
    // Stem-down beams stack upward from the given bottom edge of the first
    // bar; all others stack downward from its top edge.
    for (int i = 0; i < nCount; ++i) {
        const int top = bStackUp ? nFine + thickness + i * spacing : nFine - i * spacing;
        DrawBeamBar(nLength, nRise, xOffset, nSegmentStart, nSegmentEnd, top, bSmall, false);
    }
}

void CDrawContext::DrawLongTremolo(int nCount, int nJoined, int nLength, int nRise, int xOffset, int nSegmentStart,
                                   int nSegmentEnd, int nFine, bool bStackUp)
{
    if (m_pDC == nullptr)
        return;
    for (int i = 0; i < nCount; ++i) {
        const int top = bStackUp ? nFine + kBeamThickness + i * kBeamSpacing : nFine - i * kBeamSpacing;
        DrawBeamBar(nLength, nRise, xOffset, nSegmentStart, nSegmentEnd, top, false, i >= nJoined);
    }
}

// ------------------------------------------------------------------ tablature

void CDrawContext::DrawTabStem(int x, int nDurationCode, int nDots, bool bAbove)
{
    const DrawStaffEntry* pStaff = GetCurrentStaffEntry();
    if (m_pDC == nullptr || pStaff == nullptr)
        return;
    const int s = pStaff->space;
    PrepareStaffFonts(s / 2);
    const int headY = bAbove ? pStaff->top - s : BottomLineY(*pStaff) + s;
    const int stemX = OriginPx(x) - m_nPenWidth / 2 + (bAbove ? s / 2 : 0);
    const int stemEnd = bAbove ? headY - 3 * s / 2 : headY + 3 * s / 2;
    if (nDurationCode > 2)
        FillBox(stemX, std::min(headY, stemEnd), stemX + m_nPenWidth, std::max(headY, stemEnd));
    if (nDurationCode >= 5)
        GlyphNoteSymbol(stemX, stemEnd, nDurationCode - 4, !bAbove);
    if (nDurationCode >= 3)
        GlyphNoteHead(stemX, headY, 0, bAbove, nDurationCode == 3, m_nPenWidth);
    else if (nDurationCode == kLongaCode)
        GlyphLongaHead(stemX + (m_nPenWidth + 1) / 2, headY, bAbove, !bAbove);
    else if (nDurationCode >= 1)
        GlyphWholeHead(stemX + (m_nPenWidth + 1) / 2, headY, nDurationCode, bAbove);

    const int stemRight = stemX + m_nPenWidth;
    for (int k = 3; k <= 3 * nDots; k += 3) {
        if (bAbove)
            GlyphDot(stemRight + k * s / 8 - 3 * s / 16, headY + (s + 5) / 6);
        else
            GlyphDot(stemRight + k * s / 8 + 5 * s / 12, headY - s / 6);
    }
}

void CDrawContext::DrawTabRest(int x, int nRestCode, int nDots, bool bAbove)
{
    const DrawStaffEntry* pStaff = GetCurrentStaffEntry();
    if (m_pDC == nullptr || pStaff == nullptr)
        return;
    const int s = pStaff->space;
    PrepareStaffFonts(s / 2);
    const int y = bAbove ? pStaff->top - 3 * s / 2 : BottomLineY(*pStaff) + 3 * s / 2;
    GlyphRest(OriginPx(x) + s / 2, y, nRestCode);
    for (int i = 0; i < nDots; ++i)
        GlyphDot(OriginPx(x) + s / 2 + (3 * i + 6) * s / 8, y);
}

void CDrawContext::DrawTabFret(int x, int nPitch, int nFret)
{
    if (m_pDC == nullptr)
        return;
    PrepareStaffFonts(CurrentSpace());
    const int y = PositionToY(nPitch);
    // The number in the paper colour, a little larger, first: it knocks the
    // string line out behind the number.
    PushColor(GetStateColor(-1, DRAW_PAPER, 0));
    TextTabFret(OriginPx(x), y, nFret, 1 + int(m_dScale * 91 / 100));
    PopColor(1);
    TextTabFret(OriginPx(x), y, nFret, 0);
}

void CDrawContext::DrawTabMark(int nLeft, int nLowerFine, int nRight, int nUpperFine)
{
    if (m_pDC == nullptr)
        return;
    const int left = OriginPx(nLeft);
    const int right = OriginPx(nRight);
    const int bottom = FinePositionToY(nLowerFine);
    const int top = FinePositionToY(nUpperFine);
    PushPen(0x0000AA, int(m_dScale * 182 / 100), PS_SOLID);
    m_pDC->MoveTo(left, bottom);
    m_pDC->LineTo(right, bottom);
    m_pDC->LineTo(right, top);
    m_pDC->LineTo(left, top);
    m_pDC->LineTo(left, bottom);
    PopPens(1);
}

} // namespace qv
