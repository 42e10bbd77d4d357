/*
 * Copies a grey page into an image of its own, turns it to dark on light if needed, and hands it
 * to an engine.
 */
#include "Recognition/Glyphon/PageImage.h"

#include <cstring>

namespace glyphon {

std::shared_ptr<Image> MakePageImage(const std::uint8_t* rows, std::uint32_t width, std::uint32_t height,
                                     std::ptrdiff_t bytesPerRow)
{
    auto image = std::make_shared<Image>(width, height, Image::FormatGray);
    if (!image->IsEmpty() && rows) {
        // The signed row offset also allows a negative bytesPerRow, with rows pointing at the top
        // row.
        for (std::uint32_t y = 0; y < height; ++y)
            std::memcpy(&image->At(0, y), rows + std::ptrdiff_t(y) * bytesPerRow, width);
    }
    if (image->IsMostlyDark())
        image->Invert();
    return image;
}

void StartPage(Glyphon& engine, std::shared_ptr<Image> page)
{
    engine.SetImage(std::move(page));
    engine.LoadNets();
}

} // namespace glyphon
