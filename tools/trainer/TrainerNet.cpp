/*
 * Trains a small tanh network that classifies 29x29 images: two 5x5 convolutions with stride 2, a
 * hidden layer of 100 units and one output per class. The parameters sit in one flat float vector,
 * addressed through the offsets in layout. Forward fills an Activations with the results of each
 * layer, and Backward reads those results to add one sample's gradient to a buffer with the same
 * offsets as the weights. Backward therefore has to follow a Forward on the same Activations, with
 * the weights unchanged in between.
 */
#include "TrainerNet.h"

#include <algorithm>
#include <cmath>

namespace glyphon::trainer {

using namespace layout;

std::size_t WeightCountFor(int classes)
{
    // Each class takes 101 floats, 100 weights and a bias, so 10 classes add 1010 to the fixed
    // part.
    return kOutputLayerStart + 101 * std::size_t(classes);
}

TrainerNet::TrainerNet(int classes) : classes_(classes), weights_(WeightCountFor(classes), 0.0f)
{
    // The sizes match the loops below: 6 maps of 13x13 from a 29x29 input, then 50 maps of 5x5
    // from those 6. Forward and Backward hard-code these sizes and don't read the headers, so a
    // change of shape has to be made in both places.
    const float headers[][9] = {{6, 13, 13, 5, 5, 1, 29, 29, 0}, {50, 5, 5, 5, 5, 6, 13, 13, 0}};
    std::copy(headers[0], headers[0] + 9, weights_.begin());
    std::copy(headers[1], headers[1] + 9, weights_.begin() + Conv2Header);
    weights_[HiddenHeader] = 100;
    // 1250 is the flattened second layer, 50 maps of 25 positions.
    weights_[HiddenHeader + 1] = 1250;
    weights_[HiddenHeader + 2] = 0;
    weights_[OutputHeader] = float(classes);
    weights_[OutputHeader + 1] = 100;
    weights_[OutputHeader + 2] = 0;
}

void TrainerNet::Initialise(std::uint32_t seed)
{
    std::mt19937 random(seed);
    auto fill = [&](std::size_t from, std::size_t count, int fanIn) {
        // A uniform range of ±sqrt(3/fanIn) has variance 1/fanIn, which keeps a unit's sum at a
        // similar scale whatever its input count. For fanIn 25 the limit is about 0.346, for 1250
        // about 0.049.
        std::uniform_real_distribution<float> d(-std::sqrt(3.0f / fanIn), std::sqrt(3.0f / fanIn));
        for (std::size_t i = 0; i < count; ++i)
            weights_[from + i] = d(random);
    };
    // All fills draw from one generator, so reordering them changes the weights a seed produces.
    // The header slots are not touched.
    fill(Conv1Weights, 150, 25);
    fill(Conv1Biases, 6, 25);
    fill(Conv2Weights, 7500, 150);
    fill(Conv2Biases, 50, 150);
    for (int n = 0; n < 100; ++n)
        fill(Hidden + n * 1251, 1251, 1250);
    for (int n = 0; n < classes_; ++n)
        fill(Output + n * 101, 101, 100);
}

void TrainerNet::SetWeights(const std::vector<float>& weights)
{
    // Replaces the headers too, but classes_ stays as constructed. The vector needs
    // WeightCountFor(classes_) entries, because later indexing is unchecked.
    weights_ = weights;
}

void TrainerNet::Forward(const std::uint8_t* pixels, Activations& a) const
{
    const float* w = weights_.data();
    // Pixels arrive row by row, while input is stored column by column. The scaling turns 0 into
    // 1.0 and 255 into about -0.992.
    for (int col = 0; col < 29; ++col)
        for (int row = 0; row < 29; ++row)
            a.input[col * 29 + row] = 1.0f - float(pixels[col + 29 * row]) * 0.0078125f;
    for (int m = 0; m < 6; ++m)
        for (int x = 0; x < 13; ++x)
            for (int y = 0; y < 13; ++y) {
                float s = 0;
                for (int kx = 0; kx < 5; ++kx)
                    for (int ky = 0; ky < 5; ++ky)
                        s += a.input[(2 * x + kx) * 29 + 2 * y + ky] * w[Conv1Weights + (m * 5 + kx) * 5 + ky];
                a.conv1[(m * 13 + x) * 13 + y] = std::tanh(s + w[Conv1Biases + m]);
            }
    // Second layer as dot products of each map's 150 weights with each
    // position's input window.
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y) {
            // Windows overlap, so conv1 values are copied into several patches. Each patch has the
            // same order as a map's 150 weights, and Backward reuses it.
            float* patch = a.patches + (x * 5 + y) * 150;
            for (int im = 0; im < 6; ++im)
                for (int kx = 0; kx < 5; ++kx)
                    for (int ky = 0; ky < 5; ++ky)
                        patch[(im * 5 + kx) * 5 + ky] = a.conv1[(im * 13 + 2 * x + kx) * 13 + 2 * y + ky];
        }
    for (int m = 0; m < 50; ++m) {
        const float* wm = w + Conv2Weights + m * 150;
        for (int pos = 0; pos < 25; ++pos) {
            const float* patch = a.patches + pos * 150;
            float s = 0;
            for (int k = 0; k < 150; ++k)
                s += wm[k] * patch[k];
            a.conv2[m * 25 + pos] = std::tanh(s + w[Conv2Biases + m]);
        }
    }
    for (int n = 0; n < 100; ++n) {
        const float* wn = w + Hidden + n * 1251;
        float s = 0;
        for (int k = 0; k < 1250; ++k)
            s += wn[k] * a.conv2[k];
        a.hidden[n] = std::tanh(s + wn[1250]);
    }
    a.output.resize(std::size_t(classes_));
    for (int n = 0; n < classes_; ++n) {
        const float* wn = w + Output + n * 101;
        float s = 0;
        for (int k = 0; k < 100; ++k)
            s += wn[k] * a.hidden[k];
        a.output[n] = std::tanh(s + wn[100]);
    }
}

float TrainerNet::Backward(const Activations& a, int label, std::vector<float>& gradient, bool squaredError) const
{
    const float* w = weights_.data();
    float* g = gradient.data();
    // Cross-entropy of (output + 1) / 2 against +1 for the true class and -1
    // for the others: its gradient at the output's sum is output - target,
    // so an output stuck near -1 or +1 still learns (a squared error
    // through tanh would stall there).
    float error = 0;
    std::vector<float> dOut(static_cast<std::size_t>(classes_));
    for (int n = 0; n < classes_; ++n) {
        const float target = n == label ? 1.0f : -1.0f;
        if (squaredError) {
            const float diff = a.output[n] - target;
            error += diff * diff;
            dOut[n] = diff * (1.0f - a.output[n] * a.output[n]);
            continue;
        }
        // The clamp keeps log away from zero and affects only the reported error; the gradient
        // uses the unclamped output.
        const float p = std::clamp((a.output[n] + 1.0f) * 0.5f, 1e-7f, 1.0f - 1e-7f);
        error -= target > 0 ? std::log(p) : std::log(1.0f - p);
        dOut[n] = a.output[n] - target;
    }
    float dHidden[100] = {};
    for (int n = 0; n < classes_; ++n) {
        float* gn = g + Output + n * 101;
        const float* wn = w + Output + n * 101;
        // Gradients are added, never cleared, so a caller can sum several samples but must zero
        // the buffer before a new batch.
        for (int k = 0; k < 100; ++k) {
            gn[k] += dOut[n] * a.hidden[k];
            dHidden[k] += dOut[n] * wn[k];
        }
        gn[100] += dOut[n];
    }
    float dConv2[1250] = {};
    for (int n = 0; n < 100; ++n) {
        // dHidden is complete only after the loop over all classes; the tanh slope, 1 - out², is
        // applied once to that sum.
        const float d = dHidden[n] * (1.0f - a.hidden[n] * a.hidden[n]);
        float* gn = g + Hidden + n * 1251;
        const float* wn = w + Hidden + n * 1251;
        for (int k = 0; k < 1250; ++k) {
            gn[k] += d * a.conv2[k];
            dConv2[k] += d * wn[k];
        }
        gn[1250] += d;
    }
    float dPatches[25 * 150] = {};
    for (int m = 0; m < 50; ++m) {
        float* gm = g + Conv2Weights + m * 150;
        const float* wm = w + Conv2Weights + m * 150;
        for (int pos = 0; pos < 25; ++pos) {
            const float out = a.conv2[m * 25 + pos];
            const float d = dConv2[m * 25 + pos] * (1.0f - out * out);
            g[Conv2Biases + m] += d;
            const float* patch = a.patches + pos * 150;
            float* dPatch = dPatches + pos * 150;
            for (int k = 0; k < 150; ++k) {
                gm[k] += d * patch[k];
                dPatch[k] += d * wm[k];
            }
        }
    }
    float dConv1[6 * 13 * 13] = {};
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y) {
            const float* dPatch = dPatches + (x * 5 + y) * 150;
            for (int im = 0; im < 6; ++im)
                for (int kx = 0; kx < 5; ++kx)
                    for (int ky = 0; ky < 5; ++ky)
                        dConv1[(im * 13 + 2 * x + kx) * 13 + 2 * y + ky] += dPatch[(im * 5 + kx) * 5 + ky];
        }
    for (int m = 0; m < 6; ++m)
        for (int x = 0; x < 13; ++x)
            for (int y = 0; y < 13; ++y) {
                const float out = a.conv1[(m * 13 + x) * 13 + y];
                const float d = dConv1[(m * 13 + x) * 13 + y] * (1.0f - out * out);
                g[Conv1Biases + m] += d;
                for (int kx = 0; kx < 5; ++kx)
                    for (int ky = 0; ky < 5; ++ky)
                        g[Conv1Weights + (m * 5 + kx) * 5 + ky] += d * a.input[(2 * x + kx) * 29 + 2 * y + ky];
            }
    return error;
}

} // namespace glyphon::trainer
