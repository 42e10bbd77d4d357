#include "Recognition/PageAnalysis/ScanDefects.h"
#include "Recognition/PageContext.h"

#include "TestPage.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace qv::test {
namespace {

struct Hole {
    const char* what;
    int dpi;
    std::vector<std::pair<int, int>> pixels; // white inside a solid block
    bool filled;
};

// A block of ink 40 x 20 at (20, 20) with the hole's pixels white (their
// offsets from the block's corner).
TestPage BlockWithHole(const Hole& hole)
{
    TestPage page(100, 60, hole.dpi);
    page.Fill(20, 20, 60, 40);
    for (const auto& [dx, dy] : hole.pixels)
        page.Set(20 + dx, 20 + dy, false);
    return page;
}

TEST(ScanDefects, PinholesInsideInkAreFilledAndWiderWhiteIsKept)
{
    const std::vector<Hole> holes = {
        {"one pixel", 300, {{10, 10}}, true},
        {"a plus of five pixels", 300, {{10, 9}, {9, 10}, {10, 10}, {11, 10}, {10, 11}}, true},
        {"a 3 x 3 square", 300, {{9, 9}, {10, 9}, {11, 9}, {9, 10}, {10, 10}, {11, 10}, {9, 11}, {10, 11}, {11, 11}},
         true},
        {"four pixels wide at 300 dpi (a small head's middle)", 300, {{9, 10}, {10, 10}, {11, 10}, {12, 10}}, false},
        {"four pixels wide at 400 dpi", 400, {{9, 10}, {10, 10}, {11, 10}, {12, 10}}, true},
        {"three pixels tall at 200 dpi", 200, {{10, 9}, {10, 10}, {10, 11}}, false},
        {"a notch open to the paper", 300, {{0, 10}, {1, 10}}, false},
        {"a slit across the block", 300, {{10, 0}, {10, 1}, {10, 2}, {10, 3}, {10, 4}, {10, 5}, {10, 6}, {10, 7},
                                          {10, 8}, {10, 9}, {10, 10}, {10, 11}, {10, 12}, {10, 13}, {10, 14}, {10, 15},
                                          {10, 16}, {10, 17}, {10, 18}, {10, 19}},
         false},
    };
    for (const Hole& hole : holes) {
        SCOPED_TRACE(hole.what);
        TestPage page = BlockWithHole(hole);
        EXPECT_EQ(FillPinholes(page.bits, page.info, hole.dpi), hole.filled ? 1 : 0);
        for (const auto& [dx, dy] : hole.pixels)
            EXPECT_EQ(page.Get(20 + dx, 20 + dy), hole.filled);
        // The paper around the block stays paper.
        EXPECT_FALSE(page.Get(19, 30));
        EXPECT_FALSE(page.Get(60, 30));
    }
}

TEST(ScanDefects, AHollowHeadAndAWhiteAreaAtThePageEdgeKeepTheirPaper)
{
    TestPage page(80, 40);
    // A hollow oval head of a 20-pixel space: its middle is far wider than
    // a pinhole.
    DrawHeadOval(page, 10, 10, 24, 18, true);
    // Ink along the page's top edge with a gap in the first row.
    page.Fill(50, 0, 60, 4);
    page.Set(55, 0, false);
    const std::vector<uint8_t> before = page.bits;
    EXPECT_EQ(FillPinholes(page.bits, page.info, 300), 0);
    EXPECT_EQ(page.bits, before);
}

TEST(ScanDefects, ThePageIsMendedOnceAsItIsSet)
{
    // The page context takes the page with its pinholes filled, so a beam
    // with a hole is one band of ink to every pass.
    TestPage page(200, 100);
    page.Fill(40, 40, 160, 50);
    page.Set(100, 44, false);
    page.Set(100, 45, false);
    page.Set(101, 45, false);
    PageContext context;
    ASSERT_TRUE(context.SetPage(200, 100, 11811, 11811, page.bits));
    TestPage set(200, 100);
    set.bits = context.bits;
    EXPECT_TRUE(set.Get(100, 44));
    EXPECT_TRUE(set.Get(101, 45));
    EXPECT_FALSE(set.Get(100, 60));
}

} // namespace
} // namespace qv::test
