// logio log dump and gen-log --from: the records of a stored log as JSON
// lines, and a stored log written from such lines.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Commands.h"
#include "host/logstore/LogReader.h"
#include "host/logstore/RecordCodec.h"
#include "host/logstore/RecordJson.h"
#include "logio/host/Decode.h"
#include "platform/FileOpen.h"

namespace {

// The decoder takes the versions of the format family; a log outside them is
// decoded as a merged one.
int DecodeVersion(uint32_t version) {
    return version < 100 || version > 999 ? 600 : static_cast<int>(version);
}

bool Wanted(const DumpArgs& a, int recordType) {
    if (a.types.empty()) return true;
    for (int t : a.types)
        if (t == recordType) return true;
    return false;
}

void WriteLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

}  // namespace

void DumpLog(const DumpArgs& a) {
    logstore::CLogReader reader;
    CString reason;
    if (!reader.Open(a.path.c_str(), &reason)) Fail(a.path + ": " + reason.GetString());
    static char outBuffer[1 << 20];
    std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);

    logstore::CRecordJsonWriter json;
    WriteLine(json.Header(reader.Header()));
    const int version = DecodeVersion(reader.Header().version);
    CDecoder decoder;
    CTestdataBase record;
    uint64_t index = 0, printed = 0, skipped = 0;
    uint64_t before = reader.Position();
    const unsigned char* payload = nullptr;
    uint32_t len = 0;
    auto reportDamage = [&](uint64_t frameAt) {
        if (reader.Skipped() == skipped) return;
        std::fprintf(
            stderr, "logio: %s: %llu damaged record(s) skipped between byte %llu and byte %llu\n",
            a.path.c_str(), static_cast<unsigned long long>(reader.Skipped() - skipped),
            static_cast<unsigned long long>(before), static_cast<unsigned long long>(frameAt));
        skipped = reader.Skipped();
    };
    while ((a.count < 0 || printed < static_cast<uint64_t>(a.count)) &&
           reader.NextPayload(payload, len)) {
        const uint64_t frameAt = reader.Position() - logstore::kFrameHead - len;
        reportDamage(frameAt);
        before = reader.Position();
        const uint64_t at = index++;
        if (at < static_cast<uint64_t>(a.from)) continue;
        CRecordCodec::Peek peek;
        if (!a.types.empty() && CRecordCodec::PeekHeader(payload, len, peek) &&
            !Wanted(a, peek.recordType))
            continue;
        if (!CRecordCodec::Read(payload, len, record) ||
            !decoder.Decode(version, &record, &record)) {
            std::fprintf(stderr, "logio: %s: record %llu at byte %llu is damaged; skipped\n",
                         a.path.c_str(), static_cast<unsigned long long>(at),
                         static_cast<unsigned long long>(frameAt));
            continue;
        }
        WriteLine(json.Record(record, at));
        ++printed;
    }
    if (a.count < 0 || printed < static_cast<uint64_t>(a.count)) reportDamage(reader.FileSize());
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        Fail(std::string("writing the records failed: ") + std::strerror(errno));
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
