/*
 * Converts between local calendar fields and seconds since the epoch through mktime and
 * localtime_r, and builds COleDateTime on top. Dates are validated by letting mktime normalise
 * them and checking that the day and month came through unchanged. COleDateTime keeps its fields
 * in a SYSTEMTIME with a status; ToSeconds recomputes seconds from those fields, and an invalid
 * object yields -1, false or an empty string.
 */
#include "platform/Time.h"

#include <sys/time.h>

namespace platform {

bool LocalTimeToSeconds(int year, int month, int day, int hour, int minute, int second,
                        int64_t& out) {
    // Day 31 passes this coarse check for every month; the exact day is checked after mktime.
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // -1 lets mktime decide whether daylight saving applies at that time.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // mktime normalises 31 February into March; such a date is invalid.
    if (tm.tm_mday != day || tm.tm_mon != month - 1) return false;
    out = static_cast<int64_t>(t);
    return true;
}

int64_t LocalMidnight(int year, int month, int day) {
    int64_t t;
    return LocalTimeToSeconds(year, month, day, 0, 0, 0, t) ? t : -1;
}

void NextDay(int& year, int& month, int& day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day + 1;
    // Noon is used so a daylight-saving shift cannot move the normalised time into another day;
    // day + 1 past a month's end rolls into the next month.
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    std::mktime(&tm);
    year = tm.tm_year + 1900;
    month = tm.tm_mon + 1;
    day = tm.tm_mday;
}

int64_t LocalMidnightAfter(int year, int month, int day, int days) {
    // The start date is validated first, so an invalid one yields -1 rather than being normalised.
    if (LocalMidnight(year, month, day) < 0) return -1;
    // Noon of the day sought, normalised by the calendar, names its date.
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    // days may be negative or run past the month; mktime carries the total into the right month
    // and year.
    tm.tm_mday = day + days;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    if (std::mktime(&tm) == static_cast<std::time_t>(-1)) return -1;
    return LocalMidnight(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

bool SecondsToLocal(int64_t seconds, SYSTEMTIME& st) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // wDayOfWeek comes from localtime_r too; milliseconds are set to 0 because seconds carry none.
    if (!localtime_r(&t, &tm)) return false;
    st.wYear = static_cast<uint16_t>(tm.tm_year + 1900);
    st.wMonth = static_cast<uint16_t>(tm.tm_mon + 1);
    st.wDayOfWeek = static_cast<uint16_t>(tm.tm_wday);
    st.wDay = static_cast<uint16_t>(tm.tm_mday);
    st.wHour = static_cast<uint16_t>(tm.tm_hour);
    st.wMinute = static_cast<uint16_t>(tm.tm_min);
    st.wSecond = static_cast<uint16_t>(tm.tm_sec);
    st.wMilliseconds = 0;
    return true;
}

void GetLocalTime(SYSTEMTIME& st) {
    struct timeval tv;
    ::gettimeofday(&tv, nullptr);
    SecondsToLocal(tv.tv_sec, st);
    // tv_usec is in microseconds, so dividing by 1000 fills the milliseconds that SecondsToLocal
    // left at 0.
    st.wMilliseconds = static_cast<uint16_t>(tv.tv_usec / 1000);
}

}  // namespace platform

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) {
    SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime::COleDateTime(const SYSTEMTIME& st) {
    SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

COleDateTime COleDateTime::FromSeconds(int64_t seconds) {
    COleDateTime d;
    // On failure status is marked invalid.
    if (!platform::SecondsToLocal(seconds, d.m_st)) d.m_status = invalid;
    return d;
}

COleDateTime COleDateTime::GetCurrentTime() {
    return FromSeconds(static_cast<int64_t>(std::time(nullptr)));
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
    int64_t t;
    // Returns 1 for invalid input, clearing the fields, and 0 on success.
    if (!platform::LocalTimeToSeconds(year, month, day, hour, minute, second, t)) {
        m_st = SYSTEMTIME{};
        m_status = invalid;
        return 1;
    }
    m_st = SYSTEMTIME{};
    // This pass only supplies wDayOfWeek; the other fields are then restored as given.
    platform::SecondsToLocal(t, m_st);
    // Keep the fields as given: a wall time skipped by a daylight-saving change
    // still names the date the caller meant.
    m_st.wYear = static_cast<uint16_t>(year);
    m_st.wMonth = static_cast<uint16_t>(month);
    m_st.wDay = static_cast<uint16_t>(day);
    m_st.wHour = static_cast<uint16_t>(hour);
    m_st.wMinute = static_cast<uint16_t>(minute);
    m_st.wSecond = static_cast<uint16_t>(second);
    m_status = valid;
    return 0;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const {
    if (m_status != valid) return false;
    st = m_st;
    return true;
}

int64_t COleDateTime::ToSeconds() const {
    int64_t t;
    // Rebuilt from the stored fields on each call; -1 for an invalid object or fields that fail
    // validation.
    if (m_status != valid ||
        !platform::LocalTimeToSeconds(m_st.wYear, m_st.wMonth, m_st.wDay, m_st.wHour, m_st.wMinute,
                                      m_st.wSecond, t))
        return -1;
    return t;
}

CString COleDateTime::Format(const char* fmt) const {
    if (m_status != valid) return CString();
    std::tm tm{};
    tm.tm_year = m_st.wYear - 1900;
    tm.tm_mon = m_st.wMonth - 1;
    tm.tm_mday = m_st.wDay;
    tm.tm_hour = m_st.wHour;
    tm.tm_min = m_st.wMinute;
    tm.tm_sec = m_st.wSecond;
    // The stored weekday is copied so weekday conversions in fmt have a value to print.
    tm.tm_wday = m_st.wDayOfWeek;
    tm.tm_isdst = -1;
    char buf[128];
    // strftime returns 0 when the result does not fit in 128 bytes, which gives an empty string.
    const size_t n = std::strftime(buf, sizeof buf, fmt, &tm);
    return CString(buf, static_cast<int>(n));
}
