// File, directory and temporary-name functions of the Win32 interface.
// Paths are UTF-8.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <QDateTime>

#include <cstdint>
#include <cstdio>

namespace qv {

// Room for a path with its terminating zero.
inline constexpr int MAX_PATH = 260;

using HANDLE = void*;
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(-1);
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    QDateTime ftCreationTime;   // the metadata-change time, UTC
    QDateTime ftLastAccessTime; // UTC
    QDateTime ftLastWriteTime;  // UTC
    std::uint64_t nFileSize;
    std::uint64_t nReserved;    // always 0
    char cFileName[MAX_PATH];
    char cAlternateFileName[14]; // always empty
};

// Creates one directory level: TRUE when it was made, FALSE when it existed
// or could not be made (GetLastError says why).
BOOL CreateDirectoryA(const char* lpPathName, const void* lpSecurityAttributes = nullptr);
// Removes the file: TRUE when removed, FALSE when there was none. Any other
// failure raises std::filesystem::filesystem_error (operation "remove").
BOOL DeleteFileA(const char* lpFileName);
// INVALID_FILE_ATTRIBUTES when the file is missing or the user cannot read
// it; FILE_ATTRIBUTE_READONLY when the user cannot write it; else 0.
DWORD GetFileAttributesA(const char* lpFileName);
// The size of an open stream: low 32 bits returned, high 32 bits into
// *lpFileSizeHigh when given; INVALID_FILE_SIZE for a null stream or when
// the stream cannot seek.
DWORD GetFileSize(std::FILE* pFile, DWORD* lpFileSizeHigh);

// Finds the entries of a directory whose names match the last part of
// lpFileName ("*" any run of characters, "?" any one character, case
// sensitive; "." and ".." never match). INVALID_HANDLE_VALUE for a null
// pattern, one without "/", or when nothing matches; otherwise the search,
// with the first match in *lpFindFileData.
HANDLE FindFirstFileA(const char* lpFileName, WIN32_FIND_DATAA* lpFindFileData);
// The next match; FALSE when there is none left. Entries removed since the
// search began are passed over.
BOOL FindNextFileA(HANDLE hFindFile, WIN32_FIND_DATAA* lpFindFileData);
// Ends the search; FALSE for a null or invalid handle.
BOOL FindClose(HANDLE hFindFile);

// The program's folder in the temporary location (created when missing),
// without a trailing separator, into lpBuffer (nBufferLength bytes with the
// terminating zero). Its length; 0 when there is no such folder or it does
// not fit.
DWORD GetTempPathA(DWORD nBufferLength, char* lpBuffer);
// Writes "<dir>/<prefix><n>_<random>" into lpTempFileName (MAX_PATH bytes),
// n counting the names made by this process from 1. With uUnique 0 the first
// name is taken; otherwise names are drawn until no file has one. 1; 0 when
// the name would not fit.
UINT GetTempFileNameA(const char* lpPathName, const char* lpPrefixString, UINT uUnique, char* lpTempFileName);
// This platform reports no module file name: an empty text and 0.
DWORD GetModuleFileNameA(const void* hModule, char* lpFilename, DWORD nSize);
// An item list is a path here: copies it into pszPath (MAX_PATH bytes). FALSE
// when either is missing or the path does not fit.
BOOL SHGetPathFromIDListA(const char* pidl, char* pszPath);

} // namespace qv
