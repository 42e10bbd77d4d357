/*
 * Drives the engine as its callers do: give it a page, then ask the classify calls about boxes on
 * that page. SetImage only swaps the page, so the tests that use it run against networks that were
 * never loaded, while StartPage also leaves the networks loaded. The test that needs real weights
 * first asks a separate engine whether they are there, and skips if not.
 */
#include "Recognition/Glyphon/EngineContext.h"
#include "Recognition/Glyphon/Exceptions.h"
#include "Recognition/Glyphon/Glyphon.h"
#include "Recognition/Glyphon/Networks.h"
#include "Recognition/Glyphon/PageImage.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace glyphon;

namespace {

bool AllNetworksTrained()
{
    // Element 8 closes the first layer's header and must be 0 for Load to accept the array, so a
    // non-zero value there is enough to rule a network out without loading it.
    Glyphon engine;
    for (LearnedNet* net : engine.Networks()) {
        if (net->Weights()[8] != 0.0f)
            return false;
    }
    return true;
}

std::shared_ptr<Image> WhitePage()
{
    auto page = std::make_shared<Image>(200, 100, Image::FormatGray);
    page->Fill(255);
    return page;
}

} // namespace

TEST(Engine, UnloadedNetworksAnswerTheZeroResult)
{
    Glyphon engine;
    engine.SetImage(WhitePage());
    const SymbolData dot = engine.ClassifyDot({10, 10, 20, 20});
    EXPECT_EQ(dot.box, (SymbolBox{0, 0, 0, 0}));
    EXPECT_EQ(dot.code, 0u);
    EXPECT_EQ(dot.confidence, 0.0f);
    const auto character = engine.ClassifyCharacter({10, 10, 20, 20});
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->code, 0u);
    std::vector<std::shared_ptr<ComplexSymbolData>> text;
    engine.RecognizeTextSymbols({0, 0, 0, 0}, text, 4);
    EXPECT_TRUE(text.empty());
}

TEST(Engine, SetImageReplacesThePage)
{
    Glyphon engine;
    auto first = WhitePage();
    // The weak pointer shows ownership without adding to it: the engine alone must keep the first
    // page alive, and must let it go once the second arrives.
    std::weak_ptr<Image> watch = first;
    engine.SetImage(first);
    first.reset();
    EXPECT_FALSE(watch.expired());
    auto second = WhitePage();
    engine.SetImage(second);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(engine.PageImage(), second);
}

TEST(Engine, DataFolderOfTheContext)
{
    CreateEngineContext("/opt/app/glyphon");
    ASSERT_NE(GetEngineContext(), nullptr);
    EXPECT_EQ(GetEngineContext()->dataFolder, "/opt/app/glyphon/");
    std::string path;
    DotNet().GetPath(path);
    EXPECT_EQ(path, "/opt/app/glyphon/dotNet");
}

TEST(Engine, PageImageIsInkDarkOnLightPaper)
{
    // A mostly dark grey page (rows 3 bytes apart, 2 wide) arrives inverted.
    const std::uint8_t rows[] = {0, 0, 99, 0, 255, 99, 0, 0, 99};
    // Five of the six samples are 0, so the page counts as mostly dark: the 0 at (0, 0) turns into
    // 255 and the 255 at (1, 1) into 0. The 99s are row padding and must not reach the page.
    const auto page = MakePageImage(rows, 2, 3, 3);
    EXPECT_EQ(page->Width(), 2u);
    EXPECT_EQ(page->At(0, 0), 255);
    EXPECT_EQ(page->At(1, 1), 0);
}

TEST(Engine, LoadingAllNetworksAndAnAreaOutsideThePage)
{
    if (!AllNetworksTrained())
        GTEST_SKIP() << "not every network has trained weights in this build";
    Glyphon engine;
    StartPage(engine, WhitePage());
    for (LearnedNet* net : engine.Networks())
        EXPECT_TRUE(net->IsLoaded());
    engine.LoadNets(); // nothing left to load
    // An empty box wholly outside the page still gets one of the network's
    // codes (right answers on real windows: HeldOutWindowsTest).
    const SymbolData rest = engine.ClassifyRest({500, 500, 0, 0});
    EXPECT_EQ(rest.box, (SymbolBox{500, 500, 0, 0}));
    const auto codes = RestsNet::Description().codes;
    EXPECT_NE(std::find(codes.begin(), codes.end(), rest.code), codes.end());
}
