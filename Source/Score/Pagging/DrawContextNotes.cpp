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
#include "Score/MarkStack.h"
#include "Score/Note.h"
#include "Score/Pagging/MusicFont.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qv {

// ------------------------------------------------------------------ shared helpers

int CDrawContext::CurrentSpace() const
{
    // With no current entry the space is 0, so sizes derived from it shrink to zero or to their
    // own minimum instead of a null entry being read.
    const DrawStaffEntry* pStaff = GetCurrentStaffEntry();
    return pStaff != nullptr ? pStaff->space : 0;
}

int CDrawContext::Thickness(int nLayoutUnits, int nMinimum) const
{
    // Layout units count as hundredths of the scale, and the result is cut down to whole pixels:
    // 91 units at scale 2.5 give 2.275, so 2. The minimum keeps thin lines from vanishing at small
    // scales.
    return std::max(nMinimum, int(m_dScale * nLayoutUnits / 100.0));
}

// Fills with whatever brush is selected, so the caller's colour must already be in the device
// context.
void CDrawContext::FillBox(int left, int top, int right, int bottom)
{
    if (m_pDC == nullptr)
        return;
    // Sorting the edges lets callers pass opposite corners in either order. A box with no width or
    // height, or one that is culled, draws nothing.
    const CRect rect(std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom));
    if (rect.Width() > 0 && rect.Height() > 0 && !IsCulled(rect.left, rect.top, rect.right, rect.bottom))
        m_pDC->FillRect(&rect, m_pDC->GetCurrentBrush());
}

// Must run before the glyph calls of a routine, because the fonts follow the space of the staff
// entry being drawn. Text has its own staff space and need not follow that size.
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
    // Only the head is left out here; the stem comes from DrawStem and is not affected.
    if (nHeadShape == CNoteChunk::HEAD_NONE)
        return;
    // The x offsets match the stem box of DrawStem, which starts half a pen width left of the
    // origin. Codes 1 and 2 are placed from the right edge of that box, the others from its left
    // edge: a pen width of 3 gives +2 and -1.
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
    // The sign of the length carries the direction, and a length of 0 counts as down.
    const bool bUp = nLength > 0;
    // Lengths are in 256ths of a position and are measured from the outermost head on the stem's
    // side. A length of 1792 above a highest pitch of 4 ends at 2816, which is position 11. The
    // near end lies at the opposite outermost head, so the stem runs through the whole chord.
    const int farY = bUp ? FinePositionToY(nLength + nHighestPitch * 256) : FinePositionToY(nLength + nLowestPitch * 256);
    const int nearY = bUp ? PositionToY(nLowestPitch) : PositionToY(nHighestPitch);
    const int left = OriginPx(x) - m_nPenWidth / 2;
    // Codes 1 and 2 get no stem, but farY is still used below to place their tremolo strokes.
    if (nDurationCode > 2)
        FillBox(left, std::min(farY, nearY), left + m_nPenWidth, std::max(farY, nearY));

    const int s = CurrentSpace();
    PrepareStaffFonts(s);
    // Flags start at code 5 with one, code 6 has two, and so on. They hang from the far end of the
    // stem.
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
        // The room is in fine units, 512 to a space: 256 per position and two positions per space.
        // The strokes sit one space plus this room in from the far end, towards the heads.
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
    // The step is rounded once and then multiplied, so the dots of a row stay evenly spaced: 7
    // pixels apart for a space of 10.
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
    // Half the length of a full line, by head size. With a space of 16 this is 12 for size 1, 28
    // for size 2 and 24 otherwise.
    const int half = nHeadSize == 1 ? s * 3 / 4 : nHeadSize == 2 ? s * 7 / 4 : s * 6 / 4;
    const int w = nHeadSize == 1 ? s * 9 / 16 : s * 9 / 8;
    const int xc = OriginPx(x);
    // At most 25 ledger lines either way.
    const int lowest = std::min(std::max(nLowLeft, nBottomLine - 50), std::max(nLowRight, nBottomLine - 50));
    // The side reaching further decides how many lines are drawn. With the top line at 8, a left
    // head at 13 and a right head at 10, lines fall at 10 and 12; the one at 12 is shortened on
    // the right.
    const int highest = std::max(std::min(nHighLeft, nTopLine + 50), std::min(nHighRight, nTopLine + 50));
    // Draws one line centred on its position, cut by w on a side whose heads do not reach that
    // far.
    const auto line = [&](int p, bool bShortLeft, bool bShortRight) {
        const int y = PositionToY(p) - t / 2;
        FillBox(xc - half + (bShortLeft ? w : 0), y, xc + half - (bShortRight ? w : 0), y + t);
    };
    // Lines lie on every second position, so a head just below the bottom line gets none.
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
    // The layout measured the same stack (CStemChunk::Place), so that what
    // it keeps other marks clear of is what is drawn here.
    for (const StackedMark& mark : MarkStack::Build(nAbove, nBelow, pRecord, nFermata, pFurther).marks) {
        // The stack has already settled order and spacing; the kind only selects the drawing
        // routine.
        const int y = PositionToY(mark.position);
        switch (mark.kind) {
        case StackedMark::SIGN:
            GlyphArticulation(xc, y, mark.code, mark.bAbove);
            break;
        case StackedMark::GLYPH:
        case StackedMark::FERMATA:
            GlyphMark(xc, y, mark.code);
            break;
        case StackedMark::ACCIDENTAL:
            GlyphGraceAccidental(xc, y, mark.code, false);
            break;
        case StackedMark::SFORZATO:
            TextDynamicMark(xc, y, mark.code == 1 ? 11 : 12);
            break;
        }
    }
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
    // Each entry is tested on its own, so several lines can appear at one head. These two end up
    // left of the heads, the next two right of them.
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
    // The pen pushed here is used by both branches and must be popped once at the end, so no
    // return may come between.
    PushPen(GetStateColor(nVoice, nFlags, 0), m_nPenWidth, PS_SOLID);
    // Both ends are drawn in by half a space, which takes x1 as the left end: 100 and 160 with a
    // space of 10 become 105 and 155.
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
    // A dash of 0 would keep the loop below from ever advancing.
    const int dash = std::max(1, nDash);
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    // Stepping along the longer axis keeps the dashes even at any slope; a length of 0 has to
    // leave before the divisions.
    const int length = std::max(std::abs(dx), std::abs(dy));
    if (length == 0)
        return;
    // Dashes and gaps are equally long. For dx 20, dy 10 and dash 4 the dashes cover 0 to 4, 8 to
    // 12 and 16 to 20 in x, and 0 to 2, 4 to 6 and 8 to 10 in y. The last dash is cut at the end
    // point.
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
    // The neighbouring positions on either side give the height of one space in pixels, as rounded
    // at this spot on the staff.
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
    // The right and bottom edges of an ellipse are exclusive, hence the extra 1. An odd height
    // puts the true centre half a pixel below mid, so one more pixel is added: y 100 and 111 give
    // mid 105, radius 4 and a span from 101 to 111.
    m_pDC->Ellipse(xc - r, mid - r, xc + r + 1 + odd, mid + r + 1 + odd);
    // The earlier brush must return before hollow is destroyed at the end of the scope, and
    // FillBox relies on the selected brush for its colour.
    m_pDC->SelectObject(pPrevious);
}

} // namespace qv
