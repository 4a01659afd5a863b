// A generated stored log in the temporary folder for the log benchmarks, with
// the best of three plain reads of it (read() in 1 MiB blocks) to compare
// with, and the read-and-decode loop the benchmarks time with their own way of
// handing out records. Removed when the benchmark ends.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/logstore/LogGenerator.h"
#include "logio/host/DataStore.h"
#include "logio/host/Decode.h"
#include "logio/host/Testdata.h"
#include "platform/CString.h"
#include "platform/Path.h"

struct GeneratedLog {
    CString path;
    uint64_t records = 0;
    uint64_t bytes = 0;
    double plainSeconds = 0;  // best of three plain reads

    // records unless the environment variable countVariable gives another
    // number; stepMs keeps the log within one day.
    GeneratedLog(const char* name, uint64_t defaultRecords, const char* countVariable,
                 uint32_t stepMs)
        : records(defaultRecords) {
        if (const char* n = std::getenv(countVariable)) records = std::strtoull(n, nullptr, 10);
        const char* tmp = std::getenv("TMPDIR");
        path = CString::Formatted("%s/%s-%d.log", tmp && *tmp ? tmp : "/tmp", name,
                                  static_cast<int>(getpid()));
        logstore::LogGenOptions o;
        o.records = records;
        o.seed = 2024;
        o.stepMs = stepMs;
        CString error;
        if (!logstore::GenerateLog(path, o, &error)) {
            std::fprintf(stderr, "%s\n", error.GetString());
            std::exit(1);
        }
        plainSeconds = 1e9;
        for (int i = 0; i < 3; ++i) {
            const auto start = std::chrono::steady_clock::now();
            bytes = PlainRead();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            plainSeconds = std::min(plainSeconds, took.count());
        }
    }
    ~GeneratedLog() { std::remove(path.GetString()); }
    GeneratedLog(const GeneratedLog&) = delete;
    GeneratedLog& operator=(const GeneratedLog&) = delete;

    uint64_t PlainRead() const {
        const int fd = ::open(path.GetString(), O_RDONLY);
        std::vector<char> block(1 << 20);
        uint64_t total = 0;
        for (ssize_t got; (got = ::read(fd, block.data(), block.size())) > 0;) {
            total += static_cast<uint64_t>(got);
            benchmark::DoNotOptimize(block.data());
        }
        ::close(fd);
        return total;
    }

    // Reads and decodes every record once, each into the record next() hands
    // out, calling done() after each: the records decoded, and in seconds the
    // wall time the reading took.
    template <class Next, class Done>
    uint64_t ReadAndDecode(Next next, Done done, double& seconds) const {
        const platform::PathParts parts = platform::SplitPath(path);
        CDecoder decoder;
        const auto start = std::chrono::steady_clock::now();
        CLogFileManager store;
        store.OpenFile(parts.directory, parts.fileName, 0);
        const int version = store.GetLogFileVersion();
        uint64_t decoded = 0;
        for (;;) {
            CTestdataBase* record = next();
            if (!store.ReadFile(record)) break;
            if (decoder.Decode(version, record, record)) ++decoded;
            done();
        }
        store.CloseReadingFile();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return decoded;
    }
};
