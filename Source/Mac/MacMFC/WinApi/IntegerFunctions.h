// Integer helpers of the Win32 interface.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace qv {

// nNumber × nNumerator / nDenominator, computed in 64 bits and rounded to the
// nearest integer (halves away from zero); -1 when nDenominator is 0 or the
// result does not fit in 32 bits.
int MulDiv(int nNumber, int nNumerator, int nDenominator);

// Add or take one from a counter and return the new value. These are plain
// read-modify-write operations, not atomic: a counter shared between threads
// needs a lock around them.
LONG InterlockedIncrement(LONG* plAddend);
LONG InterlockedDecrement(LONG* plAddend);

} // namespace qv
