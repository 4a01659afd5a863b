// Threshold bins of an IE's values and their colours: thresholds t1 < ... < tn
// make n + 1 bins, "< t1", "[t1, t2)", ..., "≥ tn".
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace viz {

struct Rgb {
    double r, g, b;
};

// Colour of points without a value.
inline constexpr Rgb kNoValueColour{0.62, 0.62, 0.62};

class Bins {
public:
    // At most this many thresholds: more bins than colours anyone can tell apart.
    static constexpr size_t kMaxThresholds = 15;

    Bins() = default;
    // thresholds must be finite and ascend strictly (Parse checks a user's).
    explicit Bins(std::vector<double> thresholds) : m_thresholds(std::move(thresholds)) {}

    // "A,B,C": numbers in ascending order; false with a message saying what is wrong.
    static bool Parse(const std::string& text, Bins& bins, std::string& error);
    // About five bins of round width over an IE's valid range [min, max]
    // (max <= min: one threshold at min).
    static Bins FromRange(double min, double max);

    const std::vector<double>& Thresholds() const { return m_thresholds; }
    size_t Count() const { return m_thresholds.size() + 1; }
    // The bin of a value (not NaN): values on a threshold belong to the bin above.
    size_t Of(double v) const;
    std::string Label(size_t bin) const;
    // Lower and upper edge of a bin; -inf / +inf at the ends.
    double Lower(size_t bin) const;
    double Upper(size_t bin) const;
    // The colour of a bin: red for the lowest through orange, yellow and green
    // to blue for the highest.
    Rgb Colour(size_t bin) const;

    // How many of values (NaN for none) fall into each bin.
    std::vector<size_t> Counts(std::span<const double> values) const;

private:
    std::vector<double> m_thresholds;
};

}  // namespace viz
