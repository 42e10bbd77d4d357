// How many beats of a time signature one automatic beam group spans.
#pragma once

namespace qv {

// Beats per automatic beam group for a time signature: looked up by
// denominator, then numerator, with a default per denominator and 2 for a
// denominator without a row (5/4 gives 2, 6/8 gives 3, 3/16 gives 2).
int GetBeamGroupBeats(int nNumerator, int nDenominator);

} // namespace qv
