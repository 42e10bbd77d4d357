// The engine's pixel image: 8-bit samples in the layout of the image library
// (channel planes one after another, rows top to bottom, columns left to
// right), with the few operations the engine needs: cropping by a symbol box,
// the grey scaling that keeps the aspect ratio and the fit into a fixed canvas
// that prepares every network input.
#pragma once

#include "Recognition/Glyphon/SymbolBox.h"

#include <cstdint>
#include <memory>

namespace glyphon {

class Image {
public:
    // Pixel format codes of the constructor.
    enum Format : int { FormatNone = 0, FormatGray = 2, FormatRgb = 3 };

    Image() = default;
    // width x height x 1 with the channel count of the format; samples are
    // left uninitialised. Any other format code is refused with the image
    // library's size exception.
    Image(std::uint32_t width, std::uint32_t height, int format);
    Image(const Image& other); // always a deep copy
    Image& operator=(const Image& other);
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;
    ~Image();

    std::uint32_t Width() const { return width_; }
    std::uint32_t Height() const { return height_; }
    std::uint32_t Depth() const { return depth_; }
    std::uint32_t Channels() const { return channels_; }
    bool IsEmpty() const { return data_ == nullptr; }
    std::uint8_t* Data() { return data_; }
    const std::uint8_t* Data() const { return data_; }
    // Sample (x, y) of channel plane c; no bounds check.
    std::uint8_t& At(std::uint32_t x, std::uint32_t y, std::uint32_t c = 0)
    {
        return data_[x + std::size_t(width_) * (y + std::size_t(height_) * depth_ * c)];
    }
    std::uint8_t At(std::uint32_t x, std::uint32_t y, std::uint32_t c = 0) const
    {
        return data_[x + std::size_t(width_) * (y + std::size_t(height_) * depth_ * c)];
    }
    void Fill(std::uint8_t value);

    std::unique_ptr<SymbolBox> Bounds() const;
    // The area (x, y, width, height); where it reaches beyond the image the
    // crop is black (0).
    std::unique_ptr<Image> Crop(int x, int y, int width, int height) const;
    // Paints the area with colour 0xRRGGBB (the low byte on a grey image),
    // clipped to the image. An area without columns or rows paints nothing.
    void FillRect(int x, int y, int width, int height, std::uint32_t colour);
    // s -> 255 - s over the first plane.
    void Invert();
    // True when the first plane has fewer light samples (128 or more) than dark ones.
    bool IsMostlyDark() const;
    // A grey image of (about) width x height; widening uses linear
    // interpolation, everything else an exact box average. Throws
    // std::runtime_error for an image that is not one-channel.
    std::unique_ptr<Image> ScaleGray(int width, int height, bool keepAspect) const;
    // Exactly width x height: this image scaled with its aspect kept and
    // centred on white.
    std::unique_ptr<Image> FitInto(int width, int height) const;

    // The network input for a box: Crop(box), fitted into width x height
    // unless it already has that size. Boxes far larger than any page (or
    // with corners beyond the integer range) give the same answer without
    // making the huge crop.
    std::unique_ptr<Image> CropFitInto(const SymbolBox& box, int width, int height) const;
    // The same into canvas, whose samples are reused when it has the size
    // already: only a box that must be widened makes images of its own.
    void CropFitInto(const SymbolBox& box, int width, int height, Image& canvas) const;

private:
    void Allocate(std::uint32_t width, std::uint32_t height, std::uint32_t depth, std::uint32_t channels);
    void Release();

    // The layout of the image library's image of 8-bit samples.
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint32_t depth_ = 0;
    std::uint32_t channels_ = 0;
    bool shared_ = false;
    std::uint8_t* data_ = nullptr;
};

} // namespace glyphon
