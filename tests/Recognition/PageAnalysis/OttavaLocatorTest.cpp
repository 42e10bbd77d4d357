// Octave marks found on drawn pages: an 8 (read by a scripted reader), a
// row of dashes and an end hook, above or between staves.
#include "Recognition/PageAnalysis/OttavaLocator.h"

#include "TestPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::test {
namespace {

// Staves of 3-pixel lines 10 apart (staff height 40) from the rows given.
struct OttavaPage {
    explicit OttavaPage(std::vector<int> staffTops) : page(400, 600)
    {
        table.staffCount = int(staffTops.size());
        for (size_t i = 0; i < staffTops.size(); ++i) {
            table.entries[i] = LevelStaffEntry(20, 380, staffTops[i], 10);
            for (int j = 0; j < 5; ++j)
                page.Fill(20, staffTops[i] + 10 * j, 381, staffTops[i] + 10 * j + 3);
        }
    }
    // The 8 at x (15 high), then n dashes 6 x 3 with gaps of 6, from row y.
    void DrawMark(int x, int y, int n)
    {
        page.Fill(x, y - 10, x + 10, y + 5);
        for (int i = 0; i < n; ++i)
            page.Fill(x + 20 + 12 * i, y, x + 26 + 12 * i, y + 3);
        lastDashRight = x + 26 + 12 * (n - 1);
    }
    // The end hook, 16 pixels down (or up) from the row, just right of it.
    void DrawHook(int y, bool down)
    {
        if (down)
            page.Fill(lastDashRight + 1, y + 4, lastDashRight + 3, y + 20);
        else
            page.Fill(lastDashRight + 1, y - 17, lastDashRight + 3, y - 1);
    }
    std::vector<OttavaMark> Locate(const char* text)
    {
        OttavaLocator locator(&page.Runs());
        locator.SetAreaReader([&, text](const IntRect& r) {
            asked.push_back(r);
            OcrSymbolList symbols;
            OcrSymbol word;
            word.Recognized = CString(text);
            word.Rect = CRect(r.left + 18, r.top + 3, r.left + 40, r.bottom - 3);
            symbols.push_back(word);
            return symbols;
        });
        locator.RunOttavaLocator(table, nullptr);
        overlapsMark = locator.OverlapsOttavaMark({150, 165, 160, 170});
        return locator.Marks();
    }

    TestPage page;
    StaffTable table;
    int lastDashRight = 0;
    std::vector<IntRect> asked;
    bool overlapsMark = false;
};

TEST(OttavaLocator, ADashedRowAfterAnEightIsAMarkAboveItsStaff)
{
    OttavaPage page({200});
    page.DrawMark(80, 170, 8);
    page.DrawHook(170, true);
    const std::vector<OttavaMark> marks = page.Locate("8va");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].staff, 0);
    EXPECT_EQ(marks[0].direction, 1);
    EXPECT_EQ(marks[0].blobs.size(), 8u);
    // From the number read to a staff space short of the last dash.
    EXPECT_EQ(marks[0].rect.left, 100);
    EXPECT_EQ(marks[0].rect.right, page.lastDashRight - 10);
    // The first dash, grown by six line thicknesses to the left.
    ASSERT_EQ(page.asked.size(), 1u);
    EXPECT_EQ(page.asked[0].left, 100 - 18);
    EXPECT_EQ(page.asked[0].top, 170 - 9);
    EXPECT_TRUE(page.overlapsMark);
}

TEST(OttavaLocator, WhatIsNoMark)
{
    struct Case {
        const char* name;
        int y;
        int dashes;
        const char* text;
        bool hookDown;
        bool hookUp;
    };
    const Case cases[] = {
        {"one dash", 170, 1, "8", false, false},
        // A scan's two specks beside a letter read as a g.
        {"two dashes", 170, 2, "g", false, false},
        {"text that is no 8", 170, 8, "x", false, false},
        // The band above the first staff starts two staff heights up.
        {"dashes on the band's top row", 121, 8, "8va", false, false},
        // Above the staff with its hook pointing up: it would belong below.
        {"a hook the wrong way", 170, 8, "8va", false, true},
    };
    for (const Case& c : cases) {
        OttavaPage page({200});
        page.DrawMark(80, c.y, c.dashes);
        if (c.hookUp)
            page.DrawHook(c.y, false);
        EXPECT_TRUE(page.Locate(c.text).empty()) << c.name;
    }
    // The g some fonts' 8 is read as counts.
    OttavaPage g({200});
    g.DrawMark(80, 170, 8);
    EXPECT_EQ(g.Locate("g").size(), 1u);
}

TEST(OttavaLocator, AMarkBetweenTwoStavesGoesToTheNearerOne)
{
    // Staff 0 at 100-140, staff 1 at 300-340; the row at 170 is nearer staff 0.
    OttavaPage page({100, 300});
    page.DrawMark(80, 170, 6);
    std::vector<OttavaMark> marks = page.Locate("8vb");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].staff, 0);
    // Read in both bands, once for each staff.
    EXPECT_EQ(page.asked.size(), 2u);

    OttavaPage lower({100, 300});
    lower.DrawMark(80, 270, 6);
    marks = lower.Locate("8va");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].staff, 1);
}

} // namespace
} // namespace qv::test
