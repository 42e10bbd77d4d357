#include "Recognition/Locators/Dynamics.h"

#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qv;
using qv::test::TestPage;

namespace {

// An engraved dynamic p (Verovio, 300 dpi, staff space 18), its box
// 29 x 32 pixels.
const char* const kLetterP[] = {
        "............###..............",
        "..........######...######....",
        ".........#######.#########...",
        "........##..###############..",
        ".......##...#######...#####..",
        ".......#....######.....#####.",
        "......##...######......#####.",
        "......#....######......#####.",
        ".....##....######......#####.",
        "....##....######.......#####.",
        "..........######.......#####.",
        "..........######......######.",
        ".........#######......######.",
        ".........#######......#####..",
        "........########.....#####...",
        "........########....#####....",
        "........########...#####.....",
        ".......#######.########......",
        ".......#######..######.......",
        ".......######................",
        "......#######................",
        "......######.................",
        "......######.................",
        ".....#######.................",
        ".....######..................",
        "....#######..................",
        "....#######..................",
        "....######...................",
        "...#######...................",
        ".############................",
        "#############................",
        ".............................",
};

struct LetterPage {
    explicit LetterPage(bool mirrored = false) : page(400, 300)
    {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 29; ++x)
                if (kLetterP[y][mirrored ? 28 - x : x] == '#')
                    page.Set(100 + x, 150 + y);
        table = std::make_unique<StaffTable>();
        table->staffCount = 1;
        table->entries[0] = qv::test::LevelStaffEntry(50, 350, 50, 18);
    }
    bool Match(int16_t stale)
    {
        std::vector<int16_t> buffer(400, stale);
        CDynamicSymbol mark(page.Runs(), *table);
        mark.SetProfileBuffer(buffer.data(), int(buffer.size()));
        IntRect r{100, 150, 129, 182};
        return mark.MatchLetterP(r, 0);
    }

    TestPage page;
    std::unique_ptr<StaffTable> table;
};

} // namespace

TEST(DynamicLetters, APIsAPWhateverTheSharedBufferHeldBefore)
{
    // The peak search reads two entries past the columns it profiled; what
    // an earlier mark left there (here a tall column of 500) must not make
    // the p's bowl or stem.
    LetterPage p;
    EXPECT_TRUE(p.Match(0));
    EXPECT_TRUE(p.Match(500));
    EXPECT_TRUE(p.Match(20));
    // Mirrored, the stem stands right of the bowl: no p, also not by what
    // the buffer held.
    LetterPage q(true);
    EXPECT_FALSE(q.Match(0));
    EXPECT_FALSE(q.Match(500));
}
