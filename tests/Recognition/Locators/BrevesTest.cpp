// Breves on a drawn staff of space 20 (lines at rows 100, 120, ... 180,
// each 3 rows thick): a hollow head between two upright strokes that reach
// past it, against the shapes beside which a breve is read.
#include "Recognition/Locators/Breves.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qv::test {
namespace {

constexpr int kBreveSpace = 20;

struct BreveCase {
    std::string name;
    std::function<void(TestPage&)> draw;
    bool breve;
};

} // namespace

TEST(Breves, AHollowHeadBetweenStrokesReachingPastItIsABreve)
{
    // The head in the space under the middle line (rows 141-160), 30 wide
    // from x 104; strokes 3 wide a quarter space past it.
    const auto strokes = [](TestPage& page) {
        page.Fill(100, 136, 103, 165);
        page.Fill(135, 136, 138, 165);
    };
    const std::vector<BreveCase> cases = {
        {"oval between strokes", [&](TestPage& p) { DrawHeadOval(p, 103, 141, 32, 20, true); strokes(p); }, true},
        {"square outline between strokes",
         [&](TestPage& p) {
             p.Fill(103, 141, 135, 145);
             p.Fill(103, 156, 135, 160);
             strokes(p);
         },
         true},
        {"on the middle line", [&](TestPage& p) { DrawHeadOval(p, 103, 130, 32, 20, true); p.Fill(100, 125, 103, 155); p.Fill(135, 125, 138, 155); }, true},
        {"whole note alone", [&](TestPage& p) { DrawHeadOval(p, 103, 141, 32, 20, true); }, false},
        {"strokes only as tall as the head",
         [&](TestPage& p) {
             DrawHeadOval(p, 103, 141, 32, 20, true);
             p.Fill(100, 141, 103, 161);
             p.Fill(135, 141, 138, 161);
         },
         false},
        {"solid block between strokes", [&](TestPage& p) { p.Fill(103, 141, 135, 160); strokes(p); }, false},
        {"one stroke", [&](TestPage& p) { DrawHeadOval(p, 103, 141, 32, 20, true); p.Fill(100, 136, 103, 165); }, false},
    };
    for (const BreveCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestPage page(240, 260);
        for (int j = 0; j < 5; ++j)
            page.Fill(0, 99 + 20 * j, 240, 102 + 20 * j);
        c.draw(page);
        const CBreveReader reader([&](int x, int y) { return x >= 0 && y >= 0 && x < 240 && y < 260 && page.Get(x, y); },
                                  kBreveSpace);
        // The columns the ink runs give, the rows only about the head.
        const IntRect found = reader.Find(IntRect{100, 142, 138, 158});
        EXPECT_EQ(!found.IsEmpty(), c.breve);
        if (c.breve && c.name != "on the middle line")
            EXPECT_EQ(found, (IntRect{100, 136, 138, 165}));
    }
}

} // namespace qv::test
