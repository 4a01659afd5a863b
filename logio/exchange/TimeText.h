// The time texts of text measurement files: the date formats a user can
// choose and the parser that turns a time field into seconds.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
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

// LeadingInteger and LeadingDouble of a text whose storage may be read
// kPadding bytes past its end (the bytes there may be anything): up to seven
// digits in a row are read eight bytes at a time, anything else by the
// functions above. The results are the same.
namespace timetext {
constexpr size_t kPadding = 8;
static_assert(std::endian::native == std::endian::little, "a word's first byte is its lowest");

// How many of the eight bytes of w, first byte lowest, lead as digits.
inline int LeadingDigits(uint64_t w) {
    // A digit byte becomes 0x33; a carry out of a byte changes only the bytes
    // after it, which are past the first non-digit already.
    constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull;
    const uint64_t x = (w & kHigh) | (((w + 0x0606060606060606ull) & kHigh) >> 4);
    const uint64_t other = x ^ 0x3333333333333333ull;
    return other ? std::countr_zero(other) / 8 : 8;
}

// The value of the first n (1 to 8) bytes of w, all digits.
inline uint32_t DigitsValue(uint64_t w, int n) {
    uint64_t v = (w - 0x3030303030303030ull) << (8 * (8 - n));  // leading zeros
    v = v * 10 + (v >> 8);
    v = ((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
         ((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
        32;
    return static_cast<uint32_t>(v);
}

// The digits that lead at p (at most those before end, at most eight) and
// the word they were read from.
inline int DigitsAt(const char* p, const char* end, uint64_t& w) {
    std::memcpy(&w, p, 8);
    const int n = LeadingDigits(w);
    return end - p < n ? static_cast<int>(end - p) : n;
}
}  // namespace timetext

inline long long LeadingIntegerPadded(std::string_view text) {
    if (text.empty()) return 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    uint64_t w;
    const int n = timetext::DigitsAt(p, end, w);
    if (n == 0 || n == 8) return LeadingInteger(text);  // blanks, no number, long numbers
    const long long value = timetext::DigitsValue(w, n);
    return negative ? -value : value;
}

inline double LeadingDoublePadded(std::string_view text) {
    constexpr uint64_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
    if (text.empty()) return 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    uint64_t w;
    const int whole = timetext::DigitsAt(p, end, w);
    if (whole == 8) return LeadingDouble(text);
    uint64_t digits = whole ? timetext::DigitsValue(w, whole) : 0;
    p += whole;
    int fraction = 0;
    if (p < end && *p == '.') {
        fraction = timetext::DigitsAt(++p, end, w);
        if (fraction == 8) return LeadingDouble(text);
        if (fraction) digits = digits * kTens[fraction] + timetext::DigitsValue(w, fraction);
        p += fraction;
    }
    // No digits (blanks, a second sign, no number) or an exponent.
    if (whole + fraction == 0 || (p < end && (*p == 'e' || *p == 'E'))) return LeadingDouble(text);
    // At most fourteen digits and a power of ten, both exact: as LeadingDouble.
    const double value = static_cast<double>(digits) / kPowers[fraction];
    return negative ? -value : value;
}
