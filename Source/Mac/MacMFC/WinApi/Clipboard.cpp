/*
 * Maps the Win32 clipboard calls onto one registered access object, converting text between memory
 * handles and QString and passing images as QPixmap pointers. Reading, writing and emptying need a
 * clipboard that is already open, whereas the format query opens it itself.
 */
#include "Mac/MacMFC/WinApi/Clipboard.h"

#include "Mac/MacMFC/WinApi/Memory.h"

#include <QPixmap>
#include <QString>

#include <cstring>
#include <memory>

namespace qv {

namespace {

// Not owned: nothing here deletes it, so the object must outlive its registration or be replaced
// by null first.
IClipboardAccess* s_pClipboardAccess = nullptr;

IClipboardAccess* OpenAccess()
{
    return s_pClipboardAccess != nullptr && s_pClipboardAccess->IsOpen() ? s_pClipboardAccess : nullptr;
}

} // namespace

IClipboardAccess* GetClipboardAccess()
{
    return s_pClipboardAccess;
}

void SetClipboardAccess(IClipboardAccess* pAccess)
{
    s_pClipboardAccess = pAccess;
}

BOOL OpenClipboard(QWidget*)
{
    if (s_pClipboardAccess == nullptr)
        return FALSE;
    // IsOpen is asked first because Open answers FALSE when the state already exists, which would
    // make a second OpenClipboard fail.
    return s_pClipboardAccess->IsOpen() || s_pClipboardAccess->Open() ? TRUE : FALSE;
}

BOOL CloseClipboard()
{
    return TRUE;
}

BOOL EmptyClipboard()
{
    IClipboardAccess* pAccess = OpenAccess();
    return pAccess != nullptr ? pAccess->Empty() : FALSE;
}

BOOL IsClipboardFormatAvailable(UINT uFormat)
{
    if (!OpenClipboard(nullptr))
        return FALSE;
    switch (uFormat) {
    case CF_TEXT:
        // The pointer can be used unchecked, as OpenClipboard succeeds only when one is
        // registered.
        return s_pClipboardAccess->HasText();
    case CF_BITMAP:
        return s_pClipboardAccess->HasImage();
    default:
        return FALSE;
    }
}

HANDLE GetClipboardData(UINT uFormat)
{
    IClipboardAccess* pAccess = OpenAccess();
    if (pAccess == nullptr)
        return nullptr;

    if (uFormat == CF_TEXT) {
        // GetText hands over a new copy, which is freed on leaving this block.
        const std::unique_ptr<QString> pText(pAccess->GetText());
        if (pText == nullptr)
            return nullptr;
        const QByteArray text = pText->toUtf8();
        // The extra byte takes the terminating zero that QByteArray keeps after its data: two
        // bytes of UTF-8 need a block of three.
        HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE, size_t(text.size()) + 1);
        if (hMem != nullptr)
            std::memcpy(GlobalLock(hMem), text.constData(), size_t(text.size()) + 1);
        return hMem;
    }
    if (uFormat == CF_BITMAP)
        return pAccess->GetImage();
    return nullptr;
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem)
{
    IClipboardAccess* pAccess = OpenAccess();
    if (hMem == nullptr || pAccess == nullptr)
        return nullptr;

    if (uFormat == CF_TEXT) {
        const HGLOBAL hText = static_cast<HGLOBAL>(hMem);
        const auto* pBytes = static_cast<const char*>(GlobalLock(hText));
        const size_t nLength = strnlen(pBytes, hText->nSize); // a block without a zero ends at its size
        const QString strText = QString::fromUtf8(pBytes, qsizetype(nLength));
        // The text was copied into strText, and hMem is neither kept nor freed here.
        return pAccess->SetText(&strText) ? hMem : nullptr;
    }
    // The format alone decides how hMem is read, so with CF_BITMAP it must point to a live
    // QPixmap, not a memory handle.
    if (uFormat == CF_BITMAP)
        return pAccess->SetImage(*static_cast<const QPixmap*>(hMem)) ? hMem : nullptr;
    return nullptr;
}

} // namespace qv
