// The classifier behind every symbol decision of the engine: a small
// convolutional network (two convolution layers, a hidden and an output full
// layer, tanh throughout) over a 29 x 29 grey input. Its weights are one
// compiled-in float array, parsed into layers by Load.
#pragma once

#include "Recognition/Glyphon/Image.h"
#include "Recognition/Glyphon/SymbolData.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace glyphon {

// Reads floats from [begin, end); a read at or past the end returns nothing,
// clears ok and does not advance.
class WeightReader {
public:
    WeightReader(const float* begin, const float* end) : pos_(begin), end_(end) {}
    bool Read(float& value);
    // A header value: a whole number stored as a float, read by truncation.
    bool ReadInt(int& value);
    // Copies count floats; fails (clearing ok) when fewer remain.
    bool ReadBlock(float* out, long long count);
    void Fail() { ok_ = false; }
    bool ok() const { return ok_; }

private:
    const float* pos_;
    const float* end_;
    bool ok_ = true;
};

class ConvLayer {
public:
    // previous is the layer this one is connected to, null for the first.
    void Load(WeightReader& reader, const ConvLayer* previous);
    void Release();
    // First layer: reads the inX x inY grey input image, sample p entering as 1 - p/128.
    void ForwardInput(const Image& input);
    void Forward(const ConvLayer& previous);
    std::size_t NeuronCount() const { return outputs.size(); }

    int mapCount = 0, outX = 0, outY = 0, kernelX = 0, kernelY = 0, inMapCount = 0, inX = 0, inY = 0;
    int strideX = 0, strideY = 0;
    // Weight (map, inMap, kx, ky) at ((map x inMapCount + inMap) x kernelX + kx) x kernelY + ky.
    std::vector<float> weights;
    std::vector<float> biases;
    // Neuron (map, x, y) at (map x outX + x) x outY + y.
    std::vector<float> outputs;

private:
    // Runs every map over the patches: neuron (map, x, y) is the tanh of the
    // map's weights times its position's column, plus the bias.
    void ForwardPatches();

    // The input under each kernel position, one row per kernel weight (in the
    // order of a map's weights) and one column per output position x, y;
    // rows padded with zeros to a whole number of vectors.
    std::vector<float> patches_;
    std::size_t patchStride_ = 0;
    std::vector<float> sums_;
};

class FullLayer {
public:
    void Load(WeightReader& reader, std::size_t expectedInputs);
    void Release();
    void Forward(const std::vector<float>& inputs);
    // The same for count input vectors one after another (count up to
    // kBatchWindows), into count output vectors one after another.
    void ForwardMany(const float* inputs, std::size_t count, float* out);

    static constexpr std::size_t kBatchWindows = 8;

    int outCount = 0, inCount = 0;
    std::vector<float> weights; // neuron n's weights at n x inCount
    std::vector<float> biases;
    std::vector<float> outputs;

private:
    // The weights by input: input k's weight for neuron n at k x byInputStride_ + n,
    // so that the forward pass sums all neurons side by side.
    std::vector<float> byInput_;
    std::size_t byInputStride_ = 0;
    std::vector<float> sums_;
};

class LearnedNet {
public:
    static constexpr std::size_t kWeightsBeforeOutputLayer = 132830;
    static constexpr std::size_t WeightCountFor(std::size_t classCount) { return kWeightsBeforeOutputLayer + 101 * classCount; }

    LearnedNet() = default;
    LearnedNet(const LearnedNet&) = delete;
    LearnedNet& operator=(const LearnedNet&) = delete;
    virtual ~LearnedNet();

    // Parses the weight array into the layers; returns the loaded flag.
    // Throws FileReadException for an array that ends too early, a layer
    // header whose terminator is not 0 or headers that do not fit together.
    virtual bool Load();
    // Writes the best classes of the area request.box into request.candidates,
    // best first, with the scores (output + 1) / 2. At most ClassCount
    // candidates are written.
    virtual void Classify(const Image& image, ComplexSymbolData& request);
    // The best class of the area and the distance of the two best raw
    // outputs as confidence (a distance of 1.05 or more is reported as 0.95).
    virtual void ClassifyBest(const Image& image, const SymbolBox& box, SymbolData& result);
    // ClassifyBest for each box into the result of the same index, the boxes
    // taken several at a time so that the full layers read their weights once
    // for several windows; boxes and results are the same size.
    void ClassifyBestMany(const Image& image, std::span<const SymbolBox> boxes, std::span<SymbolData> results);
    virtual std::uint32_t ClassCount() const = 0;
    virtual SymbolCode ClassCode(std::uint32_t index) const = 0;
    // The engine's data folder followed by the network's name.
    virtual void GetPath(std::string& out) const = 0;
    virtual std::size_t WeightCount() const = 0;
    virtual const float* Weights() const = 0;

    bool IsLoaded() const { return loaded_; }

    // The network input of an area: its crop, fitted into the input size
    // unless it has that size already; black outside the image.
    std::unique_ptr<Image> PrepareInput(const Image& image, const SymbolBox& box) const;
    // The raw outputs (-1 to 1) for a prepared input, in output order.
    const std::vector<float>& Forward(const Image& input);
    // (code, output) pairs, highest output first.
    std::vector<std::pair<SymbolCode, float>> Rank(const Image& image, const SymbolBox& box);

private:
    // The network input of an area into input_, a canvas kept between calls.
    void CropInput(const Image& image, const SymbolBox& box);
    // The outputs for an area, through input_.
    const std::vector<float>& ForwardArea(const Image& image, const SymbolBox& box);
    // (output index, output) pairs of the last forward pass into ranked_,
    // highest output first, equal outputs in output order.
    void RankOutputs();
    // The best of count outputs and its lead over the runner-up, into result.
    void TakeBest(const float* outputs, std::size_t count, const SymbolBox& box, SymbolData& result) const;

    ConvLayer first_;
    ConvLayer second_;
    FullLayer hidden_;
    FullLayer output_;
    bool loaded_ = false;
    Image input_;
    std::vector<std::pair<std::uint32_t, float>> ranked_;
    // A batch of windows: the hidden layer's inputs, its outputs and the
    // network's outputs, window after window.
    std::vector<float> batchInputs_;
    std::vector<float> batchHidden_;
    std::vector<float> batchOutputs_;
};

} // namespace glyphon
