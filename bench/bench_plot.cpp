// A route map of PLOT_BENCH_POINTS points (1,000,000 by default) beside Cairo
// drawing the same points alone: the same dots at the same pixels through
// the same Cairo calls, without projection, binning, legend, title or file.
// The map is timed twice: from the values in memory to a finished PNG file,
// and from the rows of a stream (the values read out of the rows first).
// Times are CPU seconds of this process (the machine may be busy with other
// work); the counters of MapBesideCairo give both sides and their ratio. A
// dot per point drawn with cairo_arc is timed too, as what a plain Cairo
// drawing of round dots costs.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CpuTime.h"
#include "host/tables/IETable.h"
#include "logio/host/IENumbers.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"
#include "viz/Plot.h"

namespace {

constexpr int kLevel = 33415;  // PBCH_RSRP
constexpr int kSide = 7;       // the dot stamp of the map
constexpr double kRadius = 3;

long Points() {
    const char* env = std::getenv("PLOT_BENCH_POINTS");
    const long n = env ? std::atol(env) : 1000000;
    return n > 0 ? n : 1000000;
}

std::string OutPath() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/bench_plot_" + std::to_string(::getpid()) + ".png";
}

// A drive of a few hours through a town: 12 m/s, turning now and then; a
// level every row but one in ten; fixes lost for a while now and then.
viz::PlotData Drive(long n) {
    viz::PlotData d;
    d.stream = "bench";
    d.ie.number = kLevel;
    d.ie.name = "PBCH_RSRP";
    d.ie.unit = "dBm";
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0, 1);
    double lon = 116.30, lat = 39.90, heading = 30;
    int lost = 0;
    for (long i = 0; i < n; ++i) {
        heading += (unit(rng) - 0.5) * 16;
        if (unit(rng) < 0.002) heading += 90;
        lat += 1.2 * std::cos(heading * M_PI / 180) / 111320.0;
        lon += 1.2 * std::sin(heading * M_PI / 180) / (111320.0 * std::cos(lat * M_PI / 180));
        // Keep to a town of some kilometres.
        if (std::fabs(lat - 39.90) > 0.05 || std::fabs(lon - 116.30) > 0.06) heading += 180;
        if (lost > 0) --lost;
        else if (unit(rng) < 0.0005) lost = 50;
        d.time.push_back(1.7e9 + static_cast<double>(i) * 0.1);
        d.lon.push_back(lost ? NAN : static_cast<float>(lon));
        d.lat.push_back(lost ? NAN : static_cast<float>(lat));
        d.value.push_back(unit(rng) < 0.1 ? NAN : std::round(-135 + 90 * unit(rng)));
    }
    return d;
}

const viz::Bins& Thresholds() {
    static const viz::Bins bins({-120, -110, -100, -90, -80});
    return bins;
}

// Cairo alone: the points' pixels computed beforehand (outside the timing),
// then only the painting of the stamps, in the map's order.
struct Pixels {
    std::vector<float> x, y;
    std::vector<uint8_t> colour;
};

Pixels Project(const viz::PlotData& d) {
    const viz::MapFrame frame(d, 1200, 900);
    Pixels p;
    const viz::Bins& bins = Thresholds();
    for (int pass = 0; pass < 2; ++pass)
        for (size_t r = 0; r < d.time.size(); ++r) {
            if (!viz::IsValidFix(d.lon[r], d.lat[r]) || std::isnan(d.value[r]) != (pass == 0)) continue;
            p.x.push_back(static_cast<float>(frame.X(d.lon[r])));
            p.y.push_back(static_cast<float>(frame.Y(d.lat[r])));
            p.colour.push_back(static_cast<uint8_t>(pass == 0 ? bins.Count() : bins.Of(d.value[r])));
        }
    return p;
}

double CairoStamps(const Pixels& p) {
    const viz::Bins& bins = Thresholds();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1200, 900);
    cairo_t* cr = cairo_create(surface);
    std::vector<cairo_surface_t*> stamps;
    std::vector<cairo_pattern_t*> patterns;
    for (size_t b = 0; b <= bins.Count(); ++b) {
        const viz::Rgb c = b < bins.Count() ? bins.Colour(b) : viz::kNoValueColour;
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
        cairo_t* sc = cairo_create(s);
        cairo_set_source_rgb(sc, c.r, c.g, c.b);
        cairo_arc(sc, kSide / 2.0, kSide / 2.0, kRadius, 0, 2 * M_PI);
        cairo_fill(sc);
        cairo_destroy(sc);
        stamps.push_back(s);
        patterns.push_back(cairo_pattern_create_for_surface(s));
    }
    const double start = CpuSeconds();
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (size_t i = 0; i < p.x.size(); ++i) {
        const double left = std::floor(p.x[i]) - kSide / 2, top = std::floor(p.y[i]) - kSide / 2;
        cairo_matrix_t m;
        cairo_matrix_init_translate(&m, -left, -top);
        cairo_pattern_set_matrix(patterns[p.colour[i]], &m);
        cairo_set_source(cr, patterns[p.colour[i]]);
        cairo_rectangle(cr, left, top, kSide, kSide);
        cairo_fill(cr);
    }
    cairo_surface_flush(surface);
    const double seconds = CpuSeconds() - start;
    for (size_t b = 0; b < stamps.size(); ++b) {
        cairo_pattern_destroy(patterns[b]);
        cairo_surface_destroy(stamps[b]);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return seconds;
}

double CairoArcs(const Pixels& p) {
    const viz::Bins& bins = Thresholds();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1200, 900);
    cairo_t* cr = cairo_create(surface);
    const double start = CpuSeconds();
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (size_t i = 0; i < p.x.size(); ++i) {
        const viz::Rgb c = p.colour[i] < bins.Count() ? bins.Colour(p.colour[i]) : viz::kNoValueColour;
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
        cairo_arc(cr, std::floor(p.x[i]) + 0.5, std::floor(p.y[i]) + 0.5, kRadius, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    cairo_surface_flush(surface);
    const double seconds = CpuSeconds() - start;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return seconds;
}

double Map(const viz::PlotData& d) {
    const std::string out = OutPath();
    std::string error;
    const double start = CpuSeconds();
    if (!viz::WritePlot(d, Thresholds(), viz::PlotOptions{}, out, error)) {
        std::fprintf(stderr, "bench_plot: %s\n", error.c_str());
        std::exit(1);
    }
    const double seconds = CpuSeconds() - start;
    std::remove(out.c_str());
    return seconds;
}

// The same drive as rows of a stream, as the project reloads them.
std::unique_ptr<IDataStream> Stream(const viz::PlotData& d) {
    std::unique_ptr<IDataStream> s(CStreamManagerCreator::CreateStreamManager()->CreateStream("bench", 1));
    auto& rows = s->GetRows();
    for (size_t r = 0; r < d.time.size(); ++r) {
        auto* row = new CMemDataRow;
        row->Reserve(3);
        row->SetRecordTime(d.time[r]);
        row->QuickAddIE(kIELongitude, FloatFieldValue(std::isnan(d.lon[r]) ? -255.0f : static_cast<float>(d.lon[r])));
        row->QuickAddIE(kIELatitude, FloatFieldValue(std::isnan(d.lat[r]) ? -255.0f : static_cast<float>(d.lat[r])));
        if (!std::isnan(d.value[r])) row->QuickAddIE(kLevel, ShortFieldValue(static_cast<int16_t>(d.value[r])));
        rows.emplace_hint(rows.end(), static_cast<int>(r), row);
    }
    return s;
}

double MapFromRows(IDataStream& stream, const viz::PlotData& like) {
    const std::string out = OutPath();
    std::string error;
    const double start = CpuSeconds();
    viz::PlotData d;
    d.stream = like.stream;
    d.ie = like.ie;
    const int ies[] = {kLevel, kIELongitude, kIELatitude};
    auto columns = viz::ReadColumns(stream.GetRows(), ies);
    d.time = viz::ReadTimes(stream.GetRows());
    d.value = std::move(columns[0]);
    d.lon = std::move(columns[1]);
    d.lat = std::move(columns[2]);
    if (!viz::WritePlot(d, Thresholds(), viz::PlotOptions{}, out, error)) {
        std::fprintf(stderr, "bench_plot: %s\n", error.c_str());
        std::exit(1);
    }
    const double seconds = CpuSeconds() - start;
    std::remove(out.c_str());
    return seconds;
}

void MapBesideCairo(benchmark::State& state) {
    g_project.GetIETable();  // the system tables, with the field types of the rows
    const viz::PlotData d = Drive(Points());
    const Pixels pixels = Project(d);
    const std::unique_ptr<IDataStream> stream = Stream(d);
    double map = 0, fromRows = 0, cairo = 0, arcs = 0;
    for (auto _ : state) {
        cairo += CairoStamps(pixels);
        const double once = Map(d);
        map += once;
        fromRows += MapFromRows(*stream, d);
        arcs += CairoArcs(pixels);
        state.SetIterationTime(once);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["points"] = static_cast<double>(pixels.x.size());
    state.counters["cairo_alone_s"] = cairo / n;
    state.counters["map_s"] = map / n;
    state.counters["map_from_rows_s"] = fromRows / n;
    state.counters["map_over_cairo"] = map / cairo;
    state.counters["rows_map_over_cairo"] = fromRows / cairo;
    state.counters["cairo_arcs_s"] = arcs / n;
}

}  // namespace

BENCHMARK(MapBesideCairo)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
