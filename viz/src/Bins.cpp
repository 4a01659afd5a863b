#include "viz/Bins.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "viz/Stats.h"

namespace viz {

bool Bins::Parse(const std::string& text, Bins& bins, std::string& error) {
    std::vector<double> t;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const size_t a = item.find_first_not_of(" \t");
        const size_t b = item.find_last_not_of(" \t");
        item = a == std::string::npos ? "" : item.substr(a, b - a + 1);
        char* end = nullptr;
        errno = 0;
        const double v = item.empty() ? 0 : std::strtod(item.c_str(), &end);
        // strtod also reads "nan", "inf" and hexadecimal: none is a threshold.
        if (item.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(v) ||
            item.find_first_of("xXpP") != std::string::npos) {
            error = "--bins takes numbers in ascending order separated by commas (A,B,C), and \"" +
                    item + "\" is not a number";
            return false;
        }
        if (!t.empty() && v <= t.back()) {
            error = "--bins must ascend: " + NumberText(v) + " does not come after " +
                    NumberText(t.back());
            return false;
        }
        t.push_back(v);
        if (t.size() > kMaxThresholds) {
            error = "--bins takes at most " + std::to_string(kMaxThresholds) + " thresholds";
            return false;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    bins = Bins(std::move(t));
    return true;
}

Bins Bins::FromRange(double min, double max) {
    if (!(max > min)) return Bins({min});
    // A round step (1, 2, 2.5 or 5 times a power of ten) near a fifth of the range.
    const double raw = (max - min) / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * power;
    for (double m : {1.0, 2.0, 2.5, 5.0})
        if (m * power >= raw * 0.75) {
            step = m * power;
            break;
        }
    std::vector<double> t;
    for (double k = std::floor(min / step) + 1; k * step < max && t.size() < kMaxThresholds; ++k)
        t.push_back(k * step);
    if (t.empty()) t.push_back((min + max) / 2);
    return Bins(std::move(t));
}

size_t Bins::Of(double v) const {
    return static_cast<size_t>(std::upper_bound(m_thresholds.begin(), m_thresholds.end(), v) -
                               m_thresholds.begin());
}

double Bins::Lower(size_t bin) const { return bin == 0 ? -INFINITY : m_thresholds[bin - 1]; }
double Bins::Upper(size_t bin) const {
    return bin >= m_thresholds.size() ? INFINITY : m_thresholds[bin];
}

std::string Bins::Label(size_t bin) const {
    // Formatted, not appended: GCC 12 at -O3 warns wrongly about appending
    // to a short string (-Wrestrict).
    char label[96];
    if (bin == 0)
        std::snprintf(label, sizeof label, "< %s", NumberText(m_thresholds.front()).c_str());
    else if (bin >= m_thresholds.size())
        std::snprintf(label, sizeof label, "≥ %s", NumberText(m_thresholds.back()).c_str());
    else
        std::snprintf(label, sizeof label, "[%s, %s)", NumberText(m_thresholds[bin - 1]).c_str(),
                      NumberText(m_thresholds[bin]).c_str());
    return label;
}

Rgb Bins::Colour(size_t bin) const {
    static constexpr Rgb kRamp[] = {{0.84, 0.10, 0.11},  // red
                                    {0.99, 0.55, 0.24},  // orange
                                    {0.96, 0.85, 0.15},  // yellow
                                    {0.40, 0.74, 0.39},  // green
                                    {0.10, 0.52, 0.26},  // dark green
                                    {0.17, 0.40, 0.82}}; // blue
    constexpr size_t kStops = sizeof kRamp / sizeof kRamp[0];
    const size_t n = Count();
    if (n == 1) return kRamp[3];
    const double at = static_cast<double>(bin) * (kStops - 1) / static_cast<double>(n - 1);
    const size_t i = std::min(static_cast<size_t>(at), kStops - 2);
    const double f = at - static_cast<double>(i);
    return {kRamp[i].r + f * (kRamp[i + 1].r - kRamp[i].r),
            kRamp[i].g + f * (kRamp[i + 1].g - kRamp[i].g),
            kRamp[i].b + f * (kRamp[i + 1].b - kRamp[i].b)};
}

std::vector<size_t> Bins::Counts(std::span<const double> values) const {
    std::vector<size_t> counts(Count(), 0);
    for (double v : values)
        if (!std::isnan(v)) ++counts[Of(v)];
    return counts;
}

}  // namespace viz
