// logio streams and logio rows: the streams a project keeps and their rows,
// reloaded from the project's intermediate files.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "ProjectStreams.h"
#include "logio/host/DTTime.h"
#include "logio/host/HostDefs.h"
#include "logio/host/IENumbers.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"
#include "platform/FileOpen.h"
#include "platform/Path.h"

namespace {

// A record time as local text; times of day (files that give no date) as
// they are.
CString TimeText(double seconds) {
    // kNoValueD marks a record with no time, and it prints as "none" rather than as a date.
    if (seconds == kNoValueD) return "none";
    // A value under two days is taken as a time of day from a file that gives no date, and the
    // hours are not wrapped at 24. For example, 90061.5 s gives 90061500 ms and prints
    // "25:01:01.500".
    if (seconds >= 0 && seconds < 86400.0 * 2) {
        // Rounding to whole milliseconds before splitting lets a carry reach the larger fields.
        // For example, 59.9996 s becomes 60000 ms and prints "00:01:00.000", not a fraction of
        // 1000.
        const long long ms = std::llround(seconds * 1000);
        return CString::Formatted("%02lld:%02lld:%02lld.%03lld", ms / 3600000, ms / 60000 % 60,
                                  ms / 1000 % 60, ms % 1000);
    }
    // Larger values are absolute times and are formatted by CDTTime as local text.
    return CDTTime(seconds).ToString();
}

}  // namespace

// Each stream is summarised by name from the project's log files and text files. The recorded
// summary is used wherever a save left one, and only the streams without one are loaded to be
// summarised here.
void ListKeptStreams(const std::string& dir) {
    // Its Load and Find are used below only for the streams whose summaries were never recorded.
    ProjectStreams project(dir);
    // What the saves recorded; the kept files of logs and text files saved
    // before streams were recorded are read.
    std::map<CString, CKeptStreamSummary> streams;
    // These are the names of streams whose owner's kept record has no summary; they are loaded
    // together after every owner is seen.
    std::vector<std::string> unrecorded;
    // kind is 0 for log files and 1 for text files, as the two loops pass it. Together with owner
    // it selects the kept record.
    auto take = [&](int kind, const CString& owner, const std::map<CString, CProjectStream>& names,
                    const CString& kept) {
        // An owner with no kept file has nothing to reload and is skipped without a message.
        if (kept.IsEmpty()) return;
        // Rows that cannot be reloaded are not listed.
        const CString path = platform::PathJoin(g_project.GetPath(), kept);
        CString reason;
        // When the kept file cannot be read, the reason goes to stderr and that owner's streams
        // are neither taken from the record nor loaded.
        if (!platform::CanRead(path, &reason)) {
            std::fprintf(stderr, "logio: the streams of %s are not kept any more (%s: %s)\n",
                         owner.GetString(), path.GetString(), reason.GetString());
            return;
        }
        const CKeptRecord* record = g_project.GetKeptRecord(kind, owner);
        // A summarised record supplies its streams directly. A stream name already taken from an
        // earlier owner is overwritten by the later one.
        if (record && record->summarised) {
            for (const CKeptStreamSummary& st : record->streams) streams[st.name] = st;
            return;
        }
        // Without a summary, every stream name of the owner is queued for loading.
        for (const auto& [name, s] : names) unrecorded.push_back(name.GetString());
    };
    for (const auto& [path, log] : g_project.GetNTLog().GetLogFiles())
        take(0, path, log.GetStreams(), log.GetStreamFile());
    for (const auto& [name, txt] : g_project.GetTxtFiles())
        take(1, name, txt.GetStreams(), txt.GetStreamFile());
    // The project is loaded only when some stream lacks a recorded summary.
    if (!unrecorded.empty()) {
        // Names that the load does not yield are missing from Find and are left out of the
        // listing.
        project.Load(unrecorded);
        for (const std::string& name : unrecorded)
            if (IDataStream* s = project.Find(name))
                streams[name.c_str()] = SummariseStream(name.c_str(), *s);
    }
    // The map is keyed by name, so the count is one per name and the listing comes out in name
    // order.
    std::printf("%zu stream(s)\n", streams.size());
    for (const auto& [name, s] : streams) {
        std::printf("%s\n", name.GetString());
        std::printf("  kind:       %s, type %d\n", s.protocol.IsEmpty() ? "-" : s.protocol.GetString(),
                    s.type);
        std::printf("  rows:       %d\n", s.rows);
        std::printf("  time span:  %s - %s\n", TimeText(s.start).GetString(),
                    TimeText(s.end).GetString());
        // minLongitude holding the no-value code stands for a stream with no positions at all.
        if (s.minLongitude == kNoValueD)
            std::printf("  extent:     none\n");
        else
            std::printf("  extent:     longitude %.7f to %.7f, latitude %.7f to %.7f\n",
                        s.minLongitude, s.maxLongitude, s.minLatitude, s.maxLatitude);
        std::printf("  IEs:        %zu\n", s.ies.size());
    }
}

namespace {

// These are the options of the rows command; CLI11 fills them in AddStreamCommands, and format
// starts as "table".
struct RowsArgs {
    std::string project, stream, from, to, format = "table";
    std::vector<std::string> ies;
    bool raw = false;  // the stored codes, -255 included
};

// "HH:MM[:SS[.fff]]" at text + at, to its end: seconds of the day.
bool ParseClock(const char* text, double& seconds) {
    // %2d keeps hours and minutes to at most two digits each, and %n records how many characters
    // the match used. The leading space lets the time after a date begin with blanks.
    int h = 0, mi = 0, used = 0;
    double s = 0;
    if (std::sscanf(text, " %2d:%2d%n", &h, &mi, &used) != 2) return false;
    // Seconds are optional, and %lf accepts a fraction such as "15.25".
    if (text[used] == ':') {
        int more = 0;
        if (std::sscanf(text + used, ":%lf%n", &s, &more) != 1) return false;
        used += more;
    }
    // The whole text must be used up. The negated range test also rejects a NaN second. For
    // example, "07:30:15.25" gives 25200 + 1800 + 15.25 = 27015.25.
    if (text[used] != '\0' || h < 0 || h > 23 || mi < 0 || mi > 59 || !(s >= 0 && s < 60))
        return false;
    seconds = h * 3600.0 + mi * 60.0 + s;
    return true;
}

// A local date and time "YYYY-MM-DD[ HH:MM[:SS[.fff]]]" in seconds, or a
// time of day alone for streams whose times have no date.
double ParseTime(const std::string& text, const char* option) {
    int y = 0, mo = 0, d = 0, consumed = 0;
    double clock = 0;
    const char* t = text.c_str();
    // Text with no '-' may be a bare time of day, returned as seconds of the day to match how
    // TimeText prints dateless times. When it does not parse as a clock, the date parse below
    // fails and reports it.
    if (text.find('-') == std::string::npos && ParseClock(t, clock)) return clock;
    // %n after the three fields tells whether a time follows the date.
    bool ok = std::sscanf(t, "%4d-%2d-%2d%n", &y, &mo, &d, &consumed) == 3;
    // A date alone keeps clock at 0, which is midnight. Anything after the date must be a valid
    // clock.
    if (ok && t[consumed] != '\0') ok = ParseClock(t + consumed, clock);
    const CDTTime time(y, mo, d, clock);
    // A failed parse and a date that CDTTime finds invalid both end in the same message naming the
    // option.
    if (!ok || !time.IsValid())
        Fail(std::string(option) + " takes a local time \"YYYY-MM-DD HH:MM:SS.fff\" (or a time of "
             "day \"HH:MM:SS\"), not \"" + text + "\"");
    return time.GetDblSecond();
}

// A number's text as JSON: as it is when it is a finite number, else quoted.
std::string JsonNumber(const std::string& s) {
    // strtod must use the whole text and give a finite value. The x/X/n/N test then quotes
    // spellings such as "0x10", "nan" or "inf" that strtod accepts. For example, "1e5" stays bare
    // while "0x10" becomes a string.
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0' && std::isfinite(v) && s.find_first_of("xXnN") == std::string::npos
               ? s
               : JsonString(s);
}

void PrintRows(const RowsArgs& a) {
    // The format is checked before the project is opened, so a typing error opens nothing.
    if (a.format != "table" && a.format != "tsv" && a.format != "json")
        FailOption("--format must be table, tsv or json, not \"" + a.format + "\"");
    ProjectStreams project(a.project);
    // A missing bound is infinite, so every row passes on that side. Both bounds are inclusive.
    const double from = a.from.empty() ? -INFINITY : ParseTime(a.from, "--from");
    const double to = a.to.empty() ? INFINITY : ParseTime(a.to, "--to");
    // Equal bounds are allowed and select only rows at exactly that time.
    if (from > to) Fail("--from lies after --to");
    IDataStream& stream = project.Require(a.stream);

    std::vector<std::string> names;
    std::vector<int> ies;
    // By default the stream's own IEs are used, minus RecordTime.
    if (a.ies.empty()) {
        // The record time is the first column already.
        for (const CString& n : stream.GetIENames())
            if (g_project.GetIEID(n) != kIERecordTime) names.push_back(n.GetString());
    } else {
        names = a.ies;
    }
    // Every name must resolve, whether defaulted or given. A user may name RecordTime, and it is
    // then filled from the row's record time.
    for (const std::string& n : names) {
        const int ie = g_project.GetIEID(n.c_str());
        if (ie == kNoValue) Fail("--ies: no IE named " + n + " (logio ie list)");
        ies.push_back(ie);
    }

    // Every table line has these two fixed columns and then one per IE, so all lines are as wide
    // as head. The JSON keys and the widths rely on that.
    std::vector<std::string> head{"RecordTime", "Sync"};
    head.insert(head.end(), names.begin(), names.end());
    std::vector<std::vector<std::string>> table;
    // isText runs parallel to table, one flag per cell, and decides whether JSON quotes a value or
    // treats it as a number.
    std::vector<std::vector<bool>> isText;
    // No value prints one way: empty (null in JSON), whether the row lacks
    // the IE or holds the no-value code; --raw shows the code.
    auto timeText = [&a](double t) -> std::string {
        // A missing time prints empty unless --raw asks for the stored code.
        if (t == kNoValueD) return a.raw ? kNoValueText : "";
        return TimeText(t).GetString();
    };
    for (const auto& [number, row] : stream.GetRows()) {
        const double t = row->GetRecordTime();
        if (t < from || t > to) continue;
        std::vector<std::string> line{timeText(t), std::to_string(row->GetSynFieldValue())};
        // The time is text for JSON unless it is missing. Sync is always numeric.
        std::vector<bool> text{t != kNoValueD, false};
        for (int ie : ies) {
            CString value;
            // RecordTime is usually not among a row's IE values, so a failed lookup for it falls
            // back to the row's record time. Otherwise the no-value code is blanked unless --raw
            // is set.
            if (!row->GetIEValueText(ie, value) && ie == kIERecordTime)
                value = timeText(t).c_str();
            else if (!a.raw && value == kNoValueText)
                value.Empty();
            line.push_back(value.GetString());
            // RecordTime and text-typed IEs are quoted in JSON; every other cell goes through
            // JsonNumber.
            text.push_back(ie == kIERecordTime || g_memDataType.GetType(ie) == MEMTABLE_FIELD_TEXT);
        }
        table.push_back(std::move(line));
        isText.push_back(std::move(text));
    }

    // JSON output is one object per row and per line, with the header names as keys and null for
    // empty cells.
    if (a.format == "json") {
        for (size_t r = 0; r < table.size(); ++r) {
            std::string out = "{";
            for (size_t c = 0; c < head.size(); ++c) {
                const std::string& v = table[r][c];
                out += (c ? "," : "") + JsonString(head[c]) + ":" +
                       (v.empty() ? "null" : isText[r][c] ? JsonString(v) : JsonNumber(v));
            }
            std::printf("%s}\n", out.c_str());
        }
        return;
    }
    // In TSV, tabs and line breaks inside a value become spaces, so each row stays on one line
    // with its columns in place.
    if (a.format == "tsv") {
        auto print = [](const std::vector<std::string>& line) {
            std::string out;
            for (size_t c = 0; c < line.size(); ++c) {
                std::string v = line[c];
                for (char& ch : v)
                    if (ch == '\t' || ch == '\n' || ch == '\r') ch = ' ';
                out += (c ? "\t" : "") + v;
            }
            std::printf("%s\n", out.c_str());
        };
        print(head);
        for (const auto& line : table) print(line);
        return;
    }
    // Columns as wide as their widest text (characters, not bytes).
    auto width = [](const std::string& s) {
        size_t n = 0;
        for (unsigned char c : s) n += (c & 0xC0) != 0x80;
        return n;
    };
    std::vector<size_t> widths;
    for (const auto& h : head) widths.push_back(width(h));
    // Widths are taken over the header and all rows before anything is printed, so every line
    // lines up.
    for (const auto& line : table)
        for (size_t c = 0; c < line.size(); ++c) widths[c] = std::max(widths[c], width(line[c]));
    auto print = [&](const std::vector<std::string>& line) {
        std::string out;
        for (size_t c = 0; c < line.size(); ++c) {
            out += line[c];
            // Each column but the last is padded to its width plus two spaces. For example, width
            // 12 and the cell "07:30" add 9 spaces.
            if (c + 1 < line.size()) out += std::string(widths[c] - width(line[c]) + 2, ' ');
        }
        std::printf("%s\n", out.c_str());
    };
    print(head);
    for (const auto& line : table) print(line);
    // Only the table form ends with a row count.
    std::printf("(%zu row(s))\n", table.size());
}

}  // namespace

void AddStreamCommands(CLI::App& app) {
    // The storage is static because CLI11 runs the callbacks after this function returns. The
    // lambdas capture nothing and reach the statics directly.
    static std::string dir;
    auto* list = app.add_subcommand(
        "streams", "List the streams a project keeps: kind, rows, time span, extent, IE count");
    list->add_option("PROJECT", dir, "Project folder")->required();
    list->callback([] { ListKeptStreams(dir); });

    static RowsArgs a;
    auto* rows = app.add_subcommand("rows", "Print the rows of a stream the project keeps");
    rows->add_option("PROJECT", a.project, "Project folder")->required();
    rows->add_option("--stream", a.stream, "Stream name (logio streams lists them)")->required();
    // ',' splits one value such as "a,b" into separate names, and the three spellings fill the
    // same list.
    rows->add_option("--ies,--params,--ie", a.ies, "IE names to print (default: the stream's IEs)")
        ->delimiter(',');
    rows->add_option("--from", a.from, "First record time, local: \"YYYY-MM-DD HH:MM:SS.fff\"");
    rows->add_option("--to", a.to, "Last record time, local");
    rows->add_option("--format", a.format, "table (default), tsv or json (one object a line)");
    rows->add_flag("--raw", a.raw,
                   "Show the stored codes: -255 where a value is missing (by default no "
                   "value is empty, null in JSON)");
    rows->callback([] { PrintRows(a); });
}
