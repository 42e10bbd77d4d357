#include "Base/HeapSetup.h"

#include <gtest/gtest.h>

#include <string_view>

// The heap asks for large pages only where the kernel's chosen mode (the
// bracketed word of its setting file) gives them on request; an unreadable
// or unknown setting changes nothing.
TEST(HeapSetup, LargePagesAreAskedForOnlyWhereTheKernelGivesThemOnRequest)
{
    const struct {
        std::string_view setting;
        bool bOnRequest;
    } cases[] = {
        {"always [madvise] never\n", true},
        {"[always] madvise never\n", false},
        {"always madvise [never]\n", false},
        {"always defer defer+madvise [madvise] never\n", true},
        {"always defer [defer+madvise] madvise never\n", false},
        {"always madvise never\n", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::base::LargePagesOnlyOnRequest(c.setting), c.bOnRequest) << c.setting;
}
