#include "Recognition/Glyphon/Image.h"

#define cimg_display 0
#define cimg_verbosity 0
#include <CImg.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

namespace glyphon {

namespace {

using cimg_library::CImg;
using I64 = std::int64_t;

// Crops larger than this are never made when preparing a network input; the
// average is taken straight from the image instead.
constexpr I64 kMaxCropSamples = I64(1) << 24;

CImg<std::uint8_t> SharedView(const std::uint8_t* data, std::uint32_t w, std::uint32_t h, std::uint32_t d,
                              std::uint32_t c)
{
    return CImg<std::uint8_t>(const_cast<std::uint8_t*>(data), w, h, d, c, true);
}

std::uint32_t ChannelsOfFormat(int format)
{
    switch (format) {
    case Image::FormatNone:
        return 0;
    case Image::FormatGray:
        return 1;
    case Image::FormatRgb:
        return 3;
    default:
        return std::numeric_limits<std::uint32_t>::max();
    }
}

struct Size2 {
    I64 width;
    I64 height;
};

// Target size of ScaleGray for a source of W x H.
Size2 ScaledSize(I64 W, I64 H, int a, int b, bool keepAspect)
{
    I64 width = a;
    I64 height = b;
    if (keepAspect) {
        if (W * b >= H * a) {
            const double v = double(float(H) * (float(a) / float(W))) + 0.5;
            height = std::isfinite(v) ? static_cast<I64>(v) : 0;
        } else {
            const double v = double(float(W) * (float(b) / float(H))) + 0.5;
            width = std::isfinite(v) ? static_cast<I64>(v) : 0;
        }
    }
    if (width <= 0)
        width = 1;
    if (height <= 0)
        height = 1;
    return {width, height};
}

void AdjustRange(I64& start, I64& end, I64 size)
{
    if (start == size)
        --start;
    if (end == size)
        --end;
    if (start == end)
        ++end;
}

// The mean of count samples adding up to sum, rounded down: a 32-bit
// division wherever the numbers fit (every crop but a huge one), several
// times quicker than a 64-bit one.
std::uint8_t MeanSample(I64 sum, I64 count)
{
    constexpr I64 k32 = std::numeric_limits<std::uint32_t>::max();
    if (sum <= k32 && count <= k32)
        return static_cast<std::uint8_t>(std::uint32_t(sum) / std::uint32_t(count));
    return static_cast<std::uint8_t>(sum / count);
}

// The exact box average of a W x H source down to a x b, rows outStride
// apart in out. rangeSum(r0, r1, c0, c1) is the integer sum of the source
// samples in [r0, r1) x [c0, c1).
template <class RangeSum>
void BoxAverage(I64 W, I64 H, I64 a, I64 b, std::uint8_t* out, I64 outStride, RangeSum rangeSum)
{
    const double rowStep = double(H) / double(b);
    const double colStep = double(W) / double(a);
    double g = 0;
    for (I64 i = 0; i < b; ++i) {
        I64 r0 = static_cast<I64>(g + 0.5);
        I64 r1 = static_cast<I64>(g + rowStep + 0.5);
        g += rowStep;
        AdjustRange(r0, r1, H);
        double s = 0;
        I64 c0 = 0;
        for (I64 j = 0; j < a; ++j) {
            s += colStep;
            const I64 c1 = static_cast<I64>(s + 0.5);
            I64 start = c0;
            I64 end = c1;
            AdjustRange(start, end, W);
            const I64 count = (r1 - r0) * (end - start);
            const I64 sum = rangeSum(r0, r1, start, end);
            out[j + outStride * i] = count > 0 ? MeanSample(sum, count) : 0;
            c0 = c1;
        }
    }
}

// Sum of the samples of a width x height plane in [r0, r1) x [c0, c1); the
// parts outside the plane count as black (0).
I64 ClippedSum(const std::uint8_t* data, I64 width, I64 height, I64 r0, I64 r1, I64 c0, I64 c1)
{
    I64 sum = 0;
    for (I64 r = std::max<I64>(r0, 0); r < std::min(r1, height); ++r) {
        const std::uint8_t* row = data + r * width;
        for (I64 c = std::max<I64>(c0, 0); c < std::min(c1, width); ++c)
            sum += row[c];
    }
    return sum;
}

struct CropRect {
    I64 x, y, width, height;
};

// The area a box crops: its top-left corner and size, for a box given from
// any of its corners.
CropRect CropArea(const SymbolBox& box)
{
    I64 x0 = box.x, x1 = I64(box.x) + box.width - 1;
    I64 y0 = box.y, y1 = I64(box.y) + box.height - 1;
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// A white a x b canvas with the sw x sh samples in its middle.
std::unique_ptr<Image> OnWhiteCanvas(const std::uint8_t* samples, I64 sw, I64 sh, int a, int b)
{
    auto canvas = std::make_unique<Image>(std::uint32_t(std::max(a, 0)), std::uint32_t(std::max(b, 0)), Image::FormatGray);
    canvas->Fill(255);
    const I64 left = (a - sw) / 2;
    const I64 top = (b - sh) / 2;
    for (I64 r = 0; r < sh; ++r) {
        for (I64 c = 0; c < sw; ++c) {
            const I64 x = left + c;
            const I64 y = top + r;
            if (x >= 0 && x < a && y >= 0 && y < b)
                canvas->At(std::uint32_t(x), std::uint32_t(y)) = samples[c + sw * r];
        }
    }
    return canvas;
}

} // namespace

Image::Image(std::uint32_t width, std::uint32_t height, int format)
{
    const std::uint32_t channels = ChannelsOfFormat(format);
    if (channels == std::numeric_limits<std::uint32_t>::max()) {
        throw cimg_library::CImgArgumentException(
            "CImg<uint8>: invalid pixel format %d: the size (%u,%u,1,%u) is refused", format, width, height, channels);
    }
    Allocate(width, height, 1, channels);
}

Image::Image(const Image& other)
{
    Allocate(other.width_, other.height_, other.depth_, other.channels_);
    if (data_)
        std::memcpy(data_, other.data_, std::size_t(width_) * height_ * depth_ * channels_);
}

Image& Image::operator=(const Image& other)
{
    if (this != &other) {
        Image copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Image::Image(Image&& other) noexcept
    : width_(other.width_), height_(other.height_), depth_(other.depth_), channels_(other.channels_),
      shared_(other.shared_), data_(other.data_)
{
    other.width_ = other.height_ = other.depth_ = other.channels_ = 0;
    other.shared_ = false;
    other.data_ = nullptr;
}

Image& Image::operator=(Image&& other) noexcept
{
    if (this != &other) {
        Release();
        width_ = other.width_;
        height_ = other.height_;
        depth_ = other.depth_;
        channels_ = other.channels_;
        shared_ = other.shared_;
        data_ = other.data_;
        other.width_ = other.height_ = other.depth_ = other.channels_ = 0;
        other.shared_ = false;
        other.data_ = nullptr;
    }
    return *this;
}

Image::~Image()
{
    Release();
}

void Image::Allocate(std::uint32_t width, std::uint32_t height, std::uint32_t depth, std::uint32_t channels)
{
    Release();
    const std::size_t size = std::size_t(width) * height * depth * channels;
    if (size == 0)
        return; // the library keeps an image with a zero dimension empty
    data_ = new std::uint8_t[size];
    width_ = width;
    height_ = height;
    depth_ = depth;
    channels_ = channels;
}

void Image::Release()
{
    if (!shared_)
        delete[] data_;
    data_ = nullptr;
    width_ = height_ = depth_ = channels_ = 0;
    shared_ = false;
}

void Image::Fill(std::uint8_t value)
{
    if (data_)
        std::memset(data_, value, std::size_t(width_) * height_ * depth_ * channels_);
}

std::unique_ptr<SymbolBox> Image::Bounds() const
{
    return std::make_unique<SymbolBox>(SymbolBox{0, 0, static_cast<std::int32_t>(width_), static_cast<std::int32_t>(height_)});
}

std::unique_ptr<Image> Image::Crop(int x, int y, int width, int height) const
{
    auto result = std::make_unique<Image>();
    if (!data_)
        return result; // the library crops nothing out of an empty image
    I64 x0 = x, x1 = I64(x) + width - 1;
    I64 y0 = y, y1 = I64(y) + height - 1;
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);
    constexpr I64 lo = std::numeric_limits<int>::min();
    constexpr I64 hi = std::numeric_limits<int>::max();
    if (x0 >= lo && x1 <= hi && y0 >= lo && y1 <= hi && x1 - x0 < hi && y1 - y0 < hi) {
        CImg<std::uint8_t> cropped
            = SharedView(data_, width_, height_, depth_, channels_).get_crop(int(x0), int(y0), int(x1), int(y1), 0);
        result->Allocate(cropped.width(), cropped.height(), cropped.depth(), cropped.spectrum());
        if (result->data_)
            std::memcpy(result->data_, cropped.data(), cropped.size());
        return result;
    }
    // Corners beyond the integer range: the same crop, made by hand.
    const I64 w = x1 - x0 + 1;
    const I64 h = y1 - y0 + 1;
    result->Allocate(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), depth_, channels_);
    result->Fill(0);
    for (std::uint32_t c = 0; c < channels_; ++c) {
        for (I64 r = std::max<I64>(y0, 0); r <= std::min<I64>(y1, I64(height_) - 1); ++r) {
            for (I64 col = std::max<I64>(x0, 0); col <= std::min<I64>(x1, I64(width_) - 1); ++col)
                result->At(std::uint32_t(col - x0), std::uint32_t(r - y0), c) = At(std::uint32_t(col), std::uint32_t(r), c);
        }
    }
    return result;
}

void Image::FillRect(int x, int y, int width, int height, std::uint32_t colour)
{
    if (!data_ || width <= 0 || height <= 0)
        return;
    std::uint8_t values[3];
    if (channels_ == 1) {
        values[0] = colour & 255;
    } else if (channels_ == 3) {
        values[0] = (colour >> 16) & 255;
        values[1] = (colour >> 8) & 255;
        values[2] = colour & 255;
    } else {
        return;
    }
    const I64 left = std::max<I64>(x, 0);
    const I64 right = std::min<I64>(I64(x) + width, width_);
    const I64 top = std::max<I64>(y, 0);
    const I64 bottom = std::min<I64>(I64(y) + height, height_);
    for (std::uint32_t c = 0; c < channels_; ++c) {
        for (I64 r = top; r < bottom; ++r) {
            for (I64 col = left; col < right; ++col)
                At(std::uint32_t(col), std::uint32_t(r), c) = values[c];
        }
    }
}

void Image::Invert()
{
    if (!data_)
        return;
    const std::size_t count = std::size_t(width_) * height_;
    for (std::size_t i = 0; i < count; ++i)
        data_[i] = static_cast<std::uint8_t>(255 - data_[i]);
}

bool Image::IsMostlyDark() const
{
    if (!data_)
        return false;
    // A sample is light where its high bit is set: eight samples are
    // counted at once, a word's high bits.
    const std::size_t count = std::size_t(width_) * height_;
    std::size_t light = 0;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data_ + i, sizeof word);
        light += std::size_t(std::popcount(word & 0x8080808080808080u));
    }
    for (; i < count; ++i)
        light += (data_[i] & 0x80) ? 1 : 0;
    return light < count - light;
}

std::unique_ptr<Image> Image::ScaleGray(int a, int b, bool keepAspect) const
{
    if (channels_ != 1)
        throw std::runtime_error("only scaling grayscale images supported");
    const I64 W = width_;
    const I64 H = height_;
    const Size2 size = ScaledSize(W, H, a, b, keepAspect);
    auto result = std::make_unique<Image>();
    if (size.width > W) {
        CImg<std::uint8_t> resized;
        if (data_)
            resized = SharedView(data_, width_, height_, depth_, channels_)
                          .get_resize(int(size.width), int(size.height), 1, 1, 3, 0, 0.0f);
        else
            resized.assign(unsigned(size.width), unsigned(size.height), 1, 1, 0);
        result->Allocate(resized.width(), resized.height(), 1, 1);
        std::memcpy(result->data_, resized.data(), resized.size());
        return result;
    }
    result->Allocate(std::uint32_t(size.width), std::uint32_t(size.height), 1, 1);
    const std::uint8_t* source = data_;
    BoxAverage(W, H, size.width, size.height, result->data_, size.width,
               [source, W, H](I64 r0, I64 r1, I64 c0, I64 c1) { return ClippedSum(source, W, H, r0, r1, c0, c1); });
    return result;
}

std::unique_ptr<Image> Image::FitInto(int a, int b) const
{
    const std::unique_ptr<Image> scaled = ScaleGray(a, b, true);
    return OnWhiteCanvas(scaled->data_, scaled->width_, scaled->height_, a, b);
}

std::unique_ptr<Image> Image::CropFitInto(const SymbolBox& box, int a, int b) const
{
    const CropRect area = CropArea(box);
    const I64 x0 = area.x, y0 = area.y, W = area.width, H = area.height;
    if (!data_ || W * H <= kMaxCropSamples) {
        std::unique_ptr<Image> crop = Crop(box.x, box.y, box.width, box.height);
        if (crop->Width() == std::uint32_t(a) && crop->Height() == std::uint32_t(b))
            return crop;
        return crop->FitInto(a, b);
    }
    if (channels_ != 1)
        throw std::runtime_error("only scaling grayscale images supported");

    // A huge box: widening is impossible here, so the crop would be box
    // averaged; average straight from the image, black outside it.
    const Size2 size = ScaledSize(W, H, a, b, true);
    std::vector<std::uint8_t> scaled(std::size_t(size.width * size.height));
    const std::uint8_t* source = data_;
    const I64 imageW = width_;
    const I64 imageH = height_;
    BoxAverage(W, H, size.width, size.height, scaled.data(), size.width, [&](I64 r0, I64 r1, I64 c0, I64 c1) {
        return ClippedSum(source, imageW, imageH, r0 + y0, r1 + y0, c0 + x0, c1 + x0);
    });
    return OnWhiteCanvas(scaled.data(), size.width, size.height, a, b);
}

void Image::CropFitInto(const SymbolBox& box, int a, int b, Image& canvas) const
{
    const CropRect area = CropArea(box);
    const I64 x0 = area.x, y0 = area.y, W = area.width, H = area.height;
    const bool sameSize = W == a && H == b;
    const Size2 size = ScaledSize(W, H, a, b, true);
    // Widening interpolates through the image library, and anything but a
    // grey page takes the answer (or the exception) of the crop.
    if (!data_ || channels_ != 1 || depth_ != 1 || a <= 0 || b <= 0 || (!sameSize && size.width > W)) {
        canvas = std::move(*CropFitInto(box, a, b));
        return;
    }
    if (canvas.width_ != std::uint32_t(a) || canvas.height_ != std::uint32_t(b) || canvas.channels_ != 1
        || canvas.depth_ != 1 || canvas.shared_)
        canvas.Allocate(std::uint32_t(a), std::uint32_t(b), 1, 1);
    const I64 imageW = width_;
    const I64 imageH = height_;
    if (sameSize) {
        // The crop itself, black beyond the page.
        for (I64 r = 0; r < H; ++r) {
            for (I64 c = 0; c < W; ++c) {
                const I64 x = x0 + c;
                const I64 y = y0 + r;
                canvas.data_[c + W * r] = (x >= 0 && x < imageW && y >= 0 && y < imageH) ? data_[x + imageW * y] : 0;
            }
        }
        return;
    }
    // The box average of the crop, taken straight from the page and written
    // into the middle of the white canvas.
    canvas.Fill(255);
    const I64 left = (a - size.width) / 2;
    const I64 top = (b - size.height) / 2;
    const std::uint8_t* source = data_;
    BoxAverage(W, H, size.width, size.height, canvas.data_ + left + I64(a) * top, a,
               [&](I64 r0, I64 r1, I64 c0, I64 c1) {
                   return ClippedSum(source, imageW, imageH, r0 + y0, r1 + y0, c0 + x0, c1 + x0);
               });
}

} // namespace glyphon
