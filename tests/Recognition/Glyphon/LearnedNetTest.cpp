/*
 * Checks how a learned network loads its weight array, prepares a 29 x 29 input, runs the forward
 * pass and turns the outputs into codes and confidences. The reference for the forward pass is a
 * set of plain loops over the same array: in double they give a close target for made-up weights,
 * in float a bit-exact one for the trained networks. The loading, input and scoring tests use nets
 * with made-up weights or chosen outputs, so they do not depend on trained ones. Each net is
 * loaded before it is asked for anything.
 */
#include "Recognition/Glyphon/Exceptions.h"
#include "Recognition/Glyphon/LearnedNet.h"
#include "Recognition/Glyphon/Networks.h"
#include "HeldOutWindows.h"
#include "TestNets.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

using namespace glyphon;
using glyphon::test::FixedOutputNet;
using glyphon::test::MakeWeights;
using glyphon::test::VectorNet;

namespace {

// The forward pass written straight from the weight layout, reading the
// array by position, each sum added up input by input in Real: in double
// the ideal, in float the results the networks were trained and measured with.
template <class Real>
std::vector<Real> LoopForward(const float* w, const Image& input, std::size_t classes)
{
    // The sizes follow from the input: 5 x 5 kernels moved by 2 fit (29 - 5) / 2 + 1 = 13 times a
    // side, then (13 - 5) / 2 + 1 = 5 times, and 50 maps of 5 x 5 give the 1250 values the hidden
    // layer reads. Maps are stored column by column, with y running fastest, unlike the image's
    // rows.
    std::vector<Real> c1(6 * 13 * 13), c2(50 * 5 * 5), hidden(100), out(classes);
    for (int m = 0; m < 6; ++m)
        for (int x = 0; x < 13; ++x)
            for (int y = 0; y < 13; ++y) {
                // The sum starts at 0 and the bias joins last. In float another order may round
                // differently and break the bit-for-bit comparison.
                Real s = 0;
                // Ink becomes positive and paper negative: 0 gives 1, 128 gives 0 and 255 gives
                // about -0.99. The weights start at 9, after the header, and 6 kernels of 25 end
                // at 159, where the 6 biases follow.
                for (int kx = 0; kx < 5; ++kx)
                    for (int ky = 0; ky < 5; ++ky)
                        s += (Real(1) - Real(input.At(x * 2 + kx, y * 2 + ky)) / Real(128)) * w[9 + (m * 5 + kx) * 5 + ky];
                c1[(m * 13 + x) * 13 + y] = std::tanh(s + w[159 + m]);
            }
    for (int m = 0; m < 50; ++m)
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 5; ++y) {
                Real s = 0;
                // Every second-layer map reads all 6 first-layer maps. The 9 numbers from 165 to
                // 173 are this layer's header, and 50 * 6 * 25 = 7500 weights from 174 put the
                // biases at 7674.
                for (int im = 0; im < 6; ++im)
                    for (int kx = 0; kx < 5; ++kx)
                        for (int ky = 0; ky < 5; ++ky)
                            s += w[174 + ((m * 6 + im) * 5 + kx) * 5 + ky] * c1[(im * 13 + x * 2 + kx) * 13 + y * 2 + ky];
                c2[(m * 5 + x) * 5 + y] = std::tanh(s + w[7674 + m]);
            }
    for (int n = 0; n < 100; ++n) {
        Real s = 0;
        // A unit's 1250 weights are followed by its own bias, hence the step of 1251. The 100
        // units end at 7727 + 125100 = 132827, and three more header numbers put the output layer
        // at 132830.
        for (int k = 0; k < 1250; ++k)
            s += w[7727 + n * 1251 + k] * c2[k];
        hidden[n] = std::tanh(s + w[7727 + n * 1251 + 1250]);
    }
    for (std::size_t n = 0; n < classes; ++n) {
        Real s = 0;
        for (int k = 0; k < 100; ++k)
            s += w[132830 + n * 101 + k] * hidden[k];
        out[n] = std::tanh(s + w[132830 + n * 101 + 100]);
    }
    return out;
}

Image Pattern(std::uint32_t w, std::uint32_t h)
{
    // The factors of x and y differ, so swapped axes show up: (1, 0) holds 37 and (0, 1) holds 11.
    Image image(w, h, Image::FormatGray);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            image.At(x, y) = std::uint8_t((x * 37 + y * 11 + x * y) % 256);
    return image;
}

} // namespace

TEST(LearnedNet, ForwardPassFollowsTheWeightLayout)
{
    VectorNet net(MakeWeights(5, 42), {1, 2, 3, 4, 5});
    ASSERT_TRUE(net.Load());
    const Image page = Pattern(29, 29);
    const std::vector<double> expected = LoopForward<double>(net.weights().data(), page, 5);
    const std::vector<float> outputs = net.Forward(*net.PrepareInput(page, {0, 0, 29, 29}));
    ASSERT_EQ(outputs.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(outputs[i], expected[i], 1e-5) << i;
}

// Every trained network on every committed held-out window: the outputs are
// the plain loops' to the last bit, so no classification and no confidence
// moves.
TEST(LearnedNet, TrainedNetworksGiveThePlainLoopsBitsOnEveryHeldOutWindow)
{
    for (const NetDescription* description : AllNetDescriptions()) {
        SCOPED_TRACE(description->pathName);
        const auto net = CreateNetByPath(description->pathName);
        ASSERT_TRUE(net->Load());
        const auto windows = test::HeldOutWindows(description->pathName);
        ASSERT_FALSE(windows.empty());
        Image input(29, 29, Image::FormatGray);
        for (std::size_t i = 0; i < windows.size(); ++i) {
            // The pixels go in as stored, without crop or scaling, so a mismatch points at the
            // forward pass or its weights.
            std::copy(windows[i].pixels.begin(), windows[i].pixels.end(), input.Data());
            const std::vector<float> expected = LoopForward<float>(net->Weights(), input, net->ClassCount());
            const std::vector<float>& outputs = net->Forward(input);
            ASSERT_EQ(outputs.size(), expected.size());
            // Comparing bits also tells 0.0 from -0.0, which a float comparison would let pass.
            for (std::size_t c = 0; c < expected.size(); ++c)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(outputs[c]), std::bit_cast<std::uint32_t>(expected[c]))
                    << "window " << i << ", output " << c;
        }
    }
}

// The batch call answers what one call a window answers, for a run of
// windows that is not a whole number of batches, boxes of every kind of crop
// among them.
TEST(LearnedNet, BatchOfWindowsAnswersAsOneWindowAtATime)
{
    const auto net = CreateNetByPath("restsNet");
    ASSERT_TRUE(net->Load());
    const Image page = Pattern(300, 200);
    std::vector<SymbolBox> boxes;
    // Box 0 is {-5, 0, 12, 29}, narrow and partly left of the page; box 7 is {254, 161, 61, 44},
    // which must shrink and runs past the right and bottom edges.
    for (int i = 0; i < 19; ++i)
        boxes.push_back({(i * 37) % 290 - 5, (i * 23) % 190, 12 + (i * 7) % 50, 29 + (i * 5) % 20});
    std::vector<SymbolData> batch(boxes.size());
    net->ClassifyBestMany(page, boxes, batch);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        SymbolData single;
        net->ClassifyBest(page, boxes[i], single);
        EXPECT_EQ(batch[i].box, boxes[i]) << i;
        EXPECT_EQ(batch[i].code, single.code) << i;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(batch[i].confidence), std::bit_cast<std::uint32_t>(single.confidence)) << i;
    }
}

TEST(LearnedNet, InputPreparation)
{
    VectorNet net(MakeWeights(2, 1), {1, 2});
    net.Load();
    const Image page = Pattern(100, 80);

    // 29 x 29 is taken as it is.
    const auto direct = net.PrepareInput(page, {10, 20, 29, 29});
    EXPECT_EQ(direct->At(3, 4), page.At(13, 24));
    // 30 x 29 is averaged to 29 x 28 at (0, 0); the bottom row stays white.
    const auto fitted = net.PrepareInput(page, {10, 20, 30, 29});
    EXPECT_EQ(fitted->At(5, 28), 255);
    // 30 / 29 is so close to 1 that the first output sample still takes a single source sample.
    EXPECT_EQ(fitted->At(0, 0), page.At(10, 20));
    // Beyond the image the input is black ink.
    const auto outside = net.PrepareInput(page, {90, 70, 29, 29});
    // Sample (28, 28) would lie at (118, 98), outside the 100 x 80 page.
    EXPECT_EQ(outside->At(28, 28), 0);
    EXPECT_EQ(outside->At(0, 0), page.At(90, 70));
}

TEST(LearnedNet, ConfidenceIsTheDistanceOfTheBestTwoCappedAt095)
{
    struct Case {
        std::vector<float> outputs;
        SymbolCode best;
        float confidence;
    };
    // Confidence does not always grow with the distance: a distance of 1.0 is reported as 1.0, yet
    // one of 1.8 as 0.95.
    const Case cases[] = {
        {{0.9f, -0.9f, -0.95f}, 11, 0.95f}, // 1.8 is reported as 0.95
        {{-0.5f, 0.5f, -0.6f}, 12, 1.0f},   // below 1.05: unchanged
        {{0.2f, -0.9f, 0.2f}, 11, 0.0f},    // a tie at the top: the first of them
        {{0.52f, 0.0f, -0.5f}, 11, 0.52f},
    };
    const Image page = Pattern(40, 40);
    for (const Case& c : cases) {
        VectorNet net = FixedOutputNet(c.outputs, {11, 12, 13});
        net.Load();
        SymbolData result;
        net.ClassifyBest(page, {3, 4, 20, 25}, result);
        EXPECT_EQ(result.box, (SymbolBox{3, 4, 20, 25}));
        if (c.best) {
            EXPECT_EQ(result.code, c.best);
        }
        EXPECT_NEAR(result.confidence, c.confidence, 1e-4);
    }
}

TEST(LearnedNet, ClassifyRanksCandidatesWithHalfShiftedScores)
{
    VectorNet net = FixedOutputNet({-0.5f, 0.8f, 0.1f}, {20, 21, 22});
    net.Load();
    const Image page = Pattern(40, 40);
    ComplexSymbolData request({0, 0, 10, 10}, 2);
    // The flag is set beforehand to show that Classify fills in code and score but leaves a slot's
    // flags alone.
    request.candidates[0].flags = 1;
    net.Classify(page, request);
    EXPECT_EQ(request.candidates[0].code, 21u);
    // A score is (output + 1) / 2, which maps -1..1 to 0..1: 0.8 gives 0.9 and 0.1 gives 0.55.
    EXPECT_NEAR(request.candidates[0].score, 0.9f, 1e-5);
    EXPECT_EQ(request.candidates[0].flags, 1u);
    EXPECT_EQ(request.candidates[1].code, 22u);
    EXPECT_NEAR(request.candidates[1].score, 0.55f, 1e-5);

    // A list longer than the class count gets only the classes there are.
    ComplexSymbolData tooMany({0, 0, 10, 10}, 5);
    // With three classes for five slots, slot 2 gets the weakest class and slot 3 keeps its code
    // of 0.
    net.Classify(page, tooMany);
    EXPECT_EQ(tooMany.candidates[2].code, 20u);
    EXPECT_EQ(tooMany.candidates[3].code, 0u);
}

TEST(LearnedNet, DamagedArraysAreRefused)
{
    struct Case {
        const char* what;
        std::size_t position;
        float value;
        bool truncate;
    };
    // Positions 0 to 8, 165 to 173, 7724 to 7726 and 132827 to 132829 are the layer headers, each
    // closed by a 0. The input map count of 4 at 170 contradicts the 6 maps of the first layer.
    const Case cases[] = {
        {"first terminator 1", 8, 1, false},
        {"hidden terminator", 7726, 2, false},
        {"output terminator", 132829, 1, false},
        {"array ends early", 0, 0, true},
        {"second layer not fed by the first", 170, 4, false}, // inMapCount 4
        {"kernel larger than input", 3, 40, false},
        {"class count other than the code table", 132827, 3, false},
        {"negative map count", 0, -6, false},
    };
    for (const Case& c : cases) {
        // A fresh array for each case keeps the damage to one number. Cutting the last element
        // removes only the bias of output 1, at 132830 + 2 * 101 - 1 = 133031.
        std::vector<float> w = MakeWeights(2, 3);
        if (c.truncate)
            w.resize(w.size() - 1);
        else
            w[c.position] = c.value;
        VectorNet net(std::move(w), {1, 2});
        EXPECT_THROW(net.Load(), FileReadException) << c.what;
        EXPECT_FALSE(net.IsLoaded()) << c.what;
    }
    // The exception family.
    try {
        // Caught as the base class, the exception must still be both an IOException and a
        // FileException, so handlers for either kind see it.
        throw FileReadException();
    } catch (const Exception& e) {
        EXPECT_NE(dynamic_cast<const IOException*>(&e), nullptr);
        EXPECT_NE(dynamic_cast<const FileException*>(&e), nullptr);
    }
}

TEST(LearnedNet, SecondLoadParsesAgain)
{
    VectorNet net(MakeWeights(2, 9), {1, 2});
    ASSERT_TRUE(net.Load());
    const Image page = Pattern(29, 29);
    const float before = net.Forward(page)[0];
    // tanh rises with its argument, so a bias larger by 1 has to move output 0 unless it is
    // already saturated. A second Load that kept an earlier copy of the weights would fail here.
    net.weights()[132830 + 100] += 1.0f; // bias of output 0
    ASSERT_TRUE(net.Load());
    EXPECT_NE(net.Forward(page)[0], before);
}
