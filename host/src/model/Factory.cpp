/*
 * Gives host code a single factory. Its database mappers import network info from workbook sheets
 * into the open project's SQLite database, read and write cell site positions, and save or load
 * text import configs. Each mapper has its own workbook session and keeps the last error text;
 * workbook calls update that text through Note. The factory owns the mappers it creates, while
 * decoders are handed to the caller.
 */
#include "logio/host/Factory.h"

#include <sqlite3.h>

#include "logio/host/Decode.h"
#include "logio/host/HostDefs.h"
#include "logio/host/Project.h"
#include "host/model/ImportConfigFile.h"
#include "host/src/netinfo/NetInfoStore.h"

namespace {

// Reads the open project's database (g_project) at the time of each call, so
// a mapper made before a project opens still sees it.
class CProjectDBMapper : public IDBMapper {
public:
    // Every workbook call goes through Note so that m_error always reflects the latest one.
    int OpenWorkbook(CString path) override { return Note(m_workbook.Open(path)); }
    int GetSheetNames(std::vector<CString>& names) override {
        return Note(m_workbook.SheetNames(names));
    }
    int GetSheetHeaders(CString sheet, std::vector<CString>& headers,
                        std::map<CString, CString>& attributes) override {
        return Note(m_workbook.SheetHeaders(sheet, headers, attributes));
    }
    int GetNetInfoParams(int type, int protocol, std::vector<CString>& names,
                         std::vector<CString>& attributes) override {
        // Net-info helpers write m_error directly through the pointer instead of going through
        // Note.
        return netinfo::LoadNetInfoParams(type, protocol, names, attributes, &m_error);
    }
    int ReadSheetRows(CString sheet, int, const std::vector<CString>& columns,
                      std::vector<std::vector<COleVariant>>& rows) override {
        return Note(m_workbook.ReadRows(sheet, columns, rows));
    }
    int ImportNetInfoRows(int type, int protocol, const std::vector<CString>& params,
                          const std::vector<CString>& attributes,
                          const std::vector<std::vector<COleVariant>>& rows) override {
        return netinfo::StoreNetInfoRows(g_project.GetDatabase(), type, protocol, params,
                                         attributes, rows, &m_error);
    }
    void CloseWorkbook() override { m_workbook.Close(); }
    CString GetLastErrorText() const override { return m_error; }

    bool HasTable(const CString& table) override {
        sqlite3* db = g_project.GetDatabase();
        if (!db) return false;
        sqlite3_stmt* st = nullptr;
        // The table name is bound, not spliced into the SQL. SQLITE_TRANSIENT makes SQLite copy
        // the text before the call returns.
        if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?", -1,
                               &st, nullptr) != SQLITE_OK)
            return false;
        sqlite3_bind_text(st, 1, table.GetString(), table.GetLength(), SQLITE_TRANSIENT);
        const bool found = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        return found;
    }

    bool GetSitePosition(int protocol, unsigned int cellKey, double& longitude,
                         double& latitude) override {
        // Both outputs are preset to kNoValueD, so they hold the no-value marker if the lookup
        // fails.
        longitude = latitude = kNoValueD;
        return netinfo::FindSitePosition(g_project.GetDatabase(), protocol, cellKey, longitude,
                                         latitude);
    }

    bool SetSitePosition(unsigned int cellKey, double longitude, double latitude) override {
        sqlite3* db = g_project.GetDatabase();
        if (!db) return false;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db,
                               "INSERT OR REPLACE INTO CellSite(cell_key, longitude, latitude) "
                               "VALUES(?, ?, ?)",
                               -1, &st, nullptr) != SQLITE_OK)
            return false;
        // The unsigned key is bound as 64-bit so values above INT_MAX stay positive.
        sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(cellKey));
        sqlite3_bind_double(st, 2, longitude);
        sqlite3_bind_double(st, 3, latitude);
        const bool done = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
        return done;
    }

    bool SaveTxtConfig(const CString& path, const CProjectTxtFile& record) override {
        return hostmodel::SaveImportConfig(path, record);
    }

    bool LoadTxtConfig(const CString& path, CProjectTxtFile& record, CString* error) override {
        return hostmodel::LoadImportConfig(path, record, error);
    }

private:
    int Note(int result) {
        // A result of 1 counts as success and clears the error; any other result takes the
        // workbook's LastError text.
        m_error = result == 1 ? CString() : m_workbook.LastError();
        return result;
    }

    netinfo::CWorkbookSession m_workbook;
    CString m_error;
};

}  // namespace

CFactory* CFactory::Instance() {
    // A function-local static is built on the first call, and every caller gets that one instance.
    static CFactory factory;
    return &factory;
}

IDBMapper* CFactory::CreateDBMapper() {
    // Each call makes a separate mapper with its own workbook session. The factory keeps
    // ownership, so the caller must not delete the pointer.
    m_mappers.push_back(std::make_unique<CProjectDBMapper>());
    return m_mappers.back().get();
}

// The decoder is returned as a raw new object, so the caller owns it.
IDecoder* CFactory::CreateDecoder() { return new CDecoder(); }
