/*
 * Draws cubic Bezier curves, given as four control points, as thick, tapered or dashed strokes on
 * a device context. The thick form walks the curve in small steps and passes matching points of
 * its two edges to a callback, which joins each pair to the one before. The tapered and dashed
 * forms evaluate the curve directly, collect points on both sides and fill closed polygons. No
 * state outlives a call, and the drawing functions do nothing for a null context or a curve whose
 * two end points coincide.
 */
#include "Score/Pagging/ThickBezier.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {

namespace {

struct Vec {
    double x = 0;
    double y = 0;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k}; }

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(double v)
{
    return int(std::lround(v));
}

// Rounds the two edge ends of one axis so that the rounded distance between
// them equals the rounded true distance: when the rounded span is too small,
// the end nearer its unrounded value moves outward; when it is too large, the
// farther end moves inward.
void RoundEdgePair(double upper, double lower, int& ru, int& rl)
{
    // Rounding each end alone can make the stroke a pixel too thin or thick. With upper 10.4 and
    // lower 7.7 the ends round to 10 and 8, a span of 2, while the true 2.7 rounds to 3; lower is
    // the nearer end, so it moves out to 7.
    ru = Round(upper);
    rl = Round(lower);
    const int want = Round(upper - lower);
    const int have = ru - rl;
    if (have == want)
        return;
    const bool upperNearer = std::fabs(ru - upper) <= std::fabs(rl - lower);
    // A negative span means upper has the smaller coordinate on this axis, so moving outward runs
    // the other way.
    const int sign = want >= 0 ? 1 : -1;
    if (std::abs(have) < std::abs(want)) {
        if (upperNearer)
            ru += sign;
        else
            rl -= sign;
    } else {
        if (upperNearer)
            rl += sign;
        else
            ru -= sign;
    }
}

} // namespace

// Up to thickness 5 the minimum of 100 steps holds; thickness 6 gives 120.
int ThickBezierStepCount(int nThickness)
{
    return std::max(100, 20 * nThickness);
}

// Calls onEdge in order along the curve and returns the number of steps, so nStep lies between 0
// and that number. Steps that would add little to the shape are passed over, so callers must join
// successive edges rather than expect one for each step.
int TraceThickBezier(const POINT points[4], int nThickness, const std::function<void(const ThickBezierEdge&)>& onEdge)
{
    const Vec p0{double(points[0].x), double(points[0].y)};
    const Vec p1{double(points[1].x), double(points[1].y)};
    const Vec p2{double(points[2].x), double(points[2].y)};
    const Vec p3{double(points[3].x), double(points[3].y)};
    const int n = ThickBezierStepCount(nThickness);
    const double w = 1.0 / n;
    // Polynomial coefficients of the curve: point(t) = p0 + a t + b t² + c t³.
    const Vec a = (p1 - p0) * 3.0;
    const Vec b = (p0 - p1 * 2.0 + p2) * 3.0;
    const Vec c = p3 - p0 + (p1 - p2) * 3.0;
    // First, second and third forward differences at t = 0 for a step of w. The third is constant
    // for a cubic, so the loop reaches each next point by additions alone.
    Vec d1 = ((c * w + b) * w + a) * w;
    Vec d2 = (c * (6.0 * w) + b * 2.0) * (w * w);
    const Vec d3 = c * (6.0 * w * w * w);
    Vec point = p0;

    bool bEmitted = false;
    Vec lastTangent;
    double lastWidth = 0;
    CPoint lastPixel;
    for (int i = 0; i <= n; ++i) {
        // Runs from 0 at the start to 1 in the middle and back to 0. Clamped to 0.25 and 0.8 and
        // divided by 0.8, it gives thickness 8 a width of 2.5 at the ends, 5 a quarter of the way
        // along and the full 8 from 40% to 60% of the steps.
        const double along = 1.0 - std::fabs(1.0 - 2.0 * i / n);
        const double width = nThickness * std::min(0.8, std::max(0.25, along)) / 0.8;
        const double length = std::hypot(d1.x, d1.y);
        // A step this short has no usable direction and would divide by nearly zero; it emits
        // nothing, but the differences below still advance.
        if (length >= 0.0001) {
            const Vec tangent{d1.x / length, d1.y / length};
            const CPoint pixel(Round(point.x), Round(point.y));
            const bool bLast = i >= n - 1;
            bool bEmit = !bEmitted;
            if (!bEmit) {
                // The cross product of two unit tangents is the sine of the angle between them, so
                // 0.03 is a turn of about 1.7 degrees. Both comparisons are with the last emitted
                // edge, so slow changes add up until they count.
                const bool bChanged = std::fabs(tangent.x * lastTangent.y - tangent.y * lastTangent.x) >= 0.03 ||
                                      std::fabs(width - lastWidth) >= 1.0 || bLast;
                const bool bMoved =
                    std::abs(pixel.x - lastPixel.x) > 1 || std::abs(pixel.y - lastPixel.y) > 1 || bLast;
                bEmit = bChanged && bMoved;
            }
            if (bEmit) {
                ThickBezierEdge edge;
                edge.nStep = i;
                edge.centre = pixel;
                if (i == n) {
                    // Takes the given end point itself, free of the error the additions have
                    // gathered, and brings both edges together there.
                    edge.centre = edge.upper = edge.lower = CPoint(points[3].x, points[3].y);
                } else if (width > 0.3) {
                    const Vec normal{-tangent.y, tangent.x};
                    const Vec upper = point + normal * (width / 2);
                    const Vec lower = point - normal * (width / 2);
                    RoundEdgePair(upper.x, lower.x, edge.upper.x, edge.lower.x);
                    RoundEdgePair(upper.y, lower.y, edge.upper.y, edge.lower.y);
                } else {
                    // The width is at least 0.3125 of nThickness, so a thickness of 1 or more
                    // never comes here.
                    edge.upper = edge.lower = pixel;
                }
                onEdge(edge);
                bEmitted = true;
                lastTangent = tangent;
                lastWidth = width;
                lastPixel = pixel;
            }
        }
        // The order matters: each line needs the next difference before that one is advanced.
        point = point + d1;
        d1 = d1 + d2;
        d2 = d2 + d3;
    }
    return n;
}

// The fill flag has an effect only on screen and above thickness 1; otherwise the curve is a
// single pen stroke.
void DrawThickBezier(CDC* pDC, const POINT points[4], int nThickness, bool bFilled)
{
    if (pDC == nullptr || (points[3].x == points[0].x && points[3].y == points[0].y))
        return;
    if (pDC->IsPrinting()) {
        // The printer's own curve with a pen as thick as the curve.
        LOGPEN logPen;
        // Solid black stands in when no pen is selected; otherwise the current pen's style and
        // colour carry over and just the width changes.
        logPen.lopnStyle = PS_SOLID;
        logPen.lopnColor = 0;
        if (const CPen* pCurrent = pDC->GetCurrentPen())
            pCurrent->GetLogPen(&logPen);
        CPen pen(int(logPen.lopnStyle), nThickness, logPen.lopnColor);
        CPen* pOld = pDC->SelectObject(&pen);
        pDC->PolyBezier(points, 4);
        // The old pen goes back before the local one is destroyed, which must not happen while it
        // is still selected.
        pDC->SelectObject(pOld);
        return;
    }
    if (nThickness <= 1) {
        pDC->PolyBezier(points, 4);
        return;
    }
    bool bFirst = true;
    ThickBezierEdge previous;
    TraceThickBezier(points, nThickness, [&](const ThickBezierEdge& edge) {
        if (bFirst) {
            bFirst = false;
            previous = edge;
            if (!bFilled) {
                // The start is closed; the end closes itself, both edges meeting at the end point.
                pDC->MoveTo(edge.upper);
                pDC->LineTo(edge.lower);
            }
            return;
        }
        if (bFilled) {
            // The corners run round the band, along the upper edge and back along the lower, so
            // its sides do not cross. Each band starts on the edge where the previous one ended.
            const POINT band[4] = {previous.upper, edge.upper, edge.lower, previous.lower};
            pDC->Polygon(band, 4);
            pDC->MoveTo(previous.centre);
            pDC->LineTo(edge.centre);
        } else {
            pDC->MoveTo(previous.upper);
            pDC->LineTo(edge.upper);
            pDC->MoveTo(previous.lower);
            pDC->LineTo(edge.lower);
        }
        previous = edge;
    });
}

void DrawTaperedBezier(CDC* pDC, const POINT points[4], double dEndWidth, double dMiddleWidth)
{
    if (pDC == nullptr || (points[3].x == points[0].x && points[3].y == points[0].y))
        return;
    const Vec p0{double(points[0].x), double(points[0].y)};
    const Vec p1{double(points[1].x), double(points[1].y)};
    const Vec p2{double(points[2].x), double(points[2].y)};
    const Vec p3{double(points[3].x), double(points[3].y)};
    // About one sample every three pixels of the control polygon, enough
    // that no corner shows at any size.
    const double reach = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                         std::hypot(p3.x - p2.x, p3.y - p2.y);
    const int n = std::clamp(int(reach / 3.0), 8, 96);
    // One closed ring: upper points fill the front in curve order, lower points the back in
    // reverse. With n = 8 there are 18 entries, and the first sample goes to 0 and 17, the last to
    // 8 and 9.
    std::vector<POINT> outline(size_t(2 * (n + 1)));
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        const double u = 1.0 - t;
        const Vec point = p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
        Vec tangent = (p1 - p0) * (3 * u * u) + (p2 - p1) * (6 * u * t) + (p3 - p2) * (3 * t * t);
        double length = std::hypot(tangent.x, tangent.y);
        // The derivative vanishes at an end whose neighbouring control point coincides with it.
        // The chord then gives the direction; it has length because equal end points returned
        // above.
        if (length < 1e-9) {
            tangent = p3 - p0;
            length = std::hypot(tangent.x, tangent.y);
        }
        const Vec normal{-tangent.y / length, tangent.x / length};
        // Thin at the ends, swelling to the full width in the middle.
        const double half = (dEndWidth + (dMiddleWidth - dEndWidth) * 4.0 * t * u) / 2.0;
        // The factor 4tu is 0 at the ends and 1 in the middle. End width 2 and middle width 6 give
        // 5 at t = 0.25.
        const Vec upper = point + normal * half;
        const Vec lower = point - normal * half;
        outline[size_t(i)] = {Round(upper.x), Round(upper.y)};
        outline[size_t(2 * n + 1 - i)] = {Round(lower.x), Round(lower.y)};
    }
    pDC->Polygon(outline.data(), int(outline.size()));
}

void DrawDashedBezier(CDC* pDC, const POINT points[4], double dWidth, double dDash, double dGap)
{
    if (pDC == nullptr || (points[3].x == points[0].x && points[3].y == points[0].y))
        return;
    const Vec p[4] = {{double(points[0].x), double(points[0].y)},
                      {double(points[1].x), double(points[1].y)},
                      {double(points[2].x), double(points[2].y)},
                      {double(points[3].x), double(points[3].y)}};
    // About a sample a pixel along the curve, and the length run so far at each.
    const double reach = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y) + std::hypot(p[2].x - p[1].x, p[2].y - p[1].y)
                         + std::hypot(p[3].x - p[2].x, p[3].y - p[2].y);
    const int n = std::clamp(int(reach), 16, 2000);
    std::vector<Vec> samples(size_t(n) + 1);
    std::vector<double> run(size_t(n) + 1, 0.0);
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        const double u = 1.0 - t;
        samples[size_t(i)] = p[0] * (u * u * u) + p[1] * (3 * u * u * t) + p[2] * (3 * u * t * t) + p[3] * (t * t * t);
        if (i > 0) {
            const Vec& a = samples[size_t(i) - 1];
            const Vec& b = samples[size_t(i)];
            run[size_t(i)] = run[size_t(i) - 1] + std::hypot(b.x - a.x, b.y - a.y);
        }
    }
    const double total = run.back();
    // The point at a length along the curve, and the unit normal there.
    const auto at = [&](double length, Vec* pNormal) {
        // The search relies on run never decreasing. Clamping the index to at least 1 keeps a
        // previous sample available for length 0, and the upper limit holds a length past the
        // total on the last segment.
        const auto it = std::lower_bound(run.begin(), run.end(), length);
        const size_t i = std::clamp<size_t>(size_t(it - run.begin()), 1, size_t(n));
        const double span = run[i] - run[i - 1];
        const double f = span > 1e-9 ? std::clamp((length - run[i - 1]) / span, 0.0, 1.0) : 0.0;
        const Vec& a = samples[i - 1];
        const Vec& b = samples[i];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double d = std::max(1e-9, std::hypot(dx, dy));
        if (pNormal != nullptr)
            *pNormal = {-dy / d, dx / d};
        return a + Vec{dx * f, dy * f};
    };
    const double half = dWidth / 2.0;
    if (dDash <= 0) {
        // Dots on both ends and evenly between.
        const int count = std::max(1, int(std::lround(total / (dWidth + dGap))));
        for (int k = 0; k <= count; ++k) {
            const Vec c = at(total * k / count, nullptr);
            // The extra 1 is there because the right and bottom of an ellipse's bounding rectangle
            // are exclusive.
            pDC->Ellipse(Round(c.x - half), Round(c.y - half), Round(c.x + half) + 1, Round(c.y + half) + 1);
        }
        return;
    }
    // Dashes from end to end; a curve shorter than two dashes is one.
    const int count = std::max(1, int(std::lround((total + dGap) / (dDash + dGap))));
    const double stretch = count > 1 ? (total - count * dDash) / (count - 1) : 0.0;
    const double dash = count > 1 ? dDash : total;
    for (int k = 0; k < count; ++k) {
        const double from = k * (dash + stretch);
        const double to = std::min(total, from + dash);
        std::vector<POINT> band;
        std::vector<POINT> back;
        // About one sample per unit of length lets a dash bend with the curve; a dash of 10 gets
        // 11 points on each side.
        const int steps = std::max(2, int(to - from));
        for (int j = 0; j <= steps; ++j) {
            Vec normal;
            const Vec c = at(from + (to - from) * j / steps, &normal);
            band.push_back({Round(c.x + normal.x * half), Round(c.y + normal.y * half)});
            back.push_back({Round(c.x - normal.x * half), Round(c.y - normal.y * half)});
        }
        // The far side is appended backwards so that the polygon runs round the dash instead of
        // crossing itself.
        band.insert(band.end(), back.rbegin(), back.rend());
        pDC->Polygon(band.data(), int(band.size()));
    }
}

} // namespace qv
