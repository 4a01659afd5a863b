// The time texts of text measurement files: the date formats a user can
// choose and the parser that turns a time field into seconds.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/CString.h"

// The format names, in the order the wizard lists them (saved configurations
// keep the name, so the order of the first seven never changes).
enum TimeTextFormatEnum {
    TIMEFMT_PLAIN_SECONDS = -1,  // any other name: the field is seconds since 1970
    TIMEFMT_TIME_OF_DAY = 0,     // "hh:nn:ss.ms"
    TIMEFMT_YMD_HMS_MS,          // "yyyy-mm-dd hh:nn:ss:ms"
    TIMEFMT_YMD_HMS_DOT,         // "yyyy-mm-dd hh:nn:ss.ms"
    TIMEFMT_HMS_DMY,             // "hh:nn:ss dd-mm-yyyy"
    TIMEFMT_HMS_MDY,             // "hh:nn:ss mm-dd-yyyy"
    TIMEFMT_HMSMS_DMY,           // "hh:nn:ss.ms dd-mm-yyyy"
    TIMEFMT_HMSMS_MDY,           // "hh:nn:ss.ms mm-dd-yyyy"
    TIMEFMT_EPOCH_S,             // "epoch-s": Unix seconds (UTC)
    TIMEFMT_EPOCH_MS,            // "epoch-ms": Unix milliseconds (UTC)
    TIMEFMT_COUNT
};

// The name of a format ("" for TIMEFMT_PLAIN_SECONDS).
const char* TimeTextFormatName(int format);
// The format of a name, compared ignoring case; TIMEFMT_PLAIN_SECONDS for
// any other text.
int TimeTextFormatByName(const CString& name);

// Seconds of a time field in the given format: seconds since 1970 for a date
// (local calendar, daylight saving as the system decides), seconds of the
// day for a time of day. -255 when the field does not parse or its date is
// out of range (year 1970 to 9999, month 1 to 12, day 1 to 31, a real day).
// A cache of the local time of the last minute converted: a file's rows
// share their minutes, and the calendar conversion is the costly part. Keep
// one per run (the time zone must not change while it is used).
struct TimeTextCache {
    long long key = -1;  // ((year * 13 + month) * 32 + day) * 1440 + minute of the day
    double base = 0;
};
double ParseTimeSeconds(std::string_view field, int format, TimeTextCache* cache = nullptr);
// The same as text: the seconds printed with "%f", or "-255".
CString ParseTimeText(const CString& field, const CString& format);

// Numbers as the C library's conversions read them: leading white space, a
// sign, the leading digits; the rest is ignored and no digits give 0.
double LeadingDouble(std::string_view text);
namespace timetext {
// ParseTimeSeconds in two steps. The first reads a field with the fixed
// layout of its format (digits in their places, e.g. "2021-03-05 08:00:00.1")
// straight from their positions and returns false for any other text (and
// for the formats of plain numbers); the second reads any text by the
// general rules. Both give the same seconds for a text both read.
bool ParseFixedLayout(std::string_view field, int format, TimeTextCache* cache, double& seconds);
double ParseTimeSecondsGeneral(std::string_view field, int format, TimeTextCache* cache);
// LeadingInteger of more than nine digits, from the first digit.
long long LongLeadingInteger(const char* digits, const char* end, bool negative);
}  // namespace timetext

// Clamped to the 32-bit range. Inline: a text import reads most fields by it.
inline long long LeadingInteger(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // Nine digits cannot reach the clamp: the usual fields end in this loop.
    const char* const stop = end - p > 9 ? p + 9 : end;
    uint32_t value = 0;
    const char* q = p;
    for (; q < stop && static_cast<unsigned char>(*q - '0') < 10; ++q)
        value = value * 10 + static_cast<uint32_t>(*q - '0');
    if (q == stop && q < end && static_cast<unsigned char>(*q - '0') < 10)
        return timetext::LongLeadingInteger(p, end, negative);
    return negative ? -static_cast<long long>(value) : static_cast<long long>(value);
}
