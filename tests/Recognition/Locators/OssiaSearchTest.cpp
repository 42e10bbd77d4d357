// The ossia search of a page: the areas above a staff that may hold a small
// staff, the ossias found there inserted before their staff with barline
// lists of their own, a full table left as it is, and the partial staves
// the stave finder found taken for ossias.
#include "Recognition/Locators/OssiaSearch.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qv::test {
namespace {

// A page with a staff of space 20 at index 0 (top line 40) and the searched
// staff at index 1 (top line 300), both across the page; above the searched
// one, two small staves of five 2-pixel lines 12 apart from row 200, over
// columns 100-399 and 600-899. Each staff's barline lists hold its own
// barlines, told apart by their left edges.
struct OssiaSearchPage {
    explicit OssiaSearchPage(int tableStaves = 2) : bits(1000, 500)
    {
        for (const int left : {100, 600})
            for (int j = 0; j < 5; ++j)
                bits.Fill(left, 200 + 12 * j, left + 300, 202 + 12 * j);
        for (int j = 0; j < 5; ++j)
            bits.Fill(0, 300 + 20 * j, 1000, 303 + 20 * j);
        bits.Runs();
        pTable = &table;
        locator = std::make_unique<CPageLocator>(bits.runs.get(), &pTable);
        table.staffCount = tableStaves;
        table.entries[0] = LevelStaffEntry(0, 999, 40, 20);
        for (int i = 1; i < tableStaves; ++i)
            table.entries[i] = LevelStaffEntry(0, 999, 300, 20);
        for (BarlineTable* pBarlines : {onStaff.get(), gaps.get()})
            for (int i = 0; i < kMaxStaves; ++i) {
                StaveBarlineList& list = pBarlines->lists[i];
                list.cells[0].left = 2;
                list.cells[1] = BarlineCell{int16_t(i), 0, int16_t(i + 2), 10, 1};
            }
    }
    int Find() { return FindOssias(*bits.runs, table, onStaff.get(), gaps.get(), *locator); }
    // The staff whose barlines a list holds, -1 for an empty list.
    static int Owner(const StaveBarlineList& list) { return list.Count() > 1 ? list.cells[1].left : -1; }

    TestPage bits;
    StaffTable table;
    StaffTable* pTable = nullptr;
    std::unique_ptr<CPageLocator> locator;
    std::unique_ptr<BarlineTable> onStaff = std::make_unique<BarlineTable>();
    std::unique_ptr<BarlineTable> gaps = std::make_unique<BarlineTable>();
};

} // namespace

TEST(OssiaSearch, EachSmallStaffAboveAStaffIsInsertedBeforeItWithEmptyBarlineLists)
{
    OssiaSearchPage page;
    // Two areas above the searched staff, from a space below the staff
    // above it (bottom line at row 121).
    const std::vector<IntRect> areas = OssiaSearchAreas(*page.bits.runs, page.table, 1);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0], (IntRect{100, 141, 400, 301}));
    EXPECT_EQ(areas[1], (IntRect{600, 141, 900, 301}));
    // The staff above has none: the ossias are the searched staff's.
    EXPECT_TRUE(OssiaSearchAreas(*page.bits.runs, page.table, 0).empty());

    EXPECT_EQ(page.Find(), 2);
    const StaffTable& table = page.table;
    ASSERT_EQ(table.staffCount, 4);
    for (const int i : {1, 2}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table.entries[i].ossiaMark, 1);
        EXPECT_EQ(table.entries[i].left, i == 1 ? 100 : 600);
        EXPECT_EQ(table.entries[i].breakpoints[0].lineY[0], 200);
        EXPECT_EQ(table.entries[i].lineSpacing, 12);
        EXPECT_NE(table.entries[i].systemFlags & kSystemJoinsBelow, 0);
    }
    EXPECT_EQ(table.entries[3].breakpoints[0].lineY[0], 301); // the searched staff, now one of their system
    EXPECT_NE(table.entries[3].systemFlags & kSystemJoinsAbove, 0);
    for (const BarlineTable* pBarlines : {page.onStaff.get(), page.gaps.get()}) {
        EXPECT_EQ(OssiaSearchPage::Owner(pBarlines->lists[0]), 0);
        EXPECT_EQ(OssiaSearchPage::Owner(pBarlines->lists[1]), -1);
        EXPECT_EQ(OssiaSearchPage::Owner(pBarlines->lists[2]), -1);
        EXPECT_EQ(OssiaSearchPage::Owner(pBarlines->lists[3]), 1);
    }
}

TEST(OssiaSearch, AFullTableTakesNoOssiaAndKeepsEveryBarlineList)
{
    // 36 staves: an ossia would need a 37th entry in the table and in both
    // barline tables.
    OssiaSearchPage page(kMaxStaves);
    EXPECT_EQ(page.Find(), 0);
    EXPECT_EQ(page.table.staffCount, kMaxStaves);
    EXPECT_EQ(page.table.entries[1].ossiaMark, 0);
    for (const BarlineTable* pBarlines : {page.onStaff.get(), page.gaps.get()})
        for (int i = 0; i < kMaxStaves; ++i)
            EXPECT_EQ(OssiaSearchPage::Owner(pBarlines->lists[i]), i);
}

TEST(OssiaSearch, APartialStaffTheFinderJoinedToTheStaffBelowIsItsOssia)
{
    struct Case {
        const char* name;
        int right;         // of the upper staff (the lower one runs 0-999)
        int space;         // the upper staff's (the lower one's is 20)
        int systemFlags;   // the upper staff's
        int splitFlags;    // the upper staff's
        bool ossia;
    } cases[] = {
        {"a quarter of the width, smaller lines", 250, 14, kSystemJoinsBelow, 0, true},
        {"three quarters, the same space", 740, 20, kSystemJoinsBelow, 0, true},
        {"more than three quarters", 800, 14, kSystemJoinsBelow, 0, false},
        {"lines further apart", 250, 22, kSystemJoinsBelow, 0, false},
        {"a system of its own", 250, 14, 0, 0, false},
        {"a part of a split system", 250, 14, kSystemJoinsBelow, kSplitLeftPart, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StaffTable table;
        table.staffCount = 2;
        table.entries[0] = LevelStaffEntry(0, c.right, 40, c.space);
        table.entries[0].systemFlags = c.systemFlags;
        table.entries[0].splitFlags = c.splitFlags;
        table.entries[1] = LevelStaffEntry(0, 999, 300, 20);
        table.entries[1].systemFlags = kSystemJoinsAbove;
        EXPECT_EQ(MarkPartialStaves(table), c.ossia ? 1 : 0);
        EXPECT_EQ(table.entries[0].ossiaMark, c.ossia ? 1 : 0);
        EXPECT_EQ(table.entries[1].ossiaMark, 0);
    }
}

} // namespace qv::test
