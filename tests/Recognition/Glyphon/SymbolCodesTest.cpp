/*
 * Pins down the arithmetic on symbol codes and on boxes with literal examples. The code tests
 * cover time signatures, character shapes and the choice of a 0 or 1 from ranked candidates. The
 * geometry tests fix how pixel boxes count their edges and when segments meet. The functions are
 * called directly on literal values, so the tests share no state and can run in any order.
 */
#include "Recognition/Glyphon/SymbolBox.h"
#include "Recognition/Glyphon/SymbolCodes.h"
#include "Recognition/Glyphon/SymbolData.h"

#include <gtest/gtest.h>

using namespace glyphon;

TEST(SymbolCodes, TimeSignatures)
{
    EXPECT_EQ(TimeSignatureCode(6, 8), 132u);
    EXPECT_EQ(TimeSignatureFraction(132), std::make_pair(6, 8));
    // A signature without a code gives 0, and a code without a fraction gives the pair of -1, so
    // callers must test for these before using the result.
    EXPECT_EQ(TimeSignatureCode(3, 16), 0u);
    EXPECT_EQ(TimeSignatureCode(12, 8), 156u);
    EXPECT_EQ(TimeSignatureFraction(133), std::make_pair(-1, -1));
    EXPECT_EQ(TimeSignatureFraction(166), std::make_pair(4, 2));
    // Numerals run from 172 to 190 and their value is the code less 171; the codes just outside
    // both ends give -1.
    EXPECT_EQ(TimeSignNumeralValue(171), -1);
    EXPECT_EQ(TimeSignNumeralValue(172), 1);
    EXPECT_EQ(TimeSignNumeralValue(183), 12);
    EXPECT_EQ(TimeSignNumeralValue(190), 19);
    EXPECT_EQ(TimeSignNumeralValue(191), -1);
}

// Character codes are ASCII less 31: j is 106 - 31 = 75, and the digits 0 to 9 are 17 to 26.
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

// A time signature's 1 that the character network ranks behind the l of
// its own shape is still the digit 1; a letter of another shape is none.
TEST(SymbolCodes, ZeroOrOneIsTheBestDigitBehindLettersOfItsShape)
{
    struct Case {
        const char* what;
        std::vector<SymbolCandidate> candidates;
        int digit;
    };
    // The rows fit a limit on the ratio of the next other shape's score to the digit's. A 7 at 0.4
    // against a 1 at 0.5 gives 0.8, above 0.5, so no digit; 0.1 against 0.4 gives 0.25, so the 1
    // stands. A limit on the difference would not fit: 0.495 - 0.03 is under 0.5, yet 1 is
    // expected.
    const Case cases[] = {
        {"1 well ahead", {{18, 0.9f}, {77, 0.2f}}, 1},
        {"1 barely ahead of a 7", {{18, 0.5f}, {24, 0.4f}}, -1},
        // LilyPond's 12/8 on a clean 300 dpi page: l 0.628, 1 0.495, ^ 0.030
        {"1 behind l", {{77, 0.628f}, {18, 0.495f}, {63, 0.03f}}, 1},
        {"1 behind l, I and |", {{42, 0.6f}, {93, 0.5f}, {77, 0.45f}, {18, 0.4f}, {72, 0.1f}}, 1},
        {"1 behind l, the next shape too close", {{77, 0.6f}, {18, 0.5f}, {71, 0.45f}}, -1},
        {"l with no digit before another shape", {{77, 0.7f}, {71, 0.1f}, {18, 0.05f}}, -1},
        {"1 behind a letter of another shape", {{71, 0.6f}, {18, 0.5f}}, -1},
        {"0 behind o", {{80, 0.7f}, {17, 0.6f}, {66, 0.1f}}, 0},
        {"o and O only", {{80, 0.7f}, {48, 0.6f}}, -1},
        {"every candidate of the shape of 1", {{77, 0.7f}, {18, 0.6f}}, 1},
        {"none", {}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZeroOrOneAmongCandidates(c.candidates, 0.5f), c.digit) << c.what;
}

TEST(BoxGeometry, GapsOverlapsAndAreas)
{
    const SymbolBox a{10, 0, 10, 5}; // columns 10..19
    const SymbolBox b{20, 0, 10, 5}; // columns 20..29
    const SymbolBox c{15, 0, 26, 5}; // columns 15..40
    // The gap runs from the last pixel of one box to the first of the other, 20 - 19 = 1, so
    // adjacent boxes have gap 1 and overlapping ones 0.
    EXPECT_EQ(HorizontalGap(a, b), 1);
    EXPECT_EQ(HorizontalGap(b, a), 1);
    EXPECT_EQ(HorizontalGap(a, c), 0);
    EXPECT_EQ(HorizontalOverlap(a, c), 5);
    EXPECT_EQ(IntersectionArea(a, b), 0);
    EXPECT_EQ(IntersectionArea(a, a), 50);
    EXPECT_EQ(VerticalGap(SymbolBox{0, 0, 1, 3}, SymbolBox{0, 10, 1, 3}), 8);
    EXPECT_EQ(InflateBox(a, 2, 1), (SymbolBox{8, -1, 14, 7}));
    // The bar's thickness extends downwards from its end points: the lower end covers rows 50 to
    // 53, so the bounds span rows 40 to 53, 14 in all.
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
    // Starts as true so that the false expected below must have been written by the call.
    bool parallel = true;
    EXPECT_TRUE(SegmentsIntersect({0, 0}, {10, 10}, {0, 10}, {10, 0}, &parallel, &at));
    EXPECT_FALSE(parallel);
    EXPECT_EQ(at.x, 5);
    EXPECT_EQ(at.y, 5);
    EXPECT_TRUE(SegmentsIntersect({0, 0}, {10, 0}, {5, 0}, {20, 0}, &parallel)); // collinear, overlapping
    EXPECT_TRUE(parallel);
    EXPECT_FALSE(SegmentsIntersect({0, 0}, {10, 0}, {0, 1}, {10, 1}));
    // The exact crossing lies at y = 0.6; the expected 1 fixes the integer rounding. The pointer
    // for the parallel flag may be null.
    EXPECT_TRUE(SegmentsIntersect({3, -5}, {3, 5}, {0, 0}, {10, 2}, nullptr, &at)); // one vertical
    EXPECT_EQ(at.x, 3);
    EXPECT_EQ(at.y, 1); // (0 + 2 x -4 / 10 + 2) / 2 in integers
}
