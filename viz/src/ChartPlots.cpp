// The charts of an IE's values: CDF, histogram and timeline, each beside a
// panel with the statistics (count, mean, median, 5th and 95th percentiles)
// and the threshold bins with their shares of the values.
#include <algorithm>
#include <cmath>

#include "Draw.h"
#include "viz/Stats.h"

namespace viz {
namespace {

// A rectangle in canvas pixels; Right and Bottom give its far edges.
struct Area {
    double left, top, width, height;
    double Right() const { return left + width; }
    double Bottom() const { return top + height; }
};

// A linear scale from lo..hi onto a pixel span from..to. Passing Bottom then top as from and to
// makes larger values sit higher. Map divides by hi - lo, so callers keep the two apart, as
// ValueAxis does.
struct Axis {
    double lo, hi;
    double Map(double v, double from, double to) const { return from + (v - lo) / (hi - lo) * (to - from); }
};

struct Tick {
    double at;
    std::string text;
};

// Leaves 64 pixels left of the plot for y tick texts and the rotated label, the legend column plus
// two margins on the right, and 44 pixels below for the x ticks and label. Example: a 1200 × 800
// canvas gives left 80, top 84, width 838, height 656.
Area ChartArea(const Canvas& canvas) {
    const double left = kMargin + 64, top = kTitleBand + 8;
    return {left, top, canvas.Width() - left - 2 * kMargin - kLegendWidth, canvas.Height() - top - kMargin - 44};
}

// Round steps (1, 2 or 5 times a power of ten) over [lo, hi], about count of them.
std::vector<Tick> NumberTicks(const Axis& axis, int count) {
    // Example: span 0..100 with count 8 gives raw 12.5 and power 10; 2 × 10 is the first multiple
    // reaching 12.5, so the step is 20 and the ticks are 0, 20, …, 100. When raw exceeds 5 ×
    // power, the step stays at 10 × power.
    const double raw = (axis.hi - axis.lo) / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * power;
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= raw) {
            step = m * power;
            break;
        }
    std::vector<Tick> ticks;
    // The 1e-9 tolerances keep a tick that lies on lo or hi despite rounding error, and 4 × count
    // caps how many ticks are made.
    const double first = std::ceil(axis.lo / step - 1e-9);
    for (int k = 0; k <= 4 * count && (first + k) * step <= axis.hi + step * 1e-9; ++k)
        ticks.push_back({(first + k) * step, NumberText((first + k) * step)});
    return ticks;
}

// Like NumberTicks, but with clock spans in seconds; a raw step beyond a week is rounded up to
// whole weeks. Example: a one-hour span with count 7 gives raw 514 s, so step 600, a tick every
// ten minutes.
std::vector<Tick> TimeTicks(const Axis& axis, int count) {
    static constexpr double kSteps[] = {1,    2,    5,    10,    15,    30,    60,   120,
                                        300,  600,  900,  1800,  3600,  7200,  10800, 21600,
                                        43200, 86400, 172800, 604800};
    const double raw = (axis.hi - axis.lo) / count;
    constexpr double kWeek = kSteps[std::size(kSteps) - 1];
    double step = std::ceil(raw / kWeek) * kWeek;
    for (double s : kSteps)
        if (s >= raw) {
            step = s;
            break;
        }
    const bool days = axis.hi - axis.lo > 86400;
    std::vector<Tick> ticks;
    for (double t = std::ceil(axis.lo / step) * step; t <= axis.hi; t += step) {
        std::string text = TimeText(t);
        // When the text has no '.', rfind gives npos and substr keeps the text whole.
        text = text.substr(0, text.rfind('.'));  // whole seconds
        // "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS": the part worth reading.
        const size_t clock = text.size() > 10 ? 11 : 0;
        if (days && clock) text = text.substr(5, 11);          // "MM-DD HH:MM"
        else if (step >= 60) text = text.substr(clock, 5);     // "HH:MM"
        else text = text.substr(clock);                        // "HH:MM:SS"
        ticks.push_back({t, text});
    }
    return ticks;
}

// Grid lines are drawn first, so the frame and the texts lie over them.
void DrawAxes(Canvas& canvas, const Area& area, const Axis& x, const std::vector<Tick>& xTicks,
              const Axis& y, const std::vector<Tick>& yTicks, const std::string& xLabel,
              const std::string& yLabel) {
    cairo_t* cr = canvas.cr();
    cairo_set_line_width(cr, 1);
    canvas.SetColour({0.92, 0.92, 0.92});
    for (const Tick& t : yTicks) {
        // Rounding to a pixel and adding 0.5 puts a 1-pixel line on one pixel row instead of
        // blurring it over two.
        const double py = std::round(y.Map(t.at, area.Bottom(), area.top)) + 0.5;
        cairo_move_to(cr, area.left, py);
        cairo_line_to(cr, area.Right(), py);
    }
    for (const Tick& t : xTicks) {
        const double px = std::round(x.Map(t.at, area.left, area.Right())) + 0.5;
        cairo_move_to(cr, px, area.top);
        cairo_line_to(cr, px, area.Bottom());
    }
    cairo_stroke(cr);
    canvas.SetColour(kMuted);
    cairo_rectangle(cr, area.left + 0.5, area.top + 0.5, area.width - 1, area.height - 1);
    cairo_stroke(cr);
    for (const Tick& t : yTicks)
        canvas.Text(t.text, area.left - 6, y.Map(t.at, area.Bottom(), area.top) - 7, 12, kInk, 1);
    for (const Tick& t : xTicks)
        canvas.Text(t.text, x.Map(t.at, area.left, area.Right()), area.Bottom() + 4, 12, kInk, 0.5);
    canvas.Text(xLabel, area.left + area.width / 2, area.Bottom() + 22, 13, kInk, 0.5, true);
    // The y label is drawn after a quarter turn anticlockwise about a point at the left margin,
    // halfway down the plot, so it reads upwards centred on the axis. Save and restore undo the
    // turn for later drawing.
    cairo_save(cr);
    cairo_translate(cr, kMargin, area.top + area.height / 2);
    cairo_rotate(cr, -M_PI / 2);
    canvas.Text(yLabel, 0, -2, 13, kInk, 0.5, true);
    cairo_restore(cr);
}

// The statistics and the bins with their shares, right of the chart.
void DrawPanel(Canvas& canvas, const PlotData& data, const Bins& bins, const Summary& s,
               const std::vector<double>& values) {
    // The texts' heights and fixed steps advance y, so the items stack down the same column the
    // map uses for its legend.
    cairo_t* cr = canvas.cr();
    const double left = canvas.Width() - kMargin - kLegendWidth;
    double y = kTitleBand;
    y += canvas.Text(IELabel(data.ie), left, y, 14, kInk, 0, true).height + 8;
    char missing[32];
    std::snprintf(missing, sizeof missing, "%.1f %%", s.missing);
    const std::pair<const char*, std::string> lines[] = {
        {"count", CountText(s.count)}, {"missing", missing},
        {"mean", NumberText(s.mean)},  {"median", NumberText(s.median)},
        {"p5", NumberText(s.p5)},      {"p95", NumberText(s.p95)},
        {"min", NumberText(s.min)},    {"max", NumberText(s.max)}};
    for (const auto& [name, value] : lines) {
        canvas.Text(name, left, y, 13, kMuted);
        // Values are right-aligned against the column's right edge.
        canvas.Text(value, left + kLegendWidth, y, 13, kInk, 1);
        y += 20;
    }
    y += 6;
    canvas.SetColour(kRule);
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, left, y);
    cairo_line_to(cr, left + kLegendWidth, y);
    cairo_stroke(cr);
    y += 10;
    const std::vector<size_t> counts = bins.Counts(values);
    const std::vector<double> shares = Shares(counts);
    // Counting down lists the highest bin first; with no bins the loop does not run.
    for (size_t k = bins.Count(); k-- > 0;) {
        canvas.SetColour(bins.Colour(k));
        cairo_rectangle(cr, left + 2, y + 3, 12, 12);
        cairo_fill(cr);
        canvas.Text(bins.Label(k), left + 22, y, 13, kInk);
        char share[32];
        std::snprintf(share, sizeof share, "%.1f %%", shares[k]);
        canvas.Text(share, left + kLegendWidth, y, 13, kInk, 1);
        y += 22;
    }
    canvas.Text("share of the values", left, y + 4, 12, kMuted);
}

// Values only, ascending.
std::vector<double> SortedValues(const PlotData& data) {
    // NaN marks a row without a value, so the result may be shorter than the rows.
    std::vector<double> v;
    for (double x : data.value)
        if (!std::isnan(x)) v.push_back(x);
    std::sort(v.begin(), v.end());
    return v;
}

// At least a millionth of the values' size wide, so that round steps exist
// between its ends.
Axis ValueAxis(double lo, double hi) {
    // Example: lo = hi = -80 gives least 8e-5, and the axis becomes -81..-79, since the half-width
    // is at least 1. Halving each end before adding keeps the midpoint from overflowing.
    const double least = std::max(1e-6 * std::max(std::fabs(lo), std::fabs(hi)), 1e-9);
    if (hi - lo < least) {
        const double mid = lo / 2 + hi / 2;
        return {mid - std::max(least, 1.0), mid + std::max(least, 1.0)};
    }
    return {lo, hi};
}

}  // namespace

bool DrawCdf(Canvas& canvas, const PlotData& data, const Bins& bins, std::string&) {
    // v.front() and v.back() below need a value; WritePlot refuses data without one before any
    // kind is drawn.
    const std::vector<double> v = SortedValues(data);
    const Summary s = Summarize(v, data.value.size());
    DrawTitle(canvas, data, nullptr, v.size(), "values");
    const Area area = ChartArea(canvas);
    const Axis x = ValueAxis(v.front(), v.back()), y{0, 100};
    DrawAxes(canvas, area, x, NumberTicks(x, 8), y, NumberTicks(y, 5), IELabel(data.ie),
             "share of values ≤ x (%)");
    cairo_t* cr = canvas.cr();
    // Marks at the percentiles the panel gives.
    cairo_set_line_width(cr, 1);
    // The dash pattern stays on the context, so it is set back to solid right after these marks
    // are stroked.
    const double dashes[] = {4, 3};
    cairo_set_dash(cr, dashes, 2, 0);
    canvas.SetColour(kMuted);
    for (double p : {s.p5, s.median, s.p95}) {
        const double px = x.Map(p, area.left, area.Right());
        cairo_move_to(cr, px, area.top);
        cairo_line_to(cr, px, area.Bottom());
    }
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    // The steps of the distribution, each in the colour of its value's bin
    // (one line for each bin's run of steps).
    cairo_set_line_width(cr, 2);
    // The curve starts at the bottom at the smallest value. Each group of equal values rises at
    // that value to j / n, the share not above it, then runs flat to the next distinct value or
    // the right edge. Example: for v = {1, 1, 3} it rises at 1 to 66.7 %, runs flat to 3, rises to
    // 100 %, then runs flat to the edge.
    const double n = static_cast<double>(v.size());
    double lastY = area.Bottom();
    size_t bin = bins.Of(v.front());
    cairo_move_to(cr, x.Map(v.front(), area.left, area.Right()), lastY);
    for (size_t i = 0; i < v.size();) {
        size_t j = i;
        while (j < v.size() && v[j] == v[i]) ++j;  // equal values make one step
        const double px = x.Map(v[i], area.left, area.Right());
        const double py = y.Map(100.0 * static_cast<double>(j) / n, area.Bottom(), area.top);
        const double nextX = j < v.size() ? x.Map(v[j], area.left, area.Right()) : area.Right();
        // On a bin change the path so far is stroked in the old bin's colour, since Cairo uses the
        // source set at stroke time. The new path restarts at the previous height, so the rise is
        // drawn in the new colour.
        if (bins.Of(v[i]) != bin) {
            canvas.SetColour(bins.Colour(bin));
            cairo_stroke(cr);
            bin = bins.Of(v[i]);
            cairo_move_to(cr, px, lastY);
        }
        cairo_line_to(cr, px, py);
        cairo_line_to(cr, nextX, py);
        lastY = py;
        i = j;
    }
    canvas.SetColour(bins.Colour(bin));
    cairo_stroke(cr);
    DrawPanel(canvas, data, bins, s, v);
    return true;
}

bool DrawHistogram(Canvas& canvas, const PlotData& data, const Bins& bins, std::string&) {
    const std::vector<double> v = SortedValues(data);
    const Summary s = Summarize(v, data.value.size());
    DrawTitle(canvas, data, nullptr, v.size(), "values");
    // Bars of a round width, about forty of them; whole numbers get bars
    // centred on them.
    const bool whole = std::all_of(v.begin(), v.end(), [](double x) { return x == std::round(x); });
    const double span = std::max(v.back() - v.front(), whole ? 1.0 : 1e-9);
    const double raw = span / 40;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double width = 10 * power;
    // The candidates add 2.5 to 1, 2 and 5. For whole numbers the width is then rounded to a whole
    // number of at least 1, so 2.5 becomes 3.
    for (double m : {1.0, 2.0, 2.5, 5.0})
        if (m * power >= raw) {
            width = m * power;
            break;
        }
    if (whole) width = std::max(1.0, std::round(width));
    // Example: whole values from -120 to -70 give raw 1.25, width 2, start -121 and 26 bars. The
    // first bar spans -121..-119, centred on -120; the last spans -71..-69 and holds -70.
    const double start = whole ? std::floor(v.front() / width) * width - width / 2
                               : std::floor(v.front() / width) * width;
    const size_t count = static_cast<size_t>(std::floor((v.back() - start) / width)) + 1;
    std::vector<size_t> bars(count, 0);
    // Clamping to the last bar keeps a value that rounding puts one bar too far inside the array.
    for (double x : v) ++bars[std::min(count - 1, static_cast<size_t>(std::floor((x - start) / width)))];
    const double top = 100.0 * static_cast<double>(*std::max_element(bars.begin(), bars.end())) /
                       static_cast<double>(v.size());

    const Area area = ChartArea(canvas);
    const Axis x{start, start + width * static_cast<double>(count)};
    const Axis y{0, top * 1.08};
    DrawAxes(canvas, area, x, NumberTicks(x, 8), y, NumberTicks(y, 5), IELabel(data.ie),
             "share of values (%)");
    cairo_t* cr = canvas.cr();
    for (size_t b = 0; b < count; ++b) {
        if (!bars[b]) continue;
        const double lo = start + width * static_cast<double>(b);
        const double x0 = x.Map(lo, area.left, area.Right()), x1 = x.Map(lo + width, area.left, area.Right());
        const double y1 = y.Map(100.0 * static_cast<double>(bars[b]) / static_cast<double>(v.size()),
                                area.Bottom(), area.top);
        // A bar takes the colour of its midpoint's bin and is drawn one pixel narrower than its
        // slot, but at least one pixel wide.
        canvas.SetColour(bins.Colour(bins.Of(lo + width / 2)));
        cairo_rectangle(cr, x0, y1, std::max(1.0, x1 - x0 - 1), area.Bottom() - y1);
        cairo_fill(cr);
    }
    DrawPanel(canvas, data, bins, s, v);
    return true;
}

bool DrawTimeline(Canvas& canvas, const PlotData& data, const Bins& bins, std::string& error) {
    std::vector<size_t> rows;
    double t0 = INFINITY, t1 = -INFINITY;
    for (size_t r = 0; r < data.value.size(); ++r) {
        // Only rows with both a value and a time can be placed; t0 and t1 are the earliest and
        // latest of their times.
        if (std::isnan(data.value[r]) || std::isnan(data.time[r])) continue;
        rows.push_back(r);
        t0 = std::min(t0, data.time[r]);
        t1 = std::max(t1, data.time[r]);
    }
    if (rows.empty()) {
        error = "stream " + data.stream + " has no value of " + data.ie.name + " with a record time";
        return false;
    }
    // v holds every value, including those of rows without a time, so the y range and the panel
    // cover those too.
    const std::vector<double> v = SortedValues(data);
    const Summary s = Summarize(v, data.value.size());
    DrawTitle(canvas, data, nullptr, rows.size(), "values");
    const Area area = ChartArea(canvas);
    // A little room at the ends, so that the first and last dots show whole.
    const Axis x = t1 > t0 ? Axis{t0 - (t1 - t0) * 0.015, t1 + (t1 - t0) * 0.015} : Axis{t0 - 30, t1 + 30};
    // The y range gets 5 % of the value span at each end, at least 0.5, so equal values still give
    // a usable axis.
    const double pad = std::max((v.back() - v.front()) * 0.05, 0.5);
    const Axis y{v.front() - pad, v.back() + pad};
    DrawAxes(canvas, area, x, TimeTicks(x, 7), y, NumberTicks(y, 6), "record time", IELabel(data.ie));
    cairo_t* cr = canvas.cr();
    // Lines between neighbouring values; a longer pause than the usual breaks it.
    std::vector<double> times;
    for (size_t r : rows) times.push_back(data.time[r]);
    const double gap = TimelineGap(times);
    cairo_set_line_width(cr, 1.2);
    canvas.SetColour(kMuted, 0.8);
    for (size_t k = 0; k < rows.size(); ++k) {
        const double px = x.Map(data.time[rows[k]], area.left, area.Right());
        const double py = y.Map(data.value[rows[k]], area.Bottom(), area.top);
        // Consecutive rows are joined in row order when their time difference is at most the gap;
        // otherwise the path moves without drawing a line.
        if (k && data.time[rows[k]] - data.time[rows[k - 1]] <= gap) cairo_line_to(cr, px, py);
        else cairo_move_to(cr, px, py);
        // Every 4096 points the path is stroked and restarted at the current point, which keeps
        // paths short without breaking the line.
        if (k % 4096 == 4095) {
            cairo_stroke(cr);
            cairo_move_to(cr, px, py);
        }
    }
    cairo_stroke(cr);
    // A second pass puts the dots over all the lines. Each dot is a 3 × 3 pixel square on the
    // pixel holding the point.
    for (size_t k = 0; k < rows.size(); ++k) {
        const double px = x.Map(data.time[rows[k]], area.left, area.Right());
        const double py = y.Map(data.value[rows[k]], area.Bottom(), area.top);
        canvas.SetColour(bins.Colour(bins.Of(data.value[rows[k]])));
        cairo_rectangle(cr, std::floor(px) - 1, std::floor(py) - 1, 3, 3);
        cairo_fill(cr);
    }
    DrawPanel(canvas, data, bins, s, v);
    return true;
}

}  // namespace viz
