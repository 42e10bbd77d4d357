/*
 * Checks the network family against its description table: a weight layout shared by its members,
 * the symbol code behind a class index, and path names. The first test creates each described
 * network by path name and looks at layer headers only where the weights can load. The other tests
 * construct networks directly and never call Load.
 */
#include "Recognition/Glyphon/Networks.h"

#include <gtest/gtest.h>

using namespace glyphon;

namespace {

// A network without trained weights carries a header that refuses to load.
bool HasTrainedWeights(const LearnedNet& net)
{
    // Slot 8 is the last value of the first layer's header; a loadable set has 0 there.
    return net.Weights()[8] == 0.0f;
}

} // namespace

TEST(NetworkFamily, CountsCodesAndHeaders)
{
    ASSERT_EQ(AllNetDescriptions().size(), 21u);
    for (const NetDescription* description : AllNetDescriptions()) {
        SCOPED_TRACE(description->className);
        const auto net = CreateNetByPath(description->pathName);
        ASSERT_NE(net, nullptr);
        const std::uint32_t n = net->ClassCount();
        EXPECT_EQ(n, description->codes.size());
        // Everything before the output neurons is of fixed size; each class adds 100 weights and a
        // bias. With 93 classes that is 132830 + 9393 = 142223.
        EXPECT_EQ(net->WeightCount(), 132830u + 101u * n);
        EXPECT_FALSE(net->IsLoaded());
        if (!HasTrainedWeights(*net))
            continue;
        const float* w = net->Weights();
        // Each offset follows from the layer before: 9 + 150 + 6 = 165, 174 + 7500 + 50 = 7724,
        // 7727 + 100 * 1251 = 132827.
        const std::vector<float> first(w, w + 9), second(w + 165, w + 174), hidden(w + 7724, w + 7727),
            output(w + 132827, w + 132830);
        EXPECT_EQ(first, (std::vector<float>{6, 13, 13, 5, 5, 1, 29, 29, 0}));
        EXPECT_EQ(second, (std::vector<float>{50, 5, 5, 5, 5, 6, 13, 13, 0}));
        EXPECT_EQ(hidden, (std::vector<float>{100, 1250, 0}));
        EXPECT_EQ(output, (std::vector<float>{float(n), 100, 0}));
        EXPECT_TRUE(net->Load());
    }
}

TEST(NetworkFamily, CodeTables)
{
    AllNet all;
    EXPECT_EQ(all.ClassCode(0), 34u);
    EXPECT_EQ(all.ClassCode(52), 17u);
    EXPECT_EQ(all.ClassCode(68), 13u);
    EXPECT_EQ(all.ClassCode(92), 95u);
    std::set<SymbolCode> characters;
    for (std::uint32_t i = 0; i < all.ClassCount(); ++i)
        characters.insert(all.ClassCode(i));
    EXPECT_EQ(characters.size(), 93u);
    EXPECT_FALSE(characters.count(1)); // space
    EXPECT_FALSE(characters.count(8)); // apostrophe

    MusicalSymbolsNet symbols;
    EXPECT_EQ(symbols.ClassCode(16), 112u);
    EXPECT_EQ(symbols.ClassCode(17), 114u);
    EXPECT_EQ(symbols.ClassCode(69), 166u);

    TimeSignNumbersNet numbers;
    // Class 8 is the numeral 12, as 183 - 171 = 12; class 9 carries 171, which has no numeral
    // value.
    EXPECT_EQ(numbers.ClassCode(8), 183u);
    EXPECT_EQ(numbers.ClassCode(9), 171u);
    RestsNet rests;
    EXPECT_EQ(rests.ClassCode(4), 194u);
    EXPECT_EQ(rests.ClassCode(10), 171u);
}

TEST(NetworkFamily, PathNamesKeepTheirCapitals)
{
    std::string path;
    SimileMarkNet().GetPath(path);
    EXPECT_TRUE(path.ends_with("SimileMarkNet"));
    WholeNotesOnLineNet().GetPath(path);
    EXPECT_TRUE(path.ends_with("wholeNotesOnLinesNet"));
    NetDigits().GetPath(path);
    EXPECT_TRUE(path.ends_with("digitRecognitionNet"));
}
