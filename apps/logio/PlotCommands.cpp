// logio stats and logio plot: what a stream's values look like, as numbers
// and as pictures, from the rows the project keeps.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "ProjectStreams.h"
#include "logio/host/StreamManager.h"
#include "viz/StreamValues.h"

namespace {

struct StatsArgs {
    std::string project, stream, format = "table";
    std::vector<std::string> ies;
};

std::string JsonText(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string JsonNumber(double v) { return std::isfinite(v) ? viz::NumberText(v) : "null"; }

std::string Percent(double share) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f %%", share);
    return buf;
}

// Characters, not bytes, so that Chinese names line up.
size_t Width(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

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
            if (c + 1 < line.size()) out += std::string(widths[c] - Width(line[c]) + 2, ' ');
        }
        std::printf("%s\n", out.c_str());
    }
}

// The IEs the user names, each one the stream carries; every numeric IE of
// the stream when none is named.
std::vector<viz::IERef> ChooseIEs(const IDataStream& stream, const std::vector<std::string>& names,
                                  const char* option) {
    std::vector<viz::IERef> out;
    if (names.empty()) {
        out = viz::NumericIEs(stream);
        if (out.empty()) Fail("stream " + stream.GetName().str() + " carries no IE with numbers");
        return out;
    }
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

IDataStream& RequireRows(const ProjectStreams& project, const std::string& name) {
    IDataStream& stream = project.Require(name);
    if (stream.GetRows().empty()) Fail("stream " + name + " has no rows");
    return stream;
}

void PrintStats(const StatsArgs& a) {
    if (a.format != "table" && a.format != "tsv" && a.format != "json")
        Fail("--format must be table, tsv or json, not \"" + a.format + "\"");
    ProjectStreams project(a.project);
    IDataStream& stream = RequireRows(project, a.stream);
    const std::vector<viz::IERef> ies = ChooseIEs(stream, a.ies, "--ies");
    std::vector<int> numbers;
    for (const viz::IERef& ie : ies) numbers.push_back(ie.number);
    const size_t rows = stream.GetRows().size();
    const auto values = viz::ReadPresentValues(stream.GetRows(), numbers);

    std::vector<std::vector<std::string>> table{
        {"IE", "unit", "count", "missing", "min", "max", "mean", "median", "p5", "p95"}};
    std::vector<std::vector<std::string>> binLines{{"IE", "bin", "values", "share"}};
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
            std::string out = "{\"ie\":" + JsonText(ie.name) + ",\"unit\":" + JsonText(ie.unit) +
                              ",\"rows\":" + std::to_string(s.rows) +
                              ",\"count\":" + std::to_string(s.count) +
                              ",\"missing\":" + viz::NumberText(std::round(s.missing * 100) / 100) +
                              ",\"min\":" + JsonNumber(s.min) + ",\"max\":" + JsonNumber(s.max) +
                              ",\"mean\":" + JsonNumber(s.mean) + ",\"median\":" + JsonNumber(s.median) +
                              ",\"p5\":" + JsonNumber(s.p5) + ",\"p95\":" + JsonNumber(s.p95) + ",\"bins\":[";
            for (size_t b = 0; b < bins.Count(); ++b)
                out += std::string(b ? "," : "") + "{\"label\":" + JsonText(bins.Label(b)) +
                       ",\"from\":" + JsonNumber(bins.Lower(b)) + ",\"to\":" + JsonNumber(bins.Upper(b)) +
                       ",\"count\":" + std::to_string(counts[b]) +
                       ",\"share\":" + viz::NumberText(shares[b]) + "}";
            std::printf("%s]}\n", out.c_str());
            continue;
        }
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
    std::printf("stream %s: %zu rows, %s - %s\n", stream.GetName().GetString(), rows,
                viz::TimeText(stream.GetStartTime()).c_str(), viz::TimeText(stream.GetEndTime()).c_str());
    PrintTable(table);
    std::printf("\n");
    PrintTable(binLines);
}

}  // namespace

void AddPlotCommands(CLI::App& app) {
    static StatsArgs s;
    auto* stats = app.add_subcommand(
        "stats", "Statistics of a stream's IEs: count, missing share, min, max, mean, median, "
                 "5th and 95th percentiles, share in each threshold bin");
    stats->add_option("PROJECT", s.project, "Project folder")->required();
    stats->add_option("--stream", s.stream, "Stream name (logio streams lists them)")->required();
    stats->add_option("--ies", s.ies, "IE names or numbers (default: every IE with numbers the stream carries)")
        ->delimiter(',');
    stats->add_option("--format", s.format, "table (default), tsv or json (one object a line)");
    stats->callback([] { PrintStats(s); });
}
