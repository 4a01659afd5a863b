// Stored logs made from JSON lines (a fixture text or a .jsonl file in a
// test's data folder), by the same code as logio gen-log --from.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "host/logstore/RecordJson.h"

namespace testsupport {

namespace detail {

// Writes the log from the lines of in and closes in; false without in.
inline bool LogFromJsonStream(std::FILE* in, const CString& logPath, std::string* error) {
    if (!in) return false;
    std::string why;
    const bool ok = logstore::WriteLogFromJsonLines(in, logPath, nullptr, why);
    std::fclose(in);
    if (error) *error = why;
    return ok;
}

}  // namespace detail

// Writes the log at logPath from the lines; false with *error set when a line
// is refused.
inline bool LogFromJsonLines(const CString& logPath, std::string_view lines,
                             std::string* error = nullptr) {
    std::string text(lines);
    return detail::LogFromJsonStream(fmemopen(text.data(), text.size(), "r"), logPath, error);
}

// The same from a .jsonl file.
inline bool LogFromJsonFile(const CString& logPath, const CString& jsonlPath,
                            std::string* error = nullptr) {
    return detail::LogFromJsonStream(std::fopen(jsonlPath, "r"), logPath, error);
}

}  // namespace testsupport
