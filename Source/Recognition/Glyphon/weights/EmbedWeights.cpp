// Build step: turns one network's weight file (little-endian 32-bit floats in
// the network's layout) into a C++ source that compiles the array into the
// program. Without a weight file the array gets a header that the network
// refuses to load, so a missing file shows as a load failure, not as a
// network that answers at random.
//
//   glyphon_embed_weights <weights.bin or -> <out.cpp> <path name> <class count>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "glyphon_embed_weights: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
        return Fail("usage: glyphon_embed_weights <weights.bin|-> <out.cpp> <path name> <class count>");
    const std::string input = argv[1];
    const std::string output = argv[2];
    const std::string name = argv[3];
    const long classes = std::strtol(argv[4], nullptr, 10);
    const std::size_t expected = 132830 + 101 * std::size_t(classes);

    std::vector<float> values;
    bool placeholder = input == "-";
    if (!placeholder) {
        std::ifstream in(input, std::ios::binary);
        if (!in)
            return Fail("cannot read " + input);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() != expected * 4)
            return Fail(input + " holds " + std::to_string(bytes.size()) + " bytes, the network needs "
                        + std::to_string(expected * 4));
        values.resize(expected);
        for (std::size_t i = 0; i < expected; ++i) {
            const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + 4 * i);
            const std::uint32_t bits = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16
                | std::uint32_t(b[3]) << 24;
            std::memcpy(&values[i], &bits, 4);
            if (!std::isfinite(values[i]))
                return Fail(input + ": value " + std::to_string(i) + " is not finite");
        }
    }

    std::FILE* out = std::fopen(output.c_str(), "w");
    if (!out)
        return Fail("cannot write " + output);
    std::fprintf(out, "// Generated at build time from %s.bin; do not edit.\n", name.c_str());
    std::fprintf(out, "#include \"Recognition/Glyphon/WeightData.h\"\n\nnamespace glyphon::weightdata {\n\nnamespace {\n\n");
    if (placeholder) {
        // A first header whose terminator is 1: loading fails at once.
        std::fprintf(out, "alignas(16) const float kData[%zu] = {6, 13, 13, 5, 5, 1, 29, 29, 1};\n", expected);
    } else {
        std::fprintf(out, "alignas(16) const float kData[%zu] = {\n", expected);
        for (std::size_t i = 0; i < values.size(); ++i)
            std::fprintf(out, "%af,%s", double(values[i]), (i % 8 == 7) ? "\n" : " ");
        std::fprintf(out, "\n};\n");
    }
    std::fprintf(out, "\n} // namespace\n\nArray Net_%s()\n{\n    return {kData, %zu};\n}\n\n} // namespace glyphon::weightdata\n",
                 name.c_str(), expected);
    return std::fclose(out) == 0 ? 0 : Fail("cannot write " + output);
}
