// .xlsx workbooks: zip members and XML parts of any shape, within small bounds.
#include "fuzz_sheetbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    netinfo::SheetLimits limits;
    limits.maxSheetBytes = 8 << 20;
    limits.maxPartBytes = 1 << 20;
    limits.maxSharedStringBytes = 1 << 20;
    return FuzzSheetBook(data, size, ".xlsx", [&](const CString& path, CString& error) {
        return netinfo::OpenXlsxBook(path, error, limits);
    });
}
