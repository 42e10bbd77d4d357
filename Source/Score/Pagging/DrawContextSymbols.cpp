// Drawing of the single-point objects that are glyphs or words rather than
// notes: breath marks, dynamics, expressions, jumps, pedal marks, program
// changes, metronome and rubato marks, tempo words, free texts and rehearsal
// marks, guitar chords, and lyrics with their extenders.
//
// Every routine draws at its object's x and fine position on the current
// staff entry in the caller's colours and does nothing without a device
// context.
#include "Score/Pagging/DrawContext.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Score/ETextStyleMgr.h"
#include "Score/Pagging/GuitarChordChunkDrawer.h"
#include "Score/Pagging/TextDataDrawer.h"
#include "Score/TextLines.h"

#include <algorithm>
#include <string>

namespace qv {

namespace {

// The fine position of the middle line of a five-line staff.
constexpr int kSymbolMiddleLineFine = 0x8800400;
// Font kinds of the jump and rubato texts.
constexpr int kJumpFont = 10;
constexpr int kRubatoFont = 2;
// The lyrics' text style.
constexpr int kLyricStyle = 1;

} // namespace

// ------------------------------------------------------------------ glyphs and words

void CDrawContext::DrawBreathMark(int x, int nFine, int nShape)
{
    if (m_pDC == nullptr)
        return;
    PrepareStaffFonts(CurrentSpace());
    GlyphBreath(OriginPx(x), FinePositionToY(nFine), nShape);
}

void CDrawContext::DrawDynamic(int x, int nFine, int nKind)
{
    if (m_pDC == nullptr)
        return;
    PrepareStaffFonts(CurrentSpace());
    TextDynamicMark(OriginPx(x), FinePositionToY(nFine), nKind);
}

void CDrawContext::DrawDynamicText(int x, int nFine, const CString& text)
{
    if (m_pDC == nullptr)
        return;
    PrepareStaffFonts(CurrentSpace());
    TextDynamicWords(OriginPx(x), FinePositionToY(nFine), text);
}

void CDrawContext::DrawExpression(int x, int nFine, const CString& text)
{
    if (m_pDC == nullptr)
        return;
    PrepareStaffFonts(CurrentSpace());
    TextExpression(OriginPx(x), FinePositionToY(nFine), text);
}

void CDrawContext::DrawPedal(int x, int nFine, int nPedalKind)
{
    if (m_pDC == nullptr)
        return;
    PrepareStaffFonts(CurrentSpace());
    GlyphPedal(OriginPx(x), FinePositionToY(nFine), nPedalKind);
}

void CDrawContext::DrawProgramChange(int x, int nFine)
{
    if (m_pDC == nullptr)
        return;
    PrepareStaffFonts(CurrentSpace());
    GlyphProgramChange(OriginPx(x), FinePositionToY(nFine), nFine >= kSymbolMiddleLineFine);
}

void CDrawContext::DrawTempoWord(int x, int nFine, int nKind)
{
    if (m_pDC == nullptr)
        return;
    PrepareStaffFonts(CurrentSpace());
    TextTempoWord(OriginPx(x), FinePositionToY(nFine), nKind);
}

void CDrawContext::DrawTempoText(int x, int nFine, const CString& text)
{
    if (m_pDC == nullptr)
        return;
    PrepareStaffFonts(CurrentSpace());
    TextTempo(OriginPx(x), FinePositionToY(nFine), text);
}

void CDrawContext::DrawJump(int x, int nFine, int nType)
{
    static constexpr const char* kTexts[] = {nullptr,        "d.c. al coda", "d.s. al coda", "d.c. al fine",
                                             "d.c. al segno", "Fine",        nullptr,        "d.s. al fine"};
    if (m_pDC == nullptr)
        return;
    const int s = CurrentSpace();
    const int xPx = OriginPx(x);
    const int y = FinePositionToY(nFine);
    PrepareStaffFonts(s);
    switch (nType) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
        TextRight(xPx + s, y, kJumpFont, kTexts[nType]);
        break;
    case 6:
        GlyphSegno(xPx, y);
        break;
    case 8:
        GlyphCoda(xPx, y);
        break;
    case 9:
        TextToCoda(xPx, y);
        break;
    case 11:
        TextCentred(xPx, y, kJumpFont, "D.C.");
        break;
    case 12:
        TextCentred(xPx, y, kJumpFont, "D.S.");
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------------ tempo marks

void CDrawContext::DrawTempoMark(int x, int nFine, int nDurationCode, int nDots, int nBeatsPerMinute)
{
    if (m_pDC == nullptr)
        return;
    PrepareStaffFonts(CurrentSpace() * 3 / 4);
    GlyphTempoMark(OriginPx(x), FinePositionToY(nFine), nDurationCode, nDots, nBeatsPerMinute);
}

void CDrawContext::DrawTempoRubato(int x, int nFine, int nValue)
{
    if (m_pDC == nullptr)
        return;
    PrepareStaffFonts(CurrentSpace() * 3 / 4);
    CString text;
    text.Format("R=%i\xE2\x80\xB0", nValue);
    TextCentred(OriginPx(x), FinePositionToY(nFine), kRubatoFont, text);
}

// ------------------------------------------------------------------ texts and guitar chords

void CDrawContext::DrawText(int x, int nFine, const CTextLines& lines)
{
    if (m_pDC == nullptr)
        return;
    CTextDataDrawer drawer(m_pDC, &lines, m_pTextStyles, m_dScale, 0);
    drawer.Draw(OriginPx(x), FinePositionToY(nFine));
}

void CDrawContext::DrawGuitarChord(int x, int nFine, int nSize, CGuitarChordChunkDrawer* pDrawer, UINT nFlags,
                                   int nMode)
{
    if (m_pDC == nullptr || pDrawer == nullptr)
        return;
    PrepareStaffFonts(CurrentSpace());
    const COLORREF color = GetStateColor(-1, nFlags, 0);
    pDrawer->Draw(m_pDC, this, OriginPx(x), FinePositionToY(nFine), nSize, m_dScale, nullptr, nullptr, color, color,
                  nFlags, nMode);
}

// ------------------------------------------------------------------ lyrics

COLORREF CDrawContext::GetTextStyleColor(int nStyle) const
{
    if (m_bMonochrome || m_pTextStyles == nullptr || m_pTextStyles->GetSize() == 0)
        return 0;
    const int style = nStyle >= 0 && m_pTextStyles->GetSize() > nStyle ? nStyle : 0;
    return m_pTextStyles->GetAt(style).color;
}

COLORREF CDrawContext::GetLyricColor() const
{
    const COLORREF colour = GetTextStyleColor(TEXT_STYLE_LYRIC);
    return m_bCleanOutput && colour == kLyricScreenColour ? 0 : colour;
}

void CDrawContext::DrawLyricSyllable(int x, int nFine, int nLine, int nLineSpacing, const CString& text)
{
    if (m_pDC == nullptr)
        return;
    const int y = GetTextLineY(nFine, nLine, nLineSpacing);
    const CTextLines lines(text, kLyricStyle);
    CTextDataDrawer drawer(m_pDC, &lines, m_pTextStyles, m_dScale, 1);
    PushTextColor(GetLyricColor());
    // The drawer writes from the top: the syllable stands on y.
    drawer.Draw(OriginPx(x), y - drawer.GetHeight());
    PopTextColors(1);
}

void CDrawContext::DrawLyricExtender(int nStart, int nEnd, int nFine, int nLine, int nLineSpacing,
                                     const CString& text, bool bSnap)
{
    if (m_pDC == nullptr || text.IsEmpty())
        return;
    const int y = GetTextLineY(nFine, nLine, nLineSpacing);
    const CTextLines one(text, kLyricStyle);
    CTextDataDrawer measure(m_pDC, &one, m_pTextStyles, m_dScale, 1);
    const int w = measure.GetLineWidth(0);
    if (w <= 0)
        return;
    int t = OriginPx(nStart);
    int o = OriginPx(nEnd);
    if (bSnap) {
        // Whole copies on multiples of the width, so that neighbouring
        // extenders line up.
        t = (t >= 0 ? (t + w - 1) / w : t / w) * w;
        o = (o >= 0 ? o / w : (o - w + 1) / w) * w;
    }
    if (o < t)
        return;
    // A page is never wider than a few thousand copies.
    const int n = std::min((o - t) / w, 10000);
    std::string repeated;
    for (int i = 0; i <= n; ++i)
        repeated += text.GetString();
    const CTextLines lines(CString(repeated), kLyricStyle);
    CTextDataDrawer drawer(m_pDC, &lines, m_pTextStyles, m_dScale, 0);
    PushTextColor(GetLyricColor());
    drawer.Draw(t, y - drawer.GetHeight());
    PopTextColors(1);
}

} // namespace qv
