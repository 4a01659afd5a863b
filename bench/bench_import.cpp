// The stored-log import end to end: a generated log of 1,000,000 mixed
// records (handsets switching between TD-SCDMA and GSM, LTE handsets,
// scanners, events, messages and marks) read, decoded, converted and stored
// by the outdoor log importer, beside a plain read of the same file (read()
// in 1 MiB blocks). Reports records per second (of wall time, and of the
// process's CPU time, the figure to trust on a loaded machine), values per
// row, the peak memory the import added and the bytes per stored IE value
// (target: at least 500,000 records a second on one core).
//
// The read path as the importer takes records (fresh records from arrays of
// 100, read and decoded) is measured on its own beside reading into one
// reused record (target: at least 2,000,000 records a second).
// LOGIMPORT_BENCH_RECORDS changes the number of records.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CpuTime.h"
#include "GeneratedLog.h"
#include "host/logstore/LogGenerator.h"
#include "logio/facade/Importer.h"
#include "logio/host/StreamManager.h"
#include "logio/host/Testdata.h"
#include "logio/importer/LogImporter.h"

namespace {

GeneratedLog& Log() {
    static GeneratedLog log("bench_import", 1000000, "LOGIMPORT_BENCH_RECORDS", 20);
    return log;
}

// Resident memory of the process in bytes: now, or its peak since the last reset.
uint64_t StatusBytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t keyLen = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, keyLen, key) == 0) return std::strtoull(line.c_str() + keyLen + 1, nullptr, 10) * 1024;
    return 0;
}

void Report(benchmark::State& state, uint64_t records, double seconds) {
    state.counters["records"] = static_cast<double>(records);
    state.counters["records_per_second"] = static_cast<double>(records) / seconds;
    state.counters["ratio_to_plain_read"] = seconds / Log().plainSeconds;
}

void PlainRead(benchmark::State& state) {
    GeneratedLog& log = Log();
    for (auto _ : state) benchmark::DoNotOptimize(log.PlainRead());
    state.counters["MB"] = static_cast<double>(log.bytes) / 1e6;
    state.counters["records_per_second"] = benchmark::Counter(
        static_cast<double>(log.records), benchmark::Counter::kIsIterationInvariantRate);
}

// Read, decode, convert and store: the importer's whole run.
void ImportEndToEnd(benchmark::State& state) {
    GeneratedLog& log = Log();
    IStreamManager* manager = CStreamManagerCreator::CreateStreamManager();
    double seconds = 0, cpuSeconds = 0;
    uint64_t rows = 0, values = 0, rowBytes = 0, peakAdded = 0;
    for (auto _ : state) {
        manager->Clear();
        COutdoorLogImporter importer;
        // The process's peak so far is its resident size now (the log is
        // generated and read record by record), so the peak after the run
        // less the resident size before is what the import added.
        const uint64_t before = StatusBytes("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = CpuSeconds();
        ILogfile* imported = nullptr;
        const int result = importer.Import(log.path, &imported);
        cpuSeconds = CpuSeconds() - cpuStart;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Later iterations start with the memory the first one left to the
        // allocator: the largest figure is the first one's.
        const uint64_t peak = StatusBytes("VmHWM:");
        peakAdded = std::max(peakAdded, peak > before ? peak - before : 0);
        if (result != 1 || !imported) {
            state.SkipWithError("the log did not import");
            break;
        }
        rows = values = rowBytes = 0;
        for (auto& [name, stream] : imported->GetStreams()) {
            for (auto& [sync, row] : stream->GetRows()) {
                ++rows;
                values += static_cast<uint64_t>(row->GetIECount());
                rowBytes += row->MemoryUsage();
            }
        }
    }
    manager->Clear();
    Report(state, log.records, seconds);
    state.counters["records_per_cpu_second"] = static_cast<double>(log.records) / cpuSeconds;
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["values_per_row"] =
        rows ? static_cast<double>(values) / static_cast<double>(rows) : 0;
    state.counters["ie_values"] = static_cast<double>(values);
    state.counters["peak_MB_added"] = static_cast<double>(peakAdded) / 1e6;
    state.counters["bytes_per_value_peak"] =
        values ? static_cast<double>(peakAdded) / static_cast<double>(values) : 0;
    state.counters["bytes_per_value_rows"] =
        values ? static_cast<double>(rowBytes) / static_cast<double>(values) : 0;
}

// The read path as the importer takes records: fresh records from arrays of
// 100, each read and decoded, the array freed once its hundredth is done.
void ReadPathFreshRecords(benchmark::State& state) {
    uint64_t records = 0;
    double seconds = 0;
    for (auto _ : state) {
        CRecordPool pool;
        records = Log().ReadAndDecode([&] { return pool.Next(); },
                                      [&] { pool.ReleaseIfUsedUp(); }, seconds);
    }
    if (records != Log().records) state.SkipWithError("not every record decoded");
    Report(state, records, seconds);
}

// The same into one record read into again and again.
void ReadPathReusedRecord(benchmark::State& state) {
    uint64_t records = 0;
    double seconds = 0;
    for (auto _ : state) {
        CTestdataBase record;
        records = Log().ReadAndDecode([&] { return &record; }, [] {}, seconds);
    }
    if (records != Log().records) state.SkipWithError("not every record decoded");
    Report(state, records, seconds);
}

}  // namespace

BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadPathReusedRecord)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadPathFreshRecords)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ImportEndToEnd)->Unit(benchmark::kMillisecond)->Iterations(2);
