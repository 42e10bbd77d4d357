// The classifier tree's shape and decision rules, the class-range test, and
// the digit and italic classifiers' rules on models of the test's making.
#include "Image/Image.h"
#include "Recognition/ocr/DigitItalicClassifiers.h"
#include "Recognition/ocr/OcrContext.h"
#include "Recognition/ocr/Svm.h"
#include "Recognition/ocr/TextOcrData.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace qv::test {
namespace {

// Totals of one walk over the tree. minDepth starts far above any real depth so that the first
// leaf replaces it. Because classes is a set, two leaves for one class would show as fewer classes
// than leaves.
struct TreeCensus {
    int machines = 0;
    int leaves = 0;
    int minDepth = 1000;
    int maxDepth = 0;
    std::set<std::string> classes;
};

// Visits the machines depth first and adds each to the same census; the caller counts the root as
// depth 1. It returns void because the fatal assertion below needs that.
void Walk(const CSVM& machine, int depth, TreeCensus& census)
{
    ++census.machines;
    if (!machine.GetFirstChild() && !machine.GetSecondChild()) {
        ++census.leaves;
        census.minDepth = std::min(census.minDepth, depth);
        census.maxDepth = std::max(census.maxDepth, depth);
        // A leaf weighs one class against "*", and the class may stand on either side: ("1", "*")
        // gives "1" and ("*", "gs") gives "gs".
        const bool bFirstIsOther = machine.GetFirstLabel() == CString("*");
        census.classes.insert((bFirstIsOther ? machine.GetSecondLabel() : machine.GetFirstLabel()).GetString());
        return;
    }
    // An inner machine needs both children, as both are dereferenced next. A failure here ends
    // only this call; the callers go on with the rest of the tree.
    ASSERT_TRUE(machine.GetFirstChild() && machine.GetSecondChild());
    Walk(*machine.GetFirstChild(), depth + 1, census);
    Walk(*machine.GetSecondChild(), depth + 1, census);
}

TEST(CharClassifierTreeTest, TheTreeHoldsEveryClassOnceInOneHundredThirtyThreeMachines)
{
    const std::unique_ptr<CSVM> root = MakeClassifierTree();
    EXPECT_STREQ(root->GetFirstLabel(), "64");
    EXPECT_STREQ(root->GetSecondLabel(), "65");
    TreeCensus census;
    Walk(*root, 1, census);
    // A tree whose inner machines have two children each holds one inner machine fewer than
    // leaves: 67 + 66 = 133.
    EXPECT_EQ(census.machines, 133);
    EXPECT_EQ(census.leaves, 67);
    EXPECT_EQ(census.minDepth, 3);
    EXPECT_EQ(census.maxDepth, 35);
    // The labels add up to the leaves: 9 digits, 26 small letters, 17 with "_", 14 with "s" and
    // "gs" make 67. Equal sets of that size mean that no class is held twice.
    std::set<std::string> expected;
    for (char c = '1'; c <= '9'; ++c)
        expected.insert(std::string(1, c));
    for (char c = 'a'; c <= 'z'; ++c)
        expected.insert(std::string(1, c));
    for (const char* p = "ABDEFGHIJKLMNQRTY"; *p; ++p)
        expected.insert(std::string("_") + *p);
    for (const char* p = "adefhijlmnqrst"; *p; ++p)
        expected.insert(std::string("s") + *p);
    expected.insert("gs");
    EXPECT_EQ(census.classes, expected);
}

// A leaf over one support vector, the unit vector of feature 0: the
// decision value is x[0] - rho.
class Leaf {
public:
    // The model is given this object's arrays, so a machine moved out of a Leaf is used here only
    // while that Leaf is still in scope.
    Leaf(const char* pszFirst, const char* pszSecond, double rho)
    {
        m_vector[0] = 1.0;
        SvmModel model;
        model.l = 1;
        model.modelLabels[0] = 1;
        model.modelLabels[1] = 2;
        model.vectorCounts[0] = 1;
        model.rho = rho;
        model.supportVectors = m_vector;
        model.coefficients = m_coefficient;
        machine = std::make_unique<CSVM>(pszFirst, pszSecond, nullptr, nullptr, model, 1);
    }
    std::unique_ptr<CSVM> machine;

private:
    double m_vector[183] = {};
    double m_coefficient[1] = {1.0};
};

// Feature 0 alone decides, since the leaf's support vector is 0 in the other 182.
CVector VectorWith(double x0)
{
    CVector x(183);
    x.Set(0, x0);
    return x;
}

TEST(CharClassifierTreeTest, ALeafThatDecidesAgainstItsClassRejectsItOnlyWhenAskedTo)
{
    // With rho 0 a positive x[0] picks "1" and a negative one "*". A rejected glyph still names
    // its class after the star, as "*1"; without rejection the class is answered either way.
    Leaf leaf("1", "*", 0.0);
    EXPECT_STREQ(leaf.machine->Classify(VectorWith(1), true), "1");
    EXPECT_STREQ(leaf.machine->Classify(VectorWith(-1), true), "*1");
    EXPECT_STREQ(leaf.machine->Classify(VectorWith(-1), false), "1");
    // A decision value of exactly 0 selects the second side.
    EXPECT_EQ(leaf.machine->Predict(VectorWith(0)), 2);
    EXPECT_STREQ(leaf.machine->Classify(VectorWith(0), true), "*1");
}

TEST(CharClassifierTreeTest, TheSharpSLeafAnswersTheMacRomanByte)
{
    OcrContext context;
    Leaf leaf("*", "gs", 0.0);
    // Here "*" is the first side, so the signs turn round: -1 accepts the sharp s and 1 rejects
    // it.
    context.svmRoot = std::move(leaf.machine);
    EXPECT_STREQ(ClassifyLabel(context, VectorWith(-1)), "\xA7");
    // Only an accepted label is turned into the single byte; a rejected one keeps the tree's own
    // name behind the star.
    EXPECT_STREQ(ClassifyLabel(context, VectorWith(1)), "*gs");
    context.reject = false;
    EXPECT_STREQ(ClassifyLabel(context, VectorWith(1)), "\xA7");
}

TEST(CharClassifierTreeTest, GlyphsTooLowOrTooWideAreNotRead)
{
    // A height of 1 is refused at both widths tried, while 2 x 2 is read. At height 40 the last
    // width read is 350.
    const struct {
        int width, height;
        bool readable;
    } cases[] = {{0, 0, false}, {1, 1, false}, {40, 1, false}, {2, 2, true}, {350, 40, true}, {351, 40, false}};
    for (const auto& c : cases)
        EXPECT_EQ(OcrContext::IsReadableGlyph(CRect(10, 10, 10 + c.width, 10 + c.height)), c.readable)
            << c.width << "x" << c.height;
}

TEST(CharClassRangeTest, LabelsFindTheirRowsAndUnknownOnesTheFirst)
{
    // Slots follow the order digits, small letters, "_" and "s" classes: 'e' is 9 + 4 = 13, "_A"
    // is 9 + 26 = 35 and "st" is 52 + 13 = 65. An unknown label gets slot 0, which is also the
    // slot of '1', so the result alone doesn't tell the two apart.
    const struct {
        char c1, c2;
        int slot;
    } cases[] = {{0, '1', 0},    {0, '9', 8},    {0, 'a', 9},    {0, 'z', 34},   {'_', 'A', 35}, {'_', 'Y', 51},
                 {'s', 'a', 52}, {'s', 't', 65}, {'_', 'C', 0},  {'s', 'b', 0},  {0, '0', 0},    {'x', 'y', 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ClassRangeSlot(c.c1, c.c2), c.slot) << int(c.c1) << c.c2;
}

TEST(CharClassRangeTest, AVectorAtTheEdgesOfItsRangesPassesAndOneFeatureFarOutsideRejects)
{
    // Class "e" (slot 13) seen from 10 to 60 in every feature, full scale 100.
    std::vector<int> ranges(133 * 183, 0);
    for (int j = 0; j < 183; ++j) {
        // Each slot has two rows, the lowest value at 2 * slot and the highest at 2 * slot + 1.
        // The 66 slots fill rows 0 to 131, which leaves row 132 for the full scale.
        ranges[std::size_t(26) * 183 + std::size_t(j)] = 10;
        ranges[std::size_t(27) * 183 + std::size_t(j)] = 60;
        ranges[std::size_t(132) * 183 + std::size_t(j)] = 100;
    }
    CVector x(183);
    // Both ends of the range belong to it, so values of exactly 10 and 60 add nothing to the
    // distance.
    for (int j = 0; j < 183; ++j)
        x.Set(j, j % 2 ? 10 : 60);
    EXPECT_FALSE(IsOutsideClassRange(ranges.data(), x, 0, 'e'));
    // 10 above the range, with 50 of the scale outside it: 10 / 50 / 183 >= 0.001.
    x.Set(5, 70);
    EXPECT_TRUE(IsOutsideClassRange(ranges.data(), x, 0, 'e'));
    // 9 / 50 / 183 is about 0.00098, just under the limit of 0.001.
    x.Set(5, 69);
    EXPECT_FALSE(IsOutsideClassRange(ranges.data(), x, 0, 'e'));
    // Falling below the range counts like rising above it: 10 under the lowest value gives the
    // same 0.00109 as 70 did.
    x.Set(5, 0);
    EXPECT_TRUE(IsOutsideClassRange(ranges.data(), x, 0, 'e'));
    // Another class's rows (all 0 here) are not this one's; the sharp s is
    // never rejected by range.
    EXPECT_TRUE(IsOutsideClassRange(ranges.data(), x, 0, 'f'));
    EXPECT_FALSE(IsOutsideClassRange(ranges.data(), x, 'g', 's'));
}

// A digit model whose score for digit d is weights[0][d] * x[0] - bias[d]
// (feature 0 scaled by 1), with every aspect from 10 to 20 trained.
textocr::DigitModel DigitModelWithScores(const double (&perUnit)[10], const double (&bias)[10])
{
    textocr::DigitModel model;
    model.scale.assign(69, 0.0);
    model.offset.assign(69, 0.0);
    model.scale[0] = 1.0;
    // The weights lie feature by feature with ten digits in each row, 69 * 10 = 690, so the first
    // ten belong to feature 0.
    model.weights.assign(690, 0.0);
    for (int d = 0; d < 10; ++d)
        model.weights[std::size_t(d)] = perUnit[d];
    model.bias.assign(bias, bias + 10);
    // Two rows a digit, lowest then highest; only column 0, the aspect, is filled.
    model.aspectRanges.assign(20 * 183, 0);
    for (int d = 0; d < 10; ++d) {
        model.aspectRanges[std::size_t(2 * d) * 183] = 10;
        model.aspectRanges[std::size_t(2 * d + 1) * 183] = 20;
    }
    return model;
}

// Reads a w x h block of ink as a digit with the model; gives the answer,
// the best digit and the record added to the work list.
struct DigitReading {
    // The answer is -1 when the digit is rejected, while best still names the digit that scored
    // highest, if a score was positive.
    int answer = 0;
    int best = 0;
    OcrSymbol record;
};

DigitReading ReadDigit(const textocr::DigitModel& model, int nWidth, int nHeight)
{
    CImage image(nWidth, nHeight);
    image.Fill(1);
    OcrContext context;
    // The picture covers the whole image from 0, while the rectangle given to the classifier
    // starts at (5, 6). That shows whether the record keeps the caller's place on the page.
    context.picture.SetImage(&image, CRect(0, 0, nWidth, nHeight), 0, 0);
    context.extractor.UpdateFeatures();
    DigitVectors vectors;
    MakeDigitVectors(vectors);
    DigitReading reading;
    reading.answer = ClassifyDigit(model, vectors, context.extractor, CRect(5, 6, 5 + nWidth, 6 + nHeight), context,
                                   reading.best);
    FreeDigitVectors(vectors);
    // A rejected reading leaves a record too. The check is not fatal because this function returns
    // a value, hence the test for an empty list before back().
    EXPECT_EQ(context.workList.size(), 1u);
    if (!context.workList.empty())
        reading.record = context.workList.back();
    return reading;
}

TEST(DigitClassifierTest, ScoresAndTheAspectDecideWhichDigitIsAccepted)
{
    // 11 x 16 pixels: raw 10 x 15, aspect 15.
    const struct {
        // The alternative is the runner-up, or "_" if no other digit scored above 0. For a digit
        // rejected by its aspect it is the rejected digit itself, behind the "*".
        const char* name;
        double perUnit[10];
        double bias[10];
        int width, height;
        int answer, best;
        const char *recognized, *alternative;
    } cases[] = {
        {"all scores negative", {}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 11, 16, -1, -1, "*", "_"},
        {"one positive score", {0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, {}, 11, 16, 7, 7, "7", "_"},
        {"equal best scores: the lower digit", {0, 0, 1, 0, 1, 0.5, 0, 0, 0, 0}, {}, 11, 16, 2, 2, "2", "4"},
        {"a later, larger score", {0, 0.5, 0, 0, 0, 0, 0, 0, 0, 1}, {}, 11, 16, 9, 9, "9", "1"},
        // 11 x 10: aspect 9, one unit below the lowest trained: rejected.
        {"aspect one below the range", {0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, {}, 11, 10, -1, 3, "*", "3"},
        // 11 x 11: aspect 10, the lowest trained: accepted.
        {"aspect at the range's edge", {0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, {}, 11, 11, 3, 3, "3", "_"},
    };
    for (const auto& c : cases) {
        const DigitReading reading = ReadDigit(DigitModelWithScores(c.perUnit, c.bias), c.width, c.height);
        EXPECT_EQ(reading.answer, c.answer) << c.name;
        EXPECT_EQ(reading.best, c.best) << c.name;
        EXPECT_STREQ(reading.record.Recognized, c.recognized) << c.name;
        EXPECT_STREQ(reading.record.Alternative, c.alternative) << c.name;
        EXPECT_EQ(reading.record.Group, 1) << c.name;
        EXPECT_EQ(reading.record.Rect, CRect(5, 6, 5 + c.width, 6 + c.height)) << c.name;
    }
    EXPECT_STREQ(DigitLabel(0), "0");
    EXPECT_STREQ(DigitLabel(10), "_");
}

TEST(ItalicClassifierTest, TheFourthRightMarginBandIsNotRead)
{
    // The model has 182 weights for 183 features because feature 146 is skipped: up to 145 index
    // and feature agree, from there on the index is one less.
    textocr::ItalicModel model;
    model.scale.assign(182, 1.0);
    model.offset.assign(182, 0.0);
    model.weights.assign(182, 0.0);
    model.weights[145] = 1.0;  // feature 145
    model.weights[146] = -1.0; // feature 147
    model.bias = 0.5;
    CVector x(183);
    x.Set(145, 1);
    EXPECT_EQ(IsItalic(model, x), 1);
    x.Set(146, -1000);
    EXPECT_EQ(IsItalic(model, x), 1);
    // The score is now 1 - 1 - 0.5 = -0.5, so upright. Were feature 146 read with this weight, its
    // -1000 would add 1000 and the answer would stay 1.
    x.Set(147, 1);
    EXPECT_EQ(IsItalic(model, x), 0);
}

} // namespace
} // namespace qv::test
