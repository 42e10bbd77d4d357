// Conversions between UTF-8, UTF-32 and the platform's wide characters through
// iconv. Failures show only in the results; nothing throws.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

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

// Copies text into a buffer of nBufferSize bytes: at most nBufferSize - 1
// bytes, never part of a UTF-8 character, then a terminating zero. The number
// of bytes copied; -1, with nothing written, for a null buffer or no room.
int CopyTextToBuffer(const CString& text, char* lpszBuffer, int nBufferSize);

} // namespace qv
