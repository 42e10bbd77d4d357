// A scan-like page against its clean twin: what the scan's defects must not
// cost the located music.
#include "LocatedPage.h"

#include "Recognition/Locators/LocStave.h"

#include <gtest/gtest.h>

#include <string>

using namespace qv;
using qv::omrdev_test::LocatedPage;

namespace {

int StemsWithBeams(LocatedPage& page)
{
    int count = 0;
    for (int i = 0; i < page.locator->StaveCount(); ++i) {
        CLocStave& stave = *page.locator->GetStave(i);
        for (int n = 0; n < stave.StemCount(); ++n) {
            CLocStem& stem = stave.GetStem(n);
            count += stem.Ends[0].HasLines() || stem.Ends[1].HasLines() ? 1 : 0;
        }
    }
    return count;
}

} // namespace

TEST(ScanPages, BeamsWithPinholesStillReachTheirStems)
{
    // The golden Verovio page's scan has pinholes inside its beams; every
    // stem the clean page gives a beam keeps it.
    const std::string base = std::string(GOLDEN_PAGES_DIR) + "/s00103-verovio-p1-300dpi";
    LocatedPage clean(base + "-g4.tif");
    LocatedPage scan(base + "-scan-g4.tif");
    const int beamed = StemsWithBeams(clean);
    EXPECT_GT(beamed, 50);
    EXPECT_GE(StemsWithBeams(scan), beamed);
}
