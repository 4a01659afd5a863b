// Statistics of one IE's values over the rows of a stream: what logio stats
// prints and what the charts print in their corner.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace viz {

struct Summary {
    size_t rows = 0;      // rows looked at
    size_t count = 0;     // rows that carry a value
    double missing = 0;   // share of rows without a value, in percent (0 when no rows)
    // Of the values; NaN when there are none.
    double min, max, mean, median, p5, p95;
};

// The summary of the values of rows rows (at least values.size()); NaN
// values stand for rows without a value, as do the rows beyond values.size().
Summary Summarize(std::span<const double> values, size_t rows);
inline Summary Summarize(std::span<const double> values) { return Summarize(values, values.size()); }

// The p-th percentile (0..100) of ascending values by linear interpolation
// between closest ranks (the median is the 50th); NaN when there are none.
double Percentile(std::span<const double> sorted, double p);

// Percentages of counts out of their sum, each to one decimal, rounded by
// largest remainder so that the shown shares add up to exactly 100.0 (all 0
// when the sum is 0).
std::vector<double> Shares(std::span<const size_t> counts);

// A number as the reports print it: up to 6 significant digits, no trailing
// zeros, "-" for NaN.
std::string NumberText(double v);

}  // namespace viz
