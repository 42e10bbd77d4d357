// How a page reaches the engine: the page recogniser's 8-bit grey page (0
// black) becomes a one-channel engine image with dark ink on light paper, and
// a fresh engine gets it and loads its networks.
#pragma once

#include "Recognition/Glyphon/Glyphon.h"
#include "Recognition/Glyphon/Image.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace glyphon {

// Copies width x height grey samples, row by row (row 0 the top row,
// bytesPerRow apart), into a new one-channel image, inverted when it is
// mostly dark.
std::shared_ptr<Image> MakePageImage(const std::uint8_t* rows, std::uint32_t width, std::uint32_t height,
                                     std::ptrdiff_t bytesPerRow);
// Gives the engine its page and loads the networks; FileReadException from a
// damaged weight array leaves this to the caller.
void StartPage(Glyphon& engine, std::shared_ptr<Image> page);

} // namespace glyphon
