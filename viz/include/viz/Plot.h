// Pictures of one IE of a stream: a route map coloured by threshold bins, a
// CDF, a histogram or a timeline, drawn with Cairo (text shaped by Pango)
// into a PNG, SVG or PDF file.
#pragma once

#include <string>
#include <vector>

#include "viz/Bins.h"
#include "viz/StreamValues.h"

namespace viz {

struct SiteTable;

enum class PlotKind { Map, Cdf, Histogram, Timeline };

// What a picture shows: per row of the stream, its time, value and fix (NaN
// where there is none) and the site serving it (-1 when none is known).
struct PlotData {
    std::string stream;
    IERef ie;
    std::vector<double> time, value, lon, lat;
    std::vector<int> serving;        // empty, or one per row: index into sites->sites
    const SiteTable* sites = nullptr;  // drawn on a map when given
};

struct PlotOptions {
    PlotKind kind = PlotKind::Map;
    int width = 1200, height = 900;  // pixels (points for SVG and PDF)
    static constexpr int kMinWidth = 480, kMinHeight = 360, kMaxSide = 10000;
    // A picture in memory takes four bytes a pixel: at most about 200 MB.
    static constexpr long kMaxPixels = 50000000;
};

// Whether a row's position is a fix a map can place: both ends present and
// in range, and not the (0, 0) a receiver reports before it has one.
bool IsValidFix(double lon, double lat);

// Where a map puts things: an equirectangular projection about the centre of
// the route (and the serving sites), scaled alike in both directions so that
// north is up and a metre is as long either way.
class MapFrame {
public:
    // The frame of the map area of a picture of the given size; Empty() when
    // the data hold no valid fix.
    MapFrame(const PlotData& data, int width, int height);
    bool Empty() const { return m_empty; }
    // Pixel position of a longitude and latitude.
    double X(double lon) const { return m_x0 + (lon - m_lon0) * m_kx; }
    double Y(double lat) const { return m_y0 - (lat - m_lat0) * m_ky; }
    double MetresPerPixel() const { return m_metresPerPixel; }
    // The map area: left, top, width, height.
    double Left() const { return m_left; }
    double Top() const { return m_top; }
    double Width() const { return m_width; }
    double Height() const { return m_height; }

private:
    bool m_empty = true;
    double m_lon0 = 0, m_lat0 = 0, m_x0 = 0, m_y0 = 0, m_kx = 1, m_ky = 1, m_metresPerPixel = 1;
    double m_left = 0, m_top = 0, m_width = 0, m_height = 0;
};

// Gap between rows of a timeline above which the line breaks: ten times the
// usual (median) step between values, at least five seconds.
double TimelineGap(const std::vector<double>& times);

// Whether path ends in an extension WritePlot knows (.png, .svg, .pdf).
bool IsPictureName(const std::string& path);

// Draws the picture into path (PNG, SVG or PDF by its extension), written
// beside it and renamed into place, so that a failure leaves no picture and
// an earlier one untouched. False with a message when the data cannot make
// the picture (no value, no fix for a map) or the file cannot be written.
bool WritePlot(const PlotData& data, const Bins& bins, const PlotOptions& options,
               const std::string& path, std::string& error);

}  // namespace viz
