// Dynamic marks are told by their letters: the bowl and descender of a p,
// the three strokes of an m, the hooks of an f. The marks share one profile
// buffer, as long as the page is wide, in which each test leaves what it
// measured.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"

#include <cstdint>

namespace qv {

class CDynamicSymbol {
public:
    CDynamicSymbol(const CRunImage& image, const StaffTable& staves) : image_(image), staves_(staves) {}

    // The profile buffer the marks share, and its length.
    void SetProfileBuffer(int16_t* profile, int capacity)
    {
        profile_ = profile;
        capacity_ = capacity;
    }

    // A p in rect, of staff s's size: a stem on the left, a closed bowl on
    // its right. May move the rectangle's right edge in to its last ink.
    bool MatchLetterP(IntRect& rect, int staff) const;

private:
    const CRunImage& image_;
    const StaffTable& staves_;
    int16_t* profile_ = nullptr;
    int capacity_ = 0;
};

} // namespace qv
