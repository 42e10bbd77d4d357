// Drawing of notes, chords and rests: ledger lines, stems and flags,
// articulation stacking, rests, and what happens without a device context.

#include "StaffDesk.h"

#include "Score/ArticulationSet.h"
#include "Score/DurationChunk.h"
#include "Score/Note.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::InkRunsInColumn;
using test::kDeskSpace;
using test::StaffDesk;

constexpr int kBottom = 0x8000;
constexpr int kTop = 0x8008;
constexpr int kAboveAll = 0x10000; // a side without heads
constexpr int kBelowAll = 0;
constexpr int kDrawNotesX = 3000;           // layout units from the origin

int DrawNotesPos(int p)
{
    return POSITION_CURRENT_STAFF | p;
}

TEST(DrawLedgerLines, OneLinePerOtherPositionOutsideTheStaffUpToTwentyFive)
{
    struct Case {
        int lowest;
        int highest;
        int lines;
    };
    const Case cases[] = {
        {0x7FF7, 0x7FF7, 4},         // a space below: lines at 0x7FFE .. 0x7FF8
        {0x7FF6, 0x7FF6, 5},         // on a line: one more, through the head
        {kBottom - 60, kBottom - 60, 25},
        {0x8004, 0x8004, 0},         // inside the staff: none
        {0x800B, 0x800B, 1},         // above: 0x800A only
        {0x7FF6, 0x800C, 7},         // a chord reaching both ways
    };
    for (const Case& c : cases) {
        StaffDesk desk;
        desk.dc.DrawLedgerLines(kDrawNotesX, c.lowest, c.highest, kAboveAll, kBelowAll, 0, kBottom, kTop);
        const QImage& image = desk.Finish();
        EXPECT_EQ(InkRunsInColumn(image, desk.X(kDrawNotesX), 0, image.height()), c.lines)
            << std::hex << c.lowest << ".." << c.highest;
    }
}

TEST(DrawLedgerLines, ASideThatDoesNotReachIsShortenedByAHeadWidth)
{
    StaffDesk desk;
    // Left heads down to 0x7FFA, right heads only to 0x7FFE.
    desk.dc.DrawLedgerLines(kDrawNotesX, 0x7FFA, 0x7FFA, 0x7FFE, 0x7FFE, 0, kBottom, kTop);
    const QImage& image = desk.Finish();
    const int x = desk.X(kDrawNotesX);
    const int half = kDeskSpace * 6 / 4;
    const int head = kDeskSpace * 9 / 8;
    const int y = [&] { return desk.dc.PositionToY(0x7FFC); }();
    // 0x7FFE: both sides full; 0x7FFC and 0x7FFA: the right side shortened.
    EXPECT_EQ(InkRunsInColumn(image, x - half + 1, 0, image.height()), 3);
    EXPECT_EQ(InkRunsInColumn(image, x + half - 2, 0, image.height()), 1);
    EXPECT_EQ(InkRunsInColumn(image, x + half - head - 2, 0, image.height()), 3);
    EXPECT_TRUE(test::IsInk(image.pixel(x, y)));
}

TEST(DrawStem, FlagsOnlyForUnbeamedShortNotesAndNoStemForWholeNotes)
{
    struct Case {
        int code;
        bool stemInk;
        int upFlags; // glyphs of the flag set written
    };
    const Case cases[] = {
        {2, false, 0}, // whole note: no stem
        {3, true, 0},  // half
        {4, true, 0},  // quarter, or any beamed chord
        {5, true, 1},  // unbeamed eighth: one flag glyph
        {7, true, 1},  // thirty-second: one glyph with three flags
    };
    for (const Case& c : cases) {
        StaffDesk desk;
        desk.dc.DrawStem(kDrawNotesX, c.code, DrawNotesPos(0x8002), DrawNotesPos(0x8002), 7 * 256, 0, 0);
        int flags = 0;
        for (int n = 1; n <= 5; ++n)
            flags += int(desk.Glyphs(GLYPH_FLAG_UP_1 - 1 + n).size());
        const QImage& image = desk.Finish();
        const int x = desk.X(kDrawNotesX);
        EXPECT_EQ(test::IsInk(image.pixel(x, desk.dc.PositionToY(0x8006))), c.stemInk) << "code " << c.code;
        EXPECT_EQ(flags, c.upFlags) << "code " << c.code;
    }

    StaffDesk down;
    down.dc.DrawStem(kDrawNotesX, 5, DrawNotesPos(0x8006), DrawNotesPos(0x8006), -7 * 256, 0, 0);
    EXPECT_EQ(down.Glyphs(GLYPH_FLAG_DOWN_1).size(), 1u) << "a downward stem takes the downward flag";
}

TEST(DrawStem, TremoloStrokesStandOneSpaceFromTheFarEndTowardTheNotes)
{
    // A zero length counts as downward: the strokes go one space up from the end.
    StaffDesk zero;
    zero.dc.DrawStem(kDrawNotesX, 4, DrawNotesPos(0x8002), DrawNotesPos(0x8002), 0, 0, 2);
    StaffDesk down;
    down.dc.DrawStem(kDrawNotesX, 4, DrawNotesPos(0x8002), DrawNotesPos(0x8002), -1, 0, 2);
    ASSERT_EQ(zero.Written().size(), 1u);
    ASSERT_EQ(down.Written().size(), 1u);
    EXPECT_EQ(zero.Written()[0].y, down.Written()[0].y);
    StaffDesk grace;
    grace.dc.DrawStem(kDrawNotesX, 5, DrawNotesPos(0x8002), DrawNotesPos(0x8002), 7 * 256, 1, 2);
    EXPECT_EQ(grace.Written().size(), 1u) << "a grace chord shows its flag but no tremolo";
}

TEST(DrawArticulations, MarksStackOutwardInTheirOrder)
{
    StaffDesk desk;
    const int below = DrawNotesPos(0x7FFD);
    BYTE record[15] = {};
    record[0] = 1; // staccato below
    record[4] = 1; // tenuto below: first, nearest the head
    record[9] = 2; // sfz under the chord
    desk.dc.DrawArticulations(kDrawNotesX, DrawNotesPos(0x800B), below, record, 0);
    const auto tenuto = desk.Glyphs(GLYPH_TENUTO);
    const auto staccato = desk.Glyphs(GLYPH_DOT);
    ASSERT_EQ(tenuto.size(), 1u);
    ASSERT_EQ(staccato.size(), 1u);
    EXPECT_EQ(tenuto[0].y, desk.dc.PositionToY(below));
    EXPECT_EQ(staccato[0].y, desk.dc.PositionToY(below - 2));
    EXPECT_EQ(desk.Written().back().bytes, "sfz");

    // An inverted mordent over a chord whose top note is the middle line.
    StaffDesk mordent;
    BYTE ornament[15] = {};
    ornament[5] = 0xFF; // above
    mordent.dc.DrawArticulations(kDrawNotesX, DrawNotesPos(0x8004 + 3), below, ornament, 0);
    const auto sign = mordent.Glyphs(GLYPH_INVERTED_MORDENT);
    ASSERT_EQ(sign.size(), 1u);
    EXPECT_EQ(sign[0].y, mordent.dc.PositionToY(DrawNotesPos(0x800B)));

    // A fermata below goes two positions further out; an all-zero record draws nothing.
    StaffDesk fermata;
    const BYTE none[15] = {};
    fermata.dc.DrawArticulations(kDrawNotesX, DrawNotesPos(0x800B), below, none, 0);
    EXPECT_TRUE(fermata.Written().empty());
    fermata.dc.DrawArticulations(kDrawNotesX, DrawNotesPos(0x800B), below, nullptr, 1);
    ASSERT_EQ(fermata.Glyphs(GLYPH_FERMATA_BELOW).size(), 1u);
    EXPECT_EQ(fermata.Glyphs(GLYPH_FERMATA_BELOW)[0].y, fermata.dc.PositionToY(below - 2));
}

TEST(DrawRest, RestCodesOutsideTheTableDrawNothing)
{
    for (int code : {1, 4, 9}) {
        StaffDesk desk;
        desk.dc.DrawRest(kDrawNotesX, code, DrawNotesPos(0x8004));
        EXPECT_EQ(desk.Glyphs(GLYPH_REST_BREVE - 1 + code).size(), 1u) << code;
    }
    // The longa's code lies below the table and has a rest of its own.
    StaffDesk longa;
    longa.dc.DrawRest(kDrawNotesX, kLongaCode, DrawNotesPos(0x8004));
    EXPECT_EQ(longa.Glyphs(GLYPH_REST_LONGA).size(), 1u);
    for (int code : {0, 10, -2}) {
        StaffDesk desk;
        desk.dc.DrawRest(kDrawNotesX, code, DrawNotesPos(0x8004));
        EXPECT_TRUE(desk.Written().empty()) << code;
    }
}

TEST(DrawNotes, HeadsDotsAndAccidentalsLandOnTheirPositions)
{
    StaffDesk desk;
    desk.dc.DrawNoteHead(kDrawNotesX, 4, DrawNotesPos(0x8003), false, 0);
    desk.dc.DrawNoteHead(kDrawNotesX, 3, DrawNotesPos(0x8005), true, 0);
    desk.dc.DrawAccidental(kDrawNotesX - 400, DrawNotesPos(0x8003), ACCIDENTAL_FLAT);
    desk.dc.DrawAccidental(kDrawNotesX - 400, DrawNotesPos(0x8003), 77); // no such accidental
    desk.dc.DrawDots(kDrawNotesX + 600, 2, {DrawNotesPos(0x8003), DrawNotesPos(0x8005)});
    EXPECT_EQ(desk.Glyphs(GLYPH_BLACK_HEAD).size(), 1u);
    EXPECT_EQ(desk.Glyphs(GLYPH_HALF_HEAD).size(), 1u);
    ASSERT_EQ(desk.Glyphs(AccidentalGlyph(ACCIDENTAL_FLAT, false)).size(), 1u);
    EXPECT_EQ(desk.Glyphs(AccidentalGlyph(ACCIDENTAL_FLAT, false))[0].x, desk.X(kDrawNotesX - 400))
        << "right-aligned at the x given";
    const auto dots = desk.Glyphs(GLYPH_DOT);
    ASSERT_EQ(dots.size(), 4u);
    EXPECT_EQ(dots[1].x - dots[0].x, kDeskSpace * 3 / 4);
    EXPECT_LT(dots[2].y, dots[0].y) << "the second position's dots stand higher";
}

TEST(DrawNotes, EachHeadKindDrawsItsShapeAndTheHeadlessKindNothing)
{
    struct Case {
        int nKind;
        int nCode; // duration code
        int nGlyph; // -1: nothing written
    };
    const Case cases[] = {
        {CNoteChunk::HEAD_NORMAL, 3, GLYPH_HALF_HEAD},
        {CNoteChunk::HEAD_NORMAL_OPEN, 4, GLYPH_HALF_HEAD},
        {CNoteChunk::HEAD_CROSS, 4, GLYPH_SHAPE_HEAD_1 + 4},
        {CNoteChunk::HEAD_SLASH, 4, GLYPH_HEAD_SLASH},
        {CNoteChunk::HEAD_SQUARE_OPEN, 3, GLYPH_HEAD_SLASH + 3},
        {CNoteChunk::HEAD_CIRCLE_X, 5, GLYPH_HEAD_SLASH + 4},
        {CNoteChunk::HEAD_TI_OPEN, 3, GLYPH_HEAD_TI_OPEN},
        // Whole notes keep their head whatever the shape.
        {CNoteChunk::HEAD_SLASH, 2, GLYPH_WHOLE_HEAD},
        {CNoteChunk::HEAD_NONE, 4, -1},
        {CNoteChunk::HEAD_NONE, 2, -1},
    };
    for (const Case& c : cases) {
        StaffDesk desk;
        desk.dc.DrawNoteHead(kDrawNotesX, c.nCode, DrawNotesPos(0x8003), false, c.nKind);
        if (c.nGlyph < 0) {
            EXPECT_TRUE(desk.Written().empty()) << "kind " << c.nKind;
            continue;
        }
        ASSERT_EQ(desk.Written().size(), 1u) << "kind " << c.nKind;
        EXPECT_EQ(desk.Glyphs(c.nGlyph).size(), 1u) << "kind " << c.nKind << " code " << c.nCode;
    }
    // The last of the further shapes is the last glyph the font was given.
    EXPECT_EQ(MusicGlyphByte(GLYPH_HEAD_TI_OPEN), 0xFD);
    EXPECT_EQ(HeadKindGlyph(CNoteChunk::HEAD_TI_OPEN, false), GLYPH_HEAD_TI_OPEN);
}

TEST(DrawNotes, NothingIsDrawnWithoutADeviceContext)
{
    StaffDesk desk;
    desk.dc.End();
    desk.dc.DrawNoteHead(kDrawNotesX, 4, DrawNotesPos(0x8003), false, 0);
    desk.dc.DrawStem(kDrawNotesX, 5, DrawNotesPos(0x8002), DrawNotesPos(0x8002), 7 * 256, 0, 2);
    desk.dc.DrawLedgerLines(kDrawNotesX, 0x7FF0, 0x7FF0, kAboveAll, kBelowAll, 0, kBottom, kTop);
    desk.dc.DrawRest(kDrawNotesX, 4, DrawNotesPos(0x8004));
    desk.dc.DrawCrossStaffLine(0, DrawNotesPos(0x8004) << 8, kDrawNotesX, DrawNotesPos(0x8004) << 8, true, 0, 0);
    desk.dc.DrawHeadGhost(kDrawNotesX, DrawNotesPos(0x8004));
    const QImage& image = desk.Finish();
    EXPECT_TRUE(test::InkBox(image, image.rect()).isNull());
    EXPECT_TRUE(desk.Written().empty());
}

TEST(DrawCrossStaffLine, ADottedLineLeavesGapsASolidOneDoesNot)
{
    for (bool dotted : {false, true}) {
        StaffDesk desk;
        const int fine = DrawNotesPos(0x8004) << 8;
        desk.dc.DrawCrossStaffLine(0, fine, 6000, fine, dotted, -1, DRAW_ACTIVE);
        const QImage& image = desk.Finish();
        const int y = desk.dc.FinePositionToY(fine);
        const auto runs = test::InkRunsInRow(image, y);
        if (dotted)
            EXPECT_GT(runs.size(), 3u);
        else
            EXPECT_EQ(runs.size(), 1u);
    }
}

TEST(DrawArticulations, FurtherMarksStackWithTheirKinAndLinesStandBesideTheHeads)
{
    StaffDesk desk;
    const int above = DrawNotesPos(0x800B);
    const int below = DrawNotesPos(0x7FFD);
    BYTE record[15] = {};
    record[0] = 1;               // staccato below, nearest the heads
    record[8] = BYTE(0xFE);      // up-bow above
    ArticulationSet set;
    set.further[ArticulationSet::STACCATISSIMO] = 1;
    set.further[ArticulationSet::SWELL_ACCENT] = 1;
    set.further[ArticulationSet::HARMONIC] = -2; // artificial: the diamond
    desk.dc.DrawArticulations(kDrawNotesX, above, below, record, 0, set.further.data());
    const auto wedge = desk.Glyphs(GLYPH_STACCATISSIMO_BELOW);
    const auto swell = desk.Glyphs(GLYPH_SOFT_ACCENT);
    const auto diamond = desk.Glyphs(GLYPH_HARMONIC_ARTIFICIAL);
    ASSERT_EQ(wedge.size(), 1u);
    ASSERT_EQ(swell.size(), 1u);
    ASSERT_EQ(diamond.size(), 1u);
    EXPECT_TRUE(desk.Glyphs(GLYPH_HARMONIC).empty());
    // Below: the dot, then the wedge's three positions, then the swell.
    EXPECT_EQ(wedge[0].y, desk.dc.PositionToY(below - 2 - 2));
    EXPECT_EQ(swell[0].y, desk.dc.PositionToY(below - 2 - 4 - 1));
    // Above: the bow, then the harmonic over it.
    EXPECT_EQ(desk.Glyphs(GLYPH_UP_BOW)[0].y, desk.dc.PositionToY(above));
    EXPECT_EQ(diamond[0].y, desk.dc.PositionToY(above + 2));

    // Lines into the heads end left of them, lines away start right of them.
    StaffDesk lines;
    ArticulationSet jazz;
    jazz.further[ArticulationSet::SCOOP] = 1;
    jazz.further[ArticulationSet::FALLOFF] = 1;
    const int left = kDrawNotesX - 300;
    const int right = kDrawNotesX + 300;
    lines.dc.DrawHeadLines(left, right, DrawNotesPos(0x8004), jazz.further.data());
    ASSERT_EQ(lines.Glyphs(GLYPH_SCOOP).size(), 1u);
    ASSERT_EQ(lines.Glyphs(GLYPH_FALLOFF).size(), 1u);
    EXPECT_LT(lines.Glyphs(GLYPH_SCOOP)[0].x, lines.X(left));
    EXPECT_GT(lines.Glyphs(GLYPH_FALLOFF)[0].x, lines.X(right));
    EXPECT_EQ(lines.Glyphs(GLYPH_SCOOP)[0].y, lines.dc.PositionToY(DrawNotesPos(0x8004)));
    EXPECT_TRUE(lines.Glyphs(GLYPH_PLOP).empty());
}

} // namespace
} // namespace qv
