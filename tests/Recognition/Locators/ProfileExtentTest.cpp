// Extents read from one end of a profile, and the classifier's square.
#include "Recognition/Locators/ProfileExtent.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::test {

TEST(ProfileExtent, AnEmptyProfileHasNoExtent)
{
    EXPECT_EQ(ProfileRunFromEnd(nullptr, 0, 10, 10, false), 0);
    EXPECT_EQ(ProfileEdgeFromEnd(nullptr, 0, 10, true), 0);
}

TEST(ProfileExtent, TheSecondDropNearerTheExpectedWidthWins)
{
    // Expected extent 10: drops at 3 (0.3 a) and at 10.
    std::vector<int16_t> v = {8, 8, 8, 0, 8, 8, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ProfileEdgeFromEnd(v.data(), int(v.size()), 10, false), 10);
    std::vector<int16_t> reversed(v.rbegin(), v.rend());
    EXPECT_EQ(ProfileEdgeFromEnd(reversed.data(), int(reversed.size()), 10, true), 10);
}

TEST(ProfileExtent, ARunTooLongForItsSizeEndsAtTheFirstDip)
{
    // A head of 9 columns and a second one joined to it at a dip.
    std::vector<int16_t> v = {9, 9, 9, 9, 9, 9, 9, 9, 9, 5, 9, 9, 9, 9, 9, 9, 9, 9, 0, 0};
    EXPECT_EQ(ProfileRunFromEnd(v.data(), int(v.size()), 20, 8, false), 19);
    EXPECT_EQ(ProfileRunFromEnd(v.data(), int(v.size()), 8, 8, false), 10);
}

TEST(ProfileExtent, CenteredSquare)
{
    const SizeRect r = CenteredSquare({100, 200, 11, 21}, 10);
    EXPECT_EQ(r.x, 105 - 15);
    EXPECT_EQ(r.y, 210 - 15);
    EXPECT_EQ(r.width, 30);
    EXPECT_EQ(r.height, 30);
}

} // namespace qv::test
