/*
 * Loads shared objects and looks up their symbols with the dl functions. The wide load converts
 * its path to UTF-8 and ends in the narrow one, so both share one path check and one per-thread
 * error text. That text is written only on failure, so it is meaningful only right after a null
 * result.
 */
#include "Mac/MacMFC/WinApi/Modules.h"

#include <QtCore/QString>

#include <dlfcn.h>

namespace qv {

namespace {

thread_local std::string t_strLoadError;

} // namespace

HMODULE LoadLibraryA(const char* lpLibFileName)
{
    if (lpLibFileName == nullptr || lpLibFileName[0] != '/') {
        t_strLoadError = "not an absolute path";
        return nullptr;
    }
    HMODULE hModule = dlopen(lpLibFileName, RTLD_NOW | RTLD_LOCAL);
    if (hModule == nullptr) {
        // Read at once, because dlerror forgets its message once it has returned it.
        const char* pszError = dlerror();
        t_strLoadError = pszError != nullptr ? pszError : "not loadable";
    }
    return hModule;
}

HMODULE LoadLibraryW(const wchar_t* lpLibFileName)
{
    if (lpLibFileName == nullptr)
        return LoadLibraryA(nullptr);
    return LoadLibraryA(QString::fromWCharArray(lpLibFileName).toUtf8().constData());
}

FARPROC GetProcAddress(HMODULE hModule, const char* lpProcName)
{
    if (hModule == nullptr || lpProcName == nullptr)
        return nullptr;
    return reinterpret_cast<FARPROC>(dlsym(hModule, lpProcName));
}

BOOL FreeLibrary(HMODULE hLibModule)
{
    return hLibModule != nullptr && dlclose(hLibModule) == 0 ? TRUE : FALSE;
}

std::string GetModuleLoadError()
{
    return t_strLoadError;
}

} // namespace qv
