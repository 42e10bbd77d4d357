#include "Score/MarkStack.h"

#include "Score/ArticulationSet.h"
#include "Score/DurationChunk.h"
#include "Score/Pagging/MusicFont.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace qv {

namespace {

// Three positions over the top line (under the bottom line) of a five-line
// staff: ornaments and fermatas keep clear of the staff.
constexpr int kOrnamentAbove = 0x80000 | 0x800B;
constexpr int kOrnamentBelow = 0x80000 | 0x7FFD;

// The music font's ink of each articulation kind over its baseline, and
// half its width, in 1/512 of a staff space (the glyphs' outlines measured
// against the black notehead, one space tall).
struct SignInk {
    int bottom;
    int top;
    int halfWidth;
};
// Printed, the edges' shading reaches a tenth of a space beyond the
// outline above and a twentieth beside it (included below).
constexpr SignInk kSignInk[] = {
    {51, 312, 169},  // staccato
    {118, 246, 308}, // tenuto
    {0, 445, 379},   // accent
    {0, 568, 262},   // strong accent
    {0, 681, 500},   // mordent
    {0, 522, 500},   // inverted mordent
    {0, 681, 379},   // down-bow
    {0, 1029, 333},  // up-bow
    {0, 548, 541},   // turn
    {0, 768, 700},   // fermata
};
// The small accidentals reach from below the baseline (sharp, natural) to
// above it (flat).
constexpr SignInk kAccidentalInk{-430, 579, 186};
// "sf" and "sfz" in the dynamics font, whose baseline is half a space under
// the mark's position: from the f's tail to its top.
constexpr SignInk kSforzatoInk{-512, 420, 780};

SignInk InkOf(const StackedMark& mark)
{
    // A further mark covers the positions the stack gives it.
    if (mark.kind == StackedMark::GLYPH)
        return {0, mark.steps * 256 + 51, 300};
    if (mark.kind == StackedMark::ACCIDENTAL)
        return kAccidentalInk;
    if (mark.kind == StackedMark::SFORZATO)
        return kSforzatoInk;
    // The fermatas of other shapes are made as tall as the normal one and
    // keep their own widths: angled, square, double-angled, double-square,
    // double-dot, half-curve.
    if (mark.kind == StackedMark::FERMATA) {
        static constexpr int kHalfWidths[] = {538, 666, 666, 794, 700, 436};
        const int shape = std::clamp((mark.code - GLYPH_FERMATA_ANGLED_ABOVE) / 2, 0, 5);
        return {kSignInk[9].bottom, kSignInk[9].top, kHalfWidths[shape]};
    }
    return kSignInk[std::clamp(mark.code, 0, 9)];
}

} // namespace

int StackedMark::InkBottom() const
{
    return position * 256 + InkOf(*this).bottom;
}

int StackedMark::InkTop() const
{
    return position * 256 + InkOf(*this).top;
}

int StackedMark::HalfWidth() const
{
    return InkOf(*this).halfWidth;
}

MarkStack MarkStack::Build(int nAbove, int nBelow, const BYTE* pRecord, int nFermata, const signed char* pFurther)
{
    MarkStack stack;
    int& above = stack.above;
    int& below = stack.below;
    above = stack.firstAbove = nAbove;
    below = stack.firstBelow = nBelow;
    const auto sign = [&stack](int nKind, bool bAbove, int nPosition) {
        stack.marks.push_back({StackedMark::SIGN, nKind, bAbove, nPosition});
    };
    const auto accidental = [&stack](int nCode, bool bAbove, int nPosition) {
        if (nCode != 0)
            stack.marks.push_back({StackedMark::ACCIDENTAL, nCode, bAbove, nPosition});
    };
    // A further mark of `steps` half spaces' ink, stacked outward on its side.
    const auto further = [&](int index, int glyphAbove, int glyphBelow, int steps) {
        const int value = pFurther != nullptr ? pFurther[index] : 0;
        if (value < 0) {
            stack.marks.push_back({StackedMark::GLYPH, glyphAbove, true, above, steps});
            above += steps;
        } else if (value > 0) {
            stack.marks.push_back({StackedMark::GLYPH, glyphBelow, false, below - steps + 1, steps});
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
                sign(kind, true, above);
                above += 2;
            } else if (side(index) > 0) {
                sign(kind, false, below);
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
                sign(kind, true, above);
                above += 2;
            } else if (side(index) > 0) {
                sign(kind, false, below - 1);
                below -= 3;
            }
        }
        further(Further::SWELL_ACCENT, GLYPH_SOFT_ACCENT, GLYPH_SOFT_ACCENT, 2);
        if (side(5) < 0) { // inverted mordent
            above = std::max(above, kOrnamentAbove);
            sign(5, true, above);
            above += 2;
            accidental(upper, true, above + 1);
            above += 3;
        } else if (side(5) > 0) {
            below = std::min(below, kOrnamentBelow);
            accidental(upper, false, below);
            below -= 2;
            sign(5, false, below - 1);
            below -= 3;
        }
        if (side(6) < 0) { // mordent
            above = std::max(above, kOrnamentAbove);
            accidental(lower, true, above);
            above += 2;
            sign(4, true, above);
            above += 2;
        } else if (side(6) > 0) {
            below = std::min(below, kOrnamentBelow);
            sign(4, false, below - 1);
            below -= 3;
            accidental(lower, false, below);
            below -= 2;
        }
        if (side(3) < 0) { // turn
            accidental(lower, true, above);
            above += 2;
            sign(8, true, above);
            accidental(upper, true, above + 3);
            above += upper != 0 ? 5 : 3;
        } else if (side(3) > 0) {
            accidental(upper, false, below);
            below -= 2;
            sign(8, false, below - 1);
            accidental(lower, false, below - 3);
            below -= lower != 0 ? 5 : 3;
        }
        switch (pRecord[8]) { // bowing
        case 255:
        case 254:
            sign(pRecord[8] == 255 ? 6 : 7, true, above);
            above += 2;
            break;
        case 1:
        case 2:
            sign(pRecord[8] == 1 ? 6 : 7, false, below);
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
    // as clear of the staff as the ornaments.
    // A fermata of another shape stands where the normal one would.
    const int shape = FermataShapeOf(nFermata);
    const auto fermata = [&stack, &sign, shape](bool bAbove, int nPosition) {
        if (shape == FERMATA_NORMAL) {
            sign(9, bAbove, nPosition);
            return;
        }
        const int glyph = GLYPH_FERMATA_ANGLED_ABOVE + 2 * (shape - FERMATA_ANGLED) + (bAbove ? 0 : 1);
        stack.marks.push_back({StackedMark::FERMATA, glyph, bAbove, nPosition});
    };
    if (nFermata < 0) {
        above = std::max(above, kOrnamentAbove);
        fermata(true, above);
        above += 3;
    } else if (nFermata > 0) {
        below = std::min(below, kOrnamentBelow + 2);
        fermata(false, below - 2);
        below -= 4;
    }
    if (pRecord != nullptr && (pRecord[9] == 1 || pRecord[9] == 2)) {
        stack.marks.push_back({StackedMark::SFORZATO, pRecord[9], false, below - 2});
        below -= 4;
    }
    return stack;
}

bool MarkStack::InkRange(bool bAbove, int* pBottom, int* pTop) const
{
    bool bAny = false;
    for (const StackedMark& mark : marks) {
        if (mark.bAbove != bAbove)
            continue;
        *pBottom = bAny ? std::min(*pBottom, mark.InkBottom()) : mark.InkBottom();
        *pTop = bAny ? std::max(*pTop, mark.InkTop()) : mark.InkTop();
        bAny = true;
    }
    return bAny;
}

int MarkStack::HalfWidth(bool bAbove) const
{
    int half = 0;
    for (const StackedMark& mark : marks) {
        if (mark.bAbove == bAbove)
            half = std::max(half, mark.HalfWidth());
    }
    return half;
}

} // namespace qv
