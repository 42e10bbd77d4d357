// The trainer's network must compute what the engine computes, and its
// gradients must be those of its error.
#include "TrainerNet.h"

#include "TestNets.h"

#include <gtest/gtest.h>

#include <random>

using namespace glyphon;
using glyphon::trainer::Activations;
using glyphon::trainer::TrainerNet;

namespace {

// One byte for each pixel of the 29 by 29 input. The generator's sequence is fixed by the C++
// standard, so a seed gives the same pixels on every platform.
std::vector<std::uint8_t> RandomPixels(std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> pixels(29 * 29);
    for (auto& p : pixels)
        p = std::uint8_t(random() % 256);
    return pixels;
}

} // namespace

TEST(Trainer, ForwardPassAgreesWithTheEngine)
{
    TrainerNet trainerNet(6);
    trainerNet.Initialise(123);
    // The trainer's weights go to the engine unchanged, layer headers included, so Load also
    // checks that the trainer writes the engine's layout. The six codes must match the trainer's
    // six classes.
    test::VectorNet engineNet(trainerNet.Weights(), {202, 203, 204, 205, 206, 171});
    ASSERT_TRUE(engineNet.Load());
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        const auto pixels = RandomPixels(seed);
        Image input(29, 29, Image::FormatGray);
        std::copy(pixels.begin(), pixels.end(), input.Data());
        Activations a;
        trainerNet.Forward(pixels.data(), a);
        const std::vector<float>& outputs = engineNet.Forward(input);
        for (int c = 0; c < 6; ++c)
            EXPECT_NEAR(outputs[c], a.output[c], 1e-5f) << seed << " " << c;
    }
}

// Compares Backward's gradient with the slope of the error it returns, measured by shifting one
// weight at a time.
TEST(Trainer, GradientsMatchFiniteDifferences)
{
    TrainerNet net(3);
    net.Initialise(5);
    const auto pixels = RandomPixels(9);
    const int label = 1;
    Activations a;
    net.Forward(pixels.data(), a);
    std::vector<float> gradient(net.Weights().size(), 0.0f);
    net.Backward(a, label, gradient);

    // Works on a copy of the weights in a second network, so the probes do not affect each other.
    auto errorWith = [&](std::size_t index, float delta) {
        std::vector<float> w = net.Weights();
        w[index] += delta;
        TrainerNet shifted(3);
        shifted.SetWeights(w);
        Activations b;
        shifted.Forward(pixels.data(), b);
        std::vector<float> unused(w.size());
        return double(shifted.Backward(b, label, unused));
    };
    // One weight and one bias of every layer.
    const std::size_t probes[] = {9 + 37, 159 + 2, 174 + 4000, 7674 + 11, 7727 + 1251 * 3 + 600, 7727 + 1250,
                                  132830 + 101 + 50, 132830 + 100};
    for (std::size_t index : probes) {
        const float h = 1e-2f;
        // The central difference cancels the error term linear in h, which allows a step large
        // enough to stand out from float rounding.
        const double numeric = (errorWith(index, h) - errorWith(index, -h)) / (2 * h);
        EXPECT_NEAR(gradient[index], numeric, 2e-3 + 0.05 * std::fabs(numeric)) << index;
    }
}
