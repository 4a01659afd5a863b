// Log merge and log cut through their dialogs: ten generated logs of
// 200,000 records each merged into one, and one hour cut out of the result,
// each beside a plain copy of the same bytes (read and written in 1 MiB
// blocks). The ratio to the copy is the figure to watch (target: at most 3).
// LOGTOOLS_BENCH_RECORDS changes the records of each log.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "CpuTime.h"
#include "host/logstore/LogGenerator.h"
#include "logio/res/LogioResources.h"
#include "logio/res/ToolResources.h"
#include "logio/tools/CombineFileDialog.h"
#include "logio/tools/LogfilePartitionDlg.h"
#include "platform/ui/ScriptedDriver.h"

namespace {

constexpr int kLogs = 10;
constexpr uint32_t kStepMs = 15;  // about 50 minutes a log
constexpr uint32_t kFirstStartMs = 6u * 3600u * 1000u;
constexpr int64_t kHourSeconds = 3600;

uint64_t FileSize(const CString& path) {
    struct stat st {};
    return ::stat(path.GetString(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// Reads the sources whole and writes `limit` of their bytes (all of them
// when 0) to target: the floor of a merge or a cut.
void PlainCopy(const std::vector<CString>& sources, const CString& target, uint64_t limit = 0) {
    const int out = ::open(target.GetString(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> block(1 << 20);
    uint64_t written = 0;
    for (const CString& source : sources) {
        const int in = ::open(source.GetString(), O_RDONLY);
        for (ssize_t got; (got = ::read(in, block.data(), block.size())) > 0;) {
            size_t n = static_cast<size_t>(got);
            if (limit > 0)
                n = static_cast<size_t>(std::min<uint64_t>(n, limit - std::min(limit, written)));
            if (n > 0 && ::write(out, block.data(), n) != static_cast<ssize_t>(n)) break;
            written += n;
        }
        ::close(in);
    }
    ::close(out);
}

// Wall and process CPU seconds of one run.
struct Took {
    double wall = 1e9, cpu = 1e9;
    void KeepBest(const Took& t) {
        wall = std::min(wall, t.wall);
        cpu = std::min(cpu, t.cpu);
    }
};

template <class F>
Took Time(F f) {
    const auto wall = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds();
    f();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(),
            CpuSeconds() - cpu};
}

// The best of each, and their ratios, as counters.
void Report(benchmark::State& state, const Took& op, const Took& copy) {
    state.counters["plain_copy_ms"] = copy.wall * 1e3;
    state.counters["plain_copy_cpu_ms"] = copy.cpu * 1e3;
    state.counters["op_ms"] = op.wall * 1e3;
    state.counters["op_cpu_ms"] = op.cpu * 1e3;
    state.counters["ratio_to_plain_copy"] = op.wall / copy.wall;
    state.counters["cpu_ratio_to_plain_copy"] = op.cpu / copy.cpu;
}

struct Bench {
    CString folder;
    std::vector<CString> logs;
    CString merged, cut, copy;
    uint64_t records = 200000;
    // The cut: an hour a third of the way into the merged log (less when the
    // logs are shorter).
    COleDateTime cutFrom, cutTo;

    Bench() {
        if (const char* n = std::getenv("LOGTOOLS_BENCH_RECORDS"))
            records = std::strtoull(n, nullptr, 10);
        const char* tmp = std::getenv("TMPDIR");
        folder = CString::Formatted("%s/bench_logtools-%d", tmp && *tmp ? tmp : "/tmp",
                                    static_cast<int>(getpid()));
        ::mkdir(folder.GetString(), 0755);
        merged = folder + "/merged.log";
        cut = folder + "/cut.log";
        copy = folder + "/copy.log";
        uint32_t start = kFirstStartMs;
        for (int i = 0; i < kLogs; ++i) {
            logstore::LogGenOptions o;
            o.records = records;
            o.seed = 100 + static_cast<uint64_t>(i);
            o.startMs = start;
            o.stepMs = kStepMs;
            o.header.year = 2024;
            o.header.month = 3;
            o.header.day = 5;
            // The next log starts a minute after this one ends (on average).
            start += static_cast<uint32_t>(records * kStepMs + 60000);
            if (i == kLogs / 3) {
                const int64_t from = static_cast<int64_t>(start / 1000);
                const int64_t length =
                    std::min<int64_t>(kHourSeconds, static_cast<int64_t>(records * kStepMs / 1000));
                cutFrom = COleDateTime(2024, 3, 5, 0, 0, 0);
                cutFrom = COleDateTime::FromSeconds(cutFrom.ToSeconds() + from);
                cutTo = COleDateTime::FromSeconds(cutFrom.ToSeconds() + length - 1);
            }
            logs.push_back(CString::Formatted("%s/log%02d.log", folder, i));
            CString error;
            if (!logstore::GenerateLog(logs.back(), o, &error)) {
                std::fprintf(stderr, "%s\n", error.GetString());
                std::exit(1);
            }
        }
    }
    ~Bench() {
        for (const CString& p : logs) std::remove(p.GetString());
        for (const CString& p : {merged, cut, copy}) std::remove(p.GetString());
        ::rmdir(folder.GetString());
    }
    uint64_t Bytes() const {
        uint64_t total = 0;
        for (const CString& p : logs) total += FileSize(p);
        return total;
    }
};

Bench& B() {
    static Bench bench;
    return bench;
}

// The user adds the ten logs, names the new log and presses 合并.
bool MergeThroughTheDialog(Bench& b) {
    std::remove(b.merged.GetString());
    platform::ui::ScriptedDriver ui;
    ui.ExpectDialog(IDD_COMBINE_FILE)
        .Click(IDC_COMBINE_ADD)
        .Click(IDC_COMBINE_BROWSE)
        .Click(IDOK)
        .Cancel();
    ui.ExpectFileDialog().Answer(b.logs);
    ui.ExpectFileDialog().Answer(b.merged);
    ui.ExpectMessage("合并日志文件 merged.log 成功！");
    CLogioResourceGuard resources;
    CCombineFileDialog dialog;
    dialog.DoModal();
    return dialog.GetMergeResult() == 0 && ui.Failures().empty();
}

bool CutThroughTheDialog(Bench& b) {
    std::remove(b.cut.GetString());
    platform::ui::ScriptedDriver ui;
    ui.ExpectDialog(IDD_LOG_PARTITION)
        .Click(IDC_PARTITION_BROWSE_SOURCE)
        .Click(IDC_PARTITION_BROWSE_TARGET)
        .SetDate(IDC_PARTITION_START_DATE, b.cutFrom)
        .SetDate(IDC_PARTITION_START_TIME, b.cutFrom)
        .SetDate(IDC_PARTITION_END_DATE, b.cutTo)
        .SetDate(IDC_PARTITION_END_TIME, b.cutTo)
        .Ok();
    ui.ExpectFileDialog().Answer(b.merged);
    ui.ExpectFileDialog().Answer(b.cut);
    ui.ExpectMessage("日志截取成功！");
    CLogioResourceGuard resources;
    CLogfilePartitionDlg dialog;
    return dialog.DoModal() == IDOK && ui.Failures().empty();
}

// Each iteration copies the same bytes right before the operation, so that
// both meet the same machine; the best of each counts.
void Merge(benchmark::State& state) {
    Bench& b = B();
    Took op, copy;
    for (auto _ : state) {
        copy.KeepBest(Time([&] { PlainCopy(b.logs, b.copy); }));
        op.KeepBest(Time([&] {
            if (!MergeThroughTheDialog(b)) state.SkipWithError("the merge failed");
        }));
    }
    state.counters["records"] = static_cast<double>(b.records * kLogs);
    state.counters["MB"] = static_cast<double>(b.Bytes()) / 1e6;
    Report(state, op, copy);
}

void Cut(benchmark::State& state) {
    Bench& b = B();
    if ((FileSize(b.merged) == 0 && !MergeThroughTheDialog(b)) || !CutThroughTheDialog(b)) {
        state.SkipWithError("the merge or the first cut failed");
        return;
    }
    Took op, copy;
    for (auto _ : state) {
        // The floor: the merged log read whole and as many bytes written as the cut has.
        const uint64_t cutBytes = FileSize(b.cut);
        copy.KeepBest(Time([&] { PlainCopy({b.merged}, b.copy, cutBytes); }));
        op.KeepBest(Time([&] {
            if (!CutThroughTheDialog(b)) state.SkipWithError("the cut failed");
        }));
    }
    state.counters["MB_read"] = static_cast<double>(FileSize(b.merged)) / 1e6;
    state.counters["MB_written"] = static_cast<double>(FileSize(b.cut)) / 1e6;
    Report(state, op, copy);
}

}  // namespace

BENCHMARK(Merge)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Cut)->Unit(benchmark::kMillisecond)->Iterations(3);
