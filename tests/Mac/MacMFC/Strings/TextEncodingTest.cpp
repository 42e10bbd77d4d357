/*
 * Checks the conversions between UTF-8, UTF-32 and wide strings, for valid text and for malformed
 * input. The UTF-32 and UTF-8 results are all or nothing, while the wide result keeps what was
 * converted before the error.
 */
#include "Mac/MacMFC/Strings/TextEncoding.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(TextEncoding, RoundTripsThroughUtf32)
{
    const std::string utf8 = "a\xC3\xA9\xE2\x99\xAF\xF0\x9D\x84\x9E"; // a, é, ♯, 𝄞
    const std::u32string utf32 = U"a\u00e9\u266f\U0001D11E";
    EXPECT_EQ(Utf8ToUtf32(utf8), utf32);
    EXPECT_EQ(Utf32ToUtf8(utf32), utf8);
    EXPECT_EQ(Utf8ToWide(utf8), L"a\u00e9\u266f\U0001D11E");
    EXPECT_EQ(Utf8ToUtf32(""), U"");
    EXPECT_EQ(Utf32ToUtf8(U""), "");
    EXPECT_EQ(Utf8ToWide(""), L"");
}

TEST(TextEncoding, InvalidInputGivesTheDocumentedResults)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring wide; // one wide character per input byte, converted ones first
    };
    // The lengths are explicit because a plain literal would end at its first null. In "x\xE2\x99"
    // the x converts and the two bytes after it leave nulls, three characters in all; a z after a
    // bad sequence is not converted.
    const Case cases[] = {
        {"invalid byte", "ab\xFF", std::wstring(L"ab\0", 3)},
        {"truncated sequence", "x\xE2\x99", std::wstring(L"x\0\0", 3)},
        {"overlong encoding", "\xC0\xAF", std::wstring(2, L'\0')},
        {"encoded surrogate", "\xED\xA0\x80z", std::wstring(4, L'\0')},
        {"lone continuation", "\x80", std::wstring(1, L'\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToUtf32(c.bytes), U"");
        EXPECT_EQ(Utf8ToWide(c.bytes), c.wide);
    }

    EXPECT_EQ(Utf32ToUtf8(std::u32string(1, char32_t(0xD800))), "");
    // 0x110000 is one past the last Unicode code point, 0x10FFFF.
    EXPECT_EQ(Utf32ToUtf8(std::u32string(1, char32_t(0x110000))), "");
    EXPECT_EQ(Utf32ToUtf8(U"ok" + std::u32string(1, char32_t(0xD800))), "");
}

} // namespace
} // namespace qv
