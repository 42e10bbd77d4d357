/*
 * Checks CTime, which holds whole seconds since 1970 and answers calendar questions in local time,
 * together with the 64-bit runtime time functions in qv. The tests go from QDateTime or raw
 * seconds into CTime and compare the result with Qt's own arithmetic, so they do not depend on the
 * machine's time zone.
 */
#include "Mac/MacMFC/Core/TimeValues.h"

#include <gtest/gtest.h>

#include <QDateTime>

using qv::CTime;

TEST(TimeValues, LocalDateTimeBecomesItsCalendarTime)
{
    const QDateTime local(QDate(2021, 3, 14), QTime(15, 9, 26), Qt::LocalTime);
    const CTime time(local);
    EXPECT_EQ(time.GetTime(), local.toSecsSinceEpoch());
    EXPECT_EQ(time.GetYear(), 2021);
    EXPECT_EQ(time.GetMonth(), 3);
    EXPECT_EQ(time.GetDay(), 14);

    // A date-time given in UTC is first taken to local time: same instant.
    const QDateTime utc = local.toUTC();
    EXPECT_EQ(CTime(utc).GetTime(), local.toSecsSinceEpoch());
}

TEST(TimeValues, DatesBefore1900AndInvalidDatesAreNoTime)
{
    EXPECT_EQ(CTime(QDateTime(QDate(1899, 12, 31), QTime(23, 0), Qt::LocalTime)).GetTime(), 0);
    EXPECT_EQ(CTime(QDateTime()).GetTime(), 0);
    EXPECT_EQ(CTime().GetTime(), 0);
}

TEST(TimeValues, DifferencesAndOrder)
{
    // 4600 - 1000 = 3600 seconds, one hour; the reversed difference keeps its sign.
    const CTime earlier(1000), later(4600);
    EXPECT_EQ((later - earlier).GetTotalSeconds(), 3600);
    EXPECT_EQ((earlier - later).GetTotalSeconds(), -3600);
    EXPECT_TRUE(earlier < later);
    EXPECT_FALSE(later < earlier);
    EXPECT_TRUE(earlier <= CTime(1000));
}

TEST(TimeValues, CurrentTimeIsNow)
{
    const std::int64_t before = QDateTime::currentSecsSinceEpoch();
    const CTime now = CTime::GetCurrentTime();
    const std::int64_t after = QDateTime::currentSecsSinceEpoch();
    // time() reads a coarse clock that may lag a second behind Qt's.
    EXPECT_GE(now.GetTime(), before - 1);
    EXPECT_LE(now.GetTime(), after);
    EXPECT_EQ(now.GetYear(), QDate::currentDate().year());
}

TEST(TimeValues, RuntimeTimeFunctionsRejectNullAndStoreTheTime)
{
    EXPECT_EQ(qv::_localtime64(nullptr), nullptr);
    EXPECT_EQ(qv::_gmtime64(nullptr), nullptr);
    EXPECT_EQ(qv::_ctime64(nullptr), nullptr);
    EXPECT_EQ(qv::_mktime64(nullptr), -1);

    std::int64_t stored = -1;
    const std::int64_t now = qv::_time64(&stored);
    EXPECT_EQ(stored, now);

    // 365 days of 1970 plus 180 days of 1971, so the zero-based tm_yday is 180. Midsummer keeps
    // the year 1971 in every time zone, which the local-time text below relies on.
    const std::int64_t midsummer = 86400 * (365 + 180); // 1971-06-30 00:00 UTC
    const std::tm* utc = qv::_gmtime64(&midsummer);
    ASSERT_NE(utc, nullptr);
    EXPECT_EQ(utc->tm_year, 71);
    EXPECT_EQ(utc->tm_yday, 180);
    // The text has the fixed form "Www Mmm dd hh:mm:ss yyyy" and a newline, so the year starts at
    // offset 20.
    EXPECT_STREQ(qv::_ctime64(&midsummer) + 20, "1971\n");

    std::tm local = *qv::_localtime64(&midsummer);
    EXPECT_EQ(qv::_mktime64(&local), midsummer);
}

TEST(TimeValues, UnconvertibleTimesThrowTheConversionError)
{
    // The C runtime answers -1 for a failed conversion, so the last second
    // before 1970 cannot be told from a failure.
    const QDateTime lastSecondOf1969 = QDateTime::fromSecsSinceEpoch(-1);
    try {
        // The error is thrown as a plain qv::DWORD, so only a handler of exactly that type catches
        // it.
        CTime never(lastSecondOf1969);
        FAIL() << "no error for " << never.GetTime();
    } catch (qv::DWORD code) {
        EXPECT_EQ(code, 0x80000003u);
    }
}
