#include "Recognition/Locators/ShapeMoments.h"

#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qv;
using qv::test::TestPage;

TEST(ShapeMoments, EmptyThinAndInklessRectanglesHaveNoMoments)
{
    TestPage page(200, 200);
    page.Fill(10, 10, 11, 60); // a one-pixel stroke
    ShapeMoments m(page.Runs());
    for (const IntRect& r : {IntRect{100, 100, 140, 140}, IntRect{10, 10, 11, 60}, IntRect{50, 50, 50, 60},
                             IntRect{10, 10, 60, 11}}) {
        m.Compute(r);
        for (double v : {m.Hu1(), m.Hu2(), m.Hu3(), m.Hu4(), m.Hu5(), m.Hu6(), m.Central(2, 0), m.MeanX()})
            EXPECT_EQ(v, 0);
    }
    m.Compute(IntRect{10, 10, 11, 60});
    EXPECT_EQ(m.BlackCount(), 50);
}

TEST(ShapeMoments, AFilledSquareIsSymmetricAndABarIsNot)
{
    TestPage page(300, 300);
    page.Fill(20, 20, 60, 60);
    page.Fill(100, 100, 180, 110);
    ShapeMoments m(page.Runs());
    m.Compute(IntRect{20, 20, 60, 60});
    EXPECT_EQ(m.BlackCount(), 1600);
    EXPECT_NEAR(m.Central(1, 1), 0, 1e-12);
    EXPECT_NEAR(m.Hu2(), 0, 1e-12);
    for (double v : {m.Hu3(), m.Hu4(), m.Hu5(), m.Hu6()})
        EXPECT_NEAR(v, 0, 1e-6);
    // A square's pixels about its centre, in half-diagonals: the second
    // moments of a uniform square of side 40 over a radius of 20 sqrt 2,
    // (40^2 - 1) / 12 / 800 each.
    EXPECT_NEAR(m.Hu1(), 2 * (1600.0 - 1) / 12 / 800, 1e-9);
    EXPECT_EQ(m.Record()[0], int(1000 * m.Hu1()));
    EXPECT_EQ(m.Record()[6], 1600);
    // A wide bar spreads along x only: Hu2 is the difference of its two
    // second moments, the same whichever part of the page it stands on.
    m.Compute(IntRect{100, 100, 180, 110});
    EXPECT_GT(m.Hu2(), 0.5 * m.Hu1());
    EXPECT_NEAR(m.Hu2(), std::fabs(m.Central(2, 0) - m.Central(0, 2)), 1e-12);
    // Off-centre ink moves the centroid and makes odd moments.
    m.Compute(IntRect{90, 100, 180, 110});
    EXPECT_GT(m.MeanX(), 0);
    EXPECT_GT(m.Hu4(), 0);
}
