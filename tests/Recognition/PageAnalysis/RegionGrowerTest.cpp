// Component boxes and the ink searches on an engine image (ink 0).
#include "Recognition/PageAnalysis/RegionGrower.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::test {
namespace {

struct Image {
    Image(int w, int h) : pixels(std::size_t(w * h), 255), image{pixels.data(), w, h} {}
    void Ink(int left, int top, int right, int bottom)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                pixels[std::size_t(y * image.width + x)] = 0;
    }
    std::vector<uint8_t> pixels;
    EngineImage image;
};

} // namespace

TEST(RegionGrower, ABlobsBoxTakesInWhatTouchesItEvenAtACorner)
{
    Image page(60, 40);
    page.Ink(10, 10, 20, 15); // a bar
    page.Ink(20, 15, 25, 30); // touching it only at a corner
    page.Ink(40, 10, 51, 12); // a bar 11 wide, apart
    RegionGrower grower(page.image);
    EXPECT_EQ(grower.ComponentBox({12, 12}), (glyphon::SymbolBox{10, 10, 15, 20}));
    // Inside a clip the blob ends at its edge.
    EXPECT_EQ(grower.ComponentBox({12, 12}, {0, 0, 22, 40}), (glyphon::SymbolBox{10, 10, 12, 20}));
    // A seed on paper grows the paper around it.
    EXPECT_EQ(grower.ComponentBox({5, 5}), (glyphon::SymbolBox{0, 0, 60, 40}));
    grower.SetLimit(10, 20);
    EXPECT_EQ(grower.ComponentBox({45, 11}), (glyphon::SymbolBox{0, 0, 0, 0}));
    grower.SetLimit(0, 0);
    EXPECT_EQ(grower.ComponentBox({45, 11}), (glyphon::SymbolBox{40, 10, 11, 2}));
}

TEST(RegionGrower, TheFirstLastAndCentralInkOfABox)
{
    Image page(40, 40);
    page.Ink(15, 5, 18, 6);
    page.Ink(12, 30, 20, 31);
    page.Ink(22, 30, 25, 31);
    const glyphon::SymbolBox box{10, 0, 20, 31};
    EXPECT_EQ(FindFirstInk(page.image, box), (InkPoint{15, 5}));
    EXPECT_EQ(FindLastInk(page.image, box), (InkPoint{12, 30})); // the leftmost of the last row
    EXPECT_EQ(FindInkNearCentre(page.image, {0, 0, 10, 10}), (InkPoint{}));
    page.Ink(4, 4, 5, 5);
    EXPECT_EQ(FindInkNearCentre(page.image, {0, 0, 10, 10}), (InkPoint{4, 4})); // the centre itself
    // Off the centre: the spiral right, down, left, left, up, up ... meets it.
    Image other(10, 10);
    other.Ink(3, 3, 4, 4);
    EXPECT_EQ(FindInkNearCentre(other.image, {0, 0, 10, 10}), (InkPoint{3, 3}));
}

} // namespace qv::test
