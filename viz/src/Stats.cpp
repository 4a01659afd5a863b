/*
 * Computes summary figures for a column of values with NaN gaps, shares of bin counts rounded to
 * tenths of a percent, and the display text of a number. Summarize drops the NaNs, sorts the rest
 * once and reads the median and the 5th and 95th percentiles from the sorted values through
 * Percentile. Shares hands out exactly 1000 tenths whenever any count is non-zero.
 */
#include "viz/Stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace viz {

double Percentile(std::span<const double> sorted, double p) {
    if (sorted.empty()) return NAN;
    // Linear interpolation at rank h = (n-1)p/100: for 5 values and p = 50, h = 2 and the third
    // value is returned; for 4 values, h = 1.5 lies halfway between the second and the third.
    const double h = (static_cast<double>(sorted.size()) - 1) * std::clamp(p, 0.0, 100.0) / 100.0;
    const size_t lo = static_cast<size_t>(std::floor(h));
    // Clamping hi makes p = 100 read the last element, never one past it.
    const size_t hi = std::min(lo + 1, sorted.size() - 1);
    return sorted[lo] + (h - static_cast<double>(lo)) * (sorted[hi] - sorted[lo]);
}

Summary Summarize(std::span<const double> values, size_t rows) {
    Summary s;
    // The larger of rows and values.size() is the row count, so rows can count entries that values
    // does not hold.
    s.rows = std::max(rows, values.size());
    std::vector<double> sorted;
    sorted.reserve(values.size());
    for (double v : values)
        if (!std::isnan(v)) sorted.push_back(v);
    s.count = sorted.size();
    // A percentage: 10 rows with 7 values give 30. With no rows it is 0 rather than a division by
    // zero.
    s.missing = s.rows ? 100.0 * static_cast<double>(s.rows - s.count) / static_cast<double>(s.rows) : 0;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty()) {
        s.min = s.max = s.mean = s.median = s.p5 = s.p95 = NAN;
        return s;
    }
    s.min = sorted.front();
    s.max = sorted.back();
    // Summed in ascending order: the small values are not lost beside the large.
    long double sum = 0;
    for (double v : sorted) sum += v;
    s.mean = static_cast<double>(sum / static_cast<long double>(sorted.size()));
    s.median = Percentile(sorted, 50);
    s.p5 = Percentile(sorted, 5);
    s.p95 = Percentile(sorted, 95);
    return s;
}

std::vector<double> Shares(std::span<const size_t> counts) {
    std::vector<double> out(counts.size(), 0.0);
    const size_t total = std::accumulate(counts.begin(), counts.end(), size_t{0});
    if (total == 0) return out;
    // Tenths of a percent: 1000 of them to share out.
    std::vector<size_t> tenths(counts.size());
    std::vector<std::pair<double, size_t>> remainders;
    size_t given = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        // Counts 2, 3, 1, 1 of 7 give 285.7, 428.6, 142.9 and 142.9, which floor to a total of
        // 997; the three largest remainders, bins 2, 3 and 0, each gain one, giving 28.6, 42.8,
        // 14.3 and 14.3.
        const double exact = 1000.0 * static_cast<double>(counts[i]) / static_cast<double>(total);
        tenths[i] = static_cast<size_t>(std::floor(exact));
        given += tenths[i];
        remainders.emplace_back(exact - std::floor(exact), i);
    }
    // Largest remainder first; on a tie the earlier bin.
    std::stable_sort(remainders.begin(), remainders.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // Each remainder gets at most one tenth, and the loop stops once all 1000 are given.
    for (size_t k = 0; given < 1000 && k < remainders.size(); ++k, ++given)
        ++tenths[remainders[k].second];
    for (size_t i = 0; i < counts.size(); ++i) out[i] = static_cast<double>(tenths[i]) / 10.0;
    return out;
}

std::string NumberText(double v) {
    if (std::isnan(v)) return "-";
    // -0 compares equal to 0, so it prints as "0" and never as "-0".
    if (v == 0) return "0";  // also -0
    char buf[32];
    // Whole numbers (identities, levels) in full, not as 2.68435e+08.
    if (v == std::round(v) && std::fabs(v) < 1e15)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

}  // namespace viz
