#include "SampleFile.h"

#include <cstring>
#include <fstream>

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

bool GetU32(std::ifstream& in, std::uint32_t& v)
{
    unsigned char b[4];
    if (!in.read(reinterpret_cast<char*>(b), 4))
        return false;
    v = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    return true;
}

bool GetU16(std::ifstream& in, std::uint16_t& v)
{
    unsigned char b[2];
    if (!in.read(reinterpret_cast<char*>(b), 2))
        return false;
    v = std::uint16_t(b[0] | b[1] << 8);
    return true;
}

} // namespace

bool ReadSamples(const std::string& path, std::vector<Sample>& samples, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    char magic[4];
    std::uint32_t version = 0, count = 0;
    if (!in || !in.read(magic, 4) || std::memcmp(magic, "GLYS", 4) != 0 || !GetU32(in, version) || version != 1
        || !GetU32(in, count)) {
        error = path + ": not a sample file";
        return false;
    }
    samples.reserve(samples.size() + count);
    for (std::uint32_t i = 0; i < count; ++i) {
        Sample s;
        if (!GetU16(in, s.label) || !GetU16(in, s.group)
            || !in.read(reinterpret_cast<char*>(s.pixels.data()), std::streamsize(s.pixels.size()))) {
            error = path + ": ends after " + std::to_string(i) + " samples";
            return false;
        }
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
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace glyphon::trainer
