// Text export of one stream of TEXT_EXPORT_BENCH_ROWS rows (1,000,000 by
// default) in 20 columns (the time, longitude and latitude, 15 chosen IEs,
// distance and time stamp), side by side with its peer and its floor on the
// same values: pandas DataFrame.to_csv (Debian's python3-pandas under
// /usr/bin/python3; only the writing is timed) and a floor that prints every
// value with std::to_chars into a buffer written in large blocks. Times are
// CPU seconds of each side (the machine may be busy with other work),
// compared in the counters of TextExport.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "CpuTime.h"
#include "host/tables/IETable.h"
#include "logio/exchange/TextExporter.h"
#include "logio/host/MemDataRow.h"
#include "logio/host/IENumbers.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"

namespace {

// Builds one shared stream of Rows() rows once, with the same value formulas for every side, then
// writes those values as CSV three ways: the project's text exporter, pandas to_csv in a python3
// subprocess, and a hand-written to_chars floor. Data() constructs the shared BenchData on first
// use and sets the local time to UTC. Pandas and Floor store their CPU seconds in it. TextExport,
// registered last, divides by those figures in its counters.
constexpr int kChosen = 15;
// 2021-03-05 08:00:00 UTC, ten rows a second.
constexpr double kStart = 1614931200.0;

// A missing, negative or non-numeric value (atol gives 0) falls back to 1,000,000, so "abc" yields
// 1,000,000.
long Rows() {
    const char* env = std::getenv("TEXT_EXPORT_BENCH_ROWS");
    const long n = env ? std::atol(env) : 1000000;
    return n > 0 ? n : 1000000;
}

// With TMPDIR unset or empty and pid 4242, OutPath("floor") is
// /tmp/bench_textexport_floor_4242.txt; the pid keeps concurrent runs apart.
std::string OutPath(const char* what) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/bench_textexport_" + what + "_" +
           std::to_string(::getpid()) + ".txt";
}

// The values of one row, the same formulas in every side: odd chosen
// columns are whole numbers (levels), even ones hundredths (qualities).
double Time(long i) { return kStart + static_cast<double>(i) / 10.0; }
// Longitude repeats every 1000 rows and latitude every 777; row 1234 gives 116.3 + 234e-4 =
// 116.3234, narrowed to float.
float Lon(long i) { return static_cast<float>(116.3 + static_cast<double>(i % 1000) * 1e-4); }
float Lat(long i) { return static_cast<float>(39.9 + static_cast<double>(i % 777) * 1e-4); }
// Levels lie in -40..-119: i=1, c=1 gives (7 + 13) % 80 = 20, so -60. Qualities lie in
// 0.00..19.99: i=1, c=0 gives 3 / 100 = 0.03.
int Level(long i, int c) { return -40 - static_cast<int>((i * 7 + c * 13) % 80); }
float Quality(long i, int c) { return static_cast<float>((i * 3 + c * 11) % 2000) / 100.0f; }
float Distance(long i) { return static_cast<float>(i % 50) * 0.5f; }
// The product is formed in long before the cast, and the modulo keeps it within one day of
// milliseconds.
int Stamp(long i) { return static_cast<int>(i * 100 % 86400000); }

// 15 numeric IEs of the table: the odd ones of 16-bit type, the even ones float.
struct Chosen {
    std::vector<CString> names;
    std::vector<int> ids;
};

// Walks the table in order and skips names holding '{' and the three fixed position and distance
// IEs. It stops at kChosen. An IE whose type does not match the wanted parity is passed over, not
// kept for a later slot.
Chosen ChooseIEs() {
    Chosen c;
    for (const IEInfo& ie : g_sysProject.GetIETable()->All()) {
        if (static_cast<int>(c.names.size()) == kChosen) break;
        if (ie.name.Find('{') >= 0 || ie.number == kIEDistance || ie.number == kIELongitude ||
            ie.number == kIELatitude)
            continue;
        // Slot 0 wants a float, slot 1 a 16-bit value, and so on, matching c % 2 in BenchData,
        // Pandas and Floor.
        const bool wantLevel = c.names.size() % 2 == 1;
        if ((wantLevel && ie.memType == MEMTABLE_FIELD_SHORT) ||
            (!wantLevel && ie.memType == MEMTABLE_FIELD_FLOAT)) {
            c.names.push_back(ie.name);
            c.ids.push_back(ie.number);
        }
    }
    return c;
}

struct BenchData {
    long rows = 0;
    Chosen chosen;
    std::unique_ptr<IDataStream> stream;
    double pandasSeconds = 0, floorSeconds = 0;
    BenchData() {
        // Local time is UTC here, so the floor prints the same times.
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        rows = Rows();
        chosen = ChooseIEs();
        stream.reset(CStreamManagerCreator::CreateStreamManager()->CreateStream("bench", 1));
        stream->SetProtocol("TD-SCDMA");
        auto& map = stream->GetRows();
        for (long i = 0; i < rows; ++i) {
            auto* row = new CMemDataRow;
            // Room for the chosen IEs plus longitude, latitude, distance and time stamp; the
            // record time is set apart from the IEs.
            row->Reserve(kChosen + 4);
            row->SetRecordTime(Time(i));
            row->QuickAddIE(kIELongitude, FloatFieldValue(Lon(i)));
            row->QuickAddIE(kIELatitude, FloatFieldValue(Lat(i)));
            for (int c = 0; c < kChosen; ++c)
                row->QuickAddIE(chosen.ids[static_cast<size_t>(c)],
                                c % 2 ? ShortFieldValue(static_cast<int16_t>(Level(i, c)))
                                      : FloatFieldValue(Quality(i, c)));
            row->QuickAddIE(kIEDistance, FloatFieldValue(Distance(i)));
            row->QuickAddIE(kIETimeStamp, IntFieldValue(Stamp(i)));
            // Keys rise by one from 1, so each row lands at the end and the hint always points at
            // its place.
            map.emplace_hint(map.end(), static_cast<int>(i + 1), row);
        }
    }
};

BenchData& Data() {
    static BenchData data;
    return data;
}

void TextExport(benchmark::State& state) {
    BenchData& data = Data();
    struct_TextExportSetting setting;
    // Export, pandas and floor write separate files, so no run reads another's output.
    setting.strPath = OutPath("export").c_str();
    setting.strSeparator = ",";
    double seconds = 0;
    for (auto _ : state) {
        const double t0 = CpuSeconds();
        if (CTextExporter::WriteTextFile(data.stream.get(), data.chosen.names, setting) != 1)
            state.SkipWithError("the export failed");
        seconds = CpuSeconds() - t0;
    }
    std::remove(setting.strPath.GetString());
    // Only one iteration runs, so seconds holds that single export's CPU time.
    state.counters["cpu_seconds"] = seconds;
    state.counters["rows"] = static_cast<double>(data.rows);
    // The five fixed columns are the time, longitude, latitude, distance and time stamp.
    state.counters["columns"] = kChosen + 5;
    // A side that was skipped leaves its seconds at 0, and its comparison counter is then left
    // out.
    if (data.pandasSeconds > 0) state.counters["speedup_vs_pandas"] = data.pandasSeconds / seconds;
    if (data.floorSeconds > 0) state.counters["ratio_to_floor"] = seconds / data.floorSeconds;
}

// pandas: the same values in a frame (time as datetime64 in milliseconds),
// then to_csv with the same separator, line ends and time format.
void Pandas(benchmark::State& state) {
    BenchData& data = Data();
    const std::string out = OutPath("pandas");
    // Builds the same columns vectorised over an index array; only to_csv is timed, by
    // process_time inside python, which prints that time and the row count.
    const std::string script =
        "import time, numpy as np, pandas as pd\n"
        "n = " + std::to_string(data.rows) + "\n"
        "i = np.arange(n, dtype=np.int64)\n"
        "cols = {}\n"
        "cols['RecordTime'] = pd.to_datetime((" + std::to_string(static_cast<long>(kStart)) +
        " * 1000 + i * 100), unit='ms')\n"
        "cols['Longitude'] = (116.3 + (i % 1000) * 1e-4).astype(np.float32)\n"
        "cols['Latitude'] = (39.9 + (i % 777) * 1e-4).astype(np.float32)\n"
        "for c in range(" + std::to_string(kChosen) + "):\n"
        "    if c % 2: cols['c%d' % c] = (-40 - (i * 7 + c * 13) % 80).astype(np.int16)\n"
        "    else: cols['c%d' % c] = (((i * 3 + c * 11) % 2000) / 100).astype(np.float32)\n"
        "cols['Distance'] = ((i % 50) * 0.5).astype(np.float32)\n"
        "cols['TimeStamp'] = (i * 100 % 86400000).astype(np.int32)\n"
        "d = pd.DataFrame(cols)\n"
        "t = time.process_time()\n"
        "d.to_csv('" + out + "', index=False, lineterminator='\\r\\n', "
        "date_format='%Y-%m-%d %H:%M:%S.%f')\n"
        "print(time.process_time() - t, len(d))\n";
    // The script holds single quotes but no double quotes, so the shell passes it as one argument;
    // stderr is discarded.
    const std::string command = "/usr/bin/python3 -c \"" + script + "\" 2>/dev/null";
    double seconds = 0;
    for (auto _ : state) {
        std::FILE* p = ::popen(command.c_str(), "r");
        long rows = 0;
        // A failed popen, unparsable output or a row count other than data.rows forces seconds to
        // 0, which the next check reports as a skip.
        if (!p || std::fscanf(p, "%lf %ld", &seconds, &rows) != 2 || rows != data.rows)
            seconds = 0;
        if (p) ::pclose(p);
        if (seconds <= 0)
            state.SkipWithError("pandas did not run (/usr/bin/python3 with python3-pandas)");
        // The python-side CPU time becomes the manual iteration time, so process start-up and
        // frame building are excluded.
        state.SetIterationTime(seconds);
    }
    std::remove(out.c_str());
    data.pandasSeconds = seconds;
    state.counters["cpu_seconds"] = seconds;
}

// Civil date of days since 1970-01-01.
void CivilFromDays(long z, int& y, unsigned& m, unsigned& d) {
    // Shifts the epoch so years start on March 1 and a leap day ends its year; era counts 400-year
    // cycles of 146097 days. Example: z = 18691 gives 738159, era 5, doe 7674, yoe 21, doy 4, mp
    // 0, so 2021-03-05.
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Writes v as exactly two digits; v must be below 100.
char* Two(char* p, unsigned v) {
    *p++ = static_cast<char>('0' + v / 10);
    *p++ = static_cast<char>('0' + v % 10);
    return p;
}

// The floor: every value printed with to_chars (the time by its fields in
// UTC), comma-separated CRLF lines, written in 1 MiB blocks.
void Floor(benchmark::State& state) {
    BenchData& data = Data();
    const std::string out = OutPath("floor");
    double seconds = 0;
    for (auto _ : state) {
        const double t0 = CpuSeconds();
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::string buf;
        // One block plus slack for the row that crosses the 1 MiB mark, so appends before a flush
        // rarely reallocate.
        buf.reserve((1 << 20) + 4096);
        char num[64];
        // to_chars with no format gives the shortest text that reads back to the same value,
        // choosing the float or int overload by the argument's type.
        auto put = [&](auto v) {
            buf.append(num, std::to_chars(num, num + sizeof num, v).ptr);
            buf += ',';
        };
        bool ok = fd >= 0;
        for (long i = 0; i < data.rows && ok; ++i) {
            // Rounding to whole milliseconds makes row 5 (kStart + 0.5 s) end in ".500". The
            // tenths digit plus Two() below give three fractional digits.
            const long ms = std::lround(Time(i) * 1000.0);
            const long secs = ms / 1000;
            int y;
            unsigned mo, d;
            CivilFromDays(secs / 86400, y, mo, d);
            char* p = num;
            p = std::to_chars(p, num + sizeof num, y).ptr;
            *p++ = '-';
            p = Two(p, mo);
            *p++ = '-';
            p = Two(p, d);
            *p++ = ' ';
            p = Two(p, static_cast<unsigned>(secs / 3600 % 24));
            *p++ = ':';
            p = Two(p, static_cast<unsigned>(secs / 60 % 60));
            *p++ = ':';
            p = Two(p, static_cast<unsigned>(secs % 60));
            *p++ = '.';
            *p++ = static_cast<char>('0' + ms % 1000 / 100);
            p = Two(p, static_cast<unsigned>(ms % 100));
            buf.append(num, p);
            buf += ',';
            put(Lon(i));
            put(Lat(i));
            for (int c = 0; c < kChosen; ++c) {
                if (c % 2)
                    put(Level(i, c));
                else
                    put(Quality(i, c));
            }
            put(Distance(i));
            // The last column takes no trailing comma, and CRLF ends the line as in pandas'
            // lineterminator.
            buf.append(num, std::to_chars(num, num + sizeof num, Stamp(i)).ptr);
            buf += "\r\n";
            // A short write clears ok, which ends the row loop.
            if (buf.size() >= (1 << 20)) {
                ok = ::write(fd, buf.data(), buf.size()) == static_cast<ssize_t>(buf.size());
                buf.clear();
            }
        }
        // Writes the remaining partial block; a failing close also counts as failure.
        if (ok) ok = ::write(fd, buf.data(), buf.size()) == static_cast<ssize_t>(buf.size());
        if (fd >= 0 && ::close(fd) != 0) ok = false;
        if (!ok) state.SkipWithError("the floor could not write");
        seconds = CpuSeconds() - t0;
    }
    std::remove(out.c_str());
    // TextExport reads this figure for ratio_to_floor.
    data.floorSeconds = seconds;
    state.counters["cpu_seconds"] = seconds;
}

}  // namespace

// Benchmarks run in registration order here, so TextExport runs after both sides have stored their
// seconds.
BENCHMARK(Pandas)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Floor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(TextExport)->Unit(benchmark::kMillisecond)->Iterations(1);
