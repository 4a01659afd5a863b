// Whole files as text or bytes, for tests that make their input files or
// look at what was written.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace testsupport {

// A path as std::string, C string or any string class that gives one
// (CString), so that each test passes the paths it has.
class PathRef {
public:
    PathRef(const char* path) : m_path(path) {}
    PathRef(const std::string& path) : m_path(path.c_str()) {}
    template <class S>
    requires std::is_convertible_v<const S&, const char*>
    PathRef(const S& path) : m_path(static_cast<const char*>(path)) {}
    const char* c_str() const { return m_path; }

private:
    const char* m_path;
};

// Writes the file anew with exactly these bytes; a file that cannot be
// written fails the test.
inline bool WriteFile(PathRef path, std::string_view bytes) {
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out) return true;
    ADD_FAILURE() << "cannot write " << path.c_str();
    return false;
}

inline bool WriteBytes(PathRef path, std::span<const unsigned char> bytes) {
    return WriteFile(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

// The whole file; empty when there is none.
inline std::string ReadFile(PathRef path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<unsigned char> ReadBytes(PathRef path) {
    const std::string bytes = ReadFile(path);
    return {bytes.begin(), bytes.end()};
}

// Something is at the path (a link that leads nowhere counts).
inline bool FileExists(PathRef path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace testsupport
