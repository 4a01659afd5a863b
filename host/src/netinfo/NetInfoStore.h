// The host's side of the network-element import: workbooks opened for the
// wizard, the parameters offered per kind and protocol (NetInfoParams.txt in
// the configuration folder), the element tables of the project database and
// the site lookup that reads them.
#pragma once

#include <sqlite3.h>

#include <map>
#include <memory>
#include <vector>

#include "host/netinfo/SheetBook.h"
#include "platform/CString.h"
#include "platform/Variant.h"

namespace netinfo {

constexpr const char* kParamsFile = "NetInfoParams.txt";

// The workbook the wizard and the import read, open between OpenWorkbook and
// CloseWorkbook. Results are 1 success, 0 failure (LastError says why).
class CWorkbookSession {
public:
    int Open(const CString& path);
    void Close() { m_book.reset(); }
    int SheetNames(std::vector<CString>& names);
    // Texts of the sheet's first row in column order, and for each the column
    // type its values suggest ("INTEGER", "REAL", "TEXT"; "" for a column
    // without values).
    int SheetHeaders(const CString& sheet, std::vector<CString>& headers,
                     std::map<CString, CString>& attributes);
    // The rows below the first, one value per listed header (the first column
    // of that title); an empty cell is null. Rows without any listed value
    // among others keep their place as rows of nulls, trailing ones are left
    // out, so that row i stands in sheet row i + 2.
    int ReadRows(const CString& sheet, const std::vector<CString>& columns,
                 std::vector<std::vector<COleVariant>>& rows);
    const CString& LastError() const { return m_error; }

private:
    int SheetIndex(const CString& sheet);
    std::unique_ptr<ISheetBook> m_book;
    CString m_error;
};

// The parameters offered for a kind (1 to 6) and protocol (1, 2, 7) with
// their column types; 0 when the file cannot be read or offers none.
int LoadNetInfoParams(int type, int protocol, std::vector<CString>& names,
                      std::vector<CString>& attributes, CString* error = nullptr);

// The table that holds a kind of element under a protocol; "" for none.
CString NetInfoTableName(int type, int protocol);

// Replaces the table of the kind and protocol by the rows, in one
// transaction; rows of nothing but nulls are left out. 1 stored, 0 not (and
// the table is as it was).
int StoreNetInfoRows(sqlite3* db, int type, int protocol, const std::vector<CString>& params,
                     const std::vector<CString>& attributes,
                     const std::vector<std::vector<COleVariant>>& rows, CString* error = nullptr);

// The site of a cell of the protocol (1 TD-SCDMA, 2 GSM, 7 LTE): a position
// recorded for its key, else the cell of the protocol's table with that CI
// (GSM: the first of that CI, whatever its LAC) or LTE cell identity. Only
// numbers count as a position. False (the doubles untouched) when neither
// knows it.
bool FindSitePosition(sqlite3* db, int protocol, unsigned int cellKey, double& longitude,
                      double& latitude);

}  // namespace netinfo
