// The vertical-stroke scan on a drawn staff: stems are found across thin
// gaps and stave lines (and across the gaps between the beads a scan left
// of them), clefs cut them, and the list keeps its order and its limit.
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/Locators/StrokeScan.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qv::test {
namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 240;

struct Scan {
    Scan() : bits(kWidth, kHeight), profile(kWidth + 8), scratch(kWidth + 8)
    {
        // Five 3-pixel lines, middle rows 100 to 140.
        for (int j = 0; j < 5; ++j)
            bits.Fill(0, 99 + 10 * j, kWidth, 102 + 10 * j);
        entry = LevelStaffEntry(0, kWidth, 99, 10);
    }
    const StrokeList& Run()
    {
        bits.Runs();
        locator = std::make_unique<CPageLocator>(bits.runs.get(), nullptr);
        for (const IntRect& clef : clefs)
            locator->Clefs().AddValueItem(0, clef, 1);
        StaffStretch stretch;
        stretch.left = 0;
        stretch.right = kWidth;
        stretch.bands[0] = {0, 20, kWidth, 100};
        stretch.bands[1] = {0, 80, kWidth, 160};
        stretch.bands[2] = {0, 140, kWidth, 220};
        CLocStrokeScan& scan = locator->FirstStrokeScan();
        scan.SetBeadedStrokes(beaded);
        scan.SetUp(nullptr, &entry, nullptr, profile.data(), scratch.data(), stretch, -1);
        scan.RemoveContained();
        return scan.Strokes();
    }

    TestPage bits;
    StaffEntry entry;
    std::vector<int16_t> profile, scratch;
    std::vector<IntRect> clefs;
    bool beaded = false;
    std::unique_ptr<CPageLocator> locator;
};

std::vector<std::vector<int>> Listed(const StrokeList& list)
{
    std::vector<std::vector<int>> out;
    for (int i = 0; i < list.count; ++i)
        out.push_back({list.strokes[i].left, list.strokes[i].top, list.strokes[i].right, list.strokes[i].bottom});
    return out;
}

} // namespace

TEST(StrokeScan, StemsAreFollowedAcrossThinGapsAndCutByClefs)
{
    Scan scan;
    scan.bits.Fill(200, 60, 202, 135);  // a stem through the staff
    scan.bits.Fill(300, 60, 302, 135);  // the same with a dropout of 3 rows
    scan.bits.Fill(300, 70, 302, 73, false);
    scan.bits.Fill(250, 60, 252, 135);  // a dropout of 5 rows: only the part below
    scan.bits.Fill(250, 70, 252, 75, false);
    scan.bits.Fill(110, 30, 112, 200);  // through a clef: the longer part below it
    scan.bits.Fill(120, 60, 122, 140);  // inside the clef: dropped
    scan.bits.Fill(350, 60, 360, 135);  // too wide for a stem
    scan.clefs.push_back({95, 50, 130, 150});

    EXPECT_EQ(Listed(scan.Run()), (std::vector<std::vector<int>>{
                                      {300, 60, 302, 135},
                                      {250, 75, 252, 135},
                                      {200, 60, 202, 135},
                                      {110, 150, 112, 200},
                                  }));
    EXPECT_EQ(scan.locator->FirstStrokeScan().WidthMax(), 6);
}

TEST(StrokeScan, AStemLeftAsBeadsOnTheLinesIsOneStrokeWhereThePageAsks)
{
    // A scan that left its lines as specks (here none) and a thin stem as a
    // bead three rows tall on each line, 7 rows apart. A whole stem ends 7
    // rows under a speck: bridged, it would reach past its beam or head. A
    // third stem kept its lower two and a half spaces whole and two beads
    // above: that piece is no stem's length, and grows to the whole stem. A
    // fourth kept its lower four and a half spaces and a bead between them
    // and its beam: it grows to the beam, and so does a fifth whose beam
    // slants down to it and ends there. A sixth ends in its own beam, with
    // another group's beam two thirds of a space above: it keeps its end.
    // A seventh, a beamed stem shorter than three spaces above the staff,
    // keeps its end in its beam under a thin tuplet bracket 9 rows above;
    // an eighth, a stem down in beads to its beam whose plain piece runs on
    // from the beam into a word below, keeps its beads.
    for (const bool beaded : {false, true}) {
        SCOPED_TRACE(beaded);
        Scan scan;
        scan.beaded = beaded;
        scan.bits.Fill(0, 90, kWidth, 150, false);
        for (int j = 0; j < 5; ++j)
            scan.bits.Fill(200, 99 + 10 * j, 202, 102 + 10 * j);
        scan.bits.Fill(300, 100, 302, 140);
        scan.bits.Fill(300, 90, 302, 93);
        scan.bits.Fill(100, 99, 102, 102);
        scan.bits.Fill(100, 109, 102, 112);
        scan.bits.Fill(100, 116, 102, 141);
        scan.bits.Fill(330, 76, 352, 82);
        scan.bits.Fill(350, 88, 352, 91);
        scan.bits.Fill(350, 97, 352, 141);
        scan.bits.Fill(250, 97, 252, 141);
        scan.bits.Fill(228, 97, 252, 103);
        scan.bits.Fill(240, 84, 264, 90);
        for (int x = 120; x < 162; ++x) {
            const int top = 70 + (x - 120) * 12 / 100;
            scan.bits.Fill(x, top, x + 1, top + 6);
        }
        scan.bits.Fill(160, 86, 162, 89);
        scan.bits.Fill(160, 95, 162, 141);
        scan.bits.Fill(60, 60, 62, 88);
        scan.bits.Fill(40, 60, 62, 66);
        scan.bits.Fill(30, 50, 70, 51);
        for (int y = 100; y < 140; y += 10)
            scan.bits.Fill(20, y, 22, y + 3);
        scan.bits.Fill(2, 140, 24, 146);
        scan.bits.Fill(20, 146, 22, 160);
        const std::vector<std::vector<int>> expected =
            beaded ? std::vector<std::vector<int>>{{350, 76, 352, 141}, {300, 100, 302, 140}, {250, 97, 252, 141},
                                                   {200, 99, 202, 142}, {160, 74, 162, 141}, {100, 99, 102, 141},
                                                   {60, 60, 62, 88}, {20, 100, 22, 160}}
                   : std::vector<std::vector<int>>{{350, 97, 352, 141}, {300, 100, 302, 140}, {250, 97, 252, 141},
                                                   {160, 95, 162, 141}, {100, 116, 102, 141}, {60, 60, 62, 88},
                                                   {20, 140, 22, 160}};
        EXPECT_EQ(Listed(scan.Run()), expected);
    }
}

TEST(StrokeScan, AnUprightJustLeftOfABeadedStemKeepsItsOwnRows)
{
    // A whole stem down from its head, whose beads on the lines (here the
    // only ink of the lines) reach a column left of it as the head does, and
    // a natural's right upright beside the head, four columns left of the
    // stem. Read with the columns beside it, the upright crossed the head
    // into the beads and ran down the stem's rows, a stroke as long that
    // took the head from the stem.
    for (const bool beaded : {false, true}) {
        SCOPED_TRACE(beaded);
        Scan scan;
        scan.beaded = beaded;
        scan.bits.Fill(0, 90, kWidth, 150, false);
        scan.bits.Fill(281, 86, 283, 141);
        for (int j = 0; j < 5; ++j)
            scan.bits.Fill(279, 99 + 10 * j, 284, 102 + 10 * j);
        scan.bits.Fill(279, 86, 297, 95);
        scan.bits.Fill(275, 80, 277, 104);
        const StrokeList& strokes = scan.Run();
        ASSERT_GE(strokes.count, 1);
        for (int i = 0; i < strokes.count; ++i)
            if (strokes.strokes[i].left < 279)
                EXPECT_LE(strokes.strokes[i].bottom, 106) << "a stroke at " << strokes.strokes[i].left;
    }
}

TEST(StrokeScan, AStemAColumnAsideFromItsBeamDownIsOneStroke)
{
    // A thin stem down from its head through the staff to two beams under
    // it, on a scan turned level by shifting bands of rows: a band's edge
    // at the beam's top moved the stem's rows from there down by a column.
    // The column followed ends at the beam and the rest is a stroke of its
    // own; apart, the stem ended at the beam's top edge, no beam was traced
    // from it and its eighth stood as a quarter.
    Scan scan;
    scan.bits.Fill(200, 95, 201, 150);
    scan.bits.Fill(201, 150, 202, 168);
    scan.bits.Fill(201, 151, 240, 156);
    scan.bits.Fill(201, 159, 240, 165);
    EXPECT_EQ(Listed(scan.Run()), (std::vector<std::vector<int>>{{200, 95, 201, 168}}));
}

TEST(StrokeScan, LinePiecesEndingInOneColumnAboveAHeadAreNoBeadedStem)
{
    // A scan left the lines (a pixel thick, a space of 12 apart) in pieces.
    // A head whose stem goes down from its left side has the pieces of the
    // three lines above it end in its right columns, nothing between them:
    // bridged, they read as a stem up from the head, and the head became
    // two notes. Another head's stem up from its right side lost its ink
    // between the lines for five rows at a time, and keeps its beads.
    Scan scan;
    scan.beaded = true;
    scan.entry = LevelStaffEntry(0, kWidth, 99, 12);
    scan.bits.Fill(0, 90, kWidth, 160, false);
    for (int j = 0; j < 5; ++j)
        scan.bits.Fill(0, 100 + 12 * j, kWidth, 101 + 12 * j);
    for (const int x : {100, 300}) {
        scan.bits.Fill(x - 12, 139, x + 2, 147);  // a head in the lowest space, its right side higher
        scan.bits.Fill(x - 3, 137, x + 2, 139);
    }
    scan.bits.Fill(288, 139, 290, 200);  // the stem down from its left side
    for (int j = 0; j < 3; ++j) {
        scan.bits.Fill(290, 100 + 12 * j, 297, 101 + 12 * j, false);
        scan.bits.Fill(302, 100 + 12 * j, 310, 101 + 12 * j, false);
    }
    scan.bits.Fill(100, 95, 102, 139);  // the stem up in beads
    for (int j = 0; j < 3; ++j)
        scan.bits.Fill(100, 103 + 12 * j, 102, 108 + 12 * j, false);

    const StrokeList& strokes = scan.Run();
    bool beadedStem = false;
    for (int i = 0; i < strokes.count; ++i) {
        const ShortRect& r = strokes.strokes[i];
        EXPECT_FALSE(r.left >= 294 && r.left <= 302 && r.top < 130) << "a stroke at " << r.left << ", rows " << r.top
                                                                     << " to " << r.bottom;
        beadedStem |= r.left >= 99 && r.left <= 101 && r.top <= 96 && r.bottom >= 139;
    }
    EXPECT_TRUE(beadedStem);
}

TEST(StrokeScan, ABeamedStemADropoutPartedOnNeighbouringColumnsIsOneStroke)
{
    // On a page whose lines a scan left as specks (here none), a stem down
    // from a beam lost eight rows of ink above its head, and slanting, its
    // piece from the beam is a column right of its piece to the head: each
    // column alone has a gap taller than a space, so the beam's piece and
    // the head's stayed two strokes and the head lost its beam. Two pieces
    // a dropout parted with no beam at either end stay apart.
    for (const bool beaded : {false, true}) {
        SCOPED_TRACE(beaded);
        Scan scan;
        scan.beaded = beaded;
        scan.bits.Fill(0, 90, kWidth, 150, false);
        scan.bits.Fill(200, 60, 260, 66);   // the beam
        scan.bits.Fill(201, 60, 202, 100);  // its stem's piece from it
        scan.bits.Fill(200, 108, 201, 145); // and the piece to the head
        scan.bits.Fill(190, 136, 200, 145);
        scan.bits.Fill(300, 60, 301, 95);   // unbeamed pieces
        scan.bits.Fill(300, 103, 301, 140);
        const std::vector<std::vector<int>> expected =
            beaded ? std::vector<std::vector<int>>{{300, 103, 301, 140}, {300, 60, 301, 95}, {200, 60, 202, 145}}
                   : std::vector<std::vector<int>>{{300, 103, 301, 140}, {300, 60, 301, 95}, {200, 108, 201, 145},
                                                   {200, 60, 202, 100}};
        EXPECT_EQ(Listed(scan.Run()), expected);
    }
}

TEST(StrokeScan, ABeadedStemFromItsBeamGrowsToItsHead)
{
    // On a page whose lines a scan left as specks (here none), a stem down
    // from its head to a beam kept its lower part whole and only a bead
    // between that and the head: the whole part, as tall as a stem, was
    // kept as it was and the head, three spaces above its beam, stood with
    // no stem (lost, and every note after it in the group a step early).
    // The same piece under a speck instead of a head keeps its length.
    for (const bool beaded : {false, true}) {
        SCOPED_TRACE(beaded);
        Scan scan;
        scan.beaded = beaded;
        scan.bits.Fill(0, 90, kWidth, 150, false);
        for (const int x : {200, 300}) {
            scan.bits.Fill(x, 130, x + 60, 136);  // the beam
            scan.bits.Fill(x, 84, x + 2, 136);    // the stem's whole part
            scan.bits.Fill(x, 74, x + 2, 77);     // a bead
        }
        scan.bits.Fill(200, 60, 212, 69);  // the head
        scan.bits.Fill(300, 64, 302, 69);  // a speck
        const std::vector<std::vector<int>> expected =
            beaded ? std::vector<std::vector<int>>{{300, 84, 302, 136}, {200, 60, 202, 136}}
                   : std::vector<std::vector<int>>{{300, 84, 302, 136}, {200, 84, 202, 136}};
        EXPECT_EQ(Listed(scan.Run()), expected);
    }
}

TEST(StrokeScan, BandsWithoutInkGiveNoStroke)
{
    Scan scan;
    EXPECT_EQ(scan.Run().count, 0);
}

TEST(StrokeScan, TheListKeepsItsOrderAndAThousandStrokes)
{
    TestPage bits(10, 10);
    bits.Runs();
    CLocStrokeScan scan(bits.runs.get(), nullptr);
    for (int i = 0; i < kMaxStrokes; ++i)
        EXPECT_EQ(scan.Add({int16_t(2 * i), 0, int16_t(2 * i + 1), 50}), 1);
    EXPECT_EQ(scan.Add({3000, 0, 3001, 50}), 0);
    EXPECT_EQ(scan.Strokes().count, kMaxStrokes);
    EXPECT_EQ(scan.Strokes().strokes[0].left, 2 * (kMaxStrokes - 1));

    CLocStrokeScan small(bits.runs.get(), nullptr);
    small.Add({10, 0, 12, 50});
    small.Add({10, 60, 12, 100});  // same column, below: after it (smaller top last)
    small.Add({10, 2, 12, 49});    // nearly the same as the first: merged
    small.Add({11, 10, 12, 20});   // inside the first, as wide: merged
    small.RemoveContained();
    EXPECT_EQ(Listed(small.Strokes()), (std::vector<std::vector<int>>{{10, 60, 12, 100}, {10, 0, 12, 50}}));
}

// A grand staff with a beam between its staves: the strokes of the beam's
// stems go to the staff their heads sit on, the one below the beam (a chord
// on ledger lines under the lower staff) included; before, a stroke through
// every line of the lower staff went to the upper staff, nearer its top end,
// and the chord came out in the upper staff two octaves and more too low.
TEST(StrokeScan, AStemThroughEveryLineOfAStaffIsThatStaffs)
{
    TestPage bits(kWidth, 320);
    for (int j = 0; j < 5; ++j) {
        bits.Fill(0, 39 + 10 * j, kWidth, 42 + 10 * j);    // upper staff, middle rows 40 to 80
        bits.Fill(0, 179 + 10 * j, kWidth, 182 + 10 * j);  // lower staff, 180 to 220
    }
    bits.Fill(100, 60, 102, 110);   // a down-stem of the upper staff to the beam
    bits.Fill(200, 95, 202, 200);   // from the beam to a head in the lower staff
    bits.Fill(300, 95, 302, 270);   // from the beam through the lower staff to a chord below it
    bits.Runs();
    const StaffEntry upper = LevelStaffEntry(0, kWidth, 39, 10);
    const StaffEntry lower = LevelStaffEntry(0, kWidth, 179, 10);
    const auto columns = [&](const StaffEntry* pAbove, const StaffEntry& own, const StaffEntry* pBelow) {
        CPageLocator locator(bits.runs.get(), nullptr);
        std::vector<int16_t> profile(kWidth + 8), scratch(kWidth + 8);
        const int top = own.breakpoints[0].lineY[0];
        StaffStretch stretch;
        stretch.left = 0;
        stretch.right = kWidth;
        stretch.bands[0] = {0, int16_t(top - 40), kWidth, int16_t(top + 20)};
        stretch.bands[1] = {0, int16_t(top), kWidth, int16_t(top + 40)};
        stretch.bands[2] = {0, int16_t(top + 20), kWidth, int16_t(top + 80)};
        CLocStrokeScan& scan = locator.FirstStrokeScan();
        scan.SetUp(pAbove, &own, pBelow, profile.data(), scratch.data(), stretch, -1);
        scan.RemoveContained();
        std::vector<int> out;
        for (int i = 0; i < scan.Strokes().count; ++i)
            out.push_back(scan.Strokes().strokes[i].left);
        return out;
    };
    EXPECT_EQ(columns(nullptr, upper, &lower), (std::vector<int>{100}));
    EXPECT_EQ(columns(&upper, lower, nullptr), (std::vector<int>{300, 200}));
}

} // namespace qv::test
