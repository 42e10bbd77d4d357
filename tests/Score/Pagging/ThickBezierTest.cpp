// Thick Bezier curves: step counts, the width profile from the ends to the
// middle, and the cases drawn as the device's own Bezier or not at all.

#include "DrawingTestSupport.h"

#include "Mac/MacMFC/GDI/GdiObjects.h"
#include "Score/Pagging/ThickBezier.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

using test::ImageDC;
using test::InkBox;

// An arch 300 pixels wide, rising 60 pixels.
const POINT kArch[4] = {{50, 150}, {130, 90}, {270, 90}, {350, 150}};

int InkRunLength(const QImage& image, int x, int y0, int y1)
{
    int count = 0;
    for (int y = y0; y <= y1; ++y)
        count += test::IsInk(image.pixel(x, y)) ? 1 : 0;
    return count;
}

TEST(ThickBezier, StepCountsFollowTheThickness)
{
    for (auto [thickness, steps] : {std::pair{2, 100}, std::pair{5, 100}, std::pair{6, 120}, std::pair{10, 200}}) {
        EXPECT_EQ(ThickBezierStepCount(thickness), steps);
        std::vector<ThickBezierEdge> edges;
        EXPECT_EQ(TraceThickBezier(kArch, thickness, [&](const ThickBezierEdge& e) { edges.push_back(e); }), steps);
        ASSERT_GE(edges.size(), 3u);
        EXPECT_EQ(edges.front().nStep, 0);
        EXPECT_EQ(edges.back().nStep, steps) << "the last step always emits";
        EXPECT_EQ(edges.back().upper, CPoint(350, 150));
        EXPECT_EQ(edges.back().lower, CPoint(350, 150));
        EXPECT_LT(edges.size(), size_t(steps)) << "only steps that changed something emit";
    }
}

TEST(ThickBezier, WidthGrowsFromTheEndsToTheMiddle)
{
    std::vector<ThickBezierEdge> edges;
    TraceThickBezier(kArch, 8, [&](const ThickBezierEdge& e) { edges.push_back(e); });
    const auto width = [](const ThickBezierEdge& e) {
        return std::hypot(double(e.upper.x - e.lower.x), double(e.upper.y - e.lower.y));
    };
    EXPECT_NEAR(width(edges.front()), 8 * 0.3125, 1.0);
    double widest = 0;
    for (const auto& e : edges)
        widest = std::max(widest, width(e));
    EXPECT_NEAR(widest, 8.0, 1.0);

    ImageDC image(400, 200);
    CBrush brush(0x000000);
    image.SelectObject(&brush);
    DrawThickBezier(&image, kArch, 8, true);
    const QImage& out = image.Image();
    const int middle = InkRunLength(out, 200, 60, 140);
    const int nearEnd = InkRunLength(out, 60, 100, 170);
    EXPECT_NEAR(middle, 8, 2);
    EXPECT_LT(nearEnd, middle);
    EXPECT_GT(nearEnd, 0);
}

TEST(ThickBezier, OutlineModeDrawsBothEdges)
{
    ImageDC image(400, 200);
    DrawThickBezier(&image, kArch, 12, false);
    const QImage& out = image.Image();
    // Two separate edges cross the middle column, ink between them left blank.
    std::vector<int> runs;
    bool inRun = false;
    for (int y = 60; y <= 140; ++y) {
        const bool ink = test::IsInk(out.pixel(200, y));
        if (ink && !inRun)
            runs.push_back(y);
        inRun = ink;
    }
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NEAR(runs[1] - runs[0], 12, 2);
}

TEST(ThickBezier, ThinCurvesPrintingAndDegenerateCurves)
{
    // Thickness 1: a plain one-pixel curve.
    ImageDC thin(400, 200);
    DrawThickBezier(&thin, kArch, 1, true);
    const QImage& thinOut = thin.Image();
    EXPECT_LE(InkRunLength(thinOut, 200, 60, 140), 2);
    EXPECT_GE(InkRunLength(thinOut, 200, 60, 140), 1);

    // Printing: the device's curve with a pen as thick as the curve.
    ImageDC printer(400, 200);
    printer.m_bPrinting = TRUE;
    CPen pen(PS_SOLID, 1, 0x000000);
    printer.SelectObject(&pen);
    DrawThickBezier(&printer, kArch, 6, false);
    EXPECT_EQ(printer.GetCurrentPen(), &pen);
    EXPECT_NEAR(InkRunLength(printer.Image(), 200, 60, 140), 6, 1);

    // The end on the start, or no device: nothing.
    const POINT loop[4] = {{50, 150}, {130, 90}, {270, 90}, {50, 150}};
    ImageDC none(400, 200);
    DrawThickBezier(&none, loop, 6, true);
    DrawThickBezier(nullptr, kArch, 6, true);
    EXPECT_TRUE(InkBox(none.Image(), QRect(0, 0, 400, 200)).isNull());
}

TEST(ThickBezier, TaperedCurvesSwellToTheMiddleAlikeOnScreenAndOnPaper)
{
    // Ends a pixel wide, ten in the middle; the printer draws the same
    // shape (a printed curve was a pen of one width all along).
    QImage shapes[2];
    for (const bool bPrinting : {false, true}) {
        ImageDC image(400, 200);
        image.m_bPrinting = bPrinting ? TRUE : FALSE;
        CPen pen(PS_SOLID, 1, 0x000000);
        CBrush brush(0x000000);
        image.SelectObject(&pen);
        image.SelectObject(&brush);
        DrawTaperedBezier(&image, kArch, 1.0, 10.0);
        const QImage& out = image.Image();
        const int middle = InkRunLength(out, 200, 60, 140);
        const int nearEnd = InkRunLength(out, 56, 130, 170);
        EXPECT_NEAR(middle, 11, 2) << bPrinting;
        EXPECT_GT(nearEnd, 0) << bPrinting;
        EXPECT_LT(nearEnd, middle / 2) << bPrinting;
        shapes[bPrinting ? 1 : 0] = out;
    }
    EXPECT_EQ(shapes[0], shapes[1]);
    ImageDC none(400, 200);
    const POINT loop[4] = {{50, 150}, {130, 90}, {270, 90}, {50, 150}};
    DrawTaperedBezier(&none, loop, 1.0, 10.0);
    DrawTaperedBezier(nullptr, kArch, 1.0, 10.0);
    EXPECT_TRUE(InkBox(none.Image(), QRect(0, 0, 400, 200)).isNull());
}

} // namespace
} // namespace qv
