#include "Recognition/Locators/Fingerings.h"

#include "Recognition/Glyphon/SymbolCodes.h"

#include <gtest/gtest.h>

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
