/*
 * Tests for the viz summary statistics, percentage shares, number formatting and threshold bins,
 * checked against figures worked out by hand. Summarize is tried on values with NaN gaps, on an
 * explicit row total, on no values and on one value. Shares is tried on rounding cases whose
 * nonzero totals must reach a hundred. Bins is tried on parsing, on which side of a threshold a
 * value falls, on round default thresholds and on colours. Each test builds its own inputs, so the
 * tests share no state.
 */
#include "viz/Stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "viz/Bins.h"

namespace viz {
namespace {

TEST(StatsTest, SummaryOfValuesWithGaps) {
    // Worked out by hand: 8 values of 10 rows, sorted -110 -100 -95 -90 -85 -80 -70 -60.
    const double values[] = {-100, -90, NAN, -80, -70, -110, NAN, -95, -85, -60};
    // With one argument the row total is the span length: 10 rows, 8 non-NaN values, so missing is
    // 2/10 = 20 percent; with 8 values the median averages sorted positions 3 and 4.
    const Summary s = Summarize(values);
    EXPECT_EQ(s.rows, 10u);
    EXPECT_EQ(s.count, 8u);
    EXPECT_DOUBLE_EQ(s.missing, 20.0);
    EXPECT_EQ(s.min, -110);
    EXPECT_EQ(s.max, -60);
    EXPECT_DOUBLE_EQ(s.mean, -86.25);
    EXPECT_DOUBLE_EQ(s.median, -87.5);  // halfway between -90 and -85
    // Percentile rank is p × (count − 1): 0.05 × 7 = 0.35 gives −110 + 0.35 × 10, and 0.95 × 7 =
    // 6.65 gives −70 + 0.65 × 10.
    EXPECT_DOUBLE_EQ(s.p5, -106.5);     // rank 0.35 between -110 and -100
    EXPECT_DOUBLE_EQ(s.p95, -63.5);     // rank 6.65 between -70 and -60

    // Rows beyond the values count as rows without one.
    const Summary more = Summarize(std::span(values).first(2), 8);
    EXPECT_EQ(more.count, 2u);
    EXPECT_DOUBLE_EQ(more.missing, 75.0);
    EXPECT_DOUBLE_EQ(more.median, -95);
}

TEST(StatsTest, NoValuesOrOne) {
    const double none[] = {NAN, NAN};
    // With no values, mean, median and min come back NaN rather than zero.
    const Summary s = Summarize(none);
    EXPECT_EQ(s.count, 0u);
    EXPECT_DOUBLE_EQ(s.missing, 100.0);
    EXPECT_TRUE(std::isnan(s.mean) && std::isnan(s.median) && std::isnan(s.min));
    // An empty span has zero rows, and missing is 0 there rather than a NaN from dividing by zero.
    EXPECT_EQ(Summarize(std::span<const double>()).missing, 0.0);

    const double one[] = {7};
    // With a single value every percentile rank is 0, so each percentile equals that value.
    const Summary o = Summarize(one);
    EXPECT_EQ(o.p5, 7);
    EXPECT_EQ(o.p95, 7);
    EXPECT_EQ(o.median, 7);
}

TEST(StatsTest, SharesAddUpToAHundred) {
    struct Case {
        std::vector<size_t> counts;
        std::vector<double> shares;
    };
    // Shares are rounded to tenths and then adjusted so that a nonzero total sums to exactly 100.
    // Seven ones give 14.2857 each, which rounds to 14.3 for a sum of 100.1, so the last share
    // drops a tenth. All-zero counts stay all zero.
    const Case cases[] = {
        {{1, 1, 1}, {33.4, 33.3, 33.3}},  // the spare tenth goes to the first tie
        {{1, 2}, {33.3, 66.7}},
        {{0, 5, 0}, {0, 100, 0}},
        {{0, 0}, {0, 0}},
        {{1, 1, 1, 1, 1, 1, 1}, {14.3, 14.3, 14.3, 14.3, 14.3, 14.3, 14.2}},
        {{999999, 1}, {100, 0}},
    };
    for (const Case& c : cases) {
        const std::vector<double> got = Shares(c.counts);
        ASSERT_EQ(got.size(), c.shares.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i], c.shares[i]) << i;
        const double sum = std::accumulate(got.begin(), got.end(), 0.0);
        // The sum is checked only for nonzero counts, because {0, 0} must give zeros rather than
        // 100.
        if (std::accumulate(c.counts.begin(), c.counts.end(), size_t{0})) {
            EXPECT_NEAR(sum, 100.0, 1e-9);
        }
    }
}

TEST(StatsTest, NumberTexts) {
    // As shown by the cases below, NaN prints as "-", negative zero prints without a sign, a large
    // whole number prints in full, and 1/3 prints with six digits. The floating-point noise in
    // 0.6000000000000001 does not show.
    EXPECT_EQ(NumberText(NAN), "-");
    EXPECT_EQ(NumberText(-0.0), "0");
    EXPECT_EQ(NumberText(268435455), "268435455");
    EXPECT_EQ(NumberText(-86.25), "-86.25");
    EXPECT_EQ(NumberText(1.0 / 3), "0.333333");
    EXPECT_EQ(NumberText(0.6000000000000001), "0.6");
}

TEST(BinsTest, ParseAcceptsAscendingNumbersOnly) {
    struct Case {
        const char* text;
        std::vector<double> thresholds;  // empty: refused
        const char* told;
    };
    // An empty threshold list marks a refused text, whose error must contain told. Spaces around
    // entries are accepted. Empty entries, trailing junk, nan, inf, the overflowing 1e400 and hex
    // are refused, as are equal or falling thresholds and more than 15 entries.
    const Case cases[] = {
        {"-110,-90,-70", {-110, -90, -70}, ""},
        {" -5 , 5.5 ", {-5, 5.5}, ""},
        {"3", {3}, ""},
        {"", {}, "\"\" is not a number"},
        {"1,,2", {}, "\"\" is not a number"},
        {"1,a", {}, "\"a\" is not a number"},
        {"1,2x", {}, "\"2x\" is not a number"},
        {"nan", {}, "\"nan\" is not a number"},
        {"1,inf", {}, "\"inf\" is not a number"},
        {"1e400", {}, "\"1e400\" is not a number"},
        {"0x10", {}, "\"0x10\" is not a number"},
        {"3,2", {}, "2 does not come after 3"},
        {"1,1", {}, "1 does not come after 1"},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", {}, "at most 15 thresholds"},
    };
    for (const Case& c : cases) {
        Bins bins;
        std::string error;
        const bool ok = Bins::Parse(c.text, bins, error);
        EXPECT_EQ(ok, !c.thresholds.empty()) << c.text;
        if (ok) {
            EXPECT_EQ(bins.Thresholds(), c.thresholds) << c.text;
        } else {
            EXPECT_NE(error.find(c.told), std::string::npos) << c.text << ": " << error;
        }
    }
}

TEST(BinsTest, ValuesOnAThresholdBelongAbove) {
    // Two thresholds make three bins, with bin i covering [threshold i−1, threshold i). So −110
    // itself lands in bin 1 and −90 in bin 2, and the outer bins reach to minus and plus infinity.
    const Bins bins({-110, -90});
    EXPECT_EQ(bins.Count(), 3u);
    EXPECT_EQ(bins.Of(-200), 0u);
    EXPECT_EQ(bins.Of(-110.0001), 0u);
    EXPECT_EQ(bins.Of(-110), 1u);
    EXPECT_EQ(bins.Of(-90.5), 1u);
    EXPECT_EQ(bins.Of(-90), 2u);
    EXPECT_EQ(bins.Label(0), "< -110");
    EXPECT_EQ(bins.Label(1), "[-110, -90)");
    EXPECT_EQ(bins.Label(2), "≥ -90");
    EXPECT_EQ(bins.Lower(0), -INFINITY);
    EXPECT_EQ(bins.Upper(2), INFINITY);
    const double values[] = {-120, -110, NAN, -95, -90, -10};
    // The NaN lands in no bin, so the counts 1 + 2 + 2 cover 5 of the 6 values.
    EXPECT_EQ(bins.Counts(values), (std::vector<size_t>{1, 2, 2}));
}

TEST(BinsTest, DefaultBinsHaveRoundEdgesInsideTheRange) {
    struct Case {
        double min, max;
        std::vector<double> thresholds;
    };
    // Thresholds are multiples of a round step that lie strictly between min and max. For example,
    // −140..−44 takes step 20 and gives −120..−60, and −20..30 leaves out both ends. When min
    // equals max, that value is the only threshold.
    const Case cases[] = {
        {-140, -44, {-120, -100, -80, -60}},
        {0, 503, {100, 200, 300, 400, 500}},
        {-20, 30, {-10, 0, 10, 20}},
        {0, 63, {10, 20, 30, 40, 50, 60}},
        {5, 5, {5}},
    };
    for (const Case& c : cases) {
        const std::vector<double> got = Bins::FromRange(c.min, c.max).Thresholds();
        ASSERT_EQ(got.size(), c.thresholds.size()) << c.min << ".." << c.max;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.thresholds[i], 1e-9);
    }
}

TEST(BinsTest, ColoursRunFromRedToBlueAndDiffer) {
    // Five thresholds give bins 0 to 5. Neighbouring colours must differ by more than 0.2 summed
    // over the three channels.
    const Bins bins({1, 2, 3, 4, 5});
    const Rgb low = bins.Colour(0), high = bins.Colour(5);
    EXPECT_GT(low.r, 0.8);
    EXPECT_LT(low.b, 0.2);
    EXPECT_GT(high.b, 0.8);
    for (size_t i = 1; i < bins.Count(); ++i) {
        const Rgb a = bins.Colour(i - 1), b = bins.Colour(i);
        EXPECT_GT(std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b), 0.2) << i;
    }
}

}  // namespace
}  // namespace viz
