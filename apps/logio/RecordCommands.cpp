// logio log dump and gen-log --from: the records of a stored log as JSON
// lines, and a stored log written from such lines.
#include <cstdio>
#include <memory>
#include <string>

#include "Commands.h"
#include "host/logstore/RecordJson.h"
#include "platform/FileOpen.h"

void DumpLog(const DumpArgs& a) {
    static char outBuffer[1 << 20];
    std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
    logstore::JsonDumpOptions o;
    o.from = static_cast<uint64_t>(a.from);
    if (a.count >= 0) o.count = static_cast<uint64_t>(a.count);
    o.types = a.types;
    std::string error;
    const bool ok = logstore::DumpLogAsJsonLines(
        a.path.c_str(), o, stdout,
        [&](const std::string& what) {
            std::fprintf(stderr, "logio: %s: %s\n", a.path.c_str(), what.c_str());
        },
        error);
    if (!ok) Fail(a.path + ": " + error);
}

void GenerateFromJson(const GenFromJsonArgs& a) {
    std::FILE* in = stdin;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> owned(nullptr, std::fclose);
    if (a.from != "-") {
        CString reason;
        owned.reset(platform::OpenStreamForReading(a.from.c_str(), &reason));
        if (!owned) Fail(a.from + ": " + reason.GetString());
        in = owned.get();
    }
    std::string error;
    uint64_t count = 0;
    if (!logstore::WriteLogFromJsonLines(in, a.path.c_str(), a.applyOptions, error, &count)) {
        // Line errors name the input; writing errors the log.
        const bool lineError = !error.empty() && error[0] >= '0' && error[0] <= '9';
        Fail((lineError ? a.from + ":" : a.path + ": ") + error + "; nothing written");
    }
    std::printf("%s: %llu records from %s\n", a.path.c_str(),
                static_cast<unsigned long long>(count),
                a.from == "-" ? "standard input" : a.from.c_str());
}
