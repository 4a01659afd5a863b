// Fixtures of the fileio tests: a temporary directory, owners for what the library
// returns, and a check that a test leaves no block of the memory library in use.
// Files are written, read and looked for with the shared test support.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fileio/File.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Files.h"
#include "testsupport/TempFiles.h"

namespace fileio_test {

using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::RunAsNobody;
using testsupport::WriteFile;

// A wide text of an ASCII or UTF-8 text.
inline std::wstring W(const std::string& s) {
    std::wstring out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        wchar_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < n; k++) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += c;
        i += n;
    }
    return out;
}

// Owns a text or an array of texts returned by the library.
struct Text {
    wchar_t* p = nullptr;
    Text(wchar_t* text) : p(text) {}
    ~Text() { Mem_free(p, __FILE__, __LINE__); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    std::wstring str() const { return p != nullptr ? std::wstring(p) : std::wstring(L"<null>"); }
};

struct Names {
    wchar_t** p = nullptr;
    Names(wchar_t** names) : p(names) {}
    ~Names() {
        if (p == nullptr) return;
        for (wchar_t** n = p; *n != nullptr; n++) Mem_free(*n, __FILE__, __LINE__);
        Mem_free(p, __FILE__, __LINE__);
    }
    Names(const Names&) = delete;
    Names& operator=(const Names&) = delete;
    std::vector<std::wstring> list() const {
        std::vector<std::wstring> out;
        for (wchar_t** n = p; n != nullptr && *n != nullptr; n++) out.emplace_back(*n);
        return out;
    }
};

// Owns an object.
struct Obj {
    File_T f = nullptr;
    Obj(File_T file) : f(file) {}
    Obj(const std::string& path) : f(File_new(W(path).c_str())) {}
    ~Obj() { File_free(&f); }
    Obj(const Obj&) = delete;
    Obj& operator=(const Obj&) = delete;
    operator File_T() const { return f; }
    File_T operator->() const { return f; }
    std::wstring full() const { return Text(File_getFullName(f)).str(); }
};

struct Objs {
    File_T* p = nullptr;
    Objs(File_T* list) : p(list) {}
    ~Objs() { File_freeList(&p); }
    Objs(const Objs&) = delete;
    Objs& operator=(const Objs&) = delete;
    size_t size() const {
        size_t n = 0;
        while (p != nullptr && p[n] != nullptr) n++;
        return n;
    }
};

inline long BlocksInUse() { return Mem_report(nullptr); }

// A fresh directory for each test, readable by everyone, removed at its end; and a
// check that the test released every block the library handed out.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::chmod(dir_.c_str(), 0755);
        blocks_ = BlocksInUse();
    }
    void TearDown() override {
        EXPECT_EQ(BlocksInUse(), blocks_) << "blocks of the memory library left in use";
    }
    std::string Path(const std::string& name) const { return tmp_.Path(name); }
    std::wstring WPath(const std::string& name) const { return W(Path(name)); }

    testsupport::TempDir tmp_{"fileio"};
    const std::string dir_ = tmp_.path();
    long blocks_ = 0;
};

}  // namespace fileio_test
