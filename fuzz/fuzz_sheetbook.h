// Shared by the two workbook fuzz targets: the input goes to a file (the
// readers take paths), every sheet is read, and each row must be in order.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "host/netinfo/SheetBook.h"

inline std::string FuzzFilePath(const char* suffix) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/fuzz_sheetbook_" + std::to_string(getpid()) +
           suffix;
}

template <class Open>
int FuzzSheetBook(const uint8_t* data, size_t size, const char* suffix, Open open) {
    const std::string path = FuzzFilePath(suffix);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    CString error;
    auto book = open(CString(path.c_str()), error);
    if (book) {
        for (int i = 0; i < static_cast<int>(book->SheetNames().size()) && i < 8; ++i) {
            long long last = -1;
            book->ReadRows(
                i,
                [&](uint32_t row, const std::vector<netinfo::SheetCell>& cells) {
                    if (static_cast<long long>(row) <= last || cells.empty()) __builtin_trap();
                    last = row;
                    for (const auto& c : cells)
                        if (c.value.IsEmpty()) __builtin_trap();
                    return row < 100000;
                },
                error);
        }
    } else if (error.IsEmpty()) {
        __builtin_trap();  // a refusal always says why
    }
    std::remove(path.c_str());
    return 0;
}
