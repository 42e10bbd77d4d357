// Clefs that change inside a line, read where they stand: systems of
// generated piano pages whose upper staff turns to the alto clef before its
// second barline and whose lower staff to the treble clef in its first bar.
#include "LocatedPage.h"

#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/ScoreBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qv {
namespace {

TEST(ClefChangesPage, AnAltoClefChangeIsReadAndNoChordOfItsStrokes)
{
    // (1) The engraver leaves a quarter space of white between the C
    // clef's thick upright and the rest of it; the two pieces were judged
    // apart, neither a clef, and the upper staff's last bar read a fifth
    // high. (2) On a small staff the clef's thin upright passed for a stem
    // and its bowls for a chord of three heads on it; the ink the chord
    // took was never offered as a clef.
    struct Case {
        const char* page;
        int clefLeft, clefRight; // the alto clef's columns
    };
    const Case cases[] = {
        {"c-clef-change-apart-from-its-upright-verovio-300dpi-g4.tif", 1363, 1404},
        {"c-clef-change-read-as-a-chord-lilypond-300dpi-g4.tif", 876, 909},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        omrdev_test::LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/" + c.page);
        std::vector<std::pair<int, int>> changes; // staff, clef type
        for (int n = 0; n < page.locator->Clefs().GetCount(); ++n) {
            const int code = page.locator->Clefs().CodeAt(n);
            if ((code & kClefPlaced) != 0)
                changes.emplace_back(page.locator->Clefs().GetAt(n).staff, code & ~kClefPlaced);
        }
        EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 3}, {1, 1}}));
        CLocStave& stave = *page.locator->GetStave(0);
        for (int n = 0; n < stave.StemCount(); ++n) {
            const IntRect& stem = stave.GetStem(n).StemRect;
            EXPECT_FALSE(stem.left >= c.clefLeft && stem.right <= c.clefRight) << "a stem at x " << stem.left;
        }
    }
}

} // namespace
} // namespace qv
