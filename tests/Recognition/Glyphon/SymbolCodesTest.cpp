#include "Recognition/Glyphon/SymbolBox.h"
#include "Recognition/Glyphon/SymbolCodes.h"

#include <gtest/gtest.h>

using namespace glyphon;

TEST(SymbolCodes, TimeSignatures)
{
    EXPECT_EQ(TimeSignatureCode(6, 8), 132u);
    EXPECT_EQ(TimeSignatureFraction(132), std::make_pair(6, 8));
    EXPECT_EQ(TimeSignatureCode(3, 16), 0u);
    EXPECT_EQ(TimeSignatureCode(12, 8), 156u);
    EXPECT_EQ(TimeSignatureFraction(133), std::make_pair(-1, -1));
    EXPECT_EQ(TimeSignatureFraction(166), std::make_pair(4, 2));
    EXPECT_EQ(TimeSignNumeralValue(171), -1);
    EXPECT_EQ(TimeSignNumeralValue(172), 1);
    EXPECT_EQ(TimeSignNumeralValue(183), 12);
    EXPECT_EQ(TimeSignNumeralValue(190), 19);
    EXPECT_EQ(TimeSignNumeralValue(191), -1);
}

TEST(SymbolCodes, CharacterShapes)
{
    EXPECT_TRUE(IsTallCharacter(75));
    EXPECT_TRUE(HasDescender(75)); // j
    EXPECT_TRUE(IsTallCharacter(69));
    EXPECT_FALSE(HasDescender(69)); // d
    EXPECT_FALSE(IsTallCharacter(80));
    EXPECT_FALSE(HasDescender(80)); // o
    EXPECT_TRUE(IsTallCharacter(17));
    EXPECT_TRUE(IsTallCharacter(59));
    EXPECT_FALSE(IsTallCharacter(72));
    EXPECT_TRUE(HasDescender(72)); // g
    EXPECT_TRUE(IsAlphanumeric(91));
    EXPECT_FALSE(IsAlphanumeric(92));
    EXPECT_FALSE(IsLetterCode(26));
    EXPECT_TRUE(IsDigitCode(26));
}

TEST(BoxGeometry, GapsOverlapsAndAreas)
{
    const SymbolBox a{10, 0, 10, 5}; // columns 10..19
    const SymbolBox b{20, 0, 10, 5}; // columns 20..29
    const SymbolBox c{15, 0, 26, 5}; // columns 15..40
    EXPECT_EQ(HorizontalGap(a, b), 1);
    EXPECT_EQ(HorizontalGap(b, a), 1);
    EXPECT_EQ(HorizontalGap(a, c), 0);
    EXPECT_EQ(HorizontalOverlap(a, c), 5);
    EXPECT_EQ(IntersectionArea(a, b), 0);
    EXPECT_EQ(IntersectionArea(a, a), 50);
    EXPECT_EQ(VerticalGap(SymbolBox{0, 0, 1, 3}, SymbolBox{0, 10, 1, 3}), 8);
    EXPECT_EQ(InflateBox(a, 2, 1), (SymbolBox{8, -1, 14, 7}));
    EXPECT_EQ(SlopedBar(10, 50, 30, 40, 4).Bounds(), (SymbolBox{10, 40, 21, 14}));
    EXPECT_EQ(BoxText({10, 20, 30, 40}), "[10 20 30 40]");
    EXPECT_EQ(PairText(-1, 2), "[-1 2]");
}

TEST(BoxGeometry, SegmentsAgainstBoxes)
{
    const SymbolBox box{5, 0, 10, 10};
    EXPECT_TRUE(SegmentCrossesBox(box, 0, 5, 20, 5));
    EXPECT_FALSE(SegmentCrossesBox(box, 7, 3, 9, 6));  // wholly inside
    EXPECT_FALSE(SegmentCrossesBox(box, 0, 20, 30, 25)); // below
    EXPECT_TRUE(SegmentCrossesBox(box, 0, -5, 20, 15));  // diagonal through

    IntPoint at;
    bool parallel = true;
    EXPECT_TRUE(SegmentsIntersect({0, 0}, {10, 10}, {0, 10}, {10, 0}, &parallel, &at));
    EXPECT_FALSE(parallel);
    EXPECT_EQ(at.x, 5);
    EXPECT_EQ(at.y, 5);
    EXPECT_TRUE(SegmentsIntersect({0, 0}, {10, 0}, {5, 0}, {20, 0}, &parallel)); // collinear, overlapping
    EXPECT_TRUE(parallel);
    EXPECT_FALSE(SegmentsIntersect({0, 0}, {10, 0}, {0, 1}, {10, 1}));
    EXPECT_TRUE(SegmentsIntersect({3, -5}, {3, 5}, {0, 0}, {10, 2}, nullptr, &at)); // one vertical
    EXPECT_EQ(at.x, 3);
    EXPECT_EQ(at.y, 1); // (0 + 2 x -4 / 10 + 2) / 2 in integers
}
