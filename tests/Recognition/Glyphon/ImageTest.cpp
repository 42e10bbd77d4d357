#include "Recognition/Glyphon/Image.h"

#include <gtest/gtest.h>

#include <stdexcept>

using glyphon::Image;
using glyphon::SymbolBox;

namespace {

Image Gray(std::uint32_t w, std::uint32_t h, std::uint8_t value)
{
    Image image(w, h, Image::FormatGray);
    image.Fill(value);
    return image;
}

} // namespace

TEST(EngineImage, LayoutIsPlanesOfRowsOfColumns)
{
    Image image(4, 3, Image::FormatRgb);
    image.Fill(0);
    image.At(1, 2, 1) = 77;
    EXPECT_EQ(image.Data()[1 + 4 * (2 + 3 * 1)], 77);
    EXPECT_EQ(image.Channels(), 3u);
    EXPECT_EQ(*image.Bounds(), (SymbolBox{0, 0, 4, 3}));

    Image none(5, 5, Image::FormatNone);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_THROW(Image(5, 5, 7), std::exception);
}

TEST(EngineImage, CopyIsDeep)
{
    Image a = Gray(3, 3, 10);
    Image b(a);
    b.At(0, 0) = 99;
    EXPECT_EQ(a.At(0, 0), 10);
}

TEST(EngineImage, CropIsBlackOutsideTheImage)
{
    Image page = Gray(10, 10, 200);
    const auto crop = page.Crop(-3, 2, 6, 4);
    ASSERT_EQ(crop->Width(), 6u);
    ASSERT_EQ(crop->Height(), 4u);
    for (std::uint32_t y = 0; y < 4; ++y) {
        for (std::uint32_t x = 0; x < 6; ++x)
            EXPECT_EQ(crop->At(x, y), x < 3 ? 0 : 200) << x << "," << y;
    }
    const auto outside = page.Crop(50, 50, 4, 4);
    EXPECT_EQ(outside->At(3, 3), 0);
}

TEST(EngineImage, DarknessTestAndInversion)
{
    EXPECT_FALSE(Gray(8, 8, 255).IsMostlyDark());
    EXPECT_TRUE(Gray(8, 8, 0).IsMostlyDark());
    Image half = Gray(8, 8, 255);
    half.FillRect(0, 0, 4, 8, 127); // 127 is dark, 128 light
    EXPECT_FALSE(half.IsMostlyDark());
    half.FillRect(4, 0, 1, 1, 127);
    EXPECT_TRUE(half.IsMostlyDark());
    half.Invert();
    EXPECT_EQ(half.At(0, 0), 128);
    EXPECT_EQ(half.At(7, 7), 0);
    EXPECT_FALSE(Image().IsMostlyDark());
    // Samples past the last whole eight count too.
    Image odd = Gray(7, 3, 255);
    odd.FillRect(0, 0, 7, 1, 0);
    odd.FillRect(0, 1, 3, 1, 0); // 10 dark of 21
    EXPECT_FALSE(odd.IsMostlyDark());
    odd.FillRect(6, 2, 1, 1, 0); // the last one: 11 of 21
    EXPECT_TRUE(odd.IsMostlyDark());
}

TEST(EngineImage, FillRectPaintsTheLowByteClippedToTheImage)
{
    Image gray = Gray(6, 6, 0);
    gray.FillRect(4, 4, 10, 10, 0x123456);
    EXPECT_EQ(gray.At(5, 5), 0x56);
    EXPECT_EQ(gray.At(3, 5), 0);
    gray.FillRect(0, 0, 0, 6, 0xFF); // no columns: nothing painted
    EXPECT_EQ(gray.At(0, 0), 0);

    Image rgb(2, 2, Image::FormatRgb);
    rgb.Fill(0);
    rgb.FillRect(0, 0, 2, 2, 0x123456);
    EXPECT_EQ(rgb.At(1, 1, 0), 0x12);
    EXPECT_EQ(rgb.At(1, 1, 1), 0x34);
    EXPECT_EQ(rgb.At(1, 1, 2), 0x56);
}

TEST(EngineImage, ScalingNeedsOneChannel)
{
    Image rgb(4, 4, Image::FormatRgb);
    try {
        rgb.FitInto(29, 29);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "only scaling grayscale images supported");
    }
}

TEST(EngineImage, NarrowCropIsWidenedLinearlyAndCentred)
{
    // 10 x 20 keeps its aspect: 15 x 29, pasted at x = 7 on white.
    Image crop = Gray(10, 20, 0);
    const auto scaled = crop.ScaleGray(29, 29, true);
    EXPECT_EQ(scaled->Width(), 15u);
    EXPECT_EQ(scaled->Height(), 29u);
    const auto fitted = crop.FitInto(29, 29);
    ASSERT_EQ(fitted->Width(), 29u);
    for (std::uint32_t x = 0; x < 29; ++x)
        EXPECT_EQ(fitted->At(x, 14), (x >= 7 && x < 22) ? 0 : 255) << x;
}

TEST(EngineImage, ShrinkingAveragesBoxesWithoutTheLastSourceLine)
{
    // Columns alternate 0 and 200: pairs average to 100, but the last output
    // column averages source column 56 alone (0), and the last output row
    // row 56 alone.
    Image crop(58, 58, Image::FormatGray);
    for (std::uint32_t y = 0; y < 58; ++y) {
        for (std::uint32_t x = 0; x < 58; ++x)
            crop.At(x, y) = (x % 2) ? 200 : 0;
    }
    crop.At(56, 56) = 40;
    crop.At(57, 57) = 255;
    const auto fitted = crop.FitInto(29, 29);
    ASSERT_EQ(fitted->Width(), 29u);
    ASSERT_EQ(fitted->Height(), 29u);
    EXPECT_EQ(fitted->At(0, 0), 100);
    EXPECT_EQ(fitted->At(27, 28), 100); // columns 54, 55 of row 56
    EXPECT_EQ(fitted->At(28, 27), 0);   // column 56 of rows 54, 55
    EXPECT_EQ(fitted->At(28, 28), 40);  // only (56, 56)
}

TEST(EngineImage, OddSizesShrinkToTheAspect)
{
    // 30 x 29 becomes 29 x 28 at (0, 0): the bottom row stays white.
    Image crop = Gray(30, 29, 0);
    const auto fitted = crop.FitInto(29, 29);
    for (std::uint32_t x = 0; x < 29; ++x) {
        EXPECT_EQ(fitted->At(x, 27), 0);
        EXPECT_EQ(fitted->At(x, 28), 255);
    }
}

TEST(EngineImage, HugeBoxesGiveTheSameInputWithoutTheHugeCrop)
{
    Image page(300, 200, Image::FormatGray);
    for (std::uint32_t y = 0; y < 200; ++y) {
        for (std::uint32_t x = 0; x < 300; ++x)
            page.At(x, y) = std::uint8_t((x * 7 + y * 13) % 256);
    }
    // 4500 x 4000 is past the direct-crop limit; compare with the plain way.
    const SymbolBox big{-2000, -1900, 4500, 4000};
    const auto direct = page.CropFitInto(big, 29, 29);
    const auto plain = page.Crop(big.x, big.y, big.width, big.height)->FitInto(29, 29);
    ASSERT_EQ(direct->Width(), 29u);
    for (std::uint32_t y = 0; y < 29; ++y) {
        for (std::uint32_t x = 0; x < 29; ++x)
            ASSERT_EQ(direct->At(x, y), plain->At(x, y)) << x << "," << y;
    }

    // Boxes at the ends of the integer range, empty and negative boxes.
    const SymbolBox odd[] = {{2147483600, 5, 100, 100}, {-2147483647, -2147483647, 2147483647, 2147483647},
                             {10, 10, 0, 0}, {10, 10, -5, -5}, {0, 0, 2147483647, 1}};
    for (const SymbolBox& box : odd) {
        const auto input = page.CropFitInto(box, 29, 29);
        EXPECT_EQ(input->Width(), 29u);
        EXPECT_EQ(input->Height(), 29u);
    }
}

// The network input made into a kept canvas is the input of the plain crop
// and fit, sample for sample, whatever size the canvas had before.
TEST(EngineImage, CropIntoAKeptCanvasMatchesThePlainCrop)
{
    Image page(300, 200, Image::FormatGray);
    for (std::uint32_t y = 0; y < 200; ++y) {
        for (std::uint32_t x = 0; x < 300; ++x)
            page.At(x, y) = std::uint8_t((x * 7 + y * 13 + x * y) % 256);
    }
    const SymbolBox boxes[] = {
        {10, 20, 29, 29},       // the input size: copied
        {290, 190, 29, 29},     // the input size, partly beyond the page: black there
        {40, 50, 37, 44},       // shrunk, taller than wide
        {40, 50, 60, 31},       // shrunk, wider than tall
        {-20, -10, 45, 45},     // shrunk, partly beyond the page
        {100, 100, 12, 12},     // widened
        {100, 100, 30, 6},      // widened only down, the canvas mostly white
        {60, 60, -37, -40},     // a box given from its far corner
        {-2000, -1900, 4500, 4000}, // past the direct-crop limit
        {2147483600, 5, 100, 100},
        {10, 10, 0, 0},
    };
    Image canvas(5, 7, Image::FormatGray);
    for (const SymbolBox& box : boxes) {
        SCOPED_TRACE(::testing::Message() << box.x << "," << box.y << " " << box.width << "x" << box.height);
        const auto plain = page.CropFitInto(box, 29, 29);
        page.CropFitInto(box, 29, 29, canvas);
        ASSERT_EQ(canvas.Width(), plain->Width());
        ASSERT_EQ(canvas.Height(), plain->Height());
        for (std::uint32_t y = 0; y < canvas.Height(); ++y) {
            for (std::uint32_t x = 0; x < canvas.Width(); ++x)
                ASSERT_EQ(canvas.At(x, y), plain->At(x, y)) << x << "," << y;
        }
    }
}
