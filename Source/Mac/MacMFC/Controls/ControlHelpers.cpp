#include "Mac/MacMFC/Controls/ControlHelpers.h"

#include <cstring>

namespace qv {

int CopyTextToBuffer(const CString& text, LPSTR lpszBuffer, int nBufferSize)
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
