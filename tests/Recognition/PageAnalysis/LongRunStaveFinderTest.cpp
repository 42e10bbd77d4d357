#include "Recognition/PageAnalysis/LongRunStaveFinder.h"
#include "Recognition/PageAnalysis/RecognitionMessages.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"

#include "TestPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {
namespace {

// A five-line staff of 3-pixel lines from left to right whose top line's
// middle row runs from top + 1 at left to top + 1 + drop at right.
void DrawStaff(TestPage& page, int left, int right, int top, int space, int drop = 0)
{
    for (int j = 0; j < 5; ++j)
        for (int x = left; x < right; ++x) {
            const int y = top + j * space + drop * (x - left) / (right - left);
            page.Fill(x, y, x + 1, y + 3);
        }
}

// Notes, stems and barlines across a staff, so that its lines are not the
// only ink of their rows.
void DrawMusic(TestPage& page, int left, int right, int top, int space)
{
    for (int x = left + 120; x + 40 < right; x += 90) {
        const int head = top + (x / 90 % 7) * space / 2;
        DrawHeadOval(page, x, head, space + 6, space);
        page.Fill(x + space + 4, head - 3 * space, x + space + 6, head + space / 2);
    }
    for (const int x : {left, (left + right) / 2, right - 3})
        page.Fill(x, top, x + 3, top + 4 * space + 3);
}

std::vector<std::string> g_messages;

int Capture(const char* text, const char* caption, UINT type)
{
    g_messages.push_back(std::string(caption) + "|" + text + "|" + std::to_string(type));
    return IDOK;
}

struct CapturedMessages {
    CapturedMessages()
    {
        g_messages.clear();
        previous = SetRecognitionMessageHandler(Capture);
    }
    ~CapturedMessages() { SetRecognitionMessageHandler(previous); }
    RecognitionMessageHandler previous;
};

} // namespace

TEST(LongRunStaveFinder, StavesOfAPageComeBackWithTheirLinesWithinAPixelFromEndToEnd)
{
    TestPage page(1400, 1000);
    struct Staff {
        int left, right, top, space, drop;
    } staves[] = {{100, 1300, 100, 20, 0}, {100, 1300, 400, 20, 6}, {160, 1240, 700, 18, -4}};
    for (const Staff& s : staves) {
        DrawStaff(page, s.left, s.right, s.top, s.space, s.drop);
        DrawMusic(page, s.left, s.right, s.top, s.space);
    }
    auto table = std::make_unique<StaffTable>();
    CLongRunStaveFinder finder(page.Runs(), 300);
    ASSERT_EQ(finder.FindLongRunStaves(*table), CLongRunStaveFinder::Result::Found);
    ASSERT_EQ(table->staffCount, 3);
    for (int i = 0; i < 3; ++i) {
        const Staff& s = staves[i];
        const StaffEntry& e = table->entries[i];
        EXPECT_NEAR(e.left, s.left, 3) << i;
        EXPECT_NEAR(e.right, s.right - 1, 3) << i;
        EXPECT_NEAR(e.lineSpacing, s.space, 1) << i;
        EXPECT_NEAR(e.lineThickness, 3, 1) << i;
        ASSERT_GE(e.breakpointCount, 3) << i;
        for (int k = 0; k < e.breakpointCount; ++k) {
            const StaveBreakpoint& bp = e.breakpoints[k];
            ASSERT_EQ(bp.lineCount, 5) << i;
            if (k > 0)
                EXPECT_LT(e.breakpoints[k - 1].x, bp.x);
            for (int j = 0; j < 5; ++j) {
                const int expected = s.top + 1 + j * s.space + s.drop * (bp.x - s.left) / (s.right - s.left);
                EXPECT_NEAR(bp.lineY[j], expected, 1) << "staff " << i << " breakpoint " << k << " line " << j;
            }
        }
    }
}

TEST(LongRunStaveFinder, WhatIsNoStaffIsNotStored)
{
    struct Case {
        const char* name;
        void (*draw)(TestPage&);
    } cases[] = {
        // Shorter than an eighth of the page's width.
        {"short staff", [](TestPage& p) { DrawStaff(p, 600, 760, 300, 20); }},
        // A black block a staff's size: its rows are long runs, but no lines.
        {"black block", [](TestPage& p) { p.Fill(200, 300, 1200, 384); }},
        // Three lines of a staff: guide lines above and below them find
        // no ink and make no staff of five.
        {"three lines", [](TestPage& p) {
             for (const int y : {300, 320, 340})
                 p.Fill(100, y, 1300, y + 3);
         }},
        // Lines too far apart for a staff.
        {"lone lines", [](TestPage& p) {
             for (const int y : {100, 400, 700})
                 p.Fill(100, y, 1300, y + 3);
         }},
    };
    for (const Case& c : cases) {
        TestPage page(1400, 1000);
        c.draw(page);
        auto table = std::make_unique<StaffTable>();
        CLongRunStaveFinder finder(page.Runs(), 300);
        EXPECT_NE(finder.FindLongRunStaves(*table), CLongRunStaveFinder::Result::Found) << c.name;
        EXPECT_EQ(table->staffCount, 0) << c.name;
    }
}

TEST(LongRunStaveFinder, APageWithoutLongRunsOrWithTooManyFailsAndMemoryFailuresSaySo)
{
    {
        TestPage blank(1400, 1000);
        DrawHeadOval(blank, 600, 500, 26, 20);
        auto table = std::make_unique<StaffTable>();
        CLongRunStaveFinder finder(blank.Runs(), 300);
        EXPECT_EQ(finder.FindLongRunStaves(*table), CLongRunStaveFinder::Result::NoLongRuns);
    }
    // 198 lines through the middle fill the list; the 199th empties it.
    for (const int lines : {198, 199}) {
        TestPage lined(1400, 2100);
        for (int k = 0; k < lines; ++k)
            lined.Fill(100, 30 + 10 * k, 1300, 32 + 10 * k);
        CLongRunStaveFinder finder(lined.Runs(), 300);
        ASSERT_TRUE(finder.AllocateBlocks());
        EXPECT_EQ(finder.FindLongRuns(), lines == 198) << lines;
        EXPECT_EQ(finder.RunCount(), lines == 198 ? 198 : 0);
        if (lines == 199) {
            auto table = std::make_unique<StaffTable>();
            CLongRunStaveFinder whole(lined.Runs(), 300);
            EXPECT_EQ(whole.FindLongRunStaves(*table), CLongRunStaveFinder::Result::NoLongRuns);
        }
    }
    struct Case {
        CLongRunStaveFinder::Allocator allocate;
        std::string message;
    } cases[] = {
        {[](UINT, std::size_t) -> HGLOBAL { return nullptr; }, "|Memory|" + std::to_string(MB_ICONERROR)},
        {[](UINT flags, std::size_t bytes) -> HGLOBAL {
             return bytes == kCandidateTableBytes ? GlobalAlloc(flags, bytes) : nullptr;
         },
         "MESSAGE|Can't allocate memory for longRuns|" + std::to_string(MB_OK)},
        {[](UINT flags, std::size_t bytes) -> HGLOBAL {
             return bytes != kFinderWorkBytes ? GlobalAlloc(flags, bytes) : nullptr;
         },
         "|Memory|" + std::to_string(MB_ICONERROR)},
    };
    TestPage page(1400, 1000);
    DrawStaff(page, 100, 1300, 100, 20);
    for (const Case& c : cases) {
        CapturedMessages captured;
        auto table = std::make_unique<StaffTable>();
        CLongRunStaveFinder finder(page.Runs(), 300, c.allocate);
        EXPECT_EQ(finder.FindLongRunStaves(*table), CLongRunStaveFinder::Result::Failed);
        EXPECT_EQ(g_messages, std::vector<std::string>{c.message});
    }
    // Without the refinement's buffer (two bytes a row of the page) the
    // staves stay as they were stored; the page goes on.
    {
        CapturedMessages captured;
        auto table = std::make_unique<StaffTable>();
        CLongRunStaveFinder finder(page.Runs(), 300, [](UINT flags, std::size_t bytes) -> HGLOBAL {
            return bytes != 2 * 1000 ? GlobalAlloc(flags, bytes) : nullptr;
        });
        EXPECT_EQ(finder.FindLongRunStaves(*table), CLongRunStaveFinder::Result::Found);
        EXPECT_EQ(table->staffCount, 1);
        EXPECT_EQ(g_messages, std::vector<std::string>{"MESSAGE|Can't allocate memory for longRuns|" +
                                                       std::to_string(MB_ICONERROR)});
    }
}

TEST(LongRunStaveFinder, ThirtySevenStavesKeepTheFirstThirtySix)
{
    TestPage page(1000, 2800);
    for (int i = 0; i < 37; ++i)
        DrawStaff(page, 80, 920, 20 + 74 * i, 11);
    auto table = std::make_unique<StaffTable>();
    CLongRunStaveFinder finder(page.Runs(), 300);
    ASSERT_EQ(finder.FindLongRunStaves(*table), CLongRunStaveFinder::Result::Found);
    EXPECT_EQ(table->staffCount, kMaxStaves);
    EXPECT_TRUE(finder.StaffLimitReached());
    EXPECT_NEAR(table->entries[35].breakpoints[0].lineY[0], 20 + 74 * 35 + 1, 1);
}

TEST(LongRunStaveFinder, LinesAScanBrokeNearAStavesEndAreReachedToTheirEnd)
{
    // Every line loses 25 columns (wider than runs are joined across) 60
    // columns inside one end: tracing stops at the gap, the end search
    // finds the ink beyond it.
    struct Case {
        const char* name;
        int gapFrom;
    } cases[] = {{"left", 160}, {"right", 1215}};
    for (const Case& c : cases) {
        TestPage page(1400, 600);
        DrawStaff(page, 100, 1300, 200, 20);
        DrawMusic(page, 100, 1300, 200, 20);
        page.Fill(c.gapFrom, 190, c.gapFrom + 25, 300, false);
        auto table = std::make_unique<StaffTable>();
        CLongRunStaveFinder finder(page.Runs(), 300);
        ASSERT_EQ(finder.FindLongRunStaves(*table), CLongRunStaveFinder::Result::Found) << c.name;
        ASSERT_EQ(table->staffCount, 1) << c.name;
        const StaffEntry& e = table->entries[0];
        EXPECT_NEAR(e.left, 100, 3) << c.name;
        EXPECT_NEAR(e.right, 1299, 3) << c.name;
        for (int k = 0; k < e.breakpointCount; ++k)
            for (int j = 0; j < 5; ++j)
                EXPECT_NEAR(e.breakpoints[k].lineY[j], 201 + 20 * j, 1) << c.name << " breakpoint " << k;
    }
}

TEST(LongRunStaveFinder, ALeftEndCutBackKeepsEveryLinesPointsInOrder)
{
    // Three lines reach the left end, the lower two start 300 columns in:
    // the corrected search finds too few lines there and cuts the long
    // first segments back by 16 spacings. A line whose own first segment
    // is short loses its first point instead of having it moved past its
    // second (which crossed the lines and lost the staff).
    TestPage page(1400, 400);
    for (int j = 0; j < 5; ++j)
        page.Fill(j < 3 ? 100 : 400, 100 + 20 * j, 1300, 103 + 20 * j);
    CLongRunStaveFinder finder(page.Runs(), 300);
    ASSERT_TRUE(finder.AllocateBlocks());
    StaveCandidate cand;
    cand.firstLine = 4;
    cand.pastLine = 9;
    cand.spacing = 20;
    for (int j = 0; j < 5; ++j) {
        CandidateLine& line = cand.lines[4 + j];
        line.first = 7;
        line.past = 11;
        const int y = 101 + 20 * j, left = j < 3 ? 100 : 400;
        line.Set(7, left, y);
        line.Set(8, j < 3 ? 500 : 420, y);
        line.Set(9, 900, y);
        line.Set(10, 1299, y);
    }
    cand.bestLeft = {100, 3, 6};
    cand.runnerLeft = {400, 2, 8};
    cand.bestRight = {1299, 5, 4};
    EXPECT_EQ(finder.ReachStaveEnds(cand, true, false), 0);
    for (int l = 4; l < 9; ++l) {
        const CandidateLine& line = cand.lines[l];
        for (int i = line.first; i + 1 < line.past; ++i)
            EXPECT_LT(line.X(i), line.X(i + 1)) << "line " << l << " point " << i;
    }
}

TEST(LongRunStaveFinder, ARunOfDarkRowsIsMetFromTheMiddleOfItsRowsOutward)
{
    TestPage page(100, 100);
    CLongRunStaveFinder finder(page.Runs(), 300); // unit 4
    // Rows 0-19 searched with g 20 from row 0: rows 10, 11, 9, 12, 8, ...
    struct Case {
        const char* name;
        std::vector<int16_t> profile;
        int highest, level;
        ProfileRun expected;
    } cases[] = {
        // Met at its upper row, read upward while rows stay above the threshold.
        {"upper run", {0, 0, 0, 0, 0, 0, 50, 60, 55, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 60, 0, {2, 8, 60}},
        // Met at row 12 first, read downward only.
        {"lower run", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 58, 59, 0, 0, 0, 0, 0, 0}, 60, 0, {2, 12, 59}},
        // Too pale for the first threshold: met after it falls by g / 2.
        {"pale run", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 45, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 60, 0, {1, 10, 45}},
        // Nothing above the page's level.
        {"below level", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 60, 25, {0, 0, 0}},
        // Outside the searched rows.
        {"outside", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 60}, 60, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const ProfileRun run =
            finder.FindProfileRun(c.profile.data(), int(c.profile.size()), 0, 20, c.highest, c.level);
        EXPECT_EQ(run.length, c.expected.length) << c.name;
        EXPECT_EQ(run.row, c.expected.row) << c.name;
        EXPECT_EQ(run.highest, c.expected.highest) << c.name;
    }
}

TEST(LongRunStaveFinder, RunsJoinAcrossShortGapsOnly)
{
    TestPage page(1400, 100);
    // 300 dpi: gaps below 18 pixels and below twice the neighbour's length.
    page.Fill(100, 10, 400, 13);
    page.Fill(410, 10, 440, 13);  // gap 10, joined
    page.Fill(460, 10, 470, 13);  // gap 20: too wide
    page.Fill(100, 50, 400, 53);
    page.Fill(404, 50, 405, 53);  // gap 4 but the piece is 1 long: 4 >= 2
    CLongRunStaveFinder finder(page.Runs(), 300);
    int start = 0, end = 0;
    EXPECT_EQ(finder.RunLengthAt(11, 200, start, end), 340);
    EXPECT_EQ(start, 100);
    EXPECT_EQ(end, 440);
    EXPECT_EQ(finder.RunLengthAt(51, 200, start, end), 300);
    EXPECT_EQ(finder.RunLengthAt(30, 200, start, end), 0);
    EXPECT_EQ(finder.RunLengthAt(11, -1, start, end), 0);
}

TEST(LongRunStaveFinder, StaffEndsStandWhereTheLinesStartAndStop)
{
    // A bracket six columns left of the lines, which the lines' runs reach
    // across; lines that run into a black margin at the page's right edge.
    struct Case {
        const char* name;
        bool bracket, margin;
        int left, right;
    } cases[] = {
        {"bracket apart left of the lines", true, false, 100, 1299},
        {"lines into a black margin", false, true, 100, 1299},
    };
    for (const Case& c : cases) {
        TestPage page(1400, 600);
        DrawStaff(page, 100, 1300, 200, 20);
        // No closing barline: the lines themselves meet the margin.
        DrawMusic(page, 100, 1250, 200, 20);
        if (c.bracket)
            page.Fill(86, 185, 94, 300);
        if (c.margin)
            page.Fill(1300, 0, 1400, 600);
        auto table = std::make_unique<StaffTable>();
        CLongRunStaveFinder finder(page.Runs(), 300);
        ASSERT_EQ(finder.FindLongRunStaves(*table), CLongRunStaveFinder::Result::Found) << c.name;
        ASSERT_EQ(table->staffCount, 1) << c.name;
        const StaffEntry& e = table->entries[0];
        EXPECT_NEAR(e.left, c.left, 2) << c.name;
        EXPECT_NEAR(e.right, c.right, 3) << c.name;
        EXPECT_EQ(e.breakpoints[0].x, e.left) << c.name;
        EXPECT_EQ(e.breakpoints[e.breakpointCount - 1].x, e.right) << c.name;
        // The margin's staff is marked where its lines stop, for the
        // systems' search of the closing line.
        if (c.margin)
            EXPECT_NEAR(e.reserved15[kEndMarkLeft], 1299, 3) << c.name;
        else
            EXPECT_EQ(e.reserved15[kEndMarkRight], 0) << c.name;
    }
}

TEST(LongRunStaveFinder, TheRightEndIsReadFromTheColumnsAboutIt)
{
    TestPage page(100, 100);
    CLongRunStaveFinder finder(page.Runs(), 300); // unit 4
    ShortRect window{1000, 0, 1016, 100};
    // Five 3-pixel lines give 15 a column, a barline 100.
    struct Case {
        const char* name;
        std::vector<int16_t> profile;
        int expected;
    } cases[] = {
        // Lines, an empty gap, a barline apart: the lines' last column.
        {"lines then a gap then a barline", {15, 15, 15, 15, 15, 0, 0, 0, 0, 100, 100, 0, 0, 0, 0, 0}, 1004},
        // A break in the lines before the barline they run into is no end.
        {"lines broken before a barline", {15, 15, 0, 0, 15, 15, 15, 15, 15, 100, 100, 0, 0, 0, 0, 0}, 1010},
        // Lines into the barline: its right edge.
        {"lines into a barline", {15, 15, 15, 15, 15, 15, 15, 15, 15, 100, 100, 0, 0, 0, 0, 0}, 1010},
        // Lines going on past the barline: where they stop.
        {"lines past a barline", {15, 15, 15, 15, 100, 100, 15, 15, 15, 15, 15, 0, 0, 0, 0, 0}, 1010},
        // Lines a pixel thin past a stem, dropouts taking two or three of
        // them in neighbouring columns: they go on out of the window.
        {"thin lines out of the window", {5, 5, 30, 30, 5, 4, 3, 5, 5, 2, 2, 5, 4, 5, 5, 5}, 999},
        // Lines running on out of the window: they end beyond it.
        {"lines out of the window", {15, 15, 100, 100, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15}, 999},
    };
    for (const Case& c : cases)
        EXPECT_EQ(finder.RefineRightEnd(window, c.profile.data(),
                                        *std::max_element(c.profile.begin(), c.profile.end()), 20, 999),
                  c.expected)
            << c.name;
}

TEST(LongRunStaveFinder, AStaffWhoseTopLineTheScanLeftAsDashesKeepsItsFiveLines)
{
    // The top line is dashes 12 long, 14 apart: too little ink through the
    // page's middle for a long run or a band scan, so only a guide line
    // a spacing above the second line finds it.
    TestPage page(1400, 600);
    for (int j = 1; j < 5; ++j)
        page.Fill(100, 200 + 20 * j, 1300, 203 + 20 * j);
    for (int x = 100 + 4; x + 12 <= 1300; x += 26)
        page.Fill(x, 200, x + 12, 203);
    auto table = std::make_unique<StaffTable>();
    CLongRunStaveFinder finder(page.Runs(), 300);
    ASSERT_EQ(finder.FindLongRunStaves(*table), CLongRunStaveFinder::Result::Found);
    ASSERT_EQ(table->staffCount, 1);
    const StaffEntry& e = table->entries[0];
    EXPECT_NEAR(e.left, 100, 8);
    EXPECT_NEAR(e.right, 1299, 8);
    // The dashed line's rows come from its dashes' rows, a row either way.
    for (int k = 0; k < e.breakpointCount; ++k)
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(e.breakpoints[k].lineY[j], 201 + 20 * j, j == 0 ? 2 : 1) << "breakpoint " << k << " line " << j;
}

TEST(LongRunStaveFinder, ASystemBrokenOffAcrossAWideEmptyStretchIsSplitInTwo)
{
    // Two joined staves whose lines break off from 700 to 860 (a coda set
    // apart on the line), and a third staff below that runs through.
    TestPage page(1400, 1000);
    for (const int top : {100, 250}) {
        DrawStaff(page, 100, 700, top, 20);
        DrawStaff(page, 860, 1300, top, 20);
    }
    DrawStaff(page, 100, 1300, 600, 20);
    auto table = std::make_unique<StaffTable>();
    auto staff = [](int top, int joins) {
        StaffEntry e;
        e.systemFlags = joins;
        e.lineSpacing = 20;
        e.left = 100;
        e.right = 1299;
        e.breakpointCount = 3;
        for (int k = 0; k < 3; ++k) {
            StaveBreakpoint& bp = e.breakpoints[k];
            bp.x = k == 0 ? 100 : k == 1 ? 700 : 1299;
            bp.lineCount = 5;
            for (int j = 0; j < 5; ++j)
                bp.lineY[j] = top + 1 + 20 * j;
        }
        return e;
    };
    auto fill = [&](int count) {
        *table = StaffTable{};
        table->entries[0] = staff(100, kSystemJoinsBelow);
        table->entries[1] = staff(250, kSystemJoinsAbove);
        table->entries[2] = staff(600, 0);
        table->staffCount = count;
    };
    fill(3);
    CLongRunStaveFinder finder(page.Runs(), 300);
    EXPECT_EQ(finder.SplitSystems(*table), 1);
    ASSERT_EQ(table->staffCount, 5);
    struct Piece {
        int top, left, right, flags;
    } expected[] = {
        {101, 100, 699, kSplitLeftPart | kSplitLeftFirst},
        {251, 100, 699, kSplitLeftPart | kSplitLeftLast},
        {101, 860, 1299, kSplitRightPart | kSplitRightFirst},
        {251, 860, 1299, kSplitRightPart | kSplitRightLast},
        {601, 100, 1299, 0},
    };
    for (int i = 0; i < 5; ++i) {
        const StaffEntry& e = table->entries[i];
        EXPECT_EQ(e.breakpoints[0].lineY[0], expected[i].top) << i;
        EXPECT_EQ(e.left, expected[i].left) << i;
        EXPECT_EQ(e.right, expected[i].right) << i;
        EXPECT_EQ(e.breakpoints[0].x, e.left) << i;
        EXPECT_EQ(e.breakpoints[e.breakpointCount - 1].x, e.right) << i;
        EXPECT_EQ(e.splitFlags, expected[i].flags) << i;
        for (int k = 1; k < e.breakpointCount; ++k)
            EXPECT_LT(e.breakpoints[k - 1].x, e.breakpoints[k].x) << i;
    }
    // A table too full for the pieces is left as it is.
    fill(kMaxStaves - 1);
    EXPECT_EQ(finder.SplitSystems(*table), 0);
    EXPECT_EQ(table->entries[0].right, 1299);
}

} // namespace qv::test
