// The log store: reads and decodes a generated log of 2,000,000 records and
// compares it with a plain sequential read of the same file (read() in 1 MiB
// blocks). Reports records per second and the ratio to the plain read.
// LOGSTORE_BENCH_RECORDS changes the number of records. DumpJsonLines is
// logio log dump to /dev/null (target: at least 200,000 records a second).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "GeneratedLog.h"
#include "host/logstore/LogGenerator.h"
#include "host/logstore/RecordJson.h"
#include "logio/host/Testdata.h"

namespace {

GeneratedLog& Log() {
    static GeneratedLog log("bench_logstore", 2000000, "LOGSTORE_BENCH_RECORDS", 10);
    return log;
}

void Report(benchmark::State& state, uint64_t records, double seconds) {
    state.counters["records"] = static_cast<double>(records);
    state.counters["records_per_second"] = static_cast<double>(records) / seconds;
    state.counters["ratio_to_plain_read"] = seconds / Log().plainSeconds;
    state.counters["MB"] = static_cast<double>(Log().bytes) / 1e6;
}

void PlainRead(benchmark::State& state) {
    GeneratedLog& log = Log();
    for (auto _ : state) benchmark::DoNotOptimize(log.PlainRead());
    state.counters["MB_per_second"] = benchmark::Counter(
        static_cast<double>(log.bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// One record read into again and again, as a tool reading a whole log does.
void ReadAndDecode(benchmark::State& state) {
    uint64_t records = 0;
    double seconds = 0;
    for (auto _ : state) {
        CTestdataBase record;
        records = Log().ReadAndDecode([&] { return &record; }, [] {}, seconds);
    }
    if (records != Log().records) state.SkipWithError("not every record decoded");
    Report(state, records, seconds);
}

// Fresh records in arrays of 100, freed once the hundredth is done, as the
// log importer takes them.
void ReadAndDecodeFreshRecords(benchmark::State& state) {
    uint64_t records = 0;
    double seconds = 0;
    for (auto _ : state) {
        std::unique_ptr<CTestdataBase[]> pool;
        int used = 100;
        records = Log().ReadAndDecode(
            [&] {
                if (used == 100) {
                    pool.reset(new CTestdataBase[100]);
                    used = 0;
                }
                return &pool[used++];
            },
            [] {}, seconds);
    }
    if (records != Log().records) state.SkipWithError("not every record decoded");
    Report(state, records, seconds);
}

// logio log dump to /dev/null: read, decode and print every record as a JSON line.
void DumpJsonLines(benchmark::State& state) {
    GeneratedLog& log = Log();
    std::FILE* out = std::fopen("/dev/null", "w");
    static char buffer[1 << 20];
    std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        if (!logstore::DumpLogAsJsonLines(log.path, {}, out, nullptr, error))
            state.SkipWithError(error.c_str());
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::fclose(out);
    Report(state, log.records, seconds);
}

}  // namespace

BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadAndDecode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadAndDecodeFreshRecords)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DumpJsonLines)->Unit(benchmark::kMillisecond)->Iterations(3);
