// Drawing and measuring text blocks in the score's text styles.

#include "DrawingTestSupport.h"

#include "Score/ETextStyleMgr.h"
#include "Score/Pagging/TextDataDrawer.h"
#include "Score/TextLines.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::ImageDC;
using test::InkBox;

// Checks the table of text styles and the drawer that lays out a block of lines in one of them.
// The style number of a text picks font, colour and frame from the table; the scale turns the
// font's height into pixels, and line height, widths, hit tests and caret places follow from it.
// Drawing is judged by the ink left on an image. This helper clears a new text first, so that it
// holds just the lines given, and none for an empty list.
CTextLines TextDataDrawerLines(std::initializer_list<const char*> lines, int style)
{
    CTextLines text;
    text.RemoveAll();
    for (const char* line : lines)
        text.AppendLine(line);
    text.SetStyle(style);
    return text;
}

TEST(TextStyles, NewTableHoldsTheSixStandardStyles)
{
    const CETextStyleMgr styles;
    ASSERT_EQ(styles.GetSize(), 6);
    // The leading spaces belong to the names and count in the comparison.
    const char* names[] = {"Default", "Lyric", " Title", " Composer", " Part names", " Rehearsal Marks"};
    // In a Windows LOGFONT a negative height asks for the height of the characters, not of the
    // whole cell.
    const LONG heights[] = {-16, -13, -32, -18, -12, -16};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(styles[i].name, names[i]);
        EXPECT_EQ(styles[i].font.lfHeight, heights[i]);
        EXPECT_STREQ(styles[i].font.lfFaceName, "Times New Roman");
    }
    // A COLORREF keeps blue in its high byte, so lyrics are blue.
    EXPECT_EQ(styles[1].color, 0xFF0000u);
    EXPECT_EQ(styles[2].font.lfWeight, 700);
    EXPECT_EQ(styles[5].frameFlags, 1u);
    // A number outside the table falls back to the first style; comparing addresses shows that it
    // is the table's own entry.
    EXPECT_EQ(styles.GetStyle(-1), &styles[0]);
    EXPECT_EQ(styles.GetStyle(6), &styles[0]);
    EXPECT_EQ(styles.GetStyle(3), &styles[3]);
}

TEST(TextDataDrawer, StyleFallbackAndScaledHeight)
{
    const CETextStyleMgr styles;
    // No device context is needed for the font, colour and frame. Of these numbers only 0 is in
    // the table, and the others must behave just like it.
    for (int style : {-1, 0, 6, 1000}) {
        const CTextLines text = TextDataDrawerLines({"A"}, style);
        CTextDataDrawer drawer(nullptr, &text, &styles, 50.0, 0);
        EXPECT_EQ(drawer.GetLogFont().lfHeight, -762) << style; // int(-16 * 127 * 50 * 0.75 / 100)
        EXPECT_EQ(drawer.GetColor(), 0u);
        EXPECT_EQ(drawer.GetFrameFlags(), 0u);
    }
    const CTextLines lyric = TextDataDrawerLines({"la", "la"}, 1);
    CTextDataDrawer drawer(nullptr, &lyric, &styles, 1.0, 0);
    // The product is -12.38; the fraction is cut towards zero, and the line height is its positive
    // size. Two lines make a block of 24.
    EXPECT_EQ(drawer.GetLineHeight(), 12); // int(-13 * 127 * 1 * 0.75 / 100)
    EXPECT_EQ(drawer.GetHeight(), 2 * drawer.GetLineHeight());
}

TEST(TextDataDrawer, DrawsLinesDownwardFromTheTop)
{
    const CETextStyleMgr styles;
    const CTextLines text = TextDataDrawerLines({"Allegro", "ma non troppo"}, 0);
    ImageDC image(400, 200);
    CTextDataDrawer drawer(&image, &text, &styles, 3.0, 0); // -16 * 127 * 3 * 0.75 / 100 = -45
    const int h = drawer.GetLineHeight();
    ASSERT_EQ(h, 45);
    drawer.Draw(20, 10);
    const QImage& out = image.Image();
    // The image is cut at the end of the first line, at 10 + 45 = 55, so that each box holds the
    // ink of one line.
    const QRect first = InkBox(out, QRect(0, 0, 400, 10 + h));
    const QRect second = InkBox(out, QRect(0, 10 + h, 400, h + 20));
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    // One pixel left of the start is allowed for the soft edge of a glyph.
    EXPECT_GE(first.left(), 19);
    EXPECT_LE(first.bottom(), 10 + h);
    EXPECT_GT(second.width(), first.width()) << "the second line is the longer";
}

TEST(TextDataDrawer, MeasuresAndHitTestsCharacters)
{
    const CETextStyleMgr styles;
    const CTextLines text = TextDataDrawerLines({"abc", "abcdef"}, 0);
    ImageDC image(10, 10);
    CFont* before = image.GetCurrentFont();
    CTextDataDrawer drawer(&image, &text, &styles, 3.0, 0);
    const int one = drawer.GetPrefixWidth(0, 1);
    const int three = drawer.GetPrefixWidth(0, 3);
    EXPECT_GT(one, 0);
    EXPECT_GT(three, one);
    // Counts outside the line are clamped: 99 measures all three characters and -2 measures none.
    EXPECT_EQ(drawer.GetPrefixWidth(0, 99), three);
    EXPECT_EQ(drawer.GetPrefixWidth(0, -2), 0);
    EXPECT_EQ(drawer.GetLineWidth(0), three);
    EXPECT_EQ(drawer.GetLineWidthVirtual(1), drawer.GetLineWidth(1));
    EXPECT_EQ(drawer.GetMaxLineWidth(), drawer.GetLineWidth(1));
    EXPECT_EQ(drawer.GetMaxLineWidthVirtual(), drawer.GetMaxLineWidth());

    int ch = 0, line = 0;
    // The point is relative to the block's top left corner. The very left edge reports -1, ahead
    // of the first character, and a point just inside the first character's width reports 0.
    drawer.HitTest(0, 5, &ch, &line);
    EXPECT_EQ(ch, -1);
    EXPECT_EQ(line, 0);
    drawer.HitTest(one - 1, 5, &ch, &line);
    EXPECT_EQ(ch, 0);
    drawer.HitTest(1000, drawer.GetLineHeight() + 5, &ch, &line);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(ch, 6) << "right of the end: the line's length";
    drawer.HitTest(5, 10000, &ch, &line);
    EXPECT_EQ(line, 1) << "below the block: the last line";
    // Measuring leaves the device context's font as it was.
    EXPECT_EQ(image.GetCurrentFont(), before);
}

TEST(TextDataDrawer, FramesAndEmptyTexts)
{
    const CETextStyleMgr styles;
    CTextLines empty = TextDataDrawerLines({}, 5); // rehearsal marks are framed
    ImageDC image(200, 200);
    CTextDataDrawer drawer(&image, &empty, &styles, 3.0, 0);
    drawer.Draw(100, 100);
    const QRect ink = InkBox(image.Image(), QRect(0, 0, 200, 200));
    ASSERT_FALSE(ink.isNull()) << "the frame is drawn without lines";
    // The frame reaches out beyond the drawing point to the left, by 18 + 9 = 27 pixels at this
    // scale, with 3 pixels of tolerance.
    EXPECT_NEAR(ink.left(), 100 - 18 - 9, 3);

    // The same empty text in an unframed style must leave the image blank.
    const CTextLines none = TextDataDrawerLines({}, 0);
    ImageDC blank(50, 50);
    CTextDataDrawer plain(&blank, &none, &styles, 3.0, 0);
    plain.Draw(10, 10);
    EXPECT_TRUE(InkBox(blank.Image(), QRect(0, 0, 50, 50)).isNull());
}

TEST(TextDataDrawer, CaretShowsAndHides)
{
    const CETextStyleMgr styles;
    const CTextLines text = TextDataDrawerLines({"abc"}, 0);
    ImageDC image(100, 80);
    CTextDataDrawer drawer(&image, &text, &styles, 3.0, 0);
    // The caret stands one pixel before the end of the prefix, measured from the block's left edge
    // at 20.
    const int x = 20 + drawer.GetPrefixWidth(0, 2) - 1;
    const int x1 = 20 + drawer.GetPrefixWidth(0, 1) - 1;
    drawer.DrawCaret(20, 10, 2, 0, true);
    // Hiding must wipe exactly what showing drew, so both calls get the same place. The text
    // itself is not drawn, which leaves the caret as the only possible ink.
    drawer.DrawCaret(20, 10, 2, 0, false);
    drawer.DrawCaret(20, 10, 1, 0, true);
    const QImage& out = image.Image();
    // Row 40 lies within the first line, which runs from 10 to 55 at this scale.
    EXPECT_FALSE(test::IsInk(out.pixel(x, 40))) << "the hidden caret is gone";
    EXPECT_TRUE(test::IsInk(out.pixel(x1, 40)));
}

} // namespace
} // namespace qv
