/*
 * Writes training samples to a binary file and reads them back. Numbers are put together byte by
 * byte, lowest byte first, so a file does not depend on the host's byte order. Writer and reader
 * each spell out the layout, so a change to the header or record must be made in both.
 */
#include "SampleFile.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace glyphon::trainer {

namespace {

void PutU32(std::ofstream& out, std::uint32_t v)
{
    const unsigned char b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
    out.write(reinterpret_cast<const char*>(b), 4);
}

void PutU16(std::ofstream& out, std::uint16_t v)
{
    const unsigned char b[2] = {std::uint8_t(v), std::uint8_t(v >> 8)};
    out.write(reinterpret_cast<const char*>(b), 2);
}

} // namespace

// Appends to samples and leaves it untouched on failure, since every check comes before the first
// push.
bool ReadSamples(const std::string& path, std::vector<Sample>& samples, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Unsigned bytes matter: a negative char would sign-extend and spoil the higher bits.
    auto u32 = [&](std::size_t at) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    };
    // The size test must come first; it keeps the header reads inside the buffer.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "GLYS", 4) != 0 || u32(4) != 1) {
        error = path + ": not a sample file";
        return false;
    }
    const std::uint32_t count = u32(8);
    constexpr std::size_t record = 4 + 29 * 29;
    // One record is 845 bytes, so two samples need 12 + 1690 = 1702; surplus bytes are ignored.
    if (bytes.size() < 12 + std::size_t(count) * record) {
        error = path + ": ends early";
        return false;
    }
    samples.reserve(samples.size() + count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + 12 + std::size_t(i) * record);
        Sample s;
        s.label = std::uint16_t(b[0] | b[1] << 8);
        s.group = std::uint16_t(b[2] | b[3] << 8);
        std::memcpy(s.pixels.data(), b + 4, s.pixels.size());
        samples.push_back(s);
    }
    return true;
}

bool WriteSamples(const std::string& path, const std::vector<Sample>& samples, std::string& error)
{
    std::ofstream out(path, std::ios::binary);
    out.write("GLYS", 4);
    PutU32(out, 1);
    PutU32(out, std::uint32_t(samples.size()));
    for (const Sample& s : samples) {
        PutU16(out, s.label);
        PutU16(out, s.group);
        out.write(reinterpret_cast<const char*>(s.pixels.data()), std::streamsize(s.pixels.size()));
    }
    // The stream's failed state sticks, so this test after the loop also reports a path that could
    // not be opened.
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace glyphon::trainer
