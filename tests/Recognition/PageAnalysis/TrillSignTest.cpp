// The trill sign test on a drawn "tr" above a staff; a stand-in network
// records the windows it is asked about.
#include "Recognition/PageAnalysis/TrillSign.h"

#include "TestPage.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::test {
namespace {

// A staff of 3-pixel lines 10 apart from row 200 (middles 201 ... 241) on
// an engine image 300 x 300 (ink 0).
struct TrillPage {
    TrillPage() : pixels(300 * 300, 255)
    {
        table.staffCount = 1;
        table.entries[0] = LevelStaffEntry(20, 280, 200, 10);
        for (int j = 0; j < 5; ++j)
            Ink(20, 200 + 10 * j, 280, 203 + 10 * j);
    }
    void Ink(int left, int top, int right, int bottom)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                pixels[std::size_t(y * 300 + x)] = 0;
    }
    // A t (stem and bar) with an r right of it, from row top, left x.
    void DrawTr(int x, int top)
    {
        Ink(x + 4, top, x + 9, top + 24);       // the t's stem
        Ink(x, top + 6, x + 14, top + 10);      // its bar
        Ink(x + 14, top + 8, x + 16, top + 21); // the r's stroke
        Ink(x + 14, top + 8, x + 20, top + 11); // its arm
    }
    glyphon::SymbolData Locate(const glyphon::SymbolBox& box, std::vector<glyphon::SymbolBox> text = {})
    {
        asked.clear();
        TrillLocator locator({pixels.data(), 300, 300}, table,
                             [&](const glyphon::SymbolBox& window) {
                                 asked.push_back(window);
                                 return glyphon::SymbolData{window, glyphon::code::Trill, 0.9f};
                             },
                             std::move(text));
        return locator.LocateTrill(box);
    }

    std::vector<uint8_t> pixels;
    StaffTable table;
    std::vector<glyphon::SymbolBox> asked;
};

} // namespace

TEST(TrillSign, ATrAboveTheStaffIsRebuiltAndAskedAboutInASquareAroundIt)
{
    TrillPage page;
    page.DrawTr(100, 150);
    const glyphon::SymbolData result = page.Locate({98, 148, 24, 30});
    ASSERT_EQ(page.asked.size(), 1u);
    EXPECT_EQ(result.code, glyphon::code::Trill);
    EXPECT_EQ(result.box, (glyphon::SymbolBox{100, 150, 20, 24}));
    // Twice the sign's height, around its centre.
    EXPECT_EQ(page.asked[0], (glyphon::SymbolBox{85, 137, 48, 48}));
    // On the staff's lines nothing is asked.
    EXPECT_EQ(page.Locate({98, 198, 24, 30}).code, 0);
    EXPECT_TRUE(page.asked.empty());
}

TEST(TrillSign, SignsOfTheWrongShapeOrInsideTextAreNotAsked)
{
    {
        // Seven tenths as wide as tall: no trill.
        TrillPage page;
        page.Ink(100, 150, 114, 170);
        page.Locate({98, 148, 20, 24});
        EXPECT_TRUE(page.asked.empty());
    }
    {
        // Eight tenths: asked.
        TrillPage page;
        page.Ink(100, 150, 116, 170);
        page.Locate({98, 148, 20, 24});
        EXPECT_EQ(page.asked.size(), 1u);
    }
    {
        // A letter of a word: as much ink on either side.
        TrillPage page;
        page.DrawTr(79, 150);
        page.DrawTr(100, 150);
        page.DrawTr(121, 150);
        page.Locate({98, 148, 24, 30}, {{40, 140, 140, 40}});
        EXPECT_TRUE(page.asked.empty());
        page.Locate({98, 148, 24, 30});
        EXPECT_EQ(page.asked.size(), 1u) << "outside text it is asked";
    }
    {
        // At the page's top the square reaches outside: a zero window.
        TrillPage page;
        page.DrawTr(100, 2);
        page.Locate({98, 0, 24, 30});
        ASSERT_EQ(page.asked.size(), 1u);
        EXPECT_EQ(page.asked[0], (glyphon::SymbolBox{}));
    }
}

TEST(TrillSign, AWideFirstPartGetsNoSecondPart)
{
    for (const int width : {20, 12}) {
        TrillPage page;
        page.Ink(100, 150, 100 + width, 170);
        // A dot just right of it, where a narrow t's hook would be.
        page.Ink(width + 102, 156, width + 106, 160);
        TrillLocator locator({page.pixels.data(), 300, 300}, page.table,
                             [](const glyphon::SymbolBox& w) { return glyphon::SymbolData{w, 0, 0}; });
        const glyphon::SymbolBox dot = locator.FindTrillDot({100, 150, width, 20}, 10);
        if (width == 20)
            EXPECT_EQ(dot, (glyphon::SymbolBox{}));
        else
            EXPECT_EQ(dot, (glyphon::SymbolBox{114, 156, 4, 4}));
    }
}

} // namespace qv::test
