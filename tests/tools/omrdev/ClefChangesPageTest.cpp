// Clefs that change inside a line, read where they stand: a system of a
// generated piano page (pages/c-clef-change-apart-from-its-upright-verovio-
// 300dpi-g4.tif) whose upper staff turns to the alto clef before its second
// barline and whose lower staff to the treble clef in its first bar.
#include "LocatedPage.h"

#include "Recognition/ScoreBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qv {
namespace {

TEST(ClefChangesPage, ACClefWhoseThickUprightStandsApartIsRead)
{
    // The engraver leaves a quarter space of white between the C clef's
    // thick upright and the rest of it; the two pieces were judged apart,
    // neither a clef, and the upper staff's last bar read a fifth high.
    omrdev_test::LocatedPage page(std::string(OMRDEV_PAGES_DIR) +
                                  "/c-clef-change-apart-from-its-upright-verovio-300dpi-g4.tif");
    std::vector<std::pair<int, int>> changes; // staff, clef type
    for (int n = 0; n < page.locator->Clefs().GetCount(); ++n) {
        const int code = page.locator->Clefs().CodeAt(n);
        if ((code & kClefPlaced) != 0)
            changes.emplace_back(page.locator->Clefs().GetAt(n).staff, code & ~kClefPlaced);
    }
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 3}, {1, 1}}));
}

} // namespace
} // namespace qv
