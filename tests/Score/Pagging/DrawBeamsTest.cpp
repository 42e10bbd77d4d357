// Drawing of beams, tremolo bars and tablature staves: how bars stack, what a
// segment keeps, tremolo bars' thickness and ends, fret numbers knocking out
// their string, and the rhythm above or below a tablature staff.

#include "StaffDesk.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::InkRunsInColumn;
using test::InkRunsInRow;
using test::kDeskSpace;
using test::StaffDesk;

// Turns a staff position into the fine scale the beam calls take, where one position, half a staff
// space, is 256 units and larger values lie higher.
int DrawBeamsFine(int p)
{
    return test::FinePos(p);
}

TEST(DrawBeam, BarsStackDownFromTheFirstTopEdgeOrUpFromItsBottomEdge)
{
    struct Case {
        bool stackUp;
        bool small;
        int firstTop; // fine offset of bar 0's top edge from the given f
        int spacing;
    };
    // In fine units a full-size bar is 187 thick and a small one 93, half their spacings of 375
    // and 187 rounded down. Stacking down, f is bar 0's top edge; stacking up it is the bottom
    // edge, so the top lies one thickness higher: f + 187, then f + 562 and f + 937 for the next
    // bars.
    const Case cases[] = {
        {false, false, 0, 375},
        {true, false, 187, 375},
        {false, true, 0, 187},
        {true, true, 93, 187},
    };
    const int f = DrawBeamsFine(0x8010); // level beams well above the staff
    for (const Case& c : cases) {
        StaffDesk desk;
        desk.dc.DrawBeam(3, 4000, 0, 1000, 0, 8000, f, c.stackUp, c.small);
        const int expectedTops[3] = {desk.dc.FinePositionToY(f + c.firstTop),
                                     desk.dc.FinePositionToY(f + c.firstTop + (c.stackUp ? c.spacing : -c.spacing)),
                                     desk.dc.FinePositionToY(f + c.firstTop + (c.stackUp ? 2 : -2) * c.spacing)};
        const QImage& image = desk.Finish();
        const auto runs = test::InkRunsDownColumn(image, desk.X(3000));
        ASSERT_EQ(runs.size(), 3u) << "stack up " << c.stackUp << " small " << c.small;
        for (int i = 0; i < 3; ++i) {
            // Sorted top to bottom on the image: stacking up reverses the order.
            const int bar = c.stackUp ? 2 - i : i;
            EXPECT_NEAR(runs[size_t(i)].first, expectedTops[bar], 1) << "bar " << bar;
        }
    }
}

TEST(DrawBeam, StaysInsideItsSegmentAndEmptySegmentsOrLengthsDrawNothing)
{
    const int f = DrawBeamsFine(0x8010);
    StaffDesk desk;
    // A beam from 1000 to 5000 of which the segment owns 2000 .. 3000.
    desk.dc.DrawBeam(1, 4000, 3 * 256, 1000, 2000, 3000, f, false, false);
    const QRect box = test::InkBox(desk.Finish(), QRect(0, 0, 800, 1100));
    ASSERT_FALSE(box.isNull());
    EXPECT_EQ(box.left(), desk.X(2000));
    // The segment's end is exclusive: right() is the last inked pixel, one short of X(3000), so a
    // neighbouring segment starting at 3000 would neither overlap this one nor leave a gap.
    EXPECT_EQ(box.right(), desk.X(3000) - 1);

    struct Case {
        int length;
        int segStart;
        int segEnd;
    };
    // An empty segment, a reversed one, a zero length and a negative length. Beam and tremolo draw
    // on the same desk, so ink from either fails the case.
    for (const Case& c : {Case{4000, 3000, 3000}, Case{4000, 3000, 2000}, Case{0, 0, 8000}, Case{-50, 0, 8000}}) {
        StaffDesk empty;
        empty.dc.DrawBeam(2, c.length, 0, 1000, c.segStart, c.segEnd, f, false, false);
        empty.dc.DrawLongTremolo(2, 1, c.length, 0, 1000, c.segStart, c.segEnd, f, false);
        const QImage& image = empty.Finish();
        EXPECT_TRUE(test::InkBox(image, image.rect()).isNull()) << c.length << " " << c.segStart << ".." << c.segEnd;
    }
}

TEST(DrawBeamBar, ARisingBarFollowsItsSlopeWithEqualEnds)
{
    StaffDesk desk;
    const int f = DrawBeamsFine(0x8010);
    desk.dc.DrawBeamBar(4000, 4 * 256, 1000, 0, 8000, f, false, false);
    const QImage& image = desk.Finish();
    const auto left = test::InkRunsDownColumn(image, desk.X(1000) + 1);
    const auto right = test::InkRunsDownColumn(image, desk.X(5000) - 2);
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_LT(right[0].first, left[0].first) << "four positions higher at the end";
    // The rise of 4 * 256 is four positions, or two staff spaces. The run lengths compared next
    // are vertical thicknesses, which must not change along the slope.
    EXPECT_NEAR(left[0].first - right[0].first, 2 * kDeskSpace, 2);
    EXPECT_NEAR(left[0].second, right[0].second, 1);
}

TEST(DrawLongTremolo, EveryBarIsABeamsThicknessAndTheFloatingOnesStopHalfASpaceShort)
{
    // Three bars, the first joining the stems (eighths), or none (halves),
    // or all of them (between two whole notes).
    for (const int joined : {1, 0, 3}) {
        StaffDesk desk;
        const int f = DrawBeamsFine(0x8010);
        desk.dc.DrawLongTremolo(3, joined, 4000, 0, 1000, 1000, 5000, f, false);
        const QImage& image = desk.Finish();
        const auto runs = test::InkRunsDownColumn(image, desk.X(3000));
        ASSERT_EQ(runs.size(), 3u) << joined;
        const int half = kDeskSpace / 2;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(runs[size_t(i)].second, runs[0].second, 1) << joined << ": bar " << i << " as thick as a beam";
            // A row through the middle of the bar's thickness gives its horizontal ends; a single
            // run also shows it has no gap.
            const auto row = InkRunsInRow(image, runs[size_t(i)].first + runs[size_t(i)].second / 2);
            ASSERT_EQ(row.size(), 1u) << joined << ": bar " << i;
            // The runs go from top to bottom and bar 0 is the topmost here, so i counts bars as
            // well. With joined = 1, bar 0 reaches both ends and bars 1 and 2 stop half a space
            // short at each end.
            const int inset = i < joined ? 0 : half;
            EXPECT_EQ(row[0].first, desk.X(1000) + inset) << joined << ": bar " << i;
            EXPECT_EQ(row[0].first + row[0].second, desk.X(5000) - inset) << joined << ": bar " << i;
        }
    }
}

TEST(DrawTabFret, TheNumberKnocksItsStringLineOut)
{
    const int string = POSITION_CURRENT_STAFF | 0x8004;
    // The digits alone, on clean paper: the halo is paper-coloured.
    StaffDesk clean;
    clean.dc.DrawTabFret(3000, string, 12);
    const QImage& cleanImage = clean.Finish();
    // Measured on a blank desk, because on the lined one the digits' ink could not be told from
    // the string's.
    const QRect digits = test::InkBox(cleanImage, cleanImage.rect());
    ASSERT_FALSE(digits.isNull());

    StaffDesk desk;
    const int y = desk.dc.PositionToY(string);
    // A three-pixel line centred on the string, painted before the number because the number has
    // to erase part of it.
    desk.image.FillSolidRect(0, y - 1, 800, 3, 0);
    desk.dc.DrawTabFret(3000, string, 12);
    // The visible number is written last, in the caller's colour.
    ASSERT_FALSE(desk.Written().empty());
    EXPECT_EQ(desk.Written().back().bytes, "12");
    const QImage& image = desk.Finish();
    const auto runs = InkRunsInRow(image, y);
    ASSERT_GE(runs.size(), 2u);
    // The line stops before the digits and starts again after them, with room
    // for the halo on both sides.
    const int lineStops = runs.front().first + runs.front().second;
    const int lineResumes = runs.back().first;
    // Digits crossing this row may add runs of their own, so just the first and last runs are
    // taken as the string. Reaching both edges of the 800-pixel row confirms that they are.
    EXPECT_LE(runs.front().first, 1);
    EXPECT_GE(lineResumes + runs.back().second, 799);
    EXPECT_LT(lineStops, digits.left());
    EXPECT_GT(lineResumes, digits.right() + 1);
}

TEST(DrawTabStem, VoiceZeroAboveWithTheStemUpOthersBelowWithItDown)
{
    // Code 5 is the black head with one flag; the cases at the end cover 2, 3 and 4 for the whole,
    // half and plain black heads.
    const int eighth = 5;
    StaffDesk above;
    above.dc.DrawTabStem(3000, eighth, 1, true);
    EXPECT_EQ(above.Glyphs(GLYPH_FLAG_UP_1).size(), 1u);
    EXPECT_EQ(above.Glyphs(GLYPH_BLACK_HEAD).size(), 1u);
    EXPECT_EQ(above.Glyphs(GLYPH_DOT).size(), 1u);
    const int top = above.Entry(0).top;
    const QRect aboveInk = test::InkBox(above.Finish(), QRect(0, 0, 800, 1100));
    EXPECT_LT(aboveInk.bottom(), top) << "all of it above the top line";

    StaffDesk below;
    below.dc.DrawTabStem(3000, eighth, 0, false);
    EXPECT_EQ(below.Glyphs(GLYPH_FLAG_DOWN_1).size(), 1u);
    // Five lines enclose four spaces, so the bottom line is four spaces below the top one. The
    // desk draws no staff lines itself, so the ink found comes from DrawTabStem alone.
    const int bottom = below.Entry(0).top + 4 * kDeskSpace;
    const QRect belowInk = test::InkBox(below.Finish(), QRect(0, 0, 800, 1100));
    EXPECT_GT(belowInk.top(), bottom) << "all of it below the bottom line";

    struct Case {
        int code;
        int glyph;
    };
    for (const Case& c : {Case{2, GLYPH_WHOLE_HEAD}, Case{3, GLYPH_HALF_HEAD}, Case{4, GLYPH_BLACK_HEAD}}) {
        StaffDesk desk;
        desk.dc.DrawTabStem(3000, c.code, 0, true);
        EXPECT_EQ(desk.Glyphs(c.glyph).size(), 1u) << "code " << c.code;
    }
}

TEST(DrawTabRest, StandsOutsideTheStaffWithItsDots)
{
    StaffDesk above;
    above.dc.DrawTabRest(3000, 4, 2, true);
    EXPECT_EQ(above.Glyphs(GLYPH_REST_BREVE + 3).size(), 1u);
    EXPECT_EQ(above.Glyphs(GLYPH_DOT).size(), 2u);
    StaffDesk below;
    below.dc.DrawTabRest(3000, 4, 0, false);
    ASSERT_EQ(above.Written().size(), 3u);
    ASSERT_EQ(below.Written().size(), 1u);
    // Entry 0 is the rest itself, written before its dots. From above to below it moves by the
    // staff's own height of four spaces plus three more, shared between the two sides.
    EXPECT_EQ(below.Written()[0].y - above.Written()[0].y, 4 * kDeskSpace + 3 * kDeskSpace);
}

TEST(DrawTabMark, FramesTheNoteInDarkRed)
{
    StaffDesk desk;
    // The vertical limits are fine positions, 170 either side of 0x8002, so the frame is 340 units
    // high, about one and a third positions.
    desk.dc.DrawTabMark(2000, DrawBeamsFine(0x8002) - 170, 2600, DrawBeamsFine(0x8002) + 170);
    const QImage& image = desk.Finish();
    const QRect box = test::InkBox(image, image.rect());
    ASSERT_FALSE(box.isNull());
    EXPECT_NEAR(box.left(), desk.X(2000), 4);
    EXPECT_NEAR(box.right(), desk.X(2600), 4);
    const QRgb edge = image.pixel(desk.X(2300), box.top() + 1);
    EXPECT_GT(qRed(edge), 120);
    EXPECT_LT(qBlue(edge), 60);
    EXPECT_FALSE(test::IsInk(image.pixel(desk.X(2300), (box.top() + box.bottom()) / 2))) << "an outline only";
}

// With no device context set the calls must return without drawing. There is no image to look at,
// so the test passes by getting through them and finding GetDC() still null.
TEST(DrawBeamsAndTablature, NothingWithoutADeviceContext)
{
    CETextStyleMgr styles;
    CDrawContext dc(&styles);
    dc.DrawBeam(3, 4000, 0, 0, 0, 4000, DrawBeamsFine(0x8010), false, false);
    dc.DrawLongTremolo(3, 1, 4000, 0, 0, 0, 4000, DrawBeamsFine(0x8010), true);
    dc.DrawTabStem(0, 6, 2, true);
    dc.DrawTabRest(0, 4, 1, false);
    dc.DrawTabFret(0, 0x88000, 3);
    dc.DrawTabMark(0, 0, 100, 100);
    EXPECT_EQ(dc.GetDC(), nullptr);
}

} // namespace
} // namespace qv
