// Text import of one generated file (a date-time column, longitude,
// latitude and 20 numeric columns; TEXT_BENCH_LINES lines, 1,000,000 by
// default), side by side with its peer and its floor on the same file:
// pandas.read_csv (Debian's python3-pandas under /usr/bin/python3) with and
// without date parsing, and a floor that splits lines and converts every
// field with std::from_chars, keeping the rows. Memory is reported as the
// resident bytes the import adds per value kept. Times are CPU seconds of
// each side (the machine may be busy with other work), compared in the
// counters of TextImport. TEXT_BENCH_HASH=1 prints a hash of every row the
// import kept.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "CpuTime.h"
#include "host/model/RowHash.h"
#include "logio/exchange/TextImporter.h"
#include "logio/host/HostDefs.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"
#include "logio/res/LogioResources.h"
#include "host/tables/IETable.h"

namespace {

// Count of numeric columns written after time, longitude and latitude; it also caps how many IEs
// NumericIEs picks and sizes the floor's value buffer.
constexpr int kNumeric = 20;

// TEXT_BENCH_LINES sets the line count. atol gives 0 for text that is not a number, and that, like
// zero or a negative count, falls back to 1,000,000.
long Lines() {
    const char* env = std::getenv("TEXT_BENCH_LINES");
    const long n = env ? std::atol(env) : 1000000;
    return n > 0 ? n : 1000000;
}

// Writes the test file once when constructed and deletes it when destroyed; the process id in the
// path keeps two runs at once from sharing one file.
struct BenchFile {
    std::string path;
    long lines = 0;
    // CPU seconds filled in by the Pandas and Floor benchmarks; zero means that side did not run
    // or failed, and TextImport then leaves its comparison counter out.
    double pandasPlain = 0, pandasDates = 0, floorSeconds = 0;
    BenchFile() {
        lines = Lines();
        path = "/tmp/bench_textimport_" + std::to_string(::getpid()) + ".csv";
        std::FILE* f = std::fopen(path.c_str(), "w");
        if (!f) std::abort();
        std::fprintf(f, "time,lon,lat");
        for (int c = 0; c < kNumeric; ++c) std::fprintf(f, ",v%d", c);
        std::fprintf(f, "\n");
        // Fixed seed, so a given line count always yields the same file and the same values to
        // hash.
        unsigned r = 12345;
        for (long i = 0; i < lines; ++i) {
            // Ten rows a second from 2021-03-05 08:00:00.
            const long tenth = i;
            const long s = 8 * 3600 + tenth / 10;
            std::fprintf(f, "2021-03-%02ld %02ld:%02ld:%02ld.%03ld,%.6f,%.6f", 5 + s / 86400,
                         s / 3600 % 24, s / 60 % 60, s % 60, tenth % 10 * 100,
                         116.3 + (i % 1000) * 1e-4, 39.9 + (i % 777) * 1e-4);
            for (int c = 0; c < kNumeric; ++c) {
                // Linear congruential step on unsigned int, which wraps modulo 2^32.
                r = r * 1103515245u + 12345u;
                // Odd columns get whole numbers from -40 to -119, since (r >> 16) % 80 is 0 to 79.
                // Even columns get two-decimal values from 0.00 to 655.35, sixteen bits divided by
                // 100.
                if (c % 2)
                    std::fprintf(f, ",%d", -40 - static_cast<int>(r >> 16) % 80);
                else
                    std::fprintf(f, ",%.2f", static_cast<double>(r >> 12 & 0xFFFF) / 100.0);
            }
            std::fprintf(f, "\n");
        }
        std::fclose(f);
    }
    ~BenchFile() { std::remove(path.c_str()); }
};

// Function-local static: the file is generated on the first call, whichever benchmark makes it,
// and shared by all of them.
BenchFile& File() {
    static BenchFile file;
    return file;
}

// Numeric IEs of the system table for the 20 value columns.
std::vector<CString> NumericIEs() {
    // Takes, in table order, the first kNumeric IEs with memType 3, 4 or 5 and no '{' in the name,
    // skipping the three names mapped to the first columns; if fewer qualify, TextImport maps
    // fewer columns.
    std::vector<CString> names;
    for (const IEInfo& ie : g_sysProject.GetIETable()->All()) {
        if (ie.name == "Longitude" || ie.name == "Latitude" || ie.name == "RecordTime") continue;
        if ((ie.memType == 3 || ie.memType == 4 || ie.memType == 5) && ie.name.Find('{') < 0 &&
            names.size() < kNumeric)
            names.push_back(ie.name);
    }
    return names;
}

// Resident bytes: the second field of /proc/self/statm counts resident pages. Gives 0 when the
// file cannot be opened or read.
long ResidentBytes() {
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

// Every kept row and index row and the stream's ranges: with TEXT_BENCH_HASH
// set it is printed, so that a change to the import can be shown to keep
// every value.
void PrintRowHash(ILogfile* log) {
    // Each stream adds its name, its rows, its event rows and its six time and position bounds to
    // one FNV-1a hash, printed as 16 hex digits.
    Fnv1a hash;
    for (const auto& [name, stream] : log->GetStreams()) {
        hash.Add(name.GetString(), static_cast<size_t>(name.GetLength()));
        hash.AddRows(stream->GetRows());
        hash.AddRows(stream->GetEventRows());
        for (double v :
             {stream->GetStartTime(), stream->GetEndTime(), stream->GetMinLongitude(),
              stream->GetMaxLongitude(), stream->GetMinLatitude(), stream->GetMaxLatitude()})
            hash.Add(v);
    }
    std::fprintf(stderr, "rows_hash=%016llx\n", static_cast<unsigned long long>(hash.h));
}

void TextImport(benchmark::State& state) {
    BenchFile& file = File();
    CLogioResourceGuard resources;
    // File column 0 goes to RecordTime, 1 and 2 to Longitude and Latitude, and 3 onward to the
    // numeric IEs in order.
    std::map<int, CString> columns{{0, "RecordTime"}, {1, "Longitude"}, {2, "Latitude"}};
    const std::vector<CString> ies = NumericIEs();
    for (size_t i = 0; i < ies.size(); ++i) columns[static_cast<int>(3 + i)] = ies[i];
    // Values kept per import, time column left out: with 20 IEs and 1,000,000 lines, 1,000,000 x
    // 22 = 22,000,000, the divisor of the resident growth.
    const double values = static_cast<double>(file.lines) * (columns.size() - 1);
    IStreamManager* manager = CStreamManagerCreator::CreateStreamManager();
    double seconds = 0, bytesPerValue = 0;
    for (auto _ : state) {
        CTextImporter importer;
        importer.SetFullStreamName("bench_UnknownDevice");
        importer.SetStreamName("UnknownDevice");
        importer.SetSeparator(",");
        importer.SetDateFormat("yyyy-mm-dd hh:nn:ss.ms");
        importer.SetHeadLine(1);
        importer.SetColumnMap(columns);
        const long before = ResidentBytes();
        const double t0 = CpuSeconds();
        ILogfile* log = nullptr;
        // Import returning anything but 1 marks the run as failed.
        if (importer.Import(file.path.c_str(), &log) != 1) state.SkipWithError("import failed");
        seconds = CpuSeconds() - t0;
        bytesPerValue = static_cast<double>(ResidentBytes() - before) / values;
        // Hashing and removing the imported log by the file's path run with timing paused, before
        // the next iteration.
        state.PauseTiming();
        if (log && std::getenv("TEXT_BENCH_HASH")) PrintRowHash(log);
        manager->RemoveLogfile(file.path.c_str());
        state.ResumeTiming();
    }
    state.counters["cpu_seconds"] = seconds;
    state.counters["lines"] = static_cast<double>(file.lines);
    state.counters["values_per_row"] = static_cast<double>(columns.size() - 1);
    state.counters["resident_bytes_per_value"] = bytesPerValue;
    // Pandas and Floor are registered before TextImport, so in a run that includes them their
    // times are set by now; a speedup above 1 means the import used less CPU than pandas.
    if (file.pandasPlain > 0) state.counters["speedup_vs_pandas"] = file.pandasPlain / seconds;
    if (file.pandasDates > 0)
        state.counters["speedup_vs_pandas_dates"] = file.pandasDates / seconds;
    if (file.floorSeconds > 0) state.counters["ratio_to_floor"] = seconds / file.floorSeconds;
}

double RunPandas(bool dates) {
    // Runs read_csv in a separate python3, which prints its own CPU seconds and row count; the
    // path is spliced into the script in single quotes and the script into the shell command in
    // double quotes.
    const std::string script =
        "import time, pandas\n"
        "t = time.process_time()\n"
        "d = pandas.read_csv('" +
        File().path + "'" + (dates ? ", parse_dates=['time']" : "") +
        ")\n"
        "print(time.process_time() - t, len(d))\n";
    const std::string command = "/usr/bin/python3 -c \"" + script + "\" 2>/dev/null";
    std::FILE* p = ::popen(command.c_str(), "r");
    if (!p) return 0;
    double seconds = 0;
    long rows = 0;
    // A failed start, unreadable output or a row count other than the line count gives 0, which
    // Pandas reports as an error; read_csv does not count the title row.
    if (std::fscanf(p, "%lf %ld", &seconds, &rows) != 2 || rows != File().lines) seconds = 0;
    ::pclose(p);
    return seconds;
}

void Pandas(benchmark::State& state) {
    // Argument 0 times read_csv alone, 1 with the time column parsed as dates.
    const bool dates = state.range(0) != 0;
    double seconds = 0;
    for (auto _ : state) {
        seconds = RunPandas(dates);
        if (seconds <= 0)
            state.SkipWithError("pandas did not run (/usr/bin/python3 with python3-pandas)");
        // Manual time: the iteration's time is pandas' own CPU seconds.
        state.SetIterationTime(seconds);
    }
    (dates ? File().pandasDates : File().pandasPlain) = seconds;
    state.counters["cpu_seconds"] = seconds;
}

// Days from 1970-01-01 of a civil date.
long DaysFromCivil(long y, unsigned m, unsigned d) {
    // Shifts the year to begin in March so the leap day comes last, counts days within the
    // 400-year era of 146097 days, then moves the origin to 1970-01-01. For 1970-01-01: y becomes
    // 1969, era 4, yoe 369, doy 306, doe 135080, and 4 x 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

// The floor: split at commas, convert each field with from_chars (the date
// by its parts), keep every row's values.
void Floor(benchmark::State& state) {
    BenchFile& file = File();
    double seconds = 0;
    for (auto _ : state) {
        const double t0 = CpuSeconds();
        std::vector<float> values;
        std::vector<double> times;
        // Longitude, latitude and the 20 numbers of each line go to values as float; the time goes
        // to times as seconds in a double.
        values.reserve(static_cast<size_t>(file.lines) * (2 + kNumeric));
        times.reserve(static_cast<size_t>(file.lines));
        std::FILE* f = std::fopen(file.path.c_str(), "r");
        char* buf = nullptr;
        size_t size = 0;
        // The first getline skips the title row.
        ssize_t n = ::getline(&buf, &size, f);  // titles
        while ((n = ::getline(&buf, &size, f)) > 0) {
            const char* p = buf;
            const char* end = buf + n;
            int y = 0, mo = 0, d = 0, h = 0, mi = 0;
            double s = 0;
            // Each date part is read and the separator after it skipped by the +1: "2021-03-05
            // 08:00:02.500" gives 2021, 3, 5, 8, 0 and then 2.5 seconds, leaving p on the comma
            // before longitude.
            p = std::from_chars(p, end, y).ptr + 1;
            p = std::from_chars(p, end, mo).ptr + 1;
            p = std::from_chars(p, end, d).ptr + 1;
            p = std::from_chars(p, end, h).ptr + 1;
            p = std::from_chars(p, end, mi).ptr + 1;
            p = std::from_chars(p, end, s).ptr;
            times.push_back(DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) *
                                86400.0 +
                            h * 3600 + mi * 60 + s);
            // Each comma starts one float field; the newline at the end of the line stops the
            // loop.
            while (p < end && *p == ',') {
                float v = 0;
                p = std::from_chars(p + 1, end, v).ptr;
                values.push_back(v);
            }
        }
        std::free(buf);
        std::fclose(f);
        // Keeps the compiler from dropping conversions whose results are never read.
        benchmark::DoNotOptimize(values.data());
        seconds = CpuSeconds() - t0;
    }
    file.floorSeconds = seconds;
    state.counters["cpu_seconds"] = seconds;
}

}  // namespace

BENCHMARK(Pandas)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Floor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(TextImport)->Unit(benchmark::kMillisecond)->Iterations(1);
