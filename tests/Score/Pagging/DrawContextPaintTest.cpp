// Painting through the drawing context: state colours, the pen, brush, text
// colour and raster-operation stacks, pages, clipping, and what happens
// without a device context.

#include "DrawingTestSupport.h"

#include "Score/ETextStyleMgr.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/StaffLine.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::ImageDC;

// Several rows set competing flags together to pin down which one wins: black beats selected and
// paper, paper beats DRAW_PLAYING_VE, that beats DRAW_PLAYING, and playing beats selected.
// Reordering the rules behind GetStateColor breaks these rows.
TEST(DrawContextColors, StateColorsFollowTheFirstMatchingRuleAndFade)
{
    CETextStyleMgr styles;
    CDrawContext dc(&styles);
    dc.Begin(nullptr, false, false); // reads the colours: the defaults without an application
    struct Case {
        int voice;
        UINT flags;
        COLORREF expected;
    };
    // Colours are COLORREF values, laid out 0xBBGGRR, so 0x0000CC is a red. A plain note without
    // DRAW_ACTIVE fades channel by channel toward white: (0x00 + 2 * 0xFF) / 3 = 0xAA. The
    // selected, playing and paper rows lack DRAW_ACTIVE too, yet keep their full colour.
    const Case cases[] = {
        {-1, 0, 0xAAAAAA},                                    // black note, inactive: faded to a third
        {-1, DRAW_ACTIVE, 0x000000},
        {-1, DRAW_BLACK | DRAW_SELECTED | DRAW_PAPER, 0x000000},
        {-1, DRAW_SELECTED, 0x0BADBF},
        {-1, DRAW_PLAYING | DRAW_SELECTED, 0x6DA4F4},
        {-1, DRAW_PLAYING_VE | DRAW_PLAYING, 0x0AD500},
        {-1, DRAW_PAPER | DRAW_PLAYING_VE, 0xFFFFFF},
        {-1, DRAW_SLUR | DRAW_ACTIVE, 0xA44142},
        {1, DRAW_ACTIVE, 0x0000CC},                           // second voice
        {1, DRAW_HIDDEN | DRAW_ACTIVE, 0x9999FF},
        {-1, DRAW_HIDDEN | DRAW_ACTIVE, 0x999999},
        {2, DRAW_KEEP_COLOR | DRAW_ACTIVE, 0x123456},
        {1, 0, 0xAAAAEE},                                     // red (0xCC + 2 * 0xFF) / 3 = 0xEE
        {7, DRAW_ACTIVE, 0x000000},                           // no such voice: the default colour
        {-5, DRAW_HIDDEN | DRAW_ACTIVE, 0x999999},
    };
    // 0x123456 is the caller's own colour. It comes back in the DRAW_KEEP_COLOR row and must not
    // leak into the others.
    for (const Case& c : cases)
        EXPECT_EQ(dc.GetStateColor(c.voice, c.flags, 0x123456), c.expected)
            << std::hex << "voice " << c.voice << " flags 0x" << c.flags;

    // With voice colours off, voice 1 falls back to the black and the hidden grey of voice -1, in
    // place of 0x0000CC and 0x9999FF.
    dc.SetVoiceColors(false);
    EXPECT_EQ(dc.GetStateColor(1, DRAW_ACTIVE, 0), 0x000000);
    EXPECT_EQ(dc.GetStateColor(1, DRAW_HIDDEN | DRAW_ACTIVE, 0), 0x999999);
}

TEST(DrawContextStacks, PopColorRestoresWhatPushStateColorReplaced)
{
    CETextStyleMgr styles;
    CDrawContext dc(&styles);
    ImageDC image(40, 40);
    CPen pen(PS_SOLID, 1, 0x00FF00);
    CBrush brush(0x00FF00);
    // The image gets its own pen, brush and text colour first, so that the pointer comparisons
    // below prove the very same objects were put back, not equal copies.
    image.SelectObject(&pen);
    image.SelectObject(&brush);
    image.SetTextColor(0x00FF00);

    dc.Begin(&image, false, false);
    EXPECT_EQ(dc.GetPenWidth(), 60);
    // The flags come before the voice here, the reverse of GetStateColor. One push changes the pen
    // and the text colour together.
    dc.PushStateColor(DRAW_SELECTED, -1, 0);
    EXPECT_NE(image.GetCurrentPen(), &pen);
    EXPECT_EQ(image.GetTextColor(), 0x0BADBFu);
    dc.PushColor(0x0000FF);
    EXPECT_EQ(image.GetTextColor(), 0x0000FFu);
    dc.PopColor(1);
    EXPECT_EQ(image.GetTextColor(), 0x0BADBFu);
    // This pop matches the first push, so pen, brush and text colour must all be back to what the
    // image held at Begin.
    dc.PopColor(1);
    EXPECT_EQ(image.GetCurrentPen(), &pen);
    EXPECT_EQ(image.GetCurrentBrush(), &brush);
    EXPECT_EQ(image.GetTextColor(), 0x00FF00u);
    dc.PopColor(3); // more pops than pushes: nothing left to restore
    EXPECT_EQ(image.GetCurrentPen(), &pen);

    // Pushes left open at End are popped there: the device context keeps
    // none of the context's pens or brushes.
    dc.PushColor(0x0000FF);
    // Replaces the pen a second time on top of PushColor, so End has to unwind both pushes to get
    // back to the image's first pen.
    dc.PushPen(0x0000FF, 3, PS_SOLID);
    dc.End();
    EXPECT_EQ(image.GetCurrentPen(), &pen);
    EXPECT_EQ(image.GetCurrentBrush(), &brush);
    EXPECT_EQ(image.GetTextColor(), 0x00FF00u);
}

TEST(DrawContextStacks, WithoutDeviceContextNothingIsPushedOrDrawn)
{
    CETextStyleMgr styles;
    CDrawContext dc(&styles);
    ImageDC image(60, 60);
    image.SetTextColor(0x00FF00);
    CScorePage page(0);
    dc.Reset(ARRANGE_PRINT);
    // The page is registered and a scale is set, which leaves the missing device context as the
    // reason for DrawPage to paint nothing.
    dc.AddPage(&page, 5000, 5000, 0, 0, 0, 0, 0, 0, false);
    dc.SetScale(1.0);

    // A real image is begun and ended first: if the context held on to it after End, the calls in
    // the loop would still reach it and change it.
    dc.Begin(&image, false, false);
    dc.End();
    // After End, and with a null device context given to Begin.
    for (int round = 0; round < 2; ++round) {
        dc.PushColor(0x0000FF);
        dc.PushRasterOp(6);
        dc.PopColor(1);
        dc.PopRasterOps(1);
        dc.ClipToRanges({{0, 100}});
        dc.ResetClip();
        dc.DrawPage(&page, false);
        dc.PrepareFonts(nullptr, 10, 10, 1.0);
        dc.GlyphClef(1, false, 20, 40);
        dc.TextLeft(5, 30, 5, "text");
        // Prepares the second round, which repeats the same calls after a null Begin instead of
        // after End.
        dc.Begin(nullptr, false, false);
    }
    EXPECT_EQ(image.GetTextColor(), 0x00FF00u);
    EXPECT_EQ(dc.GetCurrentPage(), 0) << "DrawPage still makes the page current";
    EXPECT_TRUE(test::InkBox(image.Image(), QRect(0, 0, 60, 60)).isNull());
}

TEST(DrawContextPages, DrawPageFillsThePaperAndCastsAShadow)
{
    CETextStyleMgr styles;
    CDrawContext dc(&styles);
    CScorePage page(0);
    dc.SetScale(1.0); // one pixel per 100 layout units
    dc.Reset(ARRANGE_PRINT);
    // 5000 by 4000 units make 50 by 40 pixels, and the shadow adds 1 + 4 = 5 pixels at the right
    // and the bottom. The samples at x 52 and y 42 fall inside it, the one at x 60 beyond it.
    dc.AddPage(&page, 5000, 4000, 0, 0, 0, 0, 0, 0, false);
    ImageDC image(80, 80);
    // Green differs from the white, black and grey expected of DrawPage, so an unpainted pixel
    // cannot pass for paper, frame or shadow.
    image.FillSolidRect(0, 0, 80, 80, 0x00FF00);
    dc.Begin(&image, false, false);
    dc.DrawPage(&page, false);
    dc.End();
    const QImage& out = image.Image();
    // Paper white inside a black frame; a grey shadow of 1 + int(457 / 100) pixels.
    EXPECT_EQ(out.pixel(25, 20), qRgb(255, 255, 255));
    EXPECT_TRUE(test::IsInk(out.pixel(0, 10))) << "the frame";
    EXPECT_EQ(out.pixel(52, 20), qRgb(0x88, 0x88, 0x88));
    EXPECT_EQ(out.pixel(20, 42), qRgb(0x88, 0x88, 0x88));
    EXPECT_EQ(out.pixel(60, 20), qRgb(0, 255, 0)) << "the desk beyond the shadow";

    // This page was not handed to AddPage, so the context has no place for it and the image must
    // stay blank.
    CScorePage stranger(1);
    ImageDC untouched(20, 20);
    dc.Begin(&untouched, false, false);
    dc.DrawPage(&stranger, false);
    dc.End();
    EXPECT_TRUE(test::InkBox(untouched.Image(), QRect(0, 0, 20, 20)).isNull());
}

TEST(DrawContextPages, ClipToRangesLimitsDrawingToTheRanges)
{
    CETextStyleMgr styles;
    CDrawContext dc(&styles);
    CScorePage page(0);
    CStaffLine line;
    dc.SetScale(1.0);
    dc.Reset(ARRANGE_PRINT);
    dc.AddPage(&page, 10000, 10000, 0, 0, 0, 0, 0, 0, false);
    StaffLineGeometry g;
    g.space = 500; // 5 px
    g.gapAbove = 1000;
    dc.AddStaffLine(&line, g);
    // The ranges limit x alone; the vertical extent of the clip follows the current staff line, so
    // one has to be set before ClipToRanges. Here its lines run from y 10 to y 30.
    dc.SetCurrentStaffLine(&line);
    ImageDC image(100, 60);
    dc.Begin(&image, false, false);
    // In layout units: 1000 to 2000 is x 10 to 20 and 5000 to 6000 is x 50 to 60, so the sample at
    // x 30 lies between the two.
    dc.ClipToRanges({{1000, 2000}, {5000, 6000}});
    // Fills the image directly, not through the drawing context, which shows that the clip is set
    // on the device context itself.
    image.FillSolidRect(0, 0, 100, 60, 0x000000);
    dc.ResetClip();
    dc.End();
    const QImage& out = image.Image();
    EXPECT_TRUE(test::IsInk(out.pixel(15, 10)));
    EXPECT_TRUE(test::IsInk(out.pixel(55, 10)));
    EXPECT_FALSE(test::IsInk(out.pixel(30, 10)));
    // Down to the bottom line (10 + 4 * 5) and one pixel below.
    EXPECT_TRUE(test::IsInk(out.pixel(15, 30)));
    EXPECT_FALSE(test::IsInk(out.pixel(15, 40)));
}

TEST(DrawContextPages, SpansOutsideTheRepaintedAreaAreSkipped)
{
    CETextStyleMgr styles;
    CDrawContext dc(&styles);
    dc.SetScale(1.0);
    dc.SetOriginX(10000); // 100 px
    const std::pair<int, int> span{1000, 2000}; // 110 to 120 px, 10 wide
    // The span is tested with a margin around it that fits its own width of 10: from 110 to 120 it
    // grows to 100 to 130. A rectangle ending at 101 therefore still touches it, while one ending
    // at 99 or starting at 131 does not.
    const CRect inside(0, 0, 115, 10), margin(0, 0, 101, 10), left(0, 0, 99, 10), right(131, 0, 200, 10);
    EXPECT_TRUE(dc.IsSpanVisible(&span, &inside));
    EXPECT_TRUE(dc.IsSpanVisible(&span, &margin));
    EXPECT_FALSE(dc.IsSpanVisible(&span, &left));
    EXPECT_FALSE(dc.IsSpanVisible(&span, &right));
    // A null span or a null rectangle means no limit, so the answer is true even with the
    // rectangle that rejected the span above.
    EXPECT_TRUE(dc.IsSpanVisible(nullptr, &left));
    EXPECT_TRUE(dc.IsSpanVisible(&span, nullptr));
}

} // namespace
} // namespace qv
