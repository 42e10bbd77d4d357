// The rest pass on a scanned page (pages/slur-start-inside-the-staff-
// lilypond-300dpi-scan-g4.tif, one grand-staff system cut from a generated
// piano score): the thickened start of a slur, which dips from over the
// staff between its top two lines just after the clef, is no rest, while
// the half rest of the lower staff's second bar is still read.
#include "LocatedPage.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

TEST(RestPassPage, ASlursStartBetweenTheLinesIsNoRestAndTheHalfRestStays)
{
    omrdev_test::LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/slur-start-inside-the-staff-lilypond-300dpi-scan-g4.tif");
    ASSERT_TRUE(page.failed.empty()) << page.failed;
    // The slur's start stands in columns 317-326, before the first note
    // (its stem at 348); the half rest at 1294-1321 on the lower staff.
    int halfRests = 0;
    for (const PageContext::LocatedSymbol& rest : page.ctx.rests) {
        SCOPED_TRACE(testing::Message() << "rest of staff " << rest.staff << " at " << rest.rect.left << ","
                                        << rest.rect.top << ", duration " << rest.first);
        EXPECT_FALSE(rest.staff == 0 && rest.rect.left < 345);
        if (rest.staff == 1 && rest.first == 3 && rest.rect.left < 1300 && rest.rect.right > 1315)
            ++halfRests;
    }
    EXPECT_EQ(halfRests, 1);
}

} // namespace
} // namespace qv
