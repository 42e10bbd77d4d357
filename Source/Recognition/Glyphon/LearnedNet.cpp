#include "Recognition/Glyphon/LearnedNet.h"

#include "Recognition/Glyphon/Exceptions.h"

#include <algorithm>
#include <cmath>

namespace glyphon {

namespace {

constexpr int kDefaultInputSize = 29;

// Header values bound the allocations below; anything larger than this is a
// damaged array, not a network.
constexpr int kMaxHeaderValue = 1 << 20;

int Stride(int in, int kernel, int out)
{
    return out > 1 ? (in - kernel) / (out - 1) : 0;
}

void CheckHeaderValue(int value)
{
    if (value < 1 || value > kMaxHeaderValue)
        throw FileReadException();
}

} // namespace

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
        value = -1;
        return true;
    }
    value = static_cast<int>(f);
    return true;
}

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
    input_.clear();
}

void ConvLayer::Load(WeightReader& reader, const ConvLayer* previous)
{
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
    outputs.assign(std::size_t(maps) * ox * oy, 0.0f);
}

void ConvLayer::ForwardInput(const Image& input)
{
    // Column-major input values so that the kernel's inner loop (over rows)
    // runs over neighbouring floats, as the weights do.
    input_.resize(std::size_t(inX) * inY);
    for (int col = 0; col < inX; ++col) {
        for (int row = 0; row < inY; ++row)
            input_[std::size_t(col) * inY + row] = 1.0f - float(input.At(col, row)) * 0.0078125f;
    }
    const std::size_t mapStride = std::size_t(inMapCount) * kernelX * kernelY;
    for (int m = 0; m < mapCount; ++m) {
        const float* w = weights.data() + m * mapStride; // inMap 0
        for (int x = 0; x < outX; ++x) {
            for (int y = 0; y < outY; ++y) {
                float sum = 0;
                for (int kx = 0; kx < kernelX; ++kx) {
                    const float* in = input_.data() + std::size_t(x * strideX + kx) * inY + y * strideY;
                    const float* wk = w + kx * kernelY;
                    for (int ky = 0; ky < kernelY; ++ky)
                        sum += in[ky] * wk[ky];
                }
                outputs[(std::size_t(m) * outX + x) * outY + y] = std::tanh(sum + biases[m]);
            }
        }
    }
}

void ConvLayer::Forward(const ConvLayer& previous)
{
    const float* in = previous.outputs.data();
    for (int m = 0; m < mapCount; ++m) {
        for (int x = 0; x < outX; ++x) {
            for (int y = 0; y < outY; ++y) {
                float sum = 0;
                for (int im = 0; im < inMapCount; ++im) {
                    const float* w = weights.data() + (std::size_t(m) * inMapCount + im) * kernelX * kernelY;
                    for (int kx = 0; kx < kernelX; ++kx) {
                        const float* src = in + (std::size_t(im) * inX + x * strideX + kx) * inY + y * strideY;
                        const float* wk = w + kx * kernelY;
                        for (int ky = 0; ky < kernelY; ++ky)
                            sum += wk[ky] * src[ky];
                    }
                }
                outputs[(std::size_t(m) * outX + x) * outY + y] = std::tanh(sum + biases[m]);
            }
        }
    }
}

void FullLayer::Release()
{
    outCount = inCount = 0;
    weights.clear();
    biases.clear();
    outputs.clear();
}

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
    if ((long long)outs * (ins + 1) > (long long)kMaxHeaderValue * 64)
        throw FileReadException();

    std::vector<float> w(std::size_t(outs) * ins);
    std::vector<float> b(static_cast<std::size_t>(outs));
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
}

void FullLayer::Forward(const std::vector<float>& inputs)
{
    for (int n = 0; n < outCount; ++n) {
        const float* w = weights.data() + std::size_t(n) * inCount;
        float sum = 0;
        for (int k = 0; k < inCount; ++k)
            sum += w[k] * inputs[k];
        outputs[n] = std::tanh(sum + biases[n]);
    }
}

LearnedNet::~LearnedNet() = default;

bool LearnedNet::Load()
{
    loaded_ = false;
    const float* begin = Weights();
    WeightReader reader(begin, begin ? begin + WeightCount() : begin);
    first_.Load(reader, nullptr);
    second_.Load(reader, &first_);
    hidden_.Load(reader, second_.NeuronCount());
    output_.Load(reader, std::size_t(hidden_.outCount));
    // An output layer of another size than the code table would classify
    // into codes the network does not have.
    if (std::uint32_t(output_.outCount) != ClassCount())
        throw FileReadException();
    loaded_ = true;
    return loaded_;
}

std::unique_ptr<Image> LearnedNet::PrepareInput(const Image& image, const SymbolBox& box) const
{
    const int width = first_.inX > 0 ? first_.inX : kDefaultInputSize;
    const int height = first_.inY > 0 ? first_.inY : kDefaultInputSize;
    return image.CropFitInto(box, width, height);
}

const std::vector<float>& LearnedNet::Forward(const Image& input)
{
    first_.ForwardInput(input);
    second_.Forward(first_);
    hidden_.Forward(second_.outputs);
    output_.Forward(hidden_.outputs);
    return output_.outputs;
}

std::vector<std::pair<SymbolCode, float>> LearnedNet::Rank(const Image& image, const SymbolBox& box)
{
    const std::unique_ptr<Image> input = PrepareInput(image, box);
    const std::vector<float>& outputs = Forward(*input);
    std::vector<std::pair<SymbolCode, float>> ranked;
    ranked.reserve(outputs.size());
    for (std::uint32_t i = 0; i < outputs.size(); ++i)
        ranked.emplace_back(ClassCode(i), outputs[i]);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return ranked;
}

void LearnedNet::Classify(const Image& image, ComplexSymbolData& request)
{
    const auto ranked = Rank(image, request.box);
    const std::size_t count = std::min(request.candidates.size(), ranked.size());
    for (std::size_t k = 0; k < count; ++k) {
        request.candidates[k].code = ranked[k].first;
        request.candidates[k].score = (ranked[k].second + 1.0f) * 0.5f;
    }
}

void LearnedNet::ClassifyBest(const Image& image, const SymbolBox& box, SymbolData& result)
{
    const auto ranked = Rank(image, box);
    result.box = box;
    result.code = ranked.empty() ? 0 : ranked[0].first;
    float confidence = ranked.size() >= 2 ? std::fabs(ranked[0].second - ranked[1].second) : 0.0f;
    if (confidence >= 1.05f)
        confidence = 0.95f;
    result.confidence = confidence;
}

} // namespace glyphon
