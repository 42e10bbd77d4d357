/*
 * Copies a string resource into a caller's buffer by way of a CString, and answers system colours
 * from a fixed table.
 */
#include "Mac/MacMFC/WinApi/Resources.h"

#include "Mac/MacMFC/Strings/TextEncoding.h"
#include "Mac/MacMFC/Strings/CString.h"

#include <cstring>

namespace qv {

int LoadStringA(const void*, UINT uID, char* lpBuffer, int nBufferMax)
{
    // Even an empty text needs one byte for its terminating zero.
    if (lpBuffer == nullptr || nBufferMax <= 0)
        return 0;
    CString strText;
    if (!strText.LoadString(uID))
        return 0;

    return CopyTextToBuffer(strText, lpBuffer, nBufferMax);
}

COLORREF GetSysColor(int nIndex)
{
    switch (nIndex) {
    case COLOR_WINDOW:
        return 0xFFFFFF;
    case COLOR_APPWORKSPACE:
        return 0xEBEBEB;
    case COLOR_HIGHLIGHT:
        // Blue is the highest byte: 0x96C6FB is red 0xFB, green 0xC6, blue 0x96, a light orange.
        return 0x96C6FB;
    case COLOR_BTNFACE:
        return 0xEFEFEF;
    case COLOR_BTNSHADOW:
        return 0xDCDCDC;
    case COLOR_GRAYTEXT:
        return 0xC0C0C0;
    case COLOR_BTNTEXT:
        return 0x00FF7F;
    case COLOR_3DLIGHT:
        return 0xE1E1E1;
    default:
        return 0;
    }
}

} // namespace qv
