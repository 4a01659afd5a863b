// The importer of automatic drive-test and China Mobile logs. With the rows
// logio hands over, every record goes through them (logio routes and converts
// it as it does records of stored logs); without, one stream per UE and one
// row per record with the record's position, time, kind and serving cell level.
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "host/logstore/LogReader.h"
#include "host/logstore/LogTools.h"
#include "logio/facade/Importer.h"
#include "logio/host/Decode.h"
#include "logio/host/HostDefs.h"
#include "logio/host/IENumbers.h"
#include "logio/host/ImportFieldrunLog.h"
#include "logio/host/MemDataRow.h"
#include "logio/host/Project.h"
#include "logio/host/RecordRows.h"
#include "logio/host/StreamManager.h"
#include "platform/Path.h"
#include "platform/Time.h"

using namespace logstore;

namespace {

// One selection per kind, both static and shared by every importer instance. Any kind other than
// LOG_KIND_CS uses the second one. SetImpSetting replaces a selection, and Import reads it at the
// start of each import.
ImpIESettingMap& Selection(uint8_t kind) {
    static ImpIESettingMap cs, cmcc;
    return kind == LOG_KIND_CS ? cs : cmcc;
}

// Per-UE totals gathered while rows are added: the stream, the IEs actually written, the time span
// and the position bounding box. kNoValueD means nothing has been seen yet.
struct StreamState {
    IDataStream* stream = nullptr;
    std::set<int> ies;
    double first = kNoValueD, last = kNoValueD;
    double maxLon = kNoValueD, minLon = kNoValueD, maxLat = kNoValueD, minLat = kNoValueD;
    int lastMode = 0;
    bool lte = false;
};

class CFieldrunLogImporter : public IImporter {
public:
    CFieldrunLogImporter(uint8_t kind, std::unique_ptr<IRecordRows> rows)
        : m_kind(kind), m_rows(std::move(rows)) {}
    int Import(const CString& path, ILogfile** logfile) override;

private:
    // The records through logio's rows; false when none made a stream.
    bool ImportRows(CLogReader& reader, ILogfile* log, const CString& path);
    // The record number always passes; an empty selection passes every IE.
    bool Selected(int ie) const {
        return ie == kIERecordID || m_selected.empty() || m_selected.count(ie) > 0;
    }
    void Write(StreamState& s, CMemDataRow& row, int ie, uniFieldValue value) {
        if (!Selected(ie)) return;
        row.QuickAddIE(ie, value);
        s.ies.insert(ie);
    }
    StreamState* Stream(ILogfile& log, const CString& title, int ue, int streamType);
    void Convert(StreamState& s, const CTestdataBase& r, int64_t seconds, bool sentinel);
    void Finish(ILogfile& log);

    uint8_t m_kind;
    std::unique_ptr<IRecordRows> m_rows;
    std::set<int> m_selected;
    std::map<int, StreamState> m_streams;
};

// One stream per UE number, created on that UE's first record. In a CS-kind log titled drive1, UE
// 3 gets a stream named drive1_AutoTest(3).
StreamState* CFieldrunLogImporter::Stream(ILogfile& log, const CString& title, int ue,
                                          int streamType) {
    auto it = m_streams.find(ue);
    if (it != m_streams.end()) return &it->second;
    const char* device = m_kind == LOG_KIND_CS ? "AutoTest" : "CMCC";
    const CString deviceName = CString::Formatted("%s(%d)", device, ue);
    IDataStream* stream = CStreamManagerCreator::CreateStreamManager()->CreateStream(
        CString::Formatted("%s_%s", title, deviceName), streamType);
    stream->SetUENumber(ue);
    stream->SetDeviceName(deviceName);
    stream->SetDeviceClass(DEVICE_HANDSET);
    stream->SetFilterOperator("AND");
    log.AddStream(stream);
    StreamState& s = m_streams[ue];
    s.stream = stream;
    return &s;
}

void CFieldrunLogImporter::Convert(StreamState& s, const CTestdataBase& r, int64_t seconds,
                                   bool sentinel) {
    auto& rows = s.stream->GetRows();
    // Row numbers follow arrival order, starting at 1, and also serve as the row's key in the
    // stream's rows.
    const int sync = static_cast<int>(rows.size()) + 1;
    auto row = std::make_unique<CMemDataRow>();
    row->Reserve(12);
    row->SetSynFieldValue(sync);
    // The whole seconds from the clock plus the record's milliseconds: 3600 s and millisecond 250
    // give 3600.25.
    const double t = static_cast<double>(seconds) + r.m_RecordTime.millisecond / 1000.0;
    row->SetRecordTime(t);
    if (s.first == kNoValueD || t < s.first) s.first = t;
    if (s.last == kNoValueD || t > s.last) s.last = t;
    Write(s, *row, kIERecordID, IntFieldValue(sync));
    Write(s, *row, kIEMessageID, IntFieldValue(r.m_nMessageID));
    Write(s, *row, kIERecordType, IntFieldValue(r.m_nRecordType));
    // Version 110 logs mark a missing fix by -1; later ones by values out of range.
    const bool fix = sentinel ? !(r.m_dLongitude == -1.0 || r.m_dLatitude == -1.0)
                              : std::fabs(r.m_dLongitude) <= 180 && std::fabs(r.m_dLatitude) <= 90;
    // Only rows with a position fix widen the stream's bounding box.
    if (fix) {
        Write(s, *row, kIELongitude, FloatFieldValue(static_cast<float>(r.m_dLongitude)));
        Write(s, *row, kIELatitude, FloatFieldValue(static_cast<float>(r.m_dLatitude)));
        if (s.maxLon == kNoValueD || r.m_dLongitude > s.maxLon) s.maxLon = r.m_dLongitude;
        if (s.minLon == kNoValueD || r.m_dLongitude < s.minLon) s.minLon = r.m_dLongitude;
        if (s.maxLat == kNoValueD || r.m_dLatitude > s.maxLat) s.maxLat = r.m_dLatitude;
        if (s.minLat == kNoValueD || r.m_dLatitude < s.minLat) s.minLat = r.m_dLatitude;
    }
    // Only modes 2 and above are remembered. Finish reads the last one: 3 gives GSM, and anything
    // else, with no LTE, gives TD-SCDMA.
    if (r.m_nNetworkMode >= 2) s.lastMode = r.m_nNetworkMode;
    Write(s, *row, kIENetworkMode, ShortFieldValue(static_cast<int16_t>(r.m_nNetworkMode)));
    // A raw -1 writes no IE and -2 writes kNoValue; any other value is shifted by 116, so raw 40
    // becomes -76.
    if (r.m_pSCellMeas && r.m_pSCellMeas->nRSCP != -1)
        Write(s, *row, kIEPCCPCH_RSCP,
              ShortFieldValue(static_cast<int16_t>(
                  r.m_pSCellMeas->nRSCP == -2 ? kNoValue : r.m_pSCellMeas->nRSCP - 116)));
    // Raw levels of 254 and above write nothing; others are shifted by 110, so 47 becomes -63.
    if (r.m_pGSMSCellRadioInfo && r.m_pGSMSCellRadioInfo->nRxLevFull < 254)
        Write(s, *row, kIERxLev,
              ShortFieldValue(static_cast<int16_t>(r.m_pGSMSCellRadioInfo->nRxLevFull - 110)));
    // Any LTE information marks the whole stream LTE. The raw level comes from the UE info when
    // present, otherwise from the second info. 65535 writes nothing, 65534 writes kNoValue, and 50
    // becomes -91.
    if (r.m_pLTEUEInfo || r.m_pLTESecondInfo) {
        s.lte = true;
        const uint16_t raw =
            r.m_pLTEUEInfo ? r.m_pLTEUEInfo->nServing[14] : r.m_pLTESecondInfo->n33415[0];
        if (raw < 65535)
            Write(s, *row, kIEPBCH_RSRP,
                  ShortFieldValue(static_cast<int16_t>(raw == 65534 ? kNoValue : raw - 141)));
    }
    if (r.m_nRecordType == RECORD_EVENT && r.m_nEventID != kNoEvent) {
        const CString name = g_sysProject.GetEventName(static_cast<int>(r.m_nEventID));
        Write(s, *row, kIEEventID_0, IntFieldValue(static_cast<int32_t>(r.m_nEventID)));
        // The event name is written, and added to the stream's event names, only when it is
        // selected and the project knows a name for the ID.
        if (!name.IsEmpty() && Selected(kIEEventName_0)) {
            Write(s, *row, kIEEventName_0, MakeTextFieldValue(name));
            s.stream->AddEventName(name);
        }
    }
    row->Shrink();
    // The row now belongs to the stream's rows.
    rows[sync] = row.release();
}

// Sets each stream's counts, time span, bounding box, protocol and IE names. The log gets the
// total row count and a bounding box over all streams; streams without any fix leave that box
// unchanged.
void CFieldrunLogImporter::Finish(ILogfile& log) {
    int total = 0;
    double maxLon = kNoValueD, minLon = kNoValueD, maxLat = kNoValueD, minLat = kNoValueD;
    for (auto& [ue, s] : m_streams) {
        IDataStream& st = *s.stream;
        const int count = static_cast<int>(st.GetRows().size());
        total += count;
        st.SetRowCount(count);
        st.SetStartTime(s.first);
        st.SetEndTime(s.last);
        st.SetMaxLongitude(s.maxLon);
        st.SetMinLongitude(s.minLon);
        st.SetMaxLatitude(s.maxLat);
        st.SetMinLatitude(s.minLat);
        st.SetPositionKnown(s.minLon != kNoValueD ? 1 : 0);
        st.SetProtocol(s.lte ? "LTE" : s.lastMode == 3 ? "GSM" : "TD-SCDMA");
        for (int ie : s.ies) {
            const CString name = g_project.GetIEName(ie);
            if (!name.IsEmpty()) st.AddIEName(name);
        }
        st.CompleteRows();
        st.CompleteStream();
        if (s.maxLon != kNoValueD && (maxLon == kNoValueD || s.maxLon > maxLon)) maxLon = s.maxLon;
        if (s.minLon != kNoValueD && (minLon == kNoValueD || s.minLon < minLon)) minLon = s.minLon;
        if (s.maxLat != kNoValueD && (maxLat == kNoValueD || s.maxLat > maxLat)) maxLat = s.maxLat;
        if (s.minLat != kNoValueD && (minLat == kNoValueD || s.minLat < minLat)) minLat = s.minLat;
    }
    log.SetRowCount(total);
    log.SetMaxLongitude(maxLon);
    log.SetMinLongitude(minLon);
    log.SetMaxLatitude(maxLat);
    log.SetMinLatitude(minLat);
}

// Returns -2 when the path is already loaded, 0 on any failure and 1 on success. *logfile is set
// only on success.
int CFieldrunLogImporter::Import(const CString& path, ILogfile** logfile) {
    if (logfile) *logfile = nullptr;
    IStreamManager* manager = CStreamManagerCreator::CreateStreamManager();
    if (manager->FindLogfile(path)) return -2;
    CLogReader reader;
    // A log of the other importer's kind, or one that cannot be opened, returns 0 before any log
    // is created.
    if (!reader.Open(path) || reader.Header().kind != m_kind) return 0;
    const LogHeader& h = reader.Header();

    m_streams.clear();
    m_selected.clear();
    // Selected names are turned into IE IDs through the project tables; names the tables do not
    // know are dropped.
    for (const auto& [name, setting] : Selection(m_kind)) {
        const int ie = g_sysProject.GetIEID(name);
        if (ie != kNoValue) m_selected.insert(ie);
    }
    // A selection of names the tables do not know selects nothing but the record number.
    if (m_selected.empty() && !Selection(m_kind).empty()) m_selected.insert(kIERecordID);

    ILogfile* log = manager->CreateLogfile(path);
    log->SetVersion(static_cast<int>(h.version));
    log->SetSourceKind(1);
    log->SetOutdoor(h.testType == 2 ? 0 : 1);
    log->SetFacType(h.handsetType);
    const CString title = platform::PathTitle(path);
    const int streamType = h.testType == 2 ? STREAM_INDOOR : STREAM_DOWNLINK;
    // With rows supplied, stream building here is skipped entirely, and a failure removes the
    // half-built log.
    if (m_rows) {
        if (!ImportRows(reader, log, path)) {
            manager->RemoveLogfile(path);
            return 0;
        }
        log->SetDamage(reader.Damage());
        if (logfile) *logfile = log;
        return 1;
    }
    // The clock turns each record's time of day into seconds. Records from UEs outside 1..8, with
    // negative seconds, or that fail decoding are skipped without failing the import.
    CRecordClock clock(h);
    CDecoder decoder;
    CTestdataBase record;
    try {
        while (reader.Next(record)) {
            const int64_t seconds = clock.Seconds(record.m_RecordTime.ToMilliseconds());
            if (record.m_nUENo < 1 || record.m_nUENo > 8 || seconds < 0) continue;
            // Decodes in place: input and output are the same record.
            if (!decoder.Decode(static_cast<int>(h.version), &record, &record)) continue;
            Convert(*Stream(*log, title, record.m_nUENo, streamType), record, seconds,
                    h.version == 110);
        }
    } catch (const std::exception&) {
        // On an exception the log is removed and the per-UE state cleared, so the next import
        // starts empty.
        manager->RemoveLogfile(path);
        m_streams.clear();
        return 0;
    }
    // No accepted record means no stream; the empty log is removed and 0 returned.
    if (m_streams.empty()) {
        manager->RemoveLogfile(path);
        return 0;
    }
    Finish(*log);
    log->SetDamage(reader.Damage());
    // Only the per-UE bookkeeping is cleared; the streams themselves stay with the log.
    m_streams.clear();
    if (logfile) *logfile = log;
    return 1;
}

bool CFieldrunLogImporter::ImportRows(CLogReader& reader, ILogfile* log, const CString& path) {
    const LogHeader& h = reader.Header();
    // The header's date gives the local midnight that record times of day are counted from.
    const double midnight = static_cast<double>(platform::LocalMidnight(h.year, h.month, h.day));
    // Indoor logs (test type 2) make indoor streams, all others outdoor ones.
    m_rows->Begin(log, path, static_cast<int>(h.version), midnight, h.testType == 2 ? 2 : 1,
                  Selection(m_kind));
    try {
        CTestdataBase record;
        while (reader.Next(record)) m_rows->Add(record);
        return m_rows->End();
    } catch (...) {
        // Any exception abandons the rows and returns false, and Import then removes the log.
        m_rows->Abandon();
        return false;
    }
}

}  // namespace

// The caller owns the returned importer. Without rows, it builds streams itself.
IImporter* CCSLogImportWrap::CreateImporter() {
    return new CFieldrunLogImporter(LOG_KIND_CS, nullptr);
}

IImporter* CCSLogImportWrap::CreateImporter(std::unique_ptr<IRecordRows> rows) {
    return new CFieldrunLogImporter(LOG_KIND_CS, std::move(rows));
}

void CCSLogImportWrap::SetImpSetting(const ImpIESettingMap& setting) {
    Selection(LOG_KIND_CS) = setting;
}

IImporter* CCMCCLogImportWrap::CreateImporter() {
    return new CFieldrunLogImporter(LOG_KIND_CMCC, nullptr);
}

IImporter* CCMCCLogImportWrap::CreateImporter(std::unique_ptr<IRecordRows> rows) {
    return new CFieldrunLogImporter(LOG_KIND_CMCC, std::move(rows));
}

void CCMCCLogImportWrap::SetImpSetting(const ImpIESettingMap& setting) {
    Selection(LOG_KIND_CMCC) = setting;
}
