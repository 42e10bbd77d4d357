/*
 * Converts file dates from Qt to Win32 form, reads a file's times, and offers millisecond counters
 * and a sleep. Both counters come from one steady clock, so setting the system time does not
 * disturb them, but they count from different points and must not be compared with each other.
 */
#include "Mac/MacMFC/WinApi/TimeFunctions.h"

#include <QDateTime>
#include <QFileInfo>

#include <chrono>
#include <thread>

namespace qv {

namespace {

std::int64_t SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

BOOL FileTimeToLocalFileTime(const QDateTime* pFileTime, QDateTime* pLocal)
{
    if (pFileTime == nullptr || pLocal == nullptr)
        return FALSE;
    *pLocal = pFileTime->toLocalTime();
    return TRUE;
}

BOOL FileTimeToSystemTime(const QDateTime* pFileTime, SYSTEMTIME* pSystemTime)
{
    if (pFileTime == nullptr || pSystemTime == nullptr)
        return FALSE;
    // The fields are taken in the time zone the value already carries; for local time,
    // FileTimeToLocalFileTime has to run first.
    const QDate date = pFileTime->date();
    const QTime time = pFileTime->time();
    pSystemTime->wYear = WORD(date.year());
    pSystemTime->wMonth = WORD(date.month());
    // SYSTEMTIME counts Sunday as 0: 7 % 7 gives 0, while Monday to Saturday keep 1 to 6.
    pSystemTime->wDayOfWeek = WORD(date.dayOfWeek() % 7); // Qt counts Monday 1 to Sunday 7
    pSystemTime->wDay = WORD(date.day());
    pSystemTime->wHour = WORD(time.hour());
    pSystemTime->wMinute = WORD(time.minute());
    pSystemTime->wSecond = WORD(time.second());
    pSystemTime->wMilliseconds = WORD(time.msec());
    return TRUE;
}

BOOL GetFileTime(const char* lpszPath, QDateTime* pCreation, QDateTime* pLastAccess, QDateTime* pLastWrite)
{
    const QFileInfo info(QString::fromUtf8(lpszPath != nullptr ? lpszPath : ""));
    if (pCreation != nullptr)
        *pCreation = info.metadataChangeTime().toUTC();
    if (pLastAccess != nullptr)
        *pLastAccess = info.lastRead().toUTC();
    if (pLastWrite != nullptr)
        *pLastWrite = info.lastModified().toUTC();
    return TRUE;
}

DWORD GetTickCount()
{
    // Set by the first call, which therefore returns about 0.
    static const std::int64_t s_start = SteadyMilliseconds();
    return DWORD(SteadyMilliseconds() - s_start);
}

DWORD timeGetTime()
{
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days; unsigned
    // subtraction still gives the right interval, as 0x10 - 0xFFFFFFF0 = 0x20.
    return DWORD(SteadyMilliseconds());
}

void Sleep(DWORD dwMilliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

} // namespace qv
