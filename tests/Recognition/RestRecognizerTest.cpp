// The rest recognizer's network path on rests cut from engraved pages: each
// window stands on a page inside a stave as tall as the window, the block
// in its middle is offered as a candidate, and the network's class comes
// back as a duration.
#include "Recognition/Glyphon/Glyphon.h"
#include "Recognition/Glyphon/HeldOutWindows.h"
#include "Recognition/Glyphon/Networks.h"
#include "Recognition/Glyphon/PageImage.h"
#include "Recognition/PageAnalysis/TestPage.h"
#include "Recognition/RestRecognizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace qv::test {
namespace {

constexpr int kSide = 29; // a window: the stave's height
constexpr int kSpace = 7;
constexpr std::uint16_t kGeneratedScores = 2;

struct RestPage {
    std::unique_ptr<TestPage> bits;
    std::shared_ptr<glyphon::Image> grey;
    StaffTable table;
};

// The windows side by side on one page, with a five-line staff whose lines
// run along the windows' rows 0, 7, ... 28.
RestPage PageOf(const std::vector<glyphon::trainer::Sample>& windows)
{
    RestPage page;
    const int width = kSide * int(windows.size());
    page.bits = std::make_unique<TestPage>(width, kSide);
    page.grey = std::make_shared<glyphon::Image>(std::uint32_t(width), std::uint32_t(kSide), glyphon::Image::FormatGray);
    for (size_t k = 0; k < windows.size(); ++k) {
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const std::uint8_t sample = windows[k].pixels[size_t(y * kSide + x)];
                page.grey->At(std::uint32_t(int(k) * kSide + x), std::uint32_t(y)) = sample;
                page.bits->Set(int(k) * kSide + x, y, sample < 128);
            }
        }
    }
    page.table.staffCount = 1;
    page.table.entries[0] = LevelStaffEntry(0, width, -1, kSpace);
    page.table.entries[0].lineThickness = 1;
    return page;
}

// The block a candidate offers: the middle of window k.
IntRect BlockOf(int k)
{
    return {k * kSide + 10, 10, k * kSide + 19, 19};
}

} // namespace

TEST(RestRecognizerTest, EngravedRestsComeBackAsTheirDurations)
{
    const auto net = glyphon::CreateNetByPath("restsNet");
    const auto windows = glyphon::test::HeldOutWindows("restsNet");
    // Network class -> the durations it may give (rest blocks are whole
    // or half rests by where they stand).
    struct Case {
        int code;
        std::vector<int> durations;
    };
    const Case cases[] = {{114, {4}}, {115, {5}}, {116, {6}}, {117, {7}}, {194, {2, 3}}, {199, {5}}, {171, {}}};
    std::vector<glyphon::trainer::Sample> chosen;
    for (const Case& c : cases) {
        auto first = std::find_if(windows.begin(), windows.end(), [&](const glyphon::trainer::Sample& s) {
            return int(net->ClassCode(s.label)) == c.code && s.group == kGeneratedScores;
        });
        if (first == windows.end())
            first = std::find_if(windows.begin(), windows.end(),
                                 [&](const glyphon::trainer::Sample& s) { return int(net->ClassCode(s.label)) == c.code; });
        ASSERT_NE(first, windows.end()) << c.code;
        chosen.push_back(*first);
    }
    RestPage page = PageOf(chosen);
    const CRunImage& runs = page.bits->Runs();
    glyphon::Glyphon engine;
    glyphon::StartPage(engine, page.grey);
    RestRecognizer recognizer(&runs, &page.table, &engine);
    std::set<int> seen;
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].code);
        int symbol = 0;
        int duration = 0;
        const IntRect found = recognizer.ClassifyWithNet(BlockOf(int(k)), 0, &symbol, &duration);
        if (cases[k].durations.empty()) {
            EXPECT_TRUE(found.IsEmpty());
            EXPECT_EQ(duration, kNoRestCode);
            continue;
        }
        EXPECT_FALSE(found.IsEmpty());
        EXPECT_NE(std::find(cases[k].durations.begin(), cases[k].durations.end(), duration),
                  cases[k].durations.end())
            << "duration " << duration;
        seen.insert(duration);
    }
    EXPECT_GE(seen.size(), 5u);

    // A staff beyond the table and a candidate off the page: nothing.
    int symbol = 0;
    int duration = 0;
    EXPECT_TRUE(recognizer.ClassifyWithNet(BlockOf(0), kMaxStaves, &symbol, &duration).IsEmpty());
    EXPECT_TRUE(recognizer.ClassifyWithNet({-5, 10, 4, 19}, 0, &symbol, &duration).IsEmpty());
    // Without loaded networks no block is a rest.
    glyphon::Glyphon unloaded;
    unloaded.SetImage(page.grey);
    RestRecognizer blind(&runs, &page.table, &unloaded);
    EXPECT_TRUE(blind.ClassifyWithNet(BlockOf(0), 0, &symbol, &duration).IsEmpty());
    EXPECT_EQ(duration, kNoRestCode);
}

TEST(RestRecognizerTest, ARestBlockIsAHalfRestOnALineAndAWholeRestUnderOne)
{
    // Drawn blocks a space wide and half a space high on a 20-pixel staff:
    // hanging from line 1 (whole), sitting on line 2 (half).
    TestPage bits(400, 200);
    const int top = 50;
    StaffTable table;
    table.staffCount = 1;
    table.entries[0] = LevelStaffEntry(0, 400, top, 20);
    for (int i = 0; i < 5; ++i)
        bits.Fill(0, top + 20 * i, 400, top + 20 * i + 3);
    bits.Fill(100, top + 20 + 1, 130, top + 20 + 11);  // under line 1
    bits.Fill(250, top + 40 - 9, 280, top + 40 + 1);   // on line 2
    const CRunImage& runs = bits.Runs();
    RestRecognizer recognizer(&runs, &table, nullptr);
    ASSERT_TRUE(recognizer.SelectStave(0));
    struct Case {
        IntRect block;
        int duration;
        int symbol;
    };
    const Case cases[] = {{{100, top + 22, 130, top + 32}, 2, 112}, {{250, top + 31, 280, top + 41}, 3, 113}};
    for (const Case& c : cases) {
        IntRect rect = c.block;
        int symbol = 194;
        EXPECT_EQ(recognizer.MapNetCode(&rect, &symbol), c.duration);
        EXPECT_EQ(symbol, c.symbol);
    }
    // The same blocks seen by their shape alone.
    for (const Case& c : cases) {
        IntRect rect = c.block;
        int code = 0;
        EXPECT_TRUE(recognizer.IsWholeOrHalfRest(&rect, 0, &code));
        EXPECT_EQ(code, c.duration);
    }
    // Too tall, or a bar between the lines: neither rest.
    IntRect tall{100, top, 130, top + 5 * 20 + 1};
    int code = 0;
    EXPECT_FALSE(recognizer.IsWholeOrHalfRest(&tall, 0, &code));
    IntRect staffOnly{320, top + 22, 350, top + 32};
    EXPECT_FALSE(recognizer.IsWholeOrHalfRest(&staffOnly, 0, &code));

    // A quarter-rest piece grows to a quarter rest's height.
    IntRect piece{200, top + 10, 215, top + 25};
    int symbol = 197;
    EXPECT_EQ(recognizer.MapNetCode(&piece, &symbol), 4);
    EXPECT_EQ(symbol, 114);
    EXPECT_EQ(piece.Height(), (9 * 20 + 2) / 4);
}

} // namespace qv::test

namespace qv::test {

// A sixty-fourth rest stands taller than the staff, beyond the network's
// window: its four hooks tell it, and a tall block with fewer hooks, or a
// solid bar, is no rest.
TEST(RestRecognizerTest, ATallRestWithFourHooksIsASixtyFourth)
{
    TestPage bits(500, 260);
    const int top = 80;
    StaffTable table;
    table.staffCount = 1;
    table.entries[0] = LevelStaffEntry(0, 500, top, 20);
    for (int i = 0; i < 5; ++i)
        bits.Fill(0, top + 20 * i, 500, top + 20 * i + 3);
    // A stem slanting down to the left over 95 rows, a hook every space
    // from its top: a ball on the left joined to the stem.
    auto rest = [&bits](int right, int yTop, int hooks) {
        const int rows = 95;
        auto stemX = [&](int y) { return right - (y - yTop) * 15 / rows; };
        for (int y = yTop; y < yTop + rows; ++y)
            bits.Fill(stemX(y) - 3, y, stemX(y), y + 1);
        for (int k = 0; k < hooks; ++k) {
            const int row = yTop + 4 + 20 * k;
            const int ball = stemX(row) - 17;
            bits.Fill(ball, row, ball + 10, row + 8);
            bits.Fill(ball + 10, row + 2, stemX(row), row + 4);
        }
        return IntRect{right - 15 - 17, yTop, right, yTop + rows};
    };
    const IntRect sixtyFourth = rest(140, top - 6, 4);
    const IntRect threeHooks = rest(280, top - 6, 3);
    const IntRect bar{400, top - 6, 412, top + 89};
    bits.Fill(bar.left, bar.top, bar.right, bar.bottom);
    // On a scan turned level the lines climb a row halfway across this
    // rest, whose hooks hang in the spaces: each line's new top row is black
    // over the right half of its box and on, never past its left side.
    const IntRect stepped = rest(470, top + 2, 4);
    for (int i = 1; i < 5; ++i)
        bits.Fill(stepped.left + stepped.Width() / 2, top + 20 * i - 1, 500, top + 20 * i);
    const CRunImage& runs = bits.Runs();
    RestRecognizer recognizer(&runs, &table, nullptr);
    ASSERT_TRUE(recognizer.SelectStave(0));
    EXPECT_EQ(recognizer.CountRestHooks(sixtyFourth), 4);
    EXPECT_EQ(recognizer.CountRestHooks(threeHooks), 3);
    EXPECT_EQ(recognizer.CountRestHooks(stepped), 4) << "a line's step counted as a hook";

    int symbol = 0, duration = 0;
    for (const IntRect& hooked : {sixtyFourth, stepped}) {
        EXPECT_EQ(recognizer.ClassifyWithNet(hooked, 0, &symbol, &duration), hooked);
        EXPECT_EQ(duration, 8);
        EXPECT_EQ(symbol, 118);
    }
    for (const IntRect& other : {threeHooks, bar}) {
        EXPECT_TRUE(recognizer.ClassifyWithNet(other, 0, &symbol, &duration).IsEmpty());
        EXPECT_EQ(duration, kNoRestCode);
    }
}

TEST(RestRecognizerTest, PiecesReadTogetherAreOneRestOnlyWhereTheirInkRunsOnFromOneToTheOther)
{
    // A staff of space 20. In each box: an upper piece (rows 100-109) and a
    // lower one below a band of empty rows.
    const struct {
        const char* name;
        int lowerTop;
        int lowerLeft; // a slanting stroke's edge may stand just beside the box
        bool oneRest;
    } cases[] = {
        {"a tie's scrap and a speck a space below it", 128, 104, false},
        {"a rest whose middle a pass erased, 8 rows", 118, 104, true},
        {"a stroke running on just right of the box", 110, 121, true},
    };
    for (const auto& c : cases) {
        TestPage page(300, 300);
        page.Fill(100, 100, 120, 110);
        page.Fill(c.lowerLeft, c.lowerTop, c.lowerLeft + 3, 140);
        page.Runs();
        StaffTable table;
        table.staffCount = 1;
        table.entries[0] = LevelStaffEntry(0, 300, 60, 20);
        RestRecognizer recognizer(page.runs.get(), &table, nullptr);
        ASSERT_TRUE(recognizer.SelectStave(0));
        EXPECT_EQ(recognizer.InkRunsDown({100, 100, 120, 140}), c.oneRest) << c.name;
    }
}

} // namespace qv::test
