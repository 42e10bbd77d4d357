/*
 * Gives the C runtime's time functions 64-bit signatures and per-thread results, and builds CTime
 * on them. The CTime field getters convert the stored seconds afresh and read the thread's record
 * at once, keeping no pointer into it. Local and UTC conversions share that record, so either
 * overwrites the other's result; the text has its own buffer.
 */
#include "Mac/MacMFC/Core/TimeValues.h"

#include <QtCore/QDateTime>

namespace qv {

namespace {

// The C runtime's conversions hand back static records on some platforms; each
// thread keeps its own here.
thread_local std::tm t_brokenDownTime;
// ctime_r needs room for at least 26 bytes: 24 characters, a newline and the terminator.
thread_local char t_timeText[32];

} // namespace

std::int64_t _time64(std::int64_t* t)
{
    const std::int64_t now = std::int64_t(std::time(nullptr));
    if (t)
        *t = now;
    return now;
}

std::tm* _localtime64(const std::int64_t* t)
{
    if (!t)
        return nullptr;
    const std::time_t value = std::time_t(*t);
    return localtime_r(&value, &t_brokenDownTime);
}

std::tm* _gmtime64(const std::int64_t* t)
{
    if (!t)
        return nullptr;
    const std::time_t value = std::time_t(*t);
    return gmtime_r(&value, &t_brokenDownTime);
}

char* _ctime64(const std::int64_t* t)
{
    if (!t)
        return nullptr;
    const std::time_t value = std::time_t(*t);
    return ctime_r(&value, t_timeText);
}

std::int64_t _mktime64(std::tm* time)
{
    return time ? std::int64_t(std::mktime(time)) : -1;
}

CTime::CTime(const QDateTime& dt, int nDST)
{
    // mktime reads its fields as local time, so a date-time in another zone is converted first.
    // The early return below leaves m_time at its initial 0.
    const QDateTime local = dt.toLocalTime();
    const QDate date = local.date();
    const QTime clock = local.time();
    // An invalid date-time has year 0 and so counts as no time as well.
    if (date.year() < 1900)
        return;

    std::tm fields{};
    fields.tm_sec = clock.second();
    fields.tm_min = clock.minute();
    fields.tm_hour = clock.hour();
    fields.tm_mday = date.day();
    // tm counts months from 0 and years from 1900: 5 March 2024 becomes tm_mon 2 and tm_year 124.
    fields.tm_mon = date.month() - 1;
    fields.tm_year = date.year() - 1900;
    fields.tm_isdst = nDST;
    const std::int64_t seconds = _mktime64(&fields);
    if (seconds == -1)
        throw kConversionError;
    m_time = seconds;
}

CTime CTime::GetCurrentTime()
{
    return CTime(_time64(nullptr));
}

int CTime::GetDay() const
{
    const std::tm* local = _localtime64(&m_time);
    return local ? local->tm_mday : 0;
}

int CTime::GetMonth() const
{
    const std::tm* local = _localtime64(&m_time);
    // Adding 1 gives 1 to 12, which leaves 0 free to mean a failed conversion.
    return local ? local->tm_mon + 1 : 0;
}

int CTime::GetYear() const
{
    const std::tm* local = _localtime64(&m_time);
    return local ? local->tm_year + 1900 : 0;
}

} // namespace qv
