// Conversions between UTF-8, UTF-32 and the platform's wide characters through
// iconv. Failures show only in the results; nothing throws.
#pragma once

#include <string>

namespace qv {

// UTF-32 (little-endian units) to UTF-8; empty when the text cannot be converted.
std::string Utf32ToUtf8(const std::u32string& text);

// UTF-8 to UTF-32 (little-endian units); empty when the bytes are not valid UTF-8.
std::u32string Utf8ToUtf32(const std::string& text);

// UTF-8 to the platform's wide characters. Empty when no converter can be
// opened; when the bytes stop being valid UTF-8 the result keeps one wide
// character per input byte: the characters converted so far, then NULs.
std::wstring Utf8ToWide(const std::string& text);

} // namespace qv
