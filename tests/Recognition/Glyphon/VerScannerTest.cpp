#include "Recognition/Glyphon/VerScanner.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace glyphon;

namespace {

// A white image with the listed pixels set to the given sample.
std::shared_ptr<Image> Drawn(std::uint32_t w, std::uint32_t h, std::initializer_list<std::pair<int, int>> pixels,
                             std::uint8_t ink = 0)
{
    auto image = std::make_shared<Image>(w, h, Image::FormatGray);
    image->Fill(255);
    for (const auto& [x, y] : pixels)
        image->At(x, y) = ink;
    return image;
}

std::vector<SymbolBox> Scan(const std::shared_ptr<Image>& image, SymbolBox area = {})
{
    VerScanner scanner(image, area);
    EXPECT_TRUE(scanner.Run());
    std::vector<SymbolBox> boxes;
    const auto components = scanner.TakeComponents();
    for (const auto& component : *components)
        boxes.push_back(component->Bounds());
    return boxes;
}

} // namespace

TEST(VerScanner, DarknessLimitIs170)
{
    EXPECT_EQ(Scan(Drawn(5, 5, {{2, 2}}, 170)).size(), 1u);
    EXPECT_TRUE(Scan(Drawn(5, 5, {{2, 2}}, 171)).empty());
}

TEST(VerScanner, DiagonalContactJoins)
{
    // Column 4 ends at row 9, column 5 starts at row 10.
    const auto boxes = Scan(Drawn(10, 20, {{4, 7}, {4, 8}, {4, 9}, {5, 10}, {5, 11}}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], (SymbolBox{4, 7, 2, 5}));
    // A gap of one row does not.
    EXPECT_EQ(Scan(Drawn(10, 20, {{4, 7}, {5, 9}})).size(), 2u);
}

TEST(VerScanner, ArmsOfAVBecomeOneComponent)
{
    const auto image = Drawn(9, 6, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 3}, {6, 2}, {7, 1}, {8, 0}});
    VerScanner scanner(image, {});
    scanner.Run();
    const auto components = scanner.TakeComponents();
    ASSERT_EQ(components->size(), 1u);
    EXPECT_EQ((*components)[0]->Bounds(), (SymbolBox{0, 0, 9, 5}));
    EXPECT_EQ((*components)[0]->columns.size(), 9u);
    EXPECT_EQ(scanner.TakeComponents(), nullptr);
}

TEST(VerScanner, RunsEndAtTheAreaAndComponentsComeInFinishingOrder)
{
    // A: columns 1-2 (finishes first). B: a run reaching the bottom row of
    // the area in column 6, the last column: emitted by the final flush.
    // C: column 4, finishes after A.
    const auto image = Drawn(12, 12, {{1, 1}, {2, 1}, {4, 5}, {6, 8}, {6, 9}, {6, 10}, {6, 11}, {7, 3}});
    const auto boxes = Scan(image, {0, 0, 7, 10});
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], (SymbolBox{1, 1, 2, 1}));
    EXPECT_EQ(boxes[1], (SymbolBox{4, 5, 1, 1}));
    EXPECT_EQ(boxes[2], (SymbolBox{6, 8, 1, 2})); // cut at row 9, the area's last
}

TEST(VerScanner, AreasWithoutColumns)
{
    const auto image = Drawn(10, 10, {{3, 3}});
    EXPECT_EQ(Scan(image, {0, 0, 0, 0}).size(), 1u); // the whole image
    EXPECT_TRUE(Scan(image, {2, 2, 0, 5}).empty());
    EXPECT_TRUE(Scan(image, {-50, -50, 20, 20}).empty()); // off the image
    EXPECT_EQ(Scan(image, {-5, -5, 100, 100}).size(), 1u);
}
