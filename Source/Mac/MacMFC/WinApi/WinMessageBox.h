// The Win32 message box and beep over QMessageBox.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

class QWidget;

namespace qv {

// Buttons: the low four bits of a message-box type.
inline constexpr UINT MB_OK = 0x00;
inline constexpr UINT MB_OKCANCEL = 0x01;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x02;
inline constexpr UINT MB_YESNOCANCEL = 0x03;
inline constexpr UINT MB_YESNO = 0x04;
inline constexpr UINT MB_RETRYCANCEL = 0x05;
inline constexpr UINT MB_TYPEMASK = 0x0F;
// Icons: the next four bits.
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
inline constexpr UINT MB_ICONMASK = 0xF0;

// The pressed button.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// A modal box over hWnd with the caption and the text (UTF-8), the icon and
// the buttons of nType; default-button and other flags are not used. Returns
// the pressed button, 0 when the box was closed otherwise.
int MessageBoxA(QWidget* hWnd, const char* lpText, const char* lpCaption, UINT nType);
// Sounds the application's beep; TRUE.
BOOL MessageBeep(UINT nType);

} // namespace qv
