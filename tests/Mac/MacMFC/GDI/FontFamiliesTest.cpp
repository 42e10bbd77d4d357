/*
 * Passes in a list already holding a made-up name and checks that the font query replaces it with
 * at least one family, in strcmp order.
 */
#include "Mac/MacMFC/GDI/FontFamilies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace qv;

TEST(FontFamiliesTest, AreSortedByByteValue)
{
    std::vector<CString> families{"stale"};
    GetFontFamilies(families);
    ASSERT_FALSE(families.empty());
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end(),
                               [](const CString& a, const CString& b) { return std::strcmp(a, b) < 0; }));
    EXPECT_EQ(std::find(families.begin(), families.end(), CString("stale")), families.end());
}
