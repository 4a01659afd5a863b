/*
 * Keeps a project as a folder holding an SQLite database and a streams folder of kept stream
 * files, with an in-memory copy of its log files, text files, binning settings, import settings
 * and kept-file summaries. Create, Open or OpenWriter fill that copy through Load, which reads
 * every table in one read transaction. Callers then change it through the Add and Remove methods,
 * which mark owners as new or their kept files as dropped. Save first writes a fresh kept file for
 * each new owner (KeepStreams), then rewrites the record tables in one write transaction, and
 * takes those files back through UndoKeep if any step fails. Files the project stops naming are
 * listed in KeptGarbage and deleted by CollectGarbage only when the lock shows no other readers.
 */
#include "logio/host/Project.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include <sys/stat.h>

#include "host/model/ProjectLock.h"
#include "host/streamfile/StreamFileWriter.h"
#include "logio/host/StreamManager.h"
#include "platform/Path.h"

// Two process-wide projects; each destructor closes its database and releases its lock at program
// exit.
CProject g_project;
CProject g_sysProject;

namespace {

// Only a folder that already holds this file counts as a project: Create refuses such a folder,
// and OpenDatabase and OpenWriter refuse a folder without it.
constexpr const char* kDatabaseName = "project.db";
// Written under ProjectInfo key 'format' by Create; OpenDatabase refuses a database whose stored
// value is any other text.
constexpr const char* kFormatVersion = "1";

// Every statement uses IF NOT EXISTS, so the whole schema can be run again on an existing
// database, creating only the tables it lacks. In the owner_kind columns, 0 marks a log file keyed
// by its path and 1 a text file keyed by its name. KeptGarbage holds project-relative paths of
// kept files that are waiting to be deleted.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS ProjectInfo(key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE IF NOT EXISTS LogFile(path TEXT PRIMARY KEY, name TEXT, fac_type INTEGER);
CREATE TABLE IF NOT EXISTS TxtFile(name TEXT PRIMARY KEY, path TEXT);
CREATE TABLE IF NOT EXISTS TxtFileSetting(name TEXT PRIMARY KEY, separator TEXT, date_format TEXT,
                                          head_line INTEGER, stream_type INTEGER);
CREATE TABLE IF NOT EXISTS TxtColumn(name TEXT, col INTEGER, ie TEXT, PRIMARY KEY(name, col));
CREATE TABLE IF NOT EXISTS ProjectStream(owner_kind INTEGER, owner TEXT, name TEXT, type TEXT, protocol TEXT,
                                         filter_operator TEXT);
CREATE TABLE IF NOT EXISTS BinningSetting(log_key TEXT, key TEXT, value TEXT, PRIMARY KEY(log_key, key));
CREATE TABLE IF NOT EXISTS ImportSettingLog(setting INTEGER, seq INTEGER, path TEXT);
CREATE TABLE IF NOT EXISTS ImportSettingIE(setting INTEGER, key TEXT, name TEXT, min REAL, max REAL);
CREATE TABLE IF NOT EXISTS StreamFile(owner_kind INTEGER, owner TEXT, file TEXT);
CREATE TABLE IF NOT EXISTS CellSite(cell_key INTEGER PRIMARY KEY, longitude REAL, latitude REAL);
CREATE TABLE IF NOT EXISTS KeptSource(owner_kind INTEGER, owner TEXT, size INTEGER, modified INTEGER,
                                      PRIMARY KEY(owner_kind, owner));
CREATE TABLE IF NOT EXISTS KeptStream(owner_kind INTEGER, owner TEXT, name TEXT, protocol TEXT,
                                      type INTEGER, rows INTEGER, start_time REAL, end_time REAL,
                                      min_lon REAL, max_lon REAL, min_lat REAL, max_lat REAL,
                                      ies TEXT);
CREATE TABLE IF NOT EXISTS KeptGarbage(file TEXT PRIMARY KEY);
)sql";

// Tables every project of this format has; older databases lack the later ones.
constexpr const char* kTables[] = {"ProjectInfo", "LogFile", "TxtFile", "TxtFileSetting",
                                   "TxtColumn", "ProjectStream", "BinningSetting",
                                   "ImportSettingLog", "ImportSettingIE", "StreamFile",
                                   "CellSite", "KeptSource", "KeptStream", "KeptGarbage"};

// Record tables a save rewrites; network-element tables are not among them.
constexpr const char* kRecordTables[] = {"LogFile",        "TxtFile",          "ProjectStream",
                                         "BinningSetting", "ImportSettingLog", "ImportSettingIE",
                                         "TxtFileSetting", "TxtColumn",      "StreamFile",
                                         "KeptSource",     "KeptStream"};

// error is optional: a null pointer means the caller does not want the message.
void SetError(CString* error, const CString& text) {
    if (error) *error = text;
}

// A prepared statement that finalises itself.
class Stmt {
public:
    // A failed prepare only sets m_ok to false; Exec and Next then return false, so a Bind chain
    // reports the failure at its final Exec.
    Stmt(sqlite3* db, const char* sql) {
        m_ok = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) == SQLITE_OK;
    }
    // sqlite3_finalize accepts a null handle, so this also works after a failed prepare.
    ~Stmt() { sqlite3_finalize(m_stmt); }
    // Copies are deleted because two objects would otherwise finalise the same handle.
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    bool ok() const { return m_ok; }
    Stmt& Bind(int i, const CString& s) {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, so a temporary CString returned by
        // a getter may be destroyed before Exec runs.
        sqlite3_bind_text(m_stmt, i, s.GetString(), s.GetLength(), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& Bind(int i, int v) {
        sqlite3_bind_int(m_stmt, i, v);
        return *this;
    }
    Stmt& Bind(int i, long long v) {
        sqlite3_bind_int64(m_stmt, i, v);
        return *this;
    }
    Stmt& Bind(int i, double v) {
        sqlite3_bind_double(m_stmt, i, v);
        return *this;
    }
    // Runs an insert or update; resets for the next bindings.
    bool Exec() {
        // Reset and clear run even when the step fails, so the same statement can be bound again
        // for the next row; clearing the bindings makes any parameter left unbound NULL instead of
        // the previous row's value.
        const int rc = sqlite3_step(m_stmt);
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        // A statement that returns no rows ends with SQLITE_DONE; any other code, or a statement
        // that never prepared, counts as failure.
        return m_ok && rc == SQLITE_DONE;
    }
    // The statement is never reset here, so each Stmt is meant to be walked through its rows only
    // once.
    bool Next() { return m_ok && sqlite3_step(m_stmt) == SQLITE_ROW; }
    CString Text(int col) const {
        // A NULL column gives a null pointer, so NULL and an empty text both read as an empty
        // CString.
        const unsigned char* t = sqlite3_column_text(m_stmt, col);
        return t ? CString(reinterpret_cast<const char*>(t)) : CString();
    }
    int Int(int col) const { return sqlite3_column_int(m_stmt, col); }
    long long Int64(int col) const { return sqlite3_column_int64(m_stmt, col); }
    double Double(int col) const { return sqlite3_column_double(m_stmt, col); }

private:
    sqlite3_stmt* m_stmt = nullptr;
    bool m_ok = false;
};

// sqlite3_exec runs every statement in a text separated by semicolons, which is how kSchema goes
// through in one call. The message is allocated by SQLite and must be freed with sqlite3_free.
bool ExecSql(sqlite3* db, const char* sql, CString* error) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    SetError(error, CString::Formatted("数据库错误: %s", msg ? msg : "?"));
    sqlite3_free(msg);
    return false;
}

}  // namespace

CProject::CProject() = default;

// Closing here releases both the database handle and the project lock when the object goes away.
CProject::~CProject() { Close(); }

// Empties the in-memory records and the pending new and dropped sets; m_db, m_path and m_lock are
// handled by Close.
void CProject::ClearRecords() {
    m_ntLog.GetLogFiles().clear();
    m_binning.clear();
    m_impSettings.clear();
    m_txtFiles.clear();
    m_newLogs.clear();
    m_newTxtFiles.clear();
    m_droppedStreamFiles.clear();
    m_keptRecords.clear();
    m_bModified = false;
}

// Also works on a project that was never opened, because m_db is checked first. The lock is
// released last, after the handle is gone.
void CProject::Close() {
    if (m_db) sqlite3_close(m_db);
    m_db = nullptr;
    m_path.Empty();
    ClearRecords();
    m_lock.reset();
}

// Returns false when no database is open; sqlite3_db_readonly returns 1 only for a connection that
// cannot write.
bool CProject::IsReadOnly() const { return m_db && sqlite3_db_readonly(m_db, "main") == 1; }

// Makes the folder, refuses it if the database file already exists, and writes the schema and the
// format row before taking the same reader hold that Open takes.
bool CProject::Create(const CString& dir, CString* error) {
    Close();
    const CString folder = platform::PathWithoutTrailingSeparator(dir);
    // A path that is empty once its trailing separator is stripped is refused, as is a folder that
    // cannot be made.
    if (folder.IsEmpty() || !platform::MakeDirectories(folder)) {
        SetError(error, CString::Formatted("无法创建工程目录: %s", folder));
        return false;
    }
    const CString dbPath = platform::PathJoin(folder, kDatabaseName);
    if (platform::PathExists(dbPath)) {
        SetError(error, CString::Formatted("工程已存在: %s", folder));
        return false;
    }
    // SQLITE_OPEN_CREATE is what creates the database file.
    if (sqlite3_open_v2(dbPath, &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        SetError(error, CString::Formatted("无法创建工程数据库: %s", dbPath));
        Close();
        return false;
    }
    // One transaction: each statement on its own would be a commit of its
    // own, with its syncs to disk.
    if (!ExecSql(m_db, "BEGIN IMMEDIATE", error) || !ExecSql(m_db, kSchema, error) ||
        !ExecSql(
            m_db,
            CString::Formatted("INSERT INTO ProjectInfo VALUES('format','%s')", kFormatVersion),
            error) ||
        !ExecSql(m_db, "COMMIT", error)) {
        // Any failure closes the half-made project, so m_path stays empty.
        Close();
        return false;
    }
    // m_path is set only after every step has succeeded.
    m_path = folder;
    m_lock = std::make_unique<CProjectLock>();
    m_lock->AcquireReader(m_path);
    return true;
}

// On failure m_db may stay open; Open and OpenWriter call Close to release it.
bool CProject::OpenDatabase(const CString& folder, CString* error) {
    const CString dbPath = platform::PathJoin(folder, kDatabaseName);
    if (!platform::PathExists(dbPath)) {
        SetError(error, CString::Formatted("不是工程目录: %s", folder));
        return false;
    }
    // Read-write where the file allows it, so that a journal left by a writer
    // that was killed in its commit is rolled back; read-only otherwise.
    if (sqlite3_open_v2(dbPath, &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        SetError(error, CString::Formatted("无法打开工程数据库: %s", dbPath));
        return false;
    }
    // A writer's commit holds the database for moments; readers wait for it.
    sqlite3_busy_timeout(m_db, 10000);
    {
        Stmt s(m_db, "SELECT value FROM ProjectInfo WHERE key='format'");
        // Fails when the statement cannot be prepared (no ProjectInfo table), when there is no
        // format row, or when the row holds another value, for example "2".
        if (!s.ok() || !s.Next() || s.Text(0) != kFormatVersion) {
            SetError(error, CString::Formatted("工程数据库格式不对: %s", dbPath));
            return false;
        }
    }
    // Older databases get tables added since they were made (where the file
    // may be written; elsewhere a missing table reads as empty).
    size_t present = 0;
    {
        Stmt s(m_db, "SELECT name FROM sqlite_master WHERE type='table'");
        std::set<CString> names;
        while (s.Next()) names.insert(s.Text(0));
        // The names are collected in a set, so each listed table counts once and present reaches
        // std::size(kTables), 14, only when all of them exist.
        for (const char* table : kTables) present += names.count(table);
    }
    // Example: a database with 11 of the 14 tables gives present 11, so the schema runs again and
    // adds only the three missing tables.
    if (present < std::size(kTables) && sqlite3_db_readonly(m_db, "main") != 1 &&
        !ExecSql(m_db, kSchema, error))
        return false;
    m_path = folder;
    return true;
}

// Unlike OpenWriter, this takes no writer lock and removes no leftovers, so several readers can
// open the same project.
bool CProject::Open(const CString& dir, CString* error) {
    Close();
    const CString folder = platform::PathWithoutTrailingSeparator(dir);
    // The reader's hold comes before the records are read: the kept files
    // they name cannot go while it lasts.
    m_lock = std::make_unique<CProjectLock>();
    // The reader hold is taken only when the database exists; without it, OpenDatabase fails next
    // in any case.
    if (platform::PathExists(platform::PathJoin(folder, kDatabaseName)))
        m_lock->AcquireReader(folder);
    if (!OpenDatabase(folder, error) || !Load(error)) {
        Close();
        return false;
    }
    return true;
}

// The writer lock, waited for up to waitSeconds, is taken before the database is read, so the
// loaded records come from a state no other writer can change.
bool CProject::OpenWriter(const CString& dir, double waitSeconds, CString* error) {
    Close();
    const CString folder = platform::PathWithoutTrailingSeparator(dir);
    if (!platform::PathExists(platform::PathJoin(folder, kDatabaseName))) {
        SetError(error, CString::Formatted("不是工程目录: %s", folder));
        return false;
    }
    m_lock = std::make_unique<CProjectLock>();
    if (!m_lock->AcquireWriter(folder, waitSeconds, error)) {
        Close();
        return false;
    }
    // The writer also takes a reader hold, like Open, so other writers see this process as a
    // reader of the files it names.
    m_lock->AcquireReader(folder);
    if (!OpenDatabase(folder, error) || !Load(error)) {
        Close();
        return false;
    }
    // Runs only after the load, while the writer lock is held.
    RemoveLeftovers();
    return true;
}

// BEGIN is deferred: the read lock is taken at the first SELECT and held until COMMIT.
bool CProject::Load(CString* error) {
    // One read transaction: every record from the same commit.
    if (!ExecSql(m_db, "BEGIN", error)) return false;
    const bool ok = LoadRecords(error);
    // The result is ignored: the transaction only read, and ok already reports whether loading
    // worked.
    ExecSql(m_db, "COMMIT", nullptr);
    return ok;
}

// Streams are read first and grouped by owner, so each log or text record gets its streams when it
// is built. Stream rows whose owner has no LogFile or TxtFile row are never attached to anything.
bool CProject::LoadRecords(CString* error) {
    ClearRecords();
    std::map<CString, std::map<CString, CProjectStream>> logStreams, txtStreams;
    {
        Stmt s(
            m_db,
            "SELECT owner_kind, owner, name, type, protocol, filter_operator FROM ProjectStream");
        while (s.Next()) {
            CProjectStream st;
            st.SetStreamName(s.Text(2));
            st.SetStreamType(s.Text(3));
            st.SetProtocol(s.Text(4));
            st.SetFilterOperator(s.Text(5));
            (s.Int(0) == 0 ? logStreams : txtStreams)[s.Text(1)][st.GetStreamName()] = st;
        }
    }
    {
        Stmt s(m_db, "SELECT path, name, fac_type FROM LogFile");
        while (s.Next()) {
            CProjectLogfile log;
            log.SetLogFilePath(s.Text(0));
            log.SetLogFileName(s.Text(1));
            log.SetFacType(s.Int(2));
            // operator[] yields an empty map for a log without stream rows, so every log gets a
            // stream map.
            log.SetStreams(logStreams[log.GetLogFilePath()]);
            m_ntLog.GetLogFiles()[log.GetLogFilePath()] = log;
        }
    }
    {
        Stmt s(m_db, "SELECT name, path FROM TxtFile");
        while (s.Next()) {
            CProjectTxtFile f;
            f.SetTxtName(s.Text(0));
            f.SetTxtPath(s.Text(1));
            f.SetStreams(txtStreams[f.GetTxtName()]);
            m_txtFiles[f.GetTxtName()] = f;
        }
    }
    {
        // How each text file is split (projects made before these tables have none).
        Stmt s(m_db,
               "SELECT name, separator, date_format, head_line, stream_type FROM TxtFileSetting");
        while (s.Next()) {
            auto it = m_txtFiles.find(s.Text(0));
            // Settings for a text file name with no TxtFile row are skipped.
            if (it == m_txtFiles.end()) continue;
            it->second.SetSeparate(s.Text(1));
            it->second.SetDataFormat(s.Text(2));
            it->second.SetHeadLineIsIgnore(s.Int(3) != 0);
            it->second.SetStreamType(s.Int(4));
        }
        std::map<CString, std::map<int, CString>> columns;
        Stmt c(m_db, "SELECT name, col, ie FROM TxtColumn");
        while (c.Next()) columns[c.Text(0)][c.Int(1)] = c.Text(2);
        // operator[] gives an empty map to a file without column rows, so every text file's column
        // map is set.
        for (auto& [name, f] : m_txtFiles) f.SetColumnMapIE(columns[name]);
    }
    {
        Stmt s(m_db, "SELECT owner_kind, owner, file FROM StreamFile");
        while (s.Next()) {
            // StreamFile rows whose owner no longer exists are ignored.
            if (s.Int(0) == 0) {
                if (CProjectLogfile* log = m_ntLog.GetProjectLogFileByPath(s.Text(1)))
                    log->SetStreamFile(s.Text(2));
            } else if (CProjectTxtFile* txt = GetProjectTxtFileByName(s.Text(1))) {
                txt->SetStreamFile(s.Text(2));
            }
        }
    }
    {
        std::map<CString, std::map<CString, CString>> texts;
        Stmt s(m_db, "SELECT log_key, key, value FROM BinningSetting");
        while (s.Next()) texts[s.Text(0)][s.Text(1)] = s.Text(2);
        // Rows are gathered per log key as key/value texts and parsed as a whole; unlike the other
        // tables, a bad setting fails the entire load.
        for (auto& [logKey, values] : texts) {
            struct_BinningSetting b;
            if (!b.describe.FromTexts(values)) {
                SetError(error, CString::Formatted("合并平均设置已损坏: %s", logKey));
                return false;
            }
            m_binning[logKey] = b;
        }
    }
    {
        // A setting exists only once it has at least one ImportSettingLog row; IE rows of any
        // other id are dropped. The ids become positions: ids 0 and 2 load as indices 0 and 1, and
        // Save writes those indices back as the new ids.
        std::map<int, CImportSetting> settings;
        Stmt logs(m_db, "SELECT setting, path FROM ImportSettingLog ORDER BY setting, seq");
        while (logs.Next()) settings[logs.Int(0)].AddLogFile(logs.Text(1));
        std::map<int, ImpIESettingMap> ies;
        Stmt s(m_db, "SELECT setting, key, name, min, max FROM ImportSettingIE");
        while (s.Next())
            ies[s.Int(0)][s.Text(1)] = struct_ImpIESetting{s.Text(2), s.Double(3), s.Double(4)};
        for (auto& [id, setting] : settings) {
            setting.SetParamSetting(ies[id]);
            m_impSettings.push_back(setting);
        }
    }
    {
        // A KeptSource row is what marks a record as summarised; KeptStream rows for owners
        // without such a row are skipped below.
        Stmt s(m_db, "SELECT owner_kind, owner, size, modified FROM KeptSource");
        while (s.Next()) {
            CKeptRecord& r = m_keptRecords[{s.Int(0), s.Text(1)}];
            r.summarised = true;
            r.sourceSize = s.Int64(2);
            r.sourceModified = s.Int64(3);
        }
        Stmt k(m_db,
               "SELECT owner_kind, owner, name, protocol, type, rows, start_time, end_time, "
               "min_lon, max_lon, min_lat, max_lat, ies FROM KeptStream ORDER BY rowid");
        while (k.Next()) {
            auto it = m_keptRecords.find({k.Int(0), k.Text(1)});
            if (it == m_keptRecords.end()) continue;
            CKeptStreamSummary st;
            st.name = k.Text(2);
            st.protocol = k.Text(3);
            st.type = k.Int(4);
            st.rows = k.Int(5);
            st.start = k.Double(6);
            st.end = k.Double(7);
            st.minLongitude = k.Double(8);
            st.maxLongitude = k.Double(9);
            st.minLatitude = k.Double(10);
            st.maxLatitude = k.Double(11);
            const std::string ies = k.Text(12).GetString();
            // The IE names are split at '\n' and empty pieces are skipped: "a\n\nb" gives a and b,
            // and an empty text gives none.
            for (size_t p = 0; p < ies.size();) {
                size_t q = ies.find('\n', p);
                if (q == std::string::npos) q = ies.size();
                if (q > p) st.ies.emplace_back(ies.substr(p, q - p).c_str());
                p = q + 1;
            }
            it->second.streams.push_back(std::move(st));
        }
    }
    // A project fresh from the database starts unmodified.
    m_bModified = false;
    return true;
}

// The returned pointer points into m_keptRecords and stays valid only until that map changes.
const CKeptRecord* CProject::GetKeptRecord(int kind, const CString& owner) const {
    auto it = m_keptRecords.find({kind, owner});
    return it == m_keptRecords.end() ? nullptr : &it->second;
}

// Order matters: the kept files are written before the write transaction begins, the record tables
// are then rewritten from memory inside it, and garbage is collected only after the commit. Every
// failure after KeepStreams rolls back and calls UndoKeep.
bool CProject::Save(CString* error) {
    if (error) error->Empty();
    if (!m_db) {
        SetError(error, "没有打开的工程");
        return false;
    }
    // KeepStreams removes its own files when it fails, so there is nothing to undo here.
    if (!KeepStreams(error)) return false;
    // BEGIN IMMEDIATE takes the write lock at once instead of at the first write.
    if (!ExecSql(m_db, "BEGIN IMMEDIATE", error)) {
        UndoKeep();
        return false;
    }
    // The kept files the database lists before this save: the only ones a
    // save may delete.
    std::set<CString> recorded;
    {
        Stmt s(m_db, "SELECT file FROM StreamFile");
        while (s.Next()) recorded.insert(s.Text(0));
    }
    bool ok = true;
    // ok && short-circuits, so after the first failure no further statement runs and the first
    // error message is kept.
    for (const char* table : kRecordTables)
        ok = ok && ExecSql(m_db, CString::Formatted("DELETE FROM %s", table), error);

    // A statement that fails to prepare shows up as a failed Exec through m_ok.
    Stmt log(m_db, "INSERT INTO LogFile VALUES(?,?,?)");
    Stmt txt(m_db, "INSERT INTO TxtFile VALUES(?,?)");
    Stmt txtSetting(m_db, "INSERT INTO TxtFileSetting VALUES(?,?,?,?,?)");
    Stmt txtColumn(m_db, "INSERT INTO TxtColumn VALUES(?,?,?)");
    Stmt stream(m_db, "INSERT INTO ProjectStream VALUES(?,?,?,?,?,?)");
    Stmt bin(m_db, "INSERT INTO BinningSetting VALUES(?,?,?)");
    Stmt impLog(m_db, "INSERT INTO ImportSettingLog VALUES(?,?,?)");
    Stmt impIE(m_db, "INSERT INTO ImportSettingIE VALUES(?,?,?,?,?)");
    Stmt kept(m_db, "INSERT INTO StreamFile VALUES(?,?,?)");
    // Captures ok by reference; rows are tagged 0 for log owners and 1 for text owners, which is
    // how LoadRecords sorts them.
    auto saveStreams = [&](int kind, const CString& owner,
                           const std::map<CString, CProjectStream>& streams) {
        for (const auto& [name, st] : streams)
            ok = ok && stream.Bind(1, kind)
                           .Bind(2, owner)
                           .Bind(3, st.GetStreamName())
                           .Bind(4, st.GetStreamType())
                           .Bind(5, st.GetProtocol())
                           .Bind(6, st.GetFilterOperator())
                           .Exec();
    };
    for (const auto& [path, l] : m_ntLog.GetLogFiles()) {
        ok = ok && log.Bind(1, path).Bind(2, l.GetLogFileName()).Bind(3, l.GetFacType()).Exec();
        saveStreams(0, path, l.GetStreams());
        // An empty stream file means nothing is kept for this log, so no StreamFile row is
        // written.
        if (!l.GetStreamFile().IsEmpty())
            ok = ok && kept.Bind(1, 0).Bind(2, path).Bind(3, l.GetStreamFile()).Exec();
    }
    for (const auto& [name, f] : m_txtFiles) {
        ok = ok && txt.Bind(1, name).Bind(2, f.GetTxtPath()).Exec();
        // A settings row is written for every text file, so a reload restores each file's split
        // settings.
        ok = ok && txtSetting.Bind(1, name)
                       .Bind(2, f.GetSeparate())
                       .Bind(3, f.GetDataFormat())
                       .Bind(4, f.GetHeadLineIsIgnore() ? 1 : 0)
                       .Bind(5, f.GetStreamType())
                       .Exec();
        for (const auto& [column, ie] : f.GetColumnMapIE())
            ok = ok && txtColumn.Bind(1, name).Bind(2, column).Bind(3, ie).Exec();
        saveStreams(1, name, f.GetStreams());
        if (!f.GetStreamFile().IsEmpty())
            ok = ok && kept.Bind(1, 1).Bind(2, name).Bind(3, f.GetStreamFile()).Exec();
    }
    for (const auto& [logKey, b] : m_binning)
        for (const auto& [key, value] : b.describe.ToTexts())
            ok = ok && bin.Bind(1, logKey).Bind(2, key).Bind(3, value).Exec();
    // The setting's position in m_impSettings is stored as its id, and seq keeps the order of its
    // log files for the ORDER BY in LoadRecords.
    for (size_t id = 0; id < m_impSettings.size(); ++id) {
        const CImportSetting& s = m_impSettings[id];
        for (size_t seq = 0; seq < s.GetLogFiles().size(); ++seq)
            ok = ok && impLog.Bind(1, static_cast<int>(id))
                           .Bind(2, static_cast<int>(seq))
                           .Bind(3, s.GetLogFiles()[seq])
                           .Exec();
        for (const auto& [key, ie] : s.GetParamSetting())
            ok = ok && impIE.Bind(1, static_cast<int>(id))
                           .Bind(2, key)
                           .Bind(3, ie.strName)
                           .Bind(4, ie.dMin)
                           .Bind(5, ie.dMax)
                           .Exec();
    }
    Stmt source(m_db, "INSERT INTO KeptSource VALUES(?,?,?,?)");
    Stmt summary(m_db, "INSERT INTO KeptStream VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // Only summarised records whose owner is still in the project are written; records of removed
    // owners stay in memory but leave the database.
    for (const auto& [key, r] : m_keptRecords) {
        // Kind 0 is looked up among logs by path; any other kind among text files by name.
        const bool owned = key.kind == 0 ? m_ntLog.GetLogFiles().count(key.owner) > 0
                                         : m_txtFiles.count(key.owner) > 0;
        if (!owned || !r.summarised) continue;
        ok = ok && source.Bind(1, key.kind)
                       .Bind(2, key.owner)
                       .Bind(3, r.sourceSize)
                       .Bind(4, r.sourceModified)
                       .Exec();
        for (const CKeptStreamSummary& st : r.streams) {
            std::string ies;
            // The names are joined with '\n' and no trailing newline, so {"a","b"} becomes "a\nb",
            // which LoadRecords splits back.
            for (const CString& ie : st.ies) ies += std::string(ies.empty() ? "" : "\n") + ie.GetString();
            ok = ok && summary.Bind(1, key.kind)
                           .Bind(2, key.owner)
                           .Bind(3, st.name)
                           .Bind(4, st.protocol)
                           .Bind(5, st.type)
                           .Bind(6, st.rows)
                           .Bind(7, st.start)
                           .Bind(8, st.end)
                           .Bind(9, st.minLongitude)
                           .Bind(10, st.maxLongitude)
                           .Bind(11, st.minLatitude)
                           .Bind(12, st.maxLatitude)
                           .Bind(13, CString(ies.c_str()))
                           .Exec();
        }
    }
    // Files dropped by this save go once nobody reads them; files it kept
    // are the project's now.
    ok = ok && MarkDroppedStreamFiles(recorded);
    // The KeptGarbage rows KeepStreams inserted were committed before BEGIN, so they survive the
    // rollback and are cleared by a later CollectGarbage.
    if (!ok) {
        // A message set by an earlier step is kept; otherwise sqlite3_errmsg supplies the last
        // SQLite error.
        if (error && error->IsEmpty())
            *error = CString::Formatted("保存工程失败: %s", sqlite3_errmsg(m_db));
        ExecSql(m_db, "ROLLBACK", nullptr);
        UndoKeep();
        return false;
    }
    // A failed COMMIT still leaves the transaction to roll back and the new files to undo.
    if (!ExecSql(m_db, "COMMIT", error)) {
        ExecSql(m_db, "ROLLBACK", nullptr);
        UndoKeep();
        return false;
    }
    // After the commit, the undo log is no longer needed, and the dropped files are now listed in
    // KeptGarbage.
    m_keptThisSave.clear();
    m_droppedStreamFiles.clear();
    // May do nothing while other readers hold the project; the KeptGarbage rows then wait for a
    // later writer.
    CollectGarbage();
    m_newLogs.clear();
    m_newTxtFiles.clear();
    m_bModified = false;
    return true;
}

namespace {

// The title of the kept file: the part in front of "_" that every stream name
// of the log shares (the reload puts it back in front of each name). The log's
// file title when it fits; otherwise the longest shared start up to a "_".
CString KeptTitle(ILogfile& log, const CString& source) {
    // Example: for source ".../drive1.log" with the title "drive1" and streams "drive1_LTE" and
    // "drive1_GSM", every name starts with "drive1_", so the title is returned.
    auto& streams = log.GetStreams();
    const CString title = platform::PathTitle(source);
    bool fits = !title.IsEmpty();
    for (const auto& [name, s] : streams)
        fits = fits && name.GetLength() >= title.GetLength() + 1 &&
               name.Left(title.GetLength() + 1) == title + "_";
    // A log without streams gets the file title, even if that title is empty.
    if (fits || streams.empty()) return title;
    // Otherwise the longest start shared by all names is found: "a_b_x" and "a_b_y" share "a_b_".
    std::string common = streams.begin()->first.GetString();
    for (const auto& [name, s] : streams) {
        const std::string n = name.GetString();
        size_t i = 0;
        while (i < common.size() && i < n.size() && common[i] == n[i]) ++i;
        common.resize(i);
    }
    // The last "_" with something after it in every name.
    for (size_t cut = common.rfind('_'); cut != std::string::npos && cut > 0;
         cut = common.rfind('_', cut - 1)) {
        // Example: names "a_b_" and "a_b_x" share "a_b_"; the cut at 3 fails because "a_b_" has
        // nothing after it, and the cut at 1 gives "a".
        bool rest = true;
        for (const auto& [name, s] : streams)
            rest = rest && static_cast<size_t>(name.GetLength()) > cut + 1;
        if (rest) return CString(common.substr(0, cut).c_str());
        if (cut == 0) break;
    }
    // With no usable "_" the title is empty, and KeepStreams then refuses to name the kept file.
    return CString();
}

}  // namespace

namespace {

// What a listing shows of the streams of a loaded log.
std::vector<CKeptStreamSummary> Summarise(ILogfile& log) {
    // One summary per stream, in the map's name order.
    std::vector<CKeptStreamSummary> out;
    for (const auto& [name, s] : log.GetStreams()) out.push_back(SummariseStream(name, *s));
    return out;
}

// The source's size and modification time into record (-1 when it cannot be read).
void Stamp(const CString& source, CKeptRecord& record) {
    // If stat fails, size and time are both -1.
    struct stat st {};
    if (::stat(source, &st) != 0) {
        record.sourceSize = record.sourceModified = -1;
        return;
    }
    // The time is in nanoseconds: 2 seconds and 5 nanoseconds give 2000000005.
    record.sourceSize = static_cast<long long>(st.st_size);
    record.sourceModified =
        static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

}  // namespace

// rows counts the stream's rows, and the IE names keep the stream's order.
CKeptStreamSummary SummariseStream(const CString& name, IDataStream& s) {
    CKeptStreamSummary st;
    st.name = name;
    st.protocol = s.GetProtocol();
    st.type = s.GetType();
    st.rows = static_cast<int>(s.GetRows().size());
    st.start = s.GetStartTime();
    st.end = s.GetEndTime();
    st.minLongitude = s.GetMinLongitude();
    st.maxLongitude = s.GetMaxLongitude();
    st.minLatitude = s.GetMinLatitude();
    st.maxLatitude = s.GetMaxLatitude();
    for (const CString& ie : s.GetIENames()) st.ies.push_back(ie);
    return st;
}

// Example: title "drive1" tries <folder>/drive1<ext>, then <folder>/2/drive1<ext>,
// <folder>/3/drive1<ext> and so on, until a name is neither used by any record nor present on
// disk.
CString CProject::FreshKeptName(const CString& folder, const CString& title) const {
    std::set<CString> named;
    for (const auto& [path, log] : m_ntLog.GetLogFiles()) named.insert(log.GetStreamFile());
    for (const auto& [name, file] : m_txtFiles) named.insert(file.GetStreamFile());
    const CString file = title + streamfile::kExtension;
    for (int n = 1;; ++n) {
        const CString relative = n == 1 ? platform::PathJoin(folder, file)
                                        : platform::PathJoin(platform::PathJoin(
                                              folder, CString::Formatted("%d", n)), file);
        std::error_code ec;
        const auto full = std::filesystem::path(m_path.GetString()) / relative.GetString();
        // symlink_status does not follow links, so a dangling link also makes a name taken; a path
        // that does not exist gives a status for which exists() is false.
        if (!named.count(relative) && !std::filesystem::exists(std::filesystem::symlink_status(full, ec)))
            return relative;
    }
}

// For each new log and text file the stream manager has loaded, writes a fresh kept file. The
// records are changed only after every file is written, and m_keptThisSave notes what they held
// before, for UndoKeep.
bool CProject::KeepStreams(CString* error) {
    IStreamManager* manager = CStreamManagerCreator::CreateStreamManager();
    // What this save wrote, taken back when a later file fails.
    std::vector<CString> written;
    // Removes every file this call wrote and returns false, so return undo() both cleans up and
    // reports the failure.
    auto undo = [&] {
        for (const CString& relative : written) {
            std::error_code ec;
            std::filesystem::remove(std::filesystem::path(m_path.GetString()) / relative.GetString(), ec);
        }
        return false;
    };
    // folder: kStreamFolder for logs, kStreamFolder/text for text files.
    // A kept file is never written over: a reader of the last save, or a
    // crash before this save commits, still finds the file that save named.
    CKeptRecord pending;
    // With no loaded log, kept stays empty, so note records nothing and the owner keeps its
    // previous kept file.
    auto keep = [&](const CString& source, const CString& folder, CString& kept) {
        ILogfile* log = manager->FindLogfile(source);
        if (!log) return true;  // nothing loaded to keep
        const CString title = KeptTitle(*log, source);
        // A title containing '/' is refused because it would put the file in another folder.
        if (title.IsEmpty() || title.Find('/') >= 0) {
            SetError(error, CString::Formatted("无法为 %s 的数据流命名中间文件", source));
            return false;
        }
        const CString relative = FreshKeptName(folder, title);
        const CString dir = platform::PathDirectory(platform::PathJoin(m_path, relative));
        if (!platform::MakeDirectories(dir)) {
            SetError(error, CString::Formatted("无法创建目录: %s", dir));
            return false;
        }
        // Named first as garbage: a crash before the save commits leaves it
        // for the next writer to remove.
        Stmt mark(m_db, "INSERT OR IGNORE INTO KeptGarbage VALUES(?)");
        if (!mark.Bind(1, relative).Exec()) {
            SetError(error, CString::Formatted("保存工程失败: %s", sqlite3_errmsg(m_db)));
            return false;
        }
        // On failure the file is not added to written.
        if (!streamfile::WriteStreamFile(platform::PathJoin(m_path, relative), *log, error))
            return false;
        written.push_back(relative);
        kept = relative;
        // pending is rebuilt for each file and copied by note straight after, so each keep must be
        // followed by the note for the same owner.
        pending = CKeptRecord();
        pending.streams = Summarise(*log);
        pending.summarised = true;
        // The source is stamped after its kept file is written.
        Stamp(source, pending);
        return true;
    };
    // Records change only once every file is written.
    struct Kept {
        CKeptOwner key;
        CKeptRecord record;
        CString relative;
    };
    std::vector<Kept> done;
    auto note = [&](int kind, const CString& owner, const CString& kept) {
        if (!kept.IsEmpty()) done.push_back({{kind, owner}, pending, kept});
    };
    // Entries whose record has gone are skipped.
    for (const CString& path : m_newLogs) {
        CProjectLogfile* record = m_ntLog.GetProjectLogFileByPath(path);
        CString kept;
        if (!record) continue;
        if (!keep(path, kStreamFolder, kept)) return undo();
        note(0, path, kept);
    }
    for (const CString& name : m_newTxtFiles) {
        CProjectTxtFile* record = GetProjectTxtFileByName(name);
        CString kept;
        if (!record) continue;
        if (!keep(record->GetTxtPath(), platform::PathJoin(kStreamFolder, "text"), kept))
            return undo();
        note(1, name, kept);
    }
    // One entry per kept file: the owner, its previous stream file, the new file and its previous
    // record (nullopt when it had none).
    m_keptThisSave.clear();
    for (Kept& k : done) {
        CProjectLogfile* log = k.key.kind == 0 ? m_ntLog.GetProjectLogFileByPath(k.key.owner) : nullptr;
        CProjectTxtFile* txt = k.key.kind == 1 ? GetProjectTxtFileByName(k.key.owner) : nullptr;
        // Kinds here come from note calls with 0 or 1, and the owner was found when its file was
        // kept, so one of log and txt is set.
        const CString before = log ? log->GetStreamFile() : txt->GetStreamFile();
        m_keptThisSave.push_back({k.key, before, k.relative, GetKeptRecord(k.key.kind, k.key.owner)
                                                               ? std::optional<CKeptRecord>(m_keptRecords[k.key])
                                                               : std::nullopt});
        // A replaced earlier file is dropped; MarkDroppedStreamFiles marks it as garbage only if
        // the previous save had recorded it.
        if (!before.IsEmpty() && before != k.relative) m_droppedStreamFiles.insert(before);
        if (log) log->SetStreamFile(k.relative);
        else txt->SetStreamFile(k.relative);
        // The new summary replaces any earlier one for this owner.
        m_keptRecords[k.key] = std::move(k.record);
    }
    return true;
}

namespace {

// Whether relative names a file a save writes: a .ims file below the
// project's streams folder, without "." or ".." on the way, a regular file
// (not a link) whose folder really lies inside that streams folder.
bool IsKeptFile(const CString& project, const CString& relative) {
    namespace fs = std::filesystem;
    // Example: "<streams>/a<ext>" passes if it is a regular file, "<streams>/../a<ext>" fails on
    // "..", and a path in any other top folder fails on its first part.
    const fs::path rel(relative.GetString());
    if (rel.empty() || rel.is_absolute() || rel.extension() != streamfile::kExtension ||
        *rel.begin() != CProject::kStreamFolder)
        return false;
    for (const fs::path& part : rel)
        if (part == "." || part == "..") return false;
    const fs::path folder(project.GetString());
    std::error_code ec;
    const fs::path full = folder / rel;
    // symlink_status makes a link fail here even when it points at a regular file.
    if (!fs::is_regular_file(fs::symlink_status(full, ec))) return false;
    // canonical resolves links in the folders, so a numbered folder that is really a link to
    // somewhere else fails the prefix test below.
    const fs::path streams = fs::canonical(folder / CProject::kStreamFolder, ec);
    if (ec) return false;
    const fs::path parent = fs::canonical(full.parent_path(), ec);
    if (ec) return false;
    // The result is true only when every part of the streams path matches the start of the
    // parent's path, so the parent is the streams folder itself or lies below it.
    return std::mismatch(streams.begin(), streams.end(), parent.begin(), parent.end()).first ==
           streams.end();
}

}  // namespace

// Removes each file written by the failed save and restores each owner's previous stream file and
// kept record.
void CProject::UndoKeep() {
    // Newest first, so that a record kept twice gets its first file back.
    for (auto it = m_keptThisSave.rbegin(); it != m_keptThisSave.rend(); ++it) {
        std::error_code ec;
        std::filesystem::remove(std::filesystem::path(m_path.GetString()) / it->written.GetString(), ec);
        CProjectLogfile* log =
            it->key.kind == 0 ? m_ntLog.GetProjectLogFileByPath(it->key.owner) : nullptr;
        CProjectTxtFile* txt = it->key.kind == 1 ? GetProjectTxtFileByName(it->key.owner) : nullptr;
        if (log) log->SetStreamFile(it->before);
        if (txt) txt->SetStreamFile(it->before);
        // An owner that had no record before gets its record erased, as it was.
        if (it->record) m_keptRecords[it->key] = *it->record;
        else m_keptRecords.erase(it->key);
    }
    m_keptThisSave.clear();
}

// Owners without a kept file add an empty entry.
std::set<CString> CProject::NamedStreamFiles() const {
    std::set<CString> named;
    for (const auto& [path, log] : m_ntLog.GetLogFiles()) named.insert(log.GetStreamFile());
    for (const auto& [name, file] : m_txtFiles) named.insert(file.GetStreamFile());
    return named;
}

// Runs inside Save's transaction, after the new StreamFile rows are inserted.
bool CProject::MarkDroppedStreamFiles(const std::set<CString>& recorded) {
    const std::set<CString> named = NamedStreamFiles();
    // Removes the marks on every file the new rows name: the marks KeepStreams put on the files it
    // just kept, and any older mark on a file named again.
    bool ok = ExecSql(m_db, "DELETE FROM KeptGarbage WHERE file IN (SELECT file FROM StreamFile)",
                      nullptr);
    Stmt mark(m_db, "INSERT OR IGNORE INTO KeptGarbage VALUES(?)");
    for (const CString& file : m_droppedStreamFiles)
        if (recorded.count(file) && !named.count(file) && IsKeptFile(m_path, file))
            ok = ok && mark.Bind(1, file).Exec();
    return ok;
}

void CProject::CollectGarbage() {
    // Someone who read an earlier save may still open its files: then they
    // stay for a later writer.
    if (!m_db || !m_lock || !m_lock->TryExcludeReaders()) return;
    const std::set<CString> named = NamedStreamFiles();
    std::vector<CString> garbage;
    {
        Stmt s(m_db, "SELECT file FROM KeptGarbage");
        while (s.Next()) garbage.push_back(s.Text(0));
    }
    namespace fs = std::filesystem;
    for (const CString& file : garbage) {
        // A file that cannot be deleted stays behind; the project no longer names it.
        std::error_code ec;
        // A listed file that is still named, or that fails IsKeptFile, is not deleted, though its
        // row is cleared below.
        if (!named.count(file) && IsKeptFile(m_path, file))
            fs::remove(fs::path(m_path.GetString()) / file.GetString(), ec);
        // Folders a kept file was put in to keep its name free, once empty.
        const fs::path folder = (fs::path(m_path.GetString()) / file.GetString()).parent_path();
        // Only folders named entirely by digits, such as the "2" that FreshKeptName creates, are
        // removed, and only when they are empty.
        if (folder.filename().string().find_first_not_of("0123456789") == std::string::npos &&
            fs::is_empty(folder, ec) && !ec)
            fs::remove(folder, ec);
    }
    // Every row is cleared once the list has been walked, including files that could not be
    // removed.
    if (!garbage.empty()) ExecSql(m_db, "DELETE FROM KeptGarbage", nullptr);
    // Exclusive access is handed back, returning to a shared hold.
    m_lock->ShareReaders();
}

// Called by OpenWriter while it holds the writer lock, after the records are loaded.
void CProject::RemoveLeftovers() {
    namespace fs = std::filesystem;
    // Kept files half written: only the writer's lock holder writes them.
    const fs::path streams = fs::path(m_path.GetString()) / kStreamFolder;
    std::error_code ec;
    std::vector<fs::path> parts;
    // Paths are gathered first and removed afterwards, so deleting does not disturb the walk; any
    // error from the iterator ends the walk.
    if (fs::is_directory(fs::symlink_status(streams, ec)))
        for (fs::recursive_directory_iterator it(streams, ec), end; !ec && it != end;
             it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (fs::is_regular_file(it->symlink_status(ec)) &&
                name.ends_with(std::string(streamfile::kExtension) + ".part"))
                parts.push_back(it->path());
        }
    for (const fs::path& p : parts) fs::remove(p, ec);
    // Kept files written by a save that did not commit, or dropped by one
    // that could not delete them then.
    CollectGarbage();
}

// operator[] creates an empty slot for a new path. The new log replaces the old one but keeps the
// old stream file when it has none of its own, and the path is marked new so the next Save keeps
// its streams.
void CProject::AddProjectLogFile(const CProjectLogfile& log) {
    CProjectLogfile& slot = m_ntLog.GetLogFiles()[log.GetLogFilePath()];
    const CString kept = slot.GetStreamFile();
    slot = log;
    // A file kept earlier stays until the save keeps a new one.
    if (slot.GetStreamFile().IsEmpty()) slot.SetStreamFile(kept);
    m_newLogs.insert(log.GetLogFilePath());
}

// Its binning setting goes under both keys GetBinningSetting tries: the log's file name and its
// path.
bool CProject::RemoveLogFile(const CString& path) {
    auto& logs = m_ntLog.GetLogFiles();
    auto it = logs.find(path);
    if (it == logs.end()) return false;
    // Its kept file goes at the next save.
    if (!it->second.GetStreamFile().IsEmpty())
        m_droppedStreamFiles.insert(it->second.GetStreamFile());
    m_binning.erase(it->second.GetLogFileName());
    m_binning.erase(path);
    logs.erase(it);
    m_newLogs.erase(path);
    return true;
}

CProjectLogfile* CNTLog::GetProjectLogFileByPath(const CString& path) {
    auto it = m_logs.find(path);
    return it == m_logs.end() ? nullptr : &it->second;
}

void CProject::AddBinningSetting(const CString& logKey, const struct_BinningSetting& setting) {
    m_binning[logKey] = setting;
}

// Tries the key exactly, then the file-name part of it, so a setting stored by file name is found
// from a full path.
bool CProject::GetBinningSetting(const CString& logKeyOrPath,
                                 struct_BinningSetting& setting) const {
    auto it = m_binning.find(logKeyOrPath);
    if (it == m_binning.end()) it = m_binning.find(platform::PathFileName(logKeyOrPath));
    if (it == m_binning.end()) return false;
    setting = it->second;
    return true;
}

void CProject::AddImpSetting(const CImportSetting& setting) { m_impSettings.push_back(setting); }

// Searches the newest settings first, so a later AddImpSetting overrides an earlier one for the
// same path; returns an empty map when none lists it.
ImpIESettingMap CProject::GetImpSettingByLogFile(const CString& path) const {
    for (auto it = m_impSettings.rbegin(); it != m_impSettings.rend(); ++it)
        for (const CString& p : it->GetLogFiles())
            if (p == path) return it->GetParamSetting();
    return {};
}

// Like AddProjectLogFile, keyed by the text file's name: an earlier kept file stays until a save
// keeps a new one.
void CProject::AddTxtFile(const CProjectTxtFile& file) {
    CProjectTxtFile& slot = m_txtFiles[file.GetTxtName()];
    const CString kept = slot.GetStreamFile();
    slot = file;
    if (slot.GetStreamFile().IsEmpty()) slot.SetStreamFile(kept);
    m_newTxtFiles.insert(file.GetTxtName());
}

bool CProject::RemoveTxtFile(const CString& name) {
    // The name is dropped from the new set even when no such text file exists.
    m_newTxtFiles.erase(name);
    const auto it = m_txtFiles.find(name);
    if (it == m_txtFiles.end()) return false;
    if (!it->second.GetStreamFile().IsEmpty())
        m_droppedStreamFiles.insert(it->second.GetStreamFile());
    m_txtFiles.erase(it);
    return true;
}

CProjectTxtFile* CProject::GetProjectTxtFileByName(const CString& name) {
    auto it = m_txtFiles.find(name);
    return it == m_txtFiles.end() ? nullptr : &it->second;
}
