// The last symbol pass on a drawn staff: blobs grown from the boxes the
// locators left, sorted by size, classified (here by a stand-in network
// that names each blob by where it stands) and dispatched.
#include "Recognition/PageAnalysis/SymbolCandidates.h"

#include "Score/Note.h"

#include "TestPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qv::test {
namespace {

// A staff of 3-pixel lines (or thinner ones through the same middles) 20
// apart from row 100 (lines' middles 101 ... 181) on an engine image
// 700 x 400 (ink 0).
struct CandidatePage {
    explicit CandidatePage(int lineThickness = 3) : pixels(700 * 400, 255)
    {
        table.staffCount = 1;
        table.entries[0] = LevelStaffEntry(0, 699, 100, 20);
        const int above = lineThickness == 3 ? 1 : 0;
        for (int j = 0; j < 5; ++j)
            Ink(0, 101 - above + 20 * j, 700, 101 - above + lineThickness + 20 * j);
    }
    void Ink(int left, int top, int right, int bottom)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                pixels[std::size_t(y * 700 + x)] = 0;
    }
    EngineImage Image() const { return {pixels.data(), 700, 400}; }

    std::vector<uint8_t> pixels;
    StaffTable table;
};

// The natural of the accidentals test below, at columns 300 to 312.
void DrawNaturalAt300(CandidatePage& page)
{
    page.Ink(300, 125, 303, 166); // its strokes
    page.Ink(310, 137, 313, 178);
    page.Ink(300, 137, 313, 146); // its bars, each across a line
    page.Ink(300, 157, 313, 166);
}

struct Named {
    int left;
    glyphon::SymbolCode code;
    float confidence;
};

// The accidentals the notes take from the signs the probes find, each
// note taking the sign it is offered.
std::vector<int> AccidentalsTaken(const CandidatePage& page, const SymbolCandidates::Classifier& classify,
                                  const std::vector<glyphon::SymbolBox>& probes)
{
    SymbolCandidates candidates(page.Image(), page.table, classify, false);
    candidates.SelectCandidateBoxes(probes);
    std::vector<int> accidentals;
    candidates.DispatchSymbols([&](int, int, int, int accidental, const glyphon::SymbolBox&) {
        accidentals.push_back(accidental);
        return true;
    });
    return accidentals;
}

} // namespace

TEST(SymbolCandidates, BlobsOfASymbolsSizeAreClassifiedAndRestsAndPedalsTakenByTheirPlace)
{
    CandidatePage page;
    page.Ink(40, 131, 64, 141);   // a block sitting on the third line: a half rest
    page.Ink(100, 123, 124, 131); // a block hanging from the second line: a whole rest
    page.Ink(160, 200, 180, 225); // a pedal mark below the staff
    page.Ink(220, 60, 228, 64);   // 0.2 spaces high: not a symbol
    page.Ink(420, 20, 432, 200);  // nine spaces high: classified
    page.Ink(480, 130, 492, 165); // named with confidence 0.5 exactly
    page.Ink(540, 130, 552, 165); // named below 0.5
    const std::vector<Named> names = {{40, glyphon::code::HalfRest, 0.9f},     {100, glyphon::code::WholeRest, 0.9f},
                                      {160, glyphon::code::PedalDown, 0.9f},   {420, 99, 0.9f},
                                      {480, glyphon::code::EighthRest, 0.5f}, {540, glyphon::code::EighthRest, 0.49f}};
    int asked = 0;
    auto classify = [&](const glyphon::SymbolBox& box) {
        ++asked;
        for (const Named& n : names)
            if (n.left == box.x)
                return SymbolCandidates::Classified{box, n.code, n.confidence};
        return SymbolCandidates::Classified{box, 0, 0};
    };
    // The locators' boxes are rough: two of them fall on one blob.
    const std::vector<glyphon::SymbolBox> input = {{38, 130, 30, 14},  {50, 132, 20, 12}, {98, 120, 30, 14},
                                                   {158, 198, 24, 30}, {218, 58, 14, 8},  {418, 18, 16, 184},
                                                   {478, 128, 16, 40}, {538, 128, 16, 40}};
    for (const bool pedals : {false, true}) {
        SCOPED_TRACE(pedals ? "pedals on" : "pedals off");
        asked = 0;
        SymbolCandidates candidates(page.Image(), page.table, classify, pedals);
        candidates.SelectCandidateBoxes(input);
        candidates.DispatchSymbols();
        ASSERT_EQ(candidates.ComponentBoxes().size(), 7u);
        // Its ink on the third line is the block's: the line under it stays.
        EXPECT_EQ(candidates.ComponentBoxes()[0], (glyphon::SymbolBox{40, 131, 24, 12}));
        EXPECT_EQ(asked, 6); // the low blob was not asked about
        EXPECT_EQ(candidates.AcceptedResults().size(), 5u);
        std::vector<std::pair<int, int>> rests;
        for (const SymbolCandidates::Accepted& rest : candidates.Rests())
            rests.emplace_back(rest.box.x, rest.kind);
        EXPECT_EQ(rests, (std::vector<std::pair<int, int>>{{40, 3}, {100, 2}, {480, 5}}));
        EXPECT_EQ(candidates.Pedals().size(), pedals ? 1u : 0u);
        // The clef and, with the option off, the pedal mark.
        EXPECT_EQ(candidates.UnhandledSymbols().size(), pedals ? 1u : 2u);
    }
}

TEST(SymbolCandidates, AStaveLinePieceUnderABlobIsPartOfIt)
{
    // A flat's bowl resting on the fourth line from above: its ink runs
    // into the line's rows, which the grown box takes in; bare line is no
    // blob.
    CandidatePage page;
    page.Ink(300, 140, 302, 160); // the stroke, down to the line
    page.Ink(300, 152, 312, 160); // the bowl, on the line
    SymbolCandidates candidates(page.Image(), page.table,
                                [](const glyphon::SymbolBox& box) { return SymbolCandidates::Classified{box, 0, 0}; },
                                false);
    EXPECT_EQ(candidates.GrowBoxFromInk({0, 0, 10, 10}), (glyphon::SymbolBox{-1, -1, -1, -1}));
    candidates.SelectCandidateBoxes({{296, 138, 20, 20}, {400, 150, 20, 20}});
    ASSERT_EQ(candidates.ComponentBoxes().size(), 2u);
    EXPECT_EQ(candidates.ComponentBoxes()[0], (glyphon::SymbolBox{-1, -1, -1, -1})) << "no ink off the lines";
    EXPECT_EQ(candidates.ComponentBoxes()[1], (glyphon::SymbolBox{300, 140, 12, 23}));
}

TEST(SymbolCandidates, AccidentalsAcrossTheLinesGrowWholeAndAreGivenToTheHeadRightOfThem)
{
    CandidatePage page;
    // As the pass meets the table: the barline pass has left its column
    // weight, several lines thick, in the entry's thickness word.
    page.table.entries[0].lineThickness = 12;
    page.Ink(300, 125, 303, 166); // a natural: its strokes
    page.Ink(310, 137, 313, 178);
    page.Ink(300, 137, 313, 146); // its bars, each across a line
    page.Ink(300, 157, 313, 166);
    page.Ink(400, 110, 402, 151); // a flat: its stroke
    page.Ink(400, 138, 411, 151); // its bowl across a line
    auto classify = [](const glyphon::SymbolBox& box) {
        const glyphon::SymbolCode code = box.x == 300 ? glyphon::code::Natural
                                         : box.x == 400 ? glyphon::code::Flat
                                                        : glyphon::SymbolCode(0);
        return SymbolCandidates::Classified{box, code, 0.9f};
    };
    struct Call {
        int x, y, accidental;
        glyphon::SymbolBox box;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    SymbolCandidates candidates(page.Image(), page.table, classify, false);
    candidates.SelectCandidateBoxes({{298, 148, 8, 6}, {398, 145, 6, 6}});
    candidates.DispatchSymbols([&](int staff, int x, int y, int accidental, const glyphon::SymbolBox& box) {
        EXPECT_EQ(staff, 0);
        calls.push_back({x, y, accidental, box});
        return accidental == ACCIDENTAL_NATURAL; // a head stands right of the natural only
    });
    // Searched from the sign's right edge, level with its middle, or with
    // a flat's bowl two thirds down.
    EXPECT_EQ(calls, (std::vector<Call>{{312, 151, 0x08, {300, 125, 13, 53}}, {410, 136, 0x20, {400, 110, 11, 41}}}));
    ASSERT_EQ(candidates.HandledAccidentals().size(), 1u);
    EXPECT_EQ(candidates.HandledAccidentals()[0].code, glyphon::code::Natural);
    ASSERT_EQ(candidates.UnhandledSymbols().size(), 1u);
    EXPECT_EQ(candidates.UnhandledSymbols()[0].code, glyphon::code::Flat);
    EXPECT_FLOAT_EQ(candidates.UnhandledSymbols()[0].confidence, 0.9f);
}

// A scan's speck in the probe's top row, just before the sign, was grown
// first; no symbol's size, it ended the search and the note lost its sign.
TEST(SymbolCandidates, AScansSpeckBeforeASignLeavesTheSignToItsHead)
{
    CandidatePage page;
    page.table.entries[0].lineThickness = 12;
    DrawNaturalAt300(page);
    page.Ink(294, 148, 297, 151); // a speck a few pixels before it, in the probe's top row
    auto classify = [](const glyphon::SymbolBox& box) {
        return SymbolCandidates::Classified{box, box.x == 300 ? glyphon::code::Natural : glyphon::SymbolCode(0), 0.9f};
    };
    const std::vector<int> accidentals = AccidentalsTaken(page, classify, {{290, 148, 16, 6}});
    EXPECT_EQ(accidentals, std::vector<int>{ACCIDENTAL_NATURAL});
}

// A scan breaks a sign's thin strokes: the piece the probe meets first is
// no sign, and was all that was read. Joined across the gap, the sign is,
// where the network is sure of it.
TEST(SymbolCandidates, ASignAScanBrokeIsReadWhole)
{
    CandidatePage page;
    page.table.entries[0].lineThickness = 12;
    DrawNaturalAt300(page);
    for (int x = 300; x < 313; ++x) // a white row across it, in a space
        page.pixels[std::size_t(151 * 700 + x)] = 255;
    for (const float confidence : {0.9f, 0.5f}) {
        SCOPED_TRACE(confidence);
        std::vector<glyphon::SymbolBox> named;
        auto classify = [&](const glyphon::SymbolBox& box) {
            named.push_back(box);
            return SymbolCandidates::Classified{box, box.height >= 45 ? glyphon::code::Natural : glyphon::SymbolCode(0),
                                                box.height >= 45 ? confidence : 0.9f};
        };
        const std::vector<int> accidentals = AccidentalsTaken(page, classify, {{298, 148, 16, 6}});
        EXPECT_EQ(accidentals, confidence > 0.8f ? std::vector<int>{ACCIDENTAL_NATURAL} : std::vector<int>{});
        EXPECT_NE(std::find(named.begin(), named.end(), glyphon::SymbolBox{300, 125, 13, 53}), named.end());
    }
}

// A scan's blur joins a sign to its head; the head's left part lies in
// the probe (its box measured narrower than its ink), so the blob was read
// whole, no sign. Cut where it joins, it is the sign.
TEST(SymbolCandidates, ASignJoinedToItsHeadIsReadWhereTheyJoin)
{
    CandidatePage page;
    page.table.entries[0].lineThickness = 12;
    DrawNaturalAt300(page);
    page.Ink(313, 149, 314, 151); // the join, two pixels high
    page.Ink(314, 141, 328, 158); // the head
    auto classify = [](const glyphon::SymbolBox& box) {
        const bool natural = box == glyphon::SymbolBox{300, 125, 13, 53};
        return SymbolCandidates::Classified{box, natural ? glyphon::code::Natural : glyphon::SymbolCode(0), 0.9f};
    };
    const std::vector<int> accidentals = AccidentalsTaken(page, classify, {{298, 148, 20, 6}});
    EXPECT_EQ(accidentals, std::vector<int>{ACCIDENTAL_NATURAL});
}

// Where a flat's bowl touches the lines, the rows that join it to its
// stroke lie next to the lines' rows and are taken off with them (a run
// a fifth of a space tall through a line is the line's): the stroke the
// probe meets first, no sign alone, was all that was read. Read with the
// bowl just right of it, it is the flat, where the network is sure of it.
TEST(SymbolCandidates, AFlatsStrokeStandingOffItsBowlAtTheLinesIsReadWithIt)
{
    CandidatePage page;
    page.Ink(400, 95, 403, 147); // the stroke, from over the staff to under the third line
    page.Ink(403, 123, 412, 124); // the bowl's top, the row under the second line
    page.Ink(408, 124, 412, 139); // its round side
    page.Ink(403, 139, 412, 140); // its bottom, the row over the third line
    page.Ink(418, 128, 432, 140); // the head
    for (const float confidence : {0.9f, 0.5f}) {
        SCOPED_TRACE(confidence);
        std::vector<glyphon::SymbolBox> named;
        auto classify = [&](const glyphon::SymbolBox& box) {
            named.push_back(box);
            const bool flat = box == glyphon::SymbolBox{400, 95, 12, 52};
            return SymbolCandidates::Classified{box, flat ? glyphon::code::Flat : glyphon::SymbolCode(0),
                                                flat ? confidence : 0.9f};
        };
        const std::vector<int> accidentals = AccidentalsTaken(page, classify, {{396, 128, 20, 6}});
        EXPECT_EQ(accidentals, confidence > 0.8f ? std::vector<int>{ACCIDENTAL_FLAT} : std::vector<int>{});
        EXPECT_NE(std::find(named.begin(), named.end(), glyphon::SymbolBox{400, 95, 12, 52}), named.end());
    }
}

TEST(SymbolCandidates, AFlatBesideThinLinesKeepsTheCornersThatJoinItsBowlToItsStroke)
{
    // Lines one pixel thick: the flat's bowl meets its stroke only in the
    // rows next to the lines above and below it (runs of three and four
    // through a line), which are no line's.
    CandidatePage page(1);
    page.Ink(400, 100, 402, 143); // the stroke, from above the staff to the third line
    page.Ink(402, 122, 411, 124); // the bowl's top, just under the second line
    page.Ink(409, 124, 411, 140); // its round side
    page.Ink(402, 140, 411, 141); // its bottom, just over the third line
    page.Ink(402, 142, 404, 143); // and the corner under the line
    SymbolCandidates candidates(page.Image(), page.table,
                                [](const glyphon::SymbolBox& box) { return SymbolCandidates::Classified{box, 0, 0}; },
                                false);
    // Grown from the stroke's top, well away from the bowl.
    EXPECT_EQ(candidates.GrowBoxFromInk({398, 104, 6, 4}), (glyphon::SymbolBox{400, 100, 11, 43}));
}

TEST(SymbolCandidates, InkOfATextLineIsNoSymbolButASignOnTheStaffItReachesIs)
{
    CandidatePage page;
    page.Ink(150, 236, 162, 256); // a letter of a lyric line under the staff
    page.Ink(180, 240, 192, 256); // another
    page.Ink(300, 126, 312, 160); // a sign on the staff
    page.Ink(450, 36, 462, 60);   // a mark above the staff, outside any text
    // The lyric line's box, and a text box that reaches up onto the staff
    // over the sign (a badly cut line): most of the sign lies within the
    // staff's lines, so it stays a sign.
    const std::vector<IntRect> lines = {{100, 230, 600, 262}, {280, 120, 340, 240}};
    const std::vector<glyphon::SymbolBox> input = {
        {148, 234, 14, 24}, {178, 238, 14, 20}, {298, 124, 14, 38}, {448, 34, 16, 28}};
    for (const bool withText : {false, true}) {
        SCOPED_TRACE(withText ? "text lines known" : "no text lines");
        std::vector<int> asked;
        SymbolCandidates candidates(
            page.Image(), page.table,
            [&](const glyphon::SymbolBox& box) {
                asked.push_back(box.x);
                return SymbolCandidates::Classified{box, 0, 0};
            },
            false);
        if (withText)
            candidates.SetTextLines(lines);
        candidates.SelectCandidateBoxes(input);
        EXPECT_EQ(asked, withText ? (std::vector<int>{300, 450}) : (std::vector<int>{150, 180, 300, 450}));
        EXPECT_EQ(candidates.InputBoxesInText().size(), withText ? 2u : 0u);
        EXPECT_FALSE(candidates.InText({300, 126, 12, 34}));
        EXPECT_EQ(candidates.InText({150, 236, 12, 20}), withText);
    }
}

} // namespace qv::test
