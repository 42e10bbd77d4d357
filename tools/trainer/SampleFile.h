// Training samples: 29 x 29 network inputs with their class index.
// File layout: "GLYS", u32 version (1), u32 sample count, then per sample
// u16 class index, u16 group (the page set it came from), 841 bytes of
// samples row by row.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace glyphon::trainer {

struct Sample {
    std::uint16_t label = 0;
    std::uint16_t group = 0;
    std::array<std::uint8_t, 29 * 29> pixels{};
};

bool ReadSamples(const std::string& path, std::vector<Sample>& samples, std::string& error);
bool WriteSamples(const std::string& path, const std::vector<Sample>& samples, std::string& error);

} // namespace glyphon::trainer
