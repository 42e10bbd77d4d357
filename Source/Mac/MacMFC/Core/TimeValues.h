// Calendar time: CTime (seconds since 1970-01-01 00:00 UTC, 0 for no time),
// CTimeSpan (a difference of two times, in seconds), and the 64-bit time
// functions of the C runtime that the library and the exported API call.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <cstdint>
#include <ctime>

class QDateTime;

namespace qv {

// The current calendar time; also stored into *t when t is not null.
std::int64_t _time64(std::int64_t* t);
// The broken-down local time, UTC time or text of *t; null for a null t or a
// time the C runtime cannot convert. The record or text belongs to the
// calling thread and is overwritten by its next call.
std::tm* _localtime64(const std::int64_t* t);
std::tm* _gmtime64(const std::int64_t* t);
char* _ctime64(const std::int64_t* t);
// The calendar time of a local broken-down time (normalising the record), -1
// when it cannot be represented.
std::int64_t _mktime64(std::tm* time);

class CTimeSpan {
public:
    CTimeSpan() = default;
    explicit CTimeSpan(std::int64_t seconds) : m_timeSpan(seconds) {}

    std::int64_t GetTotalSeconds() const { return m_timeSpan; }

private:
    std::int64_t m_timeSpan = 0;
};

class CTime {
public:
    // What the QDateTime constructor throws (as a DWORD) when the date-time
    // cannot be turned into a calendar time.
    static constexpr DWORD kConversionError = 0x80000003;

    CTime() = default;
    explicit CTime(std::int64_t seconds) : m_time(seconds) {}
    // The local date-time of dt with the daylight-saving flag nDST (-1: let the
    // C runtime decide). A year before 1900 gives 0; a date-time the C runtime
    // cannot represent throws kConversionError.
    CTime(const QDateTime& dt, int nDST = -1);

    static CTime GetCurrentTime();

    std::int64_t GetTime() const { return m_time; }
    // Fields of the local time; 0 when it cannot be converted.
    int GetDay() const;
    int GetMonth() const;
    int GetYear() const;

    CTimeSpan operator-(CTime other) const { return CTimeSpan(m_time - other.m_time); }
    bool operator<(CTime other) const { return m_time < other.m_time; }
    bool operator<=(CTime other) const { return m_time <= other.m_time; }

private:
    std::int64_t m_time = 0;
};

} // namespace qv
