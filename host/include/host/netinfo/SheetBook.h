// Reading workbooks for the network-element import: .xlsx (a zip of XML
// parts, read as a stream) and .xls (BIFF, through FreeXL). Rows are handed
// over one at a time, so memory does not grow with the sheet.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/CString.h"
#include "platform/Variant.h"

namespace netinfo {

// Bounds on what a workbook may make the reader do. A member of the zip that
// inflates past its bound, or XML nested deeper than maxDepth, makes the file
// damaged.
struct SheetLimits {
    uint64_t maxSheetBytes = uint64_t{512} << 20;        // one worksheet's XML
    uint64_t maxPartBytes = uint64_t{64} << 20;          // workbook, relations, strings
    uint64_t maxSharedStringBytes = uint64_t{256} << 20; // all shared texts together
    int maxDepth = 64;
    uint32_t maxMembers = 100000;
    uint32_t maxRows = 1048576;   // the largest sheet the spreadsheet formats define
    uint32_t maxColumns = 16384;
};

struct SheetCell {
    uint32_t column = 0;  // 0-based
    COleVariant value;    // number (double), text, bool; never empty
};

class ISheetBook {
public:
    virtual ~ISheetBook() = default;
    // Sheet names in workbook order.
    virtual const std::vector<CString>& SheetNames() const = 0;
    // Calls onRow for every row that has cells, in row order, with the
    // 0-based row number and its cells in column order; onRow returning false
    // ends the walk early (still a success). False with error set when the
    // sheet is missing or damaged.
    using RowHandler = std::function<bool(uint32_t row, const std::vector<SheetCell>& cells)>;
    virtual bool ReadRows(int sheet, const RowHandler& onRow, CString& error) = 0;
};

// Opens a workbook by its content (zip: .xlsx; compound file: .xls), whatever
// its name. Null with error set when it is not a workbook or is damaged.
std::unique_ptr<ISheetBook> OpenSheetBook(const CString& path, CString& error,
                                          const SheetLimits& limits = {});

// The same for the two formats, from a file each.
std::unique_ptr<ISheetBook> OpenXlsxBook(const CString& path, CString& error,
                                         const SheetLimits& limits = {});
std::unique_ptr<ISheetBook> OpenXlsBook(const CString& path, CString& error);

}  // namespace netinfo
