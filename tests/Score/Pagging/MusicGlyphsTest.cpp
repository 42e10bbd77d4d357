// The music font through the drawing context: every code draws ink, the glyph
// and text primitives write the glyphs, fonts and places their callers rely
// on, and codes outside the tables draw nothing.

#include "DrawingTestSupport.h"

#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/ETextStyleMgr.h"
#include "Score/Note.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/MusicFont.h"
#include "Score/Trill.h"

#include <gtest/gtest.h>

#include <set>

namespace qv {
namespace {

using test::ImageDC;
using test::InkBox;

// Checks the music font and the drawing context's glyph and text primitives by the texts that
// reach a recording device context and, where strokes or glyph shapes matter, by the pixels.
// Drawing follows a fixed order: Begin ties the context to the device, PrepareFonts sets the
// sizes, the primitives draw, and End hands the device its own font back before the image is read.
// Expected heights and offsets are worked out from this staff space in integer arithmetic, so the
// order of multiplying and dividing in them matters.
constexpr int kSpace = 20;

std::string Byte(int b)
{
    return std::string(1, char(b));
}

// A drawing context painting into an image, fonts prepared for a staff space.
struct Fixture {
    ImageDC image; // outlives the context, which ends before it goes
    CETextStyleMgr styles;
    CDrawContext dc{&styles};
    explicit Fixture(int width = 300, int height = 300) : image(width, height)
    {
        // Begin must come before any primitive, and without PrepareFonts the glyphs draw nothing,
        // so both are done here for each test that uses the fixture.
        dc.Begin(&image, false, false);
        dc.PrepareFonts(&image, kSpace, kSpace, 1.0);
    }
    std::vector<test::WrittenText>& Written() { return image.Written(); }
};

TEST(MusicFont, RegistersTheEmbeddedFamily)
{
    EXPECT_EQ(RegisterMusicFont(), QString("Velmar12"));
    EXPECT_EQ(RegisterMusicFont(), QString("Velmar12")) << "registered once, the same family after";
}

TEST(MusicFont, EveryCodeDrawsInkThroughTheContext)
{
    std::vector<int> codes;
    // The table holds the codes by glyph index. The two tempo notes are added by hand because they
    // are not in it, which the check for duplicates confirms.
    for (int i = 0; i < MUSIC_GLYPH_COUNT; ++i)
        codes.push_back(MusicGlyphByte(i));
    codes.push_back(MUSIC_BYTE_TEMPO_QUARTER);
    codes.push_back(MUSIC_BYTE_TEMPO_HALF);
    // 177 codes, the 23 further head shapes and 12 fermatas of further shapes.
    ASSERT_EQ(codes.size(), 212u);
    // The set drops repeated codes, so equal sizes mean that no glyph is tested twice while
    // another is missed.
    ASSERT_EQ(std::set<int>(codes.begin(), codes.end()).size(), codes.size()) << "a code is listed twice";

    for (int code : codes) {
        // A fresh image for each code keeps the ink of one glyph from hiding that another is
        // blank. It is 240 pixels square with the glyph at (80, 160), leaving room on all sides.
        Fixture f(12 * kSpace, 12 * kSpace);
        f.dc.TextLeft(4 * kSpace, 8 * kSpace, 0, Byte(code));
        // End comes before Image, because Image deletes the painter the context is drawing with.
        f.dc.End();
        EXPECT_FALSE(InkBox(f.image.Image(), QRect(0, 0, 12 * kSpace, 12 * kSpace)).isNull())
            << "code 0x" << std::hex << code << " draws nothing";
    }
}

TEST(MusicFont, GlyphTableAndAccidentalCodes)
{
    EXPECT_EQ(MusicGlyphByte(0), 0x30);
    EXPECT_EQ(MusicGlyphByte(GLYPH_CLEF_PERCUSSION), 0xB3);
    EXPECT_EQ(MusicGlyphByte(GLYPH_UP_BOW), 0xB2);
    EXPECT_EQ(MusicGlyphByte(GLYPH_PROGRAM_CHANGE_ABOVE), 0xD0);
    // The index just below the table and the one just past it both give -1 instead of a byte.
    EXPECT_EQ(MusicGlyphByte(-1), -1);
    EXPECT_EQ(MusicGlyphByte(MUSIC_GLYPH_COUNT), -1);
    struct Case {
        int code;
        int normal;
        int small;
    };
    // Adding 4 to a code selects another form of the same sign: 128 gives glyph 31 and 132 gives
    // 32, or 95 and 100 in the small set. A bare 4, no sign at all, and the mix 136 (128 + 8) have
    // no entry and give -1.
    const Case cases[] = {{128, 31, 95},  {132, 32, 100}, {192, 33, 96}, {196, 34, 101}, {32, 35, 97},
                          {36, 36, 102},  {48, 37, 98},   {52, 38, 103}, {8, 39, 99},    {12, 40, 104},
                          {4, -1, -1},    {0, -1, -1},    {136, -1, -1}, {-1, -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(AccidentalGlyph(c.code, false), c.normal) << c.code;
        EXPECT_EQ(AccidentalGlyph(c.code, true), c.small) << c.code;
    }
}

TEST(MusicGlyphPrimitives, GlyphsLandWhereTheirCallersExpect)
{
    Fixture f;
    const int s = kSpace;
    struct Case {
        const char* what;
        std::function<void(CDrawContext&)> draw;
        // Only the first byte of each string is compared, but the number of strings must match
        // exactly, so a primitive that writes an extra glyph fails.
        std::vector<std::pair<int, int>> bytesAndY; // per written string: first byte, y
        UINT align;
    };
    // The alignments are sums of GDI flags: 24 is baseline and left, 26 baseline and right, 30
    // baseline and centre, 14 bottom and centre, 6 top and centre. With a staff space of 20, the
    // black head expects y 100 + 21 / 2 + 1 = 111, the breve adds 22 / 4 = 5 for 116, and the
    // tremolo off the stem expects 100 - 20 - 60 = 20.
    const std::vector<Case> cases = {
        {"accidental 132", [](CDrawContext& d) { d.GlyphAccidental(50, 100, ACCIDENTAL_SHARP | ACCIDENTAL_PARENTHESIS, true); }, {{0xA0, 100}}, 26},
        {"grace accidental 32", [](CDrawContext& d) { d.GlyphGraceAccidental(50, 100, ACCIDENTAL_FLAT, false); }, {{0xA7, 100}}, 30},
        {"rest code 4", [](CDrawContext& d) { d.GlyphRest(50, 100, 4); }, {{0x64, 100 + s + s / 2}}, 24},
        {"rest code 2", [](CDrawContext& d) { d.GlyphRest(50, 100, 2); }, {{0x61, 100 - s}}, 24},
        {"rest code 9", [](CDrawContext& d) { d.GlyphRest(50, 100, 9); }, {{0x69, 100 + 2 * s}}, 24},
        {"cut time", [](CDrawContext& d) { d.GlyphTimeSignature(50, 100, 2, 0); }, {{0x6B, 100 + s}}, 30},
        {"6/8", [](CDrawContext& d) { d.GlyphTimeSignature(50, 100, 6, 8); }, {{'6', 100}, {'8', 100 + 2 * s}}, 30},
        {"dot", [](CDrawContext& d) { d.GlyphDot(50, 100); }, {{0x42, 100 + s / 3}}, 30},
        {"fermata below", [](CDrawContext& d) { d.GlyphArticulation(50, 100, 9, false); }, {{0x7A, 100}}, 30},
        {"strong accent above", [](CDrawContext& d) { d.GlyphArticulation(50, 100, 3, true); }, {{0x51, 100}}, 30},
        {"three flags down", [](CDrawContext& d) { d.GlyphFlags(50, 100, 3, true); }, {{0xB7, 100}}, 24},
        {"flags clamped", [](CDrawContext& d) { d.GlyphGraceFlags(50, 100, 9, false); }, {{0xCD, 100}}, 24},
        {"black head", [](CDrawContext& d) { d.GlyphNoteHead(50, 100, 0, false, false, 3); }, {{0x4D, 100 + (s + 1) / 2 + 1}}, 24},
        {"diamond head", [](CDrawContext& d) { d.GlyphNoteHead(50, 100, 3, true, true, 3); }, {{0xC6, 100 + (s + 1) / 2 + 1}}, 26},
        {"breve", [](CDrawContext& d) { d.GlyphWholeHead(50, 100, 1, false); }, {{0x45, 100 + (s + 1) / 2 + 1 + (s + 2) / 4}}, 24},
        {"tremolo on stem", [](CDrawContext& d) { d.GlyphTremolo(50, 100, 2, true); }, {{0x90, 100 + s + s / 2}}, 14},
        {"tremolo off stem", [](CDrawContext& d) { d.GlyphTremolo(50, 100, 3, false); }, {{0x91, 100 + (s / 2) * -2 - 3 * s}}, 6},
        {"trill flat", [](CDrawContext& d) { d.GlyphTrillAccidental(50, 100, TRILL_FLAT); }, {{0x9D, 100 + s / 2}}, 24},
        {"pedal release", [](CDrawContext& d) { d.GlyphPedal(50, 100, 0); }, {{0x59, 100 + s}}, 24},
        {"program change", [](CDrawContext& d) { d.GlyphProgramChange(50, 100, false); }, {{0xCF, 170}}, 30},
        {"G clef", [](CDrawContext& d) { d.GlyphClef(1, false, 50, 100); }, {{0x6F, 100}}, 24},
        {"small C clef", [](CDrawContext& d) { d.GlyphClef(4, true, 50, 100); }, {{0x6E, 100}}, 24},
        {"percussion clef", [](CDrawContext& d) { d.GlyphClef(10, false, 50, 100); }, {{0xB3, 100}}, 24},
        // The small percussion clef has its own glyph, not the up-bow three entries on.
        {"small percussion clef", [](CDrawContext& d) { d.GlyphClef(10, true, 50, 100); }, {{0xB8, 100}}, 24},
    };
    for (const Case& c : cases) {
        // One fixture serves all cases, so the record is emptied to keep the strings of the
        // previous case out of the count.
        f.Written().clear();
        c.draw(f.dc);
        ASSERT_EQ(f.Written().size(), c.bytesAndY.size()) << c.what;
        for (size_t i = 0; i < c.bytesAndY.size(); ++i) {
            const auto& w = f.Written()[i];
            // Codes above 0x7F are negative where char is signed; the cast through unsigned char
            // makes them comparable with the table.
            EXPECT_EQ(int(static_cast<unsigned char>(w.bytes[0])), c.bytesAndY[i].first) << c.what;
            EXPECT_EQ(w.y, c.bytesAndY[i].second) << c.what;
            EXPECT_EQ(w.align, c.align) << c.what;
            EXPECT_STREQ(w.font.lfFaceName, "Velmar12") << c.what;
            EXPECT_EQ(w.font.lfCharSet, SYMBOL_CHARSET) << c.what;
            // The height is negative in the LOGFONT, and 20 * 440 / 75 truncates to 117.
            EXPECT_EQ(-w.font.lfHeight, s * 440 / 75) << c.what;
        }
    }
    // Percussion clefs stand one staff space right of the point.
    f.Written().clear();
    // The case table checks y but not x, so the sideways shift is checked here: 50 + 20 = 70.
    f.dc.GlyphClef(10, true, 50, 100);
    EXPECT_EQ(f.Written().at(0).x, 50 + s);
}

TEST(MusicGlyphPrimitives, CodesOutsideTheTablesDrawNothing)
{
    Fixture f;
    // The same 4 that changes the form of a sign names no sign by itself, so there is nothing to
    // draw.
    f.dc.GlyphAccidental(50, 100, 4, false);
    f.dc.GlyphAccidental(50, 100, 255, false);
    // Several codes here sit right beside valid ones: articulation 9 and rest 9 are drawn in the
    // test above, while 10 is past the end for both.
    f.dc.GlyphArticulation(50, 100, 10, true);
    f.dc.GlyphArticulation(50, 100, -1, true);
    f.dc.GlyphClef(3, false, 50, 100);
    f.dc.GlyphRest(50, 100, 0);
    f.dc.GlyphRest(50, 100, 10);
    f.dc.GlyphWholeHead(50, 100, 3, false);
    f.dc.GlyphNoteSymbol(50, 100, 6, false);
    f.dc.GlyphTremolo(50, 100, 5, true);
    f.dc.GlyphPedal(50, 100, 2);
    f.dc.TextTempoChange(50, 100, 5);
    f.dc.TextTempoWord(50, 100, 10);
    f.dc.TextDynamicMark(50, 100, 2);
    f.dc.TextDynamicMark(50, 100, 16);
    f.dc.SelectFont(21);
    f.dc.SelectFont(-1);
    // An empty list and a wave of length 0 are valid calls with nothing to draw, unlike the bad
    // codes above.
    f.dc.GlyphFromList(50, 100, 0, {});
    f.dc.GlyphTrillWave(50, 100, 0);
    EXPECT_TRUE(f.Written().empty());
    f.dc.End();
    // The written record shows only text output, so the pixels are checked as well to catch lines
    // or shapes drawn without a text call.
    EXPECT_TRUE(InkBox(f.image.Image(), QRect(0, 0, 300, 300)).isNull());
}

TEST(MusicGlyphPrimitives, WithoutFontDeviceContextGlyphsDrawNothing)
{
    CETextStyleMgr styles;
    CDrawContext dc(&styles);
    ImageDC image(100, 100);
    dc.Begin(&image, false, false); // but no PrepareFonts
    dc.GlyphClef(1, false, 20, 60);
    dc.TextChordSymbol(50, 50, "Bb7", false);
    dc.GlyphArpeggio(50, 10, 90, true);
    dc.GlyphTempoMark(10, 50, 4, 1, 120);
    dc.SelectFont(0);
    // A height of 0 is how the context reports a font that does not exist yet.
    EXPECT_EQ(dc.GetFontHeight(0), 0);
    dc.End();
    EXPECT_TRUE(image.Written().empty());
    EXPECT_TRUE(InkBox(image.Image(), QRect(0, 0, 100, 100)).isNull());
}

// A chord name is split into runs wherever an accidental occurs, and the runs use two fonts: "Bb7"
// becomes "B", the music font's flat and "7". The total width has to be known before the first run
// is placed, since the whole name is centred on x.
TEST(MusicTextPrimitives, ChordSymbolDrawsFlatAsTheMusicFontsFlat)
{
    Fixture f;
    f.dc.TextChordSymbol(150, 100, "Bb7", false);
    auto& w = f.Written();
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0].bytes, "B");
    EXPECT_EQ(w[1].bytes, Byte(0x74));
    EXPECT_EQ(w[2].bytes, "7");
    EXPECT_STREQ(w[0].font.lfFaceName, "Times New Roman");
    EXPECT_EQ(w[0].font.lfCharSet, DEFAULT_CHARSET);
    EXPECT_STREQ(w[1].font.lfFaceName, "Velmar12");
    // Chord fonts follow the scale: u = int(1.0 * 16 / 3) = 5.
    EXPECT_EQ(-w[0].font.lfHeight, 100 * (5 * 200 / 75) / 100);
    EXPECT_EQ(-w[1].font.lfHeight, 100 * (5 * 408 / 75) / 100);
    // Text runs stand on y; the flat is raised by a tenth of its height.
    EXPECT_EQ(w[0].y, 100);
    // A tenth of 27 is 2 in integers, so the flat stands at y 98.
    EXPECT_EQ(w[1].y, 100 - (-w[1].font.lfHeight) / 10);
    EXPECT_EQ(w[2].y, 100);
    // Side by side, left-aligned, the whole centred on x.
    EXPECT_LT(w[0].x, w[1].x);
    EXPECT_LT(w[1].x, w[2].x);
    // This must be measured before anything else is drawn, because another call could select a
    // different font and change the width of "7".
    const int right = w[2].x + f.image.GetTextExtent("7").cx; // the last font is still selected
    // The tolerance of one pixel allows for whole-pixel positions, as an odd total width has no
    // exact centre.
    EXPECT_NEAR((w[0].x + right) / 2.0, 150.0, 1.0);
    for (const auto& t : w)
        EXPECT_EQ(t.align, UINT(TA_BASELINE | TA_LEFT));

    f.Written().clear();
    f.dc.TextChordSymbol(150, 100, "F#m", true);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[1].bytes, Byte(0x72));
    // The sharp is raised by a sixth of its height, more than the tenth used for the flat.
    EXPECT_EQ(w[1].y, 100 - (-w[1].font.lfHeight) / 6);
    // A small name takes twice u, here 10, instead of the 13 of the normal size.
    EXPECT_EQ(-w[0].font.lfHeight, 100 * 5 * 2 / 100) << "small chord name";
}

TEST(MusicTextPrimitives, WordsAndMarksInTheirFonts)
{
    Fixture f;
    const int s = kSpace;
    // Primitives with this alignment do not set one themselves, so the expected value is whatever
    // was in force before the call.
    const UINT unchanged = TA_BASELINE | TA_LEFT; // as PrepareFonts left it
    struct Case {
        const char* what;
        std::function<void(CDrawContext&)> draw;
        std::string text;
        int y;
        UINT align;
        const char* face;
        int height;
    };
    // Heights apply the percentage after the first truncation: the tempo word is 20 * 216 / 75 =
    // 57, and the ottava takes 60 % of 64, rounded to 38 by the added 50. Most words stand half a
    // staff space below the given y, at 110, while the measure number and the tablature clef use y
    // as it is.
    const std::vector<Case> cases = {
        {"tempo word", [](CDrawContext& d) { d.TextTempoWord(50, 100, 5); }, "Allegro", 100 + s / 2, unchanged,
         "Times New Roman", 100 * (s * 216 / 75) / 100},
        {"tempo change", [](CDrawContext& d) { d.TextTempoChange(50, 100, 9); }, "rit.", 100 + s / 2, unchanged,
         "Times New Roman", 100 * (s * 216 / 75) / 100},
        {"ottava", [](CDrawContext& d) { d.TextOttava(50, 100, false); }, "8vb", 100 + s / 2, unchanged,
         "Times New Roman", (100 * (s * 240 / 75) / 100 * 60 + 50) / 100},
        {"two-octave line", [](CDrawContext& d) { d.TextOttava(50, 100, true, 2); }, "15ma", 100 + s / 2,
         unchanged, "Times New Roman", (100 * (s * 240 / 75) / 100 * 60 + 50) / 100},
        {"crescendo", [](CDrawContext& d) { d.TextCrescendo(50, 100, false); }, "decrescendo", 100 + s / 2,
         unchanged, "Times New Roman", 100 * (s * 200 / 75) / 100},
        {"sfz", [](CDrawContext& d) { d.TextDynamicMark(50, 100, 12); }, "sfz", 100 + s / 2,
         TA_BASELINE | TA_CENTER, "Times New Roman", 100 * (s * 200 / 75) / 100},
        {"expression", [](CDrawContext& d) { d.TextExpression(50, 100, "dolce"); }, "dolce", 100 + s / 2,
         unchanged, "Times New Roman", 100 * (s * 192 / 75) / 100},
        {"measure number", [](CDrawContext& d) { d.TextTopCentred(50, 100, 4, "12"); }, "12", 100,
         TA_TOP | TA_CENTER, "Arial", 100 * (s * 120 / 75) / 100},
        {"tablature clef", [](CDrawContext& d) { d.GlyphClef(11, false, 50, 100); }, "T", 100,
         TA_BASELINE | TA_CENTER, "Arial", s * 160 / 75},
    };
    for (const Case& c : cases) {
        // Each case starts from the alignment PrepareFonts leaves.
        f.dc.PrepareFonts(&f.image, kSpace, kSpace, 1.0);
        f.Written().clear();
        c.draw(f.dc);
        ASSERT_FALSE(f.Written().empty()) << c.what;
        // Only the first string is compared, so a primitive may write more, as long as it starts
        // with the expected text.
        const auto& w = f.Written().front();
        EXPECT_EQ(w.bytes, c.text) << c.what;
        EXPECT_EQ(w.y, c.y) << c.what;
        EXPECT_EQ(w.align, c.align) << c.what;
        EXPECT_STREQ(w.font.lfFaceName, c.face) << c.what;
        EXPECT_EQ(-w.font.lfHeight, c.height) << c.what;
    }

    f.Written().clear();
    f.dc.TextToCoda(100, 80);
    ASSERT_EQ(f.Written().size(), 2u);
    EXPECT_EQ(f.Written()[0].bytes, "To Coda");
    // The words are right-aligned and the sign is placed one staff space to the right of the given
    // x, so the two stand on either side of it.
    EXPECT_EQ(f.Written()[0].align, UINT(TA_BASELINE | TA_RIGHT));
    EXPECT_EQ(f.Written()[1].bytes, Byte(0x7D));
    EXPECT_EQ(f.Written()[1].x, 100 + s);
    EXPECT_EQ(-f.Written()[1].font.lfHeight, 100 * (s * 576 / 75) / 100) << "signs come from the larger music font";
}

TEST(MusicTextPrimitives, TempoMarkTrillWaveAndTablatureNumbers)
{
    Fixture f;
    const int s = kSpace;
    auto& w = f.Written();

    // The mark is written in four pieces from left to right: the note, its flag, the dot and the
    // number, with the last one in a text font.
    f.dc.GlyphTempoMark(10, 100, 5, 1, 120);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0].bytes, Byte(MUSIC_BYTE_TEMPO_QUARTER));
    EXPECT_EQ(w[1].bytes, Byte(0x46)) << "one flag, stem up";
    EXPECT_EQ(w[1].y, 100 - s);
    // The tempo text was the last thing drawn, so the music font has to be selected again before
    // the width of the note is measured.
    f.dc.SelectFont(0);
    EXPECT_EQ(w[1].x, w[0].x + f.image.GetTextExtent(Byte(MUSIC_BYTE_TEMPO_QUARTER).c_str(), 1).cx);
    EXPECT_EQ(w[2].bytes, Byte(0x42));
    EXPECT_EQ(w[2].y, 100 - s / 2);
    EXPECT_EQ(w[3].bytes, " = 120  ");
    EXPECT_STREQ(w[3].font.lfFaceName, "Times New Roman");
    EXPECT_EQ(-w[3].font.lfHeight, s * 240 / 75);

    // The wave count is the length in wave widths, rounded.
    w.clear();
    // Drawing one wave selects the music font, so the extent taken next is the width of a single
    // wave in that font.
    f.dc.TextLeft(0, 0, 0, Byte(0x5E));
    const int wave = f.image.GetTextExtent(Byte(0x5E).c_str(), 1).cx;
    // Narrower waves would spoil the rounding check: at a width of 4, 106 / 10 of it truncates to
    // 42, exactly 10.5 waves. At 5 the lengths are 52 and 53, or 10.4 and 10.6 waves, clearly on
    // either side.
    ASSERT_GT(wave, 4);
    for (auto [length, count] : {std::pair{wave * 104 / 10, 10}, std::pair{wave * 106 / 10, 11}}) {
        w.clear();
        f.dc.GlyphTrillWave(0, 50, length);
        ASSERT_EQ(w.size(), 1u);
        EXPECT_EQ(w[0].bytes, std::string(size_t(count), char(0x5E))) << length;
    }

    w.clear();
    // The fret number is written as four copies of "00" rather than as "12", spread two pixels
    // apart around x 100.
    f.dc.TextTabFret(100, 100, 12, 3);
    ASSERT_EQ(w.size(), 4u);
    std::multiset<int> xs;
    for (const auto& t : w) {
        EXPECT_EQ(t.bytes, "00");
        EXPECT_EQ(t.align, UINT(TA_TOP | TA_CENTER));
        EXPECT_EQ(t.font.lfWeight, 700);
        xs.insert(t.x);
    }
    // A multiset ignores the order of the copies but would still show one drawn twice at the same
    // place.
    EXPECT_EQ(xs, (std::multiset<int>{97, 99, 101, 103}));
    // The font height is 20 * 100 / 75 = 26, and -52 / 3 truncates towards zero to -17, so the
    // text starts at y 83.
    EXPECT_EQ(w[0].y, 100 + (-2 * (s * 100 / 75)) / 3);

    w.clear();
    f.dc.TextTabHalo(100, 100, "x", 3);
    EXPECT_EQ(w.size(), 12u);
}

TEST(MusicTextPrimitives, TextFontsFollowTheDocumentSettings)
{
    IPropertiesOwner document;
    // The settings go into a local set of the document, which has to exist before they are
    // registered.
    document.CreateLocalSet(FALSE);
    document.RegisterString(8268, FALSE, "Arial", FALSE);   // dynamics face
    document.RegisterBool(8269, FALSE, FALSE);              // not bold
    document.RegisterInt(8272, FALSE, 150);                 // 150 %
    document.RegisterInt(PROP_CHORD_NAME_SIZE, FALSE, 50);                  // chord names at half size
    Fixture f;
    f.dc.SetDocument(&document);
    // The fixture prepared its fonts without a document. Preparing again after SetDocument, with a
    // new size and scale, makes the next drawing use the settings above.
    f.dc.PrepareFonts(&f.image, kSpace, 30, 3.0);
    f.dc.TextDynamicMark(50, 100, 8);
    f.dc.TextChordSymbol(150, 100, "C", false);
    auto& w = f.Written();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].bytes, "f");
    // Placement follows the staff space of 20 while the font height follows the second size, 30,
    // so passing different values shows which one each result uses.
    EXPECT_EQ(w[0].y, 100 + kSpace / 2);
    EXPECT_STREQ(w[0].font.lfFaceName, "Arial");
    EXPECT_EQ(w[0].font.lfWeight, 0);
    EXPECT_EQ(w[0].font.lfItalic, 1) << "italic keeps its default";
    // 30 * 200 / 75 is 80, and 150 % of that is 120.
    EXPECT_EQ(-w[0].font.lfHeight, 150 * (30 * 200 / 75) / 100);
    // The scale of 3.0 gives u = 16; 16 * 200 / 75 truncates to 42, and half of that is 21.
    EXPECT_EQ(-w[1].font.lfHeight, 50 * (16 * 200 / 75) / 100);
    EXPECT_EQ(f.dc.GetFontHeight(9), 150 * (30 * 200 / 75) / 100);

    // Without a document the defaults of the settings pages apply.
    const CETextStyleMgr styles;
    CDrawContext plain(&styles);
    // Font descriptions can be worked out without a device context, so none is passed here.
    plain.PrepareFonts(nullptr, kSpace, 30, 1.0);
    const LOGFONT measure = plain.GetFontDescription(4);
    EXPECT_STREQ(measure.lfFaceName, "Arial");
    EXPECT_EQ(measure.lfWeight, 0);
    const LOGFONT octave = plain.GetFontDescription(15);
    // The octave font is sized from the staff space of 20, not from the 30 beside it: 60 % of 64,
    // rounded to 38.
    EXPECT_EQ(-octave.lfHeight, (100 * (kSpace * 240 / 75) / 100 * 60 + 50) / 100);
}

// Fonts are created on first use, kept while the inputs of PrepareFonts stay the same and dropped
// when they change. Whatever happens in between, the device's own font must be selected again
// whenever the context's fonts go away.
TEST(MusicTextPrimitives, FontsAreMadeOncePerSizeAndGivenBackAtEnd)
{
    CETextStyleMgr styles;
    CDrawContext dc(&styles);
    ImageDC image(100, 100);
    CFont own;
    own.CreateFont(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    // A known font is selected before Begin, so that the later checks can tell whether this same
    // object comes back.
    image.SelectObject(&own);
    dc.Begin(&image, false, false);
    dc.PrepareFonts(&image, kSpace, kSpace, 1.0);
    // The first glyph creates font 0; its height of 117 can be read from then on.
    dc.GlyphDot(10, 10);
    EXPECT_EQ(dc.GetFontHeight(0), kSpace * 440 / 75);
    EXPECT_EQ(image.GetTextAlign(), UINT(TA_BASELINE | TA_CENTER));
    dc.PrepareFonts(&image, kSpace, kSpace, 1.0);
    EXPECT_EQ(dc.GetFontHeight(0), kSpace * 440 / 75) << "same inputs keep the fonts";
    // Even when the fonts are kept, PrepareFonts resets the alignment that the dot had set to
    // centred.
    EXPECT_EQ(image.GetTextAlign(), UINT(TA_BASELINE | TA_LEFT));
    dc.PrepareFonts(&image, 10, kSpace, 1.0);
    EXPECT_EQ(dc.GetFontHeight(0), 0) << "a new staff space drops them";
    // The dropped font must not stay selected in the device, so the original is put back at once
    // and not only at End.
    EXPECT_EQ(image.GetCurrentFont(), &own);
    dc.GlyphDot(10, 10);
    EXPECT_NE(image.GetCurrentFont(), &own);
    dc.End();
    EXPECT_EQ(image.GetCurrentFont(), &own) << "the device context gets its font back";
}

TEST(MusicGlyphPrimitives, ArpeggioFillsTheSpanFromTheBottom)
{
    Fixture f(200, 300);
    const int s = kSpace;
    // One wave piece covers 2.35 staff spaces, which is 47 pixels here.
    const int step = int(s * 2.35);
    f.dc.GlyphArpeggio(100, 50, 250, true);
    auto& w = f.Written();
    // The overshoot is shared between both ends: 200 % 47 is 12, so g is (47 - 12) / 2 = 17. That
    // gives 217 / 47 + 1 = 5 pieces, the first at y 267 and the last at y 79.
    const int g = (step - 200 % step) / 2;
    ASSERT_EQ(int(w.size()), (200 + g) / step + 1);
    EXPECT_EQ(w.front().y, 250 + g);
    EXPECT_EQ(w.back().y, 250 + g - (int(w.size()) - 1) * step);
    for (const auto& t : w)
        EXPECT_EQ(t.align, UINT(TA_BASELINE | TA_RIGHT));
    f.dc.End();
    // The arrow points down below the wave.
    const QRect ink = InkBox(f.image.Image(), QRect(0, 250, 200, 50));
    ASSERT_FALSE(ink.isNull());
    // The ink must reach at least y 250 + 23 + 17 - 2 = 288; the 2 allows for small differences in
    // the glyph's edge.
    EXPECT_GE(ink.bottom(), 250 + step / 2 + g - 2);
}

} // namespace
} // namespace qv
