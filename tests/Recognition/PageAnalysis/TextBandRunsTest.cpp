#include "Recognition/PageAnalysis/TextBandRuns.h"

#include "TestPage.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace qv::test {
namespace {

struct BandRun {
    int x, columns, largest, row;
    bool operator==(const BandRun&) const = default;
};

std::vector<BandRun> BandRuns(const TextBandList& list, int from = 0)
{
    std::vector<BandRun> out;
    for (int i = from; i < list.Count(); ++i)
        out.push_back({list.Entry(i)[0], list.Entry(i)[1], list.Entry(i)[2], list.Entry(i)[3]});
    return out;
}

void PrintTo(const BandRun& r, std::ostream* os)
{
    *os << "{" << r.x << ", " << r.columns << ", " << r.largest << ", " << r.row << "}";
}

// Three bands 60 rows high over columns 100..500 of a 300 dpi page; the
// staff's space 20 and line thickness 3 make the thresholds 30 + the
// band's mean (first and third band) and 33 (second).
const TextBandRegion kTextBands{
    {ShortRect{100, 40, 500, 100}, ShortRect{100, 100, 500, 160}, ShortRect{100, 160, 500, 220}}};

StaffEntry TextStaff()
{
    StaffEntry staff = LevelStaffEntry(0, 600, 300, 20);
    staff.lineThickness = 3;
    return staff;
}

} // namespace

TEST(TextBandRuns, EachBandGivesTheColumnsThatStandOutOnceTheStavesItemsAreTakenOut)
{
    TestPage page(600, 400);
    // First band: a word the first item explains, one beside it of which the
    // second item (grown into the first's) explains only what lies more
    // than a space past the first, a low stroke, and a word no item holds.
    page.Fill(150, 40, 170, 100);
    page.Fill(190, 40, 197, 100);
    page.Fill(250, 80, 260, 100); // 20 high: below the threshold
    page.Fill(450, 40, 456, 100);
    // Second band: ink across it 20 rows deep, which would raise a mean
    // threshold, and a word 40 deep.
    page.Fill(100, 140, 500, 160);
    page.Fill(300, 120, 310, 160);
    // Third band: a word just right of the second band's (one run once
    // merged) and one under an item of the upper list only.
    page.Fill(312, 160, 320, 220);
    page.Fill(400, 160, 410, 220);

    TextBandWork work;
    work.upperItems.Append(150, 40, 152, 100);
    work.upperItems.Append(175, 40, 177, 100);
    work.upperItems.Append(400, 300, 410, 320); // off every band
    work.upperItems.Append(400, 160, 410, 220); // the third band's ink: not its list
    int segmented = 0;
    ASSERT_EQ(FindBandColumnRuns(page.Runs(), TextStaff(), work, kTextBands, [&](TextBandWork&) { ++segmented; }),
              1);
    EXPECT_EQ(segmented, 1);
    EXPECT_EQ(BandRuns(work.runs[0]), (std::vector<BandRun>{{190, 2, 60, 70}, {450, 6, 60, 70}}));
    EXPECT_EQ(BandRuns(work.runs[1]), (std::vector<BandRun>{{300, 10, 40, 130}}));
    EXPECT_EQ(BandRuns(work.runs[2]), (std::vector<BandRun>{{312, 8, 60, 190}, {400, 10, 60, 190}}));
    EXPECT_EQ(BandRuns(work.result),
              (std::vector<BandRun>{{190, 2, 60, 70}, {300, 20, 60, 130}, {400, 10, 60, 190}, {450, 6, 60, 70}}));
    EXPECT_EQ(work.result.LatestStart(), TextBandList::kFirst);

    // A second region adds after the first one's runs; a band with nothing
    // above its threshold adds none, and its latest start is its end.
    const TextBandRegion low{{ShortRect{200, 80, 300, 100}, ShortRect{}, ShortRect{}}};
    const int before = work.runs[0].Used();
    ASSERT_EQ(FindBandColumnRuns(page.Runs(), TextStaff(), work, low), 1);
    EXPECT_EQ(work.runs[0].Used(), before);
    EXPECT_EQ(work.runs[0].LatestStart(), work.runs[0].Used());
}

TEST(TextBandRuns, AnEmptyFirstBandTouchesNothingAndAFullListStartsNoEntry)
{
    TestPage page(600, 400);
    page.Fill(150, 40, 170, 100);
    TextBandWork work;
    bool segmented = false;
    const TextBandRegion empty{{ShortRect{100, 40, 100, 100}, kTextBands.bands[1], kTextBands.bands[2]}};
    EXPECT_EQ(
        FindBandColumnRuns(page.Runs(), TextStaff(), work, empty, [&](TextBandWork&) { segmented = true; }), 0);
    EXPECT_FALSE(segmented);
    EXPECT_EQ(work.result.Used(), TextBandList::kFirst);
    EXPECT_EQ(work.runs[1].Used(), TextBandList::kFirst);

    // 249 entries fill 1000 words; the 250th is not started.
    TextBandList list;
    std::vector<int16_t> profile(600, 0);
    for (int x = 0; x < 600; x += 2)
        profile[std::size_t(x)] = 50;
    EXPECT_EQ(FindThresholdRuns(40, ShortRect{0, 0, 600, 10}, profile, 5, list), 249);
    EXPECT_EQ(list.Used(), 1000);
}

} // namespace qv::test
