// Ties across a line's turn, read on engraved pages as the recognition job
// reads them (pages/ties-across-lines.musicxml: a quarter tied over the
// barline at the end of a line, printed as a half tie at the line's end
// and another at the next line's start): each becomes one tie from the
// line's last note to the next line's first, and neither half a slur.
#include "RecognisedPage.h"

#include "Shell/Quavermill4Doc.h"
#include "Score/Note.h"
#include "Score/Score.h"
#include "Score/Slur.h"
#include "Score/Tie.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

TEST(TiesAcrossLinesPage, ATiePrintedInTwoHalvesOverALinesTurnIsOneTie)
{
    struct Case {
        const char* page;
        int ties; // printed
    } cases[] = {
        // Both over a line's turn.
        {"ties-across-lines-verovio-300dpi", 2},
        // One over the turn, one inside a line.
        {"ties-across-lines-lilypond-300dpi", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        CQuavermill4Doc document;
        omrdev_test::RecognisePage(document, std::string(OMRDEV_PAGES_DIR) + "/" + c.page + "-g4.tif",
                                   [](CPageRecognizer&) {});
        CScoreObjectList objects;
        document.GetScore()->CollectObjects(&objects);
        int ties = 0, slurs = 0, sameNote = 0;
        for (const CScoreObject* pObject : objects) {
            if (auto* pTie = dynamic_cast<const CTieChunkData*>(pObject)) {
                ++ties;
                sameNote += pTie->GetStartNote() != nullptr && pTie->GetStartNote() == pTie->GetEndNote();
            }
            slurs += dynamic_cast<const CSlurChunkData*>(pObject) != nullptr;
        }
        EXPECT_EQ(ties, c.ties);
        EXPECT_EQ(slurs, 0);
        EXPECT_EQ(sameNote, 0);
    }
}

} // namespace
} // namespace qv
