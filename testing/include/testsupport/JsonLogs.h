// Stored logs made from JSON lines (a fixture text or a .jsonl file in a
// test's data folder), by the same code as logio gen-log --from.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "host/logstore/RecordJson.h"

namespace testsupport {

// Writes the log at logPath from the lines; false with *error set when a line
// is refused.
inline bool LogFromJsonLines(const CString& logPath, std::string_view lines,
                             std::string* error = nullptr) {
    std::string text(lines);
    std::FILE* in = fmemopen(text.data(), text.size(), "r");
    if (!in) return false;
    std::string why;
    const bool ok = logstore::WriteLogFromJsonLines(in, logPath, nullptr, why);
    std::fclose(in);
    if (error) *error = why;
    return ok;
}

// The same from a .jsonl file.
inline bool LogFromJsonFile(const CString& logPath, const CString& jsonlPath,
                            std::string* error = nullptr) {
    std::FILE* in = std::fopen(jsonlPath, "r");
    if (!in) return false;
    std::string why;
    const bool ok = logstore::WriteLogFromJsonLines(in, logPath, nullptr, why);
    std::fclose(in);
    if (error) *error = why;
    return ok;
}

}  // namespace testsupport
