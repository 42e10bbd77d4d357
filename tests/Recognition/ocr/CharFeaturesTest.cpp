// Character pictures and features: the raw and normalised views, the
// trimming and centring of a candidate, and the feature values on small
// hand-made grids.
#include "Image/Image.h"
#include "Recognition/ocr/CharFeatures.h"
#include "Recognition/ocr/PictureInterface.h"
#include "Recognition/ocr/Vector.h"

#include <gtest/gtest.h>

#include <functional>

namespace qv::test {
namespace {

CImage Paper(int nWidth, int nHeight)
{
    CImage image(nWidth, nHeight);
    image.Fill(0);
    return image;
}

// A 64 x 64 grid of the caller's making, read as the normalised view reads.
class GridPicture : public CPictureInterface {
public:
    explicit GridPicture(const std::function<bool(int, int)>& ink)
    {
        for (int x = 0; x < kPictureGrid; ++x)
            for (int y = 0; y < kPictureGrid; ++y)
                m_cells[x][y] = ink(x, y) ? 1 : 0;
    }
    int GetPixel(int x, int y) const override
    {
        return x < 0 || y < 0 || x >= kPictureGrid || y >= kPictureGrid ? -1 : m_cells[x][y];
    }
    int GetWidth() const override { return kPictureGrid; }
    int GetHeight() const override { return kPictureGrid; }

private:
    int m_cells[kPictureGrid][kPictureGrid];
};

// The 183 values of the picture in its current view.
CVector FeaturesOf(CPictureInterface& picture, CharFeatureExtractor& extractor)
{
    extractor.SetPicture(&picture);
    extractor.UpdateFeatures();
    CVector features(kCharFeatureCount);
    int nWidth = 0, nHeight = 0;
    extractor.AssembleFeatures(kCharFeatureCount, features, nWidth, nHeight);
    return features;
}

TEST(CharPictureTest, RoundFeatureLooksAtTheHundredthsAndTruncatesNegatives)
{
    const struct {
        double x;
        int expected;
    } cases[] = {{2.55, 2}, {2.56, 3}, {2.6, 3}, {1.57, 2}, {0.56, 1}, {-2.7, -2}, {15.0, 15}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundFeature(c.x), c.expected) << c.x;
}

TEST(CharPictureTest, TheRawViewAnswersOneLessThanTheRegionAndStillReadsItsLastColumn)
{
    CImage image = Paper(30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 15; x <= 24; ++x)
            image.SetPixel(x, y, 1);
    CNormalizedPictureInterface picture;
    picture.SetImage(&image, CRect(0, 0, 20, 20), 5, 0);
    EXPECT_EQ(picture.GetWidth(), 64);
    EXPECT_EQ(picture.GetPixel(64, 0), -1);
    picture.SetNormalized(false);
    EXPECT_EQ(picture.GetWidth(), 19);
    EXPECT_EQ(picture.GetPixel(19, 3), 1);
    EXPECT_EQ(picture.GetPixel(9, 3), 0);
    EXPECT_EQ(picture.GetPixel(20, 3), -1);
}

TEST(CharPictureTest, SparseTopRowsAreTrimmedOnlyWhenTheCandidateIsWideEnough)
{
    for (const int nWidth : {40, 5}) {
        CImage image = Paper(nWidth, 30);
        image.SetPixel(1, 0, 1);
        image.SetPixel(2, 0, 1);
        for (int y = 5; y < 25; ++y)
            for (int x = 0; x < nWidth; ++x)
                image.SetPixel(x, y, 1);
        CNormalizedPictureInterface picture;
        picture.SetImage(&image, CRect(0, 0, nWidth, 30), 0, 0);
        // Wide: the speck's row and the blank rows go (tolerance 3); narrow:
        // the tolerance is 0 and the speck's row stays.
        EXPECT_EQ(picture.GetTop(), nWidth == 40 ? 5 : 0) << nWidth;
        EXPECT_EQ(picture.GetBottom(), 24) << nWidth;
    }
}

TEST(CharPictureTest, ASinglePixelFillsTheGridFromItsCornerAsTheRoundingSamplesIt)
{
    // Narrower than 7 pixels: no tolerance, only the blank rows are trimmed.
    CImage image = Paper(5, 5);
    image.SetPixel(2, 2, 1);
    CNormalizedPictureInterface picture;
    picture.SetImage(&image, CRect(0, 0, 5, 5), 0, 0);
    EXPECT_DOUBLE_EQ(picture.GetScale(), 2.0 / 64);
    EXPECT_EQ(picture.GetCentroid(), CPoint(32, 32));
    int nInk = 0;
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
            nInk += picture.GetPixel(x, y);
    EXPECT_EQ(nInk, 49 * 49);
    EXPECT_EQ(picture.GetPixel(1, 1), 1);
    EXPECT_EQ(picture.GetPixel(49, 49), 1);
    EXPECT_EQ(picture.GetPixel(50, 49), 0);
    EXPECT_EQ(picture.GetPixel(0, 0), 0);
}

TEST(CharFeaturesTest, TheAspectValueComesFromTheRawRegion)
{
    const struct {
        int width, height, expected;
    } cases[] = {{30, 60, 20}, {6, 60, 99}, {60, 30, 4}};
    for (const auto& c : cases) {
        CImage image = Paper(c.width, c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                image.SetPixel(x, y, (x + y) % 3 == 0);
        CNormalizedPictureInterface picture;
        picture.SetImage(&image, CRect(0, 0, c.width, c.height), 0, 0);
        CharFeatureExtractor extractor;
        const CVector features = FeaturesOf(picture, extractor);
        EXPECT_EQ(features[0], c.expected) << c.width << "x" << c.height;
        EXPECT_TRUE(picture.IsNormalized());
    }
}

TEST(CharFeaturesTest, AVerticalStrokeIsLongVerticalInkInEveryRowBand)
{
    GridPicture picture([](int x, int) { return x == 20; });
    CharFeatureExtractor extractor;
    const CVector features = FeaturesOf(picture, extractor);
    EXPECT_EQ(extractor.GetDirections().GetLabel(20, 10), 1);
    EXPECT_EQ(extractor.GetDirections().GetRun(DirectionMap::V, 20, 10), 64);
    EXPECT_EQ(features[1], 64);
    for (int band = 0; band < 4; ++band)
        EXPECT_EQ(features[69 + 4 * band], 100) << band;
    EXPECT_EQ(features[117], 64); // one run in every row
    EXPECT_EQ(features[118], 1);
    // The stroke's column band (columns 16-23) starts with ink at the top.
    EXPECT_EQ(features[119 + 2], 0);
    EXPECT_EQ(features[119 + 0], 64);
    EXPECT_EQ(features[151 + 5], 16); // columns 20-23 hold 64 ink pixels
}

TEST(CharFeaturesTest, TiesGoToTheFirstDirectionAndMarginsToTheBandsSmallest)
{
    // A 3 x 3 block: the centre's four runs all tie at 3 and V wins. An X of
    // five pixels: its centre's D and A runs tie at 3 above V and H, D wins.
    GridPicture picture([](int x, int y) {
        if (x >= 40 && x < 43 && y >= 40 && y < 43)
            return true;
        if ((x == 9 || x == 11) && (y == 30 || y == 32))
            return true;
        if (x == 10 && y == 31)
            return true;
        return y == 0 && x == 9; // ink in the top row of the second column of band 1
    });
    CharFeatureExtractor extractor;
    const CVector features = FeaturesOf(picture, extractor);
    const DirectionMap& map = extractor.GetDirections();
    EXPECT_EQ(map.GetLabel(41, 41), 1);
    EXPECT_EQ(map.GetLabel(10, 31), 3);
    EXPECT_EQ(features[119 + 1], 0);
    EXPECT_EQ(features[119 + 0], 64);
}

TEST(CharFeaturesTest, AnAlternatingRowCountsThirtyTwoRuns)
{
    GridPicture picture([](int x, int y) { return y == 7 && x % 2 == 0; });
    RunCounts runs;
    runs.Compute(picture, true);
    EXPECT_EQ(runs.GetCell(7), 32);
    EXPECT_EQ(runs.GetTotal(), 32);
}

TEST(CharFeaturesTest, ABlankCharacterHasOnlyItsAspectAndFullMargins)
{
    CImage image = Paper(12, 24);
    CNormalizedPictureInterface picture;
    picture.SetImage(&image, CRect(0, 0, 12, 24), 0, 0);
    CharFeatureExtractor extractor;
    const CVector features = FeaturesOf(picture, extractor);
    for (int j = 1; j < kCharFeatureCount; ++j)
        EXPECT_EQ(features[j], j >= 119 && j <= 150 ? 64 : 0) << j;
}

} // namespace
} // namespace qv::test
