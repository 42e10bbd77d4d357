#include "Recognition/Locators/Dynamics.h"

#include "Recognition/Locators/DynamicsRecognizer.h"
#include "Recognition/Locators/PageLocator.h"

#include "Recognition/Locators/TurnedFff.h"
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

TEST(DynamicsRecognizer, APIsTakenOnceAndABoxNoMarkTakesIsTried)
{
    // The p below a staff, a solid blot beside it.
    LetterPage p;
    p.page.Fill(250, 150, 280, 182);
    StaffTable* pTable = p.table.get();
    const CRunImage& runs = p.page.Runs(); // made anew at each call
    CPageLocator locator(&runs, &pTable);
    DynamicMarks& marks = locator.Dynamics();
    DynamicsRecognizer recognizer(runs, *p.table, marks, false);

    EXPECT_TRUE(recognizer.Recognize(IntRect{98, 148, 131, 184}, 0));
    ASSERT_EQ(marks.Mark(DynamicMarks::P).GetCount(), 1);
    EXPECT_EQ(marks.ItemCount(), 1);
    // Offered again, or a part of it, it is already located.
    EXPECT_FALSE(recognizer.Recognize(IntRect{98, 148, 131, 184}, 0));
    EXPECT_FALSE(recognizer.Recognize(IntRect{110, 160, 120, 170}, 0));
    EXPECT_EQ(marks.ItemCount(), 1);

    // The blot is no mark: its box goes to the tried list, and a candidate
    // inside it is refused before any pixel is read.
    EXPECT_FALSE(recognizer.Recognize(IntRect{248, 148, 282, 184}, 0));
    bool tried = false;
    for (int i = 0; i < recognizer.Tried().GetCount(); ++i) {
        const IntRect& r = recognizer.Tried().GetAt(i).rect;
        tried = tried || (r.left <= 250 && r.right >= 280 && r.top <= 150 && r.bottom >= 182);
    }
    EXPECT_TRUE(tried);
    EXPECT_FALSE(recognizer.Recognize(IntRect{255, 155, 270, 170}, 0));
    EXPECT_EQ(marks.ItemCount(), 1);
    locator.ClearPage();
}

TEST(DynamicsRecognizer, AStemReachingIntoTheBandIsNoLetterOfTheMarkBelowIt)
{
    // The p below a staff, and a stem from a note above that ends beside
    // the p's top, a few pixels apart: joined to the p, its foot would
    // stand above the mark's first letter.
    LetterPage p;
    p.page.Fill(96, 120, 99, 156);
    const std::vector<IntRect> groups = InkBlobGroups(p.page.Runs(), IntRect{50, 130, 350, 200}, 9);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0], (IntRect{100, 150, 128, 181}));
    // A stroke as narrow inside the band is ink of its own.
    p.page.Fill(300, 140, 303, 175);
    EXPECT_EQ(InkBlobGroups(p.page.Runs(), IntRect{50, 130, 350, 200}, 9).size(), 2u);
}

TEST(DynamicsRecognizer, AScansSpeckBesideAMarkLeavesItTheMark)
{
    // The fff of a turned scan with the speck the scan left right of its
    // crossbar, 4 pixels off: the letters' group takes the speck in, and
    // the box so widened was no mark's. Then the speck alone left of the
    // first f's tail.
    for (const bool left : {false, true}) {
        SCOPED_TRACE(left ? "speck on the left" : "speck on the right");
        qv::test::TurnedFffPage fff(!left);
        if (left)
            fff.page.Fill(qv::test::TurnedFffPage::kLeft - 6, 960, qv::test::TurnedFffPage::kLeft - 3, 963);
        StaffTable* pTable = fff.table.get();
        const CRunImage& runs = fff.page.Runs();
        CPageLocator locator(&runs, &pTable);
        DynamicMarks& marks = locator.Dynamics();
        DynamicsRecognizer recognizer(runs, *fff.table, marks, false);
        // The band under the staff, as the page's dynamics pass cuts it.
        for (const IntRect& group : InkBlobGroups(runs, IntRect{50, 924, 650, 1010}, 8))
            recognizer.Recognize(group, 0);
        ASSERT_EQ(marks.Mark(DynamicMarks::FFF).GetCount(), 1);
        const IntRect& r = marks.Mark(DynamicMarks::FFF).GetAt(0).rect;
        EXPECT_EQ(r.left, qv::test::TurnedFffPage::kLeft + 1);
        EXPECT_EQ(r.right, qv::test::TurnedFffPage::kLeft + 64);
        EXPECT_EQ(marks.ItemCount(), 1);
        locator.ClearPage();
    }
}
