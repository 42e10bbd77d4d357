// File-time and clock functions of the Win32 interface. File times are
// QDateTime values. The C runtime's 64-bit calendar functions (_time64 and its
// family) come with the time values.
#pragma once

#include "Mac/MacMFC/Core/TimeValues.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

class QDateTime;

namespace qv {

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek; // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// *pLocal = *pFileTime in local time; FALSE when either is missing.
BOOL FileTimeToLocalFileTime(const QDateTime* pFileTime, QDateTime* pLocal);
// The date and time fields of *pFileTime; FALSE when either is missing.
BOOL FileTimeToSystemTime(const QDateTime* pFileTime, SYSTEMTIME* pSystemTime);
// The file's metadata-change, last-access and modification times in UTC into
// the outputs that are given. TRUE; a missing file gives invalid times.
BOOL GetFileTime(const char* lpszPath, QDateTime* pCreation, QDateTime* pLastAccess, QDateTime* pLastWrite);

// Milliseconds of the steady clock since the first call of this function.
DWORD GetTickCount();
// Milliseconds of the steady clock.
DWORD timeGetTime();
// Blocks the calling thread for dwMilliseconds of the steady clock.
void Sleep(DWORD dwMilliseconds);

} // namespace qv
