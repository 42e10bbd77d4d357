// The passes after the rests read the page's time signatures from the
// time-signature manager: a signature only its scan of the staves found
// (a staff whose own reading missed it) is ink they leave alone.
#include "LocatedPage.h"

#include "Recognition/Locators/LocMgrTimeSign.h"
#include "Recognition/Locators/PageDispatch.h"
#include "Recognition/Locators/WholeNotes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace qv;
using qv::omrdev_test::LocatedPage;

// The scan-like golden page by Verovio: the third line opens in 2/2, and
// the reading at its second staff's start finds no signature there. Its
// two digits were left in the leftovers the symbol dispatcher reads, which
// took them for two whole notes (A4 and E5 in bar 3, a bar too long).
TEST(TimeSignatureAreasPage, ASignatureOnlyTheScanFoundIsNoWholeNoteToTheDispatcher)
{
    LocatedPage page(std::string(GOLDEN_PAGES_DIR) + "/s00103-verovio-p1-300dpi-scan-g4.tif");
    const std::vector<TimeSignatureArea> times = page.locator->TimeSigns().Areas();
    const auto found = std::find_if(times.begin(), times.end(), [](const TimeSignatureArea& t) {
        return t.staff == 7 && t.rect.left < 340 && t.rect.right > 290;
    });
    ASSERT_NE(found, times.end()) << "the scan found no signature at the second staff's start";
    DispatchPageLeftovers(page.ctx, *page.locator, nullptr);
    for (const std::vector<WholeNoteHit>& chord : page.ctx.wholeNoteChords)
        for (const WholeNoteHit& hit : chord)
            for (const TimeSignatureArea& time : times)
                EXPECT_FALSE(hit.staff == time.staff && IntRectOverlapArea(hit.box, time.rect) > 0)
                    << "a whole note at " << hit.box.left << "," << hit.box.top << " on staff " << hit.staff;
}
