#include "Mac/MacMFC/Strings/TextEncoding.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iconv.h>

namespace qv {

static_assert(std::endian::native == std::endian::little,
              "UTF-32LE units are read and written as native char32_t");

namespace {

enum class Conversion { NoConverter, Stopped, Done };

// Converts the whole input with a converter of its own into the room the output
// already has; on success the output is cut to the units produced. When the
// conversion stops, the output keeps what was converted so far and its room.
template <typename Output, typename Input>
Conversion ConvertText(const char* toCode, const char* fromCode, const Input& input, Output& output)
{
    iconv_t cd = iconv_open(toCode, fromCode);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return Conversion::NoConverter;

    using Unit = typename Output::value_type;
    char* in = const_cast<char*>(reinterpret_cast<const char*>(input.data()));
    size_t inLeft = input.size() * sizeof(typename Input::value_type);
    char* out = reinterpret_cast<char*>(output.data());
    const size_t outBytes = output.size() * sizeof(Unit);
    size_t outLeft = outBytes;
    bool complete = iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) && inLeft == 0
                    && iconv(cd, nullptr, nullptr, &out, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!complete)
        return Conversion::Stopped;
    output.resize((outBytes - outLeft) / sizeof(Unit));
    return Conversion::Done;
}

} // namespace

std::string Utf32ToUtf8(const std::u32string& text)
{
    std::string result(text.size() * 4, '\0');
    return ConvertText("UTF-8", "UTF-32LE", text, result) == Conversion::Done ? result : std::string();
}

std::u32string Utf8ToUtf32(const std::string& text)
{
    std::u32string result(text.size(), U'\0');
    return ConvertText("UTF-32LE", "UTF-8", text, result) == Conversion::Done ? result : std::u32string();
}

std::wstring Utf8ToWide(const std::string& text)
{
    std::wstring result(text.size(), L'\0');
    return ConvertText("WCHAR_T", "UTF-8", text, result) == Conversion::NoConverter ? std::wstring() : result;
}

int CopyTextToBuffer(const CString& text, char* lpszBuffer, int nBufferSize)
{
    if (lpszBuffer == nullptr || nBufferSize <= 0)
        return -1;
    int nCopied = std::min(text.GetLength(), nBufferSize - 1);
    // Back off to the start of a character rather than cut one in two.
    if (nCopied < text.GetLength()) {
        while (nCopied > 0 && (static_cast<unsigned char>(text.GetString()[nCopied]) & 0xC0) == 0x80)
            --nCopied;
    }
    std::memcpy(lpszBuffer, text.GetString(), size_t(nCopied));
    lpszBuffer[nCopied] = '\0';
    return nCopied;
}

} // namespace qv
