/*
 * Provides the helpers that every picture kind shares, and WritePlot, which turns a stream's rows
 * into a picture file. WritePlot checks the path's format, the size, the column lengths and
 * whether the chosen kind has anything to draw, all before a PlotFile is opened. It then builds a
 * Canvas over that file, passes it to the drawing function for the kind, and calls Commit only
 * after a successful draw and Canvas::Finish. MapFrame projects longitude and latitude onto canvas
 * pixels, and DrawTitle, CountText and IELabel supply the texts the kinds share.
 */
#include <algorithm>
#include <cmath>

#include "Draw.h"
#include "viz/Sites.h"

namespace viz {

namespace {
// Metres per degree of latitude on a sphere of the mean Earth radius, about 111.2 km.
constexpr double kMetresPerDegree = 6371008.8 * M_PI / 180;
}  // namespace

// Exactly (0, 0) also counts as no fix, like non-finite or out-of-range coordinates.
bool IsValidFix(double lon, double lat) {
    return std::isfinite(lon) && std::isfinite(lat) && lon >= -180 && lon <= 180 && lat >= -90 &&
           lat <= 90 && !(lon == 0 && lat == 0);
}

// The box fills the canvas left of the legend and below the title. Its bounds cover every valid
// fix and, when the serving column matches the rows, each serving site. With no fix, minLon stays
// infinite and the constructor returns before m_empty is cleared.
MapFrame::MapFrame(const PlotData& data, int width, int height) {
    m_left = kMargin;
    m_top = kTitleBand;
    m_width = std::max(1.0, width - 3 * kMargin - kLegendWidth);
    m_height = std::max(1.0, height - kTitleBand - kMargin);
    double minLon = INFINITY, maxLon = -INFINITY, minLat = INFINITY, maxLat = -INFINITY;
    auto take = [&](double lon, double lat) {
        minLon = std::min(minLon, lon);
        maxLon = std::max(maxLon, lon);
        minLat = std::min(minLat, lat);
        maxLat = std::max(maxLat, lat);
    };
    const bool serving = data.sites && data.serving.size() == data.lon.size();
    for (size_t r = 0; r < data.lon.size(); ++r) {
        if (!IsValidFix(data.lon[r], data.lat[r])) continue;
        take(data.lon[r], data.lat[r]);
        // The serving sites too, so that their lines end on the map.
        if (serving && data.serving[r] >= 0) {
            const Site& s = data.sites->sites[static_cast<size_t>(data.serving[r])];
            take(s.lon, s.lat);
        }
    }
    if (!(minLon <= maxLon)) return;
    m_empty = false;
    m_lon0 = (minLon + maxLon) / 2;
    m_lat0 = (minLat + maxLat) / 2;
    // An equirectangular projection about the centre, where a degree of longitude shrinks by the
    // cosine of the centre latitude. The smaller of the two fits, with 6 % padding per side, sets
    // one scale for both directions. Example: a 1200 × 800 canvas gives a 902 × 708 box, and a
    // 2000 × 1000 m route gets 0.397 px/m, about 2.5 m per pixel.
    const double perLon = kMetresPerDegree * std::cos(m_lat0 * M_PI / 180);
    // A route of one place still gets a map of some hundred metres.
    const double spanX = std::max((maxLon - minLon) * perLon, 100.0);
    const double spanY = std::max((maxLat - minLat) * kMetresPerDegree, 100.0);
    const double pad = 0.06;
    const double pxPerMetre = std::min(m_width * (1 - 2 * pad) / spanX, m_height * (1 - 2 * pad) / spanY);
    m_kx = pxPerMetre * perLon;
    m_ky = pxPerMetre * kMetresPerDegree;
    m_metresPerPixel = 1 / pxPerMetre;
    m_x0 = m_left + m_width / 2;
    m_y0 = m_top + m_height / 2;
}

// Takes the median of the positive steps between successive non-NaN times, multiplied by ten, with
// a minimum of 5; with no such step the result is 5. Example: steps 1, 1, 2 give median 1 and gap
// 10. For an even count, nth_element picks the upper middle step.
double TimelineGap(const std::vector<double>& times) {
    std::vector<double> steps;
    double last = NAN;
    for (double t : times) {
        if (std::isnan(t)) continue;
        if (!std::isnan(last) && t > last) steps.push_back(t - last);
        last = t;
    }
    if (steps.empty()) return 5;
    std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() / 2), steps.end());
    return std::max(5.0, 10 * steps[steps.size() / 2]);
}

std::string CountText(size_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit whose remaining digit count is a multiple of 3, so
        // 1234567 becomes 1,234,567.
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string IELabel(const IERef& ie) { return ie.unit.empty() ? ie.name : ie.name + " (" + ie.unit + ")"; }

void DrawTitle(Canvas& canvas, const PlotData& data, const std::vector<char>* shown, size_t count,
               const char* what) {
    double first = INFINITY, last = -INFINITY;
    for (size_t r = 0; r < data.time.size(); ++r) {
        if ((shown && !(*shown)[r]) || std::isnan(data.time[r])) continue;
        first = std::min(first, data.time[r]);
        last = std::max(last, data.time[r]);
    }
    canvas.Text(data.stream + "  ·  " + IELabel(data.ie), kMargin, 14, 19, kInk, 0, true);
    std::string span = "no record time";
    if (first <= last) {
        // Whole seconds are enough for a title; the date once when both share it.
        std::string from = TimeText(first), to = TimeText(last);
        from = from.substr(0, from.rfind('.'));
        to = to.substr(0, to.rfind('.'));
        // When both texts start with the same ten characters, the end drops its first eleven: the
        // date and the space after it.
        if (from.size() > 10 && to.size() > 10 && from.compare(0, 10, to, 0, 10) == 0) to = to.substr(11);
        span = from + " – " + to;
    }
    canvas.Text(span + "  ·  " + CountText(count) + " " + what, kMargin, 42, 14, kMuted);
}

bool IsPictureName(const std::string& path) {
    PlotFormat format;
    return FormatOf(path, format);
}

bool WritePlot(const PlotData& data, const Bins& bins, const PlotOptions& options,
               const std::string& path, std::string& error) {
    PlotFormat format;
    if (!FormatOf(path, format)) {
        error = "--out must end in .png, .svg or .pdf: " + path;
        return false;
    }
    if (options.width < PlotOptions::kMinWidth || options.height < PlotOptions::kMinHeight ||
        options.width > PlotOptions::kMaxSide || options.height > PlotOptions::kMaxSide) {
        error = "--size must lie between " + std::to_string(PlotOptions::kMinWidth) + "x" +
                std::to_string(PlotOptions::kMinHeight) + " and " + std::to_string(PlotOptions::kMaxSide) +
                "x" + std::to_string(PlotOptions::kMaxSide);
        return false;
    }
    // The product is computed in long, so large sides do not overflow int before the comparison.
    if (static_cast<long>(options.width) * options.height > PlotOptions::kMaxPixels) {
        error = "--size " + std::to_string(options.width) + "x" + std::to_string(options.height) +
                " makes more than " + CountText(PlotOptions::kMaxPixels) + " pixels";
        return false;
    }
    if (data.value.size() != data.time.size() || data.lon.size() != data.time.size() ||
        data.lat.size() != data.time.size()) {
        error = "the columns of the rows differ in length";
        return false;
    }
    if (data.time.empty()) {
        error = "stream " + data.stream + " has no rows";
        return false;
    }
    // Whatever cannot be drawn is found before a file is made.
    const bool anyValue = std::any_of(data.value.begin(), data.value.end(), [](double v) { return !std::isnan(v); });
    if (options.kind == PlotKind::Map) {
        if (MapFrame(data, options.width, options.height).Empty()) {
            error = "stream " + data.stream + " has no valid position fix to draw a map of";
            return false;
        }
    } else if (!anyValue) {
        error = "stream " + data.stream + " has no value of " + data.ie.name + " to draw";
        return false;
    }
    PlotFile file;
    if (!file.Open(path, error)) return false;
    Canvas canvas(format, options.width, options.height, file);
    bool drawn = false;
    switch (options.kind) {
    case PlotKind::Map: drawn = DrawMap(canvas, data, bins, error); break;
    case PlotKind::Cdf: drawn = DrawCdf(canvas, data, bins, error); break;
    case PlotKind::Histogram: drawn = DrawHistogram(canvas, data, bins, error); break;
    case PlotKind::Timeline: drawn = DrawTimeline(canvas, data, bins, error); break;
    }
    // The && chain stops at the first failure, so a failed draw or Finish never reaches Commit.
    return drawn && canvas.Finish(error) && file.Commit(error);
}

}  // namespace viz
