// The Win32 registry functions. Their keys are preferences stores; the
// program keeps its settings through the application's profile functions, so
// only closing a key does anything.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

class QDateTime;

namespace qv {

class CMacPreferences;

using HKEY = CMacPreferences*;
using REGSAM = DWORD;

// Destroys the key: 0, or ERROR_INVALID_HANDLE (6) for a null key.
LONG RegCloseKey(HKEY hKey);
// Not available: reports itself and answers ERROR_OPEN_FAILED (110) without
// writing *phkResult.
LONG RegOpenKeyExA(HKEY hKey, const char* lpSubKey, DWORD ulOptions, REGSAM samDesired, HKEY* phkResult);
// Not available: ERROR_OPEN_FAILED (110), no effect.
LONG RegCreateKeyExA(HKEY hKey, const char* lpSubKey, DWORD Reserved, char* lpClass, DWORD dwOptions,
                     REGSAM samDesired, const void* lpSecurityAttributes, HKEY* phkResult, DWORD* lpdwDisposition);
LONG RegDeleteKeyA(HKEY hKey, const char* lpSubKey);
LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, char* lpName, DWORD* lpcchName, DWORD* lpReserved, char* lpClass,
                   DWORD* lpcchClass, QDateTime* lpftLastWriteTime);
LONG RegSetValueExA(HKEY hKey, const char* lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                    DWORD cbData);
// Answers 0 and writes none of its outputs.
LONG RegQueryValueExA(HKEY hKey, const char* lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData,
                      DWORD* lpcbData);

} // namespace qv
