// Guitar chord diagrams: lengths in both unit modes, the grid a record asks
// for (defaults for unset counts, without writing them into the record),
// marks, the first-fret label, the name-only mode and the text colours.

#include "DrawingTestSupport.h"

#include "Score/GuitarChunkData.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/GuitarChordChunkDrawer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

using test::ImageDC;

// Checks the guitar chord diagram drawer by painting into an image and reading back three kinds of
// result: the lengths and text colour the drawer reports, the string and fret positions it stores
// in the caller's arrays, and the texts and pixels that reached the image. The chord record, the
// unit mode and the size given to Draw decide the outcome together, so they are set before the
// call. The reported lengths and colour are read after a Draw, because that call works them out.
LOGFONT NameFont()
{
    LOGFONT lf;
    // Zeroing first gives the fields not set below a defined value, so the font asked for does not
    // depend on stack contents.
    std::memset(&lf, 0, sizeof(lf));
    lf.lfHeight = -13;
    std::strcpy(lf.lfFaceName, "Times New Roman");
    return lf;
}

// Receives the positions Draw stores, one per string and one per fret line. Sixteen entries are
// enough for 15, the largest count that half of the layout byte can hold.
struct Drawn {
    int strings[16] = {};
    int frets[16] = {};
};

TEST(GuitarChordDrawer, LengthsInPixelsAndScoreUnitsAndZeroForOtherModes)
{
    CGuitarChunkData chord;
    CGuitarChordChunkDrawer drawer(&chord, "C", NameFont(), 0x0000FF);
    ImageDC image(300, 300);
    struct Case {
        int unitMode;
        int size;
        double scale;
        int strings, frets, nut, dot;
    };
    // In mode 1 the string spacing comes to 20.4 and is reported as 20. Modes 2 and -1 use the
    // same size and scale as mode 0, so their zeros come from the mode alone.
    const Case cases[] = {
        {0, 100, 100.0, 14, 16, 3, 4},
        {1, 100, 5.0, 20, 22, 4, 6}, // 0.05 px per score unit: 14.4 * 28.35 * 0.05
        {2, 100, 100.0, 0, 0, 0, 0},
        {-1, 100, 100.0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        drawer.unitMode = c.unitMode;
        drawer.Draw(&image, nullptr, 150, 200, c.size, c.scale, nullptr, nullptr, 0, 0, 0,
                    CGuitarChordChunkDrawer::MODE_DIAGRAM);
        EXPECT_EQ(drawer.StringSpacing(), c.strings) << c.unitMode;
        EXPECT_EQ(drawer.FretSpacing(), c.frets) << c.unitMode;
        EXPECT_EQ(drawer.NutThickness(), c.nut) << c.unitMode;
        EXPECT_EQ(drawer.DotRadius(), c.dot) << c.unitMode;
    }
}

TEST(GuitarChordDrawer, UnsetCountsDrawSixStringsAndFiveFretsAndStayUnset)
{
    CGuitarChunkData chord; // layout byte 0
    CGuitarChordChunkDrawer drawer(&chord, "C", NameFont(), 0);
    drawer.unitMode = 0;
    ImageDC image(300, 300);
    Drawn out;
    // Slots that Draw leaves alone keep this -1, which is how the checks below see that the grid
    // stops after six strings and five fret lines.
    for (int& v : out.strings)
        v = -1;
    for (int& v : out.frets)
        v = -1;
    drawer.Draw(&image, nullptr, 150, 200, 100, 100.0, out.strings, out.frets, 0, 0, 0,
                CGuitarChordChunkDrawer::MODE_DIAGRAM);
    EXPECT_EQ(chord.bytes[22], 0) << "painting never writes into the chord record";
    // Five gaps of 14 pixels make 70, so the strings run from x 115 to x 185 around the centre
    // 150.
    EXPECT_EQ(out.strings[5] - out.strings[0], 5 * 14);
    EXPECT_EQ(out.strings[6], -1);
    EXPECT_EQ(out.frets[4], 200) << "the lowest fret line is at the y given";
    EXPECT_EQ(out.frets[4] - out.frets[0], 4 * 16);
    EXPECT_EQ(out.frets[5], -1);
    EXPECT_EQ(out.strings[0] + out.strings[5], 2 * 150) << "centred on x";

    chord.bytes[22] = 0x43; // four strings, three fret lines
    drawer.Draw(&image, nullptr, 150, 200, 100, 100.0, out.strings, out.frets, 0, 0, 0,
                CGuitarChordChunkDrawer::MODE_DIAGRAM);
    // Three gaps of 14 give 42 pixels, and two gaps of 16 above y 200 put the top line at 168.
    // Entries past the new counts are not checked, since the first call already filled them.
    EXPECT_EQ(out.strings[3] - out.strings[0], 3 * 14);
    EXPECT_EQ(out.frets[2], 200);
    EXPECT_EQ(out.frets[0], 200 - 2 * 16);
}

TEST(GuitarChordDrawer, MarksBarresAndTheFirstFretLabel)
{
    CGuitarChunkData chord;
    chord.bytes[22] = 0x65;
    // This number feeds the label. The fret in a string word counts from the top of the grid
    // instead, so fret 3 below lands in the third space although the label says 5.
    chord.bytes[23] = 5;
    chord.SetStringWord(0, 0x20);       // muted
    chord.SetStringWord(1, 0x10 | 3);   // dot at fret 3
    chord.SetStringWord(2, 0x10);       // open
    chord.SetStringWord(3, 0x10 | 7);   // beyond the shown frets: nothing
    CGuitarChordChunkDrawer drawer(&chord, "Am", NameFont(), 0);
    drawer.unitMode = 0;
    ImageDC image(400, 400);
    Drawn out;
    drawer.Draw(&image, nullptr, 200, 300, 200, 100.0, out.strings, out.frets, 0, 0, 0,
                CGuitarChordChunkDrawer::MODE_DIAGRAM);
    ASSERT_EQ(image.Written().size(), 1u);
    EXPECT_EQ(image.Written()[0].bytes, "5fr.");
    EXPECT_GT(image.Written()[0].x, out.strings[5]) << "right of the last string";
    const QImage& picture = image.Image();
    // Twice the spacing of 16 seen at size 100, because the size here is 200. Four gaps above y
    // 300 put the top line at 172.
    const int fs = 32;
    // The middle of the third space is 2.5 spacings, or 80 pixels, below the top line: y 252.
    const int dotY = out.frets[0] + fs * 5 / 2;
    // The probe stands three pixels beside the string, so that the ink it finds is the dot's and
    // not the string's own line.
    EXPECT_TRUE(test::IsInk(picture.pixel(out.strings[1] + 3, dotY))) << "the dot fills its fret's space";
    // This probe is 208 pixels below the top line, at y 380, which is still inside the 400-pixel
    // image.
    EXPECT_FALSE(test::IsInk(picture.pixel(out.strings[3], out.frets[0] + fs * 13 / 2))) << "no dot beyond the frets shown";
    // The area ends 11 pixels above the top line, so the grid itself cannot supply the ink.
    EXPECT_FALSE(test::InkBox(picture, QRect(out.strings[0] - 10, out.frets[0] - 30, 20, 20)).isNull())
        << "the cross above the nut";

    CGuitarChunkData first;
    first.bytes[23] = 1;
    CGuitarChordChunkDrawer plain(&first, "C", NameFont(), 0);
    plain.unitMode = 0;
    ImageDC none(300, 300);
    plain.Draw(&none, nullptr, 150, 200, 100, 100.0, nullptr, nullptr, 0, 0, 0, CGuitarChordChunkDrawer::MODE_DIAGRAM);
    EXPECT_TRUE(none.Written().empty()) << "first fret 1 has no label";
}

TEST(GuitarChordDrawer, NameOnlyModeAndTextColours)
{
    CGuitarChunkData chord;
    CGuitarChordChunkDrawer drawer(&chord, "G7", NameFont(), 0x00AA00);
    drawer.unitMode = 0;
    ImageDC image(300, 300);
    Drawn out;
    out.strings[0] = -1;
    drawer.Draw(&image, nullptr, 150, 200, 100, 100.0, out.strings, out.frets, 0x123456, 0x123456, DRAW_ACTIVE,
                CGuitarChordChunkDrawer::MODE_NAME);
    EXPECT_EQ(out.strings[0], -1) << "no grid in name-only mode";
    ASSERT_EQ(image.Written().size(), 1u);
    EXPECT_EQ(image.Written()[0].bytes, "G7");
    EXPECT_EQ(image.Written()[0].y, 200 - 4 * 16 + 4 * 16) << "four fret spacings below the nut";
    // DRAW_ACTIVE without DRAW_SELECTED keeps the drawer's own colour, although two other colours
    // were passed.
    EXPECT_EQ(drawer.GetTextColour(), 0x00AA00u);

    struct Case {
        UINT flags;
        COLORREF expected;
    };
    // Both colour arguments are the same here, so these cases show that a passed colour won, not
    // which of the two.
    const Case cases[] = {{DRAW_BLACK, 0x000000}, {DRAW_SELECTED | DRAW_ACTIVE, 0x123456}, {0, 0x123456}};
    for (const Case& c : cases) {
        ImageDC any(100, 100);
        drawer.Draw(&any, nullptr, 50, 90, 100, 100.0, nullptr, nullptr, 0x123456, 0x123456, c.flags,
                    CGuitarChordChunkDrawer::MODE_DIAGRAM);
        EXPECT_EQ(drawer.GetTextColour(), c.expected) << c.flags;
    }
}

} // namespace
} // namespace qv
