// logio stats and logio plot: what a stream's values look like, as numbers
// and as pictures, from the rows the project keeps.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "ProjectStreams.h"
#include "logio/host/StreamManager.h"
#include "logio/host/IENumbers.h"
#include "viz/Plot.h"
#include "viz/Sites.h"
#include "viz/StreamValues.h"

namespace {

// Implements the stats and plot subcommands for the streams of a project folder. Both open the
// project through ProjectStreams, demand a stream with rows via RequireRows, and resolve IE names
// with viz::FindIE and viz::Carries before reading values. stats summarizes each chosen IE and its
// threshold bins, then prints them as an aligned table, as tab-separated lines or as one JSON
// object per IE. plot reads the IE together with longitude and latitude, picks bins and optional
// cell sites, writes a picture through viz::WritePlot and reports how many rows it drew.
// AddPlotCommands binds the options to static argument structs whose callbacks run these two.
struct StatsArgs {
    std::string project, stream, format = "table";
    std::vector<std::string> ies;
};

// JSON has no NaN or infinity, so non-finite statistics print as null.
std::string JsonNumber(double v) { return std::isfinite(v) ? viz::NumberText(v) : "null"; }

// Takes a value already in percent: 12.34 prints as "12.3 %".
std::string Percent(double share) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f %%", share);
    return buf;
}

// Characters, not bytes, so that Chinese names line up.
size_t Width(const std::string& s) {
    size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a three-byte Chinese
    // character counts once.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// Prints rows as columns, each cell padded to its column's widest cell plus two spaces, with the
// last cell of a row left unpadded. Rows may differ in length, and a column's width is taken only
// over the rows that have that column.
void PrintTable(const std::vector<std::vector<std::string>>& lines) {
    std::vector<size_t> widths;
    for (const auto& line : lines)
        for (size_t c = 0; c < line.size(); ++c) {
            if (widths.size() <= c) widths.push_back(0);
            widths[c] = std::max(widths[c], Width(line[c]));
        }
    for (const auto& line : lines) {
        std::string out;
        for (size_t c = 0; c < line.size(); ++c) {
            out += line[c];
            // widths[c] is never below this cell's width, so the subtraction cannot wrap.
            if (c + 1 < line.size()) out += std::string(widths[c] - Width(line[c]) + 2, ' ');
        }
        std::printf("%s\n", out.c_str());
    }
}

// Names in the order a person counts: runs of digits compare as numbers,
// so CPI_2 comes before CPI_10.
bool NaturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < a.size() && j < b.size()) {
        // Both sides start a run of digits, so the runs are compared as whole numbers.
        if (digit(a[i]) && digit(b[j])) {
            size_t ie = i, je = j;
            while (ie < a.size() && digit(a[ie])) ++ie;
            while (je < b.size() && digit(b[je])) ++je;
            size_t is = i, js = j;  // leading zeros do not make a number larger
            while (is + 1 < ie && a[is] == '0') ++is;
            while (js + 1 < je && b[js] == '0') ++js;
            // Once leading zeros are dropped, a longer run is a larger number, so "2" comes before
            // "10"; runs of equal length compare digit by digit as text.
            if (ie - is != je - js) return ie - is < je - js;
            const int c = a.compare(is, ie - is, b, js, je - js);
            // Equal numbers, even "007" and "7", go on to the text after the runs.
            if (c != 0) return c < 0;
            i = ie;
            j = je;
        } else {
            // Other characters compare as unsigned bytes, so multi-byte UTF-8 text sorts after
            // ASCII.
            if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            ++i;
            ++j;
        }
    }
    // When one name runs out, the shorter remainder comes first. Names that differ only in leading
    // zeros are not less in either direction, so they count as equal.
    return a.size() - i < b.size() - j;
}

// The IEs the user names, each one the stream carries; every numeric IE of
// the stream when none is named: measurements (IEs with a unit) first, then
// numbers, codes and identifiers, each in natural order.
std::vector<viz::IERef> ChooseIEs(const IDataStream& stream, const std::vector<std::string>& names,
                                  const char* option) {
    std::vector<viz::IERef> out;
    // With no names given, the result is every numeric IE the stream carries, and having none is
    // an error.
    if (names.empty()) {
        out = viz::NumericIEs(stream);
        if (out.empty()) Fail("stream " + stream.GetName().str() + " carries no IE with numbers");
        // The sort distinguishes only IEs with a unit from those without; within each group
        // NaturalLess decides, and stable_sort keeps the NumericIEs order for names that it treats
        // as equal.
        std::stable_sort(out.begin(), out.end(), [](const viz::IERef& x, const viz::IERef& y) {
            if (x.unit.empty() != y.unit.empty()) return !x.unit.empty();
            return NaturalLess(x.name, y.name);
        });
        return out;
    }
    // Named IEs keep the user's order and are not de-duplicated; option names the flag in error
    // messages.
    for (const std::string& name : names) {
        viz::IERef ie;
        std::string error;
        if (!viz::FindIE(name, ie, error)) Fail(std::string(option) + ": " + error);
        if (!viz::Carries(stream, ie))
            Fail(std::string(option) + ": stream " + stream.GetName().str() + " does not carry IE " +
                 ie.name + " (logio rows --stream NAME lists the IEs it carries)");
        out.push_back(ie);
    }
    return out;
}

// Both callers need values, so a stream that exists but has no rows fails here rather than giving
// an empty table or picture.
IDataStream& RequireRows(ProjectStreams& project, const std::string& name) {
    IDataStream& stream = project.Require(name);
    if (stream.GetRows().empty()) Fail("stream " + name + " has no rows");
    return stream;
}

// Checks --format before opening the project, chooses the IEs, reads their present values in one
// pass, then summarizes and bins each IE. JSON lines print as each IE is done, while table and tsv
// rows are collected and printed at the end.
void PrintStats(const StatsArgs& a) {
    if (a.format != "table" && a.format != "tsv" && a.format != "json")
        FailOption("--format must be table, tsv or json, not \"" + a.format + "\"");
    ProjectStreams project(a.project);
    IDataStream& stream = RequireRows(project, a.stream);
    const std::vector<viz::IERef> ies = ChooseIEs(stream, a.ies, "--ies");
    std::vector<int> numbers;
    for (const viz::IERef& ie : ies) numbers.push_back(ie.number);
    // Summarize gets the stream's total row count besides the values, since values[k] holds only
    // the rows where the IE is present.
    const size_t rows = stream.GetRows().size();
    // values[k] belongs to ies[k], because numbers was built in the same order.
    const auto values = viz::ReadPresentValues(stream.GetRows(), numbers);

    std::vector<std::vector<std::string>> table{
        {"IE", "unit", "count", "missing", "min", "max", "mean", "median", "p5", "p95"}};
    std::vector<std::vector<std::string>> binLines{{"IE", "bin", "values", "share"}};
    // TSV gives the missing share as a bare number, so its header says missing_pct, and a bins
    // column stands in for the separate bin table.
    if (a.format == "tsv") {
        table[0][3] = "missing_pct";
        table[0].push_back("bins");
    }
    for (size_t k = 0; k < ies.size(); ++k) {
        const viz::IERef& ie = ies[k];
        const viz::Summary s = viz::Summarize(values[k], rows);
        const viz::Bins bins = viz::DefaultBins(ie, s);
        const std::vector<size_t> counts = bins.Counts(values[k]);
        const std::vector<double> shares = viz::Shares(counts);
        if (a.format == "json") {
            // The missing share is rounded to two decimals, so 3.14159 becomes 3.14; min, max and
            // the other statistics go through JsonNumber and may be null.
            std::string out = "{\"ie\":" + JsonString(ie.name) + ",\"unit\":" + JsonString(ie.unit) +
                              ",\"rows\":" + std::to_string(s.rows) +
                              ",\"count\":" + std::to_string(s.count) +
                              ",\"missing\":" + viz::NumberText(std::round(s.missing * 100) / 100) +
                              ",\"min\":" + JsonNumber(s.min) + ",\"max\":" + JsonNumber(s.max) +
                              ",\"mean\":" + JsonNumber(s.mean) + ",\"median\":" + JsonNumber(s.median) +
                              ",\"p5\":" + JsonNumber(s.p5) + ",\"p95\":" + JsonNumber(s.p95) + ",\"bins\":[";
            // Each bin adds its label, bounds, count and share.
            for (size_t b = 0; b < bins.Count(); ++b)
                out += std::string(b ? "," : "") + "{\"label\":" + JsonString(bins.Label(b)) +
                       ",\"from\":" + JsonNumber(bins.Lower(b)) + ",\"to\":" + JsonNumber(bins.Upper(b)) +
                       ",\"count\":" + std::to_string(counts[b]) +
                       ",\"share\":" + viz::NumberText(shares[b]) + "}";
            std::printf("%s]}\n", out.c_str());
            // JSON prints one object per IE and builds no table.
            continue;
        }
        // The TSV missing share is rounded to one decimal, so 3.14159 gives 3.1; the table shows
        // it through Percent instead.
        std::vector<std::string> line{ie.name,
                                      ie.unit.empty() ? "-" : ie.unit,
                                      std::to_string(s.count),
                                      a.format == "tsv" ? viz::NumberText(std::round(s.missing * 10) / 10)
                                                        : Percent(s.missing),
                                      viz::NumberText(s.min),
                                      viz::NumberText(s.max),
                                      viz::NumberText(s.mean),
                                      viz::NumberText(s.median),
                                      viz::NumberText(s.p5),
                                      viz::NumberText(s.p95)};
        std::string binText;
        // The IE's name appears only on its first bin line, so the bin table reads as groups;
        // binText joins the same bins as "label share; label share" for the tsv column.
        for (size_t b = 0; b < bins.Count(); ++b) {
            binLines.push_back({b ? "" : ie.name, bins.Label(b), std::to_string(counts[b]),
                                Percent(shares[b])});
            binText += (b ? "; " : "") + bins.Label(b) + " " + Percent(shares[b]);
        }
        if (a.format == "tsv") line.push_back(binText);
        table.push_back(std::move(line));
    }
    if (a.format == "json") return;
    if (a.format == "tsv") {
        for (const auto& line : table) {
            std::string out;
            for (size_t c = 0; c < line.size(); ++c) out += (c ? "\t" : "") + line[c];
            std::printf("%s\n", out.c_str());
        }
        return;
    }
    // The table form opens with the stream's name, its row count and its start and end times.
    std::printf("stream %s: %zu rows, %s - %s\n", stream.GetName().GetString(), rows,
                viz::TimeText(stream.GetStartTime()).c_str(), viz::TimeText(stream.GetEndTime()).c_str());
    PrintTable(table);
    // A blank line separates the statistics from the bin table.
    std::printf("\n");
    PrintTable(binLines);
}

// Text options are kept as strings and checked in Plot; the defaults give a map of 1200x900
// pixels.
struct PlotArgs {
    std::string project, stream, ie, kind = "map", bins, out, size = "1200x900";
    bool sites = false;
};

struct KindName {
    const char* name;
    viz::PlotKind kind;
};
// The --kind names Plot accepts, searched in this order.
constexpr KindName kKinds[] = {{"map", viz::PlotKind::Map},
                               {"cdf", viz::PlotKind::Cdf},
                               {"histogram", viz::PlotKind::Histogram},
                               {"timeline", viz::PlotKind::Timeline}};

// "WxH" in pixels.
void ParseSize(const std::string& text, viz::PlotOptions& options) {
    int w = 0, h = 0, used = 0;
    // Each side takes at most five digits and the separator one or more x or X. %n records how far
    // scanning got, and that must reach the end of the text, so "1200x900" passes while
    // "1200x900px" fails. Signs and spaces are rejected separately, because %d would skip leading
    // spaces and accept + or -.
    if (std::sscanf(text.c_str(), "%5d%*[xX]%5d%n", &w, &h, &used) != 2 ||
        static_cast<size_t>(used) != text.size() || text.find_first_of("+- ") != std::string::npos)
        FailOption("--size takes WIDTHxHEIGHT in pixels, e.g. 1200x900, not \"" + text + "\"");
    options.width = w;
    options.height = h;
    if (w < viz::PlotOptions::kMinWidth || h < viz::PlotOptions::kMinHeight ||
        w > viz::PlotOptions::kMaxSide || h > viz::PlotOptions::kMaxSide)
        FailOption("--size must lie between " + std::to_string(viz::PlotOptions::kMinWidth) + "x" +
             std::to_string(viz::PlotOptions::kMinHeight) + " and " +
             std::to_string(viz::PlotOptions::kMaxSide) + "x" + std::to_string(viz::PlotOptions::kMaxSide));
    // The pixel count is multiplied in long and checked only after the sides, since a size inside
    // the side bounds can still exceed kMaxPixels.
    if (static_cast<long>(w) * h > viz::PlotOptions::kMaxPixels)
        Fail("--size " + text + " makes more than " + std::to_string(viz::PlotOptions::kMaxPixels) +
             " pixels");
}

// "<stream>_<IE>_<kind>.png" in the current folder, without separators.
std::string DefaultOut(const std::string& stream, const std::string& ie, const std::string& kind) {
    // Stream "a/b", IE RSRP and kind map give "a_b_RSRP_map.png".
    std::string name = stream + "_" + ie + "_" + kind;
    // Path separators and control characters become underscores, so the picture stays in the
    // current folder.
    for (char& c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
    // A leading dot becomes an underscore, so the name is neither hidden nor starts with "..".
    // name is never empty here, because it always holds two underscores.
    if (name[0] == '.') name[0] = '_';
    return name + ".png";
}

// Checks every option that needs no data first (kind, size, --sites only with map, bins, output
// extension). It then opens the project, reads the IE with longitude and latitude for every row,
// writes the picture and reports what was drawn.
void Plot(const PlotArgs& a) {
    viz::PlotOptions options;
    const KindName* kind = nullptr;
    for (const KindName& k : kKinds)
        if (a.kind == k.name) kind = &k;
    if (!kind) FailOption("--kind must be map, cdf, histogram or timeline, not \"" + a.kind + "\"");
    options.kind = kind->kind;
    ParseSize(a.size, options);
    if (a.sites && options.kind != viz::PlotKind::Map) Fail("--sites goes with --kind map only");
    viz::Bins bins;
    std::string error;
    // Given thresholds are parsed now; without them, bins are chosen from the values once they
    // have been read.
    if (!a.bins.empty() && !viz::Bins::Parse(a.bins, bins, error)) Fail(error);
    if (!a.out.empty() && !viz::IsPictureName(a.out))
        FailOption("--out must end in .png, .svg or .pdf: " + a.out);

    ProjectStreams project(a.project);
    IDataStream& stream = RequireRows(project, a.stream);
    viz::IERef ie;
    if (!viz::FindIE(a.ie, ie, error)) Fail("--ie: " + error);
    if (!viz::Carries(stream, ie))
        Fail("--ie: stream " + a.stream + " does not carry IE " + ie.name +
             " (logio stats PROJECT --stream NAME lists the IEs it carries)");
    // The default name uses the IE's resolved name, not the text given to --ie.
    const std::string out = a.out.empty() ? DefaultOut(a.stream, ie.name, a.kind) : a.out;

    const auto& rows = stream.GetRows();
    // columns come back in this order: value, longitude, latitude.
    const int ies[] = {ie.number, kIELongitude, kIELatitude};
    auto columns = viz::ReadColumns(rows, ies);
    viz::PlotData data;
    data.stream = a.stream;
    data.ie = ie;
    data.time = viz::ReadTimes(rows);
    data.value = std::move(columns[0]);
    data.lon = std::move(columns[1]);
    data.lat = std::move(columns[2]);
    // Default bins depend on a summary of all the values read.
    if (a.bins.empty()) bins = viz::DefaultBins(ie, viz::Summarize(data.value));
    viz::SiteTable sites;
    // A project without positioned cells only draws the plot without sites and prints a warning,
    // while a load error fails the command.
    if (a.sites) {
        if (!sites.Load(error)) Fail(error);
        if (sites.sites.empty()) {
            std::fprintf(stderr, "logio: the project holds no cell with a position (logio import-cells)\n");
        } else {
            data.sites = &sites;
            // serving is derived for each row from the rows and their positions.
            data.serving = sites.Serving(rows, data.lon, data.lat);
        }
    }
    if (!viz::WritePlot(data, bins, options, out, error)) Fail(error);
    size_t shown = 0;
    double first = INFINITY, last = -INFINITY;
    // Counts what the picture shows: on a map a row counts when its position is a valid fix, on
    // the other kinds when its value is a number. The time span covers only the counted rows that
    // have a time.
    for (size_t r = 0; r < data.time.size(); ++r) {
        const bool drawn = options.kind == viz::PlotKind::Map
                               ? viz::IsValidFix(data.lon[r], data.lat[r])
                               : !std::isnan(data.value[r]);
        shown += drawn;
        if (drawn && !std::isnan(data.time[r])) {
            first = std::min(first, data.time[r]);
            last = std::max(last, data.time[r]);
        }
    }
    std::printf("wrote %s: %s of %s, %zu %s, %dx%d\n", out.c_str(), a.kind.c_str(), ie.name.c_str(),
                shown, options.kind == viz::PlotKind::Map ? "points" : "values", options.width,
                options.height);
    // first stays above last when no counted row had a time, and then no span is printed.
    if (first <= last)
        std::printf("time span: %s - %s\n", viz::TimeText(first).c_str(), viz::TimeText(last).c_str());
}

}  // namespace

// Binds the stats and plot options to static structs that the callbacks read after parsing; --ies
// also answers to --params and --ie and takes a comma-separated list.
void AddPlotCommands(CLI::App& app) {
    static StatsArgs s;
    auto* stats = app.add_subcommand(
        "stats", "Statistics of a stream's IEs: count, missing share, min, max, mean, median, "
                 "5th and 95th percentiles, share in each threshold bin");
    stats->add_option("PROJECT", s.project, "Project folder")->required();
    stats->add_option("--stream", s.stream, "Stream name (logio streams lists them)")->required();
    stats->add_option("--ies,--params,--ie", s.ies, "IE names or numbers (default: every IE with numbers the stream carries)")
        ->delimiter(',');
    stats->add_option("--format", s.format, "table (default), tsv or json (one object a line)");
    stats->callback([] { PrintStats(s); });

    static PlotArgs p;
    auto* plot = app.add_subcommand(
        "plot", "Draw a stream's IE: a route map coloured by threshold bins, a CDF, a histogram "
                "or a timeline, as PNG, SVG or PDF");
    plot->add_option("PROJECT", p.project, "Project folder")->required();
    plot->add_option("--stream", p.stream, "Stream name (logio streams lists them)")->required();
    plot->add_option("--ie", p.ie, "IE name or number")->required();
    plot->add_option("--kind", p.kind, "map (default), cdf, histogram or timeline");
    plot->add_option("--bins", p.bins,
                     "Thresholds A,B,C,... ascending (default: round steps over the IE's range)");
    plot->add_flag("--sites", p.sites,
                   "Draw the project's cell sites and a line from each point to its serving site");
    plot->add_option("--out", p.out,
                     "Picture file, .png, .svg or .pdf (default: STREAM_IE_KIND.png here)");
    plot->add_option("--size", p.size, "WIDTHxHEIGHT in pixels (default 1200x900)");
    plot->callback([] { Plot(p); });
}
