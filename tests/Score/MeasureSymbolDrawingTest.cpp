// What clefs, key and time signatures, jumps and metronome marks draw for
// their placements.

#include "Pagging/StaffDesk.h"

#include "Score/Barline.h"
#include "Score/Clef.h"
#include "Score/Jump.h"
#include "Score/KeySignature.h"
#include "Score/TempoMark.h"
#include "Score/TimeSignature.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::StaffDesk;

// The box runs from x to x + 1000 and is anchored at x, so expected places can be worked out from
// x alone. The flags are added to whatever Set left in the entry rather than replacing it.
ChunkGraphicEntry& Place(CGraphicEntryPool& pool, CChunk* pChunk, int x, int nEntryFlags = 0)
{
    const int index = TakeGraphicEntry(&pool);
    ChunkGraphicEntry& entry = pool[index];
    entry.Set(pChunk, x, 0x87fff00, x + 1000, 0x8800900, x);
    entry.entryFlags |= nEntryFlags;
    return entry;
}

// One barline is drawn for three placements: inside a system, at its end, and as the copy after
// its start. Its type and number stay the same, so every difference comes from the entry flags and
// the current staff line.
TEST(BarlineDraw, OnceFromTheSystemsFirstStaffWithNumberAndRepeatCopy)
{
    // Declared before the chunk so that it is destroyed after it: chunks give their entries back
    // to the pool.
    CGraphicEntryPool pool;
    CBarlineChunk barline(1);
    barline.SetParam(CBarlineChunk::PARAM_TYPE, CBarlineChunk::TYPE_REPEAT_BOTH);
    barline.SetMeasureNumber(12);
    // The link between two staves is stated from both sides, below for the upper staff and above
    // for the lower.
    StaffLineGeometry upper;
    upper.connectsBelow = true;
    StaffLineGeometry lower;
    lower.connectsAbove = true;
    StaffDesk desk({upper, lower});
    ChunkGraphicEntry& entry = Place(pool, &barline, 4000);
    barline.Draw(&desk.dc, &entry, 0, 0);
    // A part's first barline follows no measure: numbered since the
    // document (here none) numbers such barlines by default.
    EXPECT_EQ(desk.CountWritten("12"), 1);
    // Two dots a side, two sides, two staves: 2 * 2 * 2 = 8.
    EXPECT_EQ(desk.Glyphs(GLYPH_DOT).size(), 8u) << "repeat dots on both sides of both staves";
    // From the second staff line nothing: the first draws for the system.
    desk.dc.SetCurrentStaffLine(desk.lines[1].get());
    // The desk still holds the first draw's output, so the second draw is judged by the count not
    // growing.
    const size_t written = desk.Written().size();
    barline.Draw(&desk.dc, &entry, 0, 0);
    EXPECT_EQ(desk.Written().size(), written);
    desk.dc.SetCurrentStaffLine(desk.lines[0].get());
    const int x = desk.X(4000);
    const QImage& image = desk.Finish();
    // The wide stroke joins the connected staves.
    EXPECT_TRUE(test::IsInk(image.pixel(x - 1, (desk.Entry(0).top + 80 + desk.Entry(1).top) / 2)));

    // At a system's end no number; the copy after a system start is a start
    // repeat with its dots on the right only.
    StaffDesk end;
    barline.Draw(&end.dc, &Place(pool, &barline, 4000, ENTRY_LAST_COLUMN), 0, 0);
    EXPECT_EQ(end.CountWritten("12"), 0);
    StaffDesk copy;
    barline.Draw(&copy.dc, &Place(pool, &barline, 4000, ENTRY_REPEAT_START_COPY), 0, 0);
    EXPECT_EQ(copy.CountWritten("12"), 0);
    const auto dots = copy.Glyphs(GLYPH_DOT);
    // One side on one staff gives 2 dots; the full both-way repeat would give 4 here.
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_GT(dots[0].x, copy.X(4000));
}

// The type and x are the same in both draws; entry flag 0x1, the line start, alone selects the
// full-size glyph.
TEST(ClefDraw, FullSizeAtTheSystemStartSmallInsideALine)
{
    CGraphicEntryPool pool;
    CClefChunk clef(1);
    ASSERT_TRUE(clef.SetType(7)); // treble with an 8 below
    StaffDesk start;
    clef.Draw(&start.dc, &Place(pool, &clef, 1000, 0x1), DRAW_ACTIVE, 0);
    EXPECT_EQ(start.Glyphs(GLYPH_CLEF_G).size(), 1u);
    EXPECT_EQ(start.CountWritten("8"), 1);
    StaffDesk inside;
    clef.Draw(&inside.dc, &Place(pool, &clef, 1000, 0), DRAW_ACTIVE, 0);
    EXPECT_EQ(inside.Glyphs(GLYPH_CLEF_G_SMALL).size(), 1u);
}

TEST(ClefDraw, ATunedTablatureClefNamesItsStrings)
{
    CGraphicEntryPool pool;
    CClefChunk clef(1);
    ASSERT_TRUE(clef.SetType(CClefChunk::TYPE_TABLATURE));
    // Gives 40, 45, 50, 55, 59, 64: steps of five semitones except the four between strings 3 and
    // 4, hence the 1 taken off from string 4 on. Strings 0 and 5 are both E, two octaves apart.
    for (int string = 0; string < 6; ++string)
        clef.SetTabStringPitch(string, 40 + 5 * string - (string >= 4 ? 1 : 0)); // E A D G B E
    StaffLineGeometry six;
    six.lineCount = 6;
    six.topLinePos = 0x800A;
    StaffDesk desk({six});
    clef.Draw(&desk.dc, &Place(pool, &clef, 1000, 0x1), DRAW_ACTIVE, 0);
    // Every string's name, halo and all, as often as the others: the two E
    // strings twice as often as the A string.
    EXPECT_EQ(desk.Written().back().bytes, "E") << "the top string last";
    // Compared as a ratio, so the test does not depend on how many times the halo repeats each
    // name.
    EXPECT_EQ(desk.CountWritten("E"), desk.CountWritten("A") * 2);
    EXPECT_GT(desk.CountWritten("D"), 0);
    EXPECT_GT(desk.CountWritten("G"), 0);
    EXPECT_GT(desk.CountWritten("B"), 0);
}

TEST(KeySignatureDraw, AChangeInsideALineCancelsWhatThePreviousKeyHadMore)
{
    CGraphicEntryPool pool;
    CKeySignatureChunk before(1);
    ASSERT_TRUE(before.Set(4, CKeySignatureChunk::KIND_SHARPS, false));
    CKeySignatureChunk key(2);
    ASSERT_TRUE(key.Set(1, CKeySignatureChunk::KIND_SHARPS, false));
    // The naturals are found by comparing with the previous key: 4 sharps down to 1 leaves 3 to
    // cancel.
    key.SetPrevious(&before);
    before.SetNext(&key);

    ChunkGraphicEntry& inside = Place(pool, &key, 2000, 0);
    // The entry carries the clef type for the key's drawing; these chunks belong to no measure
    // that could supply one.
    inside.spare = CClefChunk::TYPE_TREBLE;
    StaffDesk change;
    key.Draw(&change.dc, &inside, DRAW_ACTIVE, 0);
    EXPECT_EQ(change.Glyphs(GLYPH_SHARP).size(), 1u);
    EXPECT_EQ(change.Written().size(), 4u) << "three naturals and the sharp";

    // The previous key is still linked here, so it is the line-start flag that suppresses the
    // naturals.
    ChunkGraphicEntry& lineStart = Place(pool, &key, 2000, 0x1);
    lineStart.spare = CClefChunk::TYPE_TREBLE;
    StaffDesk start;
    key.Draw(&start.dc, &lineStart, DRAW_ACTIVE, 0);
    EXPECT_EQ(start.Written().size(), 1u) << "the key alone at a line's start";
    // Both keys are locals and the later one is destroyed first; without unlinking, the earlier
    // would be left pointing at a dead chunk.
    key.SetPrevious(nullptr);
    before.SetNext(nullptr);
}

TEST(TimeSignatureDraw, CentredInItsPlacementWithTheSymbolForms)
{
    CGraphicEntryPool pool;
    CTimeSignatureChunk meter(1);
    // A second value of 0 selects a symbol instead of two numbers; with 2 it is cut time.
    ASSERT_TRUE(meter.Set(2, 0, false));
    StaffDesk desk;
    meter.Draw(&desk.dc, &Place(pool, &meter, 2000), DRAW_ACTIVE, 0);
    ASSERT_EQ(desk.Glyphs(GLYPH_CUT_TIME).size(), 1u);
    // The placement spans 2000 to 3000, so its centre is 2500.
    EXPECT_EQ(desk.Glyphs(GLYPH_CUT_TIME)[0].x, desk.X(2500));
}

TEST(JumpAndTempoMarkDraw, TheirRoutinesAtTheirPlaces)
{
    CGraphicEntryPool pool;
    CJumpChunk coda(1, CJumpChunk::TYPE_CODA);
    StaffDesk desk;
    coda.Draw(&desk.dc, &Place(pool, &coda, 3000), DRAW_ACTIVE, 0);
    EXPECT_EQ(desk.Glyphs(GLYPH_CODA).size(), 1u);
    // The chunk is placed and drawn like the coda, so only its type can keep the desk empty.
    CJumpChunk invisible(2, CJumpChunk::TYPE_INVISIBLE);
    StaffDesk none;
    invisible.Draw(&none.dc, &Place(pool, &invisible, 3000), DRAW_ACTIVE, 0);
    EXPECT_TRUE(none.Written().empty());

    CTempoMarkChunk mark(3);
    mark.Set(4, 0, 96, true);
    StaffDesk tempo;
    mark.Draw(&tempo.dc, &Place(pool, &mark, 3000), DRAW_ACTIVE, 0);
    EXPECT_EQ(tempo.CountWritten(" = 96  "), 1);
    // Only the last argument changes, so the empty desk is down to the print flag and not to the
    // beat or tempo.
    mark.Set(4, 0, 96, false);
    StaffDesk hidden;
    mark.Draw(&hidden.dc, &Place(pool, &mark, 3000), DRAW_ACTIVE, 0);
    EXPECT_TRUE(hidden.Written().empty()) << "a mark not printed";
}

} // namespace
} // namespace qv
