// Arbitrary bytes as a log intermediate file, read back through
// OpenImmediateLogFile into the host; and the same bytes behind a valid
// preamble and stream table, so that blocks, indexes and rows see them.
// Whatever is read must be walkable.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/streamfile/HostCommunicator.h"
#include "logio/facade/IOManager.h"
#include "logio/host/Project.h"
#include "logio/host/StreamFileLayout.h"
#include "logio/host/StreamManager.h"

namespace {

std::string Dir() {
    static std::string dir;
    if (dir.empty()) {
        char pattern[] = "/tmp/fuzz_streamfile-XXXXXX";
        if (!::mkdtemp(pattern)) __builtin_trap();
        dir = pattern;
    }
    return dir;
}

void Reload(const std::string& bytes) {
    const std::string path = Dir() + "/drive.ims";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    IStreamManager* manager = CStreamManagerCreator::CreateStreamManager();
    manager->Clear();
    CHostModuleCommunicator host;
    CIOManager io;
    io.RegisterModuleCommunicator(&host);
    std::vector<CString> files{path.c_str()};
    io.OpenImmediateLogFile(files);
    for (const auto& [name, log] : manager->GetLogfileNames())
        for (const auto& [sname, stream] : log->GetStreams())
            for (const auto& [n, row] : stream->GetRows())
                for (int i = 0; i < row->GetIECount(); ++i)
                    (void)FieldValueToText(row->GetParamType(i), row->GetParamValue(i));
    manager->Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool tables = (g_project.GetIETable(), true);
    (void)tables;
    const std::string raw(reinterpret_cast<const char*>(data), size);
    Reload(raw);
    // A valid preamble naming one or two blocks right after it.
    std::string file(streamfile::kPreambleSize, '\0');
    std::memcpy(file.data(), streamfile::kMagic, streamfile::kMagicSize);
    const uint32_t version = streamfile::kVersion;
    std::memcpy(file.data() + streamfile::kVersionOffset, &version, 4);
    const uint16_t count = size > 0 && (data[0] & 1) ? 2 : 1;
    std::memcpy(file.data() + streamfile::kStreamCountOffset, &count, 2);
    const uint32_t first = streamfile::kPreambleSize;
    const uint32_t second = first + static_cast<uint32_t>(size / 2);
    std::memcpy(file.data() + streamfile::kStreamOffsetsOffset, &first, 4);
    std::memcpy(file.data() + streamfile::kStreamOffsetsOffset + 4, &second, 4);
    Reload(file + raw);
    return 0;
}
