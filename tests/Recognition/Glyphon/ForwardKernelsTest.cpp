#include "Recognition/Glyphon/ForwardKernels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using namespace glyphon;

// Each sum must be the plain loop's, bit for bit, in every form the processor
// runs: a form that fused the multiply and add or summed in another order
// would change the networks' trained results. Products of widely spread
// magnitudes make any other order show in the low bits.
TEST(ForwardKernels, EveryFormGivesTheBitsOfThePlainSums)
{
    struct Shape {
        std::size_t count, stride, depth, sets;
    };
    const Shape shapes[] = {
        {1, 1, 5, 1},     {3, 5, 2, 2},       {8, 8, 150, 3},     {13, 16, 25, 1},  {25, 32, 150, 50},
        {33, 40, 7, 5},   {93, 96, 100, 1},   {104, 104, 1250, 1}, {176, 176, 25, 6}, {47, 47, 0, 2},
    };
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-20, 20);
    auto value = [&] { return std::ldexp(unit(random), exponent(random)); };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(::testing::Message() << shape.sets << " x " << shape.count << " sums of " << shape.depth);
        std::vector<float> rows(shape.stride * shape.depth + 1), factors(shape.depth * shape.sets + 1);
        for (float& v : rows)
            v = value();
        for (float& v : factors)
            v = value();
        const std::size_t total = shape.count * shape.sets;
        std::vector<float> expected(total);
        for (std::size_t set = 0; set < shape.sets; ++set) {
            for (std::size_t o = 0; o < shape.count; ++o) {
                float sum = 0.0f;
                for (std::size_t k = 0; k < shape.depth; ++k)
                    sum += rows[k * shape.stride + o] * factors[set * shape.depth + k];
                expected[set * shape.count + o] = sum;
            }
        }
        for (const KernelForm form : SupportedKernelForms()) {
            SCOPED_TRACE(int(form));
            std::vector<float> sums(total + 1, 7.0f);
            AccumulateColumnsWith(form, rows.data(), shape.stride, shape.count, factors.data(), shape.depth,
                                  shape.sets, sums.data());
            for (std::size_t o = 0; o < total; ++o)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(sums[o]), std::bit_cast<std::uint32_t>(expected[o])) << o;
            EXPECT_EQ(sums[total], 7.0f) << "written past the sums";
        }
        std::vector<float> sums(total);
        AccumulateColumns(rows.data(), shape.stride, shape.count, factors.data(), shape.depth, shape.sets,
                          sums.data());
        for (std::size_t o = 0; o < total; ++o)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(sums[o]), std::bit_cast<std::uint32_t>(expected[o])) << o;
    }
    EXPECT_EQ(SupportedKernelForms().front(), KernelForm::Plain);
}

// The tanh of every form is the C library's to the last bit: a sample of all
// floats (every 997th bit pattern, both signs, every exponent) and the edges
// of each step of the algorithm, in runs that are not whole vectors.
TEST(ForwardKernels, EveryFormsTanhIsTheLibrarysBitForBit)
{
    std::vector<float> inputs;
    for (std::uint64_t bits = 0; bits < (std::uint64_t(1) << 32); bits += 997)
        inputs.push_back(std::bit_cast<float>(std::uint32_t(bits)));
    // |x| near 2^-55, 1 and 22; 2|x| near 2^-25, ln2 / 2, 1.5 ln2 and the
    // k = 23 and k = 56 steps (about); zeros, infinities and a NaN.
    const std::uint32_t edges[] = {0x24000000, 0x3f800000, 0x41b00000, 0x32800000, 0x3e317218,
                                   0x3f051592, 0x40f8a2c9, 0x419b2b54, 0x41a10000, 0x00000000,
                                   0x7f800000, 0x7fc00000, 0x00000001, 0x3f7fffff};
    for (const std::uint32_t edge : edges) {
        for (std::uint32_t sign : {0u, 0x80000000u}) {
            for (int step = -3; step <= 3; ++step)
                inputs.push_back(std::bit_cast<float>((edge + std::uint32_t(step)) ^ sign));
        }
    }
    inputs.resize(inputs.size() / 8 * 8 + 3);
    for (const KernelForm form : SupportedKernelForms()) {
        SCOPED_TRACE(int(form));
        std::vector<float> outputs(inputs.size());
        TanhColumnsWith(form, inputs.data(), outputs.data(), inputs.size());
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const float expected = std::tanh(inputs[i]);
            if (std::isnan(expected))
                ASSERT_TRUE(std::isnan(outputs[i])) << std::hexfloat << inputs[i];
            else
                ASSERT_EQ(std::bit_cast<std::uint32_t>(outputs[i]), std::bit_cast<std::uint32_t>(expected))
                    << std::hexfloat << inputs[i] << " gives " << outputs[i] << " for " << expected;
        }
    }
}
