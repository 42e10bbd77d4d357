// Whole-note chords right after a barline (pages/whole-chords-after-
// barlines.musicxml: bars of two-note quarter chords, each followed by a bar
// of one whole-note chord of two heads a fourth to a sixth apart). LilyPond
// prints the two heads over each other, which the symbol network takes for
// a C clef's two bowls: read as a clef change, they would move every note
// after them on the line.
#include "LocatedPage.h"

#include "Recognition/ScoreBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace qv {
namespace {

TEST(WholeChordsAfterBarlinesPage, TwoWholeNotesOverEachOtherAreNoClefChange)
{
    for (const char* name :
         {"whole-chords-after-barlines-lilypond-300dpi", "whole-chords-after-barlines-lilypond-300dpi-scan"}) {
        SCOPED_TRACE(name);
        omrdev_test::LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/" + name + "-g4.tif");
        int changes = 0;
        for (int n = 0; n < page.locator->Clefs().GetCount(); ++n)
            changes += (page.locator->Clefs().CodeAt(n) & kClefPlaced) != 0;
        std::printf("%s: %d clef changes, %zu whole-note chords\n", name, changes, page.ctx.wholeNoteChords.size());
        EXPECT_EQ(changes, 0);
        EXPECT_GE(page.ctx.wholeNoteChords.size(), 5u);
    }
}

} // namespace
} // namespace qv
