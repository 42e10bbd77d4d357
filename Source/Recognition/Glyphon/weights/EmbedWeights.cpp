// Build step: checks one network's weight file (little-endian 32-bit floats
// in the network's layout) and writes a C++ source that puts the array into
// the program. The values go into a checked copy beside that source, which
// the assembler includes as it stands: a source of 133,000 float literals
// took seconds to compile, the included copy takes none. Without a weight
// file the array gets a header that the network refuses to load, so a
// missing file shows as a load failure, not as a network that answers at
// random.
//
//   glyphon_embed_weights <weights.bin or -> <out.cpp> <path name> <class count>
//
// The copy is written to <out.cpp> with ".bin" for ".cpp". The source names
// a hash of the values, so a compiler cache never serves an object built
// from other weights under the same copy's path.

#include <algorithm>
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

    if (placeholder) {
        // A first header whose terminator is 1: loading fails at once.
        values.assign(expected, 0.0f);
        const float header[] = {6, 13, 13, 5, 5, 1, 29, 29, 1};
        std::copy(std::begin(header), std::end(header), values.begin());
    }

    // The copy holds the floats in the machine's own order, as the program reads them.
    const std::string copyPath = output.substr(0, output.size() - (output.size() >= 4 ? 4 : 0)) + ".bin";
    std::uint64_t hash = 1469598103934665603ull;
    {
        std::FILE* copy = std::fopen(copyPath.c_str(), "wb");
        if (!copy)
            return Fail("cannot write " + copyPath);
        const bool written = std::fwrite(values.data(), sizeof(float), values.size(), copy) == values.size();
        if (std::fclose(copy) != 0 || !written)
            return Fail("cannot write " + copyPath);
        const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
        for (std::size_t i = 0; i < values.size() * sizeof(float); ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    for (char c : copyPath)
        if (c == '"' || c == '\\' || c == '\n')
            return Fail("the build folder's path cannot be named to the assembler: " + copyPath);

    const std::string symbol = "qv_glyphon_weights_" + name;
    std::FILE* out = std::fopen(output.c_str(), "w");
    if (!out)
        return Fail("cannot write " + output);
    std::fprintf(out, "// Generated at build time from %s.bin (values hash %016llx); do not edit.\n", name.c_str(),
                 static_cast<unsigned long long>(hash));
    std::fprintf(out, "#include \"Recognition/Glyphon/WeightData.h\"\n\n");
    std::fprintf(out,
                 "__asm__(\".pushsection .rodata\\n\"\n"
                 "        \".balign 16\\n\"\n"
                 "        \".globl %1$s\\n\"\n"
                 "        \".hidden %1$s\\n\"\n"
                 "        \".type %1$s, @object\\n\"\n"
                 "        \"%1$s:\\n\"\n"
                 "        \".incbin \\\"%2$s\\\"\\n\"\n"
                 "        \".size %1$s, .-%1$s\\n\"\n"
                 "        \".popsection\\n\");\n\n",
                 symbol.c_str(), copyPath.c_str());
    std::fprintf(out, "extern \"C\" __attribute__((visibility(\"hidden\"))) const float %s[];\n\n", symbol.c_str());
    std::fprintf(out, "namespace glyphon::weightdata {\n\nArray Net_%s()\n{\n    return {%s, %zu};\n}\n\n} // namespace glyphon::weightdata\n",
                 name.c_str(), symbol.c_str(), expected);
    return std::fclose(out) == 0 ? 0 : Fail("cannot write " + output);
}
