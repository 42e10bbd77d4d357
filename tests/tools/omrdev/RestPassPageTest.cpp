// The rest pass on a scanned page (pages/slur-start-inside-the-staff-
// lilypond-300dpi-scan-g4.tif, one grand-staff system cut from a generated
// piano score): the thickened start of a slur, which dips from over the
// staff between its top two lines just after the clef, is no rest, while
// the half rest of the lower staff's second bar is still read; and a rest
// over the staff whose hooks slant off its foot's columns
// (pages/thirty-second-rest-over-the-staff-verovio-200dpi-g4.tif); and
// sixteenth rests of scans with a speck just over them
// (pages/sixteenth-rest-a-speck-*-verovio-300dpi-scan-g4.tif); and a half
// rest under a line the scan broke into dashes
// (pages/half-rest-under-a-broken-line-verovio-300dpi-scan-g4.tif).
#include "LocatedPage.h"
#include "RecognisedPage.h"

#include "Score/Rest.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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

TEST(RestPassPage, ASixtyFourthRestOnATablatureIsReadAtTheGuitarStaffsSize)
{
    // The second system of golden s00104 by Verovio (400 dpi scan-like,
    // columns 250 to 1779 and rows 990 to 1639): a guitar staff over its
    // tablature, whose second bar opens with a 64th rest drawn at the guitar
    // staff's size across the tablature's middle lines, specks of the scan
    // over it. The pass read no staff but five-line ones, so the bar's
    // chords stood a 64th early; the frets, the tablature's chords stacked
    // line over line and its time signature are no rests.
    omrdev_test::LocatedPage page(std::string(OMRDEV_PAGES_DIR) +
                                  "/sixty-fourth-rest-on-a-tablature-verovio-400dpi-scan-g4.tif");
    ASSERT_TRUE(page.failed.empty()) << page.failed;
    ASSERT_EQ(page.ctx.staffTable->staffCount, 2);
    std::vector<std::pair<int, int>> tablature;
    for (const PageContext::LocatedSymbol& rest : page.ctx.rests)
        if (rest.staff == 1)
            tablature.push_back({rest.rect.left, rest.first});
    ASSERT_EQ(tablature.size(), 1u);
    EXPECT_NEAR(tablature[0].first, 858, 8);
    EXPECT_EQ(tablature[0].second, 8);
}

TEST(RestPassPage, AScansSpeckAfterARestIsNoDot)
{
    // Eighth rests of scan-like LilyPond pages at 300 dpi (crops of one
    // staff each), a speck 3 pixels across a space or so after each: on
    // staves 18.7 apart the whole spacing of 18 let it pass as a fifth of
    // a space, and the rest was read dotted, its bar an eighth's half late.
    struct Case {
        const char* page;
        int left; // the rest's columns in the crop
        int right;
    };
    const Case cases[] = {
        // s01010 p1, bar 5 of the upper staff.
        {"eighth-rest-a-speck-after-lilypond-300dpi-scan-g4.tif", 159, 180},
        // s01011 p1, bar 10 of the lower staff.
        {"eighth-rest-a-speck-beside-lilypond-300dpi-scan-g4.tif", 249, 271},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        omrdev_test::LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/" + c.page);
        ASSERT_TRUE(page.failed.empty()) << page.failed;
        int eighths = 0;
        for (const PageContext::LocatedSymbol& rest : page.ctx.rests) {
            const int middle = (rest.rect.left + rest.rect.right) / 2;
            if (rest.first != 5 || middle < c.left - 10 || middle > c.right + 10)
                continue;
            ++eighths;
            EXPECT_EQ(rest.count, 0) << "dots of the rest at " << rest.rect.left;
        }
        EXPECT_EQ(eighths, 1);
    }
}

TEST(RestPassPage, AThirtySecondRestOverTheStaffIsReadWithItsHooks)
{
    // The second piano system of a 200 dpi page by Verovio, recognised as
    // the job does: in the upper staff's second bar the upper voice's
    // thirty-second rest stands with its foot between the top two lines and
    // its hooks over the staff, slanting right of the foot's columns. Its
    // ink was followed up only within those columns: the foot alone was
    // read, as an eighth rest, and every note of the voice after it came
    // three thirty-seconds late.
    CQuavermill4Doc document;
    omrdev_test::RecognisePage(document,
                               std::string(OMRDEV_PAGES_DIR) + "/thirty-second-rest-over-the-staff-verovio-200dpi-g4.tif",
                               [](CPageRecognizer&) {});
    CScoreObjectList objects;
    document.GetScore()->CollectObjects(&objects);
    int eighths = 0, thirtySeconds = 0;
    for (CScoreObject* pObject : objects)
        if (const auto* pRest = dynamic_cast<const CRestChunk*>(pObject)) {
            eighths += pRest->GetDurationCode() == 5;
            thirtySeconds += pRest->GetDurationCode() == 7;
        }
    EXPECT_EQ(thirtySeconds, 1);
    EXPECT_EQ(eighths, 0);
}

TEST(RestPassPage, ARestWithNoInkBeyondTheStaffEndsAtItsInk)
{
    // A system of a turned 200 dpi scan by Verovio: the alto's sixteenth
    // rest at the start of the bar (columns 212-225) ends on the bottom
    // line, with no ink under it. Its rows once ran on to the
    // last row the line's half takes, a sixteenth's height grew to a
    // thirty-second's, and the bar's later notes came a sixteenth late.
    omrdev_test::LocatedPage page(std::string(OMRDEV_PAGES_DIR) +
                                  "/sixteenth-rest-no-ink-under-the-staff-verovio-200dpi-scan-g4.tif");
    ASSERT_TRUE(page.failed.empty()) << page.failed;
    for (const PageContext::LocatedSymbol& rest : page.ctx.rests)
        EXPECT_NE(rest.first, 7) << "rest of staff " << rest.staff << " at " << rest.rect.left << ","
                                 << rest.rect.top << "-" << rest.rect.bottom;
}

TEST(RestPassPage, ASpeckJustOverASixteenthRestLeavesItASixteenth)
{
    // Single staves of turned 300 dpi scans by Verovio: a speck a space or
    // less over a sixteenth rest's upper hook joined the rest's box, the
    // network's window rose with it and read a thirty-second, and every
    // later note of the bar came a thirty-second early.
    struct Case {
        const char* page;
        int left; // the rest's columns in the crop
        int right;
    };
    const Case cases[] = {
        // s01009 p1, bar 5: the speck between the top two lines.
        {"sixteenth-rest-a-speck-over-it-verovio-300dpi-scan-g4.tif", 879, 904},
        // s01003 p1, bar 7: the speck above the rest's top hook.
        {"sixteenth-rest-a-speck-on-its-hook-verovio-300dpi-scan-g4.tif", 1662, 1685},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        omrdev_test::LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/" + c.page);
        ASSERT_TRUE(page.failed.empty()) << page.failed;
        int sixteenths = 0;
        for (const PageContext::LocatedSymbol& rest : page.ctx.rests) {
            const int middle = (rest.rect.left + rest.rect.right) / 2;
            if (middle < c.left - 10 || middle > c.right + 10)
                continue;
            EXPECT_EQ(rest.first, 6) << "rest at " << rest.rect.left << "," << rest.rect.top << "-"
                                     << rest.rect.bottom;
            sixteenths += rest.first == 6;
        }
        EXPECT_EQ(sixteenths, 1);
    }
}

TEST(RestPassPage, AHalfRestUnderABrokenLineIsNoWholeRest)
{
    // Half a staff of a turned 300 dpi scan by Verovio (s01009 p1, bar 13):
    // the half rest (columns 997-1023) sits on the middle line, a paper gap
    // under the line above, which the scan broke into dashes. Its block's
    // own rows held more ink than that line, were taken for the line, and
    // left no gap on either side: the rest was read as a whole rest, and
    // the bar's later notes came two beats late.
    omrdev_test::LocatedPage page(std::string(OMRDEV_PAGES_DIR) +
                                  "/half-rest-under-a-broken-line-verovio-300dpi-scan-g4.tif");
    ASSERT_TRUE(page.failed.empty()) << page.failed;
    int halves = 0;
    for (const PageContext::LocatedSymbol& rest : page.ctx.rests) {
        const int middle = (rest.rect.left + rest.rect.right) / 2;
        if (middle < 990 || middle > 1030)
            continue;
        EXPECT_EQ(rest.first, 3) << "rest at " << rest.rect.left << "," << rest.rect.top;
        halves += rest.first == 3;
    }
    EXPECT_EQ(halves, 1);
}

} // namespace
} // namespace qv
