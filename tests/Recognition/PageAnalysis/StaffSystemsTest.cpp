#include "Recognition/PageAnalysis/StaffSystems.h"

#include "Recognition/PageAnalysis/RecognitionMessages.h"
#include "TestPage.h"

#include "Mac/MacMFC/WinApi/WinMessageBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qv;
using qv::test::TestPage;

namespace {

// Five-line staves 20 pixels apart with 3-pixel lines, their first rows at
// top + 20 j, from x = 100 (or the given start) to 1100.
constexpr int kSystemsSpace = 20, kSystemsRight = 1100;

struct Staves {
    Staves() : page(1200, 900) { table = std::make_unique<StaffTable>(); }

    void Add(int top, int left = 100)
    {
        for (int j = 0; j < 5; ++j)
            page.Fill(left, top + j * kSystemsSpace, kSystemsRight, top + j * kSystemsSpace + 3);
        table->entries[table->staffCount++] = qv::test::LevelStaffEntry(left, kSystemsRight, top, kSystemsSpace);
    }
    const StaffEntry& operator[](int i) const { return table->entries[i]; }

    TestPage page;
    std::unique_ptr<StaffTable> table;
};

} // namespace

TEST(StaffSystems, LinesAtTheStartsMakeSystems)
{
    struct Case {
        std::string name;
        std::vector<int> starts;      // left x of each staff (tops 100, 300, 500)
        std::vector<std::pair<int, int>> lines; // opening lines: first and last staff joined
        std::vector<int> systemFlags; // per staff, bits 4 and 8
        std::vector<int> linkFlags;
        std::vector<int> lefts;
        std::vector<int> indents;     // joinStrokeFlags
    };
    const std::vector<Case> cases = {
        {"a single staff", {100}, {}, {0}, {0}, {99}, {0}},
        {"two staves apart", {100, 100}, {}, {0, 0}, {0, 0}, {99, 99}, {0, 0}},
        // The line's last column is 102: the left ends move to 102 - U.
        {"two staves joined", {100, 100}, {{0, 1}}, {4, 8}, {0x14, 0x18}, {98, 98}, {0, 0}},
        {"three staves, the last apart", {100, 100, 100}, {{0, 1}}, {4, 8, 0}, {0x14, 0x18, 0}, {98, 98, 99},
         {0, 0, 0}},
        {"three staves joined", {100, 100, 100}, {{0, 2}}, {4, 12, 8}, {0x14, 0x1C, 0x18}, {98, 98, 98}, {0, 0, 0}},
        // A staff that begins well right of the line is brought onto it and
        // both staves of the pair are marked.
        {"an indented lower staff", {100, 160}, {{0, 1}}, {4, 8}, {0x14, 0x18}, {98, 98}, {8, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Staves s;
        for (std::size_t i = 0; i < c.starts.size(); ++i)
            s.Add(100 + 200 * int(i), c.starts[i]);
        for (const auto& [first, last] : c.lines)
            s.page.Fill(100, 100 + 200 * first, 103, 100 + 200 * last + 4 * kSystemsSpace + 3);
        ASSERT_TRUE(GetSystems(s.page.Runs(), *s.table, 4));
        for (std::size_t i = 0; i < c.starts.size(); ++i) {
            SCOPED_TRACE(i);
            const StaffEntry& e = s[int(i)];
            EXPECT_EQ(e.systemFlags & 0xC, c.systemFlags[i]);
            EXPECT_EQ(e.linkFlags, c.linkFlags[i]);
            EXPECT_EQ(e.left, c.lefts[i]);
            EXPECT_EQ(e.joinStrokeFlags, c.indents[i]);
            if (c.systemFlags[i] != 0)
                EXPECT_EQ(e.breakpoints[0].x, e.left);
        }
    }
}

TEST(StaffSystems, AStartMovedPastBreakpointsKeepsThemInOrder)
{
    // The upper staff's lines were found from x = 100, where its part name
    // touches them, with nine breakpoints 125 columns apart; the system's
    // opening line stands at 300, where the lower staff starts. The upper
    // staff's start moves onto the line past its second breakpoint, which
    // goes; the first takes the lines of the next (before: breakpoints at
    // 298, 225, 350, and the name's rows at the first).
    Staves s;
    s.Add(100, 100);
    s.Add(300, 300);
    s.page.Fill(300, 100, 303, 300 + 4 * kSystemsSpace + 3);
    StaffEntry& upper = s.table->entries[0];
    upper.breakpointCount = kMaxBreakpoints;
    for (int k = 0; k < kMaxBreakpoints; ++k) {
        upper.breakpoints[k] = s[1].breakpoints[0];
        upper.breakpoints[k].x = 100 + 125 * k;
        for (int j = 0; j < 5; ++j)
            upper.breakpoints[k].lineY[j] = 100 + j * kSystemsSpace + 1 + (k < 2 ? 3 : 0);
    }
    ASSERT_TRUE(GetSystems(s.page.Runs(), *s.table, 4));
    EXPECT_EQ(upper.systemFlags & 0xC, 4);
    EXPECT_EQ(upper.left, s[1].left);
    ASSERT_EQ(upper.breakpointCount, kMaxBreakpoints - 1);
    EXPECT_EQ(upper.breakpoints[0].x, upper.left);
    for (int k = 1; k < upper.breakpointCount; ++k)
        EXPECT_EQ(upper.breakpoints[k].x, 225 + 125 * k) << k;
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ(upper.breakpoints[0].lineY[j], 100 + j * kSystemsSpace + 1) << j;
}

TEST(StaffSystems, PagesOfPairsAreGroupedAndAnEmptyTableIsFine)
{
    // Two two-staff systems: every pair is a group of its own.
    Staves s;
    for (int top : {100, 260, 480, 640})
        s.Add(top);
    s.page.Fill(100, 100, 103, 343);
    s.page.Fill(100, 480, 103, 723);
    ASSERT_TRUE(GetSystems(s.page.Runs(), *s.table, 4));
    EXPECT_EQ(s[0].systemFlags & 0xC, 4);
    EXPECT_EQ(s[1].systemFlags & 0xC, 8);
    EXPECT_EQ(s[2].systemFlags & 0xC, 4);
    EXPECT_EQ(s[3].systemFlags & 0xC, 8);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s[i].linkFlags & 0xC, i % 2 == 0 ? 4 : 8) << i;

    Staves empty;
    EXPECT_TRUE(GetSystems(empty.page.Runs(), *empty.table, 4));
}

TEST(StaffSystems, TheClosingLineOfAJoinedPair)
{
    struct Case {
        std::string name;
        int upperRight, lowerRight; // the table's right ends (lines drawn to 1100 or further)
        bool closingLine;
        int upperLinks, lowerLinks;
        int upperRightAfter, lowerRightAfter;
    };
    const std::vector<Case> cases = {
        // Without a line at the right ends the pair is linked for the
        // barline pass to confirm.
        {"no closing line", 1100, 1100, false, 0x14, 0x18, 1100, 1100},
        // A thin line through both staves and their gap, confirmed on each:
        // the pair is joined at its right end and needs no group link.
        {"a closing line", 1100, 1100, true, 0x6, 0xA, 1100, 1100},
        // A lower staff running on a little past the line ends at it.
        {"a lower staff running past the line", 1100, 1112, true, 0x6, 0xA, 1100, 1099},
        // A right end found short of the line covering the staff moves onto it.
        {"an upper staff ending short of the line", 1080, 1100, true, 0x6, 0xA, 1099, 1100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Staves s;
        s.Add(100);
        s.Add(300);
        s.page.Fill(100, 100, 103, 383); // the opening line joins them
        if (c.lowerRight > kSystemsRight)
            for (int j = 0; j < 5; ++j)
                s.page.Fill(kSystemsRight, 300 + j * kSystemsSpace, c.lowerRight, 300 + j * kSystemsSpace + 3);
        if (c.closingLine)
            s.page.Fill(1097, 100, 1100, 383);
        s.table->entries[0].right = c.upperRight;
        s.table->entries[0].breakpoints[1].x = c.upperRight;
        s.table->entries[1].right = c.lowerRight;
        s.table->entries[1].breakpoints[1].x = c.lowerRight;
        ASSERT_TRUE(GetSystems(s.page.Runs(), *s.table, 4, 300));
        EXPECT_EQ(s[0].linkFlags, c.upperLinks);
        EXPECT_EQ(s[1].linkFlags, c.lowerLinks);
        EXPECT_EQ(s[0].right, c.upperRightAfter);
        EXPECT_EQ(s[1].right, c.lowerRightAfter);
    }
}

namespace qv::test {
namespace {

std::vector<std::string> g_systemsMessages;

int CaptureSystemsMessage(const char* text, const char* caption, UINT type)
{
    g_systemsMessages.push_back(std::string(caption) + "|" + text + "|" + std::to_string(type));
    return IDOK;
}

HGLOBAL NoSystemsMemory(UINT, std::size_t)
{
    return nullptr;
}

} // namespace

TEST(StaffSystems, NoMemoryForTheColumnBufferFailsThePageWithItsMessage)
{
    TestPage page(400, 200);
    StaffTable table;
    table.staffCount = 1;
    table.entries[0] = LevelStaffEntry(50, 350, 50, 10);
    g_systemsMessages.clear();
    const RecognitionMessageHandler previous = SetRecognitionMessageHandler(CaptureSystemsMessage);
    EXPECT_FALSE(GetSystems(page.Runs(), table, 4, 300, NoSystemsMemory));
    SetRecognitionMessageHandler(previous);
    EXPECT_EQ(g_systemsMessages,
              (std::vector<std::string>{"ERROR|Get systems: Not enough memory.|" + std::to_string(MB_ICONERROR)}));
    EXPECT_TRUE(GetSystems(page.Runs(), table, 4, 300));
}

} // namespace qv::test
