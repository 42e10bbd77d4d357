/*
 * Runs the text recognizer on hand-made components, with the classifier replaced by a lookup
 * table, so that only grouping, filtering and merging are tested. A test lists pieces, each a box
 * with the code and score the network shall answer. Recognize turns them into components and table
 * entries, runs the recognizer and returns its symbols; Codes reduces these to their first
 * candidates for comparison. The expected lists run from left to right, whatever the order of the
 * pieces.
 */
#include "Recognition/Glyphon/TextSymbolRecognizer.h"

#include "Recognition/Glyphon/LearnedNet.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

using namespace glyphon;

namespace {

struct Answer {
    SymbolCode code;
    float score;
};

// A character network that answers from a table of boxes; any other box (a
// union the grouping tries) is classified as the space with score 0.
class ScriptedNet : public LearnedNet {
public:
    std::map<std::tuple<int, int, int, int>, Answer> answers;

    // Ignores the image and fills only the first candidate, which must already exist in the
    // request. The lookup needs the exact box: one pixel more on any side gives the space at score
    // 0, so a merged symbol cannot owe its code to this table.
    void Classify(const Image&, ComplexSymbolData& request) override
    {
        const auto it = answers.find({request.box.x, request.box.y, request.box.width, request.box.height});
        const Answer answer = it != answers.end() ? it->second : Answer{1, 0.0f};
        request.candidates[0].code = answer.code;
        request.candidates[0].score = answer.score;
    }
    std::uint32_t ClassCount() const override { return 93; }
    SymbolCode ClassCode(std::uint32_t) const override { return 1; }
    void GetPath(std::string& out) const override { out = "scripted"; }
    std::size_t WeightCount() const override { return 0; }
    const float* Weights() const override { return nullptr; }
};

struct Piece {
    SymbolBox box;
    SymbolCode code;
    float score;
};

// Builds a solid rectangle, one run per column with both end rows included: the box {10, 20, 8, 8}
// gives columns 10 to 17, each with the run 20 to 27. The bounds thus equal the piece's box, which
// the table lookup relies on.
std::shared_ptr<VerObject> Component(const SymbolBox& box)
{
    auto object = std::make_shared<VerObject>();
    for (int c = box.x; c < box.x + box.width; ++c)
        object->columns[std::uint32_t(c)].push_back({box.y, box.y + box.height - 1});
    return object;
}

std::vector<std::shared_ptr<ComplexSymbolData>> Recognize(const std::vector<Piece>& pieces,
                                                          SymbolBox area = {0, 0, 200, 200})
{
    ScriptedNet net;
    VerObjectList components;
    for (const Piece& piece : pieces) {
        // The box is the key, so two pieces with the same box would share the later one's answer.
        net.answers[{piece.box.x, piece.box.y, piece.box.width, piece.box.height}] = {piece.code, piece.score};
        components.push_back(Component(piece.box));
    }
    // The page can stay blank because the components are handed over ready-made and the scripted
    // network never reads pixels.
    auto image = std::make_shared<Image>(200, 200, Image::FormatGray);
    image->Fill(255);
    std::vector<std::shared_ptr<ComplexSymbolData>> output;
    TextSymbolRecognizer recognizer(image, area, net, components, output, 1);
    EXPECT_TRUE(recognizer.Run());
    return output;
}

std::vector<SymbolCode> Codes(const std::vector<std::shared_ptr<ComplexSymbolData>>& symbols)
{
    std::vector<SymbolCode> codes;
    for (const auto& s : symbols)
        codes.push_back(s->candidates[0].code);
    return codes;
}

constexpr SymbolCode kX = 89, kO = 80, kCapitalO = 48, kL = 77, kP = 81, kU = 86, kDot = 15, kComma = 13,
                     kMinus = 14, kOne = 18;

} // namespace

TEST(TextSymbols, ComponentsTouchingTheAreaBorderAreNotTaken)
{
    const std::vector<Piece> word = {{{10, 20, 8, 8}, kX, 0.97f}, {{20, 20, 8, 8}, kO, 0.97f}};
    EXPECT_EQ(Codes(Recognize(word)), (std::vector<SymbolCode>{kX, kO}));
    // The area starts at column 10, the first column of the x, so that letter touches the border
    // and is left out, while the o at column 20 stays.
    EXPECT_EQ(Codes(Recognize(word, {10, 0, 100, 100})), (std::vector<SymbolCode>{kO}));
    // An area of zero size takes nothing here, unlike in VerScanner, where all zeros mean the
    // whole image.
    EXPECT_TRUE(Recognize(word, {0, 0, 0, 0}).empty());
}

TEST(TextSymbols, UnsureSymbolsJoinALineOrAreDropped)
{
    // The dot's score of 0.5 is too low to stand alone. In rows 25 to 27 it lies within the
    // letters' rows 20 to 27 and is kept; moved to row 60 it has no line to join and is dropped.
    const std::vector<Piece> onLine = {
        {{10, 20, 8, 8}, kX, 0.97f}, {{20, 20, 8, 8}, kO, 0.97f}, {{30, 25, 3, 3}, kDot, 0.5f}};
    EXPECT_EQ(Codes(Recognize(onLine)), (std::vector<SymbolCode>{kX, kO, kDot}));
    const std::vector<Piece> farBelow = {
        {{10, 20, 8, 8}, kX, 0.97f}, {{20, 20, 8, 8}, kO, 0.97f}, {{30, 60, 3, 3}, kDot, 0.5f}};
    EXPECT_EQ(Codes(Recognize(farBelow)), (std::vector<SymbolCode>{kX, kO}));
}

TEST(TextSymbols, MarksInsideALetterAreRemovedDigitsAreNot)
{
    const Piece bigO{{10, 20, 12, 14}, kCapitalO, 0.97f};
    // The dot's box, columns 14 to 16 and rows 25 to 27, lies wholly inside that of the O, columns
    // 10 to 21 and rows 20 to 33.
    EXPECT_EQ(Codes(Recognize({bigO, {{14, 25, 3, 3}, kDot, 0.5f}})), (std::vector<SymbolCode>{kCapitalO}));
    EXPECT_EQ(Codes(Recognize({bigO, {{14, 22, 3, 8}, kOne, 0.99f}})), (std::vector<SymbolCode>{kCapitalO, kOne}));
}

TEST(TextSymbols, TwoDotsMakeAColonOnlyWhenCloseEnough)
{
    const Piece seed{{20, 10, 8, 15}, kX, 0.97f};
    const Piece upper{{10, 10, 4, 4}, kDot, 0.95f}; // rows 10..13
    // The lower dot may start at row 21 but not at row 22. The colon, code 27, takes the union of
    // both boxes, rows 10 to 24, hence the height of 15.
    const auto close = Recognize({seed, upper, {{10, 21, 4, 4}, kDot, 0.95f}});
    ASSERT_EQ(Codes(close), (std::vector<SymbolCode>{27, kX}));
    EXPECT_EQ(close[0]->box, (SymbolBox{10, 10, 4, 15}));
    EXPECT_EQ(Codes(Recognize({seed, upper, {{10, 22, 4, 4}, kDot, 0.95f}})),
              (std::vector<SymbolCode>{kDot, kDot, kX}));
}

TEST(TextSymbols, ExclamationTakesADotWithinHalfTheStrokeBelowIt)
{
    // The stroke covers rows 10..29; a dot may start at most at row 39.
    const Piece stroke{{10, 10, 3, 20}, kL, 0.97f};
    const Piece deep{{20, 18, 8, 28}, kP, 0.97f}; // lowers the line's descender
    // The stroke is 20 rows high and ends at row 29, so half its height reaches row 39. The l and
    // the dot become the exclamation mark, code 2; one row lower, both stay separate symbols.
    EXPECT_EQ(Codes(Recognize({stroke, deep, {{10, 39, 3, 3}, kDot, 0.8f}})), (std::vector<SymbolCode>{2, kP}));
    EXPECT_EQ(Codes(Recognize({stroke, deep, {{10, 40, 3, 3}, kDot, 0.8f}})),
              (std::vector<SymbolCode>{kL, kDot, kP}));
}

TEST(TextSymbols, TwoDotsAboveAVowelMarkIt)
{
    const auto symbols = Recognize({{{10, 10, 8, 8}, kU, 0.95f},
                                    {{20, 10, 8, 8}, kX, 0.97f},
                                    {{11, 5, 2, 2}, kDot, 0.8f},
                                    {{15, 5, 2, 2}, kDot, 0.8f}});
    ASSERT_EQ(Codes(symbols), (std::vector<SymbolCode>{kU, kX}));
    // The letter keeps its code and the mark is a flag on its candidate; the box grows upwards to
    // take in the dots, from rows 10 to 17 to rows 5 to 17.
    EXPECT_EQ(symbols[0]->candidates[0].flags & kCandidateDiaeresis, kCandidateDiaeresis);
    EXPECT_EQ(symbols[0]->box, (SymbolBox{10, 5, 8, 13}));
}

TEST(TextSymbols, SpecksGoExceptSmallPunctuation)
{
    const auto symbols = Recognize({{{10, 20, 8, 8}, kX, 0.97f},
                                    {{20, 20, 8, 8}, kO, 0.97f},
                                    {{30, 26, 3, 3}, kComma, 0.8f},
                                    {{34, 23, 3, 3}, kMinus, 0.8f}});
    // Comma and minus have the same size and score, so only the code decides that the comma
    // survives.
    EXPECT_EQ(Codes(symbols), (std::vector<SymbolCode>{kX, kO, kComma}));
}
