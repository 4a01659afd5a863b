// Temporary folders and files of a test's own. Each lives in a fresh folder
// under $TMPDIR (or /tmp) that no other test or process shares, and goes with
// everything in it when the object goes, whether the test's assertions held
// or not.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace testsupport {

// The folder temporary files go in: $TMPDIR, else /tmp.
inline std::string TempRoot() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

namespace detail {

// Gives the owner every right on a folder and the folders below it, so that
// what a test made read-only can be removed.
inline void OpenUp(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type;
        if (it->symlink_status(type).type() == fs::file_type::directory) OpenUp(it->path());
    }
}

inline void RemoveTree(const std::filesystem::path& root) {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    if (!ec) return;
    OpenUp(root);
    std::filesystem::remove_all(root, ec);
}

// A name part made of the tag, without separators.
inline std::string FolderTag(std::string_view tag) {
    std::string out(tag.empty() ? std::string_view("test") : tag);
    for (char& c : out)
        if (c == '/') c = '_';
    return out;
}

}  // namespace detail

// A fresh folder "<tag>-XXXXXX" under TempRoot() (or under the given
// folder), removed with all it holds when the object goes.
class TempDir {
public:
    explicit TempDir(std::string_view tag = "test", const std::string& root = TempRoot()) {
        std::string pattern = root + "/" + detail::FolderTag(tag) + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder like " + pattern);
        m_path = pattern;
    }
    ~TempDir() { detail::RemoveTree(m_path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // A path in the folder ("a.log", "sub/b.txt").
    std::string Path(std::string_view name) const { return m_path + "/" + std::string(name); }

private:
    std::string m_path;
};

// The path of a file named name in a folder of its own; whatever the test
// puts there (the file, files beside it) is removed when the object goes.
// Nothing is created at the path itself.
class TempFile {
public:
    explicit TempFile(std::string_view name)
        : m_dir(name), m_path(m_dir.Path(detail::FolderTag(name))) {}

    const std::string& path() const { return m_path; }
    const char* c_str() const { return m_path.c_str(); }

private:
    TempDir m_dir;
    std::string m_path;
};

}  // namespace testsupport
