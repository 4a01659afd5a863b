// The host's subjects: a data stream's rows and a database table, read row
// by row with values as text.
#include "logio/host/Subject.h"

#include <sqlite3.h>

#include <map>
#include <memory>

#include "logio/host/HostDefs.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"

namespace {

// Row time is read from the row itself rather than looked up as an IE.
constexpr const char* kRecordTimeColumn = "RecordTime";
// Text given for a value that is missing.
constexpr const char* kNoValueText = "-255";

class CStreamSubject : public IMemoryData {
public:
    explicit CStreamSubject(IDataStream* stream) : m_stream(stream) {}
    int GetDataKind() const override { return SUBJECT_STREAM; }
    int GetRowCount() override { return static_cast<int>(m_stream->GetRows().size()); }
    // Each Lock opens a fresh cursor, and MoveFirst must be called before values are read.
    void Lock() override { m_cursor = m_stream->OpenCursor(); }
    void Unlock() override {
        m_cursor.reset();
        m_onRow = false;
    }
    // Without Lock there is no cursor, so this returns false.
    bool MoveFirst() override { return m_onRow = m_cursor && m_cursor->First(); }
    bool MoveNext() override {
        // IsEnd is already true on the last row, so MoveNext there ends the walk without stepping.
        if (!m_onRow || m_cursor->IsEnd()) return m_onRow = false;
        m_cursor->Step(1);
        return true;
    }
    CString GetValueText(const CString& column) override {
        if (!m_onRow) return CString();
        if (column == kRecordTimeColumn) {
            CString text;
            text.Format("%.3f", m_cursor->Current()->GetRecordTime());
            return text;
        }
        auto found = m_ies.find(column);
        // Column names are mapped to IE numbers once and cached, including unknown names stored as
        // kNoValue.
        if (found == m_ies.end()) found = m_ies.emplace(column, g_project.GetIEID(column)).first;
        if (found->second == kNoValue) return CString();
        CString value = m_cursor->GetValueText(found->second);
        // A known IE absent from the row gives "-255"; an unknown column gives empty text.
        return value.IsEmpty() ? CString(kNoValueText) : value;
    }

private:
    IDataStream* m_stream;
    std::unique_ptr<IRecordCursor> m_cursor;
    std::map<CString, int> m_ies;
    bool m_onRow = false;
};

class CTableSubject : public IRecordsetData {
public:
    CTableSubject(sqlite3* db, const CString& table) : m_db(db), m_table(table) {}
    ~CTableSubject() override { Unlock(); }
    int GetDataKind() const override { return SUBJECT_TABLE; }
    // Counts with a separate statement on each call; gives 0 if the query fails.
    int GetRowCount() override {
        sqlite3_stmt* st = nullptr;
        int count = 0;
        if (sqlite3_prepare_v2(m_db, ("SELECT COUNT(*) FROM " + Quoted()).c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            count = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return count;
    }
    void Lock() override {
        Unlock();
        // On failure m_st stays null, so MoveFirst returns false.
        if (sqlite3_prepare_v2(m_db, ("SELECT * FROM " + Quoted()).c_str(), -1, &m_st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_st);
            m_st = nullptr;
            return;
        }
        // Maps each result column name to its index; if a name repeats, the last column wins.
        for (int i = 0; i < sqlite3_column_count(m_st); ++i) m_columns[CString(sqlite3_column_name(m_st, i))] = i;
    }
    void Unlock() override {
        sqlite3_finalize(m_st);
        m_st = nullptr;
        m_columns.clear();
        m_onRow = false;
    }
    bool MoveFirst() override {
        if (!m_st) return false;
        // Resetting lets MoveFirst restart a statement that was already stepped.
        sqlite3_reset(m_st);
        return m_onRow = sqlite3_step(m_st) == SQLITE_ROW;
    }
    bool MoveNext() override { return m_onRow = m_onRow && sqlite3_step(m_st) == SQLITE_ROW; }
    CString GetValueText(const CString& column) override {
        auto found = m_columns.find(column);
        if (!m_onRow || found == m_columns.end()) return CString();
        const unsigned char* text = sqlite3_column_text(m_st, found->second);
        // An SQL NULL gives "-255".
        return text ? CString(reinterpret_cast<const char*>(text)) : CString(kNoValueText);
    }

private:
    // Quotes the table name as an identifier, doubling embedded quotes; a"b becomes "a""b".
    std::string Quoted() const {
        std::string q = "\"";
        for (char c : m_table.str()) q += c == '"' ? std::string("\"\"") : std::string(1, c);
        return q + "\"";
    }
    sqlite3* m_db;
    CString m_table;
    sqlite3_stmt* m_st = nullptr;
    std::map<CString, int> m_columns;
    bool m_onRow = false;
};

}  // namespace

IMemoryData* CreateStreamSubject(IDataStream* stream) {
    return stream ? new CStreamSubject(stream) : nullptr;
}

IRecordsetData* CreateTableSubject(sqlite3* db, const CString& table) {
    if (!db) return nullptr;
    sqlite3_stmt* st = nullptr;
    bool found = false;
    // The name is bound as a parameter, and only an existing table or view yields a subject;
    // otherwise null is returned.
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND name = ?", -1, &st,
                           nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, table.GetString(), -1, SQLITE_TRANSIENT);
        found = sqlite3_step(st) == SQLITE_ROW;
    }
    sqlite3_finalize(st);
    return found ? new CTableSubject(db, table) : nullptr;
}
