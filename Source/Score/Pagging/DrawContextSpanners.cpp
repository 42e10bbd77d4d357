// Drawing of spanners, one piece per measure: tempo-change and crescendo
// texts and ottavas with their dashed extension lines, slurs and ties,
// hairpins, glissandos, trills, tuplet brackets, pedal lines and arpeggios.
//
// Every piece gets the whole spanner's geometry and the x range of its own
// segment; it draws only what falls into that segment (clipping continuous
// shapes at its edges) and start symbols only in the segment that begins at
// the spanner's start. Colours are the caller's.
#include "Score/Pagging/DrawContext.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"
#include "Score/Pagging/ThickBezier.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

// The fine position of the middle line of a five-line staff.
constexpr int kMiddleLineFine = 0x8800400;
// One staff position in fine units.
constexpr int kFineStep = 256;
// The tuplet number's font kind.
constexpr int kTupletFont = 8;

} // namespace

// ------------------------------------------------------------------ texts with extension lines

void CDrawContext::DrawExtensionLine(int nTextX, int nSegmentStart, int nSegmentEnd, int nLineEnd, int nFine,
                                     int nHookFine, int nGapPx)
{
    if (m_pDC == nullptr)
        return;
    const int y1 = FinePositionToY(nFine);
    const int y2 = FinePositionToY(nHookFine);
    const int t = std::abs(y2 - y1) + 1;
    const int start = OriginPx(nTextX) + nGapPx;
    const int end = OriginPx(nLineEnd);
    if (start >= end)
        return;
    ClipPixels(OriginPx(nSegmentStart), std::min(y1, y2) - t, OriginPx(nSegmentEnd) + 1, std::max(y1, y2) + t);
    const COLORREF color = CurrentPenColor();
    const int width = CurrentPenWidth();
    PushPen(color, width, PS_DASH);
    // The device context records pen styles but draws every line solid, so
    // the dashes are drawn one by one, half a staff space long.
    DrawDottedLine(start, y1, end, y1, std::max(1, CurrentSpace() / 2));
    PushPen(color, width, PS_SOLID);
    m_pDC->MoveTo(end, y1);
    m_pDC->LineTo(end, y2);
    PopPens(2);
    ResetClip();
}

void CDrawContext::DrawTextSpanner(int x, int nFine, UINT nFlags, bool bExtension, int nSpannerStart,
                                   int nSegmentStart, int nSegmentEnd, int nLineEnd, int nGapSpaces,
                                   const std::function<void(int, int)>& write)
{
    if (m_pDC == nullptr)
        return;
    const int s = CurrentSpace();
    if (bExtension) {
        // The hook points one position towards the middle line.
        const int hook = nFine <= kMiddleLineFine ? nFine + kFineStep : nFine - kFineStep;
        PushColor(GetStateColor(-1, nFlags + DRAW_HIDDEN, 0));
        DrawExtensionLine(nSpannerStart, nSegmentStart, nSegmentEnd, nLineEnd, nFine, hook, nGapSpaces * s);
        PopColor(1);
    }
    if (nSegmentStart != nSpannerStart)
        return;
    PrepareStaffFonts(s);
    write(OriginPx(x), FinePositionToY(nFine));
}

void CDrawContext::DrawTempoChangeMark(int x, int nFine, int nType, UINT nFlags, bool bExtension, int nSpannerStart,
                                       int nSegmentStart, int nSegmentEnd, int nLineEnd)
{
    DrawTextSpanner(x, nFine, nFlags, bExtension, nSpannerStart, nSegmentStart, nSegmentEnd, nLineEnd, 5,
                    [&](int xPx, int y) { TextTempoChange(xPx, y, nType); });
}

void CDrawContext::DrawTempoChangeText(int x, int nFine, const CString& text, UINT nFlags, bool bExtension,
                                       int nSpannerStart, int nSegmentStart, int nSegmentEnd, int nLineEnd)
{
    DrawTextSpanner(x, nFine, nFlags, bExtension, nSpannerStart, nSegmentStart, nSegmentEnd, nLineEnd,
                    text.GetLength(), [&](int xPx, int y) { TextTempo(xPx, y, text); });
}

void CDrawContext::DrawCrescendoMark(int x, int nFine, bool bCrescendo, UINT nFlags, bool bExtension,
                                     int nSpannerStart, int nSegmentStart, int nSegmentEnd, int nLineEnd)
{
    DrawTextSpanner(x, nFine, nFlags, bExtension, nSpannerStart, nSegmentStart, nSegmentEnd, nLineEnd, 10,
                    [&](int xPx, int y) { TextCrescendo(xPx, y, bCrescendo); });
}

void CDrawContext::DrawCrescendoText(int x, int nFine, const CString& text, UINT nFlags, bool bExtension,
                                     int nSpannerStart, int nSegmentStart, int nSegmentEnd, int nLineEnd)
{
    DrawTextSpanner(x, nFine, nFlags, bExtension, nSpannerStart, nSegmentStart, nSegmentEnd, nLineEnd,
                    text.GetLength(), [&](int xPx, int y) { TextDynamicWords(xPx, y, text); });
}

void CDrawContext::DrawOttava(bool bStart, int nSpannerStart, int nSegmentStart, int nSegmentEnd, int nLineEnd,
                              bool bAbove, int nFine, int nOctaves)
{
    if (m_pDC == nullptr)
        return;
    const int s = CurrentSpace();
    if (bStart) {
        PrepareStaffFonts(s);
        TextOttava(OriginPx(nSpannerStart), FinePositionToY(nFine), bAbove, nOctaves);
    }
    // The ottava's line shows in every mode, in the ottava's own colour.
    const int hook = nFine <= kMiddleLineFine ? nFine + kFineStep : nFine - kFineStep;
    // The line starts after the sign: "15ma" is a figure wider than "8va".
    const int gap = nOctaves > 1 ? s * 9 / 2 : s * 7 / 2;
    // An ottava over fewer notes than its sign is wide still shows where
    // it ends: its hook stands right after the sign.
    if (bStart && nLineEnd <= nSegmentEnd && OriginPx(nLineEnd) <= OriginPx(nSpannerStart) + gap) {
        const int x = OriginPx(nSpannerStart) + gap;
        PushPen(CurrentPenColor(), CurrentPenWidth(), PS_SOLID);
        m_pDC->MoveTo(x, FinePositionToY(nFine));
        m_pDC->LineTo(x, FinePositionToY(hook));
        PopPens(1);
        return;
    }
    DrawExtensionLine(nSpannerStart, nSegmentStart, nSegmentEnd, nLineEnd, nFine, hook, gap);
}

// ------------------------------------------------------------------ curves and lines

void CDrawContext::DrawCurve(const POINT points[4], int nSegmentStart, int nSegmentEnd, int nLineType)
{
    if (m_pDC == nullptr)
        return;
    POINT device[4];
    int yMin = 0;
    int yMax = 0;
    for (int i = 0; i < 4; ++i) {
        device[i] = {OriginPx(points[i].x), FinePositionToY(points[i].y)};
        yMin = i == 0 ? device[i].y : std::min(yMin, int(device[i].y));
        yMax = i == 0 ? device[i].y : std::max(yMax, int(device[i].y));
    }
    // Thin ends, a fifth of a space in the middle, at any size and on
    // paper as on screen.
    const double s = CurrentSpace();
    const int margin = std::max(5, int(s / 4));
    ClipPixels(OriginPx(nSegmentStart), yMin - margin, OriginPx(nSegmentEnd), yMax + margin);
    // Dashes half a space long with a third of a space between, or dots a
    // fifth of a space round, a third of a space apart.
    if (nLineType == 1)
        DrawDashedBezier(m_pDC, device, std::max(1.0, s * 0.1), s * 0.5, s / 3);
    else if (nLineType == 2)
        DrawDashedBezier(m_pDC, device, std::max(2.0, s * 0.2), 0, s / 3);
    else
        DrawTaperedBezier(m_pDC, device, s * 0.05, s * 0.2);
    ResetClip();
}

void CDrawContext::DrawHairpin(int nSpannerStart, int nSegmentStart, int nSegmentEnd, int nEnd, bool bCrescendo,
                               int nUpperFine, int nLowerFine)
{
    if (m_pDC == nullptr)
        return;
    const int y1 = FinePositionToY(nUpperFine);
    const int y2 = FinePositionToY(nLowerFine);
    const int m = (y1 + y2) / 2;
    const int t = std::max(1, int(m_dScale * 91 / 100));
    ClipPixels(OriginPx(nSegmentStart), std::min(y1, y2) - t - 1, OriginPx(nSegmentEnd), std::max(y1, y2) + t + 1);
    LOGPEN current{};
    if (m_pDC->GetCurrentPen() != nullptr)
        m_pDC->GetCurrentPen()->GetLogPen(&current);
    PushPen(CurrentPenColor(), t, int(current.lopnStyle));
    const int open = OriginPx(bCrescendo ? nEnd : nSpannerStart);
    const int tip = OriginPx(bCrescendo ? nSpannerStart : nEnd);
    m_pDC->MoveTo(open, y2);
    m_pDC->LineTo(tip, m);
    m_pDC->LineTo(open, y1);
    PopPens(1);
    ResetClip();
}

void CDrawContext::DrawGlissando(int x1, int nFine1, int x2, int nFine2, int nSegmentStart, int nSegmentEnd)
{
    if (m_pDC == nullptr)
        return;
    const int y1 = FinePositionToY(nFine1);
    const int y2 = FinePositionToY(nFine2);
    ClipPixels(OriginPx(nSegmentStart), std::min(y1, y2) - 10, OriginPx(nSegmentEnd), std::max(y1, y2) + 10);
    PushPen(m_pDC->GetTextColor(), int(m_dScale * 2 / 100), PS_SOLID);
    m_pDC->MoveTo(OriginPx(x1), y1);
    m_pDC->LineTo(OriginPx(x2), y2);
    PopPens(1);
    ResetClip();
}

void CDrawContext::DrawTrill(bool bStart, int nSpannerStart, int nSegmentStart, int nSegmentEnd, int nWaveEnd,
                             int nFine, int nAccidentalCode)
{
    if (m_pDC == nullptr)
        return;
    const int s = CurrentSpace();
    const int y = FinePositionToY(nFine);
    PrepareStaffFonts(s);
    if (bStart)
        GlyphTrillAccidental(OriginPx(nSpannerStart), y, nAccidentalCode);
    const int waveStart = OriginPx(nSpannerStart) + 2 * s;
    const int length = OriginPx(nWaveEnd) - waveStart;
    if (length <= 0)
        return;
    ClipPixels(OriginPx(nSegmentStart), y - s, OriginPx(nSegmentEnd), y + s);
    GlyphTrillWave(waveStart, y, length);
    ResetClip();
}

// ------------------------------------------------------------------ tuplets

void CDrawContext::DrawTuplet(int nStart, int nStartFine, int nSegmentStart, int nSegmentEnd, int nEnd, int nEndFine,
                              const CString& number, int nBracketMode, bool bSmall, bool bNumberPlacement)
{
    if (m_pDC == nullptr)
        return;
    const int t = FinePositionToY(nStartFine);
    const int u = FinePositionToY(nEndFine);
    const int s = CurrentSpace();
    const int hook = FinePositionToY(nStartFine) - FinePositionToY(nStartFine + 512);
    const int h = bSmall ? hook / 2 : hook;
    const int B = OriginPx(nStart);
    const int C = OriginPx(nEnd);
    const int D = int(m_dScale * 45 / 100);
    // A bracket below the middle line has its hooks pointing up towards the
    // notes above it and its curve bulging down, away from them.
    const bool bBelow = nStartFine < kMiddleLineFine;

    ClipPixels(OriginPx(nSegmentStart), 0, OriginPx(nSegmentEnd) + 1, PositionToY(0));
    if (nBracketMode == 0 || nBracketMode == 1) {
        const int E = bBelow ? u - h : u + h;
        const int F = bBelow ? t - h : t + h;
        const POINT polygon[8] = {{B, F},         {B, t},         {C, u},         {C, E},
                                  {C - D, E},     {C - D, u + D}, {B + D, t + D}, {B + D, F}};
        m_pDC->Polygon(polygon, 8);
    } else if (nBracketMode == 2) {
        const int bulge = bBelow ? s : -s;
        const POINT curve[4] = {{B, t}, {B + (C - B) / 4, t + bulge}, {C - (C - B) / 4, u + bulge}, {C, u}};
        DrawThickBezier(m_pDC, curve, s < 10 ? 1 : s / 5, true);
    }

    PrepareStaffFonts(bSmall ? s / 2 : s);
    const int middleX = (B + C) / 2;
    const int middleY = (t + u) / 2;
    const bool bNumberBelow = bBelow ? !bNumberPlacement : bNumberPlacement;
    // The number alone stands on the bracket's line, as near the notes as
    // a bracket's number stands beside the line: its digits (about 1.4
    // spaces tall) centred on it.
    if (nBracketMode == 3)
        TextCentred(middleX, middleY + s * 2 / 3, kTupletFont, number);
    else if (bNumberBelow)
        TextTopCentred(middleX, middleY + s / 2 + (nBracketMode == 2 ? s : 0), kTupletFont, number);
    else
        TextCentred(middleX, middleY - s / 2 - (nBracketMode == 2 && !bNumberPlacement ? s : 0), kTupletFont, number);
    ResetClip();
}

// ------------------------------------------------------------------ pedal lines and arpeggios

void CDrawContext::DrawPedalBracket(int nSpannerStart, int nSegmentStart, int nSegmentEnd, int nEnd, int nLineFine,
                                    int nTopFine, const std::vector<int>& changes)
{
    if (m_pDC == nullptr)
        return;
    const int y0 = FinePositionToY(nLineFine);
    const int y1 = FinePositionToY(nTopFine);
    const int ym = (y0 + y1) / 2;
    const int s = CurrentSpace();
    ClipPixels(OriginPx(nSegmentStart) - 1, std::min(y0, y1) - 1, OriginPx(nSegmentEnd) + 1, std::max(y0, y1) + 1);
    m_pDC->MoveTo(OriginPx(nSpannerStart), y1);
    m_pDC->LineTo(OriginPx(nSpannerStart), y0);
    // A pedal change is a notch one staff space wide on either side, reaching halfway up.
    for (int offset : changes) {
        const int p = OriginPx(nSegmentStart + offset);
        m_pDC->LineTo(p - s, y0);
        m_pDC->LineTo(p, ym);
        m_pDC->LineTo(p + s, y0);
    }
    m_pDC->LineTo(OriginPx(nEnd), y0);
    m_pDC->LineTo(OriginPx(nEnd), y1);
    ResetClip();
}

void CDrawContext::DrawPedalLine(int nSpannerStart, int nSegmentStart, int nSegmentEnd, int nEnd, int nLineFine,
                                 int nTopFine)
{
    if (m_pDC == nullptr)
        return;
    const int y0 = FinePositionToY(nLineFine);
    const int y1 = FinePositionToY(nTopFine);
    ClipPixels(OriginPx(nSegmentStart) - 1, std::min(y0, y1) - 1, OriginPx(nSegmentEnd) + 1, std::max(y0, y1) + 1);
    m_pDC->MoveTo(OriginPx(nSpannerStart), y1);
    m_pDC->LineTo(OriginPx(nSpannerStart), y0);
    m_pDC->LineTo(OriginPx(nEnd), y1);
    m_pDC->LineTo(OriginPx(nEnd), y0);
    ResetClip();
}

void CDrawContext::DrawArpeggio(int x, const CStaffLine* pFirstLine, int nFirstFine, const CStaffLine* pLastLine,
                                int nLastFine, bool bArrow)
{
    if (m_pDC == nullptr)
        return;
    const CStaffLine* pRemembered = m_pCurStaffLine;
    SetCurrentStaffLine(pFirstLine);
    const int y1 = FinePositionToY(nFirstFine);
    PrepareStaffFonts(CurrentSpace());
    SetCurrentStaffLine(pLastLine);
    GlyphArpeggio(OriginPx(x), y1, FinePositionToY(nLastFine), bArrow);
    SetCurrentStaffLine(pRemembered);
}

} // namespace qv
