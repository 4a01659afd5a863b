// The route map: every row with a fix as a dot coloured by its value's bin,
// grey without a value; cell sites with their sectors and a line from each
// row to its serving site; legend with shares, scale bar and north arrow.
#include <algorithm>
#include <cmath>
#include <memory>

#include "Draw.h"
#include "viz/Sites.h"
#include "viz/Stats.h"

namespace viz {
namespace {

// On a 7-pixel stamp centred at 3.5, a dot of this radius spans 0.5..6.5 and fits inside.
constexpr double kDotRadius = 3;
constexpr int kStampSide = 7;  // odd: the dot's centre is the centre of a pixel
constexpr Rgb kSiteInk{0.10, 0.10, 0.30};
constexpr double kSectorLength = 26;

// A dot of one colour, drawn once and painted wherever a point of its colour goes.
class Stamp {
public:
    // The new ARGB surface starts fully transparent, so only the disc carries colour; the pattern
    // reads from this surface whenever Paint fills with it.
    explicit Stamp(const Rgb& c) {
        m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kStampSide, kStampSide);
        cairo_t* cr = cairo_create(m_surface);
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
        cairo_arc(cr, kStampSide / 2.0, kStampSide / 2.0, kDotRadius, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_destroy(cr);
        m_pattern = cairo_pattern_create_for_surface(m_surface);
    }
    ~Stamp() {
        cairo_pattern_destroy(m_pattern);
        cairo_surface_destroy(m_surface);
    }
    Stamp(const Stamp&) = delete;
    Stamp& operator=(const Stamp&) = delete;
    // Paints the dot centred on the pixel that holds (x, y).
    void Paint(cairo_t* cr, double x, double y) const {
        // kStampSide / 2 is the integer 3, so x = 100.7 gives left 97 and a disc centred at 100.5,
        // the middle of pixel 100. The matrix moves the stamp's origin to (left, top), and only
        // that square is filled.
        const double left = std::floor(x) - kStampSide / 2, top = std::floor(y) - kStampSide / 2;
        cairo_matrix_t m;
        cairo_matrix_init_translate(&m, -left, -top);
        cairo_pattern_set_matrix(m_pattern, &m);
        cairo_set_source(cr, m_pattern);
        cairo_rectangle(cr, left, top, kStampSide, kStampSide);
        cairo_fill(cr);
    }

private:
    cairo_surface_t* m_surface;
    cairo_pattern_t* m_pattern;
};

// Draws the points of rows in order: into a raster through stamps, as vector
// dots otherwise (runs of one colour in one path).
void DrawPoints(Canvas& canvas, const MapFrame& frame, const PlotData& data,
                const std::vector<int>& colourOf, const std::vector<Rgb>& colours,
                const std::vector<size_t>& order) {
    cairo_t* cr = canvas.cr();
    // colourOf gives each row an index into colours, so colours needs an entry for every index
    // used, the no-value colour included. In a raster, each point is one small image fill rather
    // than an arc path.
    if (canvas.IsRaster()) {
        std::vector<std::unique_ptr<Stamp>> stamps;
        for (const Rgb& c : colours) stamps.push_back(std::make_unique<Stamp>(c));
        for (size_t r : order)
            stamps[static_cast<size_t>(colourOf[r])]->Paint(cr, frame.X(data.lon[r]), frame.Y(data.lat[r]));
        return;
    }
    // Consecutive points of one colour share a path that is filled once; new_sub_path keeps each
    // arc from being joined to the previous one by a line.
    int current = -1;
    for (size_t r : order) {
        if (colourOf[r] != current) {
            if (current >= 0) cairo_fill(cr);
            current = colourOf[r];
            canvas.SetColour(colours[static_cast<size_t>(current)]);
        }
        const double x = std::floor(frame.X(data.lon[r])) + 0.5, y = std::floor(frame.Y(data.lat[r])) + 0.5;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, kDotRadius, 0, 2 * M_PI);
    }
    if (current >= 0) cairo_fill(cr);
}

// A round length (1, 2 or 5 times a power of ten metres) at most a quarter of
// the map's width, with its text.
void DrawScaleBar(Canvas& canvas, const MapFrame& frame) {
    // metres starts at the power of ten not above a quarter of the map width, then takes 5 or 2
    // times that if it still fits. Example: 730 m gives 100, then 500; 1800 m gives 1000, since
    // 5000 and 2000 exceed it, shown as "1 km".
    const double most = frame.Width() / 4 * frame.MetresPerPixel();
    double metres = std::pow(10.0, std::floor(std::log10(most)));
    for (double m : {5.0, 2.0})
        if (metres * m <= most) {
            metres *= m;
            break;
        }
    const double px = metres / frame.MetresPerPixel();
    char text[32];
    if (metres >= 1000)
        std::snprintf(text, sizeof text, "%g km", metres / 1000);
    else
        std::snprintf(text, sizeof text, "%g m", metres);
    cairo_t* cr = canvas.cr();
    const double x = frame.Left() + 14, y = frame.Top() + frame.Height() - 16;
    // A translucent white box lies behind the bar and its text.
    canvas.SetColour({1, 1, 1}, 0.8);
    cairo_rectangle(cr, x - 8, y - 26, px + 16, 34);
    cairo_fill(cr);
    canvas.SetColour(kInk);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, x, y - 6);
    cairo_line_to(cr, x, y);
    cairo_line_to(cr, x + px, y);
    cairo_line_to(cr, x + px, y - 6);
    cairo_stroke(cr);
    canvas.Text(text, x + px / 2, y - 24, 12, kInk, 0.5);
}

// Draws an upward arrowhead in the map's top right corner, with the N centred above it.
void DrawNorthArrow(Canvas& canvas, const MapFrame& frame) {
    cairo_t* cr = canvas.cr();
    const double x = frame.Left() + frame.Width() - 26, y = frame.Top() + 14;
    canvas.SetColour(kInk);
    cairo_move_to(cr, x, y + 18);
    cairo_line_to(cr, x + 8, y + 40);
    cairo_line_to(cr, x, y + 34);
    cairo_line_to(cr, x - 8, y + 40);
    cairo_close_path(cr);
    cairo_fill(cr);
    canvas.Text("N", x, y, 14, kInk, 0.5, true);
}

void DrawSites(Canvas& canvas, const MapFrame& frame, const SiteTable& table) {
    cairo_t* cr = canvas.cr();
    std::vector<const Site*> seen;
    for (const Site& s : table.sites) {
        const double x = frame.X(s.lon), y = frame.Y(s.lat);
        // Sites outside the frame are skipped and also left out of the name pass.
        if (x < frame.Left() || x > frame.Left() + frame.Width() || y < frame.Top() ||
            y > frame.Top() + frame.Height())
            continue;
        seen.push_back(&s);
        for (const Sector& sector : s.sectors) {
            canvas.SetColour(kSiteInk, 0.22);
            // A sector without an azimuth becomes a disc of 0.6 times the sector length; any other
            // becomes a wedge ±0.3 radians about its direction. Each is filled faintly, then
            // outlined along the same preserved path.
            if (std::isnan(sector.azimuth)) {
                cairo_arc(cr, x, y, kSectorLength * 0.6, 0, 2 * M_PI);
            } else {
                // Azimuth is clockwise from north; Cairo's angles clockwise from east.
                const double a = (sector.azimuth - 90) * M_PI / 180;
                cairo_move_to(cr, x, y);
                cairo_arc(cr, x, y, kSectorLength, a - 0.3, a + 0.3);
                cairo_close_path(cr);
            }
            cairo_fill_preserve(cr);
            canvas.SetColour(kSiteInk, 0.8);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        canvas.SetColour({1, 1, 1});
        cairo_rectangle(cr, x - 4, y - 4, 8, 8);
        cairo_fill_preserve(cr);
        canvas.SetColour(kSiteInk);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    // Names only where they can still be read.
    if (seen.size() > 300) return;
    // Names come after all markers, so no later site covers a name. Each sits 7 pixels right and 4
    // down of its site, over a white box sized by Measure.
    for (const Site* s : seen) {
        if (s->name.empty()) continue;
        const double x = frame.X(s->lon) + 7, y = frame.Y(s->lat) + 4;
        const TextSize size = canvas.Measure(s->name, 11);
        canvas.SetColour({1, 1, 1}, 0.75);
        cairo_rectangle(cr, x - 1, y - 1, size.width + 2, size.height + 2);
        cairo_fill(cr);
        canvas.Text(s->name, x, y, 11, kSiteInk);
    }
}

void DrawServingLines(Canvas& canvas, const MapFrame& frame, const PlotData& data,
                      const std::vector<char>& shown) {
    cairo_t* cr = canvas.cr();
    cairo_set_line_width(cr, 0.6);
    canvas.SetColour(kSiteInk, 0.35);
    size_t n = 0;
    // Each shown row with a serving index of 0 or more gets a line to the site at that index in
    // data.sites.
    for (size_t r = 0; r < data.serving.size(); ++r) {
        if (!shown[r] || data.serving[r] < 0) continue;
        const Site& s = data.sites->sites[static_cast<size_t>(data.serving[r])];
        cairo_move_to(cr, frame.X(data.lon[r]), frame.Y(data.lat[r]));
        cairo_line_to(cr, frame.X(s.lon), frame.Y(s.lat));
        // Stroked in parts: one path of a million lines costs more than its parts.
        if (++n % 4096 == 0) cairo_stroke(cr);
    }
    cairo_stroke(cr);
}

// Lists the bins highest first, then no value. bin is n - 1 - k for k < n, and n at the end, the
// slot counts uses for rows without a value. Example: n = 3 gives bins 2, 1, 0, then 3.
void DrawLegend(Canvas& canvas, const PlotData& data, const Bins& bins,
                const std::vector<size_t>& counts, bool sites, bool serving) {
    const double left = canvas.Width() - kMargin - kLegendWidth;
    double y = kTitleBand;
    cairo_t* cr = canvas.cr();
    y += canvas.Text(IELabel(data.ie), left, y, 14, kInk, 0, true).height + 8;
    // Highest values on top, as a reader scans a scale; no value last.
    const std::vector<double> shares = Shares(counts);
    const size_t n = bins.Count();
    for (size_t k = 0; k <= n; ++k) {
        const size_t bin = k < n ? n - 1 - k : n;
        const Rgb colour = bin < n ? bins.Colour(bin) : kNoValueColour;
        const std::string label = bin < n ? bins.Label(bin) : "no value";
        canvas.SetColour(colour);
        cairo_arc(cr, left + 8, y + 9, 6, 0, 2 * M_PI);
        cairo_fill(cr);
        canvas.Text(label, left + 22, y, 13, kInk);
        char share[32];
        std::snprintf(share, sizeof share, "%.1f %%", shares[bin]);
        canvas.Text(share, left + kLegendWidth, y, 13, kInk, 1);
        y += 22;
    }
    y += 4;
    canvas.SetColour(kRule);
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, left, y);
    cairo_line_to(cr, left + kLegendWidth, y);
    cairo_stroke(cr);
    y += 8;
    size_t total = 0;
    // The total counts every point with a valid fix, with or without a value.
    for (size_t c : counts) total += c;
    y += canvas.Text("share of " + CountText(total) + " points", left, y, 12, kMuted).height + 4;
    if (sites) {
        canvas.SetColour({1, 1, 1});
        cairo_rectangle(cr, left + 4, y + 5, 8, 8);
        cairo_fill_preserve(cr);
        canvas.SetColour(kSiteInk);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        y += canvas.Text("cell site and sectors", left + 22, y, 12, kMuted).height + 4;
    }
    if (serving) {
        canvas.SetColour(kSiteInk, 0.6);
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, left, y + 9);
        cairo_line_to(cr, left + 16, y + 9);
        cairo_stroke(cr);
        canvas.Text("to the serving cell's site", left + 22, y, 12, kMuted);
    }
}

}  // namespace

bool DrawMap(Canvas& canvas, const PlotData& data, const Bins& bins, std::string& error) {
    // Makes the same check as WritePlot, so DrawMap also reports a map without fixes when called
    // on its own.
    const MapFrame frame(data, canvas.Width(), canvas.Height());
    if (frame.Empty()) {
        error = "stream " + data.stream + " has no valid position fix to draw a map of";
        return false;
    }
    const size_t rows = data.time.size();
    // Index Count() stands for no value: it is the extra slot in counts and the last entry in
    // colours.
    const size_t noValue = bins.Count();
    std::vector<char> shown(rows, 0);
    std::vector<int> colourOf(rows, 0);
    std::vector<size_t> counts(bins.Count() + 1, 0);
    // Points without a value first, so that those with one lie on top.
    std::vector<size_t> order;
    order.reserve(rows);
    // The first pass marks rows with a valid fix as shown, gives each its colour index, counts it
    // and queues the rows without a value. The second pass appends the valued rows, keeping row
    // order within each group.
    for (size_t r = 0; r < rows; ++r) {
        if (!IsValidFix(data.lon[r], data.lat[r])) continue;
        shown[r] = 1;
        const size_t bin = std::isnan(data.value[r]) ? noValue : bins.Of(data.value[r]);
        colourOf[r] = static_cast<int>(bin);
        ++counts[bin];
        if (bin == noValue) order.push_back(r);
    }
    for (size_t r = 0; r < rows; ++r)
        if (shown[r] && static_cast<size_t>(colourOf[r]) != noValue) order.push_back(r);
    std::vector<Rgb> colours;
    for (size_t b = 0; b < bins.Count(); ++b) colours.push_back(bins.Colour(b));
    colours.push_back(kNoValueColour);

    DrawTitle(canvas, data, &shown, order.size(), "points");
    cairo_t* cr = canvas.cr();
    // The background is filled and then clips the serving lines, points and sites, drawn in that
    // order so sites lie on top. restore lifts the clip before the border, scale bar, north arrow
    // and legend.
    cairo_save(cr);
    cairo_rectangle(cr, frame.Left(), frame.Top(), frame.Width(), frame.Height());
    canvas.SetColour({0.975, 0.975, 0.965});
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    // Serving lines need the site table, one serving entry per row, and at least one row that
    // names a site.
    const bool serving = data.sites && data.serving.size() == rows &&
                         std::any_of(data.serving.begin(), data.serving.end(), [](int s) { return s >= 0; });
    if (serving) DrawServingLines(canvas, frame, data, shown);
    DrawPoints(canvas, frame, data, colourOf, colours, order);
    if (data.sites) DrawSites(canvas, frame, *data.sites);
    cairo_restore(cr);
    canvas.SetColour(kRule);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, frame.Left() + 0.5, frame.Top() + 0.5, frame.Width() - 1, frame.Height() - 1);
    cairo_stroke(cr);
    DrawScaleBar(canvas, frame);
    DrawNorthArrow(canvas, frame);
    DrawLegend(canvas, data, bins, counts, data.sites != nullptr, serving);
    return true;
}

}  // namespace viz
