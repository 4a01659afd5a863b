// Opening a project costs what the command uses, not what the project holds:
// `logio project show` on a project of 100 logs beside an empty project, and
// an import refused as a duplicate by the project of 100 logs beside one
// that holds only the log of that title, each timed as a whole
// process (wall time of spawn to exit). The difference is the figure to
// watch (target: at most 50 ms). PROJECT_BENCH_LOGS changes the log count.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string Logio() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / "logio").string();
}

// Runs logio with the arguments, its output thrown away; its exit status.
int Run(const std::vector<std::string>& args) {
    std::vector<std::string> all{Logio()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Projects {
    fs::path root, empty, one, full, duplicate;
    int logs = 0;
};

// An empty project and one of many small logs, made once.
const Projects& Made() {
    static Projects p = [] {
        Projects made;
        const char* env = std::getenv("PROJECT_BENCH_LOGS");
        made.logs = env ? std::atoi(env) : 100;
        made.root = fs::temp_directory_path() / ("logio-bench-project-" + std::to_string(getpid()));
        fs::create_directories(made.root / "logs");
        made.empty = made.root / "empty";
        made.full = made.root / "full";
        made.one = made.root / "one";
        Run({"project", "init", made.empty.string()});
        Run({"project", "init", made.one.string()});
        Run({"project", "init", made.full.string()});
        std::vector<std::string> import{"import", made.full.string()};
        for (int i = 0; i < made.logs; ++i) {
            const std::string log = (made.root / "logs" / ("drive" + std::to_string(i) + ".log")).string();
            Run({"gen-log", log, "--records", "200", "--seed", std::to_string(i + 1)});
            import.push_back(log);
        }
        if (Run(import) != 0 || Run({"import", made.one.string(), import[2]}) != 0)
            std::fprintf(stderr, "bench_project: the import failed\n");
        // A log titled like one of the project's: refused by the full project.
        fs::create_directories(made.root / "other");
        made.duplicate = made.root / "other" / "drive0.log";
        Run({"gen-log", made.duplicate.string(), "--records", "200", "--seed", "999"});
        return made;
    }();
    return p;
}

void Time(benchmark::State& state, const std::vector<std::string>& args, int expected) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int status = Run(args);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (status != expected) state.SkipWithError("unexpected exit status");
    }
    state.counters["logs"] = Made().logs;
}

void BM_ShowEmpty(benchmark::State& state) {
    Time(state, {"project", "show", Made().empty.string()}, 0);
}
void BM_ShowFull(benchmark::State& state) {
    Time(state, {"project", "show", Made().full.string()}, 0);
}
// An import refused as a duplicate: by a project of one log, and of many.
void BM_RefusedDuplicateOne(benchmark::State& state) {
    Time(state, {"import", Made().one.string(), Made().duplicate.string()}, 1);
}
void BM_RefusedDuplicateFull(benchmark::State& state) {
    Time(state, {"import", Made().full.string(), Made().duplicate.string()}, 1);
}
void BM_StreamsFull(benchmark::State& state) {
    Time(state, {"streams", Made().full.string()}, 0);
}

BENCHMARK(BM_ShowEmpty)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ShowFull)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_RefusedDuplicateOne)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_RefusedDuplicateFull)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_StreamsFull)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
