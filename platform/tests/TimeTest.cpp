#include "platform/Time.h"

#include <gtest/gtest.h>

#include "testsupport/Environment.h"

using namespace platform;
using testsupport::ScopedTimeZone;

TEST(TimeTest, LocalMidnightAcrossDaylightSavingChange) {
    ScopedTimeZone tz("Europe/Berlin");
    // Summer time starts on 2024-03-31 at 02:00: that day is 23 hours long.
    const int64_t d30 = LocalMidnight(2024, 3, 30);
    const int64_t d31 = LocalMidnight(2024, 3, 31);
    const int64_t a01 = LocalMidnight(2024, 4, 1);
    EXPECT_EQ(d30, 1711753200);  // 2024-03-29T23:00:00Z
    EXPECT_EQ(d31 - d30, 24 * 3600);
    EXPECT_EQ(a01 - d31, 23 * 3600);
    SYSTEMTIME st;
    ASSERT_TRUE(SecondsToLocal(a01, st));
    EXPECT_EQ(st.wDay, 1);
    EXPECT_EQ(st.wHour, 0);
    EXPECT_EQ(LocalMidnight(2024, 2, 30), -1);
    EXPECT_EQ(LocalMidnight(2024, 13, 1), -1);
}

TEST(TimeTest, DateTimeStatus) {
    ScopedTimeZone tz("Asia/Shanghai");
    COleDateTime d(2009, 6, 1, 8, 30, 5);
    EXPECT_EQ(d.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(d.Format(), "2009-06-01 08:30:05");
    EXPECT_EQ(d.ToSeconds(), 1243816205);
    EXPECT_EQ(COleDateTime::FromSeconds(1243816205), d);
    COleDateTime bad(2009, 2, 29, 0, 0, 0);
    EXPECT_EQ(bad.GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(bad.ToSeconds(), -1);
    EXPECT_EQ(bad.Format(), "");
}

TEST(TimeTest, DayCountMovesOnPastMidnightOnly) {
    constexpr uint32_t h = 3600u * 1000u;
    // Times of day in log order and the day each belongs to.
    const struct {
        uint32_t ms;
        int day;
    } records[] = {
        {22 * h, 0},
        {23 * h + 59 * 60000u, 0},
        {23 * h + 58 * 60000u, 0},  // a little out of order
        {5 * 60000u, 1},            // past midnight
        {1 * h + 30 * 60000u, 1},
        {1 * h, 1},                 // the hour repeated when summer time ends
        {23 * h, 1},
        {10 * 1000u, 2},            // and past the next midnight
        {86400000u + 20 * 1000u, 2},  // taken modulo a day
    };
    CDayCount days;
    for (const auto& r : records) EXPECT_EQ(days.Advance(r.ms), r.day) << r.ms;
    days.Reset();
    EXPECT_EQ(days.Advance(1000), 0);
}

TEST(TimeTest, LocalMidnightAfterDays) {
    ScopedTimeZone tz("Europe/Berlin");
    EXPECT_EQ(LocalMidnightAfter(2024, 3, 30, 0), LocalMidnight(2024, 3, 30));
    EXPECT_EQ(LocalMidnightAfter(2024, 3, 30, 2), LocalMidnight(2024, 4, 1));  // over the clock change
    EXPECT_EQ(LocalMidnightAfter(2024, 12, 31, 1), LocalMidnight(2025, 1, 1));
    EXPECT_EQ(LocalMidnightAfter(2024, 2, 30, 1), -1);
}
