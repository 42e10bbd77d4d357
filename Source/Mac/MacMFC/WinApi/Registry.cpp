/*
 * Deletes the preferences object behind a key on closing; the other calls ignore their arguments
 * and return a fixed code, and only opening also reports itself.
 */
#include "Mac/MacMFC/WinApi/Registry.h"

#include "Mac/MacMFC/Properties/MacPreferences.h"
#include "Mac/MacMFC/WinApi/LastError.h"
#include "Mac/MacMFC/WinApi/NotImplemented.h"

namespace qv {

LONG RegCloseKey(HKEY hKey)
{
    if (hKey == nullptr)
        return LONG(ERROR_INVALID_HANDLE);
    // The key is gone afterwards, so it must be closed only once. Deleting needs the complete
    // type, which Registry.h merely declares.
    delete hKey;
    return LONG(ERROR_SUCCESS);
}

LONG RegOpenKeyExA(HKEY, const char*, DWORD, REGSAM, HKEY*)
{
    QV_NOT_IMPLEMENTED_WARN("TODO: implement");
    return LONG(ERROR_OPEN_FAILED);
}

LONG RegCreateKeyExA(HKEY, const char*, DWORD, char*, DWORD, REGSAM, const void*, HKEY*, DWORD*)
{
    return LONG(ERROR_OPEN_FAILED);
}

LONG RegDeleteKeyA(HKEY, const char*)
{
    return LONG(ERROR_OPEN_FAILED);
}

LONG RegEnumKeyExA(HKEY, DWORD, char*, DWORD*, DWORD*, char*, DWORD*, QDateTime*)
{
    return LONG(ERROR_OPEN_FAILED);
}

LONG RegSetValueExA(HKEY, const char*, DWORD, DWORD, const BYTE*, DWORD)
{
    return LONG(ERROR_OPEN_FAILED);
}

LONG RegQueryValueExA(HKEY, const char*, DWORD*, DWORD*, BYTE*, DWORD*)
{
    return LONG(ERROR_SUCCESS);
}

} // namespace qv
