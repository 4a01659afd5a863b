#include "logio/exchange/TimeText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "logio/host/DTTime.h"
#include "logio/host/HostDefs.h"

namespace {

constexpr const char* kFormatNames[TIMEFMT_COUNT] = {
    "hh:nn:ss.ms",
    "yyyy-mm-dd hh:nn:ss:ms",
    "yyyy-mm-dd hh:nn:ss.ms",
    "hh:nn:ss dd-mm-yyyy",
    "hh:nn:ss mm-dd-yyyy",
    "hh:nn:ss.ms dd-mm-yyyy",
    "hh:nn:ss.ms mm-dd-yyyy",
    "epoch-s",
    "epoch-ms",
};

constexpr double kSecondsPerDay = 86400.0;
constexpr int kMinYear = 1970, kMaxYear = 9999;

// count characters from first, clamped to the field ("" outside it).
std::string_view Sub(std::string_view s, long first, long count = -1) {
    if (count < 0) count = static_cast<long>(s.size());
    if (first < 0) {
        count += first;
        first = 0;
    }
    if (count <= 0 || static_cast<size_t>(first) >= s.size()) return {};
    return s.substr(static_cast<size_t>(first), static_cast<size_t>(count));
}

long Find(std::string_view s, char c) {
    const size_t p = s.find(c);
    return p == std::string_view::npos ? -1 : static_cast<long>(p);
}
long ReverseFind(std::string_view s, char c) {
    const size_t p = s.rfind(c);
    return p == std::string_view::npos ? -1 : static_cast<long>(p);
}

inline bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// A plain decimal without exponent and of at most 15 digits, read at p as
// from_chars reads it: its digits and the power of ten they are divided by
// are both exact doubles, so the one division rounds correctly. False for
// anything else, which from_chars reads.
constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr int kShortDigits = 15;

bool ShortDecimal(const char* p, const char* end, double& value) {
    uint64_t digits = 0;
    int count = 0, fraction = 0;
    for (; p < end && IsDigit(*p); ++p, ++count)
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
    if (p < end && *p == '.') {
        for (++p; p < end && IsDigit(*p); ++p, ++count, ++fraction)
            digits = digits * 10 + static_cast<unsigned>(*p - '0');
    }
    if (count == 0 || count > kShortDigits || (p < end && (*p == 'e' || *p == 'E'))) return false;
    value = static_cast<double>(digits) / kPowers[fraction];
    return true;
}

int Int(std::string_view s) { return static_cast<int>(LeadingInteger(s)); }

bool DateOk(int year, int month, int day) {
    return year >= kMinYear && year <= kMaxYear && month >= 1 && month <= 12 && day >= 1 &&
           day <= 31;
}

double DateTime(int year, int month, int day, double secondsOfDay, TimeTextCache* cache) {
    if (!DateOk(year, month, day)) return kNoValueD;
    if (cache && secondsOfDay >= 0 && secondsOfDay < kSecondsPerDay) {
        // Clocks change on whole minutes: within one the time runs evenly.
        const int minute = static_cast<int>(secondsOfDay / 60);
        const long long key = ((year * 13LL + month) * 32 + day) * 1440 + minute;
        if (cache->key != key) {
            const CDTTime t(year, month, day, minute * 60.0);
            if (!t.IsValid()) return kNoValueD;
            cache->key = key;
            cache->base = t.GetDblSecond();
        }
        return cache->base + (secondsOfDay - minute * 60.0);
    }
    const CDTTime t(year, month, day, secondsOfDay);
    return t.IsValid() ? t.GetDblSecond() : kNoValueD;
}

}  // namespace

double LeadingDouble(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // A sign may not be followed by a second one.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return 0;
    double value = 0;
    if (!ShortDecimal(text.data() + i, text.data() + text.size(), value)) {
        const auto r = std::from_chars(text.data() + i, text.data() + text.size(), value,
                                       std::chars_format::general);
        if (r.ec == std::errc::result_out_of_range) {
            // Too large or too small for a double: what strtod gives.
            std::string copy(text.substr(i));
            value = std::strtod(copy.c_str(), nullptr);
        } else if (r.ec != std::errc()) {
            return 0;
        }
    }
    return negative ? -value : value;
}

long long timetext::LongLeadingInteger(const char* digits, const char* end, bool negative) {
    // The digits, clamped to 2^31 however many there are.
    constexpr unsigned long long kLimit = 1ULL << 31;
    unsigned long long value = 0;
    const auto r = std::from_chars(digits, end, value);
    if (r.ec == std::errc::result_out_of_range || value > kLimit) value = kLimit;
    const long long signedValue =
        negative ? -static_cast<long long>(value) : static_cast<long long>(value);
    return std::min<long long>(signedValue, std::numeric_limits<int>::max());
}

const char* TimeTextFormatName(int format) {
    return format >= 0 && format < TIMEFMT_COUNT ? kFormatNames[format] : "";
}

int TimeTextFormatByName(const CString& name) {
    for (int i = 0; i < TIMEFMT_COUNT; ++i)
        if (name.CompareNoCase(kFormatNames[i]) == 0) return i;
    return TIMEFMT_PLAIN_SECONDS;
}

double ParseTimeSeconds(std::string_view field, int format, TimeTextCache* cache) {
    double seconds;
    if (timetext::ParseFixedLayout(field, format, cache, seconds)) return seconds;
    return timetext::ParseTimeSecondsGeneral(field, format, cache);
}

namespace {

// n digits at p as a number; false when one of them is no digit.
inline bool Digits(const char* p, int n, int& value) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned d = static_cast<unsigned char>(p[i] - '0');
        if (d > 9) return false;
        v = v * 10 + static_cast<int>(d);
    }
    value = v;
    return true;
}

// "hh:nn" at p (hh:nn:ss follows, the seconds are read apart).
inline bool HoursMinutes(const char* p, int& hh, int& nn) {
    return p[2] == ':' && p[5] == ':' && Digits(p, 2, hh) && Digits(p + 3, 2, nn);
}

// Two digits of seconds at p and, when withFraction, an optional "." and at
// least one more digit; p is moved past them. The value is the one
// ShortDecimal gives for the same text: the digits as one integer divided by
// an exact power of ten, so the fraction is limited to what it reads exactly.
bool SecondsAt(const char*& p, const char* end, bool withFraction, double& seconds) {
    int ss;
    if (end - p < 2 || !Digits(p, 2, ss)) return false;
    p += 2;
    uint64_t digits = static_cast<uint64_t>(ss);
    int fraction = 0;
    if (withFraction && p < end && *p == '.') {
        for (++p; p < end && IsDigit(*p); ++p) {
            if (++fraction > kShortDigits - 2) return false;
            digits = digits * 10 + static_cast<unsigned>(*p - '0');
        }
        if (fraction == 0) return false;
    }
    seconds = static_cast<double>(digits) / kPowers[fraction];
    return true;
}

// "dd-mm-yyyy" (or "mm-dd-yyyy") at p, exactly to end.
bool DayMonthYear(const char* p, const char* end, bool dayFirst, int& year, int& month, int& day) {
    int a, b;
    if (end - p != 10 || p[2] != '-' || p[5] != '-' || !Digits(p, 2, a) || !Digits(p + 3, 2, b) ||
        !Digits(p + 6, 4, year))
        return false;
    day = dayFirst ? a : b;
    month = dayFirst ? b : a;
    return true;
}

}  // namespace

bool timetext::ParseFixedLayout(std::string_view f, int format, TimeTextCache* cache,
                                double& result) {
    const char* p = f.data();
    const char* const end = p + f.size();
    int year = 0, month = 0, day = 0, hh = 0, nn = 0;
    double seconds = 0;
    switch (format) {
        case TIMEFMT_TIME_OF_DAY:  // hh:nn:ss[.f]
            if (end - p < 8 || !HoursMinutes(p, hh, nn)) return false;
            p += 6;
            if (!SecondsAt(p, end, true, seconds) || p != end) return false;
            result = (hh * 60.0 + nn) * 60.0 + seconds;
            return true;
        case TIMEFMT_YMD_HMS_MS:     // yyyy-mm-dd hh:nn:ss:ms
        case TIMEFMT_YMD_HMS_DOT: {  // yyyy-mm-dd hh:nn:ss[.f]
            if (end - p < 19 || p[4] != '-' || p[7] != '-' || (p[10] != ' ' && p[10] != 'T') ||
                !Digits(p, 4, year) || !Digits(p + 5, 2, month) || !Digits(p + 8, 2, day) ||
                !HoursMinutes(p + 11, hh, nn))
                return false;
            p += 17;
            if (format == TIMEFMT_YMD_HMS_DOT) {
                if (!SecondsAt(p, end, true, seconds) || p != end) return false;
                break;
            }
            int ss;
            if (end - p < 4 || !Digits(p, 2, ss) || p[2] != ':') return false;
            // The milliseconds: whole digits only, as many as ShortDecimal reads.
            uint64_t ms = 0;
            int count = 0;
            for (p += 3; p < end && IsDigit(*p); ++p, ++count) {
                if (count == kShortDigits) return false;
                ms = ms * 10 + static_cast<unsigned>(*p - '0');
            }
            if (p != end || count == 0) return false;
            seconds = ss + static_cast<double>(ms) * 0.001;
            break;
        }
        case TIMEFMT_HMS_DMY:      // hh:nn:ss dd-mm-yyyy
        case TIMEFMT_HMS_MDY:      // hh:nn:ss mm-dd-yyyy
        case TIMEFMT_HMSMS_DMY:    // hh:nn:ss[.f] dd-mm-yyyy
        case TIMEFMT_HMSMS_MDY: {  // hh:nn:ss[.f] mm-dd-yyyy
            const bool withMs = format == TIMEFMT_HMSMS_DMY || format == TIMEFMT_HMSMS_MDY;
            if (end - p < 19 || !HoursMinutes(p, hh, nn)) return false;
            p += 6;
            if (!SecondsAt(p, end, withMs, seconds) || p == end || *p++ != ' ' ||
                !DayMonthYear(p, end, format == TIMEFMT_HMS_DMY || format == TIMEFMT_HMSMS_DMY,
                              year, month, day))
                return false;
            break;
        }
        default:
            return false;
    }
    result = DateTime(year, month, day, (hh * 60.0 + nn) * 60.0 + seconds, cache);
    return true;
}

double timetext::ParseTimeSecondsGeneral(std::string_view f, int format, TimeTextCache* cache) {
    if (format == TIMEFMT_PLAIN_SECONDS || format == TIMEFMT_EPOCH_S ||
        format == TIMEFMT_EPOCH_MS) {
        double v = LeadingDouble(f);
        if (!std::isfinite(v)) return kNoValueD;
        if (format == TIMEFMT_EPOCH_MS) v /= 1000.0;
        if (format == TIMEFMT_PLAIN_SECONDS && (v == 0 || v < kSecondsPerDay)) return kNoValueD;
        // An epoch time must hold digits; the no-value text stays no value.
        if (format != TIMEFMT_PLAIN_SECONDS &&
            (v <= 0 || f.find_first_of("0123456789") == std::string_view::npos))
            return kNoValueD;
        return v;
    }
    const long fc = Find(f, ':'), lc = ReverseFind(f, ':');
    if (fc < 0 || fc == lc) return kNoValueD;
    const int hh = Int(Sub(f, fc - 2, 2)), nn = Int(Sub(f, fc + 1, 2));
    const double hm = (hh * 60.0 + nn) * 60.0;
    if (format == TIMEFMT_TIME_OF_DAY) {
        // Seconds too large for a double ("1e999") are no time either.
        const double seconds = LeadingDouble(Sub(f, lc + 1));
        return std::isfinite(seconds) ? hm + seconds : kNoValueD;
    }

    const long fh = Find(f, '-'), lh = ReverseFind(f, '-');
    if (fh < 0 || fh == lh) return kNoValueD;
    int year = 0, month = 0, day = 0;
    double seconds = 0;
    switch (format) {
        case TIMEFMT_YMD_HMS_MS:
        case TIMEFMT_YMD_HMS_DOT:
            year = Int(Sub(f, fh - 4, 4));
            month = Int(Sub(f, fh + 1, 2));
            day = Int(Sub(f, lh + 1, 2));
            seconds = format == TIMEFMT_YMD_HMS_MS
                          ? Int(Sub(f, lc - 2, 2)) + LeadingDouble(Sub(f, lc + 1)) * 0.001
                          : LeadingDouble(Sub(f, lc + 1));
            break;
        case TIMEFMT_HMS_DMY:
        case TIMEFMT_HMS_MDY:
        case TIMEFMT_HMSMS_DMY:
        case TIMEFMT_HMSMS_MDY: {
            const bool dayFirst = format == TIMEFMT_HMS_DMY || format == TIMEFMT_HMSMS_DMY;
            const int a = Int(Sub(f, fh - 2, 2)), b = Int(Sub(f, fh + 1, 2));
            day = dayFirst ? a : b;
            month = dayFirst ? b : a;
            const bool withMs = format == TIMEFMT_HMSMS_DMY || format == TIMEFMT_HMSMS_MDY;
            year = withMs ? Int(Sub(f, lh + 1, 4)) : Int(Sub(f, lh + 1));
            seconds = withMs ? LeadingDouble(Sub(f, lc + 1)) : LeadingDouble(Sub(f, lc + 1, 2));
            break;
        }
        default:
            return kNoValueD;
    }
    if (!std::isfinite(seconds)) return kNoValueD;
    return DateTime(year, month, day, hm + seconds, cache);
}

CString ParseTimeText(const CString& field, const CString& format) {
    const double v = ParseTimeSeconds(field.str(), TimeTextFormatByName(format));
    if (v == kNoValueD) return kNoValueText;
    CString text;
    text.Format("%f", v);
    return text;
}
