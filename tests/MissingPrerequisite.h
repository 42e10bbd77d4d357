#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace qv::test {

// scripts/test sets QV_REQUIRE_ALL_TESTS=1: set-up has installed everything the
// tests need there, so nothing may be missing.
inline bool AllTestsRequired()
{
    const char* value = std::getenv("QV_REQUIRE_ALL_TESTS");
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

} // namespace qv::test

// For a test that needs something from outside the program (a tool, a font, a
// catalogue another target builds) and does not find it: skips the test on a
// developer's machine that lacks it, fails it where every test must run.
#define QV_MISSING_PREREQUISITE(message)                                    \
    do {                                                                    \
        if (::qv::test::AllTestsRequired())                                 \
            GTEST_FAIL() << message << " (QV_REQUIRE_ALL_TESTS: every test " \
                                       "must run here)";                    \
        GTEST_SKIP() << message;                                            \
    } while (false)
