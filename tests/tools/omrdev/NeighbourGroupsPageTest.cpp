// Note groups beside one another on engraved pages: which of two groups
// claiming the same ink keeps it.
#include "LocatedPage.h"

#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/PageLocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace qv;
using qv::omrdev_test::LocatedPage;

TEST(NeighbourGroupsPage, TwoVoicesASecondApartEachKeepTheirHead)
{
    // A system of a generated piano page: the first column of bar 10 holds
    // the lower voice's D5 eighth, stem down on the left, and the upper
    // voice's C5 quarter, stem up on the right, their heads touching side
    // by side between the stems. The two heads were taken for one read
    // twice, the up stem lost its head and went, and the upper voice's
    // triplet began a third of a beat late. Stems of the upper staff in
    // that column, as (x, head position).
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/two-voices-a-second-apart-lilypond-300dpi-g4.tif");
    ASSERT_GT(page.locator->StaveCount(), 0);
    CLocStave& stave = *page.locator->GetStave(0);
    std::vector<std::pair<int, int>> stems;
    for (int n = 0; n < stave.StemCount(); ++n) {
        const CLocStem& stem = stave.GetStem(n);
        if (stem.StemRect.left >= 1030 && stem.StemRect.left <= 1085 && stem.StemRect.top < 250 && stem.NoteCount == 1)
            stems.emplace_back(stem.StemRect.left, stem.Note(0).NotePos);
    }
    std::sort(stems.begin(), stems.end());
    EXPECT_EQ(stems, (std::vector<std::pair<int, int>>{{1034, 134}, {1078, 133}}));
}
