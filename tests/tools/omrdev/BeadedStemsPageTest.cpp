// Stems a scan left as beads: on a page whose staff lines the threshold broke
// into specks, the thin stems of its notes kept ink mostly where they cross
// a line, a bead two or three rows tall a space apart; the thin stems of
// its key's flats too.
#include "LocatedPage.h"
#include "TurnedTruth.h"

#include "Recognition/Locators/LocMgrBeam.h"
#include "Recognition/Locators/LocMgrKeySign.h"
#include "Recognition/Locators/LocMgrTimeSign.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/PageDispatch.h"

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

// The most flats and sharps of a key item at each staff's start (its box
// left of column maxLeft), once the page's keys are located.
struct StaffStartKeySigns {
    std::vector<int> flats, sharps;
};

StaffStartKeySigns SignsOfStaffStartKeys(LocatedPage& page, int staves, int maxLeft)
{
    page.ctx.LocateKeys(*page.locator);
    const CLocMgrKeySign& keys = page.locator->Keys();
    StaffStartKeySigns signs{std::vector<int>(std::size_t(staves), 0), std::vector<int>(std::size_t(staves), 0)};
    for (int i = 0; i < keys.GetCount(); ++i) {
        const KeySignatureItem& item = keys.ItemAt(i);
        if (item.staff < 0 || item.staff >= staves || item.rect.left > maxLeft)
            continue;
        int& n = (item.flat != 0 ? signs.flats : signs.sharps)[std::size_t(item.staff)];
        n = std::max(n, int(item.accidentalCount));
    }
    return signs;
}

// The third system of s01012 by Verovio p1, 300 dpi scan-like, staves read
// from specks, located once for the tests that look at it.
const LocatedPage& StripOfBarsOffTheStaff()
{
    const char* const name = "beamed-sixteenths-under-a-staff-stems-left-as-beads-verovio-300dpi-scan-g4.tif";
    return omrdev_test::SharedLocatedPage(std::string(OMRDEV_PAGES_DIR) + "/" + name);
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
    const StaffStartKeySigns signs = SignsOfStaffStartKeys(page, 2, 300);
    const std::vector<int>& flats = signs.flats;
    const std::vector<int>& sharps = signs.sharps;
    // Not yet all six: the upper staff's run still ends at its sixth flat,
    // the lower staff's at its third.
    EXPECT_GE(flats[0], 5);
    EXPECT_GE(flats[1], 2);
    EXPECT_EQ(sharps[0] + sharps[1], 0);

    // The flats the key's reading left are a bowl and a bead each, the size
    // and shape of a quarter rest: one of the lower staff's read as one to
    // the leftovers' pass, and bar 1's bass began a quarter late. Before the
    // 6/8 that opens both staves no rest stands.
    const std::vector<TimeSignatureArea> times = page.locator->TimeSigns().Areas();
    ASSERT_GE(times.size(), 2u);
    DispatchPageLeftovers(page.ctx, *page.locator, nullptr);
    for (const PageContext::LocatedSymbol& rest : page.ctx.rests)
        for (const TimeSignatureArea& time : times)
            EXPECT_FALSE(rest.staff == time.staff && rest.rect.left < time.rect.left)
                << "a rest of value " << rest.first << " at " << rest.rect.left << "," << rest.rect.top;
}

TEST(BeadedStemsPage, AKeyWhoseSharpsKeptOnlyTheirBarsIsReadAtEachStaffsStart)
{
    // s01003 by Verovio p3, 400 dpi scan-like, staves read from specks: every
    // staff begins with five sharps. On the second system's upper three
    // staves the scan kept of each sharp only its two thick bars and a bead
    // or two of its upright strokes; the network names none of them and the
    // shape test asked for the strokes, so those staves read no key and
    // lost the sharps of bars 16-18.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/sharps-left-as-their-bars-verovio-400dpi-scan-g4.tif");
    ASSERT_EQ(page.failed, "");
    ASSERT_TRUE(page.ctx.stavesFromSpecks);
    ASSERT_EQ(page.ctx.staffTable->staffCount, 8);
    const StaffStartKeySigns signs = SignsOfStaffStartKeys(page, 8, 500);
    for (int staff = 0; staff < 8; ++staff) {
        EXPECT_EQ(signs.sharps[std::size_t(staff)], 5) << "staff " << staff;
        EXPECT_EQ(signs.flats[std::size_t(staff)], 0) << "staff " << staff;
    }
}

TEST(BeadedStemsPage, HeadsOverABeamUnderTheStaffGetTheirStemsToIt)
{
    // The strip's bar 26: its upper staff opens with six beamed sixteenths
    // hung from a beam of two lines a space and a half under the staff.
    // Their stems kept beads on the lines and nothing below the staff: the
    // stroke scan found two of them, both stopping at the bottom line, so no
    // stem reached the beam, the beam was traced from none, and the bar's
    // notes lost their beam or the note altogether.
    const LocatedPage& page = StripOfBarsOffTheStaff();
    ASSERT_TRUE(page.ctx.stavesFromSpecks);
    const CLocMgrBeam& beams = page.locator->Beams();
    const CLocBeamPage* pBeam = nullptr;
    for (int b = 0; b < beams.BeamCount() && pBeam == nullptr; ++b)
        if (beams.Beam(b).line.x0 > 1500 && beams.Beam(b).line.x0 < 1530)
            pBeam = &beams.Beam(b);
    ASSERT_NE(pBeam, nullptr) << "no beam at bar 26";
    // The stems of the first four heads: the two the scan found and two
    // set up from their heads (the fifth head's stem is a stub in the beam,
    // the sixth stands at the beam's end).
    EXPECT_GE(pBeam->stemCount, 4);
    EXPECT_GT(pBeam->line.x1, 1570);
    for (int i = 0; i < pBeam->stemCount; ++i) {
        EXPECT_EQ(pBeam->Ref(i).end, 1) << "stem " << i;
        EXPECT_GE(pBeam->StemOf(i).NoteCount, 1) << "stem " << i;
    }
}

TEST(BeadedStemsPage, AStemTheScanBrokeAboveItsFlagsReachesThem)
{
    // The same strip, bar 29: the sixteenth chord A5 C5, its stem down. The
    // scan broke the stem for nine rows between its last bead and the roots
    // of its two flags, so the stroke stopped short of them, no flag was
    // counted and the chord was read as a quarter, the rest of the bar a
    // dotted eighth late.
    const LocatedPage& page = StripOfBarsOffTheStaff();
    CLocStave& stave = *page.locator->GetStave(0);
    const CLocStem* pChord = nullptr;
    for (int n = 0; n < stave.StemCount() && pChord == nullptr; ++n)
        if (stave.GetStem(n).StemRect.left > 2250 && stave.GetStem(n).StemRect.left < 2275)
            pChord = &stave.GetStem(n);
    ASSERT_NE(pChord, nullptr) << "no stem at bar 29's chord";
    EXPECT_EQ(pChord->NoteCount, 2);
    EXPECT_EQ(pChord->FlagCount, 2);
}
