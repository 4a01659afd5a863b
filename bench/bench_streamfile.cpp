// Log intermediate files: a generated automatic drive-test log of about a
// million rows imported once, its streams written to an intermediate file,
// then side by side in one run: reloading the file through
// OpenImmediateLogFile, re-importing the source log (read, decode, convert,
// store), and a plain read of the intermediate file's bytes; and the write.
// Targets: the reload at least 10 times faster than the re-import and at
// least 2,000,000 rows per second; the write at least 1,000,000 rows per
// second. Rates and the ratio are in process CPU time (the "CPU" column),
// which a shared machine disturbs least; "Time" is the wall clock.
// STREAMFILE_BENCH_RECORDS changes the records of the log.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <malloc.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <vector>

#include "host/logstore/LogGenerator.h"
#include "host/streamfile/HostCommunicator.h"
#include "host/streamfile/StreamFileWriter.h"
#include "logio/facade/IOManager.h"
#include "logio/host/ImportFieldrunLog.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"

namespace {

IStreamManager* Manager() { return CStreamManagerCreator::CreateStreamManager(); }

// Process CPU seconds: the machine may be shared, so ratios are taken in CPU time.
double CpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Drops every loaded log and gives the freed memory back, so that each run
// starts like a fresh process instead of paying for the previous run's frees.
void DropLogs() {
    Manager()->Clear();
    ::malloc_trim(0);
}

uint64_t RowsLoaded() {
    uint64_t rows = 0;
    for (const auto& [path, log] : Manager()->GetLogfileNames())
        for (const auto& [name, s] : log->GetStreams()) rows += s->GetRows().size();
    return rows;
}

struct Bench {
    CString folder, log, kept;
    uint64_t rows = 0;
    double importSeconds = 0;  // CPU seconds of the latest import

    Bench() {
        uint64_t records = 1100000;
        if (const char* env = std::getenv("STREAMFILE_BENCH_RECORDS")) records = std::strtoull(env, nullptr, 10);
        g_project.GetIETable();
        folder = CString::Formatted("/tmp/bench_streamfile-%d", static_cast<int>(getpid()));
        ::mkdir(folder.GetString(), 0755);
        log = folder + "/drive.log";
        kept = folder + "/drive.ims";
        logstore::LogGenOptions o;
        o.records = records;
        o.header.kind = logstore::LOG_KIND_CS;
        o.header.year = 2024;
        o.header.month = 3;
        o.header.day = 5;
        CString error;
        if (!logstore::GenerateLog(log, o, &error)) {
            std::fprintf(stderr, "%s\n", error.GetString());
            std::exit(1);
        }
        Import();
        rows = RowsLoaded();
        ILogfile* loaded = Manager()->FindLogfile(log);
        if (!loaded || !streamfile::WriteStreamFile(kept, *loaded, &error)) {
            std::fprintf(stderr, "cannot write %s: %s\n", kept.GetString(), error.GetString());
            std::exit(1);
        }
    }
    ~Bench() {
        Manager()->Clear();
        std::remove(log.GetString());
        std::remove(kept.GetString());
        ::rmdir(folder.GetString());
    }
    // Imports the source log afresh; its time in importSeconds.
    void Import() {
        DropLogs();
        const double t0 = CpuSeconds();
        std::unique_ptr<IImporter> importer(CCSLogImportWrap::CreateImporter());
        ILogfile* out = nullptr;
        if (importer->Import(log, &out) != 1) {
            std::fprintf(stderr, "cannot import %s\n", log.GetString());
            std::exit(1);
        }
        importSeconds = CpuSeconds() - t0;
    }
};

Bench& Shared() {
    static Bench bench;
    return bench;
}

void BM_Reload(benchmark::State& state) {
    Bench& b = Shared();
    CHostModuleCommunicator host;
    CIOManager io;
    io.RegisterModuleCommunicator(&host);
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DropLogs();
        state.ResumeTiming();
        const double t0 = CpuSeconds();
        std::vector<CString> files{b.kept};
        io.OpenImmediateLogFile(files);
        seconds += CpuSeconds() - t0;
    }
    if (RowsLoaded() != b.rows) state.SkipWithError("the reload lost rows");
    state.counters["rows"] = static_cast<double>(b.rows);
    state.counters["rows_per_s"] =
        benchmark::Counter(static_cast<double>(b.rows) * state.iterations(), benchmark::Counter::kIsRate);
    // How many times the re-import (measured beside it) takes longer, in CPU time.
    double best = 1e9;
    for (int i = 0; i < 2; ++i) {
        b.Import();
        best = std::min(best, b.importSeconds);
    }
    b.importSeconds = best;
    state.counters["times_faster_than_reimport"] =
        b.importSeconds / (seconds / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Reload)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_Reimport(benchmark::State& state) {
    Bench& b = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        DropLogs();
        state.ResumeTiming();
        b.Import();
    }
    state.counters["rows_per_s"] =
        benchmark::Counter(static_cast<double>(b.rows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Reimport)->Unit(benchmark::kMillisecond)->MinTime(2);

// The floor: the intermediate file's bytes read in 1 MiB blocks.
void BM_PlainRead(benchmark::State& state) {
    Bench& b = Shared();
    std::vector<char> block(1 << 20);
    for (auto _ : state) {
        const int fd = ::open(b.kept.GetString(), O_RDONLY);
        size_t total = 0;
        for (ssize_t got; (got = ::read(fd, block.data(), block.size())) > 0;) total += static_cast<size_t>(got);
        ::close(fd);
        benchmark::DoNotOptimize(total);
    }
    state.counters["rows_per_s"] =
        benchmark::Counter(static_cast<double>(b.rows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_Write(benchmark::State& state) {
    Bench& b = Shared();
    b.Import();
    ILogfile* log = Manager()->FindLogfile(b.log);
    // The file's title must be the streams' title: a folder of its own.
    const CString sub = b.folder + "/write";
    ::mkdir(sub.GetString(), 0755);
    const CString out = sub + "/drive.ims";
    for (auto _ : state) {
        CString error;
        if (!log || !streamfile::WriteStreamFile(out, *log, &error)) {
            state.SkipWithError(error.GetString());
            break;
        }
    }
    std::remove(out.GetString());
    ::rmdir(sub.GetString());
    state.counters["rows_per_s"] =
        benchmark::Counter(static_cast<double>(b.rows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
