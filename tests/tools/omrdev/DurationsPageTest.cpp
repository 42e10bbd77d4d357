// Every note value from the breve down, plain, dotted and double-dotted,
// one bar each in 16/4, 24/4 and 28/4 (the suite's rhythm-durations page,
// pages/rhythm-durations-{verovio,lilypond}-300dpi-g4.tif). The symbol
// network knows no whole sign for these fractions, and breves are neither
// whole notes nor stemmed ones.
#include "LocatedPage.h"

#include "Recognition/Locators/PageLocator.h"
#include "Score/Clef.h"
#include "Score/MeasureChunk.h"
#include "Score/Stem.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace qv;
using qv::omrdev_test::LocatedPage;
using qv::omrdev_test::PageScore;

TEST(DurationsPage, TwoDigitTimeSignaturesAndBrevesAreRead)
{
    // Verovio sets the three signatures at the lines' starts (and as
    // courtesy ones at the first two lines' ends); LilyPond the 28/4 inside
    // the second line. Unread, the 16 was taken for a bass clef and the
    // numbers for whole notes and rests; the breves were lost or read as
    // whole notes.
    const std::vector<std::pair<int, int>> times = {{16, 4}, {24, 4}, {28, 4}};
    // The chords without stems in page order, (duration code, dots): a
    // breve and a whole note, both dotted, then the double-dotted whole.
    const std::vector<std::pair<int, int>> stemless = {{1, 0}, {2, 0}, {1, 1}, {2, 1}, {2, 2}};
    for (const char* engraver : {"verovio", "lilypond"}) {
        SCOPED_TRACE(engraver);
        LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/rhythm-durations-" + engraver + "-300dpi-g4.tif");
        for (int n = 0; n < page.locator->Clefs().GetCount(); ++n)
            EXPECT_EQ(page.locator->Clefs().CodeAt(n), CClefChunk::TYPE_TREBLE)
                << "a clef at " << page.locator->Clefs().GetAt(n).rect.left;
        PageScore pageScore;
        ASSERT_TRUE(page.ctx.EmitPage(*page.locator, *pageScore.pBuilder, 1));
        EXPECT_EQ(omrdev_test::PageTimeSignatures(*pageScore.pBuilder), times);
        std::vector<std::pair<int, int>> chords;
        omrdev_test::ForEachPageChunk(*pageScore.pBuilder, [&](CMeasureChunk* pChunk) {
            if (auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk))
                if (auto* pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(0));
                    pStem != nullptr && pStem->GetDurationCode() <= 2)
                    chords.emplace_back(pStem->GetDurationCode(), pStem->GetDots());
        });
        EXPECT_EQ(chords, stemless);
    }
}
