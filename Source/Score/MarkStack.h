// The marks a chord or rest stacks over and under its heads: articulations,
// ornaments with their small accidentals, bowing, the fermata and the
// sforzato, each at its baseline, outward from the heads in the order they
// are drawn. The drawing draws from the stack and the layout measures the
// ink the stack covers, so that what is placed is what is printed.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <vector>

namespace qv {

struct StackedMark {
    enum Kind {
        SIGN,       // an articulation glyph, code its kind (0 staccato .. 9 fermata)
        GLYPH,      // a further mark (staccatissimo, stress, harmonic ...), code its music glyph
        ACCIDENTAL, // a small accidental of an ornament, code its accidental code
        SFORZATO,   // "sf" (code 1) or "sfz" (code 2) under the chord
        FERMATA,    // a fermata of a further shape, code its music glyph
    };
    Kind kind = SIGN;
    int code = 0;
    bool bAbove = true;
    // The baseline's position word (half spaces upward, 0x80000 the own staff).
    int position = 0;

    // How many positions a further mark's glyph is tall.
    int steps = 0;
    // The ink's lowest and highest fine height (position word x 256; a
    // staff space is 512), as the music font draws the sign.
    int InkBottom() const;
    int InkTop() const;
    // Half the ink's width in fine units of a staff space (512 a space).
    int HalfWidth() const;
};

struct MarkStack {
    std::vector<StackedMark> marks;
    // The first free positions over and under the heads the stack began at.
    int firstAbove = 0;
    int firstBelow = 0;
    // The running positions after the last mark: where a further mark would go.
    int above = 0;
    int below = 0;

    // Stacks the record's marks (15 bytes; null for none, as a rest), the
    // further marks (ArticulationSet::Further, null for none) and the
    // fermata byte (negative above, positive below) outward from the first
    // free positions above and below the heads.
    static MarkStack Build(int nAbove, int nBelow, const BYTE* pRecord, int nFermata,
                           const signed char* pFurther = nullptr);

    // The fine heights the marks above (or below) cover, lowest to
    // highest; false when the side holds none.
    bool InkRange(bool bAbove, int* pBottom, int* pTop) const;
    // Half the widest mark's width, in fine units of a space.
    int HalfWidth(bool bAbove) const;
};

} // namespace qv
