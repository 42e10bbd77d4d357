// Multi-measure rests: the bar between its strokes on a five-line staff, its
// count read above it (2 when unreadable), and the column it makes a rest
// of that many measures.
#include "Recognition/Locators/MultiRest.h"
#include "Recognition/Locators/OneStaffPageScore.h"
#include "Recognition/PageAnalysis/TestPage.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/Part.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::test {
namespace {

// A staff with its top line at row 200, lines 20 apart and 3 thick, and a
// multi-measure rest from x 300 to 500: strokes from the second line to the
// fourth at both ends, the bar on the middle line between them.
struct RestPage {
    explicit RestPage(bool bRightStroke = true, int lines = 5, bool bCount = false, int right = 500) : bits(800, 400)
    {
        // A count of two digits above the staff.
        if (bCount) {
            bits.Fill(380, 160, 390, 190);
            bits.Fill(405, 160, 418, 190);
        }
        for (int j = 0; j < lines; ++j)
            bits.Fill(0, 200 + 20 * j, 800, 203 + 20 * j);
        bits.Fill(300, 220, 306, 263);
        bits.Fill(306, 232, right - 6, 250);
        if (bRightStroke)
            bits.Fill(right - 6, 220, right, 263);
        bits.Runs();
        staff = LevelStaffEntry(0, 800, 200, 20);
        staff.lineThickness = 15; // a column's ink through all five lines
        for (StaveBreakpoint& b : staff.breakpoints)
            b.lineCount = b.lineCount > 0 ? lines : 0;
    }
    // The reader hands back the characters given, one symbol each (a
    // "*x" one rejected with x its second choice); the digit reader reads
    // a 1 left of x 400 and a 2 right of it.
    CMmRestReader Reader(std::vector<std::string> texts)
    {
        return CMmRestReader(
            *bits.runs, staff,
            [this, texts](const IntRect& r) {
                asked.push_back(r);
                OcrSymbolList symbols;
                for (const std::string& t : texts) {
                    OcrSymbol symbol;
                    symbol.Recognized = CString(t.substr(0, 1).c_str());
                    if (t.size() > 1)
                        symbol.Alternative = CString(t.substr(1).c_str());
                    symbols.push_back(symbol);
                }
                return symbols;
            },
            [](const IntRect& r) { return r.right <= 400 ? 1 : 2; });
    }

    TestPage bits;
    StaffEntry staff;
    std::vector<IntRect> asked;
};

const IntRect kCandidate{100, 100, 700, 300};

} // namespace

TEST(MultiRests, TheBarBetweenItsStrokesIsReadWithItsCountAndAnUnreadableCountIsTwo)
{
    const struct {
        std::vector<std::string> texts;
        int count;
        bool inked = false;
    } cases[] = {
        {{"4"}, 4}, {{"1", "2"}, 12}, {{"1", "O"}, 10}, {{"l", "2"}, 12}, {{"B"}, 8}, {{"1"}, 2}, {{"x"}, 2}, {{}, 2},
        // The page's count, in ink: the text engine's second choice "g"
        // gives way to the digits read one by one.
        {{"*g"}, 12, true},
    };
    for (const auto& c : cases) {
        RestPage page(true, 5, c.inked);
        CMmRestReader reader = page.Reader(c.texts);
        ASSERT_TRUE(reader.Read(kCandidate)) << c.count;
        EXPECT_EQ(reader.Bar(), (IntRect{300, 221, 500, 261}));
        EXPECT_EQ(reader.Count(), c.count) << (c.texts.empty() ? "" : c.texts[0]);
        // The number is looked for above the staff over the bar's middle.
        ASSERT_EQ(page.asked.size(), 1u);
        EXPECT_EQ(page.asked[0].left, 350);
        EXPECT_EQ(page.asked[0].right, 450);
        EXPECT_LE(page.asked[0].bottom, 201);
    }
    // No closing stroke: no multi-measure rest; nor on a four-line staff.
    RestPage open(false);
    EXPECT_FALSE(open.Reader({"4"}).Read(kCandidate));
    RestPage four(true, 4);
    EXPECT_FALSE(four.Reader({"4"}).Read(kCandidate));
    EXPECT_TRUE(four.asked.empty());
    // Nor a bar under two spaces long: a time signature's 6 over 4 leaves
    // such a one on the middle line, between the 6's bowl and the 4's arm.
    RestPage narrow(true, 5, false, 338);
    EXPECT_FALSE(narrow.Reader({"4"}).Read(kCandidate));
    RestPage two(true, 5, false, 340);
    EXPECT_TRUE(two.Reader({"4"}).Read(kCandidate));
}

TEST(MultiRests, ARestMakesItsColumnARestOfItsMeasures)
{
    OneStaffPageScore page;
    ASSERT_TRUE(page.begun);
    CScoreBuilder& builder = *page.builder;
    ASSERT_NE(builder.EmitBarline(0, 700, -1), nullptr);
    ASSERT_NE(builder.EmitBarline(0, 1400, -1), nullptr);
    ASSERT_NE(builder.EmitChord(0, 300, 3, 0, 1), nullptr);
    CLocMgrMultiRests rests;
    rests.AddValueItem(0, {900, 221, 1300, 261}, 7);
    rests.AddValueItem(0, {1500, 221, 1800, 261}, 12);
    rests.AddValueItem(0, {300, 221, 500, 261}, 1); // one measure is no multi-measure rest
    rests.EmitAll(builder, 0);
    const auto& columns = page.pScore->GetPart(0)->GetSystemManager()->GetSystems();
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0]->GetMultiRest(), 0);
    EXPECT_EQ(columns[1]->GetMultiRest(), 7);
    EXPECT_EQ(columns[2]->GetMultiRest(), 12);
}

} // namespace qv::test
