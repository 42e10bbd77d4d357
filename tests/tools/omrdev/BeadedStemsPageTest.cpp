// Stems a scan left as beads: on a page whose staff lines the threshold broke
// into specks, the thin stems of its notes kept ink mostly where they cross
// a line, a bead two or three rows tall a space apart; the thin stems of
// its key's flats too.
#include "LocatedPage.h"
#include "TurnedTruth.h"

#include "Recognition/Locators/LocMgrKeySign.h"
#include "Recognition/Locators/LocStave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace qv;
using qv::omrdev_test::LocatedPage;

namespace {

// Whether the page located a stem on the truth's: within two columns of it
// and over most of its rows.
bool BeadedStemLocated(LocatedPage& page, const IntRect& truth)
{
    for (int i = 0; i < page.locator->StaveCount(); ++i) {
        CLocStave& stave = *page.locator->GetStave(i);
        for (int n = 0; n < stave.StemCount(); ++n) {
            const IntRect& r = stave.GetStem(n).StemRect;
            if (r.right + 2 < truth.left || r.left > truth.right + 2)
                continue;
            const int shared = std::min(r.bottom, truth.bottom) - std::max(r.top, truth.top);
            if (10 * shared >= 6 * truth.Height())
                return true;
        }
    }
    return false;
}

} // namespace

TEST(BeadedStemsPage, StemsLeftAsBeadsOnTheLinesAreLocated)
{
    // The first system of s01012 by Verovio p1, 300 dpi scan-like: its
    // staves are read from the specks of their lines. These are the stems
    // of the truth whose ink breaks off for eight rows or more (beads on the
    // lines, spacing 13); a stroke bridged gaps of three rows, so the page
    // located 2 of the 23 and their chords lost their beams and flags.
    const std::vector<IntRect> beaded = {
        {1232, 50, 1236, 121},  {1437, 74, 1441, 119},  {1486, 48, 1490, 124},  {1530, 54, 1534, 115},
        {1553, 41, 1557, 110},  {1690, 66, 1694, 116},  {1724, 72, 1729, 116},  {1759, 27, 1763, 115},
        {1808, 42, 1812, 101},  {1853, 28, 1857, 120},  {1890, 15, 1893, 94},   {1384, 216, 1388, 259},
        {1429, 216, 1433, 265}, {1453, 216, 1457, 272}, {1501, 205, 1506, 277}, {1569, 192, 1572, 226},
        {1589, 196, 1593, 247}, {1642, 214, 1646, 259}, {1796, 239, 1799, 284}, {1876, 200, 1880, 244},
        {1939, 167, 1943, 198}, {1974, 173, 1978, 242}, {2009, 179, 2013, 292},
    };
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/two-staves-lines-left-as-specks-verovio-300dpi-scan-g4.tif");
    ASSERT_EQ(page.failed, "");
    ASSERT_TRUE(page.ctx.stavesFromSpecks);
    int located = 0;
    for (const IntRect& stem : beaded)
        located += BeadedStemLocated(page, omrdev_test::TurnedBox(page.ctx, stem)) ? 1 : 0;
    EXPECT_GE(located, 15) << "of " << beaded.size();
}

TEST(BeadedStemsPage, AKeyWhoseFlatsAreBeadsIsReadAtEachStaffsStart)
{
    // The same system: both staves begin with six flats whose stems the scan
    // kept only as beads on the lines (above the staff, none at all), and
    // the upper staff's clef is specks the network names no clef. Measured
    // as on a clean page each flat held too little ink in its columns, and
    // the upper staff had no clef to place the key's signs by: neither
    // staff read a key, and every flat note of the system lost its flat.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/two-staves-lines-left-as-specks-verovio-300dpi-scan-g4.tif");
    ASSERT_EQ(page.failed, "");
    ASSERT_TRUE(page.ctx.stavesFromSpecks);
    page.ctx.LocateKeys(*page.locator);
    const CLocMgrKeySign& keys = page.locator->Keys();
    std::vector<int> flats(2, 0), sharps(2, 0);
    for (int i = 0; i < keys.GetCount(); ++i) {
        const KeySignatureItem& item = keys.ItemAt(i);
        if (item.staff < 0 || item.staff > 1 || item.rect.left > 300)
            continue;
        (item.flat != 0 ? flats : sharps)[std::size_t(item.staff)] =
            std::max(item.accidentalCount, (item.flat != 0 ? flats : sharps)[std::size_t(item.staff)]);
    }
    // Not yet all six: the upper staff's run still ends at its sixth flat,
    // the lower staff's at its third.
    EXPECT_GE(flats[0], 5);
    EXPECT_GE(flats[1], 2);
    EXPECT_EQ(sharps[0] + sharps[1], 0);
}
