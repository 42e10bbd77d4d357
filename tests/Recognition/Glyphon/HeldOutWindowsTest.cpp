// The committed held-out windows (a seeded random draw from each network's
// held-out set, cut by the engine's own crop) against the trained weights:
// a retrained or damaged weight array that loses accuracy fails here, and the
// engine's classify calls give the right answer on real windows.

#include "HeldOutWindows.h"

#include "Recognition/Glyphon/Glyphon.h"
#include "Recognition/Glyphon/Networks.h"
#include "Recognition/Glyphon/PageImage.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace glyphon;
using glyphon::trainer::Sample;

namespace {

// The held-out accuracy the manifest beside the weight array claims.
double ManifestAccuracy(const std::string& pathName)
{
    QFile file(QString::fromStdString(std::string(GLYPHON_WEIGHTS_DIR) + "/" + pathName + ".manifest.json"));
    if (!file.open(QIODevice::ReadOnly))
        return -1.0;
    return QJsonDocument::fromJson(file.readAll()).object().value("heldout_accuracy").toDouble(-1.0);
}

// The sample group of the windows from engraved generated scores (the trainer's page sets).
constexpr std::uint16_t kGeneratedScores = 2;

Image InputOf(const Sample& sample)
{
    Image input(29, 29, Image::FormatGray);
    std::copy(sample.pixels.begin(), sample.pixels.end(), input.Data());
    return input;
}

} // namespace

TEST(HeldOutWindows, EveryNetworkKeepsItsManifestAccuracy)
{
    for (const NetDescription* description : AllNetDescriptions()) {
        SCOPED_TRACE(description->pathName);
        const auto net = CreateNetByPath(description->pathName);
        ASSERT_TRUE(net->Load()) << "no trained weights";
        const std::vector<Sample> windows = test::HeldOutWindows(description->pathName);
        ASSERT_GE(windows.size(), 250u);
        std::size_t right = 0;
        for (const Sample& sample : windows) {
            ASSERT_LT(sample.label, net->ClassCount());
            const std::vector<float>& outputs = net->Forward(InputOf(sample));
            right += std::size_t(std::max_element(outputs.begin(), outputs.end()) - outputs.begin()) == sample.label;
        }
        const double accuracy = double(right) / double(windows.size());
        const double claimed = ManifestAccuracy(description->pathName);
        ASSERT_GT(claimed, 0.0) << "no held-out accuracy in the manifest";
        EXPECT_GE(accuracy, claimed - 0.01) << right << " of " << windows.size() << " windows right";
    }
}

// Windows laid out side by side on one page, each classified through the
// engine's own call for its network.
TEST(HeldOutWindows, EngineCallsAnswerTheTrueCodeOnRealWindows)
{
    struct Case {
        const char* pathName;
        std::function<SymbolCode(Glyphon&, const SymbolBox&)> classify;
        std::vector<SymbolCode> codes; // the first window of each of these classes
    };
    const Case cases[] = {
        {"dotNet", [](Glyphon& e, const SymbolBox& b) { return e.ClassifyDot(b).code; }, {15, 171}},
        // every class, the pieces of quarter and eighth rests among them
        {"restsNet", [](Glyphon& e, const SymbolBox& b) { return e.ClassifyRest(b).code; },
         {114, 115, 116, 117, 194, 195, 197, 198, 199, 200, 171}},
        // G, F and C clefs, staccato, accent, fermata, sharp, flat, natural, common time,
        // short fermata, breve, breath mark, pedal mark
        {"musicalSymbolsNet", [](Glyphon& e, const SymbolBox& b) { return e.ClassifyMusicalSymbol(b)->code; },
         {99, 100, 101, 103, 104, 107, 120, 121, 122, 125, 150, 151, 157, 158}},
        {"timeSignNumbersNet", [](Glyphon& e, const SymbolBox& b) { return e.ClassifyTimeSignNumber(b).code; },
         {173, 174, 175, 171}},
        {"pedalsNet", [](Glyphon& e, const SymbolBox& b) { return e.ClassifyPedal(b).code; }, {158, 159, 171}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pathName);
        const auto net = CreateNetByPath(c.pathName);
        const std::vector<Sample> windows = test::HeldOutWindows(c.pathName);
        std::vector<Sample> chosen;
        for (const SymbolCode code : c.codes) {
            // from the engraved generated scores (sample group 2) where the class is drawn there
            auto first = std::find_if(windows.begin(), windows.end(), [&](const Sample& s) {
                return net->ClassCode(s.label) == code && s.group == kGeneratedScores;
            });
            if (first == windows.end())
                first = std::find_if(windows.begin(), windows.end(),
                                     [&](const Sample& s) { return net->ClassCode(s.label) == code; });
            ASSERT_NE(first, windows.end()) << "no window of class " << code;
            chosen.push_back(*first);
        }
        const std::uint32_t width = 29 * std::uint32_t(chosen.size());
        auto page = std::make_shared<Image>(width, 29, Image::FormatGray);
        for (std::size_t k = 0; k < chosen.size(); ++k)
            for (std::uint32_t y = 0; y < 29; ++y)
                for (std::uint32_t x = 0; x < 29; ++x)
                    page->At(std::uint32_t(29 * k) + x, y) = chosen[k].pixels[y * 29 + x];
        Glyphon engine;
        StartPage(engine, page);
        for (std::size_t k = 0; k < chosen.size(); ++k) {
            const SymbolCode truth = net->ClassCode(chosen[k].label);
            EXPECT_EQ(c.classify(engine, {int(29 * k), 0, 29, 29}), truth) << "window " << k << " of class " << truth;
        }
    }
}
