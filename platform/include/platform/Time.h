// Local calendar time. Daylight saving is always decided by the system
// (tm_isdst = -1), so results follow the TZ the process runs under.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/CString.h"

// The calendar record our time functions fill: a date and time of day to the
// millisecond, with the day of the week.
struct SYSTEMTIME {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0;
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};

namespace platform {

// Seconds since 1970 of local midnight of the given date; -1 when the date is invalid.
int64_t LocalMidnight(int year, int month, int day);
// The calendar day after a date (worked out at noon, so that no clock change
// moves it).
void NextDay(int& year, int& month, int& day);
// Seconds since 1970 of local midnight days after the given date; -1 when the
// date is invalid.
int64_t LocalMidnightAfter(int year, int month, int day, int days);

// The days a log has run, for records that carry a time of day only: a time
// of day more than kFallBackMs earlier than the previous record's belongs to
// the next day (the log ran past midnight). Smaller steps back (records a
// little out of order, the hour repeated when summer time ends) stay on the
// same day. Give it every record in log order.
class CDayCount {
public:
    static constexpr uint32_t kDayMs = 86400000u;
    static constexpr uint32_t kFallBackMs = 3u * 3600u * 1000u;
    // Days after the first record's date of the record at msOfDay (taken
    // modulo a day).
    int Advance(uint32_t msOfDay) {
        msOfDay %= kDayMs;
        if (!m_first && msOfDay + kFallBackMs < m_lastMs) ++m_days;
        m_first = false;
        m_lastMs = msOfDay;
        return m_days;
    }
    int Days() const { return m_days; }
    void Reset() { *this = CDayCount(); }

private:
    bool m_first = true;
    uint32_t m_lastMs = 0;
    int m_days = 0;
};
// Seconds since 1970 of a local date and time; false when the fields name no real time.
bool LocalTimeToSeconds(int year, int month, int day, int hour, int minute, int second,
                        int64_t& out);
// Local calendar fields of seconds since 1970.
bool SecondsToLocal(int64_t seconds, SYSTEMTIME& st);
void GetLocalTime(SYSTEMTIME& st);

}  // namespace platform

// A local date and time with a validity status, as the date-time pickers and
// automation variants carry it. Whole seconds.
class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    COleDateTime(int year, int month, int day, int hour, int minute, int second);
    explicit COleDateTime(const SYSTEMTIME& st);
    static COleDateTime FromSeconds(int64_t seconds);
    static COleDateTime GetCurrentTime();

    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus s) { m_status = s; }

    int GetYear() const { return m_st.wYear; }
    int GetMonth() const { return m_st.wMonth; }
    int GetDay() const { return m_st.wDay; }
    int GetHour() const { return m_st.wHour; }
    int GetMinute() const { return m_st.wMinute; }
    int GetSecond() const { return m_st.wSecond; }
    int GetDayOfWeek() const { return m_st.wDayOfWeek + 1; }  // 1 = Sunday
    bool GetAsSystemTime(SYSTEMTIME& st) const;
    // Seconds since 1970; -1 unless valid.
    int64_t ToSeconds() const;
    // strftime-style format; empty unless valid.
    CString Format(const char* fmt = "%Y-%m-%d %H:%M:%S") const;

    friend bool operator==(const COleDateTime& a, const COleDateTime& b) {
        return a.m_status == b.m_status && a.ToSeconds() == b.ToSeconds();
    }
    friend bool operator<(const COleDateTime& a, const COleDateTime& b) {
        return a.ToSeconds() < b.ToSeconds();
    }

private:
    SYSTEMTIME m_st;
    DateTimeStatus m_status = valid;
};
