// logio gen-log, logio log info, logio log dump
#include <cstdint>
#include <cstdio>
#include <string>

#include "Commands.h"
#include "host/logstore/LogGenerator.h"
#include "host/logstore/LogSummary.h"
#include "platform/Time.h"

namespace {

// Bounds of gen-log's numbers. A hundred million records make a log of about
// 38 GB (some 380 bytes a record): more is a typing error, not a test drive.
constexpr int64_t kMaxRecords = 100'000'000;
// Registers the gen-log and log (info, dump) subcommands on a CLI11 app and carries out gen-log
// and log info. Parsed values land in function-static argument structs that the subcommand
// callbacks read after parsing. gen-log either turns GenArgs into LogGenOptions and calls the
// generator, or, with --from, hands the path and a header-override closure to GenerateFromJson.
// log info summarizes a file through SummarizeLog and prints it with PrintLogSummary, and log dump
// passes its DumpArgs to DumpLog. The bounds below feed the range checks of the gen-log options.
constexpr int64_t kMaxSeed = INT64_MAX;
// Versions the decoders take (110 .. 160 as recorded, 600 merged; the rest
// of 100 .. 999 makes logs that the importers refuse).
constexpr int64_t kMinVersion = 100, kMaxVersion = 999;
// An hour between records at most; the generator draws up to twice the step
// as an int.
constexpr int64_t kMaxStepMs = 3'600'000;
// Upper bounds of --test-type (0 unknown, 1 outdoor, 2 indoor, as the option's help says) and
// --handsets; both start at 0.
constexpr int kMaxTestType = 2, kMaxHandsets = 4;

// Signed, so that a negative number reaches the range check.
struct GenArgs {
    std::string path;
    // These defaults are what gen-log uses when an option is absent, and capture_default_str shows
    // them in the help.
    int64_t seed = 1;
    int64_t records = 10000;
    int64_t version = 160;
    int testType = 1;
    int64_t handsetType = 0;
    // Kept as text and mapped to a log kind in Generate; "autotest" and "cs" name the same kind.
    std::string kind = "stored";
    // Checked by ParseDate only when it is used, either in Generate or in the --from header
    // override.
    std::string date = "2024-03-05";
    std::string start = "09:00:00";
    int64_t stepMs = 250;
    int handsets = 4;
    bool noLte = false;
    bool noScanners = false;
    bool unknownHandset = false;
    std::string from;  // JSON lines to write the log from
};

// Date of a log header from "YYYY-MM-DD".
void ParseDate(const std::string& text, logstore::LogHeader& header) {
    int y = 0, m = 0, d = 0;
    char rest = 0;
    // Exactly three fields must convert: a fourth conversion into rest means text follows the day,
    // so "2024-03-05" passes while "2024-03-05Z" returns 4 and fails. Each field is then checked
    // against its own fixed range.
    if (std::sscanf(text.c_str(), "%d-%d-%d%c", &y, &m, &d, &rest) != 3 || y < 1900 || y > 9999 ||
        m < 1 || m > 12 || d < 1 || d > 31)
        FailOption("--date must be YYYY-MM-DD");
    // The casts cannot truncate, because the checks above keep the year within 1900..9999 and the
    // month and day below 32.
    header.year = static_cast<uint16_t>(y);
    header.month = static_cast<uint8_t>(m);
    header.day = static_cast<uint8_t>(d);
}

// A record's local date and time to the millisecond; its time of day alone
// when the log's date is none.
CString RecordTimeText(int64_t seconds, const sys_time& time) {
    SYSTEMTIME st;
    // A negative second count, or one the platform cannot turn into a local time, falls back to
    // the record's own time text; otherwise the milliseconds come from the sys_time, since the
    // seconds carry none.
    if (seconds < 0 || !platform::SecondsToLocal(seconds, st)) return time.toString();
    return CString::Formatted("%04d-%02d-%02d %02d:%02d:%02d.%03d", st.wYear, st.wMonth, st.wDay,
                              st.wHour, st.wMinute, st.wSecond, time.millisecond);
}

// Copies the options into LogGenOptions, checking the text options (kind, date, start) that the
// parser left unchecked, then writes the log and prints a one-line summary. Numeric options were
// range-checked at parse time, so the signed-to-unsigned casts here see no negative values.
void Generate(const GenArgs& a) {
    logstore::LogGenOptions o;
    o.seed = static_cast<uint64_t>(a.seed);
    o.records = static_cast<uint64_t>(a.records);
    o.header.version = static_cast<uint32_t>(a.version);
    o.header.testType = a.testType;
    // stored, autotest, cs and cmcc are the only accepted kinds; autotest and cs both give
    // LOG_KIND_CS.
    if (a.kind == "stored")
        o.header.kind = logstore::LOG_KIND_STORED;
    else if (a.kind == "autotest" || a.kind == "cs")
        o.header.kind = logstore::LOG_KIND_CS;
    else if (a.kind == "cmcc")
        o.header.kind = logstore::LOG_KIND_CMCC;
    else
        FailOption("--kind must be stored, autotest or cmcc, not \"" + a.kind + "\"");
    ParseDate(a.date, o.header);
    o.header.handsetType = static_cast<int32_t>(a.handsetType);
    int hh = 0, mm = 0, ss = 0;
    // Hours must lie in 0..23, minutes and seconds in 0..59.
    if (std::sscanf(a.start.c_str(), "%d:%d:%d", &hh, &mm, &ss) != 3 || hh < 0 || hh > 23 ||
        mm < 0 || mm > 59 || ss < 0 || ss > 59)
        FailOption("--start must be HH:MM:SS");
    // Milliseconds since midnight in unsigned arithmetic: 09:00:00 gives (9*60+0)*60+0 = 32400 s,
    // so 32,400,000 ms; the largest, 23:59:59, gives 86,399,000 and fits easily.
    o.startMs = ((hh * 60u + mm) * 60u + ss) * 1000u;
    o.stepMs = static_cast<uint32_t>(a.stepMs);
    o.handsets = a.handsets;
    // The parser holds negative flags and the options positive ones, so each flag is inverted.
    o.lte = !a.noLte;
    o.scanners = !a.noScanners;
    o.unknownHandset = a.unknownHandset;
    CString error;
    // The generator reports failure through error text, which becomes the command's failure
    // message.
    if (!logstore::GenerateLog(a.path.c_str(), o, &error)) Fail(error.GetString());
    // The summary repeats the requested record count and version, and the kind name read back from
    // the header.
    std::printf("%s: %lld records, %s, version %lld, test type %d (%s)\n", a.path.c_str(),
                static_cast<long long>(a.records), logstore::LogKindName(o.header.kind),
                static_cast<long long>(a.version), a.testType, logstore::TestTypeName(a.testType));
}

}  // namespace

// Prints a log's header and record counts from one SummarizeLog pass. With full false it leaves
// out test type and handset type and stops after the record count; full adds per-type counts, the
// skipped damaged records, and the undecodable count when that count is nonzero.
void PrintLogSummary(const CString& path, bool full) {
    logstore::LogSummary s;
    CString error;
    if (!logstore::SummarizeLog(path, s, &error)) Fail(error.GetString());
    const auto& h = s.header;
    std::printf("file:        %s (%llu bytes)\n", path.GetString(),
                static_cast<unsigned long long>(s.fileSize));
    std::printf("kind:        %s\n", logstore::LogKindName(h.kind));
    // Versions of 600 and above are labelled merged.
    std::printf("version:     %u%s\n", h.version, h.version >= 600 ? " (merged)" : "");
    if (full) std::printf("test type:   %d (%s)\n", h.testType, logstore::TestTypeName(h.testType));
    std::printf("date:        %04u-%02u-%02u\n", h.year, h.month, h.day);
    if (full) std::printf("handset:     type %d\n", h.handsetType);
    // A time range needs at least one record; first and last each come with their own second
    // count, which supplies the date.
    if (s.hasRecords)
        std::printf("time range:  %s - %s\n", RecordTimeText(s.firstSeconds, s.first).GetString(),
                    RecordTimeText(s.lastSeconds, s.last).GetString());
    else
        std::printf("time range:  none\n");
    std::printf("records:     %llu\n", static_cast<unsigned long long>(s.records));
    if (!full) return;
    // One line per record type, in the summary's byType order, with the type's name and count.
    for (const auto& [type, count] : s.byType)
        std::printf("  type %-3d %-24s %llu\n", type, logstore::RecordTypeName(type),
                    static_cast<unsigned long long>(count));
    std::printf("damaged records skipped: %llu\n", static_cast<unsigned long long>(s.skipped));
    if (s.undecodable)
        std::printf("records that do not decode: %llu\n",
                    static_cast<unsigned long long>(s.undecodable));
}

// Registers gen-log and log with its info and dump subcommands; each subcommand's callback does
// the work once its options are parsed.
void AddLogCommands(CLI::App& app) {
    // Static because CLI11 writes into the bound variables during parsing and the callbacks read
    // them afterwards, long after this function has returned.
    static GenArgs gen;
    auto* g = app.add_subcommand(
        "gen-log", "Write a synthetic drive-test log (the same options give the same log)");
    g->add_option("FILE", gen.path, "The log to write")->required();
    // Numeric options are checked as decimal text and against their ranges during parsing, so
    // Generate receives only values within the bounds above.
    g->add_option("--seed", gen.seed, "Seed of the random values")
        ->check(Decimal)
        ->check(Within(int64_t{0}, kMaxSeed))
        ->capture_default_str();
    g->add_option("--records", gen.records, "Number of records, at most 100000000")
        ->check(Decimal)
        ->check(Within(int64_t{0}, kMaxRecords))
        ->capture_default_str();
    g->add_option("--version", gen.version,
                  "Log version (110 .. 160, 600 merged; 100 .. 999 accepted)")
        ->check(Decimal)
        ->check(Within(kMinVersion, kMaxVersion))
        ->capture_default_str();
    g->add_option("--test-type", gen.testType, "0 unknown, 1 outdoor, 2 indoor")
        ->check(Decimal)
        ->check(Within(0, kMaxTestType))
        ->capture_default_str();
    g->add_option("--kind", gen.kind, "stored, autotest (automatic drive test; cs also works) or cmcc")
        ->capture_default_str();
    g->add_option("--date", gen.date, "Recording date YYYY-MM-DD")->capture_default_str();
    g->add_option("--start", gen.start, "Time of the first record HH:MM:SS")->capture_default_str();
    g->add_option("--step-ms", gen.stepMs, "Mean milliseconds between records, at most an hour")
        ->check(Decimal)
        ->check(Within(int64_t{0}, kMaxStepMs))
        ->capture_default_str();
    g->add_option("--handsets", gen.handsets, "TD-SCDMA/GSM handsets, 0 to 4")
        ->check(Decimal)
        ->check(Within(0, kMaxHandsets))
        ->capture_default_str();
    g->add_flag("--no-lte", gen.noLte, "Without LTE handsets");
    g->add_flag("--no-scanners", gen.noScanners, "Without scanners");
    g->add_flag("--unknown-handset", gen.unknownHandset, "The first handset reports no type");
    // The option pointer is kept so that the callback can ask whether --handset-type was given.
    auto* handsetType = g->add_option("--handset-type", gen.handsetType,
                                      "Handset type of the log's header (0 unknown or mixed)")
                            ->check(Decimal)
                            ->check(Within(int64_t{0}, int64_t{INT32_MAX}))
                            ->capture_default_str();
    auto* from = g->add_option("--from", gen.from,
                               "Write the log from JSON lines (as log dump prints them; - reads "
                               "standard input); header options given override the header line");
    // --from writes records from JSON, so options that only steer the random generator cannot be
    // combined with it; the header options --version, --test-type, --date and --handset-type stay
    // allowed.
    for (const char* generatorOnly :
         {"--seed", "--records", "--kind", "--start", "--step-ms", "--handsets", "--no-lte",
          "--no-scanners", "--unknown-handset"})
        from->excludes(g->get_option(generatorOnly));
    g->callback([g, from, handsetType] {
        // Without --from, the log is generated from the options.
        if (from->count() == 0) return Generate(gen);
        GenFromJsonArgs args;
        args.path = gen.path;
        args.from = gen.from;
        // count() tells whether the user gave an option, so only the header options actually given
        // replace the JSON header's values, and the defaults in gen never do.
        const bool version = g->get_option("--version")->count() > 0;
        const bool testType = g->get_option("--test-type")->count() > 0;
        const bool date = g->get_option("--date")->count() > 0;
        const bool handset = handsetType->count() > 0;
        // Captures the flags by value; gen is static and read directly, so the closure sees the
        // parsed values whenever it runs.
        args.applyOptions = [=](logstore::LogHeader& header) {
            if (version) header.version = static_cast<uint32_t>(gen.version);
            if (testType) header.testType = gen.testType;
            if (date) ParseDate(gen.date, header);
            if (handset) header.handsetType = static_cast<int32_t>(gen.handsetType);
        };
        GenerateFromJson(args);
    });

    auto* log = app.add_subcommand("log", "Stored drive-test logs");
    // log alone does nothing: exactly one of info or dump must follow it.
    log->require_subcommand(1);
    static std::string infoPath;
    auto* info =
        log->add_subcommand("info", "Show a log's kind, version, date, time range and records");
    info->add_option("FILE", infoPath, "The log")->required();
    // info always prints the full summary.
    info->callback([] { PrintLogSummary(infoPath.c_str(), true); });

    static DumpArgs dump;
    auto* d = log->add_subcommand("dump", "Print a log's header and records as JSON lines");
    d->add_option("FILE", dump.path, "The log")->required();
    // This --from is a record position, unrelated to gen-log's --from.
    d->add_option("--from", dump.from, "First record to print (its position in the log, from 0)")
        ->check(Decimal)
        ->check(Within(int64_t{0}, INT64_MAX));
    d->add_option("--count", dump.count, "Records to print at most")
        ->check(Decimal)
        ->check(Within(int64_t{0}, INT64_MAX));
    // Several types may be given at once, separated by commas, and each is checked as a decimal
    // int.
    d->add_option("--type", dump.types, "Record types to print (comma-separated)")
        ->delimiter(',')
        ->check(Decimal)
        ->check(Within(INT32_MIN, INT32_MAX));
    d->callback([] { DumpLog(dump); });
}
