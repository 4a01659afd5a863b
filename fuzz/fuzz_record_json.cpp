// Arbitrary lines through the JSON record reader. A line that is taken must
// write again as a line that reads back to the same text, and must fit the
// store or be refused by it, never crash it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/logstore/RecordCodec.h"
#include "host/logstore/RecordJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    logstore::LogHeader header;
    CTestdataBase record;
    logstore::JsonLineKind kind;
    std::string error;
    if (!logstore::ParseJsonLine(line, header, record, kind, error)) return 0;
    if (kind != logstore::JsonLineKind::Record) return 0;
    logstore::CRecordJsonWriter writer;
    writer.Header(header);
    const std::string once(writer.Record(record, 0));
    CTestdataBase again;
    if (!logstore::ParseJsonLine(once, header, again, kind, error)) std::abort();
    if (writer.Record(again, 0) != once) std::abort();
    std::vector<unsigned char> payload;
    if (CRecordCodec::Encode(record, payload)) {
        CTestdataBase read;
        if (!CRecordCodec::Read(payload.data(), payload.size(), read) ||
            !CRecordCodec::Decode(read, read))
            std::abort();
    }
    return 0;
}
