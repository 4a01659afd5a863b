/*
 * Tests the text importer from its smallest pieces up to whole files: splitting a line at a
 * separator, reading times, integers and doubles from text, turning one line into a data row with
 * its refused fields, and importing files into a registered log with one stream. Random cases come
 * from fixed-seed generators and are checked against a reference rule or the library readers, so
 * every run sees the same texts. The file tests share a fixture that applies every importer
 * setting before each Import and removes each imported path from the stream manager afterwards.
 * Refusals, spans and bounds are read back from the importer and the stream once the call returns.
 */
#include "logio/exchange/TextImporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "logio/exchange/TimeText.h"
#include "logio/host/HostDefs.h"
#include "logio/host/IENumbers.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"
#include "logio/res/LogioResources.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "testsupport/Environment.h"
#include "testsupport/Files.h"
#include "testsupport/TempFiles.h"

namespace {

using Fields = std::vector<std::string>;

// Returns owned strings because the views SplitLine fills point into line. The separator goes
// through EffectiveSeparator first, as the user's setting would, so the table's blank-separator
// case splits only at two blanks.
Fields Split(const char* line, const char* separator) {
    std::vector<std::string_view> parts;
    const CString sep = CTextImporter::EffectiveSeparator(separator);
    CTextImporter::SplitLine(line, sep.str(), parts, true);
    return Fields(parts.begin(), parts.end());
}

// Looks an IE up by name in the global project; HasIE checks and the value lookup below both take
// its id.
int IE(const char* name) { return g_sysProject.GetIEID(name); }

// A missing IE fails the check, naming the IE, and returns the zero-initialized value, so the
// caller's own comparison then fails too instead of passing by chance.
uniFieldValue Value(const CMemDataRow& row, const char* name) {
    uniFieldValue v{};
    EXPECT_TRUE(row.GetIEValueByID(IE(name), v)) << name;
    return v;
}

}  // namespace

// Each case gives a line, the separator as the user sets it, and the trimmed fields the split must
// yield.
TEST(TextSplit, SeparatorRules) {
    const struct {
        const char* line;
        const char* separator;
        Fields fields;
    } cases[] = {
        {"1,2,3", ",", {"1", "2", "3"}},
        {"1- 2-3", "-", {"1", "2-3"}},            // a hyphen must be followed by a blank
        {"12:30: 7", ":", {"12:30", "7"}},        // so must a colon
        {"5,6,", ",", {"5", "6,"}},               // a trailing separator stays in the last field
        {"a,b,,,", ",", {"a", "b", "", ""}},      // ... but alone it is an empty field
        {"", ",", {""}},                          // an empty line: one empty field
        {"x,y", "", {"x,y"}},                     // no separator splits nothing
        {"lte, 44, 8", ",", {"lte", "44", "8"}},  // comma plus blank: fields are trimmed
        {"a\t b \tc", "\t", {"a", "b", "c"}},
        {"a||b|c", "|", {"a", "", "b", "c"}},
        {"1 2  3", " ", {"1 2", "3"}},  // a blank separator is two blanks
    };
    for (const auto& c : cases)
        EXPECT_EQ(Split(c.line, c.separator), c.fields)
            << '"' << c.line << "\" at \"" << c.separator << '"';
}

// Lines of every length up to several blocks of the scan, separators
// anywhere (at block edges, doubled, last), against the rule spelt out.
TEST(TextSplit, LongLinesFollowTheRule) {
    // Reference rule for one-character separators: split at every c except one in the last
    // position, turn a last field that is exactly c into an empty field, then trim whitespace from
    // every field. Worked: in "a,b,,," the splits fall at 1, 3 and 4, and the final comma is left
    // as the field ",", which becomes empty, giving a, b, empty, empty.
    auto byRule = [](const std::string& line, char c) {
        Fields fields;
        std::string field;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == c && i + 1 < line.size()) {  // a last c is no split point
                fields.push_back(field);
                field.clear();
            } else {
                field += line[i];
            }
        }
        // Only a field that is the lone separator is emptied; "6," keeps its comma, as the table's
        // "5,6," case expects.
        fields.push_back(field == std::string(1, c) ? "" : field);
        for (std::string& f : fields) {
            const size_t first = f.find_first_not_of(" \t\n\v\f\r");
            // An all-blank field has no first non-blank, so find_first_not_of gives npos and the
            // field becomes empty.
            f = first == std::string::npos
                    ? ""
                    : f.substr(first, f.find_last_not_of(" \t\n\v\f\r") - first + 1);
        }
        return fields;
    };
    unsigned r = 5;
    // A fixed-seed linear congruential step with unsigned wraparound; the lowest eight bits are
    // dropped before the modulo, and every run gives the same lines.
    auto next = [&r](unsigned n) {
        r = r * 1103515245u + 12345u;
        return (r >> 8) % n;
    };
    for (const char* separator : {",", "\t", "|"}) {
        for (int i = 0; i < 3000; ++i) {
            std::string line;
            // Lengths run from 0 to 69, so empty lines and lines spanning several scan blocks both
            // occur. Each character is the separator three times in ten, a blank once in ten, and
            // otherwise one of the letters e to j.
            const unsigned length = next(70);
            for (unsigned k = 0; k < length; ++k) {
                const unsigned pick = next(10);
                line += pick < 3 ? separator[0] : pick == 3 ? ' ' : static_cast<char>('a' + pick);
            }
            EXPECT_EQ(Split(line.c_str(), separator), byRule(line, separator[0]))
                << '"' << line << "\" at \"" << separator << '"';
        }
    }
}

TEST(TextTime, FormatsAndChecks) {
    // Date texts are read as local time, so the zone is pinned to UTC for the epoch values in the
    // table to hold.
    testsupport::ScopedTimeZone tz("UTC0");
    const double kDay = 1614932215.0;  // 2021-03-05 08:16:55 UTC
    const struct {
        const char* field;
        const char* format;
        double seconds;
    } cases[] = {
        {"12:30:15.250", "hh:nn:ss.ms", 45015.25},
        {"08:43:06", "HH:NN:SS.MS", 31386},
        {"12:30:1e999", "hh:nn:ss.ms", kNoValueD},  // seconds past a double's range
        {"2021-03-05 08:16:55:250", "yyyy-mm-dd hh:nn:ss:ms", kDay + 0.25},
        {"2021-03-05 08:16:55.5", "yyyy-mm-dd hh:nn:ss.ms", kDay + 0.5},
        {"08:16:55 05-03-2021", "hh:nn:ss dd-mm-yyyy", kDay},
        {"08:16:55 03-05-2021", "hh:nn:ss mm-dd-yyyy", kDay},
        {"08:16:55.75 05-03-2021", "hh:nn:ss.ms dd-mm-yyyy", kDay + 0.75},
        {"08:16:55.75 03-05-2021", "hh:nn:ss.ms mm-dd-yyyy", kDay + 0.75},
        {"1969-12-31 23:59:59:0", "yyyy-mm-dd hh:nn:ss:ms", kNoValueD},     // before 1970
        {"2100-01-01 00:00:00.0", "yyyy-mm-dd hh:nn:ss.ms", 4102444800.0},  // past 2038
        {"2021-13-05 08:16:55.0", "yyyy-mm-dd hh:nn:ss.ms", kNoValueD},     // month 13
        {"2021-02-30 08:16:55.0", "yyyy-mm-dd hh:nn:ss.ms", kNoValueD},     // no such day
        {"2021-03-05 08:16", "yyyy-mm-dd hh:nn:ss.ms", kNoValueD},          // one colon only
        {"2021/03/05 08:16:55.0", "yyyy-mm-dd hh:nn:ss.ms", kNoValueD},     // no hyphens
        {"081655", "hh:nn:ss.ms", kNoValueD},
        {"3600", "seconds", kNoValueD},  // plain seconds below one day are refused
        {"0", "", kNoValueD},
        {"1200000000.5", "anything", 1200000000.5},
        {"nan", "", kNoValueD},
        {"1610210978000", "epoch-ms", 1610210978.0},
        {"1617557116360", "EPOCH-MS", 1617557116.36},
        {"1290000321", "epoch-s", 1290000321.0},
        {"-255", "epoch-s", kNoValueD},
        {"", "epoch-ms", kNoValueD},
    };
    // Worked: "12:30:15.250" is 12·3600 + 30·60 + 15.25 = 45015.25 and "08:43:06" is 28800 + 2580
    // + 6 = 31386; epoch-ms divides by 1000, so 1617557116360 gives 1617557116.36. The upper-case
    // names show the lookup ignores case. The 1e-6 tolerance also applies to kNoValueD, so a
    // refusal must return that marker itself.
    for (const auto& c : cases) {
        const double got = ParseTimeSeconds(c.field, TimeTextFormatByName(c.format));
        EXPECT_NEAR(got, c.seconds, 1e-6) << c.field << " as " << c.format;
    }
    // ParseTimeText renders the seconds with six decimals and a refusal as "-255"; the table shows
    // that same text refused when read as epoch-s.
    EXPECT_EQ(ParseTimeText("12:30:15.250", "hh:nn:ss.ms"), "45015.250000");
    EXPECT_EQ(ParseTimeText("3600", "x"), "-255");
    // The seven keep their places; the epoch formats follow them.
    EXPECT_STREQ(TimeTextFormatName(1), "yyyy-mm-dd hh:nn:ss:ms");
    EXPECT_STREQ(TimeTextFormatName(6), "hh:nn:ss.ms mm-dd-yyyy");
    EXPECT_STREQ(TimeTextFormatName(7), "epoch-s");
    EXPECT_STREQ(TimeTextFormatName(8), "epoch-ms");
}

TEST(TextTime, CachedMinutesAgreeAcrossClockChanges) {
    // A POSIX rule with a spring and an autumn change. The fields sit just before, after and
    // inside the skipped and the repeated hour, and at each one the cached reading must equal the
    // uncached one.
    testsupport::ScopedTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
    // One cache serves all eight fields, so later fields can be answered from entries that earlier
    // ones left behind.
    TimeTextCache cache;
    for (const char* field :
         {"2021-03-28 01:59:59.5", "2021-03-28 01:59:00.0", "2021-03-28 03:00:00.0",
          "2021-03-28 03:00:30.0", "2021-10-31 02:30:00.0", "2021-10-31 03:30:00.0",
          "2021-10-31 03:30:10.0", "2021-10-31 02:30:10.0"})
        EXPECT_DOUBLE_EQ(ParseTimeSeconds(field, TIMEFMT_YMD_HMS_DOT, &cache),
                         ParseTimeSeconds(field, TIMEFMT_YMD_HMS_DOT))
            << field;

    // Minutes eight thousand years apart whose keys agree in 32 bits.
    testsupport::ScopedTimeZone utc("UTC0");
    // A fresh cache, so the second field meets the first one's entry under an agreeing key and
    // must still get its own seconds.
    TimeTextCache far;
    for (const char* field : {"1970-01-01 00:00:30.0", "9139-10-25 04:16:30.0"})
        EXPECT_DOUBLE_EQ(ParseTimeSeconds(field, TIMEFMT_YMD_HMS_DOT, &far),
                         ParseTimeSeconds(field, TIMEFMT_YMD_HMS_DOT))
            << field;
}

// Texts in the fixed layout of their format are read from their positions;
// every text must give the seconds the general rules give, whichever road it
// takes, and the usual layouts must take the short one.
TEST(TextTime, FixedLayoutsAgreeWithTheGeneralRules) {
    // The same zone as above, so the fixed cases include a local time skipped by the clock change.
    testsupport::ScopedTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
    const struct {
        const char* field;
        int format;
        // fixed says whether ParseFixedLayout must accept the text's shape. The cases show that a
        // dot fraction of up to 13 digits and colon milliseconds of up to 15 digits are accepted,
        // and one digit more is not.
        bool fixed;
    } cases[] = {
        {"2021-03-05 08:16:55.5", TIMEFMT_YMD_HMS_DOT, true},
        {"2021-03-05 08:16:55", TIMEFMT_YMD_HMS_DOT, true},
        {"2021-03-05T08:16:55.125", TIMEFMT_YMD_HMS_DOT, true},
        {"2024-02-29 23:59:59.9", TIMEFMT_YMD_HMS_DOT, true},  // a leap day
        {"2023-02-29 12:00:00.0", TIMEFMT_YMD_HMS_DOT, true},  // no leap year
        {"2100-02-29 12:00:00.0", TIMEFMT_YMD_HMS_DOT, true},  // nor a century
        {"2000-02-29 12:00:00.0", TIMEFMT_YMD_HMS_DOT, true},  // but every 400 years
        {"2021-04-31 12:00:00", TIMEFMT_YMD_HMS_DOT, true},
        {"2021-00-05 12:00:00", TIMEFMT_YMD_HMS_DOT, true},
        {"2021-03-00 12:00:00", TIMEFMT_YMD_HMS_DOT, true},
        {"2021-03-32 12:00:00", TIMEFMT_YMD_HMS_DOT, true},
        {"1969-12-31 23:59:59.9", TIMEFMT_YMD_HMS_DOT, true},
        {"1970-01-01 00:00:00.0", TIMEFMT_YMD_HMS_DOT, true},
        {"2038-01-19 03:14:08.0", TIMEFMT_YMD_HMS_DOT, true},
        {"9999-12-31 23:59:59.999", TIMEFMT_YMD_HMS_DOT, true},
        {"2021-03-05 24:00:00.0", TIMEFMT_YMD_HMS_DOT, true},  // past the day's end
        {"2021-03-05 23:59:60.5", TIMEFMT_YMD_HMS_DOT, true},
        {"2021-03-28 02:30:00.0", TIMEFMT_YMD_HMS_DOT, true},  // skipped by the clock change
        {"2021-03-05 08:16:55.1234567890123", TIMEFMT_YMD_HMS_DOT, true},
        {"2021-03-05 08:16:55.12345678901234", TIMEFMT_YMD_HMS_DOT, false},  // too many digits
        {"10000-01-01 00:00:00", TIMEFMT_YMD_HMS_DOT, false},
        {"2021-3-05 08:16:55", TIMEFMT_YMD_HMS_DOT, false},  // one-digit fields
        {"2021-03-05 8:16:55", TIMEFMT_YMD_HMS_DOT, false},
        {"2021-03-05 08:16:5", TIMEFMT_YMD_HMS_DOT, false},
        {"2021-03-05 08:16:55.", TIMEFMT_YMD_HMS_DOT, false},
        {"2021-03-05 08:16:55.5x", TIMEFMT_YMD_HMS_DOT, false},  // trailing junk
        {"2021-03-05 08:16:55 ", TIMEFMT_YMD_HMS_DOT, false},
        {"2021-03-05 08:16:55:250", TIMEFMT_YMD_HMS_DOT, false},
        {"2021-03-05 08:16:+5", TIMEFMT_YMD_HMS_DOT, false},
        {"2021/03/05 08:16:55", TIMEFMT_YMD_HMS_DOT, false},
        {"2021-03-05 08:16:55:250", TIMEFMT_YMD_HMS_MS, true},
        {"2021-03-05 08:16:55:123456789012345", TIMEFMT_YMD_HMS_MS, true},
        {"2021-03-05 08:16:55:1234567890123456", TIMEFMT_YMD_HMS_MS, false},
        {"2021-03-05 08:16:55", TIMEFMT_YMD_HMS_MS, false},
        {"2021-03-05 08:16:55:", TIMEFMT_YMD_HMS_MS, false},
        {"2021-03-05 08:16:55.250", TIMEFMT_YMD_HMS_MS, false},
        {"12:30:15.250", TIMEFMT_TIME_OF_DAY, true},
        {"08:43:06", TIMEFMT_TIME_OF_DAY, true},
        {"99:99:99", TIMEFMT_TIME_OF_DAY, true},
        {"8:43:06", TIMEFMT_TIME_OF_DAY, false},
        {"2021-03-05 08:43:06", TIMEFMT_TIME_OF_DAY, false},
        {"08:16:55 05-03-2021", TIMEFMT_HMS_DMY, true},
        {"08:16:55 29-02-2024", TIMEFMT_HMS_DMY, true},
        {"08:16:55 29-02-2023", TIMEFMT_HMS_DMY, true},
        {"08:16:55 02-29-2024", TIMEFMT_HMS_MDY, true},
        {"08:16:55.5 05-03-2021", TIMEFMT_HMS_DMY, false},
        {"08:16:55 5-03-2021", TIMEFMT_HMS_DMY, false},
        {"08:16:55 05-03-20211", TIMEFMT_HMS_DMY, false},
        {"08:16:55.75 05-03-2021", TIMEFMT_HMSMS_DMY, true},
        {"08:16:55 05-03-2021", TIMEFMT_HMSMS_DMY, true},
        {"08:16:55.75 03-05-2021", TIMEFMT_HMSMS_MDY, true},
        {"08:16:55.75  03-05-2021", TIMEFMT_HMSMS_MDY, false},
        {"1290000321", TIMEFMT_EPOCH_S, false},  // numbers keep their own rules
        {"1610210978000", TIMEFMT_EPOCH_MS, false},
        {"1200000000.5", TIMEFMT_PLAIN_SECONDS, false},
    };
    // Shape alone decides the road. Month 00, day 32, 24:00 or 99:99:99 are still taken by the
    // fixed reader, which must then give exactly the value the general rules give. The comparison
    // is exact, not near, and each case starts with an empty cache.
    for (const auto& c : cases) {
        double fixed = 0;
        TimeTextCache cache;
        EXPECT_EQ(timetext::ParseFixedLayout(c.field, c.format, &cache, fixed), c.fixed)
            << c.field << " as " << TimeTextFormatName(c.format);
        const double general = timetext::ParseTimeSecondsGeneral(c.field, c.format, nullptr);
        if (c.fixed) {
            EXPECT_EQ(fixed, general) << c.field;
        }
        // The public entry must match the general rules for every case, including those the fixed
        // reader declines.
        EXPECT_EQ(ParseTimeSeconds(c.field, c.format), general) << c.field;
    }

    // Generated texts of every layout, most of them in range, some damaged
    // by one changed, added or dropped character.
    const char* const layouts[] = {
        "hh:nn:ssF",
        "YYYY-MM-DD hh:nn:ss:m",
        "YYYY-MM-DD hh:nn:ssF",
        "hh:nn:ss DD-MM-YYYY",
        "hh:nn:ss MM-DD-YYYY",
        "hh:nn:ssF DD-MM-YYYY",
        "hh:nn:ssF MM-DD-YYYY",
    };
    // A second fixed-seed generator, seeded apart from the others so this test has its own
    // sequence.
    unsigned r = 77;
    auto next = [&r](unsigned n) {
        r = r * 1103515245u + 12345u;
        return (r >> 8) % n;
    };
    // Two digits of v, with the tens taken modulo 10; the limits below keep every value under 100.
    auto two = [](unsigned v) { return std::string{char('0' + v / 10 % 10), char('0' + v % 10)}; };
    int fast = 0, total = 0;
    // The layouts are listed in format-number order, so each text is read with the format it was
    // built for. Each road keeps its own cache through all 3000 texts of a format, so stale
    // entries are exercised.
    for (int format = 0; format < static_cast<int>(std::size(layouts)); ++format) {
        TimeTextCache fixedCache, generalCache;
        for (int i = 0; i < 3000; ++i) {
            std::string text;
            for (const char* l = layouts[format]; *l; ++l) {
                // A run of letters is a number a little beyond its range: a
                // year of four or five digits, other fields of two.
                const char* const letters = "YMDhns";
                // Worked: a year is 1960 plus 0 to 8049, so year values from 1960 to 10009, rarely
                // of five digits; months are 0 to 13, days 0 to 32, hours 0 to 25, and minutes and
                // seconds 0 to 61.
                const unsigned limits[] = {8050, 14, 33, 26, 62, 62};
                // strchr also matches the terminator, so *at is tested. Lower-case m is not in the
                // set and stands for milliseconds below, while upper-case M is the month.
                if (const char* at = std::strchr(letters, *l); at && *at) {
                    const unsigned v = next(limits[at - letters]);
                    text += *l == 'Y' ? std::to_string(1960 + v) : two(v);
                    // Skips the rest of the letter run: three more letters for YYYY, one more for
                    // a pair.
                    l += *l == 'Y' ? 3 : 1;
                } else if (*l == 'F' || *l == 'm') {  // fraction, milliseconds
                    // Up to 15 digits, which reaches past both digit limits. An F with no digits
                    // adds no dot, but an m with none leaves the colon bare, a shape the fixed
                    // reader refuses.
                    const unsigned digits = next(16);
                    if (*l == 'F' && digits) text += '.';
                    for (unsigned d = 0; d < digits; ++d) text += char('0' + next(10));
                } else {
                    text += *l;
                }
            }
            // One text in four is damaged at one position: a character is replaced, a junk
            // character is inserted before it, or it is erased.
            if (next(4) == 0) {
                // Every layout yields characters, so the size is never zero and the modulo is
                // safe.
                const size_t at = next(static_cast<unsigned>(text.size()));
                const char junk = "09-:. T/x+"[next(10)];
                switch (next(3)) {
                    case 0:
                        text[at] = junk;
                        break;
                    case 1:
                        text.insert(text.begin() + static_cast<long>(at), junk);
                        break;
                    default:
                        text.erase(at, 1);
                }
            }
            double fixed = 0;
            const bool isFixed = timetext::ParseFixedLayout(text, format, &fixedCache, fixed);
            const double general = timetext::ParseTimeSecondsGeneral(text, format, &generalCache);
            if (isFixed) {
                EXPECT_EQ(fixed, general) << text << " as " << layouts[format];
            }
            // isFixed counts as 0 or 1.
            fast += isFixed;
            ++total;
        }
    }
    // Most texts are undamaged, and they take the short road.
    EXPECT_GT(fast, total / 2);
}

TEST(TextTime, LeadingIntegers) {
    // LeadingInteger skips leading blanks, takes one sign, reads digits up to the first other
    // character and clamps to the 32-bit range. With no digits, as in "--5", "" or "abc", the
    // result is 0.
    const std::pair<const char*, long long> cases[] = {
        {"12", 12},
        {" \t-7x", -7},
        {"+5", 5},
        {"--5", 0},
        {"", 0},
        {"abc", 0},
        {"3.9", 3},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"99999999999999999999999", 2147483647},
        {"-2147483648", -2147483648LL},
        {"-99999999999999999999999", -2147483648LL},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(LeadingInteger(text), value) << text;
}

// Plain decimals take a short road; every text must read as the library
// reads it (correctly rounded), whichever road it takes.
TEST(TextTime, LeadingDoubles) {
    // A hexadecimal prefix is not read, unlike in strtod: "0x1A" stops at the x and gives 0. "nan"
    // still reads as NaN, an overflow gives HUGE_VAL, and "1.5e" reads as 1.5, leaving the bare e.
    const std::pair<const char*, double> cases[] = {
        {"116.300000", 116.3},
        {" -39.9x", -39.9},
        {"+.5", 0.5},
        {"5.", 5},
        {"1.5e3", 1500},
        {"1.5e", 1.5},
        {"--1", 0},
        {".", 0},
        {"", 0},
        {"x5", 0},
        {"0x1A", 0},
        {"1e400", HUGE_VAL},
        {"123456789012345", 123456789012345.0},
        {"0.1234567890123456789", 0.1234567890123456789},
        {"1.2.3", 1.2},
        {"-0.000", -0.0},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(LeadingDouble(text), value) << text;
    // -0.0 compares equal to 0.0, so the sign of "-0.000" needs its own check.
    EXPECT_TRUE(std::signbit(LeadingDouble("-0.000")));
    EXPECT_TRUE(std::isnan(LeadingDouble("nan")));

    unsigned r = 2024;
    // Random plain decimals of 1 to 15 digits, with one dot inserted anywhere from before the
    // first digit to after the last. Each must equal strtod exactly, so the short road has to
    // round correctly as well.
    for (int i = 0; i < 20000; ++i) {
        r = r * 1103515245u + 12345u;
        const int digits = 1 + static_cast<int>(r >> 8) % 15;
        std::string text;
        for (int d = 0; d < digits; ++d) {
            r = r * 1103515245u + 12345u;
            text += static_cast<char>('0' + (r >> 16) % 10);
        }
        text.insert(static_cast<size_t>(r >> 4) % (text.size() + 1), ".");
        EXPECT_EQ(LeadingDouble(text), std::strtod(text.c_str(), nullptr)) << text;
    }
}

// The word-at-a-time readers of numbers whose storage goes on past their
// end must read every text as the plain readers do, whatever follows it.
TEST(TextTime, PaddedNumbersReadAsThePlainOnes) {
    auto check = [](const std::string& text, const char* after) {
        // The storage holds the text, then what would follow it in a line, then kPadding commas,
        // so reads past the view's end stay inside the string. The view covers only the text, and
        // the digits in after must not be taken as part of it.
        std::string storage = text + after + std::string(timetext::kPadding, ',');
        const std::string_view padded(storage.data(), text.size());
        EXPECT_EQ(LeadingIntegerPadded(padded), LeadingInteger(text)) << text << '|' << after;
        const double d = LeadingDoublePadded(padded), plain = LeadingDouble(text);
        // NaN never equals itself, so it is checked with isnan. Otherwise signbit is compared too,
        // because EXPECT_EQ alone cannot tell -0 from 0.
        if (std::isnan(plain)) {
            EXPECT_TRUE(std::isnan(d)) << text;
        } else {
            EXPECT_EQ(d, plain) << text << '|' << after;
            EXPECT_EQ(std::signbit(d), std::signbit(plain)) << text;
        }
    };
    const char* const texts[] = {
        "",
        "0",
        "-0",
        "+0",
        "7",
        "-52",
        "1234567",
        "12345678",
        "123456789",
        "2147483648",
        "-99999999999",
        "99999999999999999999",
        "123.45",
        "116.300000",
        "-39.9123456",
        "1234567.1234567",
        "12345678.5",
        "1.12345678",
        ".5",
        "-.5",
        "+.5",
        "5.",
        ".",
        "-",
        "+",
        "--5",
        "+-5",
        "- 5",
        " 5",
        "\t-7x",
        "1e5",
        "1.5e3",
        "1.5E-3",
        "1.e5",
        "5e",
        "1.2.3",
        "0x1A",
        "nan",
        "inf",
        "1e400",
        "00000001",
        "0000000.0000001",
        "9/",
        "9:",
        "12,5",
    };
    // What follows a text in its line: digits must not be taken for its own.
    for (const char* after : {"", "9", ",", ".5", "e7", "0123", "0123456789"})
        for (const char* text : texts) check(text, after);

    unsigned r = 99;
    auto next = [&r](unsigned n) {
        r = r * 1103515245u + 12345u;
        return (r >> 8) % n;
    };
    // Random texts of 1 to 20 characters, mostly digits but with dots, signs, e, a blank and a
    // slash. Half of them are followed by a digit the readers must not take.
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const unsigned length = 1 + next(20);
        for (unsigned k = 0; k < length; ++k) text += "0123456789012345678.-+e /"[next(25)];
        check(text, next(2) ? "" : "1");
    }
}

TEST(TextTime, DateTimeIsLocal) {
    // In POSIX zone strings the sign of the offset is inverted: CST-8 is eight hours ahead of UTC,
    // so a local 08:16:55 is eight hours earlier in epoch seconds than the same text read in UTC.
    testsupport::ScopedTimeZone tz("CST-8");
    EXPECT_DOUBLE_EQ(ParseTimeSeconds("2021-03-05 08:16:55.0", TIMEFMT_YMD_HMS_DOT),
                     1614932215.0 - 8 * 3600);
}

TEST(TextParseLine, ValuesByMemoryTypeAndRefusals) {
    CTextImporter importer;
    importer.SetSeparator(",");
    importer.SetDateFormat("hh:nn:ss.ms");
    // Six columns name IEs; column 6 names none and is skipped, so a line needs only six fields,
    // which the cut-short case below reports as needed 6.
    importer.SetColumnMap({{0, "RecordTime"},
                           {1, "Longitude"},
                           {2, "RxLev"},
                           {3, "GSM_LAC"},
                           {4, "RecordText"},
                           {5, "MeasList_Detected_0"},
                           {6, "NoSuchIE"}});  // no IE: the column counts for nothing
    // PrepareColumns resolves the map before any line is parsed; the time column and the protocol
    // label come from it, and the test calls it again after each new map.
    ASSERT_TRUE(importer.PrepareColumns());
    EXPECT_EQ(importer.GetTimeColumn(), 0);
    EXPECT_EQ(importer.GetProtocolLabel(), "DOUBLEPROTOCOL");  // GSM and TD-SCDMA IEs

    // The span starts at kNoValueD, and every line whose time reads widens it.
    double tmin = kNoValueD, tmax = kNoValueD;
    // ParseLine takes the line, its number (kept as the row's sync value) and the span to widen,
    // and returns a row that the caller owns. Each value lands in the member for its IE's memory
    // type: float, short, int, text and bool.
    std::unique_ptr<CMemDataRow> row(
        importer.ParseLine("00:00:10.5, 116.25,-70x, 65536, 北京 ,TRUE", 7, &tmin, &tmax));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetSynFieldValue(), 7);
    EXPECT_DOUBLE_EQ(row->GetRecordTime(), 10.5);
    EXPECT_FLOAT_EQ(Value(*row, "Longitude").fValue, 116.25f);
    EXPECT_EQ(Value(*row, "RxLev").sValue, -70);  // what follows the number is ignored
    EXPECT_EQ(Value(*row, "GSM_LAC").iValue, 65536);
    EXPECT_STREQ(Value(*row, "RecordText").pText, "北京");
    EXPECT_TRUE(Value(*row, "MeasList_Detected_0").bValue);
    // Five IEs: the time goes to the record time, not the IE list, and the unknown column adds
    // nothing.
    EXPECT_EQ(row->GetIECount(), 5);
    EXPECT_EQ(row->GetFilterCount(), 5);
    EXPECT_EQ(importer.GetRefusals().fields, 0);

    // Fields that do not read are left out of the row, not read as 0 or
    // clamped; empty ones are left out without a word.
    row.reset(importer.ParseLine("00:00:05,abc, 99999,4294967296,,yes", 8, &tmin, &tmax));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetIECount(), 0);
    EXPECT_EQ(row->GetFilterCount(), 0);
    // Refusals are listed in column order with their line, column, IE, field text and reason.
    // 99999 is past what RxLev's short holds and 4294967296 is 2 to the 32nd, past 32 bits; the
    // empty field in column 4 gives no refusal.
    const struct {
        int column;
        const char* ie;
        const char* text;
        CTextImporter::RefusalEnum why;
    } refused[] = {
        {1, "Longitude", "abc", CTextImporter::REFUSED_NOT_A_NUMBER},
        {2, "RxLev", "99999", CTextImporter::REFUSED_OUT_OF_RANGE},
        {3, "GSM_LAC", "4294967296", CTextImporter::REFUSED_OUT_OF_RANGE},
        {5, "MeasList_Detected_0", "yes", CTextImporter::REFUSED_NOT_A_BOOLEAN},
    };
    ASSERT_EQ(importer.GetRefusals().first.size(), std::size(refused));
    for (size_t i = 0; i < std::size(refused); ++i) {
        const CTextImporter::Refusal& r = importer.GetRefusals().first[i];
        EXPECT_EQ(r.line, 8);
        EXPECT_EQ(r.column, refused[i].column);
        EXPECT_EQ(r.ie, refused[i].ie);
        EXPECT_EQ(r.text, refused[i].text);
        EXPECT_EQ(r.why, refused[i].why) << r.text.GetString();
    }

    // A line cut short is no row, nor is an empty one.
    EXPECT_EQ(importer.ParseLine("00:00:07,1,2", 9, &tmin, &tmax), nullptr);
    EXPECT_EQ(importer.ParseLine("", 10, &tmin, &tmax), nullptr);
    EXPECT_EQ(importer.GetRefusals().lines, 2);
    // needed is one past the highest column that names an IE, 5 + 1 = 6, and the line has 3
    // fields.
    const CTextImporter::Refusal& cut = importer.GetRefusals().first[4];
    EXPECT_EQ(cut.why, CTextImporter::REFUSED_TOO_FEW_FIELDS);
    EXPECT_EQ(cut.line, 9);
    EXPECT_EQ(cut.fields, 3);
    EXPECT_EQ(cut.needed, 6);

    // A time that does not read leaves the row without one and the span alone.
    row.reset(importer.ParseLine("bad,1,2,3,x,0", 11, &tmin, &tmax));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetRecordTime(), kNoValueD);
    EXPECT_EQ(row->GetIECount(), 5);
    EXPECT_EQ(importer.GetRefusals().first.back().why, CTextImporter::REFUSED_NOT_A_TIME);
    EXPECT_DOUBLE_EQ(tmin, 5);
    EXPECT_DOUBLE_EQ(tmax, 10.5);

    // A final separator ends the last field too: the line has the six
    // fields the mapping needs, the last one empty.
    row.reset(importer.ParseLine("00:00:01,1,2,65,x,", 12, &tmin, &tmax));
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(Value(*row, "RecordText").pText, "x,");  // the separator stays in its field
    EXPECT_FALSE(row->HasIE(IE("MeasList_Detected_0")));
    EXPECT_DOUBLE_EQ(tmin, 1);

    // Every refusal is counted, the first twenty described.
    for (int i = 0; i < 30; ++i) delete importer.ParseLine("00:00:01,x,2,3,4,1", 20 + i, &tmin, &tmax);
    // Each of the thirty lines refuses its Longitude x, adding thirty to the five before. The
    // delete is needed because ParseLine hands each row to the caller.
    EXPECT_EQ(importer.GetRefusals().fields, 5 + 30);
    // The counts keep growing, but descriptions stop at kKept.
    EXPECT_EQ(importer.GetRefusals().first.size(), CTextImporter::Refusals::kKept);

    // With a comma separator the line 5,6, gives the fields 5 and "6,"; a
    // 32-bit column reads 6 from the second.
    importer.SetColumnMap({{0, "RecordText"}, {1, "GSM_LAC"}});
    // A new map needs PrepareColumns again before ParseLine.
    ASSERT_TRUE(importer.PrepareColumns());
    row.reset(importer.ParseLine("5,6,", 1, &tmin, &tmax));
    ASSERT_NE(row, nullptr);
    // The integer reader stops at the comma, so the field "6," gives 6.
    EXPECT_EQ(Value(*row, "GSM_LAC").iValue, 6);
}

// The stream's protocol: the user's choice, else the protocol most of the
// mapped IEs belong to; TD-SCDMA and GSM together make a double-protocol
// stream. Time and position belong to none.
TEST(TextParseLine, ProtocolOfTheMappedIEs) {
    const struct {
        std::vector<const char*> ies;
        const char* choice;
        const char* protocol;
    } cases[] = {
        {{"RecordTime", "Latitude", "Longitude", "PCI", "PBCH_RSRP"}, "", "LTE"},
        {{"RecordTime", "PCI", "EARFCN", "CellID"}, "", "LTE"},
        {{"RecordTime", "PCI", "CellID", "MCC"}, "", "TD-SCDMA"},
        {{"RecordTime", "RxLev", "GSM_LAC"}, "", "GSM"},
        {{"RecordTime", "RxLev", "CellID"}, "", "DOUBLEPROTOCOL"},
        {{"RecordTime", "PCI", "PBCH_RSRP"}, "GSM", "GSM"},
    };
    // One importer serves every case: each case sets a new map and a new choice, and an empty
    // choice leaves the protocol to the mapped IEs.
    CTextImporter importer;
    for (const auto& c : cases) {
        std::map<int, CString> columns;
        // Columns are numbered 0, 1, 2 and on in list order; the map's size, taken before each
        // insert, gives the index.
        for (const char* ie : c.ies) columns[static_cast<int>(columns.size())] = ie;
        importer.SetColumnMap(columns);
        importer.SetProtocolChoice(c.choice);
        ASSERT_TRUE(importer.PrepareColumns());
        EXPECT_EQ(importer.GetProtocolLabel(), c.protocol) << c.ies[1] << " " << c.choice;
    }
}

namespace {

class TextImportRun : public ::testing::Test {
protected:
    struct Result {
        int code = 0;
        ILogfile* log = nullptr;
        IDataStream* stream = nullptr;
    };
    // Applies every setting and then imports. The path is kept for removal in TearDown whether or
    // not the import succeeds, and the result holds the code, the log and the log's first stream.
    Result Import(const std::string& path, std::map<int, CString> columns, const char* format,
                  const char* separator = ",", int headLine = 1, int streamType = 0) {
        CTextImporter& importer = m_importer;
        importer.SetFullStreamName("file_UnknownDevice");
        importer.SetStreamName("UnknownDevice");
        importer.SetSeparator(separator);
        importer.SetDateFormat(format);
        importer.SetHeadLine(headLine);
        importer.SetColumnMap(std::move(columns));
        importer.SetStreamType(streamType);
        m_paths.push_back(path);
        Result r;
        r.code = importer.Import(path.c_str(), &r.log);
        // Read only when a log came back; a failed import leaves both pointers null.
        if (r.log) r.stream = r.log->GetStreams().begin()->second;
        return r;
    }
    void TearDown() override {
        // Removing each imported path keeps one test's logs from meeting the next, where importing
        // a registered path again returns -2.
        for (const auto& p : m_paths) Manager()->RemoveLogfile(p.c_str());
    }
    // Tests reach the stream manager through this call to find and remove logs by path.
    static IStreamManager* Manager() { return CStreamManagerCreator::CreateStreamManager(); }
    static std::string Data(const char* name) {
        return std::string(TEXT_TEST_DATA) + "/text/" + name;
    }

    // Declared first among the members, so it is constructed before the importer and destroyed
    // after it.
    CLogioResourceGuard m_guard;
    CTextImporter m_importer;
    std::vector<std::string> m_paths;
    // Temporary directory for the files the tests write; Path joins a name onto it.
    testsupport::TempDir m_dir{"textimport"};
};

}  // namespace

TEST_F(TextImportRun, IndexTableRangesProgressAndOneShotSettings) {
    // A title line, then 1001 data rows. Worked: longitude 116 + i·0.001 runs from 116.001 to
    // 117.001, latitude from 39.001 to 40.001, RxLev is -(50 + i mod 40), and the times run from
    // 1600000001 to 1600001001.
    std::string text = "RecordTime,Longitude,Latitude,RxLev\n";
    for (int i = 1; i <= 1001; ++i) {
        // Row 5 lies outside the earth: it widens nothing.
        const double lon = i == 5 ? 181 : 116 + i * 0.001;
        text += std::to_string(1600000000 + i) + "," + std::to_string(lon) + "," +
                std::to_string(39 + i * 0.001) + ",-" + std::to_string(50 + i % 40) + "\n";
    }
    const std::string path = m_dir.Path("many.txt");
    testsupport::WriteFile(path, text);
    platform::ui::ScriptedUi ui;
    // The progress dialog the import opens must carry this title.
    ui.ExpectProgress().Title("导入文本文件进度");
    const Result r =
        Import(path, {{0, "RecordTime"}, {1, "Longitude"}, {2, "Latitude"}, {3, "RxLev"}},
               "plain seconds");
    // Code 1 is success. The stream takes the full name and the device the short one, and RxLev is
    // the only mapped IE that carries a protocol.
    ASSERT_EQ(r.code, 1);
    EXPECT_EQ(r.stream->GetName(), "file_UnknownDevice");
    EXPECT_EQ(r.stream->GetType(), STREAM_DOWNLINK);
    EXPECT_EQ(r.stream->GetProtocol(), "GSM");
    EXPECT_EQ(r.stream->GetDeviceName(), "UnknownDevice");
    EXPECT_EQ(r.stream->GetRows().size(), 1001u);
    std::vector<int> index;
    for (const auto& [n, row] : r.stream->GetEventRows()) index.push_back(n);
    // Of the 1001 rows, only rows 1, 500 and 1000 are indexed as event rows.
    EXPECT_EQ(index, (std::vector<int>{1, 500, 1000}));
    EXPECT_EQ(r.stream->GetRowCount(), 1001);
    EXPECT_DOUBLE_EQ(r.stream->GetStartTime(), 1600000001);
    EXPECT_DOUBLE_EQ(r.stream->GetEndTime(), 1600001001);
    EXPECT_NEAR(r.stream->GetMinLongitude(), 116.001, 1e-5);
    EXPECT_NEAR(r.stream->GetMaxLongitude(), 117.001, 1e-5);
    EXPECT_NEAR(r.stream->GetMinLatitude(), 39.001, 1e-5);
    EXPECT_NEAR(r.log->GetMaxLatitude(), 40.001, 1e-5);
    EXPECT_EQ(r.log->GetSourceKind(), 6);
    EXPECT_EQ(r.log->GetRowCount(), 1001);
    const auto& progress = ui.Progress().at(0);
    // The bar's upper bound is 1000, its last position is 1000, and it is closed by the end.
    EXPECT_EQ(progress.upper, 1000);
    EXPECT_EQ(progress.positions.back(), 1000);
    EXPECT_TRUE(progress.closed);

    // The settings were one-shot: a second file without new settings maps nothing.
    const std::string again = m_dir.Path("again.txt");
    testsupport::WriteFile(again, "1,2\n3,4\n");
    // An empty map: the head line "1,2" is skipped, and row 1, read from "3,4", carries no IEs.
    const Result r2 = Import(again, {}, "");
    ASSERT_EQ(r2.code, 1);
    EXPECT_EQ(r2.stream->GetRows().at(1)->GetIECount(), 0);
}

TEST_F(TextImportRun, RefusalsFailuresAndCancel) {
    const std::string path = m_dir.Path("small.txt");
    testsupport::WriteFile(path, "1600000000,1\n1600000001,2\n");
    platform::ui::ScriptedUi ui;
    ASSERT_EQ(Import(path, {{0, "RecordTime"}}, "", ",", 0).code, 1);
    // The same path again.
    Result r = Import(path, {{0, "RecordTime"}}, "", ",", 0);
    // A path that is already registered is refused with -2 and no log.
    EXPECT_EQ(r.code, -2);
    EXPECT_EQ(r.log, nullptr);

    // A missing file brings this stop message, code 0, and no registered log.
    ui.ExpectMessage("载入文本文件：nothing.txt 失败！").Icon(MB_ICONSTOP);
    r = Import(m_dir.Path("nothing.txt"), {{0, "RecordTime"}}, "");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(Manager()->FindLogfile(m_dir.Path("nothing.txt").c_str()), nullptr);

    std::string big;
    for (int i = 0; i < 5000; ++i) big += std::to_string(1600000000 + i) + "\n";
    const std::string cancelled = m_dir.Path("cancelled.txt");
    testsupport::WriteFile(cancelled, big);
    // Cancelling at position 300 of the 5000 lines gives -1 and leaves no log registered.
    ui.ExpectProgress().CancelAt(300);
    r = Import(cancelled, {{0, "RecordTime"}}, "", ",", 0);
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(Manager()->FindLogfile(cancelled.c_str()), nullptr);

    // Without the parameter tree nothing is imported.
    testsupport::ScopedEnv env("LOGIO_CONFIG_DIR", m_dir.Path("no-config"));
    CTextImporter lonely;
    lonely.SetColumnMap({{0, "RecordTime"}});
    ui.ExpectMessage("加载配置文件失败！文本文件不能正常导入！").Icon(MB_ICONSTOP);
    ILogfile* log = nullptr;
    EXPECT_EQ(lonely.Import(m_dir.Path("other.txt").c_str(), &log), 0);
    EXPECT_EQ(log, nullptr);
}

TEST_F(TextImportRun, BadFieldsAndShortLinesAreReportedAndTheRestImports) {
    const std::string path = m_dir.Path("bad.csv");
    testsupport::WriteFile(path,
                           "time,lon,lat,rsrp\n"
                           "1600000001,116.1,39.1,-90\n"
                           "1600000002,116.2,39.2,abc\n"  // line 3: RSRP is no number
                           "1600000003,116.3\n"           // line 4: cut short
                           "\n"                           // line 5: blank
                           "1600000004,116.4,39.4,-80\n");
    platform::ui::ScriptedUi ui;
    const Result r = Import(
        path, {{0, "RecordTime"}, {1, "Longitude"}, {2, "Latitude"}, {3, "CRS_RSRP"}}, "epoch-s");
    ASSERT_EQ(r.code, 1);
    auto& rows = r.stream->GetRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(r.stream->GetRowCount(), 3);
    // Row 2 keeps its other fields; only the refused CRS_RSRP is missing.
    EXPECT_FALSE(rows.at(2)->HasIE(IE("CRS_RSRP")));
    EXPECT_FLOAT_EQ(Value(*rows.at(2), "Latitude").fValue, 39.2f);
    EXPECT_DOUBLE_EQ(rows.at(3)->GetRecordTime(), 1600000004);
    EXPECT_EQ(rows.at(3)->GetSynFieldValue(), 3);
    EXPECT_EQ(r.stream->GetProtocol(), "LTE");

    const CTextImporter::Refusals& refused = m_importer.GetRefusals();
    EXPECT_EQ(refused.fields, 1);
    EXPECT_EQ(refused.lines, 1);
    ASSERT_EQ(refused.first.size(), 2u);
    EXPECT_EQ(refused.first[0].line, 3);
    EXPECT_EQ(refused.first[0].column, 3);
    // The title comes from the head line's field in the refused column.
    EXPECT_EQ(refused.first[0].title, "rsrp");
    EXPECT_EQ(refused.first[0].ie, "CRS_RSRP");
    EXPECT_EQ(refused.first[0].text, "abc");
    EXPECT_EQ(refused.first[1].line, 4);
    EXPECT_EQ(refused.first[1].fields, 2);
    EXPECT_EQ(refused.first[1].needed, 4);
}

TEST_F(TextImportRun, RealFiles) {
    testsupport::ScopedTimeZone tz("UTC0");
    // Each file with its columns, time format and head line, and the expected row count, time span
    // and bounds. A file with no time column has kNoValueD at both ends.
    const struct {
        const char* file;
        std::map<int, CString> columns;
        const char* format;
        int headLine;
        int rows;
        double start, end, lonMin, lonMax, latMin, latMax;
    } cases[] = {
        // CRLF, epoch milliseconds, trailing empty fields.
        {"opencellid_carling.csv",
         {{4, "Latitude"}, {5, "Longitude"}, {6, "PBCH_RSRP"}, {7, "RecordTime"}, {15, "PCI"}},
         "epoch-ms",
         1,
         30,
         1617557116.36,
         1617557273.326,
         -75.8170235,
         -75.8160757,
         45.3461156,
         45.3477912},
        // LF.
        {"opencellid_lacolyoc.csv",
         {{4, "Latitude"}, {5, "Longitude"}, {7, "RecordTime"}},
         "epoch-ms",
         1,
         20,
         1598796852,
         1598796982,
         -75.6979319,
         -75.694507,
         45.4130222,
         45.4143775},
        // Comma plus blank, a time of day.
        {"speedtest_07022021.txt",
         {{5, "RecordTime"}, {6, "Latitude"}, {7, "Longitude"}},
         "hh:nn:ss.ms",
         1,
         19,
         31386,
         32941,
         -75.8179249,
         -75.8083931,
         45.3470942,
         45.3537531},
        // No title line, epoch seconds.
        {"towers_fr.csv",
         {{6, "Longitude"}, {7, "Latitude"}, {11, "RecordTime"}},
         "epoch-s",
         0,
         21,
         1290000321,
         1290426771,
         -1.229193,
         7.204447,
         43.709482,
         50.485447},
        // No time at all.
        {"celldb_de.csv",
         {{1, "Longitude"}, {2, "Latitude"}, {3, "PCI"}},
         "",
         1,
         10,
         kNoValueD,
         kNoValueD,
         6.4510831,
         6.4894579,
         51.286014,
         51.3007954},
    };
    platform::ui::ScriptedUi ui;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Result r = Import(Data(c.file), c.columns, c.format, ",", c.headLine);
        // SCOPED_TRACE names the file in any failure. A failed ASSERT ends the whole test at that
        // file.
        ASSERT_EQ(r.code, 1);
        EXPECT_EQ(r.stream->GetRowCount(), c.rows);
        EXPECT_NEAR(r.stream->GetStartTime(), c.start, 1e-3);
        EXPECT_NEAR(r.stream->GetEndTime(), c.end, 1e-3);
        EXPECT_NEAR(r.stream->GetMinLongitude(), c.lonMin, 1e-5);
        EXPECT_NEAR(r.stream->GetMaxLongitude(), c.lonMax, 1e-5);
        EXPECT_NEAR(r.stream->GetMinLatitude(), c.latMin, 1e-5);
        EXPECT_NEAR(r.stream->GetMaxLatitude(), c.latMax, 1e-5);
    }
    // The first carling row, field by field: RSRP -88, PCI 96.
    const auto* stream = Manager()
                             ->FindLogfile(Data("opencellid_carling.csv").c_str())
                             ->GetStreams()
                             .begin()
                             ->second;
    // The file stays registered until TearDown, so it can be found again by path. GetRows is
    // reached through a const_cast from the const stream pointer, and row 1 is the file's first
    // data row.
    const CMemDataRow* first = const_cast<IDataStream*>(stream)->GetRows().at(1);
    EXPECT_EQ(Value(*first, "PBCH_RSRP").sValue, -88);
    EXPECT_EQ(Value(*first, "PCI").sValue, 96);
}

TEST_F(TextImportRun, GbkFile) {
    // The expected start time below is a UTC reading.
    testsupport::ScopedTimeZone tz("UTC0");
    platform::ui::ScriptedUi ui;
    const Result r = Import(Data("gbk_notes.txt"), {{0, "RecordTime"}, {3, "RecordText"}},
                            "yyyy-mm-dd hh:nn:ss.ms");
    ASSERT_EQ(r.code, 1);
    ASSERT_EQ(r.stream->GetRowCount(), 2);
    // The stored text must equal this source's literal, so the importer must turn the file's
    // encoding into the literal's.
    EXPECT_STREQ(Value(*r.stream->GetRows().at(2), "RecordText").pText, "天安门");
    EXPECT_DOUBLE_EQ(r.stream->GetStartTime(), 1614933015.25);
}
