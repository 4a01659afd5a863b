// The project model: the open project (g_project), the system tables
// (g_sysProject) and the system configuration (g_systemConfig).
//
// A project is a folder holding an SQLite database, "project.db". Opening
// loads every record; Save writes them all in one transaction, so a crash
// never leaves half a project.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "logio/host/ProjectRecords.h"
#include "platform/CString.h"

class CIETable;
class CEventTable;
class CProjectLock;
struct IEInfo;
struct sqlite3;

// What a save records of a kept stream, so that the streams of a project can
// be listed without reloading their rows.
struct CKeptStreamSummary {
    CString name, protocol;
    int type = 0;
    int rows = 0;
    double start = -255, end = -255;
    double minLongitude = -255, maxLongitude = -255, minLatitude = -255, maxLatitude = -255;
    std::vector<CString> ies;  // ascending, as the stream lists them
    friend bool operator==(const CKeptStreamSummary&, const CKeptStreamSummary&) = default;
};

class IDataStream;
// The summary of one loaded stream, as a save records it.
CKeptStreamSummary SummariseStream(const CString& name, IDataStream& stream);

// What a save records of a log or text file beside its kept file: its
// streams, and the size and modification time the source had when kept
// (-1 when unknown: projects made before these were recorded).
struct CKeptRecord {
    std::vector<CKeptStreamSummary> streams;
    bool summarised = false;  // false: nothing recorded, the kept file must be read
    long long sourceSize = -1;
    long long sourceModified = -1;  // nanoseconds since 1970
};

// Whom a kept file belongs to: kind 0 a log (by path), 1 a text file (by name).
struct CKeptOwner {
    int kind = 0;
    CString owner;
    friend bool operator<(const CKeptOwner& a, const CKeptOwner& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.owner < b.owner;
    }
};

// The IE and event tables a project answers its table queries from.
struct CSystemTables {
    std::shared_ptr<const CIETable> ies;
    std::shared_ptr<const CEventTable> events;
};

class CProject {
public:
    CProject();
    ~CProject();
    CProject(const CProject&) = delete;
    CProject& operator=(const CProject&) = delete;

    // --- project folder and database
    // Makes folder dir (when missing) a new, empty project and opens it.
    bool Create(const CString& dir, CString* error = nullptr);
    // Opens the project in dir, loading every record as one consistent
    // snapshot. The project is held as a reader until Close: kept files its
    // records name stay on disk meanwhile, whatever a writer commits.
    bool Open(const CString& dir, CString* error = nullptr);
    // Opens the project for a run that changes it: takes the project's writer
    // lock first (waiting up to waitSeconds for another writer; refused with
    // the holder's process in error), then loads, then removes what an
    // interrupted writer left behind (files half written, kept files no
    // record names). The lock is held until Close.
    bool OpenWriter(const CString& dir, double waitSeconds, CString* error = nullptr);
    // Writes every record in one transaction; clears the modified flag.
    // Logs and text files registered since the last save whose streams are
    // loaded get their streams kept first, each in an intermediate file of
    // the project folder (the save fails when one cannot be written). Once
    // the records are written, the kept files of logs and text files removed
    // since the last save are deleted (only files of the streams folder that
    // the database listed and no remaining record names).
    // New kept files never take the name of a file that exists, and kept
    // files are never changed in place, so a crash at any point leaves the
    // records and files of either the last save or this one.
    bool Save(CString* error = nullptr);
    void Close();
    // True when the database could not be opened for writing.
    bool IsReadOnly() const;
    bool IsOpen() const { return m_db != nullptr; }
    // The project folder, without a trailing separator ("" when none is open).
    CString GetPath() const { return m_path; }
    sqlite3* GetDatabase() const { return m_db; }

    // Set by whoever changes the project's records.
    bool m_bModified = false;

    // --- logs
    void AddProjectLogFile(const CProjectLogfile& log);
    bool RemoveLogFile(const CString& path);
    CNTLog& GetNTLog() { return m_ntLog; }
    // Keyed by log name (or path); a lookup by path also finds a setting
    // stored under the path's file name.
    void AddBinningSetting(const CString& logKey, const struct_BinningSetting& setting);
    bool GetBinningSetting(const CString& logKeyOrPath, struct_BinningSetting& setting) const;
    void AddImpSetting(const CImportSetting& setting);
    // The IE selection of the latest import setting that holds the path; empty when none.
    ImpIESettingMap GetImpSettingByLogFile(const CString& path) const;
    const std::vector<CImportSetting>& GetImpSettings() const { return m_impSettings; }
    const std::map<CString, struct_BinningSetting>& GetBinningSettings() const { return m_binning; }

    // What the last save recorded of a log (kind 0, keyed by path) or a text
    // file (kind 1, keyed by name); null when nothing was recorded.
    const CKeptRecord* GetKeptRecord(int kind, const CString& owner) const;

    // --- text files
    void AddTxtFile(const CProjectTxtFile& file);
    bool RemoveTxtFile(const CString& name);
    CProjectTxtFile* GetProjectTxtFileByName(const CString& name);
    const std::map<CString, CProjectTxtFile>& GetTxtFiles() const { return m_txtFiles; }

    // --- tables (the system tables unless the project was given its own)
    void SetTables(const CSystemTables& tables);
    // Loads the IE and event tables from a configuration folder.
    bool LoadTables(const CString& configDir, CString* error = nullptr);
    const CIETable* GetIETable() const;
    const CEventTable* GetEventTable() const;
    int GetIEID(const CString& name) const;  // -255 when unknown
    CString GetIEName(int ie) const;         // "" when unknown
    CString GetEventName(int event) const;   // "" when unknown
    int GetIEMemType(int ie) const;          // 0 when unknown
    const IEInfo* GetIEByName(const CString& name) const;
    CString GetIEUnitByIEName(const CString& name) const;
    // Valid range of an IE: maximum into the first, minimum into the second; false when unknown.
    bool GetIEValueRangeByName(const CString& name, double& maxValue, double& minValue) const;

    // Folder, relative to the project folder, of the kept intermediate files.
    static constexpr const char* kStreamFolder = "streams";

private:
    const CSystemTables& Tables() const;
    bool OpenDatabase(const CString& dir, CString* error);
    bool Load(CString* error);
    bool LoadRecords(CString* error);
    // Removes leftovers of interrupted writers (the writer's lock is held).
    void RemoveLeftovers();
    // A relative path for a new kept file: folder/title.ims, else
    // folder/N/title.ims with the first N for which no file exists and no
    // record names it.
    CString FreshKeptName(const CString& folder, const CString& title) const;
    void ClearRecords();
    bool KeepStreams(CString* error);
    // In the save's transaction: the dropped kept files that recorded (the
    // database's list before the save) holds and no record names any more
    // become garbage; files the records name stop being garbage.
    bool MarkDroppedStreamFiles(const std::set<CString>& recorded);
    // Deletes the garbage files when no reader holds the project.
    void CollectGarbage();
    std::set<CString> NamedStreamFiles() const;

    sqlite3* m_db = nullptr;
    CString m_path;
    CNTLog m_ntLog;
    std::map<CString, struct_BinningSetting> m_binning;
    std::vector<CImportSetting> m_impSettings;
    std::map<CString, CProjectTxtFile> m_txtFiles;
    CSystemTables m_tables;
    // Registered since the last save: log paths, text file names.
    std::set<CString> m_newLogs, m_newTxtFiles;
    // Kept files (relative to the project folder) whose log or text file left
    // the project, or was kept anew under another name, since the last save.
    std::set<CString> m_droppedStreamFiles;
    // Keyed by (0 log path | 1 text file name).
    std::map<CKeptOwner, CKeptRecord> m_keptRecords;
    std::unique_ptr<CProjectLock> m_lock;
    // Kept files the running save wrote, to take back when it fails.
    struct KeptWrite {
        CKeptOwner key;
        CString before, written;
        std::optional<CKeptRecord> record;  // what was recorded before
    };
    std::vector<KeptWrite> m_keptThisSave;
    void UndoKeep();
};

// The system configuration that lives across runs: the recent-log list.
// Kept in $LOGIO_SYSTEM_CONFIG, else $XDG_CONFIG_HOME/logio/system.conf,
// else ~/.config/logio/system.conf.
class CSystemConfig {
public:
    static constexpr int kRecentCount = 10;
    // The index-th most recent log; "" when there is none.
    CString GetRecentLogFile(int index);
    // Puts the path first in the list (once) and saves the list.
    void SetRecentLogFile(const CString& path);
    void RemoveRecentLogFile(const CString& path);
    CString GetFilePath() const;
    // Forget what was read, so the next call reads the file again.
    void Reload() { m_loaded = false; }

private:
    void LoadIfNeeded();
    bool SaveList() const;
    bool m_loaded = false;
    std::deque<CString> m_recent;
};

extern CProject g_project;
extern CProject g_sysProject;
extern CSystemConfig g_systemConfig;
