#include "logio/host/Project.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include "host/streamfile/StreamFileWriter.h"
#include "logio/host/StreamManager.h"
#include "platform/Path.h"

CProject g_project;
CProject g_sysProject;

namespace {

constexpr const char* kDatabaseName = "project.db";
constexpr const char* kFormatVersion = "1";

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
)sql";

// Record tables a save rewrites; network-element tables are not among them.
constexpr const char* kRecordTables[] = {"LogFile",        "TxtFile",          "ProjectStream",
                                         "BinningSetting", "ImportSettingLog", "ImportSettingIE",
                                         "TxtFileSetting", "TxtColumn",      "StreamFile"};

void SetError(CString* error, const CString& text) {
    if (error) *error = text;
}

// A prepared statement that finalises itself.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) {
        m_ok = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) == SQLITE_OK;
    }
    ~Stmt() { sqlite3_finalize(m_stmt); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    bool ok() const { return m_ok; }
    Stmt& Bind(int i, const CString& s) {
        sqlite3_bind_text(m_stmt, i, s.GetString(), s.GetLength(), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& Bind(int i, int v) {
        sqlite3_bind_int(m_stmt, i, v);
        return *this;
    }
    Stmt& Bind(int i, double v) {
        sqlite3_bind_double(m_stmt, i, v);
        return *this;
    }
    // Runs an insert or update; resets for the next bindings.
    bool Exec() {
        const int rc = sqlite3_step(m_stmt);
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        return m_ok && rc == SQLITE_DONE;
    }
    bool Next() { return m_ok && sqlite3_step(m_stmt) == SQLITE_ROW; }
    CString Text(int col) const {
        const unsigned char* t = sqlite3_column_text(m_stmt, col);
        return t ? CString(reinterpret_cast<const char*>(t)) : CString();
    }
    int Int(int col) const { return sqlite3_column_int(m_stmt, col); }
    double Double(int col) const { return sqlite3_column_double(m_stmt, col); }

private:
    sqlite3_stmt* m_stmt = nullptr;
    bool m_ok = false;
};

bool ExecSql(sqlite3* db, const char* sql, CString* error) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    SetError(error, CString::Formatted("数据库错误: %s", msg ? msg : "?"));
    sqlite3_free(msg);
    return false;
}

}  // namespace

CProject::CProject() = default;

CProject::~CProject() { Close(); }

void CProject::ClearRecords() {
    m_ntLog.GetLogFiles().clear();
    m_binning.clear();
    m_impSettings.clear();
    m_txtFiles.clear();
    m_newLogs.clear();
    m_newTxtFiles.clear();
    m_droppedStreamFiles.clear();
    m_bModified = false;
}

void CProject::Close() {
    if (m_db) sqlite3_close(m_db);
    m_db = nullptr;
    m_path.Empty();
    ClearRecords();
}

bool CProject::Create(const CString& dir, CString* error) {
    Close();
    const CString folder = platform::PathWithoutTrailingSeparator(dir);
    if (folder.IsEmpty() || !platform::MakeDirectories(folder)) {
        SetError(error, CString::Formatted("无法创建工程目录: %s", folder));
        return false;
    }
    const CString dbPath = platform::PathJoin(folder, kDatabaseName);
    if (platform::PathExists(dbPath)) {
        SetError(error, CString::Formatted("工程已存在: %s", folder));
        return false;
    }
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
        Close();
        return false;
    }
    m_path = folder;
    return true;
}

bool CProject::Open(const CString& dir, CString* error) {
    Close();
    const CString folder = platform::PathWithoutTrailingSeparator(dir);
    const CString dbPath = platform::PathJoin(folder, kDatabaseName);
    if (!platform::PathExists(dbPath)) {
        SetError(error, CString::Formatted("不是工程目录: %s", folder));
        return false;
    }
    if (sqlite3_open_v2(dbPath, &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        SetError(error, CString::Formatted("无法打开工程数据库: %s", dbPath));
        Close();
        return false;
    }
    sqlite3_busy_timeout(m_db, 2000);
    {
        Stmt s(m_db, "SELECT value FROM ProjectInfo WHERE key='format'");
        if (!s.ok() || !s.Next() || s.Text(0) != kFormatVersion) {
            SetError(error, CString::Formatted("工程数据库格式不对: %s", dbPath));
            Close();
            return false;
        }
    }
    // Older databases get tables added since they were made.
    if (!ExecSql(m_db, kSchema, error)) {
        Close();
        return false;
    }
    m_path = folder;
    if (!Load(error)) {
        Close();
        return false;
    }
    return true;
}

bool CProject::Load(CString* error) {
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
            if (it == m_txtFiles.end()) continue;
            it->second.SetSeparate(s.Text(1));
            it->second.SetDataFormat(s.Text(2));
            it->second.SetHeadLineIsIgnore(s.Int(3) != 0);
            it->second.SetStreamType(s.Int(4));
        }
        std::map<CString, std::map<int, CString>> columns;
        Stmt c(m_db, "SELECT name, col, ie FROM TxtColumn");
        while (c.Next()) columns[c.Text(0)][c.Int(1)] = c.Text(2);
        for (auto& [name, f] : m_txtFiles) f.SetColumnMapIE(columns[name]);
    }
    {
        Stmt s(m_db, "SELECT owner_kind, owner, file FROM StreamFile");
        while (s.Next()) {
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
    m_bModified = false;
    return true;
}

bool CProject::Save(CString* error) {
    if (!m_db) {
        SetError(error, "没有打开的工程");
        return false;
    }
    if (!KeepStreams(error)) return false;
    if (!ExecSql(m_db, "BEGIN IMMEDIATE", error)) return false;
    // The kept files the database lists before this save: the only ones a
    // save may delete.
    std::set<CString> recorded;
    {
        Stmt s(m_db, "SELECT file FROM StreamFile");
        while (s.Next()) recorded.insert(s.Text(0));
    }
    bool ok = true;
    for (const char* table : kRecordTables)
        ok = ok && ExecSql(m_db, CString::Formatted("DELETE FROM %s", table), error);

    Stmt log(m_db, "INSERT INTO LogFile VALUES(?,?,?)");
    Stmt txt(m_db, "INSERT INTO TxtFile VALUES(?,?)");
    Stmt txtSetting(m_db, "INSERT INTO TxtFileSetting VALUES(?,?,?,?,?)");
    Stmt txtColumn(m_db, "INSERT INTO TxtColumn VALUES(?,?,?)");
    Stmt stream(m_db, "INSERT INTO ProjectStream VALUES(?,?,?,?,?,?)");
    Stmt bin(m_db, "INSERT INTO BinningSetting VALUES(?,?,?)");
    Stmt impLog(m_db, "INSERT INTO ImportSettingLog VALUES(?,?,?)");
    Stmt impIE(m_db, "INSERT INTO ImportSettingIE VALUES(?,?,?,?,?)");
    Stmt kept(m_db, "INSERT INTO StreamFile VALUES(?,?,?)");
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
        if (!l.GetStreamFile().IsEmpty())
            ok = ok && kept.Bind(1, 0).Bind(2, path).Bind(3, l.GetStreamFile()).Exec();
    }
    for (const auto& [name, f] : m_txtFiles) {
        ok = ok && txt.Bind(1, name).Bind(2, f.GetTxtPath()).Exec();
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
    if (!ok) {
        if (error && error->IsEmpty())
            *error = CString::Formatted("保存工程失败: %s", sqlite3_errmsg(m_db));
        ExecSql(m_db, "ROLLBACK", nullptr);
        return false;
    }
    if (!ExecSql(m_db, "COMMIT", error)) {
        ExecSql(m_db, "ROLLBACK", nullptr);
        return false;
    }
    DropStreamFiles(recorded);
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
    auto& streams = log.GetStreams();
    const CString title = platform::PathTitle(source);
    bool fits = !title.IsEmpty();
    for (const auto& [name, s] : streams)
        fits = fits && name.GetLength() >= title.GetLength() + 1 &&
               name.Left(title.GetLength() + 1) == title + "_";
    if (fits || streams.empty()) return title;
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
        bool rest = true;
        for (const auto& [name, s] : streams)
            rest = rest && static_cast<size_t>(name.GetLength()) > cut + 1;
        if (rest) return CString(common.substr(0, cut).c_str());
        if (cut == 0) break;
    }
    return CString();
}

}  // namespace

bool CProject::KeepStreams(CString* error) {
    IStreamManager* manager = CStreamManagerCreator::CreateStreamManager();
    // folder: kStreamFolder for logs, kStreamFolder/text for text files.
    auto keep = [&](const CString& source, const CString& folder, CString& kept) {
        ILogfile* log = manager->FindLogfile(source);
        if (!log) return true;  // nothing loaded to keep
        const CString title = KeptTitle(*log, source);
        if (title.IsEmpty() || title.Find('/') >= 0) {
            SetError(error, CString::Formatted("无法为 %s 的数据流命名中间文件", source));
            return false;
        }
        const CString relative = platform::PathJoin(folder, title + streamfile::kExtension);
        if (!platform::MakeDirectories(platform::PathJoin(m_path, folder))) {
            SetError(error, CString::Formatted("无法创建目录: %s", platform::PathJoin(m_path, folder)));
            return false;
        }
        if (!streamfile::WriteStreamFile(platform::PathJoin(m_path, relative), *log, error))
            return false;
        kept = relative;
        return true;
    };
    for (const CString& path : m_newLogs) {
        CProjectLogfile* record = m_ntLog.GetProjectLogFileByPath(path);
        CString kept;
        if (!record) continue;
        if (!keep(path, kStreamFolder, kept)) return false;
        if (kept.IsEmpty()) continue;
        if (!record->GetStreamFile().IsEmpty() && record->GetStreamFile() != kept)
            m_droppedStreamFiles.insert(record->GetStreamFile());
        record->SetStreamFile(kept);
    }
    for (const CString& name : m_newTxtFiles) {
        CProjectTxtFile* record = GetProjectTxtFileByName(name);
        CString kept;
        if (!record) continue;
        if (!keep(record->GetTxtPath(), platform::PathJoin(kStreamFolder, "text"), kept))
            return false;
        if (kept.IsEmpty()) continue;
        if (!record->GetStreamFile().IsEmpty() && record->GetStreamFile() != kept)
            m_droppedStreamFiles.insert(record->GetStreamFile());
        record->SetStreamFile(kept);
    }
    return true;
}

namespace {

// Whether relative names a file a save writes: a .ims file below the
// project's streams folder, without "." or ".." on the way, a regular file
// (not a link) whose folder really lies inside that streams folder.
bool IsKeptFile(const CString& project, const CString& relative) {
    namespace fs = std::filesystem;
    const fs::path rel(relative.GetString());
    if (rel.empty() || rel.is_absolute() || rel.extension() != streamfile::kExtension ||
        *rel.begin() != CProject::kStreamFolder)
        return false;
    for (const fs::path& part : rel)
        if (part == "." || part == "..") return false;
    const fs::path folder(project.GetString());
    std::error_code ec;
    const fs::path full = folder / rel;
    if (!fs::is_regular_file(fs::symlink_status(full, ec))) return false;
    const fs::path streams = fs::canonical(folder / CProject::kStreamFolder, ec);
    if (ec) return false;
    const fs::path parent = fs::canonical(full.parent_path(), ec);
    if (ec) return false;
    return std::mismatch(streams.begin(), streams.end(), parent.begin(), parent.end()).first ==
           streams.end();
}

}  // namespace

void CProject::DropStreamFiles(const std::set<CString>& recorded) {
    std::set<CString> named;
    for (const auto& [path, log] : m_ntLog.GetLogFiles()) named.insert(log.GetStreamFile());
    for (const auto& [name, file] : m_txtFiles) named.insert(file.GetStreamFile());
    for (const CString& file : m_droppedStreamFiles) {
        if (!recorded.count(file) || named.count(file) || !IsKeptFile(m_path, file)) continue;
        // A file that cannot be deleted stays behind; the project no longer names it.
        std::error_code ec;
        std::filesystem::remove(std::filesystem::path(m_path.GetString()) / file.GetString(), ec);
    }
    m_droppedStreamFiles.clear();
}

void CProject::AddProjectLogFile(const CProjectLogfile& log) {
    CProjectLogfile& slot = m_ntLog.GetLogFiles()[log.GetLogFilePath()];
    const CString kept = slot.GetStreamFile();
    slot = log;
    // A file kept earlier stays until the save keeps a new one.
    if (slot.GetStreamFile().IsEmpty()) slot.SetStreamFile(kept);
    m_newLogs.insert(log.GetLogFilePath());
}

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

bool CProject::GetBinningSetting(const CString& logKeyOrPath,
                                 struct_BinningSetting& setting) const {
    auto it = m_binning.find(logKeyOrPath);
    if (it == m_binning.end()) it = m_binning.find(platform::PathFileName(logKeyOrPath));
    if (it == m_binning.end()) return false;
    setting = it->second;
    return true;
}

void CProject::AddImpSetting(const CImportSetting& setting) { m_impSettings.push_back(setting); }

ImpIESettingMap CProject::GetImpSettingByLogFile(const CString& path) const {
    for (auto it = m_impSettings.rbegin(); it != m_impSettings.rend(); ++it)
        for (const CString& p : it->GetLogFiles())
            if (p == path) return it->GetParamSetting();
    return {};
}

void CProject::AddTxtFile(const CProjectTxtFile& file) {
    CProjectTxtFile& slot = m_txtFiles[file.GetTxtName()];
    const CString kept = slot.GetStreamFile();
    slot = file;
    if (slot.GetStreamFile().IsEmpty()) slot.SetStreamFile(kept);
    m_newTxtFiles.insert(file.GetTxtName());
}

bool CProject::RemoveTxtFile(const CString& name) {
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
