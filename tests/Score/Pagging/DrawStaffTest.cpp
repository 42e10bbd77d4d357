// Drawing of clefs, key and time signatures, barlines with repeat dots,
// endings, measure numbers and measure bodies, and the brackets and braces of
// a system.

#include "StaffDesk.h"

#include "Score/Note.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::InkRunsInColumn;
using test::InkRunsInRow;
using test::kDeskSpace;
using test::StaffDesk;

constexpr int kDrawStaffX = 3000;

// Marks a position as relative to the current staff. The tests give the same marked value to the
// drawing call and to PositionToY, so an expected y comes from the same conversion as the drawn
// one.
int DrawStaffPos(int p)
{
    return POSITION_CURRENT_STAFF | p;
}

// Returns the bytes of every record in drawing order, so comparing the whole vector checks count
// and order as well as content. Signs drawn as glyphs leave a record too: the time signature test
// finds four, two digits and two signs.
std::vector<std::string> Texts(StaffDesk& desk)
{
    std::vector<std::string> texts;
    for (const auto& t : desk.Written())
        texts.push_back(t.bytes);
    return texts;
}

TEST(DrawClef, TypesDrawTheirGlyphAndOctaveFigureUnknownTypesNothing)
{
    struct Case {
        int type;
        int glyph; // -1: nothing at all
        const char* figure; // the octave figure, or none
    };
    // A two-octave type is the one-octave type plus 0x100, so 0x106 is type 6 with a 15 for its 8.
    // Types 6 and 7 expect the same glyph and figure here, as do 8 and 9; this table does not tell
    // them apart.
    const Case cases[] = {
        {1, GLYPH_CLEF_G, nullptr}, {2, GLYPH_CLEF_F, nullptr}, {4, GLYPH_CLEF_C, nullptr},
        {6, GLYPH_CLEF_G, "8"},     {7, GLYPH_CLEF_G, "8"},     {8, GLYPH_CLEF_F, "8"},
        {9, GLYPH_CLEF_F, "8"},     {10, GLYPH_CLEF_PERCUSSION, nullptr},
        // Two octaves: a 15 in the 8's place.
        {0x106, GLYPH_CLEF_G, "15"}, {0x107, GLYPH_CLEF_G, "15"}, {0x108, GLYPH_CLEF_F, "15"},
        {0x109, GLYPH_CLEF_F, "15"},
        {0, -1, nullptr},           {3, -1, nullptr},           {5, -1, nullptr},
        {12, -1, nullptr},          {-1, -1, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh desk for each type keeps the records and ink of one case out of the counts of
        // the next.
        StaffDesk desk;
        desk.dc.DrawClef(c.type, kDrawStaffX, DrawStaffPos(0x8002), false);
        const auto texts = Texts(desk);
        if (c.glyph < 0) {
            EXPECT_TRUE(texts.empty()) << "type " << c.type;
            // An empty text list would not reveal lines or shapes drawn without text, so the
            // pixels of the whole image are checked as well.
            const QImage& image = desk.Finish();
            EXPECT_TRUE(test::InkBox(image, image.rect()).isNull()) << "type " << c.type;
            continue;
        }
        EXPECT_EQ(desk.Glyphs(c.glyph).size(), 1u) << "type " << c.type;
        for (const std::string figure : {"8", "15"}) {
            // Both figures are counted for each clef that draws, so a type 6 that wrote an 8 and a
            // 15 would fail. The null test has to come first, because comparing a std::string with
            // a null pointer is undefined.
            EXPECT_EQ(std::count(texts.begin(), texts.end(), figure), c.figure != nullptr && figure == c.figure ? 1 : 0)
                << "type " << c.type << ", figure " << figure;
        }
    }
    StaffDesk tab;
    tab.dc.DrawClef(11, kDrawStaffX, DrawStaffPos(0x8006), false);
    EXPECT_EQ(Texts(tab), (std::vector<std::string>{"T", "A", "B"}));
}

TEST(DrawClef, ASmallClefMovesTheEightToThreeQuartersOfItsDistances)
{
    // Returns how far the 8 stands from the clef's x and from its reference line, in pixels. If no
    // 8 was written the result is {0, 0}, which matches neither expectation below.
    const auto eight = [](bool small) {
        StaffDesk desk;
        desk.dc.DrawClef(7, kDrawStaffX, DrawStaffPos(0x8002), small);
        EXPECT_EQ(desk.Glyphs(small ? GLYPH_CLEF_G_SMALL : GLYPH_CLEF_G).size(), 1u);
        for (const auto& t : desk.Written())
            if (t.bytes == "8")
                return std::pair{t.x - desk.X(kDrawStaffX), t.y - desk.dc.PositionToY(DrawStaffPos(0x8002))};
        return std::pair{0, 0};
    };
    const auto normal = eight(false);
    const auto small = eight(true);
    EXPECT_EQ(normal, std::pair(5 * kDeskSpace / 2, 5 * kDeskSpace / 2));
    // The space is reduced and truncated before it is multiplied, and the order matters in whole
    // pixels. With a space of 10, for example, 10 * 3 / 4 gives 7 and 5 * 7 / 2 gives 17, while
    // three quarters of the normal 25 would give 18.
    EXPECT_EQ(small, std::pair(5 * (kDeskSpace * 3 / 4) / 2, 5 * (kDeskSpace * 3 / 4) / 2));
}

TEST(DrawClef, KindsMapToTypesAndReferenceLines)
{
    struct Case {
        int kind;
        bool strings;
        int type;
        int pitch;
    };
    // Kinds with no entry of their own, such as 40 and -3, fall back to type 1 at 0x8002, the same
    // result as kind 0. The strings flag turns kind 11 from type 11 into type 0, but the reference
    // line is still set to 0x8006.
    const Case cases[] = {{0, false, 1, 0x8002}, {2, false, 2, 0x8006}, {3, false, 4, 0x8002},
                          {5, false, 4, 0x8006}, {9, false, 9, 0x8006}, {11, false, 11, 0x8006},
                          {11, true, 0, 0x8006}, {12, false, 4, 0x8000}, {40, false, 1, 0x8002},
                          {-3, false, 1, 0x8002}, {13, false, 2, 0x8004}, {14, false, 2, 0x8008},
                          {15, false, 1, 0x8000}, {16, false, 4, 0x8008}, {17, false, 1, 0x8002}};
    for (const Case& c : cases) {
        // Reset for each kind: 0 is not an expected pitch, so a call that left the output unset
        // fails instead of passing with the previous kind's value.
        int pitch = 0;
        EXPECT_EQ(CDrawContext::ClefDrawType(c.kind, c.strings, &pitch), c.type) << c.kind;
        EXPECT_EQ(pitch, c.pitch) << c.kind;
    }
}

TEST(DrawSignatures, KeyNaturalsComeFirstOneSpaceApartAndTimeDigitsStack)
{
    StaffDesk desk;
    // The first list holds the positions of the naturals and the second those of the flats. From x
    // the signs stand at 0.5, 1.5 and 2.5 spaces: one natural, then two flats in list order.
    desk.dc.DrawKeySignature(kDrawStaffX, ACCIDENTAL_FLAT, {DrawStaffPos(0x8004)},
                             {DrawStaffPos(0x8008), DrawStaffPos(0x8005)});
    const auto naturals = desk.Glyphs(AccidentalGlyph(ACCIDENTAL_NATURAL, false));
    const auto flats = desk.Glyphs(AccidentalGlyph(ACCIDENTAL_FLAT, false));
    ASSERT_EQ(naturals.size(), 1u);
    ASSERT_EQ(flats.size(), 2u);
    EXPECT_EQ(naturals[0].x, desk.X(kDrawStaffX) + kDeskSpace / 2);
    EXPECT_EQ(flats[0].x - naturals[0].x, kDeskSpace);
    EXPECT_EQ(flats[1].x - flats[0].x, kDeskSpace);
    EXPECT_EQ(flats[0].y, desk.dc.PositionToY(DrawStaffPos(0x8008)));

    StaffDesk time;
    time.dc.DrawTimeSignature(kDrawStaffX, 3, 4, false);
    // A lower number of 0 selects a sign instead of two digits: 2 gives the cut time sign and 4
    // the common time sign. Each leaves one record, hence four in all with the 3 and the 4.
    time.dc.DrawTimeSignature(kDrawStaffX + 2000, 2, 0, false);
    time.dc.DrawTimeSignature(kDrawStaffX + 4000, 4, 0, false);
    ASSERT_EQ(Texts(time).size(), 4u);
    EXPECT_EQ(Texts(time)[0], "3");
    EXPECT_EQ(Texts(time)[1], "4");
    EXPECT_EQ(time.Written()[1].y - time.Written()[0].y, 2 * kDeskSpace);
    EXPECT_EQ(time.Glyphs(GLYPH_CUT_TIME).size(), 1u);
    EXPECT_EQ(time.Glyphs(GLYPH_COMMON_TIME).size(), 1u);
}

// The barline's strokes as widths along a row inside the staff, left to right,
// and the repeat dots left and right of the barline.
struct BarlineSeen {
    std::vector<int> widths;
    int dotsLeft = 0;
    int dotsRight = 0;
};

// Draws one barline on a new desk and measures it. The barline stands at the origin, so the origin
// is first moved right to leave room for strokes and dots on its left.
BarlineSeen DrawOneBarline(int type, bool opening, bool systemEnd)
{
    StaffDesk desk;
    desk.dc.PushOrigin();
    desk.dc.SetOriginX(desk.dc.GetOriginX() + kDrawStaffX);
    desk.dc.DrawBarline(type, opening, systemEnd);
    // Taken while the moved origin is still in force, so that it is the barline's own x; after
    // PopOrigin the same call would no longer refer to it.
    const int x = desk.X(0);
    desk.dc.PopOrigin();
    BarlineSeen seen;
    for (const auto& dot : desk.Glyphs(GLYPH_DOT))
        (dot.x < x ? seen.dotsLeft : seen.dotsRight) += 1;
    const QImage& image = desk.Finish();
    // Half a space below the top line: clear of the dots.
    for (const auto& run : InkRunsInRow(image, desk.Entry(0).top + kDeskSpace / 2))
        seen.widths.push_back(run.second);
    return seen;
}

TEST(DrawBarline, EveryTypeAtTheSystemStartInsideAndAtTheEnd)
{
    // 4 * 91 / 100 is 3.64 and 4 * 274 / 100 is 10.96. Both are cut to whole pixels, not rounded,
    // so the wide stroke is 10 and not 11.
    const int thin = 3;  // int(4 * 91 / 100)
    const int wide = 10; // int(4 * 274 / 100)
    struct Case {
        int type;
        bool opening;
        bool systemEnd;
        std::vector<int> widths;
        int dotsLeft;
        int dotsRight;
    };
    // At a system's end the part that opens the next measure falls away. Type 6 goes from {3, 10,
    // 3} with dots on both sides to {3, 10} with the left pair only, and type 4 loses its wide
    // stroke along with its dots.
    const Case cases[] = {
        {0, false, false, {}, 0, 0},
        {1, false, false, {thin}, 0, 0},
        {2, false, false, {thin, thin}, 0, 0},
        {3, false, false, {thin, wide}, 0, 0},
        {4, false, false, {wide, thin}, 0, 2},
        {4, false, true, {thin}, 0, 0},             // a start repeat ending a system: a single line
        {5, false, true, {thin, wide}, 2, 0},       // dots, thin and wide
        {6, false, false, {thin, wide, thin}, 2, 2},
        {6, false, true, {thin, wide}, 2, 0},
        {7, false, true, {thin, thin}, 0, 0},       // double at the end of a system
        {7, false, false, {wide, thin}, 0, 2},      // start repeat otherwise
        {8, false, true, {thin, wide}, 0, 0},
        {8, false, false, {wide, thin}, 0, 2},
        {5, true, false, {thin}, 0, 0},             // the opening barline is a single line
        {9, false, false, {}, 0, 0},                // unknown types draw nothing
        {-2, false, false, {}, 0, 0},
    };
    for (const Case& c : cases) {
        const BarlineSeen seen = DrawOneBarline(c.type, c.opening, c.systemEnd);
        const std::string what = "type " + std::to_string(c.type) + (c.opening ? " opening" : "") +
                                 (c.systemEnd ? " at the end" : "");
        EXPECT_EQ(seen.widths, c.widths) << what;
        EXPECT_EQ(seen.dotsLeft, c.dotsLeft) << what;
        EXPECT_EQ(seen.dotsRight, c.dotsRight) << what;
    }
}

TEST(DrawBarline, JoinsAcrossStavesOnlyWhereTheyConnect)
{
    // Three staves; the middle one is hidden here (clipped, no range).
    const auto draw = [](bool opening, bool connect, bool middleHidden, bool middleConnectsBelow) {
        StaffLineGeometry a, b, c;
        b.connectsAbove = connect;
        c.connectsAbove = connect;
        // Clipping leaves the middle staff out of the join unless its connectsBelow flag carries
        // the barline across the gap, which the last two cases compare.
        b.clipped = middleHidden;
        b.connectsBelow = middleConnectsBelow;
        StaffDesk desk({a, b, c});
        desk.dc.PushOrigin();
        desk.dc.SetOriginX(desk.dc.GetOriginX() + kDrawStaffX);
        desk.dc.DrawBarline(1, opening, false);
        const int x = desk.X(0);
        desk.dc.PopOrigin();
        const int first = desk.Entry(0).top;
        const int last = desk.Entry(2).top + 4 * kDeskSpace;
        const QImage& image = desk.Finish();
        // The first value counts separate pieces of the barline from just above the first staff to
        // just below the last: 1 is an unbroken line, 3 is one piece for each staff. The second
        // tells whether the middle staff's height is inked, so a count of 2 is known to come from
        // the outer staves.
        return std::tuple{InkRunsInColumn(image, x, first - 5, last + 5),
                          test::IsInk(image.pixel(x, desk.Entry(1).top + 2 * kDeskSpace))};
    };
    EXPECT_EQ(draw(true, false, false, false), std::tuple(1, true)) << "the opening barline joins all staves";
    EXPECT_EQ(draw(false, false, false, false), std::tuple(3, true)) << "staves without the flag stand apart";
    EXPECT_EQ(draw(false, true, false, false), std::tuple(1, true)) << "connected staves are joined";
    EXPECT_EQ(draw(false, true, true, false), std::tuple(2, false)) << "a hidden staff is left out";
    EXPECT_EQ(draw(false, true, true, true), std::tuple(1, true)) << "joined across a hidden staff with flag 8";
}

TEST(DrawBarlineExtras, EndingsNumberTheirBitsAndMeasureNumbersStartAtOne)
{
    struct Case {
        UINT mask;
        bool systemEnd;
        std::vector<std::string> texts;
    };
    // Bit n stands for ending n + 1: 0b101 has bits 0 and 2 set and gives " 1. 3.". All numbers go
    // into one text, each with a space before it and a full stop after it.
    const Case cases[] = {
        {0b11, false, {" 1. 2."}},
        {0b101, false, {" 1. 3."}},
        {0b11, true, {}}, // no ending starts at the end of a system
        {0, false, {}},
    };
    for (const Case& c : cases) {
        StaffDesk desk;
        desk.dc.DrawBarlineExtras(false, c.systemEnd, c.mask, false);
        EXPECT_EQ(Texts(desk), c.texts) << c.mask;
    }

    StaffDesk numbers;
    // All three numbers go to the same desk, so the single record "12" also shows that 0 and -4
    // wrote nothing.
    for (int n : {0, -4, 12})
        numbers.dc.DrawMeasureNumber(n);
    EXPECT_EQ(Texts(numbers), std::vector<std::string>{"12"});

    // The closing hook of an ending stands left of the barline.
    StaffDesk hook;
    hook.dc.DrawBarlineExtras(false, false, 0, true);
    const int x = hook.X(0);
    // A row four and a quarter spaces above the top staff line, at the height of the ending's
    // bracket. The mask is 0 here, so the ink found comes from the closing hook and not from a new
    // ending.
    const int y = hook.Entry(0).top - 17 * kDeskSpace / 4;
    const QImage& image = hook.Finish();
    EXPECT_TRUE(test::IsInk(image.pixel(x - kDeskSpace, y)));
    EXPECT_FALSE(test::IsInk(image.pixel(x + kDeskSpace, y)));
}

TEST(DrawMeasureBody, HiddenLinesBackgroundsAndTheRepeatSign)
{
    StaffDesk desk;
    // A set bit hides a staff line and bit 0 is the bottom one, so 0b11110 leaves just that line.
    // The column at 200 is close to the start of the 5000 wide measure, where a repeat sign in the
    // way would add to the single run expected.
    desk.dc.DrawMeasureBody(5, DrawStaffPos(0x8000), 0b11110, 5000, true, false, false, false);
    EXPECT_EQ(desk.Glyphs(GLYPH_MEASURE_REPEAT).size(), 1u);
    const int x = desk.X(200);
    const QImage& image = desk.Finish();
    const int top = desk.Entry(0).top;
    EXPECT_EQ(InkRunsInColumn(image, x, top - 5, top + 4 * kDeskSpace + 5), 1);
    EXPECT_TRUE(test::IsInk(image.pixel(x, top + 4 * kDeskSpace))) << "only the bottom line";

    struct Case {
        bool selected;
        bool error;
        bool clean;
        QRgb expected;
    };
    const Case cases[] = {
        {true, true, false, qRgb(0xD7, 0xED, 0xF9)}, // the selected-measure colour wins
        {false, true, false, qRgb(0xFF, 0xFF, 0xCC)},
        {false, true, true, qRgb(0xFF, 0xFF, 0xFF)}, // no error colour in clean output
    };
    for (const Case& c : cases) {
        StaffDesk body;
        // Drawing is ended and begun again on the same image to pass the clean flag. The current
        // staff line is then set again, because the measure's position is relative to it.
        body.dc.End();
        body.dc.Begin(&body.image, false, c.clean);
        body.dc.SetCurrentStaffLine(body.lines.front().get());
        body.dc.DrawMeasureBody(5, DrawStaffPos(0x8000), 0, 5000, false, c.selected, c.error, false);
        const int px = body.X(1000);
        const QImage& out = body.Finish();
        // The point lies between two staff lines, so it shows background and not ink. The mask
        // drops the alpha byte, leaving only red, green and blue to be compared.
        EXPECT_EQ(out.pixel(px, body.Entry(0).top + kDeskSpace / 2) & 0xFFFFFF, c.expected & 0xFFFFFF);
    }

    // A multi-measure rest: a bar along the middle line across the measure,
    // a space short of its ends, the count above the staff.
    StaffDesk rest;
    rest.dc.DrawMultiRestCount(kDrawStaffX, kDrawStaffX + 8000, 14);
    EXPECT_EQ(Texts(rest).back(), "14");
    // A row inside the bar, off the middle staff line.
    const int row = rest.Entry(0).top + 2 * kDeskSpace - kDeskSpace / 4;
    const QImage& bar = rest.Finish();
    const auto runs = test::InkRunsInRow(bar, row, 0, bar.width() - 1, 128);
    // Exactly one run means the bar is unbroken from end to end; the two checks after it place its
    // ends within 2 pixels.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(runs.front().first, rest.X(kDrawStaffX) + kDeskSpace, 2);
    EXPECT_NEAR(runs.front().first + runs.front().second, rest.X(kDrawStaffX + 8000) - kDeskSpace, 2);
}

TEST(DrawSystem, ABraceBesideABracketStandsFourBracketWidthsFurtherLeft)
{
    const auto braceX = [](bool shifted) {
        StaffDesk desk({StaffLineGeometry{}, StaffLineGeometry{}});
        desk.dc.DrawBrace(desk.lines[0].get(), desk.lines[1].get(), shifted);
        // This has to be EXPECT: a failing ASSERT returns without a value, which does not compile
        // in a lambda that returns x.
        EXPECT_EQ(desk.Written().size(), 1u);
        EXPECT_EQ(desk.Written().front().bytes, "{");
        return desk.Written().front().x;
    };
    // Four widths of 10 pixels each. The unshifted x comes first, so the positive difference means
    // that the shifted brace stands further left.
    EXPECT_EQ(braceX(false) - braceX(true), 4 * 10);

    StaffDesk bracket({StaffLineGeometry{}, StaffLineGeometry{}});
    bracket.dc.DrawSystemBracket(bracket.lines[0].get(), bracket.lines[1].get());
    EXPECT_EQ(bracket.Glyphs(GLYPH_BRACKET_TOP).size(), 1u);
    EXPECT_EQ(bracket.Glyphs(GLYPH_BRACKET_BOTTOM).size(), 1u);
    // The entry's left is in layout units and needs ToPixels, while its top is used as pixels
    // directly. The bracket's stroke is looked for 25 pixels left of the staves.
    const int x = bracket.dc.ToPixels(bracket.Entry(0).left) - 25;
    const int from = bracket.Entry(0).top;
    const int to = bracket.Entry(1).top + 4 * kDeskSpace;
    const QImage& image = bracket.Finish();
    // Halfway between the top of the first staff and the bottom of the second is the gap between
    // them, so ink here shows that the stroke joins the staves.
    EXPECT_TRUE(test::IsInk(image.pixel(x, (from + to) / 2)));
}

TEST(DrawPage, PageNumberAlignments)
{
    // Filled by align + 1, so -1, 0 and 1 land in slots 0, 1 and 2. The page and the other
    // arguments stay the same, and only the order of the three positions is checked, not their
    // exact values.
    int xs[3] = {};
    for (int align : {-1, 0, 1}) {
        StaffDesk desk;
        desk.dc.DrawPageNumber(&desk.page, true, 500, 1000, 1000, align, 7);
        ASSERT_EQ(desk.Written().size(), 1u);
        EXPECT_EQ(desk.Written()[0].bytes, "7");
        xs[align + 1] = desk.Written()[0].x;
    }
    EXPECT_LT(xs[0], xs[1]);
    EXPECT_LT(xs[1], xs[2]);
}

} // namespace
} // namespace qv
