/*
 * Runs a small neural network that turns a cropped symbol image into a ranked or single best
 * symbol code. Load reads two convolution layers and two fully connected ones from one float
 * array, each layer's input size checked against the layer before it. A classification then fits
 * the box into the input canvas, passes it through the layers in that same order and reads the
 * last layer's outputs. Layers keep their outputs and scratch sums as members, reused from call to
 * call, so Load must succeed first and calls on one network must not overlap.
 */
#include "Recognition/Glyphon/LearnedNet.h"

#include "Recognition/Glyphon/Exceptions.h"
#include "Recognition/Glyphon/ForwardKernels.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace glyphon {

namespace {

// Side of the input canvas while the first layer has no size, as before Load or after its header
// was refused.
constexpr int kDefaultInputSize = 29;

// Header values bound the allocations below; anything larger than this is a
// damaged array, not a network.
constexpr int kMaxHeaderValue = 1 << 20;

// Step between neighbouring kernel windows, worked out from the sizes because the array does not
// store it: input 29, kernel 5 and output 13 give 24 / 12 = 2. The division rounds down, so the
// last window may stop short of the input's edge. A single output has no neighbour and gets 0,
// which also avoids dividing by zero.
int Stride(int in, int kernel, int out)
{
    return out > 1 ? (in - kernel) / (out - 1) : 0;
}

// Rows of side-by-side sums are padded to whole vectors of the widest form.
std::size_t PaddedToVectors(std::size_t count)
{
    // Rounds up to a multiple of 8: 169 becomes 176, and 176 stays as it is.
    constexpr std::size_t kLanes = 8;
    return (count + kLanes - 1) / kLanes * kLanes;
}

// Refuses zero and negative sizes too, including the -1 that ReadInt gives for a number that does
// not fit an int.
void CheckHeaderValue(int value)
{
    if (value < 1 || value > kMaxHeaderValue)
        throw FileReadException();
}

} // namespace

// A failure sticks: once a read runs past the end, later reads fail as well. Callers can therefore
// read a whole header and test ok() once. On failure value is left as it was.
bool WeightReader::Read(float& value)
{
    if (!ok_ || pos_ >= end_) {
        ok_ = false;
        return false;
    }
    value = *pos_++;
    return true;
}

bool WeightReader::ReadInt(int& value)
{
    float f = 0;
    if (!Read(f))
        return false;
    // Truncation; values outside the int range are a damaged header.
    if (!(f > -2147483648.0f && f < 2147483648.0f)) {
        // The read itself counts as successful; -1 is caught afterwards, by CheckHeaderValue or by
        // the test that the last header field is 0. The negated condition above also sends NaN
        // here, which would be undefined to cast.
        value = -1;
        return true;
    }
    value = static_cast<int>(f);
    return true;
}

// All or nothing: a block longer than what remains copies nothing and leaves the position where it
// was, but marks the reader as failed.
bool WeightReader::ReadBlock(float* out, long long count)
{
    if (!ok_ || count < 0 || end_ - pos_ < count) {
        ok_ = false;
        return false;
    }
    std::copy(pos_, pos_ + count, out);
    pos_ += count;
    return true;
}

void ConvLayer::Release()
{
    mapCount = outX = outY = kernelX = kernelY = inMapCount = inX = inY = 0;
    strideX = strideY = 0;
    weights.clear();
    biases.clear();
    outputs.clear();
    patches_.clear();
    patchStride_ = 0;
    sums_.clear();
}

// Reads nine header values, then the weights, then one bias per map; throws FileReadException when
// anything does not fit. With previous null the input size is taken from the header unchecked
// against another layer.
void ConvLayer::Load(WeightReader& reader, const ConvLayer* previous)
{
    // Dropping the old network first means a failed load leaves an empty layer, not the former
    // one.
    Release();
    int header[9] = {};
    for (int& value : header)
        reader.ReadInt(value);
    if (!reader.ok())
        throw FileReadException();
    if (header[8] != 0)
        throw FileReadException();
    for (int i = 0; i < 8; ++i)
        CheckHeaderValue(header[i]);
    const int maps = header[0], ox = header[1], oy = header[2], kx = header[3], ky = header[4];
    const int inMaps = header[5], ix = header[6], iy = header[7];
    const int sx = Stride(ix, kx, ox);
    const int sy = Stride(iy, ky, oy);
    // Every kernel window must lie inside the input, and a connected layer's
    // input must be the previous layer's output.
    if (kx > ix || ky > iy || (long long)(ox - 1) * sx + kx > ix || (long long)(oy - 1) * sy + ky > iy)
        throw FileReadException();
    if (previous && (inMaps != previous->mapCount || ix != previous->outX || iy != previous->outY))
        throw FileReadException();

    // One weight for each map, input map and kernel cell: 5 maps over 1 input map with a 5 x 5
    // kernel take 125 weights, followed by 5 biases.
    const long long weightCount = (long long)maps * inMaps * kx * ky;
    std::vector<float> w;
    std::vector<float> b;
    if (reader.ok() && weightCount <= (long long)kMaxHeaderValue * 64) {
        w.resize(std::size_t(weightCount));
        if (reader.ReadBlock(w.data(), weightCount)) {
            b.resize(std::size_t(maps));
            reader.ReadBlock(b.data(), maps);
        }
    } else {
        reader.Fail();
    }
    if (!reader.ok())
        throw FileReadException();

    // Members are set only after every read has succeeded, so sizes and buffers change together.
    mapCount = maps;
    outX = ox;
    outY = oy;
    kernelX = kx;
    kernelY = ky;
    inMapCount = inMaps;
    inX = ix;
    inY = iy;
    strideX = sx;
    strideY = sy;
    weights = std::move(w);
    biases = std::move(b);
    // Outputs are packed without gaps, while patches and sums have padded rows: a 13 x 13 map has
    // 169 outputs but rows of 176. The padding starts as zero and the forward passes never write
    // it in patches_.
    outputs.assign(std::size_t(maps) * ox * oy, 0.0f);
    patchStride_ = PaddedToVectors(std::size_t(ox) * oy);
    patches_.assign(std::size_t(inMaps) * kx * ky * patchStride_, 0.0f);
    sums_.assign(std::size_t(maps) * patchStride_, 0.0f);
}

// Lays the image out as one row per kernel cell and one column per output position, so that a row
// holds the same cell of all windows. The input must be at least inX x inY, since At checks no
// bounds.
void ConvLayer::ForwardInput(const Image& input)
{
    // Sample p enters as 1 - p/128.
    static const std::array<float, 256> kInputValue = [] {
        // Black (0) becomes 1, 128 becomes 0 and white (255) becomes about -0.992. The table is
        // built once and shared by all layers.
        std::array<float, 256> values{};
        for (std::size_t p = 0; p < values.size(); ++p)
            values[p] = 1.0f - float(p) * 0.0078125f;
        return values;
    }();
    float* row = patches_.data();
    for (int kx = 0; kx < kernelX; ++kx) {
        for (int ky = 0; ky < kernelY; ++ky, row += patchStride_) {
            float* column = row;
            for (int x = 0; x < outX; ++x) {
                for (int y = 0; y < outY; ++y)
                    *column++ = kInputValue[input.At(std::uint32_t(x * strideX + kx), std::uint32_t(y * strideY + ky))];
            }
        }
    }
    ForwardPatches();
}

void ConvLayer::Forward(const ConvLayer& previous)
{
    const float* in = previous.outputs.data();
    float* row = patches_.data();
    for (int im = 0; im < inMapCount; ++im) {
        for (int kx = 0; kx < kernelX; ++kx) {
            for (int ky = 0; ky < kernelY; ++ky, row += patchStride_) {
                float* column = row;
                for (int x = 0; x < outX; ++x) {
                    // Outputs are stored map by map, then by x, with y running fastest. For 13 x
                    // 13 maps, cell x = 2, y = 3 of map 1 is at (1 * 13 + 2) * 13 + 3 = 198. The
                    // positions are written in this same order, x outside and y inside, so this
                    // layer's outputs keep the layout the next reader expects.
                    const float* src = in + (std::size_t(im) * inX + x * strideX + kx) * inY + ky;
                    for (int y = 0; y < outY; ++y)
                        *column++ = src[y * strideY];
                }
            }
        }
    }
    ForwardPatches();
}

// Shared end of both forward passes: patches_ must be filled, its rows in the order of one map's
// weights, input map, then kernel x, then kernel y.
void ConvLayer::ForwardPatches()
{
    const std::size_t depth = std::size_t(inMapCount) * kernelX * kernelY;
    const std::size_t positions = std::size_t(outX) * outY;
    AccumulateColumns(patches_.data(), patchStride_, patchStride_, weights.data(), depth, std::size_t(mapCount),
                      sums_.data());
    // Copies from padded rows to packed ones while adding the map's bias; the padding columns are
    // left behind.
    for (int m = 0; m < mapCount; ++m) {
        const float* sums = sums_.data() + m * patchStride_;
        float* out = outputs.data() + m * positions;
        for (std::size_t p = 0; p < positions; ++p)
            out[p] = sums[p] + biases[m];
    }
    // All maps at once: whole vectors, few left over.
    TanhColumns(outputs.data(), outputs.data(), outputs.size());
}

void FullLayer::Release()
{
    outCount = inCount = 0;
    weights.clear();
    biases.clear();
    outputs.clear();
    byInput_.clear();
    byInputStride_ = 0;
    sums_.clear();
}

// expectedInputs is the output count of the layer before; another input count is refused, because
// the forward pass reads exactly inCount floats per window.
void FullLayer::Load(WeightReader& reader, std::size_t expectedInputs)
{
    Release();
    int header[3] = {};
    for (int& value : header)
        reader.ReadInt(value);
    if (!reader.ok())
        throw FileReadException();
    if (header[2] != 0)
        throw FileReadException();
    CheckHeaderValue(header[0]);
    CheckHeaderValue(header[1]);
    const int outs = header[0];
    const int ins = header[1];
    if (std::size_t(ins) != expectedInputs)
        throw FileReadException();
    // Tested before anything is allocated, biases included: at most 2^26 floats.
    if ((long long)outs * (ins + 1) > (long long)kMaxHeaderValue * 64)
        throw FileReadException();

    std::vector<float> w(std::size_t(outs) * ins);
    std::vector<float> b(static_cast<std::size_t>(outs));
    // Here each neuron's bias follows directly after its own weights, unlike the convolution
    // layers, where all biases come last.
    for (int n = 0; n < outs && reader.ok(); ++n) {
        if (reader.ReadBlock(w.data() + std::size_t(n) * ins, ins))
            reader.Read(b[n]);
    }
    if (!reader.ok())
        throw FileReadException();
    outCount = outs;
    inCount = ins;
    weights = std::move(w);
    biases = std::move(b);
    outputs.assign(std::size_t(outs), 0.0f);
    byInputStride_ = PaddedToVectors(std::size_t(outs));
    byInput_.assign(std::size_t(ins) * byInputStride_, 0.0f);
    // Transposes the weights to one padded row per input, holding that input's weight for each
    // neuron. The sums of all neurons can then grow side by side, as the positions of a map do in
    // ConvLayer.
    for (std::size_t n = 0; n < std::size_t(outs); ++n) {
        for (std::size_t k = 0; k < std::size_t(ins); ++k)
            byInput_[k * byInputStride_ + n] = weights[n * std::size_t(ins) + k];
    }
    sums_.assign(kBatchWindows * byInputStride_, 0.0f);
}

void FullLayer::Forward(const std::vector<float>& inputs)
{
    ForwardMany(inputs.data(), 1, outputs.data());
}

// Takes count windows of inCount floats each, one after another, and writes count packed rows of
// outCount floats to out. count must not exceed kBatchWindows, the number of rows sums_ has room
// for.
void FullLayer::ForwardMany(const float* inputs, std::size_t count, float* out)
{
    AccumulateColumns(byInput_.data(), byInputStride_, byInputStride_, inputs, std::size_t(inCount), count,
                      sums_.data());
    const std::size_t outs = std::size_t(outCount);
    for (std::size_t w = 0; w < count; ++w) {
        for (std::size_t n = 0; n < outs; ++n)
            out[w * outs + n] = sums_[w * byInputStride_ + n] + biases[n];
    }
    TanhColumns(out, out, count * outs);
}

LearnedNet::~LearnedNet() = default;

// Returns true or throws; loaded_ stays false after an exception. The layers must be read in this
// order, as they share one reader and each is checked against the one before.
bool LearnedNet::Load()
{
    loaded_ = false;
    const float* begin = Weights();
    // Without weights the range is empty, so the first header read fails and the load ends in
    // FileReadException.
    WeightReader reader(begin, begin ? begin + WeightCount() : begin);
    first_.Load(reader, nullptr);
    second_.Load(reader, &first_);
    hidden_.Load(reader, second_.NeuronCount());
    output_.Load(reader, std::size_t(hidden_.outCount));
    // An output layer of another size than the code table would classify
    // into codes the network does not have.
    if (std::uint32_t(output_.outCount) != ClassCount())
        throw FileReadException();
    batchInputs_.assign(FullLayer::kBatchWindows * std::size_t(hidden_.inCount), 0.0f);
    batchHidden_.assign(FullLayer::kBatchWindows * std::size_t(hidden_.outCount), 0.0f);
    batchOutputs_.assign(FullLayer::kBatchWindows * std::size_t(output_.outCount), 0.0f);
    loaded_ = true;
    return loaded_;
}

// Gives the caller an image of its own, where CropInput fills the reused input_ with the same
// crop.
std::unique_ptr<Image> LearnedNet::PrepareInput(const Image& image, const SymbolBox& box) const
{
    const int width = first_.inX > 0 ? first_.inX : kDefaultInputSize;
    const int height = first_.inY > 0 ? first_.inY : kDefaultInputSize;
    return image.CropFitInto(box, width, height);
}

// The returned reference is to the last layer's own buffer, which the next forward pass
// overwrites.
const std::vector<float>& LearnedNet::Forward(const Image& input)
{
    first_.ForwardInput(input);
    second_.Forward(first_);
    hidden_.Forward(second_.outputs);
    output_.Forward(hidden_.outputs);
    return output_.outputs;
}

void LearnedNet::CropInput(const Image& image, const SymbolBox& box)
{
    const int width = first_.inX > 0 ? first_.inX : kDefaultInputSize;
    const int height = first_.inY > 0 ? first_.inY : kDefaultInputSize;
    image.CropFitInto(box, width, height, input_);
}

const std::vector<float>& LearnedNet::ForwardArea(const Image& image, const SymbolBox& box)
{
    CropInput(image, box);
    return Forward(input_);
}

// Sorts (index, output) pairs from highest to lowest into ranked_. The strict comparison keeps
// equal outputs in index order: 0.2, 0.9, 0.2 rank as 1, 0, 2.
void LearnedNet::RankOutputs()
{
    const std::vector<float>& outputs = output_.outputs;
    ranked_.resize(outputs.size());
    // A stable insertion sort: a few dozen outputs, and no buffer of its own
    // as std::stable_sort would take.
    for (std::uint32_t i = 0; i < outputs.size(); ++i) {
        std::size_t k = i;
        for (; k > 0 && outputs[i] > ranked_[k - 1].second; --k)
            ranked_[k] = ranked_[k - 1];
        ranked_[k] = {i, outputs[i]};
    }
}

std::vector<std::pair<SymbolCode, float>> LearnedNet::Rank(const Image& image, const SymbolBox& box)
{
    ForwardArea(image, box);
    RankOutputs();
    std::vector<std::pair<SymbolCode, float>> ranked;
    ranked.reserve(ranked_.size());
    for (const auto& [index, output] : ranked_)
        ranked.emplace_back(ClassCode(index), output);
    return ranked;
}

void LearnedNet::Classify(const Image& image, ComplexSymbolData& request)
{
    ForwardArea(image, request.box);
    RankOutputs();
    // The request's candidate list sets how many are wanted; entries beyond the number of classes
    // keep what they held.
    const std::size_t count = std::min(request.candidates.size(), ranked_.size());
    for (std::size_t k = 0; k < count; ++k) {
        request.candidates[k].code = ClassCode(ranked_[k].first);
        // Moves the range -1 to 1 onto 0 to 1: an output of 0.6 scores 0.8.
        request.candidates[k].score = (ranked_[k].second + 1.0f) * 0.5f;
    }
}

// Finds the top two in plain passes instead of sorting, with ties going to the lower index as in
// RankOutputs. No outputs give code 0, and fewer than two give confidence 0.
void LearnedNet::TakeBest(const float* outputs, std::size_t count, const SymbolBox& box, SymbolData& result) const
{
    // The first two of the ranking: the first highest output, then the first
    // highest of the others.
    std::size_t best = 0;
    for (std::size_t i = 1; i < count; ++i) {
        if (outputs[i] > outputs[best])
            best = i;
    }
    // The search for the runner-up must not start at the winner, or nothing could beat it: it
    // starts at 1 when the winner is 0, otherwise at 0.
    std::size_t second = best == 0 ? 1 : 0;
    for (std::size_t i = second + 1; i < count; ++i) {
        if (i != best && outputs[i] > outputs[second])
            second = i;
    }
    result.box = box;
    result.code = count == 0 ? 0 : ClassCode(std::uint32_t(best));
    // Confidence is the lead over the runner-up, not the output itself: 0.9 against 0.3 gives 0.6.
    float confidence = count >= 2 ? std::fabs(outputs[best] - outputs[second]) : 0.0f;
    if (confidence >= 1.05f)
        confidence = 0.95f;
    result.confidence = confidence;
}

void LearnedNet::ClassifyBest(const Image& image, const SymbolBox& box, SymbolData& result)
{
    const std::vector<float>& outputs = ForwardArea(image, box);
    TakeBest(outputs.data(), outputs.size(), box, result);
}

// Convolutions run window by window, and the two full layers take a whole batch at once. Stops at
// the shorter of boxes and results; result k belongs to box k.
void LearnedNet::ClassifyBestMany(const Image& image, std::span<const SymbolBox> boxes, std::span<SymbolData> results)
{
    const std::size_t classes = output_.outputs.size();
    const std::size_t hiddenInputs = std::size_t(hidden_.inCount);
    for (std::size_t start = 0; start < boxes.size() && start < results.size(); start += FullLayer::kBatchWindows) {
        const std::size_t count = std::min({FullLayer::kBatchWindows, boxes.size() - start, results.size() - start});
        for (std::size_t w = 0; w < count; ++w) {
            CropInput(image, boxes[start + w]);
            first_.ForwardInput(input_);
            second_.Forward(first_);
            // second_ holds one window at a time, so its outputs are saved to row w before the
            // next window overwrites them. Load made sure a row is exactly as long as these
            // outputs.
            std::copy(second_.outputs.begin(), second_.outputs.end(), batchInputs_.begin() + w * hiddenInputs);
        }
        hidden_.ForwardMany(batchInputs_.data(), count, batchHidden_.data());
        output_.ForwardMany(batchHidden_.data(), count, batchOutputs_.data());
        for (std::size_t w = 0; w < count; ++w)
            TakeBest(batchOutputs_.data() + w * classes, classes, boxes[start + w], results[start + w]);
    }
}

} // namespace glyphon
