/*
 * Moves network-element data from spreadsheet workbooks into the project's SQLite database and
 * reads it back out. CWorkbookSession wraps an ISheetBook. SheetHeaders takes the first row's
 * titles and samples the rows below to suggest a column type for each, and ReadRows matches the
 * requested titles to sheet columns and returns the data rows, keeping inner gaps as rows of
 * nulls. LoadNetInfoParams reads the parameter file to list the columns for a kind and protocol.
 * StoreNetInfoRows drops and recreates that kind's table inside one transaction. FindSitePosition,
 * ListNetInfoTables and ForEachNetInfoRow then query those tables.
 */
#include "host/src/netinfo/NetInfoStore.h"

#include <cmath>
#include <sstream>
#include <string>

#include "host/netinfo/NetInfoTables.h"
#include "logio/host/Project.h"
#include "platform/Module.h"
#include "platform/TextFile.h"

namespace netinfo {
namespace {

// Columns whose values are sampled for a header's column type.
constexpr uint32_t kTypeSampleRows = 1000;

// Gives the first field of a parameter-file line; nullptr for an unknown type means no line can
// match, so LoadNetInfoParams ends with "no parameters".
const char* KindWord(int type) {
    switch (type) {
    case 1: return "rnc";
    case 2: return "nodeb";
    case 3: return "cell";
    case 4: return "td-neighbour";
    case 5: return "gsm-neighbour";
    case 6: return "cpi-group";
    default: return nullptr;
    }
}

// Gives the second field of a parameter-file line, with nullptr handled as in KindWord.
const char* ProtocolWord(int protocol) {
    switch (protocol) {
    case 1: return "TD-SCDMA";
    case 2: return "GSM";
    case 7: return "LTE";
    default: return nullptr;
    }
}

// The match is exact and case-sensitive. It both validates the parameter file and decides whether
// CREATE TABLE declares a type for a column.
bool IsColumnType(const std::string& t) { return t == "INTEGER" || t == "REAL" || t == "TEXT"; }

// Makes a name a double-quoted SQL identifier, doubling any quote inside: a"b becomes "a""b".
CString Quote(const CString& name) {
    CString out = name;
    out.Replace("\"", "\"\"");
    return "\"" + out + "\"";
}

void SetError(CString* error, const CString& text) {
    if (error) *error = text;
}

// Falls back to a generic text when SQLite gives no message; the message buffer belongs to SQLite
// and is released with sqlite3_free.
bool Exec(sqlite3* db, const char* sql, CString* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    SetError(error, message ? message : "database error");
    sqlite3_free(message);
    return false;
}

// A number kept as an integer when it is one, so that text columns get "12"
// rather than "12.0".
void BindValue(sqlite3_stmt* st, int index, const COleVariant& v) {
    // Empty and null variants both become SQL NULL.
    switch (v.vt()) {
    case VT_EMPTY:
    case VT_NULL:
        sqlite3_bind_null(st, index);
        return;
    case VT_BOOL:
    case VT_I4:
    case VT_I8:
    case VT_R8: {
        double d = 0;
        v.ToDouble(d);
        // A finite whole value under the bound binds as an integer, so 12.0 binds as 12; 12.5,
        // infinities and NaN stay doubles.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9007199254740992.0)
            sqlite3_bind_int64(st, index, static_cast<sqlite3_int64>(d));
        else
            sqlite3_bind_double(st, index, d);
        return;
    }
    default: {
        const CString text = v.ToString();
        // SQLITE_TRANSIENT makes SQLite copy the text, since text is destroyed when this function
        // returns.
        sqlite3_bind_text(st, index, text.GetString(), text.GetLength(), SQLITE_TRANSIENT);
        return;
    }
    }
}

// A larger page cache for the length of an import: with the default (2 MiB)
// a sheet of some 20,000 cells already spills pages into the database file
// in the middle of the transaction (and reads them back) and sorts its index
// through a temporary file. 32 MiB hold some 300,000 cells; the cap keeps
// memory from growing with the sheet beyond it.
class ImportPageCache {
public:
    // The page cache is changed only if the current size could be read, and m_set records whether
    // the change succeeded, so the destructor restores only what it altered.
    explicit ImportPageCache(sqlite3* db) : m_db(db) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA cache_size", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            m_before = sqlite3_column_int64(st, 0);
            m_set = sqlite3_exec(db, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr) ==
                    SQLITE_OK;
        }
        sqlite3_finalize(st);
    }
    // Puts back the size read in the constructor; a failure here is ignored.
    ~ImportPageCache() {
        if (m_set)
            sqlite3_exec(m_db, ("PRAGMA cache_size=" + std::to_string(m_before)).c_str(), nullptr,
                         nullptr, nullptr);
    }
    // Copying is deleted so the old size is restored exactly once.
    ImportPageCache(const ImportPageCache&) = delete;
    ImportPageCache& operator=(const ImportPageCache&) = delete;

private:
    sqlite3* m_db;
    sqlite3_int64 m_before = 0;
    bool m_set = false;
};

// True also for a row with no values at all.
bool AllNull(const std::vector<COleVariant>& row) {
    for (const COleVariant& v : row)
        if (v.vt() != VT_NULL && v.vt() != VT_EMPTY) return false;
    return true;
}

}  // namespace

// Replaces any workbook already open; on failure m_book is null and OpenSheetBook has filled
// m_error.
int CWorkbookSession::Open(const CString& path) {
    m_book = OpenSheetBook(path, m_error);
    return m_book ? 1 : 0;
}

int CWorkbookSession::SheetNames(std::vector<CString>& names) {
    if (!m_book) {
        m_error = "no workbook is open";
        return 0;
    }
    names = m_book->SheetNames();
    return 1;
}

// Exact, linear match of the name, returning the first sheet that has it; -1 together with a
// message when none does.
int CWorkbookSession::SheetIndex(const CString& sheet) {
    if (!m_book) {
        m_error = "no workbook is open";
        return -1;
    }
    const std::vector<CString>& names = m_book->SheetNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == sheet) return static_cast<int>(i);
    m_error = CString::Formatted("the workbook has no sheet %s", sheet);
    return -1;
}

int CWorkbookSession::SheetHeaders(const CString& sheet, std::vector<CString>& headers,
                                   std::map<CString, CString>& attributes) {
    headers.clear();
    attributes.clear();
    const int index = SheetIndex(sheet);
    if (index < 0) return 0;
    // Maps a sheet column to its title's position in headers; columns whose first-row cell is
    // empty stay -1 and are ignored below.
    std::vector<int> columnHeader;  // column -> index into headers, -1 none
    enum Seen { kNone, kInteger, kReal, kText };
    std::vector<Seen> seen;
    const bool ok = m_book->ReadRows(
        index,
        [&](uint32_t row, const std::vector<SheetCell>& cells) {
            // Row 0 supplies the titles. Cells whose text is empty are skipped, and a repeated
            // title is added again under its own column.
            if (row == 0) {
                for (const SheetCell& c : cells) {
                    const CString text = c.value.ToString();
                    if (text.IsEmpty()) continue;
                    if (columnHeader.size() <= c.column) columnHeader.resize(c.column + 1, -1);
                    columnHeader[c.column] = static_cast<int>(headers.size());
                    headers.push_back(text);
                }
                seen.assign(headers.size(), kNone);
                // A first row without any title stops the read at once.
                return !headers.empty();
            }
            for (const SheetCell& c : cells) {
                if (c.column >= columnHeader.size() || columnHeader[c.column] < 0) continue;
                Seen& s = seen[static_cast<size_t>(columnHeader[c.column])];
                double d = 0;
                const bool number = c.value.vt() == VT_R8 || c.value.vt() == VT_I4 ||
                                    c.value.vt() == VT_I8 || c.value.vt() == VT_BOOL;
                // Types only rise, in the order kNone < kInteger < kReal < kText. Any non-number
                // fixes the column as TEXT, and numbers then change nothing. Values 3 and 4.5 give
                // REAL; 3 and "x" give TEXT.
                if (!number) {
                    s = kText;
                } else if (s != kText) {
                    c.value.ToDouble(d);
                    const Seen kind = d == std::floor(d) ? kInteger : kReal;
                    if (kind > s) s = kind;
                }
            }
            // Data rows are sampled up to sheet row index kTypeSampleRows, and then the callback
            // asks the reader to stop.
            return row < kTypeSampleRows;
        },
        m_error);
    if (!ok) {
        headers.clear();
        return 0;
    }
    // Indexed by Seen, so a column with no sampled value gets "". Under a repeated title only the
    // first column's type is kept, because of the count check.
    static const char* const kTypes[] = {"", "INTEGER", "REAL", "TEXT"};
    for (size_t i = 0; i < headers.size(); ++i)
        if (!attributes.count(headers[i])) attributes[headers[i]] = kTypes[seen[i]];
    return 1;
}

int CWorkbookSession::ReadRows(const CString& sheet, const std::vector<CString>& columns,
                               std::vector<std::vector<COleVariant>>& rows) {
    rows.clear();
    const int index = SheetIndex(sheet);
    if (index < 0) return 0;
    // Sheet column -> positions in the row (a column may be listed twice).
    std::vector<std::vector<size_t>> wanted;
    bool haveHeaders = false;
    uint32_t pendingEmpty = 0;  // rows of nulls not yet known to lie inside the data
    uint32_t lastRow = 0;
    bool refused = false;
    const bool ok = m_book->ReadRows(
        index,
        [&](uint32_t row, const std::vector<SheetCell>& cells) {
            if (row == 0) {
                // Each requested title binds to the first sheet column carrying it, because
                // found[i] blocks later ones. A title listed twice in columns puts one sheet
                // column into two positions.
                std::vector<bool> found(columns.size(), false);
                for (const SheetCell& c : cells) {
                    const CString text = c.value.ToString();
                    for (size_t i = 0; i < columns.size(); ++i) {
                        if (found[i] || columns[i] != text) continue;
                        found[i] = true;
                        if (wanted.size() <= c.column) wanted.resize(c.column + 1);
                        wanted[c.column].push_back(i);
                    }
                }
                // Every requested title has to exist; one missing title refuses the whole read.
                for (size_t i = 0; i < columns.size(); ++i)
                    if (!found[i]) {
                        m_error = CString::Formatted("the sheet has no column %s", columns[i]);
                        refused = true;
                        return false;
                    }
                haveHeaders = true;
                lastRow = 0;
                return true;
            }
            // The first row delivered has an index above 0, meaning the title row held no cells.
            if (!haveHeaders) {
                m_error = "the sheet's first row holds no column titles";
                refused = true;
                return false;
            }
            std::vector<COleVariant> values(columns.size(), COleVariant::Null());
            bool any = false;
            for (const SheetCell& c : cells) {
                if (c.column >= wanted.size()) continue;
                for (size_t position : wanted[c.column]) {
                    values[position] = c.value;
                    any = true;
                }
            }
            // Rows the reader never delivered count as empty. With the header at 0 and data at
            // rows 1 and 4, the count grows by 4-1-1 = 2 here, so rows[1] and rows[2] are null and
            // rows[3] holds sheet row 4.
            pendingEmpty += row - lastRow - 1;
            lastRow = row;
            // Rows with only unrequested cells wait here; they are written out only when a later
            // row holds data, so trailing ones are never added.
            if (!any) {
                ++pendingEmpty;
                return true;
            }
            for (; pendingEmpty > 0; --pendingEmpty)
                rows.emplace_back(columns.size(), COleVariant::Null());
            rows.push_back(std::move(values));
            return true;
        },
        m_error);
    // Covers a sheet with no rows at all, where the callback never ran.
    if (ok && !refused && !haveHeaders) m_error = "the sheet's first row holds no column titles";
    if (!ok || refused || !haveHeaders) {
        rows.clear();
        return 0;
    }
    return 1;
}

// Each line holds four whitespace-separated fields (kind word, protocol word, name, column type),
// and "#" starts a comment that runs to the end of the line. One malformed line anywhere fails the
// whole load, even a line for another kind.
int LoadNetInfoParams(int type, int protocol, std::vector<CString>& names,
                      std::vector<CString>& attributes, CString* error) {
    names.clear();
    attributes.clear();
    const char* kind = KindWord(type);
    const char* proto = ProtocolWord(protocol);
    const CString path = platform::GetConfigDirectory() + kParamsFile;
    std::string text;
    if (!platform::ReadTextFile(path, text)) {
        SetError(error, CString::Formatted("cannot read %s", path));
        return 0;
    }
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream fields(line);
        std::string k, p, name, column, extra;
        if (!(fields >> k)) continue;
        // Fails on fewer than four fields, a fifth field, or a type other than INTEGER, REAL or
        // TEXT.
        if (!(fields >> p >> name >> column) || (fields >> extra) || !IsColumnType(column)) {
            SetError(error, CString::Formatted("%s line %d: expected kind, protocol, name and "
                                               "INTEGER, REAL or TEXT",
                                               path, number));
            names.clear();
            attributes.clear();
            return 0;
        }
        // Matching lines are kept in file order, and names and attributes stay the same length.
        if (kind && proto && k == kind && p == proto) {
            names.emplace_back(name);
            attributes.emplace_back(column);
        }
    }
    if (names.empty()) {
        SetError(error, "no parameters for this kind of data and protocol");
        return 0;
    }
    return 1;
}

// The protocol matters only for kinds 3 to 6. A pair that is not mapped gives "", which
// StoreNetInfoRows rejects.
CString NetInfoTableName(int type, int protocol) {
    switch (type) {
    case 1: return "tbl_RNC";
    case 2: return "tbl_NodeB";
    case 3:
        return protocol == 1 ? "tbl_Cell" : protocol == 2 ? "tbl_Cell_GSM"
                                         : protocol == 7 ? "tbl_Cell_LTE" : "";
    case 4: return protocol == 1 ? "tbl_NborCell" : "";
    case 5:
        return protocol == 1 ? "tbl_NborCell_TD_GSM" : protocol == 2 ? "tbl_NborCell_GSM" : "";
    case 6: return protocol == 1 ? "tbl_CustomCPIGroup" : "";
    default: return "";
    }
}

int StoreNetInfoRows(sqlite3* db, int type, int protocol, const std::vector<CString>& params,
                     const std::vector<CString>& attributes,
                     const std::vector<std::vector<COleVariant>>& rows, CString* error) {
    const CString table = NetInfoTableName(type, protocol);
    if (!db) {
        SetError(error, "no project is open");
        return 0;
    }
    // Requires one attribute per parameter; the statements are built from both lists in step.
    if (table.IsEmpty() || params.empty() || params.size() != attributes.size()) {
        SetError(error, "nothing to store for this kind of data and protocol");
        return 0;
    }
    CString create = "CREATE TABLE " + Quote(table) + "(";
    CString insert = "INSERT INTO " + Quote(table) + " VALUES(";
    for (size_t i = 0; i < params.size(); ++i) {
        if (i) create += ", ";
        create += Quote(params[i]);
        // An attribute that is not a known type leaves the column without a declared type instead
        // of failing.
        if (IsColumnType(attributes[i].str())) create += " " + attributes[i];
        insert += i ? ", ?" : "?";
    }
    create += ")";
    insert += ")";
    // Declared before BEGIN, so the old cache size comes back only after COMMIT or ROLLBACK, when
    // the function returns.
    const ImportPageCache cache(db);
    // IMMEDIATE takes the write lock before anything is dropped, so a busy database fails here
    // with the old table untouched.
    if (!Exec(db, "BEGIN IMMEDIATE", error)) return 0;
    // Dropping inside the transaction lets a later ROLLBACK restore the old table and its rows.
    bool ok = Exec(db, "DROP TABLE IF EXISTS " + Quote(table), error) && Exec(db, create, error);
    sqlite3_stmt* st = nullptr;
    if (ok && sqlite3_prepare_v2(db, insert, -1, &st, nullptr) != SQLITE_OK) {
        SetError(error, sqlite3_errmsg(db));
        ok = false;
    }
    for (size_t r = 0; ok && r < rows.size(); ++r) {
        const std::vector<COleVariant>& row = rows[r];
        // A row of the wrong width aborts the whole import, and the error gives its 1-based
        // position.
        if (row.size() != params.size()) {
            SetError(error, CString::Formatted("row %zu has %zu values for %zu columns", r + 1,
                                               row.size(), params.size()));
            ok = false;
            break;
        }
        // Skips the rows of nulls that ReadRows keeps for gaps, along with any other all-null row.
        if (AllNull(row)) continue;
        // Every parameter is bound again for each row, so no value carries over from the previous
        // row after the reset.
        for (size_t i = 0; i < row.size(); ++i) BindValue(st, static_cast<int>(i) + 1, row[i]);
        if (sqlite3_step(st) != SQLITE_DONE) {
            SetError(error, sqlite3_errmsg(db));
            ok = false;
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // The site lookup finds cells by their identity.
    for (const char* key : {"CI", "ECellID"})
        for (const CString& p : params)
            if (ok && p == key)
                ok = Exec(db, "CREATE INDEX " + Quote(table + "_" + key) + " ON " + Quote(table) +
                                  "(" + Quote(key) + ")",
                          error);
    // The error text is already set by whichever step failed; ROLLBACK's own error is discarded.
    if (!ok) {
        Exec(db, "ROLLBACK", nullptr);
        return 0;
    }
    if (!Exec(db, "COMMIT", error)) {
        Exec(db, "ROLLBACK", nullptr);
        return 0;
    }
    return 1;
}

// Tries the CellSite table by cell_key first, then the protocol's own table. For a protocol
// outside kCells lookups[1] stays nullptr, so only CellSite is asked.
bool FindSitePosition(sqlite3* db, int protocol, unsigned int cellKey, double& longitude,
                      double& latitude) {
    if (!db) return false;
    // A key is looked for in its own protocol's table only: the same number
    // in another table is another cell, far away. A position the workbook
    // gave as text ("n/a") is no position, not 0.
    struct Cells {
        int protocol;
        const char* sql;
    };
    static const Cells kCells[] = {
        {1,
         "SELECT Longitude, Latitude FROM tbl_Cell WHERE CI=? AND typeof(Longitude) IN "
         "('integer', 'real') AND typeof(Latitude) IN ('integer', 'real') LIMIT 1"},
        {2,
         "SELECT Longitude, Latitude FROM tbl_Cell_GSM WHERE CI=? AND typeof(Longitude) IN "
         "('integer', 'real') AND typeof(Latitude) IN ('integer', 'real') LIMIT 1"},
        {7,
         "SELECT Longitude, Latitude FROM tbl_Cell_LTE WHERE ECellID=? AND typeof(Longitude) "
         "IN ('integer', 'real') AND typeof(Latitude) IN ('integer', 'real') LIMIT 1"},
    };
    const char* lookups[] = {"SELECT longitude, latitude FROM CellSite WHERE cell_key=?", nullptr};
    for (const Cells& c : kCells)
        if (c.protocol == protocol) lookups[1] = c.sql;
    for (const char* sql : lookups) {
        if (!sql) continue;
        sqlite3_stmt* st = nullptr;
        // A table not imported yet, or imported without its key column, knows nothing.
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            continue;
        }
        // The key is widened to int64, so every unsigned value keeps its number.
        sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(cellKey));
        const bool found = sqlite3_step(st) == SQLITE_ROW;
        if (found) {
            longitude = sqlite3_column_double(st, 0);
            latitude = sqlite3_column_double(st, 1);
        }
        sqlite3_finalize(st);
        if (found) return true;
    }
    return false;
}

}  // namespace netinfo

// Listing, over the open project.

namespace netinfo {

// With protocol 0 every kind is listed. Otherwise RNC and NodeB, whose protocol is 0 here, are
// left out. Their names do not depend on the protocol, so 1 is passed for them.
std::vector<NetInfoTableInfo> ListNetInfoTables(int protocol) {
    std::vector<NetInfoTableInfo> out;
    sqlite3* db = g_project.GetDatabase();
    if (!db) return out;
    struct Kind {
        int type, protocol;
    };
    static const Kind kKinds[] = {{1, 0}, {2, 0}, {3, 1}, {3, 2}, {3, 7},
                                  {4, 1}, {5, 1}, {5, 2}, {6, 1}};
    for (const Kind& k : kKinds) {
        if (protocol && k.protocol != protocol) continue;
        NetInfoTableInfo info;
        info.name = NetInfoTableName(k.type, k.protocol ? k.protocol : 1);
        info.type = k.type;
        info.protocol = k.protocol;
        sqlite3_stmt* st = nullptr;
        // LIMIT 0 yields the column names without reading any row. A table that is not there fails
        // to prepare and is left out, so only existing tables are listed.
        if (sqlite3_prepare_v2(db, "SELECT * FROM " + Quote(info.name) + " LIMIT 0", -1, &st,
                               nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            continue;
        }
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            info.columns.emplace_back(sqlite3_column_name(st, i));
        sqlite3_finalize(st);
        // If the count fails, info.rows keeps its default.
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM " + Quote(info.name), -1, &st,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            info.rows = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        out.push_back(std::move(info));
    }
    return out;
}

// Hands each row to onRow as texts, with NULL given as "". The result is true only when stepping
// reached the end, and onRow may already have seen some rows before a failure.
bool ForEachNetInfoRow(const CString& table,
                       const std::function<void(const std::vector<CString>&)>& onRow) {
    sqlite3* db = g_project.GetDatabase();
    sqlite3_stmt* st = nullptr;
    if (!db ||
        sqlite3_prepare_v2(db, "SELECT * FROM " + Quote(table), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return false;
    }
    std::vector<CString> values;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        values.clear();
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const unsigned char* text = sqlite3_column_text(st, i);
            values.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
        onRow(values);
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

}  // namespace netinfo
