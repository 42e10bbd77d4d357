// Octave lines of an engraved page of spanners (bar 8: an 8va line over
// three notes of the first line; bar 9: a 15mb line under three notes).
// Dashes one pixel high are the line at 300 dpi; the locator once took
// them for specks, and the notes under the line came out an octave low.
#include "LocatedPage.h"

#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/OttavaLocator.h"
#include "Recognition/ocr/PageTextReader.h"

#include <gtest/gtest.h>

#include <string>

using namespace qv;
using qv::omrdev_test::LocatedPage;

TEST(OttavaPage, AnEightLineOfOnePixelDashesIsFoundOverTheNotesItSpans)
{
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/spanners-ottava-lines-verovio-300dpi-g4.tif");
    PageTextReader text(page.ctx, nullptr);
    OttavaLocator& ottavas = page.locator->Ottavas();
    ottavas.SetAreaReader(OttavaLocator::TextEngineReader(page.ctx.engine, text.Images()));
    ottavas.RunOttavaLocator(*page.ctx.staffTable, nullptr);
    // The 15 is no octave mark the score can hold: only the 8va is taken.
    ASSERT_EQ(ottavas.Marks().size(), 1u);
    const OttavaMark& mark = ottavas.Marks().front();
    EXPECT_EQ(mark.staff, 0);
    // Above the top line (y 89), from the 8 before the first head (x 1683)
    // to past the last one's left edge (x 1796).
    EXPECT_LT(mark.rect.bottom, 89);
    EXPECT_LE(mark.rect.left, 1683);
    EXPECT_GE(mark.rect.right, 1796);
    EXPECT_LT(mark.rect.right, 1851); // the barline after them
}
