// Thick Bezier curves: the shape of slurs, ties and tuplet curves, a cubic
// Bezier whose width grows from the ends (0.3125 of the thickness) to the
// middle (the full thickness from 40 % to 60 % of the curve).
#pragma once

#include "Mac/MacMFC/Core/Geometry.h"

#include <functional>

namespace qv {

class CDC;

// One emitted step of a traced curve: the edge points on either side of the
// curve point, in whole pixels. At the last step both edges are the end point.
struct ThickBezierEdge {
    int nStep = 0;
    CPoint centre;
    CPoint upper;
    CPoint lower;
};

// The number of forward-difference steps for a thickness: max(100, 20 * a).
int ThickBezierStepCount(int nThickness);

// Traces the curve through the control points by forward differences and calls
// onEdge for every step where the direction, the width or the pixel position
// changed enough to need a new segment (always for the first and the last
// steps). Returns the number of steps.
int TraceThickBezier(const POINT points[4], int nThickness, const std::function<void(const ThickBezierEdge&)>& onEdge);

// Draws the curve with the device context's current pen (outline) or pen and
// brush (filled). Nothing when the end is the start or without a device
// context; a thickness of 1 or less, and every curve while printing (with a
// pen of the thickness), is the device's own Bezier.
void DrawThickBezier(CDC* pDC, const POINT points[4], int nThickness, bool bFilled);

// The engraver's curve of slurs and ties: dEndWidth wide at its ends,
// swelling to dMiddleWidth (pixels) in its middle, one filled outline with
// the current pen and brush on every device (screen, printer and PDF draw
// the same shape). Nothing when the end is the start or without a device.
void DrawTaperedBezier(CDC* pDC, const POINT points[4], double dEndWidth, double dMiddleWidth);

// The same curve in dashes dDash long with dGap between them, each a filled
// band dWidth wide, the first and last dash on the curve's ends (the gaps
// stretched a little to fit); with no dash length, round dots dWidth across
// with dGap between, one on each end. Current pen and brush.
void DrawDashedBezier(CDC* pDC, const POINT points[4], double dWidth, double dDash, double dGap);

} // namespace qv
