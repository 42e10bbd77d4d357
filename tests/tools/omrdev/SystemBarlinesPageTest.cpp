// Barlines the barline pass misses on an engraved page, read as the
// recognition job reads the page: the strokes left without heads that reach
// through a whole system are its barlines, and the bars they end become
// measures.
#include "RecognisedPage.h"

#include "Shell/Quavermill4Doc.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/SystemManager.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

TEST(SystemBarlinesPage, StrokesReachingThroughTheSystemEndTheBarsThePassMissed)
{
    struct Case {
        const char* page;
        int bars; // printed
    } cases[] = {
        // Two lines of one staff; the pass misses a barline in the first
        // and two in the second (13 bars read without the strokes).
        {"ties-across-lines-lilypond-300dpi", 16},
        // A line of two bars, the barline between them missed (one bar).
        {"beamed-eighths-verovio-300dpi", 2},
        // Every barline found by the pass: no stroke adds one.
        {"ties-across-lines-verovio-300dpi", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        CQuavermill4Doc document;
        omrdev_test::RecognisePage(document, std::string(OMRDEV_PAGES_DIR) + "/" + c.page + "-g4.tif",
                                   [](CPageRecognizer&) {});
        ASSERT_EQ(document.GetScore()->GetPartCount(), 1);
        EXPECT_EQ(document.GetScore()->GetPart(0)->GetSystemManager()->GetSystemCount(), c.bars);
    }
}

} // namespace
} // namespace qv
