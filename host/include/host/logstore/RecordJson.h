// Records of a stored log as JSON lines, and back.
//
// A log is written as one header line, {"header":{...}}, then one line per
// record: the record's head, its text, its blocks, its message part and its
// buffer, each under the member name the record and block declarations give
// it. Lists and fixed arrays are arrays, texts strings (a text that is not
// UTF-8 is {"hex":"..."}), the buffer a hexadecimal string, the record's time
// {"ms": milliseconds of the day as stored, "local": "YYYY-MM-DD HH:MM:SS.mmm"}.
// A block the record lacks is left out. Floating-point values are written in
// their shortest exact form; NaN and Infinity as those words.
//
// Reading takes any subset of the members: a member left out keeps the value
// a new record (or a new block) gives it. Unknown members, values of the wrong
// type or out of a field's range, lists longer than their block allows and
// unknown record types are refused, naming the member.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/logstore/LogFormat.h"
#include "logio/host/Testdata.h"

namespace logstore {

// Writes header and record lines; keeps its buffer across records.
class CRecordJsonWriter {
public:
    CRecordJsonWriter();
    ~CRecordJsonWriter();
    CRecordJsonWriter(const CRecordJsonWriter&) = delete;
    CRecordJsonWriter& operator=(const CRecordJsonWriter&) = delete;

    // The header line (without its newline); the header's date is also the
    // date of the records' local times, moved on a day each time they run
    // past midnight (records are given in log order).
    std::string_view Header(const LogHeader& header);
    // The record's line (without its newline); index is its position among
    // the log's records, written as "record" first.
    std::string_view Record(const CTestdataBase& record, uint64_t index);
    // A record left out of the lines, so that the date still follows its time.
    void Pass(uint32_t msOfDay);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

enum class JsonLineKind { Empty, Header, Record };

// Reads one line: a header line into header, a record line into record (which
// is cleared first). Blank lines are Empty. False with error set ("member:
// what is wrong", or the JSON error with its column) when the line is refused.
bool ParseJsonLine(std::string_view line, LogHeader& header, CTestdataBase& record,
                   JsonLineKind& kind, std::string& error);

// Writes the log at path from the JSON lines read from in: the header line
// (when there is one, it comes first), then the records. adjust, when set,
// changes the header before the log is made. Nothing is left at path unless
// every line was taken and the log was written whole: the log is written
// beside it and renamed. False with error set ("LINE: member: what", or what
// failed on writing); *count receives the records written.
bool WriteLogFromJsonLines(std::FILE* in, const CString& path,
                           const std::function<void(LogHeader&)>& adjust, std::string& error,
                           uint64_t* count = nullptr);

// Which records a dump prints.
struct JsonDumpOptions {
    uint64_t from = 0;                       // first record, by its position in the log
    uint64_t count = UINT64_MAX;             // records printed at most
    std::vector<int> types;                  // record types printed; empty: all
};

// Prints the header line and the records of the log at path to out. Damaged
// stretches and records that do not read or decode are skipped; each is told
// to onDamage ("N damaged record(s) skipped between byte A and byte B",
// "record N at byte A is damaged; skipped"). False with error set when the
// log does not open or out cannot be written.
bool DumpLogAsJsonLines(const CString& path, const JsonDumpOptions& options, std::FILE* out,
                        const std::function<void(const std::string&)>& onDamage,
                        std::string& error);

}  // namespace logstore
