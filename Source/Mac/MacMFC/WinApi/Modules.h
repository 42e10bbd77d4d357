// The Win32 module functions that load instrument plug-ins: a library is a
// shared object opened with dlopen, its exports are found with dlsym.
//
// Only a path the caller names is loaded. A name without a folder would make
// the loader search its library paths, and a relative path would be read
// against whatever the working directory happens to be; neither is what the
// user chose, so both are refused.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <string>

namespace qv {

using HMODULE = void*;
using FARPROC = void (*)();

// The library at the absolute path, its symbols resolved at once and kept to
// itself; null for a relative path, a file that is no loadable library or a
// library whose dependencies are missing (GetModuleLoadError says why).
HMODULE LoadLibraryW(const wchar_t* lpLibFileName);
HMODULE LoadLibraryA(const char* lpLibFileName);
// The exported symbol, or null.
FARPROC GetProcAddress(HMODULE hModule, const char* lpProcName);
// TRUE when the library was released.
BOOL FreeLibrary(HMODULE hLibModule);
// Why the calling thread's last load failed, as the loader put it.
std::string GetModuleLoadError();

} // namespace qv
