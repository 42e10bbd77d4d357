// What starts each staff, read as the recognition reads it: the clef before
// the key and time signatures.
#include "LocatedPage.h"

#include "Recognition/Locators/LocStave.h"
#include "Score/Clef.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qv;
using qv::omrdev_test::LocatedPage;

TEST(StaveStartsPage, AClefWhoseUprightReadsAsAStemFromItsLeftEdgeIsRead)
{
    // Five lines of a 200 dpi scan (s01001 by LilyPond): on the third and
    // fourth the treble clef's upright was taken for a stem whose left edge
    // is the clef's own, the clef search stopped at that stem, and the
    // line read no clef and kept the stem and its "head" as a note.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/treble-clefs-upright-read-as-a-stem-lilypond-200dpi-scan-g4.tif");
    const int staves = page.ctx.staffTable->staffCount;
    ASSERT_EQ(staves, 5);
    std::vector<int> clefs(std::size_t(staves), 0);
    const CLocMgrClef& found = page.locator->Clefs();
    for (int n = 0; n < found.GetCount(); ++n) {
        const CLocMgr::TLocMgrData& clef = found.GetAt(n);
        clefs[std::size_t(clef.staff)] = found.CodeAt(n);
        // No note group stands inside its clef.
        CLocStave& stave = *page.locator->GetStave(clef.staff);
        for (int k = 0; k < stave.StemCount(); ++k)
            EXPECT_FALSE(stave.GetStem(k).StemRect.left <= clef.rect.right && stave.GetStem(k).NoteCount > 0)
                << "staff " << clef.staff << ": a note at " << stave.GetStem(k).StemRect.left;
    }
    EXPECT_EQ(clefs, std::vector<int>(std::size_t(staves), CClefChunk::TYPE_TREBLE));
}
