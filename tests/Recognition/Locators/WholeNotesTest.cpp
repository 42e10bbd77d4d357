#include "Recognition/Locators/WholeNotes.h"

#include "Recognition/Locators/LocMgrBarline.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace qv;
using qv::test::TestPage;

namespace {

// One level five-line staff, space 20, top line's first row at y = 200,
// from x = 50 to the page's right edge less 50, and the whole-note network
// standing in: every window it is asked about is a whole note, so what the
// locator finds is what its probes and oval tests let through.
struct WholePage {
    explicit WholePage(int width = 1200) : page(width, 500)
    {
        for (int j = 0; j < 5; ++j)
            page.Fill(50, 200 + 20 * j, width - 50, 203 + 20 * j);
        table = std::make_unique<StaffTable>();
        table->staffCount = 1;
        table->entries[0] = qv::test::LevelStaffEntry(50, width - 50, 200, 20);
    }
    // A whole note centred on row y (a line's middle row is 201 + 20 j).
    IntRect Note(int left, int y)
    {
        qv::test::DrawHeadOval(page, left, y - 11, 30, 23, true, 0.3);
        return {left, y - 11, left + 30, y + 12};
    }
    std::vector<WholeNoteHit> Run(const std::vector<IntRect>& candidates, const std::vector<IntRect>& rests = {})
    {
        CWholeNoteLocator locator(page.Runs(), *table, &barlines,
                                  [this](const IntRect&, const IntRect&, bool onLine) {
                                      ++asked;
                                      return kWholeNoteCode;
                                  });
        for (const IntRect& c : candidates)
            locator.AddCandidate(c);
        for (const IntRect& r : rests)
            locator.AddRest(r);
        std::vector<WholeNoteHit> hits;
        locator.Run(hits);
        return hits;
    }

    TestPage page;
    std::unique_ptr<StaffTable> table;
    CLocMgrBarline barlines;
    int asked = 0;
};

} // namespace

TEST(WholeNotes, ANoteOnALineOrInASpaceIsFoundOnceAtItsPosition)
{
    struct Case {
        const char* what;
        int y;       // the note's middle row
        int notePos; // 136 - the stave position
    } cases[] = {
        {"on the middle line", 241, 132},
        {"in the top space", 211, 135},
        {"on the bottom line", 281, 128},
        {"in the space above the staff", 191, 137},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WholePage w;
        const IntRect note = w.Note(400, c.y);
        const std::vector<WholeNoteHit> hits = w.Run({note});
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].notePos, c.notePos);
        EXPECT_EQ(hits[0].staff, 0);
        EXPECT_LT(std::abs(hits[0].box.left - 400), 10);
    }
}

TEST(WholeNotes, OnlyHollowOvalsAreAskedAndRestsKeepTheirBoxes)
{
    WholePage w;
    // A solid block in a space (a half rest's shape) is no hollow oval.
    w.page.Fill(600, 201, 630, 221);
    EXPECT_TRUE(w.Run({IntRect{600, 201, 630, 221}}).empty());
    // A note a located rest covers by more than 399/1000 is not searched.
    const IntRect note = w.Note(400, 241);
    EXPECT_TRUE(w.Run({note}, {IntRect{note.left, note.top, note.right, note.top + 11}}).empty());
    EXPECT_EQ(w.Run({note}, {IntRect{note.left, note.top, note.right, note.top + 9}}).size(), 1u);
}

TEST(WholeNotes, ABoxWiderThanTheProbeTableIsProbedOverItsFirstProbes)
{
    // 12,000 columns offer more probes than the table of 10,000 holds: the
    // table is not written past, and the note in its first part is found.
    WholePage w(12200);
    w.Note(600, 241);
    const std::vector<WholeNoteHit> hits = w.Run({IntRect{100, 230, 12100, 252}});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].notePos, 132);
}

TEST(WholeNotes, NotesOfOneColumnAreOneChord)
{
    auto hit = [](int left, int pos, int staff) { return WholeNoteHit{IntRect{left, 0, left + 30, 20}, pos, staff}; };
    const std::vector<std::vector<WholeNoteHit>> chords =
        GroupWholeNoteChords({hit(400, 132, 0), hit(405, 134, 0), hit(402, 132, 0), hit(400, 130, 1), hit(800, 132, 0)});
    // Two positions in one column are one chord; the same position again in
    // that column is a chord of its own; another staff or column too.
    ASSERT_EQ(chords.size(), 4u);
    EXPECT_EQ(chords[0].size(), 2u);
    EXPECT_EQ(chords[1].size(), 1u);
    EXPECT_EQ(chords[1][0].box.left, 402);
    EXPECT_EQ(chords[2][0].staff, 1);
    EXPECT_EQ(chords[3][0].box.left, 800);
    EXPECT_TRUE(GroupWholeNoteChords({}).empty());
}

TEST(WholeNotes, NotesOnAndBetweenLedgerLinesAreFoundAlongTheirBands)
{
    // Ledger lines 30 wide (3 thick) at the first and second ledger
    // positions above and below; a note on the first line above (138), one
    // in the space above the second line below (123) and one on the second
    // line above (140).
    WholePage w;
    auto ledger = [&](int left, int row) { w.page.Fill(left - 6, row - 1, left + 36, row + 2); };
    ledger(300, 181);
    w.Note(300, 181);
    ledger(500, 301);
    ledger(500, 321);
    w.Note(500, 331);
    ledger(700, 181);
    ledger(700, 161);
    w.Note(700, 161);
    std::vector<WholeNoteHit> hits = w.Run({});
    std::sort(hits.begin(), hits.end(), [](const WholeNoteHit& a, const WholeNoteHit& b) { return a.box.left < b.box.left; });
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].notePos, 138);
    EXPECT_EQ(hits[1].notePos, 123);
    EXPECT_EQ(hits[2].notePos, 140);
    // A bowl beside the staff with no ledger line through it (a dynamic's)
    // is no note.
    WholePage bare;
    bare.page.Fill(294, 180, 336, 183);
    bare.Note(300, 161);
    for (const WholeNoteHit& h : bare.Run({}))
        EXPECT_NE(h.notePos, 140);
}

TEST(WholeNotes, AnotherVoicesWholeNoteIsFoundInTheRowsAChordAboveItLeavesFree)
{
    // A quarter of the first voice in the top space, its stem up, and a
    // whole note of the second voice on the bottom line in its columns: the
    // ink box of the column holds both. The rows the quarter's parts leave
    // free, a margin beyond them, hold the whole note alone.
    WholePage w;
    qv::test::DrawHeadOval(w.page, 400, 200, 30, 22);
    w.page.Fill(427, 140, 430, 211);
    const IntRect note = w.Note(400, 281);
    const std::vector<IntRect> parts{{400, 140, 430, 222}, {427, 140, 430, 211}, {400, 200, 430, 222}, {}};
    const IntRect column{400, 140, 430, note.bottom};
    const std::vector<IntRect> pieces = RowsBesideParts(column, parts, 5, 10);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].top, 227);
    EXPECT_EQ(pieces[0].bottom, note.bottom);
    const std::vector<WholeNoteHit> hits = w.Run(pieces);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].notePos, 128);

    // Parts beside the box or a row too few leave it whole or give nothing;
    // a part in the middle leaves the rows above and below it.
    EXPECT_EQ(RowsBesideParts(column, {{500, 140, 530, 222}}, 5, 10).size(), 1u);
    EXPECT_TRUE(RowsBesideParts({400, 200, 430, 230}, {{400, 195, 430, 221}}, 5, 10).empty());
    const std::vector<IntRect> split = RowsBesideParts({400, 100, 430, 300}, {{410, 180, 420, 220}}, 5, 10);
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].bottom, 175);
    EXPECT_EQ(split[1].top, 225);
}

TEST(WholeNotes, ABarlineOfThePageKeepsTheNotesEitherSideOfItApart)
{
    // The last note of a bar on the middle line and the first of the next
    // in the space above it, 4 pixels either side of the barline: as one
    // box the probe finds the second note over the barline, in the bar
    // before it.
    for (const bool noEmit : {true, false}) {
        SCOPED_TRACE(noEmit ? "a line piece that keeps its area" : "the system's barline");
        WholePage w;
        const IntRect before = w.Note(400, 241);
        w.page.Fill(434, 200, 437, 283);
        const IntRect after = w.Note(441, 231);
        w.barlines.AddBarline(0, IntRect{434, 200, 438, 283}, noEmit, 1);
        std::vector<WholeNoteHit> hits = w.Run({before, after});
        ASSERT_EQ(hits.size(), 2u);
        std::sort(hits.begin(), hits.end(),
                  [](const WholeNoteHit& a, const WholeNoteHit& b) { return a.box.left < b.box.left; });
        EXPECT_EQ(hits[0].notePos, 132);
        EXPECT_EQ(hits[1].notePos, 133);
        EXPECT_GE(hits[1].box.left, 438);
    }
}
