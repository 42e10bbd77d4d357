#include "Recognition/Locators/Fingerings.h"

#include "Recognition/Glyphon/SymbolCodes.h"
#include "Recognition/Locators/OneStaffPageScore.h"
#include "Recognition/Locators/Tuplets.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qv;

namespace {

// A page 1000 x 800 with two staves of space 20; the network answers code
// for every square it is shown.
FingeringCandidates Page(glyphon::SymbolCode code, bool hasText = true, std::vector<FingeringWord> words = {},
                         int* pAsked = nullptr)
{
    FingeringCandidates f;
    f.SetPage(1000, 800, 2,
              [code, pAsked](const glyphon::SymbolBox& box) {
                  if (pAsked != nullptr)
                      ++*pAsked;
                  return glyphon::SymbolData{box, code, 0.9f};
              },
              hasText, std::move(words));
    return f;
}

} // namespace

TEST(FingeringCandidates, ADigitSizedCandidateTheNetworkNamesIsKeptWithItsDigit)
{
    struct Case {
        const char* what;
        SizeRect r;
        int staff;
        bool kept;
    } cases[] = {
        {"a digit above a staff", {400, 150, 10, 16}, 0, true},
        {"narrower than a quarter space", {400, 150, 4, 16}, 0, false},
        {"lower than three quarters of a space", {400, 150, 10, 14}, 0, false},
        {"higher than 1.6 spaces", {400, 150, 10, 33}, 0, false},
        {"wider than high", {400, 150, 18, 16}, 0, false},
        {"off the page", {995, 150, 10, 16}, 0, false},
        {"on a staff the page has not", {400, 150, 10, 16}, 2, false},
        {"its square off the page", {0, 150, 10, 16}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FingeringCandidates f = Page(glyphon::code::Digit1);
        EXPECT_EQ(f.Add(c.r, c.staff, 20), c.kept);
        ASSERT_EQ(f.Records().size(), c.kept ? 1u : 0u);
        if (c.kept)
            EXPECT_EQ(f.Records()[0].digit, 1);
    }
    // The network's reject and its no-answer keep nothing.
    for (const glyphon::SymbolCode code : {glyphon::code::Reject, glyphon::code::None}) {
        FingeringCandidates f = Page(code);
        EXPECT_FALSE(f.Add({400, 150, 10, 16}, 0, 20));
    }
}

TEST(FingeringCandidates, WordsAndSignaturesKeepTheirInk)
{
    const FingeringWord allegro{{380, 140, 520, 170}, "Allegro"};
    // Three quarters of the candidate (150 of 200 pixels) inside a word is
    // refused, 140 of 200 is not.
    {
        FingeringCandidates f = Page(glyphon::code::Digit0 + 4, true, {allegro});
        EXPECT_FALSE(f.Add({400, 155, 10, 20}, 0, 20));
        EXPECT_TRUE(f.Add({400, 156, 10, 20}, 0, 20));
        EXPECT_EQ(f.Records().back().digit, 4);
    }
    // A lone "3" or an "x3" may be the digit itself (a triplet's).
    for (const char* text : {"3", "x3", "*a", "~~"}) {
        SCOPED_TRACE(text);
        FingeringCandidates f = Page(glyphon::code::Digit1, true, {{{395, 145, 415, 170}, text}});
        EXPECT_TRUE(f.Add({400, 150, 10, 16}, 0, 20));
    }
    {
        // "—3—" is four bytes after its dashes: read as text.
        FingeringCandidates f = Page(glyphon::code::Digit1, true, {{{395, 145, 415, 170}, "\xE2\x80\x94" "3-x"}});
        EXPECT_FALSE(f.Add({400, 150, 10, 16}, 0, 20));
    }
    // Without a text engine nothing is kept, and the network is not asked.
    int asked = 0;
    FingeringCandidates none = Page(glyphon::code::Digit1, false, {}, &asked);
    EXPECT_FALSE(none.Add({400, 150, 10, 16}, 0, 20));
    EXPECT_EQ(asked, 0);
    // In the columns of a key signature of its staff, even above the staff;
    // another staff's signature does not count.
    FingeringCandidates f = Page(glyphon::code::Digit1);
    f.AddSignature(0, 405, 440);
    f.AddSignature(1, 600, 640);
    EXPECT_FALSE(f.Add({400, 150, 10, 16}, 0, 20));
    EXPECT_TRUE(f.Add({600, 150, 10, 16}, 0, 20));
    EXPECT_TRUE(f.Add({395, 150, 10, 16}, 0, 20));
}

TEST(LocMgrFingering, APageKeepsItsFingeringsOnlyWhenThreeFingersAreReadThreeTimesEach)
{
    struct Case {
        std::vector<int> fingers;
        bool kept;
    } cases[] = {
        {{1, 1, 1, 2, 2, 2, 3, 3}, false},   // only two fingers reach three
        {{1, 1, 1, 2, 2, 2, 3, 3, 3}, true}, // a third 3 keeps all nine
        {{0, 0, 0, 6, 6, 6, 9, 9, 9}, false}, // no finger 1 to 5 at all
        {{5, 5, 5, 4, 4, 4, 1, 1, 1, 7}, true},
    };
    for (const Case& c : cases) {
        CLocMgrFingering fingerings;
        for (std::size_t i = 0; i < c.fingers.size(); ++i)
            fingerings.AddFingering(0, {100 + 40 * int(i), 150, 110 + 40 * int(i), 166}, c.fingers[i]);
        fingerings.Finalize();
        EXPECT_EQ(fingerings.GetCount(), c.kept ? int(c.fingers.size()) : 0) << ::testing::PrintToString(c.fingers);
    }
}

TEST(LocMgrFingering, DigitsUnderATupletsNumberAreNoFingerings)
{
    FingeringCandidates digits = Page(glyphon::code::Digit0 + 3);
    for (int x : {100, 200, 300, 400, 500, 600, 700, 800, 900})
        ASSERT_TRUE(digits.Add({x, 150, 10, 16}, 0, 20));
    // A bracketed triplet whose 3 is the digit at x 500.
    CTupletList tuplets;
    CTuplet triplet;
    triplet.SetLeftHook({440, 150, 495, 170});
    triplet.SetRightHook({515, 150, 570, 170});
    triplet.numberBox = {499, 149, 512, 167};
    triplet.origin = kTupletFromBracket;
    tuplets.Append(triplet);
    ASSERT_NE(tuplets.FindTupletAt({500, 150, 510, 166}), nullptr);
    CLocMgrFingering fingerings;
    // Eight 3s besides are one finger: no page's fingerings.
    AddFingerings(digits, tuplets, [](const IntRect&) { return 0; }, fingerings);
    EXPECT_EQ(fingerings.GetCount(), 0);
    // Fingers 1, 2 and 3 four times each, a 1 under the number.
    FingeringCandidates mixed;
    int n = 0;
    mixed.SetPage(1000, 800, 2,
                  [&n](const glyphon::SymbolBox& box) {
                      return glyphon::SymbolData{box, glyphon::SymbolCode(glyphon::code::Digit1 + n++ % 3), 0.9f};
                  },
                  true);
    for (int x : {100, 170, 240, 310, 380, 450, 500, 560, 630, 700, 770, 840})
        ASSERT_TRUE(mixed.Add({x, 150, 10, 16}, 0, 20));
    AddFingerings(mixed, tuplets, [](const IntRect& r) { return r.left < 600 ? 0 : 1; }, fingerings);
    ASSERT_EQ(fingerings.GetCount(), 11);
    for (int i = 0; i < fingerings.GetCount(); ++i) {
        EXPECT_NE(fingerings.GetAt(i).rect.left, 500);
        EXPECT_EQ(fingerings.GetAt(i).staff, fingerings.GetAt(i).rect.left < 600 ? 0 : 1);
    }
    // No staff for a box: no fingering.
    CLocMgrFingering none;
    AddFingerings(mixed, CTupletList{}, [](const IntRect&) { return -1; }, none);
    EXPECT_EQ(none.GetCount(), 0);
}

namespace qv::test {

TEST(LocMgrFingering, EachFingeringIsTextOfItsDigitsSizedByItsStaffsFingerings)
{
    OneStaffPageScore page;
    ASSERT_TRUE(page.begun);
    CScoreBuilder& builder = *page.builder;
    ASSERT_NE(builder.EmitBarline(0, 1000, -1), nullptr);
    CLocMgrFingering fingerings;
    fingerings.AddFingering(0, {300, 170, 310, 180}, 3);  // 10 high
    fingerings.AddFingering(0, {600, 167, 610, 180}, -1); // 13 high
    fingerings.EmitAll(builder, 0);
    // A text of the mean height twice over, for the style to match.
    ASSERT_NE(builder.EmitText(0, {1200, 160, 1220, 180}, "x", 22, 0), nullptr);
    const auto& columns = page.pScore->GetPart(0)->GetSystemManager()->GetSystems();
    ASSERT_EQ(columns.size(), 2u);
    std::vector<const CTextChunk*> texts;
    for (const CSystem* pColumn : columns)
        for (CMeasureChunk* pChunk : pColumn->GetMeasure(0)->GetChunks())
            if (const auto* pText = dynamic_cast<const CTextChunk*>(pChunk))
                texts.push_back(pText);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_TRUE(texts[0]->GetText().GetLine(0) == U"3");
    EXPECT_TRUE(texts[1]->GetText().GetLine(0) == U"-1");
    EXPECT_TRUE(texts[2]->GetText().GetLine(0) == U"x");
    EXPECT_EQ(texts[0]->GetText().GetStyle(), texts[2]->GetText().GetStyle());
    EXPECT_EQ(texts[1]->GetText().GetStyle(), texts[2]->GetText().GetStyle());
}

} // namespace qv::test
