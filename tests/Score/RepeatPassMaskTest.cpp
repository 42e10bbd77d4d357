// The passes of a repeated section on which each column plays, widened for
// endings that are repeated themselves, and bounded to the 32 passes the
// mask holds whatever repeat count a file gives.
#include "Score/RepeatPassMask.h"

#include <gtest/gtest.h>

#include <climits>

using namespace qv;

namespace {

struct RepeatPassCase {
    const char* name;
    RepeatPassMask record;
    std::uint32_t widened;
    int passes;
    std::uint32_t expected;
};

RepeatPassMask RepeatPassRecord(std::uint32_t mask, std::uint32_t endings, int count)
{
    RepeatPassMask record;
    record.passMask = mask;
    record.repeatedEndings = endings;
    record.repeatCount = count;
    return record;
}

class RepeatPassMaskCases : public ::testing::TestWithParam<RepeatPassCase> {};

} // namespace

TEST_P(RepeatPassMaskCases, ExpandsToThePassesPlayed)
{
    const RepeatPassCase& c = GetParam();
    RepeatPassMask record = c.record;
    record.ExpandPasses(c.widened, c.passes);
    EXPECT_EQ(record.passMask, c.expected);
    // Only the mask is rebuilt.
    EXPECT_EQ(record.repeatedEndings, c.record.repeatedEndings);
    EXPECT_EQ(record.repeatCount, c.record.repeatCount);
}

INSTANTIATE_TEST_SUITE_P(
    RepeatPassMask, RepeatPassMaskCases,
    ::testing::Values(
        RepeatPassCase{"NoPassesPlaysNothing", RepeatPassMask(), 0, 0, 0},
        RepeatPassCase{"NegativePassesPlaysNothing", RepeatPassRecord(0b1110, 0b10, 3), 0b10, -4, 0},
        RepeatPassCase{"DefaultRecordOfThreePasses", RepeatPassMask(), 0, 3, 0b111},
        RepeatPassCase{"HigherEndingBitsAreDropped", RepeatPassRecord(0b1101, 0, 0), 0, 2, 0b01},
        // The section X | 1. Y | 2. Z with Z's ending opened by a start
        // repeat of three passes: X Y, X Z, Z, Z.
        RepeatPassCase{"CommonColumnX", RepeatPassMask(), 0b10, 2, 0b011},
        RepeatPassCase{"FirstEndingY", RepeatPassRecord(0b01, 0, 0), 0b10, 2, 0b001},
        RepeatPassCase{"RepeatedSecondEndingZ", RepeatPassRecord(0b10, 0b10, 3), 0b10, 2, 0b1110},
        RepeatPassCase{"CountOneWidensByTwo", RepeatPassRecord(0b10, 0b10, 1), 0b10, 2, 0b110},
        RepeatPassCase{"CountZeroWidensByTwo", RepeatPassRecord(0b10, 0b10, 0), 0b10, 2, 0b110},
        RepeatPassCase{"NegativeCountWidensByTwo", RepeatPassRecord(0b10, 0b10, -7), 0b10, 2, 0b110},
        // Counts from a file at and past the mask's width: the passes that
        // do not fit are played as the last one.
        RepeatPassCase{"CountOfThirtyTwoFillsTheMask", RepeatPassRecord(0b1, 0b1, 32), 0b1, 1, 0xFFFFFFFFu},
        RepeatPassCase{"CountOfThirtyThreeFillsTheMask", RepeatPassRecord(0b1, 0b1, 33), 0b1, 1, 0xFFFFFFFFu},
        RepeatPassCase{"HugeCountFillsTheMask", RepeatPassRecord(0b1, 0b1, INT_MAX), 0b1, 1, 0xFFFFFFFFu},
        RepeatPassCase{"PassPushedPastTheMaskPlaysLast", RepeatPassRecord(0b10, 0, 32), 0b01, 2, 0x80000000u},
        RepeatPassCase{"ThirtyTwoPassesOfAllOnes", RepeatPassMask(), 0, 32, 0xFFFFFFFFu},
        RepeatPassCase{"MorePassesThanBitsKeepsItsOwnPass", RepeatPassRecord(0b1, 0, 0), 0, 40, 0b1}),
    [](const ::testing::TestParamInfo<RepeatPassCase>& info) { return std::string(info.param.name); });

TEST(RepeatPassMaskTest, ResetGivesTheDefaultState)
{
    RepeatPassMask record = RepeatPassRecord(0b10, 0b10, 3);
    record.Reset();
    EXPECT_EQ(record.passMask, 0xFFFFFFFFu);
    EXPECT_EQ(record.repeatedEndings, 0u);
    EXPECT_EQ(record.repeatCount, 0);
}
