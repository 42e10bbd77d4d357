// The engine's network architecture as the trainer sees it: the parameters
// live in one float array laid out exactly as the engine's weight array
// (headers included), so a trained network is written as it is. Forward
// pass with kept activations, and back-propagation of the cross-entropy of
// (output + 1) / 2 towards +1 for the true class and -1 for the others.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace glyphon::trainer {

constexpr int kInputSize = 29;
constexpr int kInputPixels = kInputSize * kInputSize;
constexpr std::size_t kOutputLayerStart = 132830;

// Positions in the weight array.
namespace layout {
constexpr std::size_t Conv1Weights = 9, Conv1Biases = 159, Conv2Header = 165, Conv2Weights = 174, Conv2Biases = 7674,
                      HiddenHeader = 7724, Hidden = 7727, OutputHeader = 132827, Output = 132830;
}

std::size_t WeightCountFor(int classes);

// Per-sample activations.
struct Activations {
    float input[kInputSize * kInputSize]; // column-major: input[col * 29 + row]
    float conv1[6 * 13 * 13];
    float conv2[50 * 5 * 5];
    // The second layer's input windows, one row of 150 (inMap, kx, ky) per output position.
    float patches[25 * 150];
    float hidden[100];
    std::vector<float> output;
};

class TrainerNet {
public:
    explicit TrainerNet(int classes);

    // LeCun-style uniform initialisation from a fixed seed.
    void Initialise(std::uint32_t seed);
    // A weight array of the engine's layout.
    void SetWeights(const std::vector<float>& weights);
    const std::vector<float>& Weights() const { return weights_; }
    int Classes() const { return classes_; }

    // pixels: 29 x 29 grey samples, row by row (x + 29 y).
    void Forward(const std::uint8_t* pixels, Activations& a) const;
    // Adds the gradient of one sample's error to gradient (same layout as
    // the weights); returns the error.
    // squaredError: the squared error through tanh instead (the first
    // networks were trained with it).
    float Backward(const Activations& a, int label, std::vector<float>& gradient, bool squaredError = false) const;

private:
    int classes_;
    std::vector<float> weights_;
};

} // namespace glyphon::trainer
