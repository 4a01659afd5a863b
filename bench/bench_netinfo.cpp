// Network-element import of 100,000 cell rows (11 columns) from .xlsx into the
// project's SQLite database, as the import does after its wizard (open the
// workbook, read the mapped columns, store in one transaction), side by side
// with the sqlite3 shell's .import of the same rows as CSV.
//
// Each variant runs in a child process: wall time, the child's peak resident
// memory, and rows per second of CPU time (the child's own and its
// programs'), which a busy machine disturbs less. "rows_only" builds the rows
// the import keeps and nothing else, so the reader's own memory is a
// variant's peak less it; "read_xlsx" reads without storing. The workbook
// is written by libxlsxwriter (shared strings, numbers) before the clock
// starts. NETINFO_BENCH_ROWS=N changes the row count.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "logio/host/Factory.h"
#include "logio/host/Project.h"
#include "platform/Variant.h"

namespace {

const std::vector<CString> kColumns{"MCC",       "MNC",      "CellName", "SiteName",
                                    "LAC",       "CI",       "Longitude", "Latitude",
                                    "Azimuth",   "UARFCN",   "CellParameterID"};
const std::vector<CString> kTypes{"INTEGER", "INTEGER", "TEXT", "TEXT", "INTEGER", "INTEGER",
                                  "REAL",    "REAL",    "REAL", "INTEGER", "INTEGER"};

long Rows() {
    const char* env = std::getenv("NETINFO_BENCH_ROWS");
    const long n = env ? std::atol(env) : 0;
    return n > 0 ? n : 100000;
}

std::string Dir() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/bench_netinfo";
}

// Cell r: numbers and two names, the names shared by the three cells of a site.
void Cell(long r, double (&numbers)[9], std::string& name, std::string& site) {
    numbers[0] = 460;
    numbers[1] = 0;
    numbers[2] = 10000 + r / 3000;
    numbers[3] = 100000 + r;
    numbers[4] = 116.0 + (r % 1000) * 0.0013;
    numbers[5] = 39.0 + (r / 1000) * 0.0011;
    numbers[6] = (r % 3) * 120;
    numbers[7] = 10054 + (r % 3) * 8;
    numbers[8] = r % 128;
    name = "Cell_" + std::to_string(r);
    site = "Site_" + std::to_string(r / 3);
}

bool WriteInputs(const std::string& xlsx, const std::string& csv) {
    lxw_workbook* wb = workbook_new(xlsx.c_str());
    if (!wb) return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Cells");
    std::FILE* f = std::fopen(csv.c_str(), "w");
    if (!f) return false;
    for (size_t c = 0; c < kColumns.size(); ++c) {
        worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), kColumns[c].GetString(), nullptr);
        std::fprintf(f, "%s%s", c ? "," : "", kColumns[c].GetString());
    }
    std::fprintf(f, "\n");
    double n[9];
    std::string name, site;
    for (long r = 0; r < Rows(); ++r) {
        Cell(r, n, name, site);
        const auto row = static_cast<lxw_row_t>(r + 1);
        // Column order of kColumns: MCC MNC CellName SiteName LAC CI Lon Lat Az UARFCN CPI.
        worksheet_write_number(ws, row, 0, n[0], nullptr);
        worksheet_write_number(ws, row, 1, n[1], nullptr);
        worksheet_write_string(ws, row, 2, name.c_str(), nullptr);
        worksheet_write_string(ws, row, 3, site.c_str(), nullptr);
        for (int i = 2; i < 9; ++i) worksheet_write_number(ws, row, static_cast<lxw_col_t>(i + 2), n[i], nullptr);
        std::fprintf(f, "%g,%g,%s,%s,%g,%g,%.7f,%.7f,%g,%g,%g\n", n[0], n[1], name.c_str(),
                     site.c_str(), n[2], n[3], n[4], n[5], n[6], n[7], n[8]);
    }
    std::fclose(f);
    return workbook_close(wb) == LXW_NO_ERROR;
}

struct Inputs {
    std::string xlsx, csv;
    Inputs() {
        std::filesystem::create_directories(Dir());
        xlsx = Dir() + "/cells.xlsx";
        csv = Dir() + "/cells.csv";
        // Written by a child, so that the variants (forked from here) do not
        // inherit the writer's memory.
        const pid_t pid = fork();
        if (pid == 0) _exit(WriteInputs(xlsx, csv) ? 0 : 1);
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            xlsx.clear();
    }
    ~Inputs() { std::filesystem::remove_all(Dir()); }
};

const Inputs& GetInputs() {
    static Inputs inputs;
    return inputs;
}

struct Outcome {
    double seconds = -1;
    long peakKiB = 0;
    double cpuSeconds = 0;  // the child's and its own children's, whatever else runs
};

double CpuSeconds(const rusage& ru) {
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Runs work in a child; the child reports the seconds it measured and the
// peak of the programs it ran itself (sqlite3), the parent its own peak.
template <class Work>
Outcome InChild(Work work) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        double report[3] = {work(), 0, 0};
        rusage self{}, children{};
        getrusage(RUSAGE_SELF, &self);
        getrusage(RUSAGE_CHILDREN, &children);
        report[1] = static_cast<double>(children.ru_maxrss);
        report[2] = CpuSeconds(self) - CpuSeconds(before) + CpuSeconds(children);
        if (write(fds[1], report, sizeof report) != sizeof report) _exit(2);
        _exit(report[0] >= 0 ? 0 : 1);
    }
    close(fds[1]);
    Outcome o;
    double report[3] = {-1, 0, 0};
    if (read(fds[0], report, sizeof report) == sizeof report) {
        o.seconds = report[0];
        o.cpuSeconds = report[2];
    }
    close(fds[0]);
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    o.peakKiB = std::max(static_cast<long>(ru.ru_maxrss), static_cast<long>(report[1]));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) o.seconds = -1;
    return o;
}

template <class Fn>
double Timed(Fn fn) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!fn()) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Report(benchmark::State& state, const Outcome& o) {
    if (o.seconds < 0) {
        state.SkipWithError("the run failed");
        return;
    }
    state.SetIterationTime(o.seconds);
    state.counters["peak_MiB"] = static_cast<double>(o.peakKiB) / 1024.0;
    state.counters["rows"] = static_cast<double>(Rows());
    if (o.seconds > 0) state.counters["rows_per_s"] = static_cast<double>(Rows()) / o.seconds;
    if (o.cpuSeconds > 0)
        state.counters["rows_per_cpu_s"] = static_cast<double>(Rows()) / o.cpuSeconds;
}

std::string FreshProject() {
    const std::string dir = Dir() + "/project_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    return dir;
}

// What the import does after its wizard: open, read the mapped columns,
// close, store.
bool ImportXlsx(bool store) {
    IDBMapper* mapper = CFactory::Instance()->CreateDBMapper();
    std::vector<std::vector<COleVariant>> rows;
    if (mapper->OpenWorkbook(GetInputs().xlsx.c_str()) != 1) return false;
    const bool read = mapper->ReadSheetRows("Cells", 1, kColumns, rows) == 1;
    mapper->CloseWorkbook();
    if (!read || static_cast<long>(rows.size()) != Rows()) return false;
    return !store || mapper->ImportNetInfoRows(3, 1, kColumns, kTypes, rows) == 1;
}

void BM_RowsOnly(benchmark::State& state) {
    for (auto _ : state)
        Report(state, InChild([] {
                   std::vector<std::vector<COleVariant>> rows;
                   double n[9];
                   std::string name, site;
                   for (long r = 0; r < Rows(); ++r) {
                       Cell(r, n, name, site);
                       rows.push_back({COleVariant(n[0]), COleVariant(n[1]), COleVariant(name.c_str()),
                                       COleVariant(site.c_str()), COleVariant(n[2]), COleVariant(n[3]),
                                       COleVariant(n[4]), COleVariant(n[5]), COleVariant(n[6]),
                                       COleVariant(n[7]), COleVariant(n[8])});
                   }
                   benchmark::DoNotOptimize(rows);
                   return 0.0;
               }));
}

void BM_ReadXlsx(benchmark::State& state) {
    if (GetInputs().xlsx.empty()) return state.SkipWithError("no workbook");
    for (auto _ : state) Report(state, InChild([] { return Timed([] { return ImportXlsx(false); }); }));
}

void BM_ImportXlsxIntoSqlite(benchmark::State& state) {
    if (GetInputs().xlsx.empty()) return state.SkipWithError("no workbook");
    for (auto _ : state)
        Report(state, InChild([] {
                   CString error;
                   if (!g_project.Create(FreshProject().c_str(), &error)) return -1.0;
                   const double s = Timed([] { return ImportXlsx(true); });
                   g_project.Close();
                   return s;
               }));
}

void BM_Sqlite3ImportCsv(benchmark::State& state) {
    if (GetInputs().xlsx.empty()) return state.SkipWithError("no input");
    for (auto _ : state)
        Report(state, InChild([] {
                   const std::string db = FreshProject() + ".db";
                   const std::string cmd = "sqlite3 '" + db + "' \".import --csv '" +
                                           GetInputs().csv + "' tbl_Cell\"";
                   const double s = Timed([&] { return std::system(cmd.c_str()) == 0; });
                   std::filesystem::remove(db);
                   return s;
               }));
}

}  // namespace

BENCHMARK(BM_RowsOnly)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadXlsx)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportXlsxIntoSqlite)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite3ImportCsv)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
