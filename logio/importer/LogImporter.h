// The stored-log importers: read a log record by record, route every record
// to the stream of the device that produced it, convert it into a row and
// complete the streams and the log at the end.
#pragma once

#include <map>
#include <memory>

#include "logio/facade/Importer.h"
#include "logio/host/MemDataRow.h"
#include "logio/host/ProjectRecords.h"
#include "logio/host/Testdata.h"
#include "platform/CString.h"
#include "platform/Time.h"

class CLogFileManager;
class CProgressWnd;
class IDataStream;
class IDecoder;
class RecordConverter;
struct ImportStreamState;

// Stream states by stream key, then UE number; streams by name.
using StreamsByKey = std::map<int, std::map<int, ImportStreamState*>>;
using StreamsByName = std::map<CString, IDataStream*>;

// The importer's records: the host's record, nothing added.
class CLogRecord : public CTestdataBase {
public:
    CLogRecord() : CTestdataBase(false, 0) {}
};

// The records of a run come from arrays of 100 that are allocated and freed
// together, so that at most one array lives at a time.
class CRecordPool {
public:
    static constexpr int kArraySize = 100;
    CRecordPool() = default;
    ~CRecordPool() { Release(); }
    CRecordPool(const CRecordPool&) = delete;
    CRecordPool& operator=(const CRecordPool&) = delete;

    // The next record, from a fresh array once the current one is used up.
    CTestdataBase* Next();
    // Frees the current array once its last record was handed out.
    void ReleaseIfUsedUp();
    void Release();
    // Arrays allocated since construction (for tests of the pool's rhythm).
    int ArraysAllocated() const { return m_allocated; }
    bool HasArray() const { return m_array != nullptr; }

private:
    CLogRecord* m_array = nullptr;
    int m_used = 0;
    int m_allocated = 0;
};

class CLogImporter : public CImporter {
public:
    CLogImporter();
    ~CLogImporter() override;
    CLogImporter(const CLogImporter&) = delete;
    CLogImporter& operator=(const CLogImporter&) = delete;

    virtual void SetImpSetting(const ImpIESettingMap& selection);
    virtual void ClearImpSetting();
    virtual void ClearDeviceKinds();
    virtual void Unused() {}
    // Keeps the stream's cumulative record up to date with the blocks the
    // record carries.
    virtual void UpdateCumulative(CTestdataBase* record, CTestdataBase* cumulative);
    // Completes every stream and the log, and pairs the TD-SCDMA and GSM
    // streams of one handset.
    virtual void Finish(StreamsByKey& byKey, StreamsByName& byName, ILogfile* log);
    // The state of the record's stream, created on first use; null when the
    // record belongs to no stream.
    virtual ImportStreamState* ResolveStream(ILogfile* log, const CString& path,
                                             double timeOffset, StreamsByKey& byKey,
                                             StreamsByName& byName, CTestdataBase* record);
    virtual void FinishScannerStream(int ue, ImportStreamState* state, StreamsByName& byName,
                                     int& rows, double& maxLongitude, double& minLongitude,
                                     double& maxLatitude, double& minLatitude);
    virtual void FinishStream(int ue, ImportStreamState* state, StreamsByName& byName, int& rows,
                              double& maxLongitude, double& minLongitude, double& maxLatitude,
                              double& minLatitude);
    // Opens the log and sets up the run: 1 ready, 0 failed, -2 already loaded.
    virtual int Prepare(const CString& path, ILogfile** logfile) = 0;

    // 1 outdoor, 2 indoor.
    void SetLogKind(int kind) { m_logKind = kind; }
    int GetLogKind() const { return m_logKind; }
    const ImpIESettingMap& GetImpSetting() const { return m_selection; }
    RecordConverter& Converter() { return *m_converter; }
    // The kind remembered for a UE (0 when none).
    int DeviceKind(int ue) const;

protected:
    // The shared run behind both stored-log importers.
    int Run(const CString& path, ILogfile** logfile);
    // Reads the next record; false at the end, on an error or after a
    // cancel (r becomes -1).
    bool ReadNext(CTestdataBase* record, int& r);
    // Routes and converts one record; midnight is the log's date.
    int Dispatch(ILogfile* log, const CString& path, int version, double midnight,
                 StreamsByKey& byKey, StreamsByName& byName, CTestdataBase* record,
                 CTestdataBase*& cumulative);
    // Closes the progress window when one is open.
    void CloseProgress();
    // Sets the converter up for a new log: the IE selection, the device
    // kinds, decoder and converter reset, the cell table.
    void PrepareConversion();
    // Destroys the run's stream states.
    static void DeleteStates(StreamsByKey& byKey);
    // The time offset of a record: midnight (the log's date) moved on by the
    // days the log has run past midnight so far. Every record of the log
    // goes through here, in log order.
    double RecordTimeOffset(double midnight, const CTestdataBase& record);

    RecordConverter* m_converter;
    IDecoder* m_decoder;
    int m_logKind = 1;
    bool m_cellTable = false;
    ImpIESettingMap m_selection;
    std::map<int, int> m_deviceKinds;
    bool m_selectionActive = false;
    CProgressWnd* m_progress = nullptr;
    CLogFileManager* m_store = nullptr;
    double m_timeOffset = -1;
    int m_curPercent = 0;
    int m_lastPercent = 0;

private:
    // Broadcast of an event of the whole log (UE 0) into every stream;
    // false when the converter made no row of it.
    bool Broadcast(CTestdataBase* record, double timeOffset, StreamsByKey& byKey,
                   StreamsByName& byName);
    // A copy of the row into every stream, whose IE sets then hold its IEs.
    void BroadcastRow(CMemDataRow* row, StreamsByKey& byKey, StreamsByName& byName);
    void ConvertTest(CTestdataBase* record, CTestdataBase* cumulative, ImportStreamState* state);
    void Store(ImportStreamState* state, CMemDataRow* row);
    ImportStreamState* ResolveWithCumulative(ILogfile* log, const CString& path,
                                             double timeOffset, StreamsByKey& byKey,
                                             StreamsByName& byName, CTestdataBase* record,
                                             CTestdataBase*& cumulative);
    CString ShortLogName(const CString& path) const;

    CRecordPool m_pool;
    // Days past the log's date, and the offset they give (worked out again
    // only when the day changes).
    platform::CDayCount m_days;
    int m_offsetDays = 0;
    double m_offsetMidnight = 0;
    double m_offset = 0;
    friend class CLogImporterTestAccess;
};

class COutdoorLogImporter : public CLogImporter {
public:
    COutdoorLogImporter();
    int Import(const CString& path, ILogfile** logfile) override;
    int Prepare(const CString& path, ILogfile** logfile) override;
};

class CIndoorLogImporter : public COutdoorLogImporter {
public:
    CIndoorLogImporter();
    int Prepare(const CString& path, ILogfile** logfile) override;
};

// Whether the progress window shows a new percentage: only multiples of 3
// (and 100) beyond the last one shown.
bool ShowsPercent(int percent, int lastShown);

// Device names, stream kinds and keys of handset types and scanner models.
struct HandsetNaming {
    const char* tdName;   // "%d" takes the UE number; "" for none
    const char* gsmName;  // null when the type has no GSM stream
    int kind;             // 1 TD-SCDMA, 2 GSM, 7 LTE
    int key;
    int gsmKey;
};
HandsetNaming HandsetNamingOf(int handsetType);
// Device name and key of a scanner model; false when the model makes no stream.
bool ScannerNamingOf(int model, bool variant, CString& name, int& key);
// The protocol text of a stream kind ("" for none).
CString ProtocolOfKind(int kind);

// Counts a scanner record's strongest cell (and strongest DwPCH) into the
// stream's serving-cell statistics.
void CountScannerStatistics(const CTestdataBase& record, ImportStreamState& state);
// Ends the pending statistics entries: they join the stream's lists.
void CloseScannerStatistics(ImportStreamState& state);
