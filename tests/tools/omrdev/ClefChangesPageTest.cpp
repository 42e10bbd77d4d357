// Clefs that change inside a line, read where they stand: systems of
// generated piano pages whose upper staff turns to the alto clef before its
// second barline and whose lower staff to the treble clef in its first bar.
#include "LocatedPage.h"

#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/Clef.h"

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

TEST(ClefChangesPage, ASpeckAboveAndUnderADottedBreveMakesNoClefOfIt)
{
    // The scan's page of three staves (all but the staves blanked): the
    // second staff's dotted breve just after its time signature, with a
    // speck three rows over it and another a staff space and more under it
    // in its columns. The breve's ink run reached from speck to speck, as
    // tall as a bass clef, and the network named the breve with its dot a
    // bass clef: every note of the line read a sixth low.
    omrdev_test::LocatedPage page(std::string(OMRDEV_PAGES_DIR) +
                                  "/indented-staff-beside-a-part-name-verovio-300dpi-scan-g4.tif");
    ASSERT_TRUE(page.failed.empty()) << page.failed;
    ASSERT_EQ(page.ctx.staffTable->staffCount, 3);
    std::vector<int> startClefs;
    for (int n = 0; n < page.locator->Clefs().GetCount(); ++n) {
        const int code = page.locator->Clefs().CodeAt(n);
        EXPECT_EQ(code & kClefPlaced, 0) << "a clef change on staff " << page.locator->Clefs().GetAt(n).staff
                                         << " at x " << page.locator->Clefs().GetAt(n).rect.left;
        startClefs.push_back(code & ~kClefPlaced);
    }
    EXPECT_EQ(startClefs, (std::vector<int>{1, 1, 1}));
}

TEST(ClefChangesPage, ABassClefChangeWhoseDotsStandApartFromItsBodyIsRead)
{
    // A page of eight one-staff lines by Verovio (s01009, 300 dpi
    // scan-like), turned level by half a degree: the sixth line turns to
    // the bass clef before its last barline. Turned, the clef's dots stand
    // four columns from its body, past the runs' gap; the body alone names
    // no clef, and the last bar read as in the treble clef.
    omrdev_test::LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/four-sharps-eight-lines-verovio-300dpi-scan-g4.tif");
    ASSERT_TRUE(page.failed.empty()) << page.failed;
    ASSERT_EQ(page.ctx.staffTable->staffCount, 8);
    std::vector<std::pair<int, int>> changes; // staff, clef type
    for (int n = 0; n < page.locator->Clefs().GetCount(); ++n) {
        const int code = page.locator->Clefs().CodeAt(n);
        if ((code & kClefPlaced) != 0) {
            changes.emplace_back(page.locator->Clefs().GetAt(n).staff, code & ~kClefPlaced);
            // The dots taken in: the clef reaches past its body's 38 columns.
            EXPECT_GT(page.locator->Clefs().GetAt(n).rect.Width(), 45);
        }
    }
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{5, CClefChunk::TYPE_BASS}}));
}

TEST(ClefChangesPage, TheHeadsBeforeAClefChangeReadAsAChordAreAllFound)
{
    // A system of a generated piano page by LilyPond (300 dpi scan-like)
    // whose staves turn to the alto clef before the closing barline. The
    // stems are read right to left, and the scan's clef passed for a stem
    // with a chord of three heads 12 columns wide: learnt as the staff's
    // head width (21 columns before), it made every real head too wide to
    // be taken, and the lower staff lost all its notes but that chord.
    omrdev_test::LocatedPage page(std::string(OMRDEV_PAGES_DIR) +
                                  "/heads-before-a-clef-change-read-as-a-chord-lilypond-300dpi-scan-g4.tif");
    ASSERT_TRUE(page.failed.empty()) << page.failed;
    ASSERT_EQ(page.ctx.staffTable->staffCount, 2);
    for (int staff = 0; staff < 2; ++staff) {
        SCOPED_TRACE(staff);
        CLocStave& stave = *page.locator->GetStave(staff);
        int groups = 0; // with heads, left of the clef
        for (int n = 0; n < stave.StemCount(); ++n)
            if (stave.GetStem(n).NoteCount > 0 && stave.GetStem(n).StemRect.right < 2290)
                ++groups;
        EXPECT_GE(groups, 16);
    }
}

} // namespace
} // namespace qv
