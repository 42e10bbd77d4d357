// A scan-like page against its clean twin: what the scan's defects must not
// cost the located music.
#include "LocatedPage.h"

#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/PageDispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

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

struct StemReading {
    int staff;
    int x;
    int left;  // beam lines the beamed end leaves on the left
    int right; // and on the right
    int flags;
};

// Each stem of the page by its middle column, with the beam lines its
// beamed end leaves on either side and its flags.
std::vector<StemReading> ReadStems(LocatedPage& page)
{
    std::vector<StemReading> stems;
    for (int i = 0; i < page.locator->StaveCount(); ++i) {
        CLocStave& stave = *page.locator->GetStave(i);
        for (int n = 0; n < stave.StemCount(); ++n) {
            const CLocStem& stem = stave.GetStem(n);
            const EndSummary& end = stem.Ends[stem.Ends[0].HasLines() ? 0 : 1];
            stems.push_back(
                {i, (stem.StemRect.left + stem.StemRect.right) / 2, end.leftCount, end.rightCount, stem.FlagCount});
        }
    }
    return stems;
}

// The scan's stem of the same staff nearest a clean stem's column; it must
// stand within three columns of it.
const StemReading* NearestStem(const std::vector<StemReading>& stems, int staff, int x)
{
    const StemReading* pNearest = nullptr;
    for (const StemReading& s : stems)
        if (s.staff == staff && (pNearest == nullptr || std::abs(s.x - x) < std::abs(pNearest->x - x)))
            pNearest = &s;
    EXPECT_TRUE(pNearest != nullptr && std::abs(pNearest->x - x) <= 3) << "no stem near x " << x;
    return pNearest;
}

} // namespace

TEST(ScanPages, EveryStemOfABeamedGroupKeepsItsBeamOnAScan)
{
    // Lines of benchmark pages at 300 dpi and their scan-like twins. Every
    // stem the clean line beams keeps a beam on the scan, and a stem with
    // two lines on both sides keeps them.
    struct Line {
        const char* name;
        int minBeamed; // stems the clean line beams
        const char* why;
    };
    const Line lines[] = {
        // s01009 by LilyPond p1. In bar 12 the scan runs a sixteenth group's
        // two beam lines and the staff line between them together beside the
        // chord's stem, so that stem traced nothing while its neighbours
        // traced the beam across it; in bar 10 a ledger line the scan
        // thickened stood beside an eighth's stem on the side its beam
        // leaves free, and joined with the beam it tilted the end's line off
        // its partner's.
        {"beamed-sixteenths-lilypond-300dpi", 20, "beam lines run together, a thickened ledger line"},
        // s01003 by Verovio p2, the lowest staff's line. The page is turned
        // level by shifting bands of rows, and the thin stems of the beams
        // hanging under the staff step a column or two aside at the bottom
        // line: they stopped there, short of their beams, and five of them
        // lost their beams.
        {"beamed-eighths-verovio-300dpi", 8, "stems stepped aside by the turning"},
        // s01002 by LilyPond p2 at 200 dpi, the top line. A beam rising to
        // the top line runs along it into the right stem: there the beam
        // and the line are one band, and on the scan the thickened line
        // held the band's edge so long that where the beam drops away from
        // it the band was lost, short of the left stem; neither stem kept
        // the beam and the pair came out as quarters.
        {"beam-leaving-a-staff-line-lilypond-200dpi", 6, "a beam leaving the line it runs along"},
        // s01002 by LilyPond p3 at 200 dpi, the last three staves. A beam
        // falling to the bottom line runs into it at the right stem, and the
        // scan's thick line made that stem trace a few columns along the
        // line only; the piece, tilted as the line is, and the left stem's
        // whole beam were not joined, and the pair came out as quarters.
        {"beam-into-a-staff-line-lilypond-200dpi", 19, "a beam ending in the line it falls to"},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(std::string(line.name) + ": " + line.why);
        const std::string base = std::string(OMRDEV_PAGES_DIR) + "/" + line.name;
        LocatedPage clean(base + "-g4.tif");
        LocatedPage scan(base + "-scan-g4.tif");
        ASSERT_EQ(scan.locator->StaveCount(), clean.locator->StaveCount());
        const std::vector<StemReading> cleanStems = ReadStems(clean), scanStems = ReadStems(scan);
        int beamed = 0;
        for (const StemReading& c : cleanStems) {
            if (c.left == 0 && c.right == 0)
                continue;
            ++beamed;
            const StemReading* pNearest = NearestStem(scanStems, c.staff, c.x);
            ASSERT_NE(pNearest, nullptr);
            EXPECT_TRUE(pNearest->left > 0 || pNearest->right > 0) << "stem at x " << c.x << " of staff " << c.staff << " lost its beam";
            if (c.left == 2 && c.right == 2) {
                EXPECT_EQ(pNearest->left, 2) << "stem at x " << c.x;
                EXPECT_EQ(pNearest->right, 2) << "stem at x " << c.x;
            }
        }
        EXPECT_GE(beamed, line.minBeamed);
    }
}

TEST(ScanPages, ABeamTracedToAPinholeGoesOnPastIt)
{
    // s01002 by LilyPond p4 at 400 dpi scan-like, the fourth staff (bar 9):
    // the scan left a pinhole in the beam of an eighth pair where the beam
    // meets the top line. The run through the band's middle stopped at the
    // hole and the trace ended there, short of the left stem; with one stem
    // the beam was dropped and the pair came out as quarters. (The staff's
    // scan loses a sixteenth's stem at x 1509 besides, so it is no line of
    // the table above.)
    const std::string base = std::string(OMRDEV_PAGES_DIR) + "/beam-with-a-pinhole-lilypond-400dpi";
    LocatedPage clean(base + "-g4.tif");
    LocatedPage scan(base + "-scan-g4.tif");
    ASSERT_EQ(scan.locator->StaveCount(), 1);
    const std::vector<StemReading> cleanStems = ReadStems(clean), scanStems = ReadStems(scan);
    for (const int x : {958, 1169}) {
        const StemReading* pClean = NearestStem(cleanStems, 0, x);
        const StemReading* pScan = NearestStem(scanStems, 0, x);
        ASSERT_TRUE(pClean != nullptr && pScan != nullptr);
        EXPECT_EQ(pClean->left + pClean->right, 1) << "clean stem at x " << x;
        EXPECT_EQ(pScan->left + pScan->right, 1) << "scan stem at x " << x;
    }
}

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

TEST(ScanPages, AFlagPastAStemThatStepsAsideIsCounted)
{
    // A line of s01001 by Verovio p1 at 300 dpi (bars 30 to 35) and its
    // scan-like twin. The scan is turned level by shifting bands of rows;
    // in bar 31 a band's edge crosses the down stem of an eighth where its
    // flag's wedge begins, and the stem below stands two columns aside in
    // the wedge. The stroke stopped at the step, so the wedge lay past the
    // stem's end and the eighth was read as a quarter. Every stem the clean
    // line gives flags keeps their count on the scan.
    const std::string base = std::string(OMRDEV_PAGES_DIR) + "/flagged-eighths-verovio-300dpi";
    LocatedPage clean(base + "-g4.tif");
    LocatedPage scan(base + "-scan-g4.tif");
    const std::vector<StemReading> cleanStems = ReadStems(clean), scanStems = ReadStems(scan);
    int flagged = 0;
    for (const StemReading& c : cleanStems) {
        if (c.flags == 0)
            continue;
        ++flagged;
        const StemReading* pNearest = NearestStem(scanStems, c.staff, c.x);
        ASSERT_NE(pNearest, nullptr);
        EXPECT_EQ(pNearest->flags, c.flags) << "stem at x " << c.x;
    }
    EXPECT_EQ(flagged, 2);
}

TEST(ScanPages, FlagsWhoseRootsAScanRunsTogetherAreCountedByTheirTeeth)
{
    // Staves of scan-like 300 dpi pages by LilyPond, the rest of each page
    // made white so that it is turned as scanned. The scan runs the roots
    // of the flags together beside the stem, and the flag network read one
    // flag fewer on the blurred square; each flag's outer stroke still
    // stands apart. Read one short, the note took the next one's onset and
    // the rest of the bar came late.
    struct Case {
        const char* page;
        int x; // the stem's column as the page is turned level
        int flags;
    };
    const Case cases[] = {
        // s01006 p1, bar 2: the A5 thirty-second under the fermata.
        {"thirty-second-flags-run-together-lilypond-300dpi-scan-g4.tif", 500, 3},
        // s01011 p1, bar 3: the chord of sixty-fourths from C#5 to C6.
        {"sixty-fourth-chord-flags-run-together-lilypond-300dpi-scan-g4.tif", 1639, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/" + c.page);
        const std::vector<StemReading> stems = ReadStems(page);
        const StemReading* pStem = NearestStem(stems, 0, c.x);
        ASSERT_NE(pStem, nullptr);
        EXPECT_EQ(pStem->flags, c.flags);
    }
}

TEST(ScanPages, LeftoverInkOfAScanIsARestOnlyWhereTheCleanLineHasOne)
{
    // Lines of benchmark pages and their scan-like twins. What the notes
    // leave of a scan was named rests by the rest network; each rest the
    // leftovers give the scan stands where the clean line has a rest of its
    // value.
    struct Line {
        const char* name;
        const char* why;
    };
    const Line lines[] = {
        // The bass staff of s01002 by LilyPond p4 at 400 dpi (bar 10),
        // which holds no rest: specks and a beam's and a slur's scraps read
        // as eighth and half rests, too narrow or too short for the signs.
        {"leftover-rests-lilypond-400dpi", "specks and scraps"},
        // The second line of s01001 by Verovio p1 at 300 dpi (bars 8 to 12):
        // in bar 12 a tie over two heads, thickened by the scan, read as a
        // whole rest, though its box is less than half black.
        {"leftover-tie-verovio-300dpi", "a tie's arc"},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(std::string(line.name) + ": " + line.why);
        const std::string base = std::string(OMRDEV_PAGES_DIR) + "/" + line.name;
        LocatedPage clean(base + "-g4.tif");
        LocatedPage scan(base + "-scan-g4.tif");
        DispatchPageLeftovers(clean.ctx, *clean.locator, nullptr);
        const std::size_t located = scan.ctx.rests.size();
        DispatchPageLeftovers(scan.ctx, *scan.locator, nullptr);
        for (std::size_t n = located; n < scan.ctx.rests.size(); ++n) {
            const PageContext::LocatedSymbol& rest = scan.ctx.rests[n];
            const int space = scan.ctx.staffTable->entries[rest.staff].lineSpacing;
            const int x = (rest.rect.left + rest.rect.right) / 2;
            const bool printed = std::any_of(
                clean.ctx.rests.begin(), clean.ctx.rests.end(), [&](const PageContext::LocatedSymbol& c) {
                    return c.staff == rest.staff && c.first == rest.first &&
                           std::abs((c.rect.left + c.rect.right) / 2 - x) < space;
                });
            EXPECT_TRUE(printed) << "a rest of value " << rest.first << " at " << rest.rect.left << ","
                                 << rest.rect.top;
        }
    }
}

TEST(ScanPages, ASixtyFourthRestKeepsItsFourHooksWhereTheTurnedLinesStep)
{
    // The last system of s01006 by Verovio p3 at 300 dpi (bar 32) and its
    // scan-like twin, with a sixty-fourth rest on each staff. The scan is
    // turned level by shifting bands of rows, and each staff line the rest
    // crosses climbs a row inside the rest's box: that row was black across
    // the box without reaching past both its sides, so it counted as a
    // hook, six in all, and the rest was lost. Every sixty-fourth rest the
    // clean system reads, the scan reads at its place.
    const std::string base = std::string(OMRDEV_PAGES_DIR) + "/sixty-fourth-rests-verovio-300dpi";
    LocatedPage clean(base + "-g4.tif");
    LocatedPage scan(base + "-scan-g4.tif");
    int sixtyFourths = 0;
    for (const PageContext::LocatedSymbol& c : clean.ctx.rests) {
        if (c.first != 8)
            continue;
        ++sixtyFourths;
        const int space = clean.ctx.staffTable->entries[c.staff].lineSpacing;
        const int x = (c.rect.left + c.rect.right) / 2;
        const bool read =
            std::any_of(scan.ctx.rests.begin(), scan.ctx.rests.end(), [&](const PageContext::LocatedSymbol& r) {
                return r.staff == c.staff && r.first == 8 && std::abs((r.rect.left + r.rect.right) / 2 - x) < space;
            });
        EXPECT_TRUE(read) << "the sixty-fourth rest of staff " << c.staff << " at x " << x;
    }
    EXPECT_EQ(sixtyFourths, 2);
}

TEST(ScanPages, ASharpJoinedToTheBeamsOfAGroupMakesNoNoteInside)
{
    // s01006 by Verovio p1, bar 9 of the upper staff: the scan joins the
    // left upright of a sharp to the top beam of a 64th group, so the
    // stroke reaches down through the beams, and their ink under it read
    // as a head. The stroke came out as a quarter note inside the group,
    // and every note after it in the bar a quarter late.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/sharp-joined-to-a-beam-stack-verovio-300dpi-scan-g4.tif");
    ASSERT_GE(page.locator->StaveCount(), 1);
    CLocStave& stave = *page.locator->GetStave(0);
    int beamed = 0;
    int first = 1 << 30;
    int last = -1;
    for (int n = 0; n < stave.StemCount(); ++n) {
        const CLocStem& stem = stave.GetStem(n);
        if (stem.Ends[0].HasLines() || stem.Ends[1].HasLines()) {
            ++beamed;
            first = std::min(first, stem.StemRect.left);
            last = std::max(last, stem.StemRect.right);
        }
    }
    EXPECT_GE(beamed, 6);
    for (int n = 0; n < stave.StemCount(); ++n) {
        const CLocStem& stem = stave.GetStem(n);
        if (stem.NoteCount > 0 && stem.StemRect.left > first && stem.StemRect.right < last)
            EXPECT_TRUE(stem.Ends[0].HasLines() || stem.Ends[1].HasLines())
                << "an unbeamed note at x " << stem.StemRect.left << " inside the beamed group";
    }
}
