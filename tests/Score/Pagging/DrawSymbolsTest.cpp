// Drawing of symbols and texts: the jump table, program changes above or
// below, dynamics, texts in a style outside the table, and lyrics with their
// colour and extenders.

#include "StaffDesk.h"

#include "Score/TextLines.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::FinePos;
using test::kDeskSpace;
using test::StaffDesk;

TEST(DrawJump, EachTypeDrawsItsTextOrSignAndUnknownTypesNothing)
{
    struct Case {
        int type;
        const char* text; // null: a sign, or nothing
        int glyph;        // -1: none
        UINT align;
    };
    // Type 9 is the only one that expects both words and a sign. Types 6 and 8 expect a sign
    // alone, and 10, 0, 13 and -3 stand for the values that draw nothing; the align column counts
    // only where there is a text.
    const Case cases[] = {
        {1, "d.c. al coda", -1, TA_RIGHT}, {2, "d.s. al coda", -1, TA_RIGHT}, {3, "d.c. al fine", -1, TA_RIGHT},
        {4, "d.c. al segno", -1, TA_RIGHT}, {5, "Fine", -1, TA_RIGHT},        {7, "d.s. al fine", -1, TA_RIGHT},
        {6, nullptr, GLYPH_SEGNO, 0},      {8, nullptr, GLYPH_CODA, 0},      {9, "To Coda", GLYPH_CODA, TA_RIGHT},
        {11, "D.C.", -1, TA_CENTER},       {12, "D.S.", -1, TA_CENTER},      {10, nullptr, -1, 0},
        {0, nullptr, -1, 0},               {13, nullptr, -1, 0},             {-3, nullptr, -1, 0},
    };
    for (const Case& c : cases) {
        StaffDesk desk;
        desk.dc.DrawJump(3000, FinePos(0x800C), c.type);
        if (c.text == nullptr && c.glyph < 0) {
            EXPECT_TRUE(desk.Written().empty()) << "type " << c.type;
            // Leaves before the text checks, which read the first record and need one to exist.
            continue;
        }
        if (c.text != nullptr) {
            ASSERT_EQ(desk.CountWritten(c.text), 1) << "type " << c.type;
            const auto& written = desk.Written().front();
            // In GDI, TA_RIGHT is 2 and TA_CENTER is 6, so the centre value contains the right
            // one. Masking with both and comparing the result tells them apart, where a test of
            // the TA_RIGHT bit alone would accept centred text too.
            EXPECT_EQ(written.align & (TA_RIGHT | TA_CENTER), c.align) << "type " << c.type;
            if (c.align == TA_RIGHT && c.type != 9)
                EXPECT_EQ(written.x, desk.X(3000) + kDeskSpace) << "right end one space after x";
        }
        if (c.glyph >= 0)
            EXPECT_EQ(desk.Glyphs(c.glyph).size(), 1u) << "type " << c.type;
    }
}

TEST(DrawProgramChange, AboveTheMiddleLineTakesTheUpperSign)
{
    StaffDesk above;
    // A position is 256 fine steps and the middle line is 0x8800000. 0x8800C00 therefore lies
    // 0xC00 / 256 = 12 positions above it, and 0x87FFC00 in the second half lies 0x400 / 256 = 4
    // positions below.
    above.dc.DrawProgramChange(3000, 0x8800C00);
    EXPECT_EQ(above.Glyphs(GLYPH_PROGRAM_CHANGE_ABOVE).size(), 1u);
    StaffDesk below;
    below.dc.DrawProgramChange(3000, 0x87FFC00);
    EXPECT_EQ(below.Glyphs(GLYPH_PROGRAM_CHANGE_BELOW).size(), 1u);
    // Since y grows downwards, this says that the lower sign is set beneath the position it was
    // given, not on it.
    EXPECT_GT(below.Written()[0].y, below.dc.FinePositionToY(0x87FFC00));
}

TEST(DrawDynamic, KindsThreeToFifteenOnlyAndUserTextsAsTheyStand)
{
    StaffDesk desk;
    // 2 and 16 are the nearest kinds outside the range on either side. They share the desk with
    // the valid calls, so the two records expected later also depend on these leaving none.
    desk.dc.DrawDynamic(3000, FinePos(0x7FFA), 2);
    desk.dc.DrawDynamic(3000, FinePos(0x7FFA), 16);
    EXPECT_TRUE(desk.Written().empty());
    desk.dc.DrawDynamic(3000, FinePos(0x7FFA), 7);
    desk.dc.DrawDynamicText(3000, FinePos(0x7FFA), "dolce");
    ASSERT_EQ(desk.Written().size(), 2u);
    EXPECT_EQ(desk.Written()[0].bytes, "mf");
    EXPECT_EQ(desk.Written()[1].bytes, "dolce");
}

// The layout gives these marks a box from just before their x to the right,
// so their letters start at x, whatever the sign drawn before them left.
TEST(DrawDynamic, MarksWordsAndExpressionsStartAtTheirXAfterACentredSign)
{
    const std::vector<std::pair<const char*, std::function<void(CDrawContext&, int, int)>>> cases = {
        {"mf", [](CDrawContext& dc, int x, int f) { dc.DrawDynamic(x, f, 7); }},
        {"dolce", [](CDrawContext& dc, int x, int f) { dc.DrawDynamicText(x, f, "dolce"); }},
        {"espressivo", [](CDrawContext& dc, int x, int f) { dc.DrawExpression(x, f, "espressivo"); }},
    };
    for (const auto& [what, draw] : cases) {
        // The offset of the text's first ink from x, in pixels. A quarter space to the left and
        // half a space to the right allow for the blank edge of a letter, while a word still
        // centred by the earlier sign would start about half its width too far left.
        const int offset = test::TextInkAfterACentredSign(draw, FinePos(0x800E));
        EXPECT_GE(offset, -kDeskSpace / 4) << what;
        EXPECT_LE(offset, kDeskSpace / 2) << what;
    }
}

TEST(DrawTempoRubato, WritesTheValueWithThePerMilleSign)
{
    StaffDesk desk;
    desk.dc.DrawTempoRubato(3000, FinePos(0x800E), 850);
    ASSERT_EQ(desk.Written().size(), 1u);
    // The three escaped bytes are the per mille sign, U+2030, in UTF-8. The value goes in
    // unscaled: 850 is written as 850.
    EXPECT_EQ(desk.Written()[0].bytes, "R=850\xE2\x80\xB0");
}

TEST(DrawText, AStyleOutsideTheTableIsDrawnInStyleZero)
{
    CTextLines inTable("Allegro con brio", 0);
    CTextLines outside("Allegro con brio", 99);
    StaffDesk first;
    first.dc.DrawText(2000, FinePos(0x800E), inTable);
    StaffDesk second;
    second.dc.DrawText(2000, FinePos(0x800E), outside);
    ASSERT_EQ(first.Written().size(), 1u);
    ASSERT_EQ(second.Written().size(), 1u);
    // Face names are character arrays, so they are turned into strings to compare their contents;
    // compared directly, their addresses would differ even for equal names.
    EXPECT_EQ(std::string(second.Written()[0].font.lfFaceName), std::string(first.Written()[0].font.lfFaceName));
    EXPECT_EQ(second.Written()[0].font.lfHeight, first.Written()[0].font.lfHeight);
    EXPECT_EQ(second.Written()[0].y, first.Written()[0].y);
}

TEST(DrawLyricSyllable, BlueOnScreenWithTheDefaultStylesBlackOnPaper)
{
    StaffDesk screen;
    // A COLORREF holds blue in its high byte and red in its low byte, so 0xFF0000 is pure blue,
    // and 0x0000C0 further down is a dark red.
    EXPECT_EQ(screen.dc.GetLyricColor(), COLORREF(0xFF0000));
    screen.dc.DrawLyricSyllable(3000, FinePos(0x7FF8), 0, 0, "la");
    ASSERT_EQ(screen.Written().size(), 1u);
    EXPECT_EQ(screen.Written()[0].bytes, "la");
    const QImage& image = screen.Finish();
    const QRect ink = test::InkBox(image, image.rect());
    ASSERT_FALSE(ink.isNull());
    // Centred on x.
    EXPECT_NEAR((ink.left() + ink.right()) / 2, screen.X(3000), 3);
    bool blue = false;
    for (int y = ink.top(); y <= ink.bottom() && !blue; ++y)
        for (int x = ink.left(); x <= ink.right() && !blue; ++x) {
            const QRgb p = image.pixel(x, y);
            // One clearly blue pixel is enough, because smoothed edges mix the text colour with
            // the white paper. Black fails on the blue part and white on the red part.
            blue = qBlue(p) > 150 && qRed(p) < 80;
        }
    EXPECT_TRUE(blue);

    StaffDesk print;
    print.dc.End();
    print.dc.Begin(&print.image, true, true);
    EXPECT_EQ(print.dc.GetLyricColor(), COLORREF(0));
    // Printed in colour or written to PDF, the screen's blue prints black;
    // a colour the user gave the style prints as given.
    StaffDesk colours;
    colours.dc.End();
    colours.dc.Begin(&colours.image, false, true);
    EXPECT_EQ(colours.dc.GetLyricColor(), COLORREF(0));
    // The style is changed after Begin and the next call already returns the new colour, so the
    // colour is looked up when asked for and not fixed when drawing starts.
    colours.styles.ElementAt(TEXT_STYLE_LYRIC).color = 0x0000C0;
    EXPECT_EQ(colours.dc.GetLyricColor(), COLORREF(0x0000C0));
    EXPECT_EQ(screen.dc.GetLyricColor(), COLORREF(0xFF0000)) << "the screen keeps the style's colour";
}

TEST(DrawLyricExtender, RepeatsItsTextOverTheSpanAndOnceWhenShort)
{
    // The width of one underscore, in layout units at the desk's scale.
    StaffDesk probe;
    probe.dc.DrawLyricExtender(2000, 2000, FinePos(0x7FF8), 0, 0, "_", false);
    ASSERT_EQ(probe.Written().size(), 1u) << "start and end equal: one copy";
    EXPECT_EQ(probe.Written()[0].bytes, "_");
    EXPECT_EQ(probe.Written()[0].x, probe.X(2000)) << "left-aligned at the start";

    struct Case {
        int start;
        int end;
        bool snap;
        int minCopies;
        int maxCopies;
    };
    // The width of an underscore depends on the font, so the long span has wide bounds instead of
    // an exact count. An end before the start differs from an end equal to it, which still gives
    // one copy.
    const Case cases[] = {
        {2000, 2010, false, 1, 1},  // closer than one underscore: a single one at the start
        {2000, 8000, false, 5, 200},
        {2000, 1500, false, 0, 0},  // the end before the start: nothing
    };
    for (const Case& c : cases) {
        StaffDesk desk;
        desk.dc.DrawLyricExtender(c.start, c.end, FinePos(0x7FF8), 0, 0, "_", c.snap);
        // The copies are written as one record, and an underscore is one byte, so the record's
        // length is the number of copies. With no record the count is 0 and the first element must
        // not be read.
        const int copies = desk.Written().empty() ? 0 : int(desk.Written()[0].bytes.size());
        EXPECT_GE(copies, c.minCopies) << c.start << ".." << c.end;
        EXPECT_LE(copies, c.maxCopies) << c.start << ".." << c.end;
    }

    // Snapped, the copies start on a multiple of their width.
    StaffDesk snapped;
    snapped.dc.DrawLyricExtender(2001, 8000, FinePos(0x7FF8), 0, 0, "_", true);
    ASSERT_EQ(snapped.Written().size(), 1u);
    StaffDesk unsnapped;
    unsnapped.dc.DrawLyricExtender(2001, 8000, FinePos(0x7FF8), 0, 0, "_", false);
    // Snapping moves the start right, never left, so the room for copies can only shrink. With a
    // width of 100, for example, 2001 would move to 2100 and 59 whole copies fit before 8000
    // either way, which is why equal counts are allowed.
    EXPECT_GE(snapped.Written()[0].x, unsnapped.Written()[0].x);
    EXPECT_LE(snapped.Written()[0].bytes.size(), unsnapped.Written()[0].bytes.size());
}

TEST(DrawBreathMark, EachShapeDrawsItsGlyphAndUnknownShapesTheComma)
{
    // Shape 9 stands for the unknown ones and expects the same glyph as shape 0. The record count
    // of 1 also rules out a fallback drawn on top of another sign.
    const std::pair<int, int> cases[] = {{0, GLYPH_BREATH},  {1, GLYPH_BREATH_TICK},     {2, GLYPH_UP_BOW},
                                         {3, GLYPH_CAESURA}, {4, GLYPH_CAESURA_CURVED}, {9, GLYPH_BREATH}};
    for (const auto& [shape, glyph] : cases) {
        StaffDesk desk;
        desk.dc.DrawBreathMark(3000, FinePos(0x800A), shape);
        ASSERT_EQ(desk.Written().size(), 1u) << shape;
        EXPECT_EQ(desk.Glyphs(glyph).size(), 1u) << shape;
    }
}

TEST(DrawSymbols, NothingWithoutADeviceContext)
{
    CETextStyleMgr styles;
    // Begin is not called on this context, so it has no device. Each call has to return without
    // using one, even with a null chord pointer, and the last check shows that none of them
    // created a device.
    CDrawContext dc(&styles);
    dc.DrawJump(0, 0, 1);
    dc.DrawBreathMark(0, 0);
    dc.DrawTempoMark(0, 0, 4, 1, 120);
    dc.DrawText(0, 0, CTextLines("x", 0));
    dc.DrawGuitarChord(0, 0, 100, nullptr, 0, 0);
    dc.DrawLyricSyllable(0, 0, 0, 0, "la");
    dc.DrawLyricExtender(0, 100, 0, 0, 0, "_", true);
    EXPECT_EQ(dc.GetDC(), nullptr);
}

} // namespace
} // namespace qv
