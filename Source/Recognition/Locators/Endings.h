// CEnding: a first/second ending bracket above a staff, as the curve pass
// finds it: a level line with a hook down at its left end, its right end or
// both, and the numbers read under the line beside the left hook.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

#include <cstdint>

namespace qv {

struct CEnding {
    int32_t staff = 0; // the staff the bracket stands above
    IntRect box;       // the line's ends, from its top row to the deeper hook's end
    // Bit k set when the number k + 1 was read under the line.
    uint8_t numbers = 0;
    uint8_t leftHook = 0;  // at least 1.5 spaces deep
    uint8_t rightHook = 0;
};

// The number bit a read character sets (1, I and l count as 1), or 0.
int EndingNumberBit(char c);

} // namespace qv
