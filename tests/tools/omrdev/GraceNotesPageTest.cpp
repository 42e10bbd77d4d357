// Grace notes of an engraved page (pages/grace-notes.musicxml by Verovio at
// 300 dpi: 134 small heads) that the note passes located as note groups:
// taken out of their staves as grace notes and emitted as grace chords;
// a page without grace notes keeps its groups.
#include "LocatedPage.h"

#include "Recognition/Locators/GraceNotes.h"
#include "Recognition/Locators/LocStave.h"
#include "Score/Measure.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qv;
using qv::omrdev_test::ForEachPageChunk;
using qv::omrdev_test::LocatedPage;
using qv::omrdev_test::PageScore;

namespace {

int GroupCount(CPageLocator& locator)
{
    int groups = 0;
    for (int i = 0; i < locator.StaveCount(); ++i)
        if (CLocStave* pStave = locator.GetStave(i))
            groups += pStave->StemCount();
    return groups;
}

} // namespace

TEST(GraceNotesPage, SmallNoteGroupsBecomeGraceChords)
{
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/grace-notes-verovio-300dpi-g4.tif");
    const int before = GroupCount(*page.locator);
    CLocMgrGraceNotes& graces = page.locator->GraceNotes();
    const int added = LocateSmallHeadGraces(page.ctx, *page.locator, graces);
    // 86 of the page's 134 grace heads, none of its other heads.
    EXPECT_GE(added, 80);
    EXPECT_EQ(graces.GetCount(), added);
    EXPECT_EQ(GroupCount(*page.locator), before - added);

    PageScore score;
    ASSERT_TRUE(page.ctx.EmitPage(*page.locator, *score.pBuilder, 1));
    int emitted = 0;
    ForEachPageChunk(*score.pBuilder, [&emitted](CMeasureChunk* pChunk) {
        if (auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk))
            emitted += pEvent->GetGraceKind() != GRACE_NONE ? 1 : 0;
    });
    EXPECT_GE(emitted, added - 2);
}

TEST(GraceNotesPage, APageWithoutGraceNotesKeepsItsGroups)
{
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/jump-signs-verovio-300dpi-g4.tif");
    EXPECT_EQ(LocateSmallHeadGraces(page.ctx, *page.locator, page.locator->GraceNotes()), 0);
}
