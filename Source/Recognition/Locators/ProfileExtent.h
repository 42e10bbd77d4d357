// Measures of a shape's extent on a column profile (black pixels per
// column), read from one end: how far a notehead reaches, with a fallback
// to the nearest dip when the first answer is implausibly long. And the
// square window around a rectangle that the classifiers are shown.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

#include <cstdint>

namespace qv {

// a: the expected extent; b: the shape's height; bFromEnd reads from the
// last entry down. 0 for an empty profile.
int ProfileRunFromEnd(const int16_t* values, int count, int a, int b, bool bFromEnd);
int ProfileEdgeFromEnd(const int16_t* values, int count, int a, bool bFromEnd);
// The square of side 2 x (3a / 2) centred on r.
SizeRect CenteredSquare(const SizeRect& r, int a);

} // namespace qv
