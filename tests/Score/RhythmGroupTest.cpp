#include "Score/RhythmGroup.h"

#include "Score/Stem.h"
#include "Score/Rest.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

struct RhythmDescriptionCase {
    const char* pszCode;
    const char* pszWords;
};

// The words of the auto-tuplet question: each distinct symbol once, notes
// before rests, longer values first, the last joined by " and ".
TEST(RhythmGroupTest, DescribesEachDistinctSymbolInOrder)
{
    const RhythmDescriptionCase cases[] = {
        {"D0D0D0", "quarter notes"},
        {"E1E1e0", "eighth dotted notes and eighth rest"},
        {"", ""},
        {"E0", "eighth note"},
        {"f0f0", "sixteenth rests"},
        // Rests sort after notes whatever the order in the group.
        {"e0E0", "eighth note and eighth rest"},
        // Three kinds: ", " between the first ones and " and " before the last.
        {"F0E0D1", "quarter dotted note, eighth note and sixteenth note"},
        {"A0B0C0I0a0i2", "double note, whole note, half note, 128th note, double rest and 128th dotted rest"},
        // Dots are one symbol's kind: an undotted and a dotted eighth are two entries.
        {"E0E1E0", "eighth notes and eighth dotted note"},
        {"G0H0g0h0", "32nd note, 64th note, 32nd rest and 64th rest"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(std::string(DescribeRhythmGroup(test.pszCode).GetString()), test.pszWords) << test.pszCode;
}

TEST(RhythmGroupTest, CodesChordsAndRestsByDurationAndDots)
{
    CString strCode;
    AppendRhythmCodeParts(strCode, false, 5, 1);
    AppendRhythmCodeParts(strCode, true, 5, 0);
    AppendRhythmCodeParts(strCode, false, 1, 2);
    AppendRhythmCodeParts(strCode, true, 9, 0);
    EXPECT_STREQ(strCode.GetString(), "E1e0A2i0");

    CString strChunks;
    CRestChunk rest(1, 4, 1);
    CStemChunk chord(2, 6, 0);
    AppendRhythmCode(strChunks, &chord);
    AppendRhythmCode(strChunks, &rest);
    AppendRhythmCode(strChunks, nullptr);
    EXPECT_STREQ(strChunks.GetString(), "F0d1");
    EXPECT_STREQ(DescribeRhythmGroup(strChunks).GetString(), "sixteenth note and quarter dotted rest");
}

} // namespace
} // namespace qv
