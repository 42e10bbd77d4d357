// RestRecognizer: decides whether a black block near a staff, left over
// once the other symbols of a page were located, is a rest and of which
// duration. This part is the network fallback: the block, widened when it
// is a thin bar cut short, is classified in a square window as tall as the
// staff by the symbol engine's rest network, and the network's class is
// turned into a duration code (2 whole, 3 half, 4 quarter, 5 eighth,
// 6 sixteenth, 7 thirty-second; 8 sixty-fourth, told by its hooks).
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"
#include "Recognition/PageAnalysis/StaffTable.h"

namespace glyphon {
class Glyphon;
}

namespace qv {

class CRunImage;

// The network's class left no rest.
inline constexpr int kNoRestCode = 15;

// Whether the ink box of a rest of that duration code (2 whole to 7
// thirty-second; any other code passes) has the width and height the
// engraved sign has on a staff of that line spacing.
bool HasRestSize(const IntRect& rest, int duration, int lineSpacing);

class RestRecognizer {
public:
    // Borrows the page's run image, staff table and symbol engine (the
    // engine holds the same page and its networks).
    RestRecognizer(const CRunImage* pRuns, const StaffTable* pTable, glyphon::Glyphon* pEngine);

    // Takes the staff's entry; false for a staff index beyond the table.
    bool SelectStave(int nStaff);

    // A solid block half a space high hanging from the second line (a
    // whole rest) or sitting on the middle line (a half rest), or outside
    // the staff on a ledger line above (whole) or below (half). On
    // success *pCode is 2 or 3 and the rectangle is widened over the
    // block; otherwise the rectangle is left as it was.
    bool IsWholeOrHalfRest(IntRect* pRect, int nStaff, int* pCode);

    // The block's rectangle with the symbol code and duration when the
    // network sees a rest there; an empty rectangle otherwise (also when
    // the network is not loaded).
    IntRect ClassifyWithNet(const IntRect& candidate, int nStaff, int* pSymbolCode, int* pDuration);

    // The duration of a network class; 15 for no rest. Rest blocks (194)
    // are told apart into whole and half rests by where they stand, and
    // short quarter-rest pieces (197, 198) are given a quarter rest's
    // height; both may change the rectangle and the symbol code.
    int MapNetCode(IntRect* pRect, int* pSymbolCode);

    // The emptiest 2-row strip between the block's middle row m and the
    // stave line above it (bAbove) or below it; -1 without a five-line
    // staff or when the zone leaves the page.
    int GapInk(const IntRect& block, bool bAbove);

    // The hooks of a flagged rest: the bands of rows, a quarter space tall
    // at least, where the ink reaches more than half a space across (a
    // hook's ball beside the stem). The first band's top row is stored in
    // *pFirstHookTop when given (-1 without a hook).
    int CountRestHooks(const IntRect& block, int* pFirstHookTop = nullptr) const;

    // Whether the rest's box holds the ink of its sign of that duration
    // code: a whole or half rest's block is solid (85 % black at least, a
    // tie's or slur's arc is not), every other sign black over a fifth of
    // its box at least (specks and scraps of thin lines are less). Codes
    // beyond 2 to 7 pass.
    bool HasRestInk(const IntRect& rest, int duration) const;

    // Whether the ink of the box runs down it unbroken: no band of empty
    // rows three quarters of a space tall across it, read a quarter space
    // wider on either side (a slanting stroke's edge may stand beyond the
    // box).
    bool InkRunsDown(const IntRect& rest) const;

private:
    void LinesAt(int x, StaveBreakpoint* pLines) const;
    int BlackCount(int left, int top, int right, int bottom) const;
    void ExtendThinBlock(IntRect* pRect) const;
    bool InsidePage(const IntRect& r) const;
    int ExtraLineDistance() const;

    const CRunImage* m_pRuns;
    const StaffTable* m_pTable;
    glyphon::Glyphon* m_pEngine;
    StaffEntry m_entry;
};

} // namespace qv
