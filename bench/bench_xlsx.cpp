// Spreadsheet export of 200,000 rows x 25 columns (title row included in the
// split, so four worksheets), side by side with raw libxlsxwriter (in
// constant-memory and in-memory mode, same cells, same split, widths and
// frozen panes) and openpyxl's write-only mode.
//
// Each variant runs in a child process: wall time of the writing (the table
// is built before the clock starts) and the child's peak resident memory.
// "table" is a child that builds the table and nothing else: the exporter's
// peak less it is what the export itself holds.
// XLSX_BENCH_ROWS=N changes the row count.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/xlsx/XlsxApplication.h"
#include "logio/exchange/ExcelExporter.h"
#include "platform/Variant.h"

namespace {

constexpr int kCols = 25;
constexpr long kSheetRows = 65535;

long Rows() {
    const char* env = std::getenv("XLSX_BENCH_ROWS");
    long n = env ? std::atol(env) : 0;
    return n > 0 ? n : 200000;
}

std::string OutDir() {
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

// The texts an arranged stream holds: time, 20 measurements, 4 names.
std::string Value(long r, int c) {
    char buf[48];
    if (c == 0)
        std::snprintf(buf, sizeof buf, "2024-03-05 %02ld:%02ld:%02ld", (r / 3600) % 24, (r / 60) % 60, r % 60);
    else if (c <= 20)
        std::snprintf(buf, sizeof buf, "%ld.%ld", -((r * 7 + c * 13) % 120), (r + c) % 10);
    else
        std::snprintf(buf, sizeof buf, "Cell_%ld_%d", r % 977, c);
    return buf;
}

COleSafeArray MakeTable(long rows) {
    COleSafeArray t(rows + 1, kCols);
    for (int c = 0; c < kCols; ++c) t.PutElement(0, c, COleVariant(CString(("Param" + std::to_string(c)).c_str())));
    for (long r = 1; r <= rows; ++r)
        for (int c = 0; c < kCols; ++c) t.PutElement(r, c, COleVariant(CString(Value(r, c).c_str())));
    return t;
}

// Raw libxlsxwriter over the same table: numbers where the text is one,
// the same split, column widths and frozen panes.
bool WriteRaw(const COleSafeArray& t, const std::string& path, bool constantMemory) {
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
    if (!wb) return false;
    lxw_format* centre = workbook_add_format(wb);
    format_set_align(centre, LXW_ALIGN_VERTICAL_CENTER);
    long rows = t.Rows();
    long first = 1;
    for (int part = 1; first < rows; ++part) {
        std::string name = "T_" + std::to_string(part);
        lxw_worksheet* ws = workbook_add_worksheet(wb, name.c_str());
        worksheet_freeze_panes(ws, 1, 1);
        for (int c = 0; c < kCols; ++c) worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), 20, nullptr);
        long last = std::min(rows, first + kSheetRows - 1);
        for (long r = 0; r < last - first + 1; ++r) {
            long src = r == 0 ? 0 : first + r - 1;
            for (int c = 0; c < kCols; ++c) {
                CString s = t.GetElement(src, c).ToString();
                char* end = nullptr;
                double d = std::strtod(s.GetString(), &end);
                if (!s.IsEmpty() && *end == '\0')
                    worksheet_write_number(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), d, centre);
                else
                    worksheet_write_string(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), s.GetString(), centre);
            }
        }
        first = last;
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

struct Outcome {
    double seconds = -1;
    long peakKiB = 0;
};

// Runs work in a child; the child reports the seconds it measured.
template <class Work>
Outcome InChild(Work work) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        double s = work();
        if (write(fds[1], &s, sizeof s) != sizeof s) _exit(2);
        _exit(s >= 0 ? 0 : 1);
    }
    close(fds[1]);
    Outcome o;
    double s = -1;
    if (read(fds[0], &s, sizeof s) == sizeof s) o.seconds = s;
    close(fds[0]);
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    o.peakKiB = ru.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) o.seconds = -1;
    return o;
}

template <class Fn>
double Timed(Fn fn) {
    auto t0 = std::chrono::steady_clock::now();
    if (!fn()) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Report(benchmark::State& state, const Outcome& o) {
    if (o.seconds < 0) {
        state.SkipWithError("the writer failed");
        return;
    }
    state.SetIterationTime(o.seconds);
    state.counters["peak_MiB"] = static_cast<double>(o.peakKiB) / 1024.0;
    state.counters["rows"] = static_cast<double>(Rows());
}

void BM_TableOnly(benchmark::State& state) {
    for (auto _ : state)
        Report(state, InChild([] {
                   COleSafeArray t = MakeTable(Rows());
                   benchmark::DoNotOptimize(t);
                   return 0.0;
               }));
}

void BM_Exporter(benchmark::State& state) {
    std::string path = OutDir() + "/bench_xlsx_exporter.xlsx";
    for (auto _ : state)
        Report(state, InChild([&] {
                   std::vector<COleSafeArray> tables;  // moved in: a braced list would copy it
                   tables.push_back(MakeTable(Rows()));
                   std::vector<CString> names{"T"};
                   CExcelExporter exporter;
                   return Timed([&] { return exporter.Export(path.c_str(), tables, names) == 1; });
               }));
    std::remove(path.c_str());
}

void BM_RawXlsxwriter(benchmark::State& state, bool constantMemory) {
    std::string path = OutDir() + "/bench_xlsx_raw.xlsx";
    for (auto _ : state)
        Report(state, InChild([&] {
                   COleSafeArray t = MakeTable(Rows());
                   return Timed([&] { return WriteRaw(t, path, constantMemory); });
               }));
    std::remove(path.c_str());
}

void BM_OpenpyxlWriteOnly(benchmark::State& state) {
    std::string path = OutDir() + "/bench_xlsx_openpyxl.xlsx";
    std::string cmd = "/usr/bin/python3 " BENCH_XLSX_OPENPYXL " " + std::to_string(Rows()) + " " + path;
    for (auto _ : state)
        Report(state, InChild([&] {
                   // The script prints the seconds of its writing (rows are made before).
                   FILE* p = popen(cmd.c_str(), "r");
                   if (!p) return -1.0;
                   double s = -1;
                   if (std::fscanf(p, "%lf", &s) != 1) s = -1;
                   return pclose(p) == 0 ? s : -1.0;
               }));
    std::remove(path.c_str());
}

}  // namespace

BENCHMARK(BM_TableOnly)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Exporter)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RawXlsxwriter, constant_memory, true)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RawXlsxwriter, in_memory, false)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenpyxlWriteOnly)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
