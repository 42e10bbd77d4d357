// Networks with weights made in the tests: a deterministic pseudo-random
// weight set in the engine's layout, and a network whose output layer answers
// fixed values.
#pragma once

#include "Recognition/Glyphon/LearnedNet.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace glyphon::test {

// Header values and layout of the network family, with the given class count.
inline std::vector<float> MakeWeights(std::uint32_t classCount, std::uint32_t seed)
{
    std::vector<float> w;
    std::uint32_t state = seed;
    auto next = [&](float scale) {
        state = state * 1664525u + 1013904223u;
        return (float((state >> 8) & 0xFFFF) / 65535.0f * 2.0f - 1.0f) * scale;
    };
    auto header = [&](std::initializer_list<float> values) { w.insert(w.end(), values); };
    header({6, 13, 13, 5, 5, 1, 29, 29, 0});
    for (int i = 0; i < 150; ++i)
        w.push_back(next(0.4f));
    for (int i = 0; i < 6; ++i)
        w.push_back(next(0.2f));
    header({50, 5, 5, 5, 5, 6, 13, 13, 0});
    for (int i = 0; i < 7500 + 50; ++i)
        w.push_back(next(0.15f));
    header({100, 1250, 0});
    for (int i = 0; i < 100 * 1251; ++i)
        w.push_back(next(0.05f));
    header({float(classCount), 100, 0});
    for (std::uint32_t i = 0; i < classCount * 101; ++i)
        w.push_back(next(0.3f));
    return w;
}

class VectorNet : public LearnedNet {
public:
    VectorNet(std::vector<float> weights, std::vector<SymbolCode> codes)
        : weights_(std::move(weights)), codes_(std::move(codes))
    {
    }
    std::uint32_t ClassCount() const override { return std::uint32_t(codes_.size()); }
    SymbolCode ClassCode(std::uint32_t index) const override { return codes_[index]; }
    void GetPath(std::string& out) const override { out = "vectorNet"; }
    std::size_t WeightCount() const override { return weights_.size(); }
    const float* Weights() const override { return weights_.data(); }

    std::vector<float>& weights() { return weights_; }

private:
    std::vector<float> weights_;
    std::vector<SymbolCode> codes_;
};

// A network whose output neurons ignore their inputs and answer the given
// values (tanh of the bias).
inline VectorNet FixedOutputNet(const std::vector<float>& outputs, std::vector<SymbolCode> codes)
{
    std::vector<float> w = MakeWeights(std::uint32_t(outputs.size()), 7);
    const std::size_t outputLayer = 132830;
    for (std::size_t n = 0; n < outputs.size(); ++n) {
        float* neuron = w.data() + outputLayer + n * 101;
        for (int k = 0; k < 100; ++k)
            neuron[k] = 0;
        neuron[100] = std::atanh(outputs[n]);
    }
    return VectorNet(std::move(w), std::move(codes));
}

} // namespace glyphon::test
