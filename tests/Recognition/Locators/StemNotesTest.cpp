// Heads on stems: the search along drawn stems on a drawn staff (solid and
// hollow heads, a chord, a barline that carries none), the operations on a
// group's note table that the search and its checks use, and the beam lines
// traced at the stems' ends that give a group its beam count.
#include "Recognition/Locators/BeamLines.h"
#include "Recognition/Locators/LocBeam.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/NoteGroupChecks.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/Locators/StemFlags.h"
#include "Recognition/Locators/StemNotes.h"
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/StaveParams.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace qv::test {
namespace {

// A five-line staff of space 20 (lines at rows 99-101, 119-121, ... 179-181).
struct StaffPage {
    StaffPage() : bits(600, 260)
    {
        for (int j = 0; j < 5; ++j)
            bits.Fill(0, 99 + 20 * j, 600, 102 + 20 * j);
        entry = LevelStaffEntry(0, 600, 99, 20);
    }
    // Draws a stem with heads left of it, centred on the given rows.
    void Stem(int x, int top, int bottom, std::vector<int> headRows, bool hollow = false)
    {
        bits.Fill(x, top, x + 2, bottom);
        for (const int y : headRows)
            DrawHeadOval(bits, x - 25, y - 10, 27, 21, hollow);
    }
    CLocStave& Start()
    {
        bits.Runs();
        locator = std::make_unique<CPageLocator>(bits.runs.get(), nullptr);
        stave = locator->ObtainStave(0);
        SetUpStaveParams(stave->Params(), &entry, &bits.info, 23, 25, 0);
        stave->Params().workBuffers = buffers.table.data();
        return *stave;
    }
    CLocStem& AddStem(int x, int top, int bottom)
    {
        CLocStem stem(locator.get());
        stem.StemRect = stem.Bounds = {x, top, x + 2, bottom};
        stave->InsertStemAt(stave->StemCount(), stem);
        return stave->GetStem(stave->StemCount() - 1);
    }

    TestPage bits;
    StaffEntry entry;
    TestWorkBuffers buffers;
    std::unique_ptr<CPageLocator> locator;
    CLocStave* stave = nullptr;
};

struct Head {
    int notePos;
    bool solid;
    bool left;
};

std::vector<Head> HeadsTopDown(const CLocStem& stem)
{
    std::vector<Head> heads;
    for (int i = 0; i < stem.NoteCount; ++i) {
        const CLocNote& note = *stem.NoteOrder[i];
        heads.push_back({note.NotePos, note.Solid != 0, note.LeftOfStem != 0});
    }
    return heads;
}

bool operator==(const Head& a, const Head& b)
{
    return a.notePos == b.notePos && a.solid == b.solid && a.left == b.left;
}

void PrintTo(const Head& h, std::ostream* os)
{
    *os << h.notePos << (h.solid ? " solid" : " hollow") << (h.left ? " left" : " right");
}

} // namespace

TEST(StemNotes, HeadsOnStemsAreFoundAtTheirPositions)
{
    StaffPage page;
    page.Stem(200, 60, 141, {140});                 // a quarter on the middle line
    page.Stem(300, 70, 151, {150}, true);          // a half in the third space
    page.Stem(400, 50, 161, {160, 120});           // a chord: second and fourth line
    page.Stem(500, 230, 140, {});                  // nothing (an empty stem)
    page.bits.Fill(560, 100, 562, 181);            // a barline
    CLocStave& stave = page.Start();
    CLocStem& quarter = page.AddStem(200, 60, 141);
    CLocStem& half = page.AddStem(300, 70, 151);
    CLocStem& chord = page.AddStem(400, 50, 161);
    CLocStem& barline = page.AddStem(560, 100, 181);

    EXPECT_EQ(quarter.LocateNotes(stave.Params()), 1);
    EXPECT_EQ(HeadsTopDown(quarter), (std::vector<Head>{{132, true, true}}));
    EXPECT_EQ(quarter.Direction, 0u);
    EXPECT_EQ(quarter.NotesLocated, 1);
    EXPECT_NEAR(quarter.Note(0).HeadRect.left, 177, 2);
    EXPECT_EQ(quarter.Note(0).HeadRect.right, 200);

    EXPECT_EQ(half.LocateNotes(stave.Params()), 1);
    EXPECT_EQ(HeadsTopDown(half), (std::vector<Head>{{131, false, true}}));

    EXPECT_EQ(chord.LocateNotes(stave.Params()), 1);
    EXPECT_EQ(HeadsTopDown(chord), (std::vector<Head>{{134, true, true}, {130, true, true}}));
    EXPECT_EQ(chord.Bounds.top, 50);
    EXPECT_GT(chord.Bounds.bottom, 161); // the lower head reaches below the stem's end
    EXPECT_EQ(chord.Bounds.bottom, chord.NotesRect.bottom);

    EXPECT_EQ(barline.LocateNotes(stave.Params()), 0);
    EXPECT_EQ(barline.NoteCount, 0);

    // An empty stem cannot be searched; the text names its edges.
    CLocStem& empty = stave.GetStem(200);
    empty.StemRect = {5, 5, 5, 20};
    try {
        empty.LocateNotes(stave.Params());
        FAIL() << "no exception";
    } catch (const CLocExc_BadRect& e) {
        EXPECT_EQ(std::string(e.GetText()), "CLocExc_BadRect(5,5,5,20)");
    }
}

TEST(StemNotes, HeadsOnTheWrongEndOfTheStemAreDropped)
{
    // A head at the top of a stem that reaches far below it, with no head
    // right of the stem: a stem-up note would hang at the bottom.
    StaffPage page;
    page.Stem(200, 115, 230, {120});
    CLocStave& stave = page.Start();
    CLocStem& stem = page.AddStem(200, 115, 230);
    EXPECT_EQ(stem.LocateNotes(stave.Params()), 0);
    EXPECT_EQ(stem.NoteCount, 0);
}

TEST(StemNotes, OnAPageOfThinStemsAHeadOffTheStemIsLookedForOnceMore)
{
    // The head ends 3 pixels short of a stem of 1 pixel: the first measure
    // at the stem misses it.
    StaffPage page;
    page.bits.Fill(200, 60, 201, 141);
    DrawHeadOval(page.bits, 172, 130, 27, 21, false);
    page.bits.Fill(196, 130, 200, 151, false);
    CLocStave& stave = page.Start();
    CLocStem& stem = page.AddStem(200, 60, 141);
    EXPECT_EQ(stem.LocateNotes(stave.Params()), 0);

    // Stems narrower than 3 pixels: the page is one of thin stems.
    page.locator->MarkThinStemPage();
    ASSERT_TRUE(page.locator->ThinStemPage());
    stem.TryCount = 0;
    EXPECT_EQ(stem.LocateNotes(stave.Params()), 1);
    EXPECT_EQ(HeadsTopDown(stem), (std::vector<Head>{{132, true, true}}));
    EXPECT_EQ(stem.Note(0).HeadRect.right, 197); // 3 pixels left of the stem
    EXPECT_EQ(stem.Note(0).FirstAttempt, 0);
}

TEST(StemNotes, NoteTableOperations)
{
    StaffPage page;
    page.Start();
    CLocStem& stem = page.AddStem(200, 60, 200);
    auto add = [&](int pos, bool left, bool solid, double fit = 1.0) {
        CLocNote& note = stem.Note(stem.NoteCount++);
        note.Take(pos, {left ? 180 : 202, 100, left ? 200 : 222, 110});
        note.LeftOfStem = left;
        note.Solid = solid;
        note.FitScore = fit;
    };
    // At one position the head right of the stem comes first.
    add(130, true, true);
    add(135, true, true);
    add(130, false, true);
    SortNotes(stem);
    EXPECT_EQ(HeadsTopDown(stem), (std::vector<Head>{{135, true, true}, {130, true, false}, {130, true, true}}));
    EXPECT_EQ(stem.LeftCount, 2);
    EXPECT_EQ(stem.RightCount, 1);

    RemoveNote(stem, 0, true);
    EXPECT_EQ(stem.NoteCount, 2);
    EXPECT_EQ(stem.LeftCount, 1);
    EXPECT_EQ(stem.Note(0).NotePos, 135);
    EXPECT_EQ(stem.Note(2).Taken, 0); // the freed entry is reset
    try {
        RemoveNote(stem, 2, false);
        FAIL() << "no exception";
    } catch (const CLocExc_BadNumNote& e) {
        EXPECT_EQ(e.GetNumber(), 2);
    }

    // Hollow, solid, hollow a step apart on one side: the solid one is the
    // overlap of the two hollow heads, and every solid head goes.
    stem.Reset();
    stem.StemRect = {200, 60, 202, 200};
    add(140, true, true);
    add(131, true, false);
    add(130, true, true);
    add(129, true, false);
    add(120, true, false);
    ResolveNoteConflicts(stem, page.stave->Params());
    SortNotes(stem);
    // The hollow heads two positions apart both stay.
    EXPECT_EQ(HeadsTopDown(stem), (std::vector<Head>{{131, false, true}, {129, false, true}, {120, false, true}}));

    // Two heads at one position near the stem's top: the one left of it goes,
    // also when both are hollow.
    stem.Reset();
    stem.StemRect = {200, 95, 202, 200};
    add(136, true, false);
    add(136, false, false);
    stem.Note(0).HeadRect = {180, 95, 200, 105};
    stem.Note(1).HeadRect = {202, 95, 222, 105};
    ResolveNoteConflicts(stem, page.stave->Params());
    ASSERT_EQ(stem.NoteCount, 1);
    EXPECT_EQ(stem.Note(0).LeftOfStem, 0);

    // The better fit wins a neighbouring position on one side.
    stem.Reset();
    stem.StemRect = {200, 60, 202, 200};
    add(131, true, true, 0.9);
    add(130, true, true, 0.95);
    ResolveNoteConflicts(stem, page.stave->Params());
    ASSERT_EQ(stem.NoteCount, 1);
    EXPECT_EQ(stem.Note(0).NotePos, 130);
}

} // namespace qv::test

namespace qv::test {
namespace {

struct BeamCounts {
    int topLeft, topRight, bottomLeft, bottomRight;
    bool operator==(const BeamCounts&) const = default;
};

BeamCounts CountsOf(const CLocStem& stem)
{
    return {stem.Ends[0].leftCount, stem.Ends[0].rightCount, stem.Ends[1].leftCount, stem.Ends[1].rightCount};
}

void PrintTo(const BeamCounts& c, std::ostream* os)
{
    *os << "top " << c.topLeft << "/" << c.topRight << ", bottom " << c.bottomLeft << "/" << c.bottomRight;
}

} // namespace

TEST(StemBeams, BeamLinesAtStemEndsGiveEachStemItsCount)
{
    // Beams of 10 rows, 5 rows apart, across stems 90 columns apart, up
    // (heads at the bottom) or down (heads at the top, right of the stem),
    // level or sloping by drift rows over the pair (33 rows is 20 degrees).
    struct Case {
        const char* name;
        bool down;
        int beams;       // stacked lines across the pair
        int stubAbove;   // rows of stem above a 3-row gap over the beam (0 none)
        int drift;       // rows the beam falls from the left stem to the right one
        int outerExtra = 0; // rows the outer line is thicker than the others
        int gap = 5;        // white rows between two lines
        int rows = 10;      // rows of a line
        int estimate = 0;   // the staff's beam thickness when the beams are attached (0 as traced)
    };
    const Case cases[] = {
        {"two beamed eighths", false, 1, 0, 0},
        {"a pair of sixteenths", false, 2, 0, 0},
        {"thirty-seconds", false, 3, 0, 0},
        {"sixty-fourths", false, 4, 0, 0},
        {"eighths down", true, 1, 0, 0},
        {"sixteenths down", true, 2, 0, 0},
        {"thirty-seconds down", true, 3, 0, 0},
        {"sixty-fourths down", true, 4, 0, 0},
        {"a stub cut off by a gap over the beam", false, 1, 10, 0},
        {"eighths rising at 20 degrees", false, 1, 0, -33},
        {"sixteenths falling at 20 degrees", false, 2, 0, 33},
        {"sixty-fourths falling at 20 degrees", false, 4, 0, 33},
        {"thirty-seconds down rising at 20 degrees", true, 3, 0, -33},
        {"sixteenths down falling at 10 degrees", true, 2, 0, 16},
        // Engravers often draw a line a row or two thicker than the
        // stack's estimate: its last rows are no further line.
        {"sixteenths under an outer line two rows thicker", false, 2, 0, 0, 2},
        {"thirty-seconds down under an outer line two rows thicker", true, 3, 0, 0, 2},
        // Lines thicker than the staff's estimate, with a wide gap: the next
        // line starts past a window one estimated thickness deep.
        {"sixteenths thicker than estimated", false, 2, 0, 0, 0, 9, 10, 8},
        {"thirty-seconds down thicker than estimated", true, 3, 0, 0, 0, 9, 10, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StaffPage page;
        const int xs[2] = {200, 290};
        // Heads in the third space (stem up) or on the fourth line (down);
        // stems up reach higher the more beams they carry.
        const int headRow = c.down ? 120 : 150;
        const int beamEdge = c.down ? 166 + 15 * c.beams - (c.drift < 0 ? c.drift : 0)
                                    : 79 - 15 * c.beams - (c.drift < 0 ? c.drift : 0); // the outer edge at the left stem
        const int edges[2] = {beamEdge, beamEdge + c.drift};
        for (int n = 0; n < 2; ++n) {
            const int x = xs[n];
            if (c.down) {
                page.bits.Fill(x, 120, x + 2, edges[n]);
                DrawHeadOval(page.bits, x + 1, headRow - 10, 27, 21);
            } else {
                page.Stem(x, edges[n], 151, {headRow});
            }
            if (c.stubAbove)
                page.bits.Fill(x, edges[n] - 3 - c.stubAbove, x + 2, edges[n] - 3);
        }
        for (int k = 0; k < c.beams; ++k)
            for (int x = xs[0]; x < xs[1] + 2; ++x) {
                const int edge = beamEdge + c.drift * (x - xs[0]) / (xs[1] - xs[0]);
                const int extra = k == 0 ? c.outerExtra : 0;
                const int step = (c.rows + c.gap) * k;
                const int top = c.down ? edge - c.rows - step - c.outerExtra : edge + step + c.outerExtra - extra;
                page.bits.Fill(x, top, x + 1, top + c.rows + extra);
            }
        // A quarter beside them: no beam leaves it.
        page.Stem(420, 70, 151, {150});
        CLocStave& stave = page.Start();
        const int stubs = c.stubAbove ? 3 + c.stubAbove : 0;
        CLocStem& quarter = page.AddStem(420, 70, 151);
        CLocStem& right = page.AddStem(xs[1], c.down ? 120 : edges[1] - stubs, c.down ? edges[1] : 151);
        CLocStem& left = page.AddStem(xs[0], c.down ? 120 : edges[0] - stubs, c.down ? edges[0] : 151);

        stave.DetectStemBeams();
        if (c.estimate)
            SetBeamThickness(stave.Params(), c.estimate);
        page.locator->Beams().Finalize();
        ASSERT_EQ(page.locator->Beams().BeamCount(), 1);
        stave.AnalyseStemNotes();

        const BeamCounts leftCounts = c.down ? BeamCounts{0, 0, 0, c.beams} : BeamCounts{0, c.beams, 0, 0};
        const BeamCounts rightCounts = c.down ? BeamCounts{0, 0, c.beams, 0} : BeamCounts{c.beams, 0, 0, 0};
        EXPECT_EQ(CountsOf(left), leftCounts);
        EXPECT_EQ(CountsOf(right), rightCounts);
        EXPECT_EQ(CountsOf(quarter), (BeamCounts{0, 0, 0, 0}));
        // The stub is cut off: the stem starts at the beam.
        EXPECT_EQ(left.StemRect.top, c.down ? 120 : beamEdge);
        // One head each, at its place: the beam lines are not taken for heads.
        EXPECT_EQ(HeadsTopDown(left), (std::vector<Head>{{c.down ? 134 : 131, true, !c.down}}));
        EXPECT_EQ(HeadsTopDown(right), (std::vector<Head>{{c.down ? 134 : 131, true, !c.down}}));
        EXPECT_EQ(HeadsTopDown(quarter), (std::vector<Head>{{131, true, true}}));
    }
}

TEST(StemBeams, ABeamIsRecordedAtAStemEndOnlyWhenItLeavesTheStem)
{
    StaffPage page;
    page.Start();
    CLocStem& stem = page.AddStem(200, 60, 150);
    // A line 10 rows thick must reach 15 columns past the stem's edge.
    struct Case {
        int beamLeft, beamRight, result;
        BeamCounts counts;
    };
    const Case cases[] = {
        {185, 217, 1, {1, 1, 0, 0}},
        {186, 216, 0, {0, 0, 0, 0}},
        {186, 300, 1, {0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        stem.Ends[0] = EndSummary{};
        stem.StemRect.top = 60;
        EXPECT_EQ(EndSummaryAttach(stem, 55, c.beamLeft, c.beamRight, 10, 0.0, 0), c.result);
        EXPECT_EQ(CountsOf(stem), c.counts);
    }
    // The stem now reaches the beam's top; a second beam at that end is refused.
    EXPECT_EQ(stem.StemRect.top, 55);
    EXPECT_EQ(EndSummaryAttach(stem, 40, 100, 300, 10, 0.0, 0), 0);
    EXPECT_EQ(CountsOf(stem), (BeamCounts{0, 1, 0, 0}));
}

} // namespace qv::test

namespace qv::test {

TEST(StemFlags, TheProfileDropsWideInkAndJumpsAndFillsTheGaps)
{
    struct Case {
        const char* name;
        std::vector<int> in;
        int limit;
        std::vector<int> out;
    };
    const Case cases[] = {
        {"a head's width is bridged", {2, 3, 4, 20, 4, 3}, 10, {2, 3, 4, 4, 4, 3}},
        {"a jump of more than 5 is dropped", {2, 3, 9, 4, 5, 5}, 10, {2, 3, 3, 4, 5, 5}},
        {"a value after a gap goes when the profile falls away", {6, 12, 4, 2, 3}, 10, {6, 5, 4, 2, 3}},
        {"rising from 0 before the first value", {12, 12, 12, 6, 6}, 10, {0, 2, 4, 6, 6}},
        {"a value before a gap goes when it stands above its neighbour", {4, 4, 8, 12, 12, 12}, 10, {4, 4, 2, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> v = c.in;
        CleanFlagProfile(v, c.limit);
        EXPECT_EQ(v, c.out);
    }
}

TEST(StemFlags, TheFlagNetworkIsAskedWhereAFlagLeavesTheStem)
{
    // Stems up from the middle line, one with a flag at its top: a stroke
    // that leaves the stem and swings out to the right.
    StaffPage page;
    page.Stem(200, 40, 141, {140});
    for (int y = 40; y < 100; ++y) {
        const int x = 202 + (y < 70 ? (y - 40) / 2 : (100 - y) / 2);
        page.bits.Fill(x, y, x + 5, y + 1);
    }
    page.Stem(400, 40, 141, {140});
    page.Stem(300, 0, 141, {140});
    for (int y = 0; y < 60; ++y) {
        const int x = 302 + (y < 30 ? y / 2 : (60 - y) / 2);
        page.bits.Fill(x, y, x + 5, y + 1);
    }
    CLocStave& stave = page.Start();
    std::vector<glyphon::SymbolBox> asked;
    page.locator->SetClassifyLog([&](LocNet net, const glyphon::SymbolBox& w, int) {
        if (net == LocNet::Flag)
            asked.push_back(w);
    });
    IntRect box{1, 2, 3, 4};
    EXPECT_EQ(CountStemFlags(*page.locator, {400, 40, 402, 141}, 1, box, stave.Params()), 0);
    EXPECT_TRUE(asked.empty());
    // Without the networks nothing is counted and the box is left alone.
    EXPECT_EQ(CountStemFlags(*page.locator, {200, 40, 202, 141}, 1, box, stave.Params()), 0);
    EXPECT_EQ(box, (IntRect{1, 2, 3, 4}));
    ASSERT_EQ(asked.size(), 1u);
    // A square a staff high around the stem and the flag's rows.
    const int H = stave.Params().staffHeight;
    EXPECT_EQ(asked[0].width, H);
    EXPECT_EQ(asked[0].height, H);
    EXPECT_EQ(asked[0].x, 201 - H / 2);
    EXPECT_GE(asked[0].y + H / 2, 40);
    EXPECT_LT(asked[0].y + H / 2, 100);
    // A flag at the page's top: its square would leave the page.
    asked.clear();
    EXPECT_EQ(CountStemFlags(*page.locator, {300, 0, 302, 141}, 1, box, stave.Params()), 0);
    EXPECT_TRUE(asked.empty());
}

// Rows 1288 to 1395 and columns 1340 to 1409 of a scan-like 300 dpi page by
// Verovio that the program turned level by 0.55 degrees: a chord's stem down
// (x 1368-1369) with two flags at its foot, under a staff whose lines lie at
// rows 1292 to 1360. Where the turn's band edge crosses it the stem stands a
// column to the right (rows 1337 to 1379), the column the flags' strokes are
// looked for in.
const char* const kTurnedTwoFlags[] = {
    "......................................................................",
    "......................................................................",
    "......................................................................",
    "......................................................################",
    "######################################################..#..###.#######",
    "..................................################....................",
    "..................................###############.....................",
    ".................................################.....................",
    "................................##################....................",
    "...............................###################....................",
    "..............................####################....................",
    "..............................####################....................",
    ".............................#####################....................",
    ".............................####################.....................",
    ".............................####################.....................",
    "............................####################......................",
    "............................####################......................",
    "............................###################.......................",
    "............................#################.........................",
    "............................################..........................",
    "............................################..........################",
    "######################################################################",
    "............................###..#################....................",
    "............................##....###############.....................",
    "............................##..#################.....................",
    "............................###.##################....................",
    "............................######################....................",
    "............................######################....................",
    "............................######################....................",
    "............................######################....................",
    "............................#####################.....................",
    "............................#####################.....................",
    "............................####################......................",
    "............................###################.......................",
    "............................###################.......................",
    "............................##################........................",
    "............................################..........................",
    "............................###############...........################",
    "######################################################################",
    "............................##.................#######................",
    "............................##........................................",
    "............................##........................................",
    "............................##........................................",
    "............................##........................................",
    "............................##........................................",
    "............................##........................................",
    "............................##..........###...........................",
    "............................##......##########........................",
    "............................##....##############......................",
    ".............................##...###############.....................",
    ".............................##..#################....................",
    "..###........................######################...................",
    "..###........................######################...................",
    "..###........................######################...................",
    ".............................######################....###############",
    "######################################################################",
    ".............................##########################...............",
    ".............................####################.....................",
    ".............................####################.....................",
    ".............................###################......................",
    ".............................##################.......................",
    ".............................##################.......................",
    ".............................###############..#.......................",
    ".............................#############.....#......................",
    ".............................##..######........#......................",
    ".............................##................#......................",
    ".............................##................#......................",
    ".............................##................#......................",
    ".............................##................#......................",
    ".............................##...............##......................",
    ".............................##...............##......................",
    "............................###..............###.......###############",
    "######################################################################",
    ".............................##.......#...#############...............",
    ".............................##............####.......................",
    ".............................##...........#####.......................",
    ".............................##..........#######......................",
    ".............................##........######.##......................",
    ".............................##.......######..##......................",
    ".............................##....########...##......................",
    ".............................##############...##......................",
    ".............................############.....##......................",
    ".............................############.....##......................",
    ".............................##########......##.......................",
    ".............................#########.......##.......................",
    ".............................########.......###.......................",
    ".............................#######........###.......................",
    ".............................######........###........................",
    ".............................#####........####.......................#",
    ".............................#####.......####........................#",
    ".............................####......######.........................",
    ".............................####....#######..........................",
    "............................#####.#########...........................",
    "............................##############............................",
    "............................#############.............................",
    "............................############..............................",
    "............................###########...............................",
    "............................##########................................",
    "............................#########.................................",
    "............................########..................................",
    "............................#######...................................",
    "............................######....................................",
    "............................#####.....................................",
    ".............................###......................................",
    "............................####......................................",
    "............................###.......................................",
    ".............................#........................................",
    "......................................................................",
};

TEST(StemFlags, AStemSteppedAsideByTheTurnIsNoFlagsStroke)
{
    // The fixture 1300 columns left and 1200 rows up of where it stood; the
    // staff's lines run on across the page.
    TestPage bits(200, 260);
    for (int j = 0; j < 5; ++j)
        bits.Fill(0, 92 + 17 * j, 200, 93 + 17 * j);
    for (int y = 0; y < int(std::size(kTurnedTwoFlags)); ++y)
        for (int x = 0; kTurnedTwoFlags[y][x] != 0; ++x)
            bits.Fill(40 + x, 88 + y, 41 + x, 89 + y, kTurnedTwoFlags[y][x] == '#');
    StaffEntry entry = LevelStaffEntry(0, 200, 91, 17);
    entry.lineThickness = 6; // as the page's table gives it
    bits.Runs();
    CPageLocator locator(bits.runs.get(), nullptr);
    CLocStave* stave = locator.ObtainStave(0);
    SetUpStaveParams(stave->Params(), &entry, &bits.info, 23, 25, 0);
    TestWorkBuffers buffers;
    stave->Params().workBuffers = buffers.table.data();
    std::vector<glyphon::SymbolBox> asked;
    locator.SetClassifyLog([&](LocNet net, const glyphon::SymbolBox& w, int) {
        if (net == LocNet::Flag)
            asked.push_back(w);
    });
    IntRect box;
    CountStemFlags(locator, {68, 100, 70, 195}, 0, box, stave->Params());
    // The flag network is asked about the square around both flags (rows
    // 143 to 194, as on the page read level), not one that the stem's own
    // stepped column, followed as a flag's stroke, moved up by half a space:
    // there it read four flags.
    ASSERT_EQ(asked.size(), 1u);
    const int H = stave->Params().staffHeight;
    EXPECT_NEAR(asked[0].y + H / 2, (143 + 194) / 2, 2);
}

TEST(StemFlags, HymnalFlagsAreCountedByTheHeightOfTheirBlocks)
{
    // Beside stems down (flags at the bottom): a block two spaces high of
    // ink with a hole in it, and a wholly black one.
    StaffPage page;
    page.bits.Fill(200, 60, 202, 250);
    page.bits.Fill(202, 190, 222, 230);
    page.bits.Fill(208, 196, 216, 224, false);
    page.bits.Fill(400, 60, 402, 250);
    page.bits.Fill(402, 190, 422, 230);
    CLocStave& stave = page.Start();
    stave.Params().flaggedHeadWidth.mean = 23;
    IntRect box;
    EXPECT_EQ(CountHymnalFlags(page.locator->Runs(), {200, 60, 202, 250}, 0, box, stave.Params()), 2);
    EXPECT_EQ(box, (IntRect{202, 190, 225, 230}));
    IntRect solid;
    EXPECT_EQ(CountHymnalFlags(page.locator->Runs(), {400, 60, 402, 250}, 0, solid, stave.Params()), 0);
    EXPECT_TRUE(solid.IsEmpty());
}

} // namespace qv::test

namespace qv::test {

TEST(StemBeams, ABeamWithoutStemsHasNoStaffAndSaysSo)
{
    // The beam manager catches it per beam and goes on with the next.
    CLocBeamPage beam;
    try {
        beam.MajorityStaff();
        FAIL() << "no exception";
    } catch (const CLocExc_NoStemsInBeam& e) {
        EXPECT_EQ(std::string(e.GetText()), "CLocExc_NoStemsInBeam");
    }
    EXPECT_TRUE((std::is_base_of_v<CLocExc, CLocExc_NoStemsInBeam>));
    beam.AddStem(2, 5, 0);
    beam.AddStem(2, 4, 0);
    beam.AddStem(3, 9, 1);
    EXPECT_EQ(beam.MajorityStaff().staff, 2);
}

} // namespace qv::test
