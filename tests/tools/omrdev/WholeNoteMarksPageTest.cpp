// Whole notes with their marks, read on engraved pages as the recognition
// job reads them (pages/whole-notes-and-rests-with-marks.musicxml, one
// line of twelve bars: whole notes and chords of whole notes, three of them
// under a fermata, among rests): a whole-note chord is a note group of its
// staff, and the fermata over it reaches the score.
#include "LocatedPage.h"

#include "Score/MeasureChunk.h"
#include "Score/Stem.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace qv {
namespace {

TEST(WholeNoteMarksPage, AFermataOverAWholeNoteHoldsTheNote)
{
    struct Case {
        const char* page;
        int fermatas; // of the 3 printed, at least
    } cases[] = {
        // Verovio sets the arc over a whole note inside the staff close
        // above the top line, wider than the head.
        {"whole-notes-and-rests-with-marks-verovio-300dpi", 3},
        {"whole-notes-and-rests-with-marks-lilypond-300dpi", 3},
        {"whole-notes-and-rests-with-marks-lilypond-300dpi-scan", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        omrdev_test::LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/" + c.page + "-g4.tif");
        omrdev_test::PageScore score;
        ASSERT_TRUE(page.ctx.EmitPage(*page.locator, *score.pBuilder, 1));
        int chords = 0, fermatas = 0;
        omrdev_test::ForEachPageChunk(*score.pBuilder, [&](CMeasureChunk* pChunk) {
            auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk);
            auto* pChord = dynamic_cast<CStemChunk*>(pEvent != nullptr ? pEvent->GetVoiceChunk(0) : nullptr);
            if (pChord != nullptr && pChord->GetDurationCode() == 2) {
                ++chords;
                fermatas += pChord->GetFermata() != 0;
            }
        });
        std::printf("%s: %d whole-note chords, %d with a fermata\n", c.page, chords, fermatas);
        EXPECT_GE(fermatas, c.fermatas);
        EXPECT_LE(fermatas, 3);
    }
}

} // namespace
} // namespace qv
