// Drawing of spanners piece by piece: start texts only in the first segment,
// extension lines and their hooks, slurs clipped at segment edges, hairpins,
// tuplet brackets and numbers, pedal notches, trills and arpeggios.

#include "StaffDesk.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::InkRunsInColumn;
using test::InkRunsInRow;
using test::kDeskSpace;
using test::StaffDesk;

int DrawSpannersFine(int p)
{
    return test::FinePos(p);
}

TEST(DrawTempoChangeMark, WritesItsWordOnceAndShowsItsLineOnlyWhenAsked)
{
    // An accelerando from 1000 over three measures of 2000 each, above the staff.
    const int fine = DrawSpannersFine(0x800C);
    const int segments[3][2] = {{1000, 3000}, {3000, 5000}, {5000, 7000}};
    for (const bool bExtension : {false, true}) {
        StaffDesk desk;
        for (const auto& seg : segments)
            desk.dc.DrawTempoChangeMark(1000, fine, 3, DRAW_ACTIVE | DRAW_NUDGE_MODE, bExtension, 1000, seg[0],
                                        seg[1], 7000);
        EXPECT_EQ(desk.CountWritten("accel."), 1) << "extension " << bExtension;
        const int y = desk.dc.FinePositionToY(fine);
        const QImage& image = desk.Finish();
        // Well right of the text: the dashed line, or nothing.
        const auto runs = InkRunsInRow(image, y, desk.X(4000), desk.X(6800), 250);
        if (!bExtension) {
            EXPECT_TRUE(runs.empty());
            continue;
        }
        ASSERT_GT(runs.size(), 3u) << "a dashed line";
        // In the hidden colour, not black.
        const QRgb dash = image.pixel(runs[0].first, y);
        EXPECT_NE(qRgb(qRed(dash), qGreen(dash), qBlue(dash)), qRgb(0, 0, 0));
        // The hook at the line's end points one position down, towards the middle line.
        const int hookX = desk.X(7000);
        const int hookY = desk.dc.FinePositionToY(fine - 256);
        EXPECT_LT(qGray(image.pixel(hookX, (y + hookY) / 2)), 250);
        EXPECT_EQ(qGray(image.pixel(hookX, y - (hookY - y))), 255) << "nothing upward";
    }
}

TEST(DrawExtensionLine, AStartAtOrBeyondTheEndDrawsNeitherLineNorHook)
{
    // The text at 1000 and the line's end at 1500: 20 pixels apart.
    for (const int gap : {20, 24}) {
        StaffDesk desk;
        desk.dc.DrawExtensionLine(1000, 0, 8000, 1500, DrawSpannersFine(0x800C), DrawSpannersFine(0x800B), gap);
        const QImage& image = desk.Finish();
        EXPECT_TRUE(test::InkBox(image, image.rect()).isNull()) << gap;
    }
    StaffDesk drawn;
    drawn.dc.DrawExtensionLine(1000, 0, 8000, 1500, DrawSpannersFine(0x800C), DrawSpannersFine(0x800B), 19);
    const QImage& image = drawn.Finish();
    EXPECT_FALSE(test::InkBox(image, image.rect()).isNull()) << "one pixel of room draws";
}

TEST(DrawOttava, LineInEveryModeInTheCallersColourTextOnlyAtTheStart)
{
    StaffDesk desk;
    const int fine = DrawSpannersFine(0x800E);
    desk.dc.DrawOttava(true, 1000, 1000, 4000, 8000, true, fine);
    desk.dc.DrawOttava(false, 1000, 4000, 8000, 8000, true, fine);
    EXPECT_EQ(desk.CountWritten("8va"), 1);
    EXPECT_EQ(desk.CountWritten("8vb"), 0);
    const int y = desk.dc.FinePositionToY(fine);
    const QImage& image = desk.Finish();
    const auto runs = InkRunsInRow(image, y, desk.X(3000), desk.X(7800));
    ASSERT_GT(runs.size(), 3u);
    EXPECT_TRUE(test::IsInk(image.pixel(runs[1].first, y))) << "black, as the caller pushed it";
}

TEST(DrawOttava, AnOttavaShorterThanItsSignEndsWithAHookAfterTheSign)
{
    // From 1000 to 1200, much less than the sign's three and a half spaces:
    // no dashes, the hook right after the sign, pointing down.
    StaffDesk desk;
    const int fine = DrawSpannersFine(0x800E);
    desk.dc.DrawOttava(true, 1000, 1000, 1200, 1200, true, fine);
    const int y = desk.dc.FinePositionToY(fine);
    const int hookY = desk.dc.FinePositionToY(fine - 256);
    const int x = desk.X(1000) + kDeskSpace * 7 / 2;
    const QImage& image = desk.Finish();
    EXPECT_TRUE(test::IsInk(image.pixel(x, (y + hookY) / 2)));
    EXPECT_FALSE(test::IsInk(image.pixel(x, y - (hookY - y))));
}

// Their dashed line starts a few spaces after x, so the word must start at x,
// whatever alignment the sign drawn before it left on the device.
TEST(DrawSpannerTexts, StartAtTheSpannersXAfterACentredSign)
{
    const int fine = DrawSpannersFine(0x800E);
    const std::vector<std::pair<const char*, std::function<void(CDrawContext&, int, int)>>> cases = {
        {"8va", [](CDrawContext& dc, int x, int f) { dc.DrawOttava(true, x, x, 8000, 8000, true, f); }},
        {"crescendo",
         [](CDrawContext& dc, int x, int f) { dc.DrawCrescendoMark(x, f, true, DRAW_ACTIVE, true, x, x, 8000, 8000); }},
        {"cresc.",
         [](CDrawContext& dc, int x, int f) {
             dc.DrawCrescendoText(x, f, "cresc.", DRAW_ACTIVE, true, x, x, 8000, 8000);
         }},
        {"accel.",
         [](CDrawContext& dc, int x, int f) { dc.DrawTempoChangeMark(x, f, 3, DRAW_ACTIVE, true, x, x, 8000, 8000); }},
    };
    for (const auto& [what, draw] : cases) {
        const int offset = test::TextInkAfterACentredSign(draw, fine);
        EXPECT_GE(offset, -kDeskSpace / 4) << what;
        EXPECT_LE(offset, kDeskSpace / 2) << what;
    }
}

TEST(DrawCurve, EachSegmentDrawsItsOwnPartOfASlur)
{
    // One slur over a system break: 1000 .. 7000, the break at 4000.
    const POINT points[4] = {{1000, DrawSpannersFine(0x800A)}, {3000, DrawSpannersFine(0x8010)}, {5000, DrawSpannersFine(0x8010)}, {7000, DrawSpannersFine(0x800A)}};
    StaffDesk first;
    first.dc.DrawCurve(points, 0, 4000);
    const QRect left = test::InkBox(first.Finish(), QRect(0, 0, 800, 1100));
    StaffDesk second;
    second.dc.DrawCurve(points, 4000, 8000);
    const QRect right = test::InkBox(second.Finish(), QRect(0, 0, 800, 1100));
    ASSERT_FALSE(left.isNull());
    ASSERT_FALSE(right.isNull());
    // The halves meet at the segment edge.
    EXPECT_EQ(left.right(), first.X(4000) - 1);
    EXPECT_EQ(right.left(), second.X(4000));
    EXPECT_NEAR(left.left(), first.X(1000), 2);
    EXPECT_NEAR(right.right(), second.X(7000), 2);
}

TEST(DrawHairpin, OpensAtTheEndForACrescendoAndAtTheStartOtherwise)
{
    for (const bool crescendo : {true, false}) {
        StaffDesk desk;
        desk.dc.DrawHairpin(1000, 0, 8000, 6000, crescendo, DrawSpannersFine(0x7FFA), DrawSpannersFine(0x7FF6));
        const QImage& image = desk.Finish();
        const int nearStart = InkRunsInColumn(image, desk.X(1200), 0, image.height());
        const int nearEnd = InkRunsInColumn(image, desk.X(5800), 0, image.height());
        // The open end shows two separate strokes, the tip one.
        EXPECT_EQ(crescendo ? nearEnd : nearStart, 2) << crescendo;
        EXPECT_EQ(crescendo ? nearStart : nearEnd, 1) << crescendo;
    }
}

TEST(DrawTuplet, BracketHooksPointTowardsTheNotesAndTheNumberGoesOutside)
{
    const int below = DrawSpannersFine(0x7FFA); // under the staff
    StaffDesk desk;
    desk.dc.DrawTuplet(1000, below, 0, 8000, 5000, below, "3", 0, false, false);
    const int lineY = desk.dc.FinePositionToY(below);
    ASSERT_EQ(desk.CountWritten("3"), 1);
    const auto number = desk.Written().back();
    EXPECT_EQ(number.align & TA_TOP, UINT(TA_TOP)) << "below the bracket, top-aligned";
    EXPECT_GT(number.y, lineY);
    const QImage& image = desk.Finish();
    const int hookX = desk.X(1000) + 1;
    // The hook at the start rises from the line (smaller y) and not below it.
    EXPECT_TRUE(test::IsInk(image.pixel(hookX, lineY - kDeskSpace / 2)));
    EXPECT_FALSE(test::IsInk(image.pixel(hookX, lineY + kDeskSpace / 2)));

    // Above the staff, with the placement flag: the number goes inside, below the line.
    StaffDesk above;
    above.dc.DrawTuplet(1000, DrawSpannersFine(0x800E), 0, 8000, 5000, DrawSpannersFine(0x800E), "5", 0, false, true);
    EXPECT_EQ(above.Written().back().align & TA_TOP, UINT(TA_TOP));
    StaffDesk plain;
    plain.dc.DrawTuplet(1000, DrawSpannersFine(0x800E), 0, 8000, 5000, DrawSpannersFine(0x800E), "5", 3, false, false);
    EXPECT_EQ(plain.Written().back().align & TA_BASELINE, UINT(TA_BASELINE));
    // The number alone is centred on the line (its baseline some two thirds
    // of a space under it), not half a space beyond it.
    const int plainLineY = plain.dc.FinePositionToY(DrawSpannersFine(0x800E));
    EXPECT_GT(plain.Written().back().y, plainLineY + kDeskSpace / 2);
    EXPECT_LT(plain.Written().back().y, plainLineY + kDeskSpace);
    const QImage& plainImage = plain.Finish();
    EXPECT_EQ(InkRunsInColumn(plainImage, plain.X(1200), 0, plainImage.height()), 0) << "mode 3: no bracket";
}

TEST(DrawTuplet, ACurvedBracketBulgesAwayFromTheNotes)
{
    const int below = DrawSpannersFine(0x7FFA);
    StaffDesk desk;
    desk.dc.DrawTuplet(1000, below, 0, 8000, 5000, below, "3", 2, false, false);
    const int lineY = desk.dc.FinePositionToY(below);
    const QImage& image = desk.Finish();
    const QRect middle = test::InkBox(image, QRect(desk.X(2800), 0, 4, lineY + 3 * kDeskSpace));
    ASSERT_FALSE(middle.isNull());
    EXPECT_GT(middle.top(), lineY) << "the middle of the curve hangs below its ends";
}

TEST(DrawPedalBracket, EachChangeIsANotchHalfwayUp)
{
    StaffDesk desk;
    const int line = DrawSpannersFine(0x7FF4);
    const int top = DrawSpannersFine(0x7FF8);
    desk.dc.DrawPedalBracket(500, 0, 8000, 7000, line, top, {2500, 4500});
    const int y0 = desk.dc.FinePositionToY(line);
    const int y1 = desk.dc.FinePositionToY(top);
    const QImage& image = desk.Finish();
    // Along the line: broken where each notch leaves it.
    const auto runs = InkRunsInRow(image, y0, desk.X(600), desk.X(6900));
    EXPECT_EQ(runs.size(), 3u);
    // Halfway up, each notch's peak; nothing else between the ends.
    const auto middle = InkRunsInRow(image, (y0 + y1) / 2, desk.X(600), desk.X(6900));
    ASSERT_EQ(middle.size(), 2u);
    EXPECT_NEAR(middle[0].first, desk.X(2500), 2);
    EXPECT_NEAR(middle[1].first, desk.X(4500), 2);
    // Each notch is two staff spaces wide at the line.
    EXPECT_NEAR(runs[1].first - (runs[0].first + runs[0].second), 2 * kDeskSpace, 3);
}

TEST(DrawTrill, SignAtTheStartAndTheWaveClippedToEachSegment)
{
    StaffDesk desk;
    desk.dc.DrawTrill(true, 1000, 1000, 3000, 6000, DrawSpannersFine(0x800C), 128);
    EXPECT_EQ(desk.Glyphs(GLYPH_TRILL_SHARP).size(), 1u);
    StaffDesk later;
    later.dc.DrawTrill(false, 1000, 3000, 6000, 6000, DrawSpannersFine(0x800C), 128);
    EXPECT_EQ(later.Glyphs(GLYPH_TRILL_SHARP).size(), 0u);
    const QRect wave = test::InkBox(later.Finish(), QRect(0, 0, 800, 1100));
    ASSERT_FALSE(wave.isNull());
    EXPECT_GE(wave.left(), later.X(3000));
}

TEST(DrawArpeggio, SpansFromTheFirstStaffToTheLastAndKeepsTheCurrentLine)
{
    StaffDesk desk({StaffLineGeometry{}, StaffLineGeometry{}});
    desk.dc.SetCurrentStaffLine(desk.lines[1].get());
    desk.dc.DrawArpeggio(2000, desk.lines[0].get(), DrawSpannersFine(0x8006), desk.lines[1].get(), DrawSpannersFine(0x8002), false);
    EXPECT_EQ(desk.dc.GetCurrentStaffLine(), desk.lines[1].get());
    const int top = desk.Entry(0).top;
    const int bottom = desk.Entry(1).top + 4 * kDeskSpace;
    const QRect ink = test::InkBox(desk.Finish(), QRect(0, 0, 800, 1100));
    ASSERT_FALSE(ink.isNull());
    EXPECT_LT(ink.top(), top + 2 * kDeskSpace);
    EXPECT_GT(ink.bottom(), bottom - 2 * kDeskSpace);
}

TEST(DrawSpanners, NothingWithoutADeviceContext)
{
    CETextStyleMgr styles;
    CDrawContext dc(&styles);
    const POINT points[4] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    dc.DrawCurve(points, 0, 100);
    dc.DrawTempoChangeMark(0, 0, 3, 0, true, 0, 0, 100, 100);
    dc.DrawOttava(true, 0, 0, 100, 100, true, 0);
    dc.DrawHairpin(0, 0, 100, 100, true, 0, 0);
    dc.DrawTuplet(0, 0, 0, 100, 100, 0, "3", 2, false, false);
    dc.DrawPedalBracket(0, 0, 100, 100, 0, 0, {10});
    dc.DrawArpeggio(0, nullptr, 0, nullptr, 0, true);
    EXPECT_EQ(dc.GetDC(), nullptr);
}

} // namespace
} // namespace qv
