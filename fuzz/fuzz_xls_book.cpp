// .xls workbooks (compound files with BIFF records) through FreeXL.
#include "fuzz_sheetbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzSheetBook(data, size, ".xls", [](const CString& path, CString& error) {
        return netinfo::OpenXlsBook(path, error);
    });
}
