// The stored-log import run: records from the log store, through the decoder
// and the record converter, into the rows of their streams.
#include "logio/importer/LogImporter.h"

#include <memory>
#include <set>

#include "logio/convert/IEWriter.h"
#include "logio/convert/ImportStreamState.h"
#include "logio/convert/RecordConverter.h"
#include "logio/host/DataStore.h"
#include "logio/host/Decode.h"
#include "logio/host/Factory.h"
#include "logio/host/HostDefs.h"
#include "logio/host/StreamManager.h"
#include "logio/host/UiServices.h"
#include "platform/Path.h"
#include "platform/Time.h"

namespace {

// IE 5065: the number of cells a row carries; each cell after the first
// gets a row of its own.
constexpr int kIECellCount = 5065;

// Handset types whose records go to the derived or the LTE event conversion.
constexpr int kHandsetDerived = 5;
constexpr int kHandsetLteEvents = 10;

}  // namespace

// ---- record pool

CTestdataBase* CRecordPool::Next() {
    // The array is allocated lazily and refilled slot by slot; m_allocated counts how many arrays
    // the run has used.
    if (!m_array) {
        m_array = new CLogRecord[kArraySize];
        m_used = 0;
        ++m_allocated;
    }
    return &m_array[m_used++];
}

// A full array is freed so that the next call to Next starts a fresh one.
void CRecordPool::ReleaseIfUsedUp() {
    if (m_array && m_used == kArraySize) Release();
}

void CRecordPool::Release() {
    delete[] m_array;
    m_array = nullptr;
    m_used = 0;
}

// ---- importer

CLogImporter::CLogImporter()
    : m_converter(new RecordConverter()), m_decoder(CFactory::Instance()->CreateDecoder()) {
    // The converter is given the importer's current mapper.
    m_converter->SetMapper(m_mapper);
}

// The importer owns the store, the decoder and the converter, and deletes them here.
CLogImporter::~CLogImporter() {
    CloseProgress();
    delete m_store;
    delete m_decoder;
    delete m_converter;
}

void CLogImporter::SetImpSetting(const ImpIESettingMap& selection) { m_selection = selection; }
void CLogImporter::ClearImpSetting() { m_selection.clear(); }
void CLogImporter::ClearDeviceKinds() { m_deviceKinds.clear(); }

// A UE with no recorded kind gives 0.
int CLogImporter::DeviceKind(int ue) const {
    const auto it = m_deviceKinds.find(ue);
    return it == m_deviceKinds.end() ? 0 : it->second;
}

// This does nothing when no window is open, so each exit path can call it.
void CLogImporter::CloseProgress() {
    if (!m_progress) return;
    m_progress->DestroyWindow();
    delete m_progress;
    m_progress = nullptr;
}

namespace {

// The cumulative block of a slot, created empty when missing, reads the
// record's block when the record carries one.
template <class B>
void Refresh(CTestdataBase& cumulative, B*& cumulativeSlot, const B* recordSlot,
             const CTestdataBase& record) {
    // A record without the block leaves the cumulative block untouched, so it keeps the last
    // values seen.
    if (!recordSlot) return;
    cumulative.Attach(cumulativeSlot)->setinfo(record);
}

}  // namespace

void CLogImporter::UpdateCumulative(CTestdataBase* record, CTestdataBase* cumulative) {
    if (!record || !cumulative) return;
    try {
        cumulative->m_nMessageID = record->m_nMessageID;
        // The message ID and basic info follow every record, whatever its type.
        cumulative->m_BasicInfo.setinfo(*record, true);
        // Only test records refresh the measurement blocks.
        if (record->m_nRecordType != RECORD_TEST) return;
        // Modes 0 and 1 keep the converter's current mode, so a record's blocks are read in the
        // last explicit mode.
        if (record->m_nNetworkMode != NETMODE_KEEP && record->m_nNetworkMode != NETMODE_KEEP_1)
            m_converter->SetNetworkMode(record->m_nNetworkMode);
        CTestdataBase& c = *cumulative;
        const CTestdataBase& r = *record;
        // In GSM mode only the GSM blocks are refreshed; in any other mode only the six TD-SCDMA
        // blocks are.
        if (m_converter->GetNetworkMode() == NETMODE_GSM) {
            Refresh(c, c.m_pGSMSCellSysInfo, r.m_pGSMSCellSysInfo, r);
            Refresh(c, c.m_pGSMSCellReselSysInfo, r.m_pGSMSCellReselSysInfo, r);
            Refresh(c, c.m_pGSMSCellRadioInfo, r.m_pGSMSCellRadioInfo, r);
            Refresh(c, c.m_pGSMSCellDSC, r.m_pGSMSCellDSC, r);
            Refresh(c, c.m_pGSMNCellInfo, r.m_pGSMNCellInfo, r);
            Refresh(c, c.m_pGSMMSMutiSlotClass, r.m_pGSMMSMutiSlotClass, r);
            Refresh(c, c.m_pGSMDedCHInfo, r.m_pGSMDedCHInfo, r);
            Refresh(c, c.m_pGSMDedMeasInfo, r.m_pGSMDedMeasInfo, r);
            Refresh(c, c.m_pGSMSCellChRadioLinkCounter, r.m_pGSMSCellChRadioLinkCounter, r);
            Refresh(c, c.m_pGSMMSClass, r.m_pGSMMSClass, r);
            Refresh(c, c.m_pGSMRATIndicate, r.m_pGSMRATIndicate, r);
            Refresh(c, c.m_pGSMLLCGPRSQosInfo, r.m_pGSMLLCGPRSQosInfo, r);
            Refresh(c, c.m_pGSMHONum, r.m_pGSMHONum, r);
            Refresh(c, c.m_pGSMRLCGPRSQosInfo, r.m_pGSMRLCGPRSQosInfo, r);
        } else {
            Refresh(c, c.m_pSCellPara, r.m_pSCellPara, r);
            Refresh(c, c.m_pSCellMeas, r.m_pSCellMeas, r);
            Refresh(c, c.m_pNCellMeas, r.m_pNCellMeas, r);
            Refresh(c, c.m_pChannelPara, r.m_pChannelPara, r);
            Refresh(c, c.m_pMeasRes, r.m_pMeasRes, r);
            Refresh(c, c.m_pLayer12ConfigPara, r.m_pLayer12ConfigPara, r);
        }
    } catch (...) {
        // A block that does not read leaves the cumulative record as it was.
    }
}

// Cancelling sets r to -1, while a failed or throwing read returns false and leaves r as it was,
// so Run can tell a cancel from the end of the log.
bool CLogImporter::ReadNext(CTestdataBase* record, int& r) {
    if (m_progress && m_progress->Cancelled()) {
        r = -1;
        return false;
    }
    try {
        if (!m_store->ReadFile(record)) return false;
    } catch (...) {
        return false;
    }
    // The store's value is scaled by 100 and truncated, so 0.425 becomes 42.
    const int p = static_cast<int>(m_store->GetCurPercent() * 100.0);
    m_curPercent = p;
    if (ShowsPercent(p, m_lastPercent) && m_progress) {
        m_progress->SetPos(p);
        m_progress->PeekAndPump(TRUE);
        m_lastPercent = p;
    }
    return true;
}

// Only multiples of 3, or 100, above the last shown value are shown; from 30, 31 and 32 are
// skipped and 33 is shown.
bool ShowsPercent(int percent, int lastShown) {
    return (percent % 3 == 0 || percent == 100) && percent > lastShown;
}

// The state's row map takes ownership of the row at the number nSync; a null row stores nothing.
void CLogImporter::Store(ImportStreamState* state, CMemDataRow* row) {
    if (!row) return;
    auto& rows = *state->pRows;
    // A row number already taken (never by the rules of the run) must not
    // leak the row that held it.
    auto [it, inserted] = rows.emplace(state->nSync, row);
    if (!inserted) {
        delete it->second;
        it->second = row;
    }
}

namespace {

// The next row number is one past the row count, so 4 stored rows give 5; it must be set before
// each Store.
void SetSync(ImportStreamState* state) {
    state->nSync = static_cast<int>(state->pRows->size()) + 1;
}

}  // namespace

ImportStreamState* CLogImporter::ResolveWithCumulative(ILogfile* log, const CString& path,
                                                       double timeOffset, StreamsByKey& byKey,
                                                       StreamsByName& byName,
                                                       CTestdataBase* record,
                                                       CTestdataBase*& cumulative) {
    ImportStreamState* state = ResolveStream(log, path, timeOffset, byKey, byName, record);
    if (!state) return nullptr;
    // Each stream keeps its own cumulative record inside its state, and it is refreshed only after
    // the stream is resolved.
    cumulative = &state->cumulative;
    SetSync(state);
    UpdateCumulative(record, cumulative);
    return state;
}

namespace {

// The state of the stream of this name; streams that share a name share it.
ImportStreamState* StateNamed(const StreamsByKey& byKey, const CString& name) {
    // This is a linear search over every key and UE, and the first state with the name wins.
    for (const auto& [key, states] : byKey)
        for (const auto& [ue, state] : states)
            if (state->strStreamName == name) return state;
    return nullptr;
}

}  // namespace

void CLogImporter::BroadcastRow(CMemDataRow* row, StreamsByKey& byKey, StreamsByName& byName) {
    for (auto& [name, stream] : byName) {
        auto& rows = stream->GetRows();
        const int sync = static_cast<int>(rows.size()) + 1;
        // The sync field is set before copying, so each stream's copy carries that stream's own
        // next row number.
        row->SetSynFieldValue(sync);
        auto* copy = new CConvertedRow();
        // Each stream owns its own copy; the caller keeps ownership of the original row.
        static_cast<CMemDataRow&>(*copy) = *row;
        auto [it, inserted] = rows.emplace(sync, copy);
        if (!inserted) {
            delete it->second;
            it->second = copy;
        }
        // The stream lists the IEs of its rows, these copies' too; the
        // event name stays out of its event names.
        if (ImportStreamState* state = StateNamed(byKey, name))
            for (int i = 0; i < row->GetIECount(); ++i)
                IEWriter::Register(*state, row->GetParamID(i));
    }
}

bool CLogImporter::Broadcast(CTestdataBase* record, double timeOffset, StreamsByKey& byKey,
                             StreamsByName& byName) {
    // When the converter gives no row, false lets Dispatch fall back to the record's own stream.
    std::unique_ptr<CMemDataRow> row(
        m_converter->ConvertBroadcastEventRecord(*record, timeOffset, m_selectionActive));
    if (!row) return false;
    BroadcastRow(row.get(), byKey, byName);
    return true;
}

void CLogImporter::ConvertTest(CTestdataBase* record, CTestdataBase* cumulative,
                               ImportStreamState* state) {
    const int device = record->m_nDeviceType;
    const int mode = m_selectionActive;
    CMemDataRow* row = nullptr;
    if (device == kHandsetDerived)
        row = m_converter->ConvertTestRecordAndDerive(record, cumulative, state, mode);
    else if (device == kHandsetLteEvents)
        row = m_converter->ConvertLteEventRecord(record, cumulative, state, mode);
    else
        row = m_converter->ConvertTestRecord(record, cumulative, state, mode);
    if (!row) return;
    Store(state, row);
    int cells = 0;
    // A row without IE 5065 adds no extra cell rows.
    if (!RowInt(*row, kIECellCount, cells)) return;
    // The count is read as a signed 16-bit value, so a count of 1 or less adds nothing.
    const int n = static_cast<int16_t>(cells);
    const bool measurement = device == kHandsetDerived || device == kHandsetLteEvents;
    // With 3 cells, k runs 1 and 2, and each extracted row takes the next row number; derived and
    // LTE-event handsets use the measurement extraction.
    for (int k = 1; k < n; ++k) {
        SetSync(state);
        Store(state, measurement ? m_converter->ExtractMeasurementCellRow(*row, k, state, mode)
                                 : m_converter->ExtractCellRow(*row, k, state, mode));
    }
}

double CLogImporter::RecordTimeOffset(double midnight, const CTestdataBase& record) {
    // A day count of 0 means the record is still on the log's first day, so the first day's
    // midnight is used.
    const int days = m_days.Advance(record.m_RecordTime.ToMilliseconds());
    if (days == 0) return midnight;
    // The offset is recomputed only when the day count or the midnight changes; otherwise the
    // cached value is returned.
    if (days != m_offsetDays || midnight != m_offsetMidnight) {
        m_offsetDays = days;
        m_offsetMidnight = midnight;
        // The calendar decides, so that a day of a clock change counts right.
        // A log without a real date (midnight -1) counts whole days.
        SYSTEMTIME date;
        const int64_t next =
            midnight >= 0 && platform::SecondsToLocal(static_cast<int64_t>(midnight), date)
                ? platform::LocalMidnightAfter(date.wYear, date.wMonth, date.wDay, days)
                : -1;
        // Without a calendar answer, whole days are added: midnight 0 with 2 days gives 172800.
        m_offset = next >= 0 ? static_cast<double>(next) : midnight + days * 86400.0;
    }
    return m_offset;
}

int CLogImporter::Dispatch(ILogfile* log, const CString& path, int version, double midnight,
                           StreamsByKey& byKey, StreamsByName& byName, CTestdataBase* record,
                           CTestdataBase*& cumulative) {
    const int t = record->m_nRecordType;
    const int s = record->m_nDeviceType;
    const int mode = m_selectionActive;
    // Streams keep the offset of their last record: the converter dates rows by it.
    const double timeOffset = RecordTimeOffset(midnight, *record);
    // The decoder writes its result back into the same record.
    auto decode = [&] { return m_decoder->Decode(version, record, record); };
    auto resolve = [&] {
        ImportStreamState* state = ResolveStream(log, path, timeOffset, byKey, byName, record);
        if (state) state->dTimeOffset = timeOffset;
        return state;
    };
    auto resolveCumulative = [&] {
        ImportStreamState* state =
            ResolveWithCumulative(log, path, timeOffset, byKey, byName, record, cumulative);
        if (state) state->dTimeOffset = timeOffset;
        return state;
    };

    // Test records of device types 14, 15 and 16 are checked before the general test branch, which
    // would otherwise take them.
    if (t == RECORD_TEST && (s == 14 || s == 15)) {
        if (!decode()) return 0;
        ImportStreamState* state = resolveCumulative();
        if (!state) return 0;
        SetSync(state);
        Store(state, m_converter->ConvertLteRecord(record, cumulative, state, mode));
        return 1;
    }
    if (t == RECORD_DOUBLE_PROTOCOL) {
        ImportStreamState* state = resolve();
        if (!state) return 0;
        SetSync(state);
        Store(state, m_converter->ConvertDoubleProtocolRecord(record, state, mode));
        return 1;
    }
    // Scanner rows also update the stream's scanner statistics.
    if (t == RECORD_SCANNER || t == RECORD_SCANNER_SUMMARY || (t == RECORD_TEST && s == 16)) {
        ImportStreamState* state = resolve();
        if (!state) return 0;
        SetSync(state);
        Store(state, m_converter->ConvertScannerRecord(record, state, mode));
        CountScannerStatistics(*record, *state);
        return 1;
    }
    if (t == RECORD_TEST || t == RECORD_EVENT || t == RECORD_TYPE_16) {
        // A log-level event (UE 0) goes to every stream; if the converter gives no row for it, the
        // event is decoded and handled like a test record.
        if (t == RECORD_EVENT && record->m_nUENo == 0 &&
            Broadcast(record, timeOffset, byKey, byName))
            return 1;
        if (!decode()) return 0;
        ImportStreamState* state = resolveCumulative();
        if (!state) return 0;
        SetSync(state);
        ConvertTest(record, cumulative, state);
        return 1;
    }
    if (t == RECORD_GSM_HANDSET) {
        if (!decode()) return 0;
        ImportStreamState* state = resolveCumulative();
        if (!state) return 0;
        SetSync(state);
        Store(state, m_converter->ConvertGenericRecord(record, cumulative, state, mode));
        return 1;
    }
    // A file mark is copied into every stream and owns no stream of its own.
    if (t == RECORD_FILE_MARK) {
        if (!decode()) return 0;
        std::unique_ptr<CMemDataRow> row(m_converter->ConvertFileMarkRecord(record, timeOffset));
        if (!row) return 0;
        BroadcastRow(row.get(), byKey, byName);
        return 1;
    }
    if (t == RECORD_BLOCK_A || t == RECORD_BLOCK_B) {
        ImportStreamState* state = resolve();
        if (!state) return 0;
        SetSync(state);
        Store(state, m_converter->ConvertBlockRecord(record, state, mode));
        return 1;
    }
    // Any other record type is skipped; Run ignores the return value.
    return 0;
}

int CLogImporter::Run(const CString& path, ILogfile** logfile) {
    // A null logfile pointer is redirected to a local, so later writes through it always have a
    // target.
    ILogfile* unused = nullptr;
    if (!logfile) logfile = &unused;
    *logfile = nullptr;
    // Any result other than 1 (for example 0 for an open failure, or -2 for a log already loaded)
    // ends the run before reading.
    int r = Prepare(path, logfile);
    if (r != 1) {
        CloseProgress();
        return r;
    }
    StreamsByKey byKey;
    StreamsByName byName;
    CTestdataBase* cumulative = nullptr;
    try {
        const int version = m_store->GetLogFileVersion();
        for (;;) {
            CTestdataBase* record = m_pool.Next();
            // The loop ends when the log is fully read, when a read fails, or when the run is
            // cancelled.
            if (!ReadNext(record, r)) break;
            Dispatch(*logfile, path, version, m_timeOffset, byKey, byName, record, cumulative);
            // The pool is released only after Dispatch, because each stream's cumulative record
            // lives in its state and not in the pool slot.
            m_pool.ReleaseIfUsedUp();
        }
        // A cancel left r at -1, so finishing happens only after a completed read.
        if (r == 1) {
            if (byKey.empty()) {
                r = 0;  // a log without any stream counts as failed
            } else {
                m_progress->SetPos(100);
                m_progress->PeekAndPump(TRUE);
                CloseProgress();
                // What the store skipped goes with the log, for the host to report.
                (*logfile)->SetDamage(m_store->GetDamage());
                Finish(byKey, byName, *logfile);
            }
        }
    } catch (...) {
        r = 0;
    }
    // On failure or cancel the half-built logfile is removed from the stream manager.
    if (r != 1) {
        m_streamManager->RemoveLogfile(path);
        *logfile = nullptr;
    }
    // Cleanup runs on every path: closing the file, deleting the states, closing the progress
    // window and freeing the pool.
    m_store->CloseReadingFile();
    DeleteStates(byKey);
    CloseProgress();
    m_pool.Release();
    return r;
}

void CLogImporter::PrepareConversion() {
    // An empty selection means every IE is converted; otherwise the converter keeps a pointer to
    // this member.
    m_selectionActive = !m_selection.empty();
    if (m_selectionActive) m_converter->SetIESelection(&m_selection);

    ClearDeviceKinds();
    m_converter->SetDecoder(m_decoder);
    m_decoder->Reset(0, 1);
    m_converter->Reset();
    // Resetting the day counter and m_offsetDays makes RecordTimeOffset recompute for the new log.
    m_days.Reset();
    m_offsetDays = 0;

    // Site distance is enabled only when the mapper has a cell table.
    m_cellTable = m_mapper && m_mapper->HasTable("tbl_Cell");
    m_converter->SetSiteDistance(m_cellTable);
}

void CLogImporter::DeleteStates(StreamsByKey& byKey) {
    std::set<ImportStreamState*> states;  // a state may serve several keys
    for (auto& [key, byUE] : byKey)
        for (auto& [ue, state] : byUE) states.insert(state);
    // Deleting through the set frees a state shared by several keys exactly once.
    for (ImportStreamState* state : states) delete state;
    byKey.clear();
}

// ---- outdoor and indoor

COutdoorLogImporter::COutdoorLogImporter() {
    m_type = IMPORTER_OUTDOOR_LOG;
    m_logKind = 1;
}

int COutdoorLogImporter::Import(const CString& path, ILogfile** logfile) {
    return Run(path, logfile);
}

int COutdoorLogImporter::Prepare(const CString& path, ILogfile** logfile) {
    // A path that is already loaded returns -2 and is not imported again.
    if (m_streamManager->FindLogfile(path)) {
        *logfile = nullptr;
        return -2;
    }
    const platform::PathParts parts = platform::SplitPath(path);
    CloseProgress();
    m_progress = new CProgressWnd(TRUE);
    m_progress->GoModal("导入日志文件进度", FALSE);
    m_progress->SetText("导入日志文件：%s", parts.fileName);
    m_progress->SetRange(0, 100, 1);
    m_curPercent = 0;
    m_lastPercent = 0;

    PrepareConversion();

    delete m_store;
    m_store = new CLogFileManager();
    // On an open failure, *logfile keeps the null that Run set.
    if (!m_store->OpenFile(parts.directory, parts.fileName, 0)) {
        CloseProgress();
        return 0;
    }
    *logfile = m_streamManager->CreateLogfile(path);
    (*logfile)->SetVersion(m_store->GetLogFileVersion());
    (*logfile)->SetSourceKind(1);

    const CDTFile* file = m_store->GetLogFile();
    // Record times are offset from the local midnight of the log's own date.
    m_timeOffset = static_cast<double>(
        platform::LocalMidnight(file->getYear(), file->getMonth(), file->getDate()));
    return 1;
}

CIndoorLogImporter::CIndoorLogImporter() {
    m_type = IMPORTER_INDOOR_LOG;
    m_logKind = 2;
}

int CIndoorLogImporter::Prepare(const CString& path, ILogfile** logfile) {
    const int r = COutdoorLogImporter::Prepare(path, logfile);
    // The logfile is marked not outdoor only when preparation succeeded.
    if (r == 1 && *logfile) (*logfile)->SetOutdoor(0);
    // The writer's basic-only setting is turned off even when preparation failed.
    m_converter->Writer().SetBasicOnly(false);
    return r;
}
