// Saved text import configurations (.imcf): whatever the reader accepts is
// written back unchanged.
#include <cstdint>
#include <string>

#include "host/model/ImportConfigFile.h"

// Round-trip check: an accepted configuration is formatted back to text, parsed again, and must
// match the first read on each of the five getters compared below.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CProjectTxtFile record;
    // Refused input is not a failure. Only what the reader accepts has to survive formatting.
    if (!hostmodel::ParseImportConfig(text, record)) return 0;
    CProjectTxtFile again;
    // Text written from an accepted record must itself be accepted.
    if (!hostmodel::ParseImportConfig(hostmodel::FormatImportConfig(record).str(), again))
        __builtin_trap();
    // Any field that differs after the round trip traps.
    if (again.GetTxtName() != record.GetTxtName() || again.GetSeparate() != record.GetSeparate() ||
        again.GetDataFormat() != record.GetDataFormat() ||
        again.GetHeadLineIsIgnore() != record.GetHeadLineIsIgnore() ||
        again.GetColumnMapIE() != record.GetColumnMapIE())
        __builtin_trap();
    return 0;
}
