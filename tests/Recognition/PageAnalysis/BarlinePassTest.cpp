#include "Recognition/PageAnalysis/BarlinePass.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Recognition/PageAnalysis/RecognitionMessages.h"
#include "Recognition/PageAnalysis/StaffSystems.h"

#include "TestPage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace qv;
using qv::test::TestPage;

namespace {

// One five-line staff: lines 3 pixels thick, 20 apart, top line at y = 100,
// from x = 100 to 1100 (line y is the line's first row).
constexpr int kLeft = 100, kRight = 1100, kTop = 100, kSpace = 20;

struct StaffPage {
    explicit StaffPage(int dpi = 300, int height = 300) : page(1200, height, dpi), dpi(dpi)
    {
        for (int j = 0; j < 5; ++j)
            page.Fill(kLeft, kTop + j * kSpace, kRight, kTop + j * kSpace + 3);
        table = std::make_unique<StaffTable>();
        table->staffCount = 1;
        table->entries[0] = qv::test::LevelStaffEntry(kLeft, kRight, kTop, kSpace);
        onStaff = std::make_unique<BarlineTable>();
        gaps = std::make_unique<BarlineTable>();
    }
    // A second staff below the first, top line at y = top.
    void AddStaff(int top)
    {
        for (int j = 0; j < 5; ++j)
            page.Fill(kLeft, top + j * kSpace, kRight, top + j * kSpace + 3);
        StaffEntry& e = table->entries[table->staffCount++];
        e = table->entries[0];
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < 5; ++j)
                e.breakpoints[k].lineY[j] = top + j * kSpace + 1;
    }
    // A barline over the staff's full height.
    void Bar(int x, int width) { page.Fill(x, kTop, x + width, kTop + 4 * kSpace + 3); }
    // The two repeat dots left (side -1) or right (+1) of x.
    void Dots(int x, int side)
    {
        const int dx = side > 0 ? x + 6 : x - 14;
        page.Fill(dx, kTop + kSpace + 6, dx + 8, kTop + kSpace + 14);
        page.Fill(dx, kTop + 2 * kSpace + 6, dx + 8, kTop + 2 * kSpace + 14);
    }
    const StaveBarlineList& Run()
    {
        page.pageUnit = int16_t(std::max(dpi / 64, 1));
        const CRunImage& runs = page.Runs();
        CBarlinePass pass(runs, *table, *onStaff, *gaps, dpi);
        result = pass.GetBarlines();
        return onStaff->lists[0];
    }
    std::vector<int> Kinds()
    {
        const StaveBarlineList& list = Run();
        std::vector<int> kinds;
        for (int i = 1; i < list.Count(); ++i)
            kinds.push_back(list.cells[i].kind);
        return kinds;
    }
    std::vector<int> Lefts(int staff = 0) const
    {
        std::vector<int> lefts;
        for (int i = 1; i < onStaff->lists[staff].Count(); ++i)
            lefts.push_back(onStaff->lists[staff].cells[i].left);
        return lefts;
    }
    // The page's systems, then the whole barline pass.
    bool RunWithSystems()
    {
        const CRunImage& runs = page.Runs();
        CBarlinePass pass(runs, *table, *onStaff, *gaps, dpi);
        return GetSystems(runs, *table, 4) && pass.GetBarlines() == 1;
    }

    TestPage page;
    int dpi;
    std::unique_ptr<StaffTable> table;
    std::unique_ptr<BarlineTable> onStaff, gaps;
    int result = -1;
};

// A second staff with its top line at lowerTop, joined to the first by the
// opening line and barlines at 300, 500 and 700; the lower staff's bottom.
int AddStaffJoinedByThreeBarlines(StaffPage& s, int lowerTop)
{
    s.AddStaff(lowerTop);
    const int bottom = lowerTop + 4 * kSpace + 3;
    s.page.Fill(kLeft, kTop, kLeft + 3, bottom);
    for (int x : {300, 500, 700})
        s.page.Fill(x, kTop, x + 3, bottom);
    return bottom;
}

struct BarlineCase {
    std::string name;
    int dpi;
    std::function<void(StaffPage&)> draw;
    std::vector<int> kinds;
};

} // namespace

TEST(BarlinePass, CandidatesOfOneStaff)
{
    const int stemLeft = 550;
    const std::vector<BarlineCase> cases = {
        {"nothing but the staff", 300, [](StaffPage&) {}, {}},
        {"thin barline", 300, [](StaffPage& s) { s.Bar(400, 3); }, {kBarThin}},
        // After the pass a staff's barlines are thin or thick only: its
        // widths form one class (all thin) or split into two.
        {"a thick barline alone is one width: thin", 300, [](StaffPage& s) { s.Bar(700, 12); }, {kBarThin}},
        {"thin and thick barlines", 300, [](StaffPage& s) { s.Bar(400, 3); s.Bar(700, 12); },
         {kBarThin, kBarThick}},
        {"stem running far above the staff", 300,
         [&](StaffPage& s) { s.page.Fill(stemLeft, 40, stemLeft + 3, kTop + 70); }, {}},
        {"stem with a notehead beside its lower half", 300,
         [&](StaffPage& s) {
             s.page.Fill(stemLeft, kTop, stemLeft + 3, kTop + 83);
             s.page.Fill(stemLeft - 22, kTop + 62, stemLeft, kTop + 78);
         },
         {}},
        // A stem three and a half spaces long, as engravers print it, from a
        // hollow head on the top line stops half a space short of the bottom
        // one: as long as the staff is high with its head, still no barline.
        {"half note on the top line, stem down", 300,
         [&](StaffPage& s) {
             qv::test::DrawHeadOval(s.page, stemLeft, kTop - 7, 24, 17, true);
             s.page.Fill(stemLeft, kTop + 1, stemLeft + 3, kTop + 71);
         },
         {}},
        {"line in the clef zone", 300, [](StaffPage& s) { s.Bar(kLeft + 25, 3); }, {}},
        {"line at the staff start", 300, [](StaffPage& s) { s.Bar(kLeft, 3); }, {kBarThin}},
        {"short line at the staff start", 300,
         [](StaffPage& s) { s.page.Fill(kLeft, kTop + 20, kLeft + 3, kTop + 63); }, {kBarThin}},
        // On a page turned level a barline steps a column where the turn's
        // row moves step, and two steps can fall within the staff's height.
        {"barline stepping a column twice", 300,
         [](StaffPage& s) {
             s.page.Fill(402, kTop, 404, kTop + 22);
             s.page.Fill(401, kTop + 22, 403, kTop + 34);
             s.page.Fill(400, kTop + 34, 402, kTop + 83);
         },
         {kBarThin}},
        // A letter of a word printed just under the staff stands beside
        // the line's columns, less than a space below it.
        {"thin barline over a word under the staff", 300,
         [](StaffPage& s) {
             s.Bar(400, 3);
             s.page.Fill(403, kTop + 90, 409, kTop + 115);
         },
         {kBarThin}},
        // A line of keys or of close stems: more strokes stand before the
        // bar's end than a list of a hundred holds.
        {"barline after a hundred and twenty short strokes", 300,
         [](StaffPage& s) {
             for (int k = 0; k < 120; ++k)
                 s.page.Fill(160 + 4 * k, kTop + 10, 162 + 4 * k, kTop + 55);
             s.Bar(900, 3);
         },
         {kBarThin}},
        {"thin barline at low resolution", 150, [](StaffPage& s) { s.Bar(400, 3); }, {kBarThin}},
        {"stem at low resolution", 150, [&](StaffPage& s) { s.page.Fill(stemLeft, 30, stemLeft + 3, kTop + 70); },
         {}},
    };
    for (const BarlineCase& c : cases) {
        SCOPED_TRACE(c.name);
        StaffPage s(c.dpi);
        c.draw(s);
        EXPECT_EQ(s.Kinds(), c.kinds);
        EXPECT_EQ(s.result, 1);
    }
}

TEST(BarlinePass, AStemAcrossASmallStaffWithItsHeadAtTheFootIsNoBarline)
{
    // 200 dpi, staff space 9, lines a pixel thick: the last stem of a
    // beamed group, from the beam on the top line down to its head in the
    // bottom space, is as long as the staff is high, and its head beside its
    // foot spreads its ink to one side only. The barline beside it spreads
    // to neither.
    const int top = 100, space = 9;
    TestPage page(1200, 300, 200);
    page.pageUnit = 3;
    for (int j = 0; j < 5; ++j)
        page.Fill(100, top + j * space, 1100, top + j * space + 1);
    page.Fill(400, top - 2, 402, top + 4 * space + 3);
    page.Fill(580, top - 2, 622, top + 3);
    page.Fill(620, top - 2, 622, top + 4 * space + 3);
    qv::test::DrawHeadOval(page, 609, top + 3 * space + 1, 13, 10);
    StaffTable table;
    table.staffCount = 1;
    table.entries[0] = qv::test::LevelStaffEntry(100, 1100, top, space);
    for (StaveBreakpoint& b : table.entries[0].breakpoints)
        for (int j = 0; j < 5; ++j)
            b.lineY[j] = int16_t(top + j * space);
    auto onStaff = std::make_unique<BarlineTable>();
    auto gaps = std::make_unique<BarlineTable>();
    CBarlinePass pass(page.Runs(), table, *onStaff, *gaps, 200);
    ASSERT_EQ(pass.GetBarlines(), 1);
    std::vector<int> lefts;
    for (int i = 1; i < onStaff->lists[0].Count(); ++i)
        lefts.push_back(onStaff->lists[0].cells[i].left);
    EXPECT_EQ(lefts, std::vector<int>{400});
}

TEST(BarlinePass, ColumnWeightIsTheBlackOfTheStaveLines)
{
    StaffPage s;
    s.Bar(400, 3);
    s.Run();
    // Five lines of three pixels; the histogram peak may round up by one.
    EXPECT_NEAR(s.table->entries[0].lineThickness, 15, 1);
}

TEST(BarlinePass, RepeatDotsBesideDoubleBarlines)
{
    struct RepeatCase {
        std::string name;
        bool dotsLeft;
        bool outerDot;
        std::vector<int> kinds;
    };
    const std::vector<RepeatCase> cases = {
        {"end repeat", true, false, {kBarThin | kBarRepeatDots, kBarThick}},
        {"final double barline without dots", false, false, {kBarThin, kBarThick}},
        {"a note in the top space is not a dot", true, true, {kBarThin, kBarThick}},
    };
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(c.name);
        StaffPage s;
        s.Bar(1060, 3);
        s.Bar(1075, 12);
        if (c.dotsLeft)
            s.Dots(1060, -1);
        if (c.outerDot)
            s.page.Fill(1046, kTop + 6, 1054, kTop + 14);
        EXPECT_EQ(s.Kinds(), c.kinds);
    }
}

TEST(BarlinePass, AFlatAfterADoubleBarlineIsNoRepeatDots)
{
    // A key signature's flat right after a double barline: its stem runs
    // through the upper middle space, its body fills the lower one. The stem
    // is the last column of what looks like a dot; a line filling the space
    // there is no dot.
    StaffPage s;
    s.Bar(500, 3);
    s.Bar(510, 3);
    s.page.Fill(522, kTop + 5, 523, kTop + 50);
    s.page.Fill(523, kTop + 44, 530, kTop + 56);
    EXPECT_EQ(s.Kinds(), (std::vector<int>{kBarThin, kBarThin}));
}

TEST(BarlinePass, StartRepeatMarksTheThinLine)
{
    StaffPage s;
    s.Bar(500, 12);
    s.Bar(516, 3);
    s.Dots(519, +1);
    EXPECT_EQ(s.Kinds(), (std::vector<int>{kBarThick, kBarThin | kBarRepeatDots}));
}

TEST(BarlinePass, AFullListDropsFurtherCellsWithAWarning)
{
    StaveBarlineList list{};
    list.cells[0].left = kBarlineCells - 1;
    ASSERT_NE(CBarlinePass::NextFreeCell(list, 0), nullptr);
    list.cells[0].left = kBarlineCells;
    list.cells[kBarlineCells - 1].kind = kBarThin;
    EXPECT_EQ(CBarlinePass::NextFreeCell(list, 0), nullptr);
    EXPECT_EQ(list.Count(), kBarlineCells);
    EXPECT_EQ(list.cells[kBarlineCells - 1].kind, kBarThin);
}

TEST(BarlinePass, ManyBarlinesNeverOverflowTheList)
{
    // A staff crowded with thin lines 6 pixels apart: far more segments than
    // one scan records; the list stays within its cells.
    StaffPage s;
    for (int x = 200; x < 1090; x += 6)
        s.Bar(x, 2);
    s.Run();
    EXPECT_LE(s.onStaff->lists[0].Count(), kBarlineCells);
    EXPECT_EQ(s.result, 1);
}

TEST(BarlinePass, SegmentsStopAtTheirLimit)
{
    std::vector<int16_t> profile(4000, 0);
    for (int i = 0; i < 4000; i += 3)
        profile[std::size_t(i)] = 10;
    const std::vector<BarSegment> segments = FindBarSegments(profile.data(), 4000, 50, 5);
    ASSERT_EQ(int(segments.size()), kMaxBarSegments);
    EXPECT_EQ(segments[1].x, 53);
    EXPECT_EQ(segments[1].width, 1);
}

namespace {

std::vector<std::string> g_messages;

int CaptureMessage(const char* text, const char* caption, UINT type)
{
    g_messages.push_back(std::string(caption) + "|" + text + "|" + std::to_string(type));
    return 1;
}

HGLOBAL NoMemory(UINT, std::size_t)
{
    return nullptr;
}

} // namespace

TEST(BarlinePass, NoMemoryForTheProfileBlockFailsThePageWithItsMessage)
{
    StaffPage s;
    s.Bar(400, 3);
    g_messages.clear();
    const RecognitionMessageHandler previous = SetRecognitionMessageHandler(CaptureMessage);
    CBarlinePass pass(s.page.Runs(), *s.table, *s.onStaff, *s.gaps, 300);
    pass.SetBlockAllocator(NoMemory);
    EXPECT_EQ(pass.GetBarlines(), 0);
    SetRecognitionMessageHandler(previous);
    EXPECT_EQ(g_messages, (std::vector<std::string>{"ERROR|Get barlines: Not enough memory|" +
                                                    std::to_string(MB_ICONERROR)}));
    // Nothing was written: the page is not recognised.
    EXPECT_EQ(s.onStaff->lists[0].Count(), 0);
}

TEST(BarlinePass, EmptyStaffTableGivesEmptyLists)
{
    StaffPage s;
    s.table->staffCount = 0;
    s.Run();
    EXPECT_EQ(s.result, 1);
    EXPECT_LE(s.onStaff->lists[0].Count(), 1);
}

TEST(BarlinePass, SystemsAndBrackets)
{
    struct SystemCase {
        std::string name;
        bool startLine;
        int bracketWidth; // 0: none
        bool square;      // a square group sign: a thin upright with arms to the opening line
        int32_t upperBracket, lowerBracket;
    };
    const std::vector<SystemCase> cases = {
        {"two staves apart", false, 0, false, 0, 0},
        {"a system without a bracket", true, 0, false, 0, 0},
        {"a bracket left of the opening line", true, 8, false, kJoinsStaffBelow, kJoinsStaffAbove},
        {"a stroke wider than a quarter of the staff is no bracket", true, 30, false, 0, 0},
        {"a square's upright as thin as the opening line is no bracket", true, 0, true, 0, 0},
        {"a bracket nested in a square stands left of its upright", true, 8, true, kJoinsStaffBelow,
         kJoinsStaffAbove},
    };
    for (const SystemCase& c : cases) {
        SCOPED_TRACE(c.name);
        StaffPage s(300, 500);
        s.AddStaff(kTop + 200);
        if (c.startLine)
            s.page.Fill(kLeft, kTop, kLeft + 3, kTop + 283);
        const int bracketRight = c.square ? kLeft - 27 : kLeft - 12;
        if (c.square) {
            s.page.Fill(kLeft - 15, kTop, kLeft - 12, kTop + 283);
            s.page.Fill(kLeft - 15, kTop, kLeft, kTop + 3);
            s.page.Fill(kLeft - 15, kTop + 280, kLeft, kTop + 283);
        }
        if (c.bracketWidth)
            s.page.Fill(bracketRight - c.bracketWidth, kTop - 10, bracketRight, kTop + 293);
        const CRunImage& runs = s.page.Runs();
        ASSERT_TRUE(GetSystems(runs, *s.table, 4));
        EXPECT_EQ((s.table->entries[1].systemFlags & kSystemJoinsAbove) != 0, c.startLine);
        CBarlinePass pass(runs, *s.table, *s.onStaff, *s.gaps, 300);
        ASSERT_EQ(pass.GetBarlines(), 1);
        EXPECT_EQ(s.table->entries[0].bracketFlags, c.upperBracket);
        EXPECT_EQ(s.table->entries[1].bracketFlags, c.lowerBracket);
        // The opening line is each staff's start cell.
        if (c.startLine) {
            ASSERT_GE(s.onStaff->lists[1].Count(), 2);
            EXPECT_NEAR(s.onStaff->lists[1].cells[1].left, kLeft, 4);
            EXPECT_EQ(s.onStaff->lists[1].cells[1].kind, kBarThin);
        }
    }
}

// A brace from y0 to y1 whose tips end at column right - 1: its middle line
// bends left by bend pixels to the point between the staves, and it is
// thickest halfway along each arm. A brace taller than 283 rows keeps the
// tips of a 283-row one over its first and last 100 rows and stretches its
// middle over the rest, as engravers draw it across a wide gap.
void DrawBrace(TestPage& page, int right, int y0, int y1, int bend, int thickness)
{
    constexpr double kRows = 283, kTip = 100;
    const double rows = y1 - y0;
    for (int y = y0; y < y1; ++y) {
        const double t = y - y0;
        double u = t / rows;
        if (rows > kRows)
            u = t < kTip ? t / kRows
                : rows - t < kTip
                    ? 1 - (rows - t) / kRows
                    : (kTip + (t - kTip) * (kRows - 2 * kTip) / (rows - 2 * kTip)) / kRows;
        const double d = std::abs(2 * u - 1); // 1 at the tips, 0 at the point
        const double centre = right - 2 - bend * (1 - d) * (1 - d);
        const double half = 0.5 + thickness * std::sin(3.14159265 * d) / 2;
        page.Fill(int(std::lround(centre - half)), y, int(std::lround(centre + half)) + 1, y + 1);
    }
}

TEST(BarlinePass, BracesNeedTheirCurveBesideBothStavesAndBetweenThem)
{
    struct Case {
        std::string name;
        int lowerTop;  // the lower staff's top line
        int y0, y1;    // the brace's rows
        int lineBreak; // rows the opening line lacks halfway between the staves
        int32_t upper, lower;
    } cases[] = {
        {"a brace over both staves", kTop + 200, kTop, kTop + 283, 0, kJoinsStaffBelow, kJoinsStaffAbove},
        {"a curve beside the upper staff alone", kTop + 200, kTop, kTop + 83, 0, 0, 0},
        // Its middle stands nearly upright across a gap four staff heights
        // wide and thins out slowly; its stroke there is no bracket either.
        {"a brace across a wide gap", kTop + 420, kTop, kTop + 503, 0, kJoinsStaffBelow, kJoinsStaffAbove},
        // No stroke runs through the gap (a scan broke the line).
        {"a brace beside a broken opening line", kTop + 200, kTop, kTop + 283, 16, kJoinsStaffBelow,
         kJoinsStaffAbove},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StaffPage s(300, 700);
        s.AddStaff(c.lowerTop);
        const int middle = (kTop + 83 + c.lowerTop) / 2;
        s.page.Fill(kLeft, kTop, kLeft + 3, middle - c.lineBreak / 2);
        s.page.Fill(kLeft, middle - c.lineBreak / 2 + c.lineBreak, kLeft + 3, c.lowerTop + 83);
        DrawBrace(s.page, kLeft - 6, c.y0, c.y1, 24, 10);
        const CRunImage& runs = s.page.Runs();
        ASSERT_TRUE(GetSystems(runs, *s.table, 4));
        CBarlinePass pass(runs, *s.table, *s.onStaff, *s.gaps, 300);
        ASSERT_EQ(pass.GetBarlines(), 1);
        EXPECT_EQ(s.table->entries[0].braceFlags, c.upper);
        EXPECT_EQ(s.table->entries[1].braceFlags, c.lower);
        // The brace's stroke between the staves is no bracket.
        EXPECT_EQ(s.table->entries[0].bracketFlags, 0);
    }
}

TEST(BarlinePass, BarlinesThroughASystemArePlacedInEveryStaff)
{
    // A two-staff system whose barlines run through the gap: the staff scan
    // alone rejects them (they do not end beside the staff); the gap strokes
    // place them in both staves, thin and thick alike, and a stem in the gap
    // that does not reach across is no barline.
    StaffPage s(300, 500);
    s.AddStaff(kTop + 200);
    const int bottom = kTop + 283;
    s.page.Fill(kLeft, kTop, kLeft + 3, bottom);
    for (int x : {300, 500, 700})
        s.page.Fill(x, kTop, x + 3, bottom);
    s.page.Fill(1080, kTop, 1092, bottom);
    s.page.Fill(600, kTop + 60, 603, kTop + 150); // a stem into the gap
    const CRunImage& runs = s.page.Runs();
    ASSERT_TRUE(GetSystems(runs, *s.table, 4));
    CBarlinePass pass(runs, *s.table, *s.onStaff, *s.gaps, 300);
    ASSERT_EQ(pass.GetBarlines(), 1);
    for (int staff = 0; staff < 2; ++staff) {
        SCOPED_TRACE(staff);
        const StaveBarlineList& list = s.onStaff->lists[staff];
        std::vector<std::pair<int, int>> cells;
        for (int k = 1; k < list.Count(); ++k)
            cells.emplace_back(list.cells[k].left, list.cells[k].kind);
        EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{
                             {kLeft, kBarThin}, {300, kBarThin}, {500, kBarThin}, {700, kBarThin}, {1080, kBarThick}}));
    }
    EXPECT_EQ(s.table->entries[0].barlineLinkFlags & kSystemJoinsBelow, kSystemJoinsBelow);
    EXPECT_EQ(s.table->entries[1].barlineLinkFlags & kSystemJoinsAbove, kSystemJoinsAbove);
}

TEST(BarlinePass, AStemWithItsNoteheadsInTheGapJoinsNoStaves)
{
    // A stem that runs through the whole system like a barline, with a
    // chord's noteheads beside it in the gap, is no system barline.
    StaffPage s(300, 500);
    const int bottom = AddStaffJoinedByThreeBarlines(s, kTop + 200);
    s.page.Fill(900, kTop, 903, bottom);
    s.page.Fill(888, kTop + 125, 900, kTop + 155);
    ASSERT_TRUE(s.RunWithSystems());
    for (int staff = 0; staff < 2; ++staff)
        EXPECT_EQ(s.Lefts(staff), (std::vector<int>{kLeft, 300, 500, 700})) << staff;
}

TEST(BarlinePass, TwoStemsInLineAcrossTheGapAreNoSystemBarline)
{
    // Piano staves far apart: a stem down from a head in the upper staff's
    // top space to its beam under the staff, and in the same column a stem
    // down through the lower staff from a head over it. Between them they
    // cover three quarters of the gap, but leave two spaces of paper in
    // their column.
    StaffPage s(300, 600);
    const int bottom = AddStaffJoinedByThreeBarlines(s, kTop + 300);
    s.page.Fill(900, kTop + 24, 914, kTop + 38); // a head in the top space
    s.page.Fill(900, kTop + 31, 903, kTop + 190);
    s.page.Fill(860, kTop + 182, 903, kTop + 190); // the beam
    s.page.Fill(900, kTop + 230, 914, kTop + 244); // the head over the lower staff
    s.page.Fill(900, kTop + 237, 903, bottom);
    ASSERT_TRUE(s.RunWithSystems());
    for (int staff = 0; staff < 2; ++staff)
        EXPECT_EQ(s.Lefts(staff), (std::vector<int>{kLeft, 300, 500, 700})) << staff;
}

TEST(BarlinePass, NoBarlineStandsBetweenTheStaffsStartAndItsClef)
{
    // Staves packed so close that their clefs touch: the clefs' uprights
    // chain through the gap two spaces past the opening line, as straight
    // as a line through the system. Before the clef no bar can end.
    StaffPage s(300, 500);
    const int bottom = AddStaffJoinedByThreeBarlines(s, kTop + 200);
    s.page.Fill(kLeft + 45, kTop, kLeft + 48, bottom);
    ASSERT_TRUE(s.RunWithSystems());
    for (int staff = 0; staff < 2; ++staff)
        EXPECT_EQ(s.Lefts(staff), (std::vector<int>{kLeft, 300, 500, 700})) << staff;
}

TEST(BarlinePass, AStaffScannedAgainListsEachBarlineOnce)
{
    // Only the opening line and one barline run through the gap: too few to
    // trust the placement, so each staff is scanned by itself, and the lines
    // the placement had listed are not listed twice.
    StaffPage s(300, 500);
    s.AddStaff(kTop + 200);
    const int bottom = kTop + 283;
    s.page.Fill(kLeft, kTop, kLeft + 3, bottom);
    s.page.Fill(500, kTop, 503, bottom);
    ASSERT_TRUE(s.RunWithSystems());
    for (int staff = 0; staff < 2; ++staff)
        EXPECT_EQ(s.Lefts(staff), (std::vector<int>{kLeft, 500})) << staff;
}

TEST(BarlinePass, TheClosingBarlineOfATwoStaffSystemIsFound)
{
    // Systems whose gap shows the system's lines to its stroke test only
    // badly: each staff's own scan refuses a closing line that runs on into
    // the gap, so the system's barlines must be found across it.
    struct Case {
        std::string name;
        int lowerTop;                 // top line of the lower staff
        std::function<void(StaffPage&, int bottom)> draw;
        std::vector<int> lefts;       // each staff's cells after its opening line
    };
    const std::vector<Case> cases = {
        // A scan set the thin opening line slanting: it steps two columns
        // in the gap, and no one column holds three quarters of the gap. The
        // system is one bar long, its closing line the only other stroke.
        {"a one-bar system whose opening line steps in the gap", kTop + 200,
         [](StaffPage& s, int bottom) {
             s.page.Fill(kLeft, kTop, kLeft + 2, kTop + 135);
             s.page.Fill(kLeft + 2, kTop + 135, kLeft + 4, bottom);
             s.page.Fill(kRight - 3, kTop, kRight, bottom);
         },
         {kRight - 3}},
        // Staves packed a space apart: the final barline's thin line stands
        // beside its thick one in a gap too short for the stroke test.
        {"a final barline between staves packed a space apart", kTop + 107,
         [](StaffPage& s, int bottom) {
             s.page.Fill(kLeft, kTop, kLeft + 3, bottom);
             s.page.Fill(kRight - 24, kTop, kRight - 21, bottom);
             s.page.Fill(kRight - 12, kTop, kRight, bottom);
         },
         {kRight - 24, kRight - 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StaffPage s(300, 500);
        s.AddStaff(c.lowerTop);
        c.draw(s, c.lowerTop + 4 * kSpace + 3);
        // One system of one group, as the systems step leaves a brace's
        // pair whose closing line it could not confirm.
        s.table->entries[0].systemFlags |= kSystemJoinsBelow;
        s.table->entries[1].systemFlags |= kSystemJoinsAbove;
        s.table->entries[0].linkFlags |= 0x10 | kSystemJoinsBelow;
        s.table->entries[1].linkFlags |= 0x10 | kSystemJoinsAbove;
        s.Run();
        ASSERT_EQ(s.result, 1);
        for (int staff = 0; staff < 2; ++staff) {
            std::vector<int> lefts = s.Lefts(staff);
            ASSERT_FALSE(lefts.empty()) << staff;
            EXPECT_NEAR(lefts.front(), kLeft, 2) << staff;
            EXPECT_EQ(std::vector<int>(lefts.begin() + 1, lefts.end()), c.lefts) << staff;
        }
    }
}

TEST(BarlinePass, StavesWhoseLinesAlmostTouchShareTheirBarlines)
{
    // Three staves of an orchestral page packed so close that each one's
    // bottom line nearly meets the next one's top line, and that the finder
    // did not link: each barline is one stroke through all three, which
    // runs on far past any one staff. A stroke through the whole of the
    // staves next to a staff is its barline too; a stem that runs on only
    // half way into the next staff is not.
    StaffPage s(300, 500);
    const int pitch = 4 * kSpace + 6;
    s.AddStaff(kTop + pitch);
    s.AddStaff(kTop + 2 * pitch);
    const int bottom = kTop + 2 * pitch + 4 * kSpace + 3;
    s.page.Fill(500, kTop, 503, bottom);
    s.page.Fill(kRight - 24, kTop, kRight - 21, bottom);
    s.page.Fill(kRight - 12, kTop, kRight, bottom);
    s.page.Fill(700, kTop + 40, 703, kTop + pitch + 2 * kSpace); // a stem into the staff below
    s.Run();
    ASSERT_EQ(s.result, 1);
    for (int staff = 0; staff < 3; ++staff)
        EXPECT_EQ(s.Lefts(staff), (std::vector<int>{500, kRight - 24, kRight - 12})) << staff;
}

TEST(BarlinePass, AStaffFoundShortRunsOnToItsClosingLineAtTheMargin)
{
    // A scan left the lines of the second and fourth staves only as specks
    // past x = 600, so the finder ended them there; the other staves run on
    // to the margin at 1100. The second shows its barline at 800 and its
    // closing line at the margin the whole staff high: it runs on to them.
    // The fourth shows nothing there and keeps its end.
    StaffPage s(300, 900);
    for (int k = 1; k < 4; ++k)
        s.AddStaff(kTop + 200 * k);
    for (int k = 0; k < 4; ++k) {
        const int top = kTop + 200 * k;
        if (k % 2 == 1) {
            s.page.Fill(600, top, kRight, top + 4 * kSpace + 3, false);
            StaffEntry& e = s.table->entries[k];
            e.right = 600;
            e.breakpoints[e.breakpointCount - 1].x = 600;
        }
        if (k < 3) {
            s.page.Fill(800, top, 803, top + 4 * kSpace + 3);
            s.page.Fill(kRight - 3, top, kRight, top + 4 * kSpace + 3);
        }
    }
    s.Run();
    ASSERT_EQ(s.result, 1);
    EXPECT_EQ(s.table->entries[1].right, kRight - 1);
    EXPECT_EQ(s.Lefts(1), (std::vector<int>{800, kRight - 3}));
    EXPECT_EQ(s.table->entries[3].right, 600);
    EXPECT_EQ(s.Lefts(3), std::vector<int>{});
}

TEST(BarlinePass, StrokePairsRunThroughTheirFallingFlanks)
{
    // Column profiles of a window starting at x = 200; strokes are found
    // from the right at the level, each end carried on through its falling
    // flank to where the profile stops falling.
    struct Case {
        std::string name;
        std::vector<int16_t> profile;
        int level;
        std::vector<std::pair<int, int>> strokes; // [left, right), rightmost first
        bool lastTouchesLeftEdge;
    };
    const std::vector<Case> cases = {
        {"a sharp stroke", {0, 0, 0, 0, 0, 40, 40, 40, 0, 0, 0, 0, 0}, 30, {{205, 208}}, false},
        {"a stroke whose shoulder falls below the level", {0, 0, 0, 40, 40, 40, 36, 33, 28, 0, 0, 0}, 38,
         {{203, 209}}, false},
        {"a falling flank with a small bump", {0, 0, 0, 40, 40, 40, 30, 32, 20, 10, 0, 0, 0, 0}, 38, {{203, 210}},
         false},
        {"two strokes, the left one at the window's edge",
         {40, 40, 0, 0, 0, 0, 40, 40, 0, 0, 0, 0}, 30, {{206, 208}, {200, 201}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShortRect window{200, 0, int16_t(200 + c.profile.size()), 50};
        const std::vector<CBarlinePass::Stroke> strokes =
            CBarlinePass::FindStrokePairs(c.profile.data(), window, c.level, window.right - 1);
        std::vector<std::pair<int, int>> got;
        for (const CBarlinePass::Stroke& s : strokes)
            got.emplace_back(s.left, s.right);
        EXPECT_EQ(got, c.strokes);
        ASSERT_FALSE(strokes.empty());
        EXPECT_EQ(strokes.back().touchesLeftEdge, c.lastTouchesLeftEdge);
    }
}
