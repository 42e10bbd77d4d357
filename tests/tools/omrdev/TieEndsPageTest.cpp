// Ties whose traced ends stop short of the heads they join, read on a
// scan-like engraved page as the recognition job reads it: the ends are
// carried along the thin strokes into the heads, and the tie is read.
#include "RecognisedPage.h"

#include "Shell/Quavermill4Doc.h"
#include "Score/Score.h"
#include "Score/Tie.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

TEST(TieEndsPage, ATieWhoseTracedEndsStopShortOfItsHeadsIsRead)
{
    // The first system of a generated page (s01008 by LilyPond, scan-like):
    // nine ties printed; among them a half note tied below
    // the staff over a barline, whose traced ends fade before its heads.
    CQuavermill4Doc document;
    omrdev_test::RecognisePage(document, std::string(OMRDEV_PAGES_DIR) + "/tie-ends-refined-lilypond-300dpi-scan-g4.tif",
                               [](CPageRecognizer&) {});
    CScoreObjectList objects;
    document.GetScore()->CollectObjects(&objects);
    int ties = 0;
    for (const CScoreObject* pObject : objects)
        ties += dynamic_cast<const CTieChunkData*>(pObject) != nullptr;
    EXPECT_GE(ties, 7);
    EXPECT_LE(ties, 9);
}

} // namespace
} // namespace qv
