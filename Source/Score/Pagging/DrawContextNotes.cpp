// Drawing of notes, chords and rests: heads, accidentals, stems with flags and
// tremolo strokes, dots, ledger lines, articulations, rests, cross-staff
// voicing lines and the ghost of a dragged head; and the helpers every
// drawing routine of the context shares.
//
// Every routine draws on the current staff entry in the caller's colours and
// does nothing without a device context.
#include "Score/Pagging/DrawContext.h"
#include "Score/ArticulationSet.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qv {

// ------------------------------------------------------------------ shared helpers

int CDrawContext::CurrentSpace() const
{
    const DrawStaffEntry* pStaff = GetCurrentStaffEntry();
    return pStaff != nullptr ? pStaff->space : 0;
}

int CDrawContext::Thickness(int nLayoutUnits, int nMinimum) const
{
    return std::max(nMinimum, int(m_dScale * nLayoutUnits / 100.0));
}

void CDrawContext::FillBox(int left, int top, int right, int bottom)
{
    if (m_pDC == nullptr)
        return;
    const CRect rect(std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom));
    if (rect.Width() > 0 && rect.Height() > 0 && !IsCulled(rect.left, rect.top, rect.right, rect.bottom))
        m_pDC->FillRect(&rect, m_pDC->GetCurrentBrush());
}

void CDrawContext::PrepareStaffFonts(int nStaffSpace)
{
    PrepareFonts(m_pDC, nStaffSpace, m_nTextStaffSpace, m_dScale);
}

int CDrawContext::BottomLineY(const DrawStaffEntry& entry) const
{
    return entry.top + (entry.topLinePos - entry.bottomLinePos) / 2 * entry.space;
}

// ------------------------------------------------------------------ heads and accidentals

void CDrawContext::DrawNoteHead(int x, int nDurationCode, int nPitch, bool bLeftOfStem, int nHeadShape)
{
    if (m_pDC == nullptr)
        return;
    PrepareStaffFonts(CurrentSpace());
    const int y = PositionToY(nPitch);
    if (nDurationCode == 1 || nDurationCode == 2)
        GlyphWholeHead(OriginPx(x) + (m_nPenWidth + 1) / 2, y, nDurationCode, bLeftOfStem);
    else
        GlyphNoteHead(OriginPx(x) - m_nPenWidth / 2, y, nHeadShape, bLeftOfStem, nDurationCode == 3, m_nPenWidth);
}

void CDrawContext::DrawLongaHead(int x, int nPitch, bool bLeftOfStem, bool bStemDown)
{
    if (m_pDC == nullptr)
        return;
    PrepareStaffFonts(CurrentSpace());
    GlyphLongaHead(OriginPx(x) + (m_nPenWidth + 1) / 2, PositionToY(nPitch), bLeftOfStem, bStemDown);
}

void CDrawContext::DrawGraceHead(int x, int nPitch, bool bLeftOfStem)
{
    if (m_pDC == nullptr)
        return;
    PrepareStaffFonts(CurrentSpace());
    GlyphGraceHead(OriginPx(x) - m_nPenWidth / 2, PositionToY(nPitch), bLeftOfStem, m_nPenWidth);
}

void CDrawContext::DrawAccidental(int x, int nPitch, int nAccidentalCode)
{
    if (m_pDC == nullptr)
        return;
    PrepareStaffFonts(CurrentSpace());
    GlyphAccidental(OriginPx(x), PositionToY(nPitch), nAccidentalCode, true);
}

void CDrawContext::DrawGraceAccidental(int x, int nPitch, int nAccidentalCode)
{
    if (m_pDC == nullptr)
        return;
    PrepareStaffFonts(CurrentSpace());
    GlyphGraceAccidental(OriginPx(x), PositionToY(nPitch), nAccidentalCode, true);
}

// ------------------------------------------------------------------ stems

void CDrawContext::DrawStem(int x, int nDurationCode, int nLowestPitch, int nHighestPitch, int nLength,
                            int nGraceKind, int nTremoloStrokes)
{
    if (m_pDC == nullptr)
        return;
    const bool bUp = nLength > 0;
    const int farY = bUp ? FinePositionToY(nLength + nHighestPitch * 256) : FinePositionToY(nLength + nLowestPitch * 256);
    const int nearY = bUp ? PositionToY(nLowestPitch) : PositionToY(nHighestPitch);
    const int left = OriginPx(x) - m_nPenWidth / 2;
    if (nDurationCode > 2)
        FillBox(left, std::min(farY, nearY), left + m_nPenWidth, std::max(farY, nearY));

    const int s = CurrentSpace();
    PrepareStaffFonts(s);
    if (nDurationCode > 4) {
        const int flags = nDurationCode - 4;
        if (nGraceKind == 1)
            GlyphFlags(left, farY, flags, !bUp);
        else if (nGraceKind == 2)
            GlyphGraceFlags(left, farY, flags, !bUp);
        else
            GlyphNoteSymbol(left, farY, flags, !bUp);
    }
    if (nTremoloStrokes > 0 && nGraceKind == 0) {
        // Flags stand beyond the strokes: the chord's stem is that much
        // longer (TremoloFlagRoom), and the strokes keep their place.
        const int flags = nDurationCode > 4 ? nDurationCode - 4 : 0;
        const int room = s * TremoloFlagRoom(flags, nTremoloStrokes) / 512;
        GlyphTremolo(OriginPx(x), bUp ? farY + s + room : farY - s - room, nTremoloStrokes, !bUp);
    }
}

// ------------------------------------------------------------------ dots and ledger lines

void CDrawContext::DrawDots(int x, int nCount, const std::vector<int>& positions)
{
    if (m_pDC == nullptr)
        return;
    const int s = CurrentSpace();
    PrepareStaffFonts(s);
    for (int position : positions)
        for (int j = 0; j < nCount; ++j)
            GlyphDot(OriginPx(x) + j * (s * 3 / 4), PositionToY(position));
}

void CDrawContext::DrawLedgerLines(int x, int nLowLeft, int nHighLeft, int nLowRight, int nHighRight, int nHeadSize,
                                   int nBottomLine, int nTopLine)
{
    if (m_pDC == nullptr)
        return;
    const int s = CurrentSpace();
    const int t = Thickness(91, 1);
    const int half = nHeadSize == 1 ? s * 3 / 4 : nHeadSize == 2 ? s * 7 / 4 : s * 6 / 4;
    const int w = nHeadSize == 1 ? s * 9 / 16 : s * 9 / 8;
    const int xc = OriginPx(x);
    // At most 25 ledger lines either way.
    const int lowest = std::min(std::max(nLowLeft, nBottomLine - 50), std::max(nLowRight, nBottomLine - 50));
    const int highest = std::max(std::min(nHighLeft, nTopLine + 50), std::min(nHighRight, nTopLine + 50));
    const auto line = [&](int p, bool bShortLeft, bool bShortRight) {
        const int y = PositionToY(p) - t / 2;
        FillBox(xc - half + (bShortLeft ? w : 0), y, xc + half - (bShortRight ? w : 0), y + t);
    };
    for (int p = nBottomLine - 2; p >= lowest; p -= 2)
        line(p, p < nLowLeft, p < nLowRight);
    for (int p = nTopLine + 2; p <= highest; p += 2)
        line(p, p > nHighLeft, p > nHighRight);
}

// ------------------------------------------------------------------ articulations

void CDrawContext::DrawArticulations(int x, int nAbove, int nBelow, const BYTE* pRecord, int nFermata,
                                     const signed char* pFurther)
{
    if (m_pDC == nullptr)
        return;
    PrepareStaffFonts(CurrentSpace());
    const int xc = OriginPx(x);
    int above = nAbove;
    int below = nBelow;
    const auto mark = [&](int kind, bool bAbove, int position) {
        GlyphArticulation(xc, PositionToY(position), kind, bAbove);
    };
    const auto accidental = [&](int code, int position) {
        if (code != 0)
            GlyphGraceAccidental(xc, PositionToY(position), code, false);
    };
    // Three positions over the top line (under the bottom line) of a
    // five-line staff: ornaments keep clear of the staff.
    constexpr int kOrnamentAbove = POSITION_CURRENT_STAFF | 0x800B;
    constexpr int kOrnamentBelow = POSITION_CURRENT_STAFF | 0x7FFD;

    // A further mark of `steps` half spaces' ink, stacked outward on its side.
    const auto further = [&](int index, int glyphAbove, int glyphBelow, int steps) {
        const int value = pFurther != nullptr ? pFurther[index] : 0;
        if (value < 0) {
            GlyphMark(xc, PositionToY(above), glyphAbove);
            above += steps;
        } else if (value > 0) {
            GlyphMark(xc, PositionToY(below - steps + 1), glyphBelow);
            below -= steps + 1;
        }
    };
    using Further = ArticulationSet::Further;
    if (pRecord != nullptr) {
        const auto side = [&](int index) { return int(static_cast<signed char>(pRecord[index])); };
        const int upper = pRecord[13];
        const int lower = pRecord[14];
        // Tenuto, then staccato: two positions each.
        for (const auto& [index, kind] : {std::pair{4, 1}, std::pair{0, 0}}) {
            if (side(index) < 0) {
                mark(kind, true, above);
                above += 2;
            } else if (side(index) > 0) {
                mark(kind, false, below);
                below -= 2;
            }
        }
        // The strokes and dots' kin beside them, nearest the heads too.
        further(Further::STACCATISSIMO, GLYPH_STACCATISSIMO_ABOVE, GLYPH_STACCATISSIMO_BELOW, 3);
        further(Further::SPICCATO, GLYPH_SPICCATO, GLYPH_SPICCATO, 2);
        further(Further::STRESS, GLYPH_STRESS, GLYPH_STRESS, 2);
        further(Further::UNSTRESS, GLYPH_UNSTRESS_ABOVE, GLYPH_UNSTRESS_BELOW, 2);
        // Accent, then strong accent: a step further below.
        for (const auto& [index, kind] : {std::pair{1, 2}, std::pair{2, 3}}) {
            if (side(index) < 0) {
                mark(kind, true, above);
                above += 2;
            } else if (side(index) > 0) {
                mark(kind, false, below - 1);
                below -= 3;
            }
        }
        further(Further::SWELL_ACCENT, GLYPH_SOFT_ACCENT, GLYPH_SOFT_ACCENT, 2);
        if (side(5) < 0) { // inverted mordent
            above = std::max(above, kOrnamentAbove);
            mark(5, true, above);
            above += 2;
            accidental(upper, above + 1);
            above += 3;
        } else if (side(5) > 0) {
            below = std::min(below, kOrnamentBelow);
            accidental(upper, below);
            below -= 2;
            mark(5, false, below - 1);
            below -= 3;
        }
        if (side(6) < 0) { // mordent
            above = std::max(above, kOrnamentAbove);
            accidental(lower, above);
            above += 2;
            mark(4, true, above);
            above += 2;
        } else if (side(6) > 0) {
            below = std::min(below, kOrnamentBelow);
            mark(4, false, below - 1);
            below -= 3;
            accidental(lower, below);
            below -= 2;
        }
        if (side(3) < 0) { // turn
            accidental(lower, above);
            above += 2;
            mark(8, true, above);
            accidental(upper, above + 3);
            above += upper != 0 ? 5 : 3;
        } else if (side(3) > 0) {
            accidental(upper, below);
            below -= 2;
            mark(8, false, below - 1);
            accidental(lower, below - 3);
            below -= lower != 0 ? 5 : 3;
        }
        switch (pRecord[8]) { // bowing
        case 255:
            mark(6, true, above);
            above += 2;
            break;
        case 1:
            mark(6, false, below);
            below -= 2;
            break;
        case 254:
            mark(7, true, above);
            above += 2;
            break;
        case 2:
            mark(7, false, below);
            below -= 2;
            break;
        default:
            break;
        }
        // The string players' marks with the bowing.
        const bool artificial = pFurther != nullptr && std::abs(pFurther[Further::HARMONIC]) == 2;
        further(Further::HARMONIC, artificial ? GLYPH_HARMONIC_ARTIFICIAL : GLYPH_HARMONIC,
                artificial ? GLYPH_HARMONIC_ARTIFICIAL : GLYPH_HARMONIC, 2);
        further(Further::OPEN_STRING, GLYPH_OPEN_STRING, GLYPH_OPEN_STRING, 3);
        further(Further::STOPPED, GLYPH_STOPPED, GLYPH_STOPPED, 3);
        further(Further::SNAP_PIZZICATO, GLYPH_SNAP_PIZZICATO, GLYPH_SNAP_PIZZICATO, 3);
    }
    // A fermata never stands among the staff lines: over a low note it keeps
    // as clear of the staff as the ornaments (the layout's box of it,
    // kFermataClearAbove and kFermataClearBelow, reaches as far).
    if (nFermata < 0) {
        mark(9, true, std::max(above, kOrnamentAbove));
    } else if (nFermata > 0) {
        below = std::min(below, kOrnamentBelow + 2);
        mark(9, false, below - 2);
        below -= 4;
    }
    if (pRecord != nullptr && (pRecord[9] == 1 || pRecord[9] == 2))
        TextDynamicMark(xc, PositionToY(below - 2), pRecord[9] == 1 ? 11 : 12);
}

void CDrawContext::DrawHeadLines(int nLeft, int nRight, int nPosition, const signed char* pFurther)
{
    if (m_pDC == nullptr || pFurther == nullptr)
        return;
    PrepareStaffFonts(CurrentSpace());
    // A quarter space clear of the heads.
    const int gap = CurrentSpace() / 4;
    const int y = PositionToY(nPosition);
    using Further = ArticulationSet::Further;
    for (const auto& [index, glyph] : {std::pair{Further::SCOOP, GLYPH_SCOOP}, std::pair{Further::PLOP, GLYPH_PLOP}}) {
        if (pFurther[index] != 0)
            GlyphMark(OriginPx(nLeft) - gap, y, glyph, false);
    }
    for (const auto& [index, glyph] :
         {std::pair{Further::DOIT, GLYPH_DOIT}, std::pair{Further::FALLOFF, GLYPH_FALLOFF}}) {
        if (pFurther[index] != 0)
            GlyphMark(OriginPx(nRight) + gap, y, glyph, false);
    }
}

// ------------------------------------------------------------------ rests, voicing lines, ghosts

void CDrawContext::DrawRest(int x, int nRestCode, int nPitch)
{
    if (m_pDC == nullptr)
        return;
    PrepareStaffFonts(CurrentSpace());
    GlyphRest(OriginPx(x), PositionToY(nPitch), nRestCode);
}

void CDrawContext::DrawCrossStaffLine(int x1, int nFine1, int x2, int nFine2, bool bDotted, int nVoice, UINT nFlags)
{
    if (m_pDC == nullptr)
        return;
    const int half = CurrentSpace() / 2;
    PushPen(GetStateColor(nVoice, nFlags, 0), m_nPenWidth, PS_SOLID);
    const int ax = OriginPx(x1) + half;
    const int ay = FinePositionToY(nFine1);
    const int bx = OriginPx(x2) - half;
    const int by = FinePositionToY(nFine2);
    if (bDotted) {
        DrawDottedLine(ax, ay, bx, by, half);
    } else {
        m_pDC->MoveTo(ax, ay);
        m_pDC->LineTo(bx, by);
    }
    PopPens(1);
}

void CDrawContext::DrawDottedLine(int x1, int y1, int x2, int y2, int nDash)
{
    if (m_pDC == nullptr)
        return;
    const int dash = std::max(1, nDash);
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    const int length = std::max(std::abs(dx), std::abs(dy));
    if (length == 0)
        return;
    for (int t = 0; t < length; t += 2 * dash) {
        const int e = std::min(t + dash, length);
        m_pDC->MoveTo(x1 + dx * t / length, y1 + dy * t / length);
        m_pDC->LineTo(x1 + dx * e / length, y1 + dy * e / length);
    }
}

void CDrawContext::DrawHeadGhost(int x, int nPosition)
{
    if (m_pDC == nullptr)
        return;
    const int y1 = PositionToY(nPosition + 1);
    const int y2 = PositionToY(nPosition - 1);
    const int h = std::abs(y1 - y2);
    const int mid = (y1 + y2) / 2;
    const int r = int(h / 2.5);
    const int xc = OriginPx(x) - CurrentSpace() / 2;
    const int odd = h % 2;
    // An outline: an empty brush for the one ellipse.
    CBrush hollow;
    CBrush* pPrevious = m_pDC->SelectObject(&hollow);
    m_pDC->Ellipse(xc - r, mid - r, xc + r + 1 + odd, mid + r + 1 + odd);
    m_pDC->SelectObject(pPrevious);
}

} // namespace qv
