// Shape tests of a notehead candidate beside a stem, measured on the
// run-length page image and scored by fuzzy rules.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

namespace qv {

class CRunImage;

// A filled notehead at candidate (right and bottom exclusive)? bHeadLeftOfStem:
// the stem is on its right. fw: the staff's mean solid-head width; staffHeight
// its height. *pScore receives the score (1 for a candidate almost all ink);
// true when it exceeds 0.85.
bool ScoreSolidNotehead(const CRunImage& runs, const IntRect& candidate, bool bHeadLeftOfStem, int fw,
                        int staffHeight, double* pScore);

} // namespace qv
