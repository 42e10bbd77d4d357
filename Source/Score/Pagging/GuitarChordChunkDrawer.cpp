/*
 * Draws a guitar chord as a fretboard grid with dots, open and muted string marks, barres, a
 * first-fret label and the chord's name. DrawCentred and DrawLeftAligned turn their anchor into
 * the one Draw expects and pass on to it. Draw stores the device context, scale, size and colours
 * in members, works out the grid's top left corner and then calls the helpers, which read those
 * members and so depend on Draw having set them. Lengths are derived from size and scale, and a
 * small scoped class lends the device context a font and puts the old state back.
 */
#include "Score/Pagging/GuitarChordChunkDrawer.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"
#include "Score/GuitarChunkData.h"
#include "Score/Pagging/DrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qv {

// ------------------------------------------------------------------ CChordTextFont

CChordTextFont::CChordTextFont(CDC* pDC, int nHeight, const LOGFONT& description, UINT nAlign, COLORREF crText)
    : m_pDC(pDC)
{
    if (m_pDC == nullptr)
        return;
    LOGFONT lf = description;
    // The sign asks for a character height, and the minimum of 1 avoids 0, which would select a
    // default height.
    lf.lfHeight = -std::max(1, std::abs(nHeight));
    // A width of 0 lets the font keep its natural proportions at the new height.
    lf.lfWidth = 0;
    // On failure the device context is left untouched and m_bSelected is not set, so the
    // destructor restores nothing. Callers test IsSelected before writing.
    if (!m_font.CreateFontIndirect(&lf))
        return;
    m_bSelected = true;
    m_pPreviousFont = m_pDC->SelectObject(&m_font);
    m_nPreviousMode = m_pDC->SetBkMode(TRANSPARENT);
    m_crPreviousText = m_pDC->SetTextColor(crText);
    m_nPreviousAlign = m_pDC->SetTextAlign(nAlign);
}

// This body runs before the m_font member is destroyed, so the font is out of the device context
// by then. The device context must outlive this object.
CChordTextFont::~CChordTextFont()
{
    if (!m_bSelected)
        return;
    m_pDC->SetTextAlign(m_nPreviousAlign);
    m_pDC->SetTextColor(m_crPreviousText);
    m_pDC->SetBkMode(m_nPreviousMode);
    m_pDC->SelectObject(m_pPreviousFont);
}

// ------------------------------------------------------------------ lengths

CGuitarChordChunkDrawer::CGuitarChordChunkDrawer(const CGuitarChunkData* pChord, const CString& chordName,
                                                 const LOGFONT& font, COLORREF crChord)
    : chord(pChord), name(chordName), nameFont(font), chordColour(crChord)
{
}

// Converts a length to whole pixels, dropping the fraction. For v = 14.4 at scale 100, mode 1
// gives 408 and mode 0 gives 14; other modes give 0.
int CGuitarChordChunkDrawer::Length(double v) const
{
    // Score units are 1/3600 inch per 1/127 of the size: 3600 / 127 pixels at scale 100.
    if (unitMode == 1)
        return int(scale * 28.346456692913385 * v / 100.0);
    if (unitMode == 0)
        return int(v * scale / 100.0);
    return 0;
}

// Rounds up so that a thin part keeps at least one pixel: 0.4 at scale 100 in mode 0 gives 1,
// where Length gives 0.
int CGuitarChordChunkDrawer::LengthUp(double v) const
{
    if (unitMode == 1)
        return int(std::ceil(scale * 28.346456692913385 * v / 100.0));
    if (unitMode == 0)
        return int(std::ceil(v * scale / 100.0));
    return 0;
}

// The two spacings round down to a whole-pixel step that is then multiplied by the string or fret
// number, which keeps the grid even. The thicknesses and radii below round up so that they do not
// vanish at small sizes.
int CGuitarChordChunkDrawer::StringSpacing() const { return Length(size * 14.4 / 100.0); }
int CGuitarChordChunkDrawer::FretSpacing() const { return Length(size * 16 / 100.0); }
int CGuitarChordChunkDrawer::NutThickness() const { return LengthUp(size * 0.024); }
int CGuitarChordChunkDrawer::LineThickness() const { return LengthUp(size * 0.004); }
int CGuitarChordChunkDrawer::DotRadius() const { return LengthUp(size * 0.04); }
int CGuitarChordChunkDrawer::OpenHeight() const { return LengthUp(size * 0.096); }
int CGuitarChordChunkDrawer::Nudge() const { return LengthUp(size * 0.008); }

// ------------------------------------------------------------------ drawing

void CGuitarChordChunkDrawer::Draw(CDC* pDC, CDrawContext* pContext, int x, int y, int nSize, double dScale,
                                   int* pStringX, int* pFretY, COLORREF crGrid, COLORREF crDot, UINT nFlags,
                                   int nMode)
{
    dc = pDC;
    scale = dScale;
    size = nSize;
    gridColour = crGrid;
    dotColour = crDot;
    // Selection and playback override the other colours, then forced black, then the chord's own
    // colour for active drawing. Only texts use the result; grid and dots keep the colours passed
    // in.
    if ((nFlags & (DRAW_SELECTED | DRAW_PLAYING)) != 0)
        textColour = crGrid;
    else if ((nFlags & DRAW_BLACK) != 0)
        textColour = 0x000000;
    else if ((nFlags & DRAW_ACTIVE) != 0)
        textColour = chordColour;
    else
        textColour = crGrid;
    if (dc == nullptr || chord == nullptr)
        return;

    // The defaults stand in for unset counts for this drawing only: painting
    // never writes into the score's record.
    const int strings = chord->StringCount();
    const int frets = chord->FretLineCount();
    // x is the middle of the strings: six strings 14 apart start 35 to the left of it.
    gridLeft = x - int((strings - 1) * 0.5 * StringSpacing());
    // y is the lowest fret line. Five lines enclose four spaces, so with a spacing of 16 the top
    // line is 64 above y.
    gridTop = y - FretSpacing() * (frets - 1);

    if (nMode == MODE_NAME) {
        DrawName(pContext, true, false);
        return;
    }
    DrawGrid(pStringX, pFretY);
    for (int i = 0; i < strings; ++i) {
        const WORD w = chord->StringWord(i);
        // A string's word holds its fret in bits 0-3, its marker in bits 4-5, a barre flag in bit
        // 7, the barre's fret in bits 8-11 and its last string in bits 12-15. 0x5191 is a dot on
        // fret 1 plus a barre on fret 1 from this string to string index 5.
        const int fret = w & 0x0F;
        const int marker = w & 0x30;
        // Marks beyond the grid are dropped: five fret lines show frets 1 to 4. Fret 0 means an
        // open string.
        if (marker != 0 && fret < frets) {
            if (marker == 0x20)
                DrawMuted(i);
            else if (fret > 0)
                DrawDot(i, fret);
            else
                DrawOpen(i);
        }
        const int barreFret = (w >> 8) & 0x0F;
        if ((w & 0x80) != 0 && barreFret < frets)
            DrawBarre(i, w >> 12, barreFret);
    }
    DrawFirstFret();
    if (nMode == MODE_DIAGRAM_AND_NAME)
        DrawName(pContext, false, true);
}

void CGuitarChordChunkDrawer::DrawCentred(CDC* pDC, CDrawContext* pContext, int x, int y, int nSize, double dScale,
                                          int* pStringX, int* pFretY, COLORREF crGrid, COLORREF crDot, UINT nFlags)
{
    scale = dScale;
    size = nSize;
    const int frets = chord != nullptr ? chord->FretLineCount() : CGuitarChunkData::kDefaultFretLines;
    Draw(pDC, pContext, x, y + FretSpacing() * (frets - 1) / 2, nSize, dScale, pStringX, pFretY, crGrid, crDot,
         nFlags, MODE_DIAGRAM_AND_NAME);
}

// Adds the same truncated half width that Draw subtracts again, so the first string lands exactly
// on x. Scale and size must be set first for StringSpacing.
void CGuitarChordChunkDrawer::DrawLeftAligned(CDC* pDC, CDrawContext* pContext, int x, int y, int nSize,
                                              double dScale, int* pStringX, int* pFretY, COLORREF crGrid,
                                              COLORREF crDot, UINT nFlags)
{
    scale = dScale;
    size = nSize;
    const int strings = chord != nullptr ? chord->StringCount() : CGuitarChunkData::kDefaultStrings;
    Draw(pDC, pContext, x + int((strings - 1) * 0.5 * StringSpacing()), y, nSize, dScale, pStringX, pFretY, crGrid,
         crDot, nFlags, MODE_DIAGRAM_AND_NAME);
}

void CGuitarChordChunkDrawer::Bar(int left, int top, int right, int bottom, COLORREF crColor)
{
    dc->FillSolidRect(std::min(left, right), std::min(top, bottom), std::abs(right - left), std::abs(bottom - top),
                      crColor);
}

// Draws the nut, the fret lines and the strings. The optional arrays receive pixel positions and
// need room for one value per string and one per fret line.
void CGuitarChordChunkDrawer::DrawGrid(int* pStringX, int* pFretY)
{
    const int strings = chord->StringCount();
    const int frets = chord->FretLineCount();
    const int ss = StringSpacing();
    const int fs = FretSpacing();
    const int t = LineThickness();
    const int nut = NutThickness();
    const int lastString = gridLeft + (strings - 1) * ss;
    CPen pen(PS_SOLID, 1, gridColour);
    CPen* pOldPen = dc->SelectObject(&pen);

    // The nut is built upwards from gridTop, so its thickness does not move the frets. Adding t on
    // the right covers the last string, which is drawn from its x to x + t.
    if (nut > 1) {
        Bar(gridLeft, gridTop - nut, lastString + t, gridTop, gridColour);
    } else {
        dc->MoveTo(gridLeft, gridTop);
        dc->LineTo(lastString + t, gridTop);
    }
    if (pFretY != nullptr)
        pFretY[0] = gridTop;
    for (int k = 1; k < frets; ++k) {
        const int y = gridTop + k * fs;
        if (t > 1) {
            Bar(gridLeft, y - t, lastString + t, y, gridColour);
        } else {
            dc->MoveTo(gridLeft, y);
            dc->LineTo(lastString + t, y);
        }
        if (pFretY != nullptr)
            pFretY[k] = y;
    }
    for (int j = 0; j < strings; ++j) {
        const int x = gridLeft + j * ss;
        if (t < 2) {
            dc->MoveTo(x, gridTop);
            dc->LineTo(x, gridTop + (frets - 1) * fs);
        } else {
            Bar(x, gridTop, x + t, gridTop + (frets - 1) * fs, gridColour);
        }
        if (pStringX != nullptr)
            pStringX[j] = x;
    }
    dc->SelectObject(pOldPen);
}

void CGuitarChordChunkDrawer::DrawDot(int nString, int nFret)
{
    const int r = DotRadius();
    const int t = std::max(1, LineThickness());
    const int x = gridLeft + t / 2 + nString * StringSpacing();
    // Half a fret back from line nFret is the middle of its space. With a spacing of 16, t = 1 and
    // a nudge of 1, fret 2 gives 23 + 1 = 24 below gridTop.
    const int y = gridTop + int((nFret - 0.5) * FretSpacing() - t * 0.5) + Nudge();
    CPen pen(PS_SOLID, 1, dotColour);
    CBrush brush(dotColour);
    CPen* pOldPen = dc->SelectObject(&pen);
    CBrush* pOldBrush = dc->SelectObject(&brush);
    dc->Ellipse(x - r, y - r, x + r, y + r);
    dc->SelectObject(pOldBrush);
    dc->SelectObject(pOldPen);
}

void CGuitarChordChunkDrawer::DrawOpen(int nString)
{
    const int r = DotRadius();
    const int x = gridLeft + nString * StringSpacing();
    // The circle sits above the nut: at size 100 and scale 100 in mode 0 its centre is 9 pixels
    // above gridTop and its radius 4, while the nut takes 3.
    const int y = gridTop + Nudge() - OpenHeight();
    CPen pen(PS_SOLID, std::max(1, LineThickness()), dotColour);
    CBrush brush(0xFFFFFF);
    CPen* pOldPen = dc->SelectObject(&pen);
    CBrush* pOldBrush = dc->SelectObject(&brush);
    dc->Ellipse(x - r, y - r, x + r, y + r);
    dc->SelectObject(pOldBrush);
    dc->SelectObject(pOldPen);
}

void CGuitarChordChunkDrawer::DrawMuted(int nString)
{
    const int r = DotRadius();
    const int width = std::max(1, LineThickness());
    const int x = gridLeft + width / 2 + nString * StringSpacing();
    const int y = gridTop - OpenHeight();
    // Thin lines leave out their last pixel: reach one further.
    const int e = LineThickness() < 2 ? 1 : 0;
    CPen pen(PS_SOLID, width, dotColour);
    CPen* pOldPen = dc->SelectObject(&pen);
    dc->MoveTo(x - r, y - r);
    dc->LineTo(x + r + e, y + r + e);
    dc->MoveTo(x - r, y + r);
    // This stroke runs upwards, so the extra pixel is subtracted from y here.
    dc->LineTo(x + r + e, y - r - e);
    dc->SelectObject(pOldPen);
}

void CGuitarChordChunkDrawer::DrawBarre(int nFirst, int nLast, int nFret)
{
    // A barre needs two different strings, so a last string at or before the first draws nothing.
    if (nFirst >= nLast)
        return;
    const int ss = StringSpacing();
    const int fs = FretSpacing();
    const int x0 = gridLeft + nFirst * ss;
    // Four bits can name a string up to 15, so the end is held to the last string of this chord.
    const int x1 = gridLeft + std::min(nLast, chord->StringCount() - 1) * ss;
    const int y = gridTop + nFret * fs - fs / 2;
    const int span = x1 - x0;
    int h = fs / 2;
    // Wide barres arch higher: a spacing of 16 and a span of 70 give max(8, 17) = 17. At fret 0 a
    // span of up to 96 keeps the flat 8. The curve itself rises to three quarters of h.
    if (nFret != 0 || span > 96)
        h = std::max(h, span / 4);
    const int n = h < 4 ? 3 : 5;
    CPen pen(PS_SOLID, 1, dotColour);
    CBrush brush(dotColour);
    CPen* pOldPen = dc->SelectObject(&pen);
    CBrush* pOldBrush = dc->SelectObject(&brush);
    // Each pass moves the control points one pixel up and inwards while the ends stay put, which
    // thickens the arc in the middle and leaves its tips thin.
    for (int k = 0; k < n; ++k) {
        const POINT points[4] = {{x0, y}, {x0 + span / 3 + k, y - h - k}, {x1 - span / 3 - k, y - h - k}, {x1, y}};
        dc->PolyBezier(points, 4);
    }
    dc->SelectObject(pOldBrush);
    dc->SelectObject(pOldPen);
}

void CGuitarChordChunkDrawer::DrawFirstFret()
{
    const int first = chord->FirstFret();
    if (first <= 1)
        return;
    const int ss = StringSpacing();
    CChordTextFont font(dc, int(ss * 212.8 / 100.0), nameFont, TA_BASELINE | TA_LEFT, textColour);
    if (!font.IsSelected())
        return;
    CString label;
    label.Format("%dfr.", first);
    // The label starts half a string spacing right of the last string: with six strings 14 apart
    // that is 77, against 70 for the string.
    dc->TextOut(gridLeft + int((chord->StringCount() - 0.5) * ss), gridTop, label);
}

// Centres the name over the strings, either 4 fret spacings below gridTop, whatever the number of
// fret lines, or 1.5 above it. With a context the name is drawn as a chord symbol; without one it
// is plain text in the chord's own font.
void CGuitarChordChunkDrawer::DrawName(CDrawContext* pContext, bool bBelow, bool bSmall)
{
    const int ss = StringSpacing();
    const int fs = FretSpacing();
    const int y = bBelow ? gridTop + 4 * fs : gridTop - int(1.5 * fs);
    const int x = gridLeft + int((chord->StringCount() * 0.5 - 0.5) * ss) + 1;
    if (pContext != nullptr) {
        pContext->PushTextColor(textColour);
        pContext->TextChordSymbol(x, y, name, bSmall);
        pContext->PopTextColors(1);
        return;
    }
    // The division by 13 drops its remainder first, so the size moves in steps: a height of -26
    // with strings 14 apart gives 2 * 266 * 14 / 100 = 74.
    CChordTextFont font(dc, std::abs(int(nameFont.lfHeight) / 13) * 266 * ss / 100, nameFont,
                        TA_BASELINE | TA_CENTER, textColour);
    if (font.IsSelected())
        dc->TextOut(x, y, name);
}

} // namespace qv
