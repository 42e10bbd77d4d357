// Breves: a hollow head (an oval, or the outline of a square) between two
// upright strokes that reach a little past it. Neither the whole-note nor
// the stem passes see one: it has no stem, and its strokes make its ink
// no whole note's oval. The breve is read from ink no other symbol
// explains.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

#include <functional>

namespace qv {

class CBreveReader {
public:
    using Ink = std::function<bool(int x, int y)>;

    CBreveReader(Ink ink, int space);

    // The breve whose columns are r's (its rows are found from its
    // strokes), or an empty box: an upright stroke in each outer quarter,
    // a space to two tall in all, reaching past the head above and below
    // where the middle third is paper, and paper in the head's middle; a
    // space and a third to three wide.
    IntRect Find(const IntRect& r) const;

private:
    // The rows [top, bottom) of the longest upright run of ink through row
    // y in the columns [from, to); top == bottom when there is none.
    std::pair<int, int> LongestStroke(int from, int to, int y) const;
    // Whether row y holds ink in the outer quarters of r and none in its
    // middle third.
    bool StrokesAlone(const IntRect& r, int y) const;

    Ink ink_;
    int space_;
};

} // namespace qv
