// Small library files (text-style libraries, instrument templates, drum
// styles) are read and written whole. Writing goes through a mirror file, so
// that a failed write never leaves a partial file under the user's name.
#pragma once

#include <cstddef>
#include <string>

namespace qv {

class CFileException;

// The whole content of a regular file or a program resource (a name
// beginning with ':'). False when it cannot be opened or read, or is larger
// than nLimit bytes; *pContent is then empty.
bool ReadWholeFile(const char* pszFileName, std::string* pContent, size_t nLimit = size_t(64) << 20);
// Replaces the file by the bytes, through a mirror beside it. False, with the
// old file (if any) untouched, when the file cannot be written; *pError then
// says why (a full disk, access denied, a locked file), when given.
bool WriteWholeFile(const char* pszFileName, const void* pData, size_t nSize, CFileException* pError = nullptr);

} // namespace qv
