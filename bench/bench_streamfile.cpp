// Log intermediate files: generated logs of about a million rows each (an
// automatic drive-test log through its wrapper's importer fed with logio's
// record conversion, as `logio import` reads it; a stored log through the
// outdoor log importer; both make rows of about 390 values) imported once and
// their streams written to intermediate files; then side by side in one run:
// reloading a file through OpenImmediateLogFile, re-importing its source log
// (read, decode, convert, store), and a plain read of the file's bytes; and
// the write.
// Targets: the reload at least 10 times faster than the re-import and at
// least 2,000,000 rows per second; the write at least 1,000,000 rows per
// second. Rates and the ratio are in process CPU time (the "CPU" column),
// which a shared machine disturbs least; "Time" is the wall clock. The
// write's kernel_s is the part of its CPU time spent in the kernel (the copy
// into the page cache, the write-back fsync waits for).
// STREAMFILE_BENCH_RECORDS changes the records of each log. The reload's and
// the write's labels carry a hash of every reloaded row and of the written
// file, so that a change to the reader or the writer shows whether it kept
// every row's content and every byte.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <malloc.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <vector>

#include "CpuTime.h"
#include "host/model/RowHash.h"
#include "host/logstore/LogGenerator.h"
#include "host/streamfile/HostCommunicator.h"
#include "host/streamfile/StreamFileWriter.h"
#include "logio/facade/IOManager.h"
#include "logio/host/ImportFieldrunLog.h"
#include "logio/host/Project.h"
#include "logio/host/StreamFileLayout.h"
#include "logio/host/StreamManager.h"
#include "logio/importer/LogImporter.h"
#include "logio/importer/LogRecordRows.h"
#include "platform/Path.h"

namespace {

IStreamManager* Manager() { return CStreamManagerCreator::CreateStreamManager(); }

// Drops every loaded log and gives the freed memory back, so that each run
// starts like a fresh process instead of paying for the previous run's frees.
void DropLogs() {
    Manager()->Clear();
    ::malloc_trim(0);
}

// Every loaded stream's name and rows.
uint64_t RowsHash() {
    Fnv1a hash;
    for (const auto& [path, log] : Manager()->GetLogfileNames())
        for (const auto& [name, s] : log->GetStreams()) {
            hash.Add(name.GetString(), static_cast<size_t>(name.GetLength()));
            hash.AddRows(s->GetRows());
        }
    return hash.h;
}

// The file's bytes but the file header's source path (from byte 80 to the
// stream table), which names this run's folder.
uint64_t FileHash(const CString& path) {
    constexpr size_t kPathFrom = streamfile::kFileHeaderOffset + 64;
    Fnv1a hash;
    std::vector<char> block(1 << 20);
    const int fd = ::open(path.GetString(), O_RDONLY);
    size_t at = 0;
    for (ssize_t got; fd >= 0 && (got = ::read(fd, block.data(), block.size())) > 0;) {
        for (size_t i = 0; i < static_cast<size_t>(got); ++i)
            if (at + i < kPathFrom || at + i >= streamfile::kStreamTableOffset)
                hash.Add(block[i]);
        at += static_cast<size_t>(got);
    }
    if (fd >= 0) ::close(fd);
    return hash.h;
}

CString Labelled(const char* name, uint64_t hash) {
    return CString::Formatted("%s, content %016llx", name, static_cast<unsigned long long>(hash));
}

// CPU seconds the kernel spent for the process: of a write, the copy into
// the page cache and the write-back that fsync waits for.
double KernelSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_stime.tv_sec) + static_cast<double>(u.ru_stime.tv_usec) * 1e-6;
}

uint64_t RowsLoaded() {
    uint64_t rows = 0;
    for (const auto& [path, log] : Manager()->GetLogfileNames())
        for (const auto& [name, s] : log->GetStreams()) rows += s->GetRows().size();
    return rows;
}

// One source log: generated, imported once, its streams written to an
// intermediate file beside it.
struct Source {
    CString log, kept;
    bool stored = false;  // a stored log through the outdoor importer, else an automatic-test log
    uint64_t rows = 0;
    double importSeconds = 0;  // CPU seconds of the latest import

    Source(const CString& folder, bool storedLog, uint64_t records) : stored(storedLog) {
        ::mkdir((folder + (stored ? "/stored" : "/autotest")).GetString(), 0755);
        log = folder + (stored ? "/stored/drive.log" : "/autotest/drive.log");
        kept = folder + (stored ? "/stored/drive.ims" : "/autotest/drive.ims");
        logstore::LogGenOptions o;
        o.records = records;
        o.header.kind = stored ? logstore::LOG_KIND_STORED : logstore::LOG_KIND_CS;
        o.header.version = 160;
        o.header.testType = 1;
        o.header.handsetType = 2;
        o.header.year = 2024;
        o.header.month = 3;
        o.header.day = 5;
        o.scanners = false;  // a file holds at most 22 streams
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
        DropLogs();
    }
    ~Source() {
        std::remove(log.GetString());
        std::remove(kept.GetString());
        ::rmdir(platform::PathDirectory(log).GetString());
    }
    // Imports the source log afresh; its CPU time in importSeconds.
    void Import() {
        DropLogs();
        const double t0 = CpuSeconds();
        std::unique_ptr<IImporter> importer(
            stored ? static_cast<IImporter*>(new COutdoorLogImporter)
                   : CCSLogImportWrap::CreateImporter(std::make_unique<CLogRecordRows>()));
        ILogfile* out = nullptr;
        if (importer->Import(log, &out) != 1) {
            std::fprintf(stderr, "cannot import %s\n", log.GetString());
            std::exit(1);
        }
        importSeconds = CpuSeconds() - t0;
    }
};

struct Bench {
    CString folder;
    std::unique_ptr<Source> autotest, stored;
    Bench() {
        uint64_t records = 420000;
        if (const char* env = std::getenv("STREAMFILE_BENCH_RECORDS"))
            records = std::strtoull(env, nullptr, 10);
        g_project.GetIETable();
        folder = CString::Formatted("/tmp/bench_streamfile-%d", static_cast<int>(getpid()));
        ::mkdir(folder.GetString(), 0755);
        // Both conversions also copy each handset's TD-SCDMA and GSM rows
        // into the paired stream: about 2.4 rows per record.
        autotest = std::make_unique<Source>(folder, false, records);
        stored = std::make_unique<Source>(folder, true, records);
    }
    ~Bench() {
        DropLogs();
        autotest.reset();
        stored.reset();
        ::rmdir(folder.GetString());
    }
};

Bench& Shared() {
    static Bench bench;
    return bench;
}

Source& Of(const benchmark::State& state) {
    return state.range(0) ? *Shared().stored : *Shared().autotest;
}
const char* Name(const benchmark::State& state) {
    return state.range(0) ? "stored log" : "automatic-test log";
}

void BM_Reload(benchmark::State& state) {
    Source& b = Of(state);
    state.SetLabel(Name(state));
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
    state.SetLabel(Labelled(Name(state), RowsHash()).GetString());
    state.counters["rows"] = static_cast<double>(b.rows);
    state.counters["rows_per_s"] =
        benchmark::Counter(static_cast<double>(b.rows) * state.iterations(), benchmark::Counter::kIsRate);
    // How many times the re-import (measured beside it) takes longer, in CPU time.
    double best = 1e9;
    for (int i = 0; i < 2; ++i) {
        b.Import();
        best = std::min(best, b.importSeconds);
    }
    state.counters["times_faster_than_reimport"] =
        best / (seconds / static_cast<double>(state.iterations()));
    DropLogs();
}
BENCHMARK(BM_Reload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_Reimport(benchmark::State& state) {
    Source& b = Of(state);
    state.SetLabel(Name(state));
    for (auto _ : state) {
        state.PauseTiming();
        DropLogs();
        state.ResumeTiming();
        b.Import();
    }
    DropLogs();
    state.counters["rows_per_s"] =
        benchmark::Counter(static_cast<double>(b.rows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Reimport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);

// The floor: the intermediate file's bytes read in 1 MiB blocks.
void BM_PlainRead(benchmark::State& state) {
    Source& b = Of(state);
    state.SetLabel(Name(state));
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
BENCHMARK(BM_PlainRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Write(benchmark::State& state) {
    Source& b = Of(state);
    state.SetLabel(Name(state));
    b.Import();
    ILogfile* log = Manager()->FindLogfile(b.log);
    // The file's title must be the streams' title: a folder of its own.
    const CString sub = platform::PathDirectory(b.log) + "/write";
    ::mkdir(sub.GetString(), 0755);
    const CString out = sub + "/drive.ims";
    const double kernel0 = KernelSeconds();
    streamfile::WriteStats stats;
    for (auto _ : state) {
        CString error;
        if (!log || !streamfile::WriteStreamFile(out, *log, &error, &stats)) {
            state.SkipWithError(error.GetString());
            break;
        }
    }
    state.counters["values_per_row"] =
        static_cast<double>(stats.values) / static_cast<double>(std::max<uint64_t>(1, stats.rows));
    state.counters["kernel_s"] = (KernelSeconds() - kernel0) / static_cast<double>(state.iterations());
    state.SetLabel(Labelled(Name(state), FileHash(out)).GetString());
    std::remove(out.GetString());
    ::rmdir(sub.GetString());
    DropLogs();
    state.counters["rows_per_s"] =
        benchmark::Counter(static_cast<double>(b.rows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Write)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
