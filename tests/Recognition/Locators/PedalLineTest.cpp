#include "Recognition/Locators/PedalLine.h"

#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace qv;
using qv::test::TestPage;

namespace {

// A level staff (space 20, 3-pixel lines, bottom line at y 131) from x 50
// to 750, and the lines drawn below it: 3 pixels thick at rows 200-202,
// hooks 2 pixels wide rising a space from them.
struct PedalPage {
    PedalPage() : page(800, 400)
    {
        table = std::make_unique<StaffTable>();
        table->staffCount = 1;
        table->entries[0] = qv::test::LevelStaffEntry(50, 750, 50, 20);
        for (int j = 0; j < 5; ++j)
            page.Fill(50, 50 + 20 * j, 751, 53 + 20 * j);
    }
    void Line(int left, int right, int top = 200) { page.Fill(left, top, right, top + 3); }
    void Hook(int x, int top = 200) { page.Fill(x, top - 20, x + 2, top + 3); }
    // A bracket: a hook at each end of the line.
    void Bracket(int left, int right)
    {
        Line(left, right);
        Hook(left);
        Hook(right - 2);
    }
    bool Trace(const IntRect& run, IntRect* pLine = nullptr, std::vector<int>* pChanges = nullptr)
    {
        LongPedalTracer tracer(page.Runs(), table->entries[0]);
        const bool found = tracer.Trace(run);
        if (pLine != nullptr)
            *pLine = tracer.Line();
        if (pChanges != nullptr)
            *pChanges = tracer.Changes();
        return found;
    }

    TestPage page;
    std::unique_ptr<StaffTable> table;
};

} // namespace

TEST(LongPedalTracer, ABracketBelowTheStaffIsAPedalLineAndLinesThatAreNoneAreRejected)
{
    struct Case {
        const char* what;
        void (*draw)(PedalPage&);
        IntRect run;
        bool found;
    };
    const Case cases[] = {
        {"a bracket of 300 pixels", [](PedalPage& p) { p.Bracket(200, 500); }, {200, 201, 500, 202}, true},
        {"a straight line with plain ends", [](PedalPage& p) { p.Line(200, 500); }, {200, 201, 500, 202}, false},
        // Three spaces and less: the line's own score stays below three
        // quarters.
        {"a bracket of 58 pixels", [](PedalPage& p) { p.Bracket(300, 358); }, {300, 201, 358, 202}, false},
        // A tuplet's bracket broken by its number: one hook, one plain end.
        {"half a bracket", [](PedalPage& p) { p.Line(200, 400), p.Hook(200); }, {200, 201, 400, 202}, false},
        // A stem down through the end is no hook.
        {"a stem through an end", [](PedalPage& p) { p.Line(200, 500), p.Hook(200), p.page.Fill(498, 150, 500, 260); },
         {200, 201, 500, 202}, false},
        {"a bracket right of the staff", [](PedalPage& p) { p.Line(700, 790), p.Hook(700), p.Hook(788); },
         {760, 201, 790, 202}, false},
        {"a bracket touching the bottom line", [](PedalPage& p) { p.Bracket(200, 500); }, {200, 132, 500, 133}, false},
        // Thick as a beam: no column of it counts as line.
        {"a bar 8 pixels thick", [](PedalPage& p) { p.page.Fill(200, 200, 500, 208), p.Hook(200), p.Hook(498); },
         {200, 204, 500, 205}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PedalPage p;
        c.draw(p);
        EXPECT_EQ(p.Trace(c.run), c.found);
    }
    PedalPage p;
    p.Bracket(200, 500);
    IntRect line;
    std::vector<int> changes;
    ASSERT_TRUE(p.Trace({200, 201, 500, 202}, &line, &changes));
    // The line takes in its hooks.
    EXPECT_EQ(line, (IntRect{200, 180, 500, 203}));
    EXPECT_TRUE(changes.empty());
}

TEST(LongPedalTracer, ANotchedLineIsOneLineWithAChangeAtEachNotch)
{
    // A notch rising to a point between two segments.
    {
        PedalPage p;
        p.Line(200, 390);
        p.Line(410, 600);
        p.Hook(200);
        p.Hook(598);
        for (int k = 0; k < 10; ++k) {
            p.page.Fill(390 + k, 199 - 2 * k, 392 + k, 203 - 2 * k);
            p.page.Fill(408 - k, 199 - 2 * k, 410 - k, 203 - 2 * k);
        }
        IntRect line;
        std::vector<int> changes;
        ASSERT_TRUE(p.Trace({410, 201, 600, 202}, &line, &changes));
        EXPECT_EQ(line.left, 200);
        EXPECT_EQ(line.right, 600);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_NEAR(changes[0], 400, 2);
    }
    // A change drawn as the end's hook standing against the next line's
    // first hook, 7 pixels apart; traced from the middle segment, both
    // ways.
    {
        PedalPage p;
        p.Bracket(100, 300);
        p.Bracket(307, 450);
        p.Bracket(457, 700);
        IntRect line;
        std::vector<int> changes;
        ASSERT_TRUE(p.Trace({307, 201, 450, 202}, &line, &changes));
        EXPECT_EQ(line, (IntRect{100, 180, 700, 203}));
        EXPECT_EQ(changes, (std::vector<int>{303, 453}));
    }
}

TEST(CLocMgrLongPedal, EveryRunOfALineFindsTheOneLineAndTheLinesAreSearchedBelowEachStaff)
{
    PedalPage p;
    p.Bracket(100, 300);
    p.Bracket(307, 450);
    // A word's extender and a slur-like bar nearby are no pedal lines.
    p.Line(500, 700, 230);
    p.page.Fill(500, 260, 700, 268);
    CLocMgrLongPedal lines;
    EXPECT_TRUE(lines.TryLine(p.page.Runs(), *p.table, 0, {100, 200, 300, 201}));
    EXPECT_TRUE(lines.TryLine(p.page.Runs(), *p.table, 0, {320, 202, 440, 203}));
    ASSERT_EQ(lines.GetCount(), 1);
    EXPECT_EQ(lines.ChangesAt(0), (std::vector<int>{303}));
    EXPECT_FALSE(lines.TryLine(p.page.Runs(), *p.table, 0, {500, 230, 700, 231}));
    EXPECT_FALSE(lines.TryLine(p.page.Runs(), *p.table, 3, {500, 230, 700, 231}));

    LocateLongPedals(p.page.Runs(), *p.table, lines);
    ASSERT_EQ(lines.GetCount(), 1);
    EXPECT_EQ(lines.GetAt(0).rect, (IntRect{100, 180, 450, 203}));
    EXPECT_EQ(lines.ChangesAt(0), (std::vector<int>{303}));
}
