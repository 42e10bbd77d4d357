// Rests with their marks, read on engraved pages
// (pages/whole-notes-and-rests-with-marks.musicxml, one line of twelve
// bars: among whole notes and chords of them, a dotted half rest, a dotted
// quarter rest, a whole rest and a quarter rest with a fermata over each):
// a fermata over a rest holds the rest, and the dotted rests keep their
// dots.
#include "LocatedPage.h"

#include "Score/MeasureChunk.h"
#include "Score/Rest.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace qv {
namespace {

TEST(RestMarksPage, AFermataOverARestHoldsTheRest)
{
    struct Case {
        const char* page;
        int printed; // rests under a fermata on the page
    } cases[] = {
        // Verovio's whole rest hangs from the fourth line, its fermata over
        // the staff, and its quarter rest's arc is wider than the rest.
        // LilyPond's pages print the whole-bar rest of bar 5 without its
        // fermata (the conversion from MusicXML drops a fermata on a
        // whole-bar rest), so only its quarter rest holds one.
        {"whole-notes-and-rests-with-marks-verovio-300dpi", 2},
        {"whole-notes-and-rests-with-marks-lilypond-300dpi", 1},
        {"whole-notes-and-rests-with-marks-lilypond-300dpi-scan", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        omrdev_test::LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/" + c.page + "-g4.tif");
        omrdev_test::PageScore score;
        ASSERT_TRUE(page.ctx.EmitPage(*page.locator, *score.pBuilder, 1));
        int rests = 0, fermatas = 0, dotted = 0;
        omrdev_test::ForEachPageChunk(*score.pBuilder, [&](CMeasureChunk* pChunk) {
            auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk);
            if (auto* pRest = dynamic_cast<CRestChunk*>(pEvent != nullptr ? pEvent->GetVoiceChunk(0) : nullptr)) {
                ++rests;
                fermatas += pRest->GetFermata() != 0;
                dotted += pRest->GetDots() == 1;
            }
        });
        std::printf("%s: %d rests, %d with a fermata, %d dotted\n", c.page, rests, fermatas, dotted);
        EXPECT_EQ(fermatas, c.printed);
        EXPECT_GE(dotted, 2);
    }
}

} // namespace
} // namespace qv
