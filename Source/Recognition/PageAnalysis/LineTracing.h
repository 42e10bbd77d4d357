// Tracers that follow a thin, nearly straight line of ink through the
// run-length image: the longest suitable black run in a search rectangle,
// one short white gap bridged at each end, then outward through runs of the
// lines one or two pixels away, so that a slanted or wavy line is traced
// whole.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"
#include "Recognition/PageAnalysis/RunImage.h"

#include <cstdint>

namespace qv {

struct ShortPoint {
    int16_t x = 0;
    int16_t y = 0;
    bool operator==(const ShortPoint&) const = default;
};

// A nearly horizontal line in rect (inside the page): leftEnd gets the first
// black pixel, rightEnd one past the last, each with its row. maxGap 0
// switches gap bridging off. Returns 1.
int TraceHorizontalLine(const CRunImage& image, const ShortRect& rect, int maxGap, ShortPoint& leftEnd,
                        ShortPoint& rightEnd);
// The vertical twin: topEnd the first black pixel, bottomEnd one past the
// last, each with its column. A run in a neighbouring column continues the
// line only when it is longer than minPiece (0: three quarters of a sixth of
// an inch). Returns 1.
int TraceVerticalLine(const CRunImage& image, const ShortRect& rect, int maxGap, ShortPoint& topEnd,
                      ShortPoint& bottomEnd, int minPiece = 0);

// The black rows [top, bottom) of column x through row mid (or a row or
// two beside it), gaps of maxGap rows or less bridged: a scan breaks a thin
// barline into beads. False where the column holds no ink there.
bool StrokeThrough(const CRunImage& image, int x, int mid, int& top, int& bottom, int maxGap = 2);

} // namespace qv
