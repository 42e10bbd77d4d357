// Drawing of what belongs to a staff and its measures: clefs (with the octave
// "8" and tablature string names), key and time signatures, barlines with
// their repeat dots, measure numbers and volta brackets, and the measure body
// (background, staff lines, repeat-last sign, multi-measure rest count).
#include "Score/Pagging/DrawContext.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Score/Note.h"

#include <algorithm>
#include <iterator>

namespace qv {

namespace {

CString Number(int n)
{
    CString text;
    text.Format("%i", n);
    return text;
}

} // namespace

// ------------------------------------------------------------------ clefs

int CDrawContext::ClefDrawType(int nClefKind, bool bHasStringList, int* pPitch)
{
    // Each row pairs the type code that DrawClef switches on with the staff position its glyph is
    // placed at.
    struct Row {
        int type;
        int pitch;
    };
    // The index is the clef kind, so the order of the rows matters and a new kind goes at the end.
    // Several kinds share a glyph type and differ only in position: kinds 3, 4, 5, 12 and 16 are
    // all type 4, at 0x8002, 0x8004, 0x8006, 0x8000 and 0x8008.
    static constexpr Row kRows[] = {
        {1, 0x8002}, {1, 0x8002}, {2, 0x8006}, {4, 0x8002}, {4, 0x8004}, {4, 0x8006}, {6, 0x8002},
        {7, 0x8002}, {8, 0x8006}, {9, 0x8006}, {10, 0x8004}, {11, 0x8006}, {4, 0x8000},
        {2, 0x8004}, {2, 0x8008}, {1, 0x8000}, {4, 0x8008},
    };
    // A kind outside the table, negative ones included, falls back to row 1, which is type 1 at
    // 0x8002.
    const Row row = nClefKind >= 0 && nClefKind < int(std::size(kRows)) ? kRows[nClefKind] : kRows[1];
    // The position is written even when the type returned below is 0, so a caller can still place
    // the string names with it.
    if (pPitch != nullptr)
        *pPitch = row.pitch;
    // A tablature clef with its string list names the strings instead.
    return nClefKind == 11 && bHasStringList ? 0 : row.type;
}

// Draws the clef in two parts: the octave figure first, for types 6 to 9, then the glyph. Octave
// types have no glyph of their own: 6 and 7 become type 1, and 8 and 9 become type 2. Type 0,
// which ClefDrawType returns for a tablature clef with string names, is rejected by the switch and
// draws nothing.
void CDrawContext::DrawClef(int nClefType, int x, int nPitch, bool bSmall)
{
    if (m_pDC == nullptr)
        return;
    // Bit 0x100 on an octave clef (6 to 9): its figure is 15, two octaves.
    constexpr int kTwoOctaves = 0x100;
    const bool bTwoOctaves = (nClefType & kTwoOctaves) != 0;
    // The bit has to come off before the switch, or 0x106 would be rejected as unknown instead of
    // being drawn as type 6 with the figure 15. On a type without a figure the bit has no effect.
    const int clefType = nClefType & ~kTwoOctaves;
    switch (clefType) {
    case 1:
    case 2:
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
        break;
    default:
        return; // no such clef: nothing is drawn
    }
    const int s = CurrentSpace();
    PrepareStaffFonts(s);
    const int y = PositionToY(nPitch);
    const int xp = OriginPx(x);
    const int d = bSmall ? s * 3 / 4 : s;
    const char* const pszFigure = bTwoOctaves ? "15" : "8";
    // A 15 is twice as wide as the 8 it replaces: it stands further from
    // the glyph beside it, and a G clef's stands clear over its spike or
    // under its tail.
    const int wider = bTwoOctaves ? 1 : 0;
    int type = clefType;
    switch (clefType) {
    // The figure goes above the glyph. With a space of 8 at full size, an 8 is centred 4 pixels
    // right of xp and 24 above y, a 15 at 8 right and 32 above. A small clef uses half a space
    // here, not the three quarters used by the other cases.
    case 6: {
        const int d6 = bSmall ? s / 2 : s;
        TextCentred(xp + d6 / 2 + wider * d6 / 2, y - 3 * d6 - wider * d6, 2, pszFigure);
        type = 1;
        break;
    }
    // The figure goes below the glyph. With d at 8, an 8 stands 20 pixels right and 20 below,
    // while a 15 moves left to 12 and down to 32.
    case 7:
        TextCentred(xp + 5 * d / 2 - wider * d, y + 5 * d / 2 + wider * 3 * d / 2, 2, pszFigure);
        type = 1;
        break;
    case 8:
        TextCentred(xp + d / 2, y - d - wider * d / 4, 2, pszFigure);
        type = 2;
        break;
    case 9:
        TextCentred(xp + 2 * d + wider * d, y + 3 * d, 2, pszFigure);
        type = 2;
        break;
    default:
        break;
    }
    GlyphClef(type, bSmall, xp, y);
}

void CDrawContext::DrawTabClef(int x, int nPitch, const CString& name)
{
    if (m_pDC == nullptr)
        return;
    PrepareStaffFonts(CurrentSpace());
    const int y = PositionToY(nPitch);
    // The halo in the paper colour knocks the staff line out behind the name.
    PushColor(GetStateColor(-1, DRAW_PAPER, 0));
    TextTabHalo(OriginPx(x), y, name, 1 + int(m_dScale * 91 / 100.0));
    PopColor(1);
    // This second pass must follow the halo and the PopColor: it writes the name without widening,
    // in the caller's colour, on top of the cleared area.
    TextTabHalo(OriginPx(x), y, name, 0);
}

// ------------------------------------------------------------------ signatures

void CDrawContext::DrawKeySignature(int x, int nAccidentalCode, const std::vector<int>& naturals,
                                    const std::vector<int>& accidentals)
{
    if (m_pDC == nullptr)
        return;
    const int s = CurrentSpace();
    PrepareStaffFonts(s);
    // Signs start half a space in and advance one space each, naturals before the new accidentals.
    // With a space of 8 and x at pixel 100, two naturals go at 104 and 112 and the first
    // accidental at 120. Either list may be empty.
    int gx = OriginPx(x) + s / 2;
    for (int position : naturals) {
        GlyphAccidental(gx, PositionToY(position), ACCIDENTAL_NATURAL, false);
        gx += s;
    }
    for (int position : accidentals) {
        GlyphAccidental(gx, PositionToY(position), nAccidentalCode, false);
        gx += s;
    }
}

// Above a tablature staff the signature is set at half size, one and a half spaces over the top
// line (12 pixels for a space of 8). Otherwise it is placed at the middle line, position 0x8004 of
// the current staff.
void CDrawContext::DrawTimeSignature(int x, int nNumerator, int nDenominator, bool bAboveTab)
{
    if (m_pDC == nullptr)
        return;
    const DrawStaffEntry* pStaff = GetCurrentStaffEntry();
    if (pStaff == nullptr)
        return;
    const int s = pStaff->space;
    const int fontSpace = bAboveTab ? s / 2 : s;
    PrepareStaffFonts(fontSpace);
    const int y = bAboveTab ? pStaff->top - 3 * s / 2 : PositionToY(POSITION_CURRENT_STAFF | 0x8004);
    GlyphTimeSignature(OriginPx(x), y, nNumerator, nDenominator);
}

void CDrawContext::DrawCompositeTimeSignature(int nLeft, int nRight,
                                              const std::vector<std::pair<std::string, int>>& terms, bool bAboveTab)
{
    const DrawStaffEntry* pStaff = GetCurrentStaffEntry();
    if (m_pDC == nullptr || pStaff == nullptr || terms.empty())
        return;
    const int s = pStaff->space;
    PrepareStaffFonts(bAboveTab ? s / 2 : s);
    const int y = bAboveTab ? pStaff->top - 3 * s / 2 : PositionToY(POSITION_CURRENT_STAFF | 0x8004);
    // Both edges are converted to pixels before averaging, so the sum is centred between them.
    // Size and height follow the same rule as DrawTimeSignature.
    GlyphCompositeTimeSignature((OriginPx(nLeft) + OriginPx(nRight)) / 2, y, terms);
}

// ------------------------------------------------------------------ barlines

std::pair<int, int> CDrawContext::CurrentSystemEntries() const
{
    // Gives the inclusive range of staff entries from the current one down to the end of its
    // system. It does not look upwards, so the current staff must be the system's top one for a
    // barline to reach all its staves. Without a page or a valid staff it returns {0, -1}, for
    // which the callers' loops run zero times.
    const DrawPageEntry* pPage = CurrentPage();
    if (pPage == nullptr || m_nCurStaff < 0 || m_nCurStaff >= int(pPage->staffEntries.size()))
        return {0, -1};
    int last = m_nCurStaff;
    // Either flag ends the system: the last-of-system flag on this entry or the first-of-system
    // flag on the next. From staff 3, with the last flag on staff 5, the result is {3, 5}.
    while (last + 1 < int(pPage->staffEntries.size()) &&
           (pPage->staffEntries[size_t(last)].flags & STAFF_LAST_OF_SYSTEM) == 0 &&
           (pPage->staffEntries[size_t(last + 1)].flags & STAFF_FIRST_OF_SYSTEM) == 0)
        ++last;
    return {m_nCurStaff, last};
}

bool CDrawContext::IsSkippedAtOrigin(const DrawStaffEntry& entry) const
{
    if (!entry.clipped)
        return false;
    // The ranges are measured from the staff's left edge and include both ends: with left at 50
    // and a range of 0 to 100, an origin of 150 is still shown and 151 is not. A clipped staff
    // with no ranges is skipped everywhere.
    const int at = m_nOriginX - entry.left;
    for (const auto& [from, to] : entry.ranges)
        if (at >= from && at <= to)
            return false;
    return true;
}

// Reduces the requested type to the one that fits the place, derives pixel widths from the scale,
// then composes the barline from strokes and dots around the origin. Types outside 1 to 8 draw
// nothing.
void CDrawContext::DrawBarline(int nType, bool bOpening, bool bSystemEnd)
{
    if (m_pDC == nullptr || nType <= 0 || nType > 8)
        return;
    int type = nType;
    // An opening barline is always a plain one. At a system's end the start-repeat half is
    // dropped: 4 becomes 1, 6 keeps only its end repeat as 5, and 7 and 8 become 2 and 3.
    // Elsewhere 7 and 8 are drawn as start repeats. After this step only types 1 to 6 remain.
    if (bOpening && type >= 2)
        type = 1;
    else if (bSystemEnd)
        type = type == 4 ? 1 : type == 6 ? 5 : type == 7 ? 2 : type == 8 ? 3 : type;
    else if (type == 7 || type == 8)
        type = 4;

    const int x = ToPixels(m_nOriginX);
    const int k91 = int(m_dScale * 91 / 100.0);
    const int k182 = int(m_dScale * 182 / 100.0);
    const int k274 = int(m_dScale * 274 / 100.0);
    // The lower limits keep strokes and gaps visible at small scales, where the products truncate
    // to 0. At scale 4 the values are thin 3, thick 7, wide 10, gap 5, halfThin 2, halfThick 4 and
    // dot 7; at scale 1 thin and thick are 1, wide 3 and gap 2.
    const int thin = std::max(1, k91);
    const int thick = std::max(1, k182);
    const int wide = std::max(3, k274);
    const int gap = std::max(2, (1 + k274) / 2);
    const int halfThin = 1 + k91 < 4 ? 1 : (1 + k91) / 2;
    const int halfThick = 1 + k182 < 4 ? 1 : (1 + k182) / 2;
    const int dot = std::max(2, k182);

    const auto stroke = [&](int at, int width) { DrawBarlineStroke(at, width, bOpening); };
    // Mirrors endRepeat about x: at scale 4 the thin stroke starts at x + 12 and the dots stand at
    // x + 29, against x - 15 and x - 29 on the other side. The wide stroke is drawn by the caller,
    // so type 6 can share one between both halves.
    const auto startRepeat = [&] {
        stroke(x + gap + thick, thin);
        DrawRepeatDots(x + gap + 2 * thick + dot + thin);
    };
    const auto endRepeat = [&] {
        stroke(x - gap - thin - thick, thin);
        DrawRepeatDots(x - 2 * thick - gap - dot - thin);
    };
    switch (type) {
    case 1:
        stroke(x, thin);
        break;
    case 2:
        // Strokes are given by their left edge. At scale 4 these two start at x - 6 and x + 3,
        // each 3 wide, which leaves them symmetrical about x.
        stroke(x - halfThin - halfThick, thin);
        stroke(x - halfThick + thick, thin);
        break;
    case 3:
        stroke(x - gap, wide);
        stroke(x - gap - thin - thick, thin);
        break;
    case 4:
        stroke(x - gap, wide);
        startRepeat();
        break;
    case 5:
        stroke(x - gap, wide);
        endRepeat();
        break;
    case 6:
        stroke(x - gap, wide);
        startRepeat();
        endRepeat();
        break;
    default:
        break;
    }
}

// Draws one stroke as a box per visible staff, each reaching up to the staff it joins. The boxes
// may overlap on a joined staff.
void CDrawContext::DrawBarlineStroke(int xPx, int nWidthPx, bool bJoinAll)
{
    const DrawPageEntry* pPage = CurrentPage();
    if (m_pDC == nullptr || pPage == nullptr)
        return;
    const auto [first, last] = CurrentSystemEntries();
    const int h = Thickness(91, 1) / 2;
    const auto& entries = pPage->staffEntries;
    for (int i = first; i <= last; ++i) {
        const DrawStaffEntry& entry = entries[size_t(i)];
        if (IsSkippedAtOrigin(entry))
            continue;
        int from = i;
        if (i > first && (bJoinAll || (entry.flags & STAFF_CONNECTS_ABOVE) != 0)) {
            // Up to the nearest staff shown here; a hidden staff on the way
            // passes the join on only when it connects below (or all join).
            int j = i - 1;
            // Say staff 2 connects above and staff 1 is hidden. If staff 1 connects below, the
            // search ends at staff 0 and the box runs from its top to the bottom of staff 2. If
            // not, it stops at the hidden staff 1 and the box covers staff 2 alone.
            while (j >= first && IsSkippedAtOrigin(entries[size_t(j)]) &&
                   (bJoinAll || (entries[size_t(j)].flags & STAFF_CONNECTS_BELOW) != 0))
                --j;
            if (j >= first && !IsSkippedAtOrigin(entries[size_t(j)]))
                from = j;
        }
        FillBox(xPx, entries[size_t(from)].top - h, xPx + nWidthPx, BottomLineY(entry) + h);
    }
}

void CDrawContext::DrawRepeatDots(int xPx)
{
    const DrawPageEntry* pPage = CurrentPage();
    if (m_pDC == nullptr || pPage == nullptr)
        return;
    const auto [first, last] = CurrentSystemEntries();
    for (int i = first; i <= last; ++i) {
        const DrawStaffEntry& entry = pPage->staffEntries[size_t(i)];
        if (IsSkippedAtOrigin(entry))
            continue;
        const int s = entry.space;
        // Set per staff, since staves of one system may differ in space. The dots fall in the
        // spaces on either side of a five-line staff's middle line: 12 and 20 pixels below the top
        // for a space of 8, with the line at 16.
        PrepareStaffFonts(s);
        GlyphDot(xPx, entry.top + s * 3 / 2);
        GlyphDot(xPx, entry.top + s * 5 / 2);
    }
}

// ------------------------------------------------------------------ measure numbers and endings

void CDrawContext::DrawBarlineExtras(bool bOpening, bool bSystemEnd, UINT nEndingsMask, bool bClosingEnding)
{
    const DrawStaffEntry* pStaff = GetCurrentStaffEntry();
    if (m_pDC == nullptr || pStaff == nullptr)
        return;
    const int t = Thickness(91, 1);
    const int x = ToPixels(m_nOriginX);
    if (nEndingsMask != 0 && !bSystemEnd)
        DrawEndingBracket(x, nEndingsMask, t);
    // Closes a volta bracket with a downstroke and a two-space piece leading into it. Its right
    // edge is inset from the barline by the same amount as the end of DrawEndingLine, and the
    // height matches too, so the pieces meet.
    if (bClosingEnding && !bOpening) {
        const int s = pStaff->space;
        const int xe = x - Thickness(182, 1);
        const int upper = pStaff->top - 17 * s / 4;
        FillBox(xe - t, upper, xe, pStaff->top - s / 4);
        FillBox(xe - 2 * s, upper, xe, upper + t);
    }
}

void CDrawContext::DrawEndingBracket(int xPx, UINT nEndingsMask, int nThicknessPx)
{
    const DrawStaffEntry* pStaff = GetCurrentStaffEntry();
    if (m_pDC == nullptr || pStaff == nullptr)
        return;
    const int s = pStaff->space;
    PrepareStaffFonts(s);
    CString text;
    // Bit k stands for ending k + 1, so a mask of 0x5 gives " 1. 3.".
    for (int k = 0; k < 32; ++k)
        if ((nEndingsMask >> k) & 1u)
            text += " " + Number(k + 1) + ".";
    TextLeft(xPx, pStaff->top - 2 * s, 5, text);
    const int upper = pStaff->top - 17 * s / 4;
    FillBox(xPx, upper, xPx + nThicknessPx, pStaff->top - s / 4);
    FillBox(xPx, upper, xPx + 4 * s, upper + nThicknessPx);
}

// Carries the bracket's top line across a measure, at the height DrawEndingBracket uses. A measure
// too short to leave room for the inset at the right draws nothing.
void CDrawContext::DrawEndingLine(int nLength)
{
    const DrawStaffEntry* pStaff = GetCurrentStaffEntry();
    if (m_pDC == nullptr || pStaff == nullptr || nLength <= 0)
        return;
    const int t = Thickness(91, 1);
    const int upper = pStaff->top - 17 * pStaff->space / 4;
    const int x0 = ToPixels(m_nOriginX);
    const int x1 = ToPixels(m_nOriginX + nLength) - Thickness(182, 1);
    if (x1 > x0)
        FillBox(x0, upper, x1, upper + t);
}

void CDrawContext::DrawMeasureNumber(int nNumber, int nBaselinePosition)
{
    const DrawStaffEntry* pStaff = GetCurrentStaffEntry();
    if (m_pDC == nullptr || pStaff == nullptr || nNumber < 1)
        return;
    PrepareStaffFonts(pStaff->space);
    // Zero selects the default place, half a space above the top line. Any other value keeps its
    // low 16 bits as a position on the current staff.
    const int y = nBaselinePosition != 0 ? PositionToY(POSITION_CURRENT_STAFF | (nBaselinePosition & 0xFFFF))
                                         : pStaff->top - pStaff->space / 2;
    TextCentred(ToPixels(m_nOriginX), y, 4, Number(nNumber));
}

// ------------------------------------------------------------------ measure body

void CDrawContext::DrawMeasureBody(int nLineCount, int nBottomLine, UINT nHiddenLines, int nWidth, bool bRepeatLast,
                                   bool bSelected, bool bError, bool bPaintBackground)
{
    if (m_pDC == nullptr)
        return;
    const int x0 = ToPixels(m_nOriginX);
    const int w = ToPixels(nWidth);
    const int bottomY = PositionToY(nBottomLine);
    // Neighbouring lines are two positions apart, so five lines span eight positions. The max
    // keeps a count of zero from putting the top below the bottom.
    const int topY = PositionToY(nBottomLine + 2 * std::max(0, nLineCount - 1));

    // Error colouring is left out of monochrome and clean output, and a selected measure shows the
    // selection colour even when it has an error.
    const bool bErrorShown = bError && !m_bMonochrome && !m_bCleanOutput;
    const COLORREF background = bSelected      ? m_colors[COLOR_SELECTED_MEASURE]
                                : bErrorShown ? m_colors[COLOR_ERROR]
                                               : m_colors[COLOR_PAGE];
    // The background must be filled before the staff lines, which it would otherwise cover.
    if (bSelected || bErrorShown || bPaintBackground) {
        PushColor(background);
        FillBox(x0, topY, x0 + w, bottomY);
        PopColor(1);
    }

    const int t = Thickness(91, 1);
    for (int i = 0; i < nLineCount; ++i) {
        // Bit i hides the i-th line counted from the bottom. The test on 32 comes first because
        // shifting a 32-bit value that far is undefined; lines beyond it are always drawn.
        if (i < 32 && ((nHiddenLines >> i) & 1u) != 0)
            continue;
        const int y = PositionToY(nBottomLine + 2 * i);
        // Start and width are converted to pixels separately, and the extra pixel on the right
        // helps the lines join those of the next measure.
        FillBox(x0, y - t / 2, x0 + w + 1, y - t / 2 + t);
    }
    if (bRepeatLast) {
        PrepareStaffFonts(CurrentSpace());
        GlyphMeasureMark(x0 + ToPixels(nWidth / 2), PositionToY(POSITION_CURRENT_STAFF | 0x8004));
    }
}

void CDrawContext::DrawMultiRestCount(int nLeft, int nRight, int nCount)
{
    if (m_pDC == nullptr)
        return;
    // The engravers' bar: a thick beam along the middle line across the
    // measure, a space short of either end, with a serif a staff space high
    // on the middle line at each end; the count above the staff.
    const int s = CurrentSpace();
    const int middle = PositionToY(POSITION_CURRENT_STAFF | 0x8004);
    int left = OriginPx(nLeft) + s;
    int right = OriginPx(nRight) - s;
    // In a narrow measure the bar is kept two spaces long about the centre, even if it then
    // overruns the measure. With a space of 8 and edges at 100 and 110, left and right come out
    // crossed at 108 and 102, and the bar runs from 97 to 113.
    if (right - left < 2 * s) {
        const int centre = (left + right) / 2;
        left = centre - s;
        right = centre + s;
    }
    const int half = std::max(1, s / 2);
    const int serif = Thickness(91, 1);
    FillBox(left, middle - half, right, middle + half);
    FillBox(left, middle - s, left + serif, middle + s);
    FillBox(right - serif, middle - s, right, middle + s);
    PrepareStaffFonts(s);
    TextCentred((left + right) / 2, PositionToY(POSITION_CURRENT_STAFF | 0x8009), 7, Number(nCount));
}

} // namespace qv
