/*
 * Holds log files in memory: a single manager owns logs by path, each log owns its streams by
 * name, and each stream owns its rows and event rows keyed by row number. CRecordCursor walks a
 * stream's rows in number order and gives values as text, either the current row's value or the
 * last value seen up to that row. CompleteRows fills in the row count, time span and geographic
 * extent where they were not set. MergeTwoProtocolStream_MsgEvent builds a new stream from copies
 * of two streams' rows, interleaved by record time, and records where each merged row came from.
 */
#include "logio/host/StreamManager.h"

#include "host/streamfile/StreamExtras.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "logio/host/HostDefs.h"
#include "logio/host/IENumbers.h"

namespace {

void RecordTimeText(const CMemDataRow& row, CString& text) {
    // A fixed-format double can run to over 300 digits; if to_chars still runs out of room, Format
    // produces the text instead.
    char buf[400];  // room for any double with three decimals
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, row.GetRecordTime(),
                                         std::chars_format::fixed, 3);
    if (ec == std::errc())
        text.str().assign(buf, end);
    else
        text.Format("%.3f", row.GetRecordTime());
}

// A row's position: its longitude and latitude, when both are valid.
bool RowPosition(const CMemDataRow& row, double& lon, double& lat) {
    uniFieldValue v;
    if (!row.GetIEValueByID(kIELongitude, v)) return false;
    // The stored field is an int or a float depending on the type registered in g_memDataType for
    // that IE.
    lon = g_memDataType.GetType(kIELongitude) == MEMTABLE_FIELD_INT ? v.iValue : v.fValue;
    if (!row.GetIEValueByID(kIELatitude, v)) return false;
    lat = g_memDataType.GetType(kIELatitude) == MEMTABLE_FIELD_INT ? v.iValue : v.fValue;
    // A missing marker or an out-of-range value rejects the row; for example, longitude 200 is
    // skipped.
    return lon != kNoValueD && lat != kNoValueD && lon >= -180 && lon <= 180 && lat >= -90 &&
           lat <= 90;
}

// Walks a stream's row map in key order without owning it; the map and its rows must outlive the
// cursor.
class CRecordCursor : public IRecordCursor {
public:
    explicit CRecordCursor(std::map<int, CMemDataRow*>& rows) : m_rows(rows) {}

    bool First() override {
        m_it = m_rows.begin();
        // Carried values are cleared but the arrays keep their size, and carrying restarts so the
        // next filled request catches up again.
        m_seen.assign(m_seen.size(), 0);
        m_carrying = false;
        return m_it != m_rows.end();
    }
    // Reports the end on the last row, not past it, so Step stops on the last row and Current
    // stays valid there.
    bool IsEnd() const override { return m_it == m_rows.end() || std::next(m_it) == m_rows.end(); }
    void Step(int n) override {
        for (; n > 0 && !IsEnd(); --n) {
            ++m_it;
            // Once carrying has begun, each step records the row it lands on.
            if (m_carrying) Remember();
        }
    }
    CMemDataRow* Current() const override { return m_it == m_rows.end() ? nullptr : m_it->second; }
    CString GetValueText(int ie) const override {
        CString text;
        GetValueText(ie, text);
        return text;
    }
    CString GetFilledValueText(int ie) const override {
        CString text;
        GetFilledValueText(ie, text);
        return text;
    }
    // Rows keep their time in their own field rather than as a value of
    // kIERecordTime.
    void GetValueText(int ie, CString& text) const override {
        CMemDataRow* row = Current();
        if (const int at = row ? Locate(*row, ie) : -1; at >= 0)
            FieldValueToText(row->GetParamType(at), row->GetParamValue(at), text);
        else if (row && ie == kIERecordTime)
            RecordTimeText(*row, text);
        else
            text.Empty();
    }
    void GetFilledValueText(int ie, CString& text) const override {
        // Record time lives in the row itself, so there is nothing to carry forward for it.
        if (ie == kIERecordTime) return GetValueText(ie, text);
        // Values are carried forward only once someone asks for them: the
        // rows passed so far are caught up with first.
        if (!m_carrying) {
            m_carrying = true;
            // Replays rows from the first up to and including the current one in order, so later
            // rows overwrite earlier values; at row three, rows one to three are remembered.
            if (m_it != m_rows.end())
                for (auto it = m_rows.begin();; ++it) {
                    Remember(it->second);
                    if (it == m_it) break;
                }
        }
        // An IE seen in no row so far gives empty text.
        if (ie < 0 || static_cast<size_t>(ie) >= m_seen.size() || !m_seen[ie]) return text.Empty();
        FieldValueToText(static_cast<MemTableFieldTypeEnum>(m_lastType[ie]), m_last[ie], text);
    }

private:
    // The index of ie in the row, -1 when absent. Readers ask for the IEs of
    // row after row in one order, and rows hold their IEs in one order too,
    // so the search starts after the IE found last. A row holds an IE once
    // (AddIE replaces, QuickAddIE is for IEs the row does not hold yet).
    int Locate(const CMemDataRow& row, int ie) const {
        const int count = row.GetIECount();
        if (ie < 0 || count == 0) return -1;
        // The search wraps around; with count 5 and hint 3 it checks indexes 3, 4, 0, 1, 2.
        int at = m_hint < count ? m_hint : 0;
        for (int n = 0; n < count; ++n) {
            if (row.GetParamID(at) == ie) {
                // The hint may reach count; the next call then starts again at 0.
                m_hint = at + 1;
                return at;
            }
            if (++at == count) at = 0;
        }
        return -1;
    }

    // Carries every IE of the row forward as its last known value, with the
    // type the row holds it as; the rows outlive the cursor, so text pointers
    // stay valid.
    void Remember() const { Remember(Current()); }
    void Remember(const CMemDataRow* row) const {
        if (!row) return;
        for (int i = 0; i < row->GetIECount(); ++i) {
            const int ie = row->GetParamID(i);
            if (ie < 0) continue;
            // The three arrays grow together so any IE index is valid in all of them.
            if (static_cast<size_t>(ie) >= m_seen.size()) {
                m_seen.resize(static_cast<size_t>(ie) + 1, 0);
                m_last.resize(static_cast<size_t>(ie) + 1);
                m_lastType.resize(static_cast<size_t>(ie) + 1);
            }
            m_seen[ie] = 1;
            m_last[ie] = row->GetParamValue(i);
            m_lastType[ie] = static_cast<uint8_t>(row->GetParamType(i));
        }
    }

    std::map<int, CMemDataRow*>& m_rows;
    std::map<int, CMemDataRow*>::iterator m_it = m_rows.end();
    // What the rows passed so far held; caught up on the first filled value.
    mutable std::vector<uint8_t> m_seen;
    mutable std::vector<uniFieldValue> m_last;
    mutable std::vector<uint8_t> m_lastType;
    mutable int m_hint = 0;
    mutable bool m_carrying = false;
};

// The four extent values and their accessors, shared by streams and logs.
template <class Base>
class WithExtent : public Base {
public:
    void SetMaxLongitude(double v) override { m_maxLon = v; }
    void SetMinLongitude(double v) override { m_minLon = v; }
    void SetMaxLatitude(double v) override { m_maxLat = v; }
    void SetMinLatitude(double v) override { m_minLat = v; }
    double GetMaxLongitude() const override { return m_maxLon; }
    double GetMinLongitude() const override { return m_minLon; }
    double GetMaxLatitude() const override { return m_maxLat; }
    double GetMinLatitude() const override { return m_minLat; }

protected:
    // kNoValueD marks an unset bound; CompleteRows checks the minimum longitude to decide whether
    // to compute the extent.
    double m_maxLon = kNoValueD, m_minLon = kNoValueD, m_maxLat = kNoValueD, m_minLat = kNoValueD;
};

class CDataStream : public WithExtent<IDataStream>, public IStreamFileExtras {
public:
    CDataStream(const CString& name, int type) : m_name(name), m_type(type) {}
    // The stream owns the row objects in both maps and deletes them here.
    ~CDataStream() override {
        for (auto& [n, row] : m_rows) delete row;
        for (auto& [n, row] : m_eventRows) delete row;
    }

    CString GetName() const override { return m_name; }
    void SetName(const CString& name) override { m_name = name; }
    int GetType() const override { return m_type; }
    CString GetProtocol() const override { return m_protocol; }
    void SetProtocol(const CString& p) override { m_protocol = p; }
    CString GetFilterOperator() const override { return m_filterOperator; }
    void SetFilterOperator(const CString& op) override { m_filterOperator = op; }
    CString GetDeviceName() const override { return m_deviceName; }
    void SetDeviceName(const CString& name) override { m_deviceName = name; }
    int GetUENumber() const override { return m_ue; }
    void SetUENumber(int ue) override { m_ue = ue; }
    int GetDeviceClass() const override { return m_deviceClass; }
    void SetDeviceClass(int cls) override { m_deviceClass = cls; }
    void SetPositionKnown(int known) override { m_positionKnown = known; }
    int IsPositionMissing() const override { return m_positionKnown ? 0 : 1; }
    int GetRowCount() const override { return m_rowCount; }
    void SetRowCount(int count) override { m_rowCount = count; }
    double GetStartTime() const override { return m_start; }
    void SetStartTime(double t) override { m_start = t; }
    double GetEndTime() const override { return m_end; }
    void SetEndTime(double t) override { m_end = t; }
    // IE names are sorted and deduplicated by the set; event names keep their order and
    // duplicates.
    void AddIEName(const CString& name) override { m_ieNames.insert(name); }
    void AddEventName(const CString& name) override { m_eventNames.push_back(name); }
    std::list<CString> GetEventNames() const override { return m_eventNames; }
    void AddExtraName(const CString& name) override { m_extraNames.insert(name); }
    std::list<CString> GetExtraNames() const override {
        return {m_extraNames.begin(), m_extraNames.end()};
    }
    std::list<CString> GetIENames() const override { return {m_ieNames.begin(), m_ieNames.end()}; }
    CStatResult& GetStatResult() override { return m_stat; }
    std::map<int, CMemDataRow*>& GetRows() override { return m_rows; }
    std::map<int, CMemDataRow*>& GetEventRows() override { return m_eventRows; }
    // The cursor references m_rows, so it must not outlive this stream.
    std::unique_ptr<IRecordCursor> OpenCursor() override {
        return std::make_unique<CRecordCursor>(m_rows);
    }

    void CompleteRows() override {
        // A row count already set to a positive value is kept.
        if (m_rowCount <= 0) m_rowCount = static_cast<int>(m_rows.size());
        if (m_rows.empty()) return;
        if (m_start == kNoValueD) m_start = m_rows.begin()->second->GetRecordTime();
        if (m_end == kNoValueD) m_end = m_rows.rbegin()->second->GetRecordTime();
        // An already set minimum longitude is taken to mean the whole extent is known.
        if (m_minLon != kNoValueD) return;
        bool any = false;
        for (const auto& [n, row] : m_rows) {
            double lon, lat;
            if (!row || !RowPosition(*row, lon, lat)) continue;
            // The first valid position seeds all four bounds before the min and max comparisons.
            if (!any) {
                m_minLon = m_maxLon = lon;
                m_minLat = m_maxLat = lat;
                any = true;
            }
            m_minLon = std::min(m_minLon, lon);
            m_maxLon = std::max(m_maxLon, lon);
            m_minLat = std::min(m_minLat, lat);
            m_maxLat = std::max(m_maxLat, lat);
        }
        // The position counts as known only if at least one row had a valid one.
        if (any) m_positionKnown = 1;
    }

    void CompleteStream() override { m_complete = true; }
    bool IsComplete() const override { return m_complete; }

    // Gives the source protocol and row number recorded by the merge; false for rows not recorded.
    bool GetMergedRowValues(int row, int32_t& first, int32_t& second) const override {
        auto it = m_mergedValues.find(row);
        if (it == m_mergedValues.end()) return false;
        first = it->second.first;
        second = it->second.second;
        return true;
    }
    void SetMergedRowValues(int row, int32_t first, int32_t second) override {
        m_mergedValues[row] = {first, second};
    }
    void SetStreamType(int type) override { m_type = type; }

private:
    CString m_name;
    int m_type;
    CString m_protocol;
    CString m_filterOperator;
    CString m_deviceName;
    int m_ue = 0;
    int m_deviceClass = 0;
    int m_positionKnown = 0;
    int m_rowCount = 0;
    double m_start = kNoValueD;
    double m_end = kNoValueD;
    std::set<CString> m_ieNames;
    std::list<CString> m_eventNames;
    std::set<CString> m_extraNames;
    CStatResult m_stat;
    std::map<int, CMemDataRow*> m_rows;
    std::map<int, CMemDataRow*> m_eventRows;
    bool m_complete = false;
    std::map<int, std::pair<int32_t, int32_t>> m_mergedValues;
};

class CLogfile : public WithExtent<ILogfile> {
public:
    explicit CLogfile(const CString& path) : m_path(path) {
        const int slash = path.ReverseFind('/');
        // The name is the text after the last '/' of the path.
        m_name = path.Mid(slash + 1);
    }
    ~CLogfile() override {
        for (auto& [name, s] : m_streams) delete s;
    }
    CString GetName() const override { return m_name; }
    CString GetPath() const override { return m_path; }
    int GetVersion() const override { return m_version; }
    void SetVersion(int v) override { m_version = v; }
    int GetSourceKind() const override { return m_sourceKind; }
    void SetSourceKind(int k) override { m_sourceKind = k; }
    int IsOutdoor() const override { return m_outdoor; }
    void SetOutdoor(int o) override { m_outdoor = o; }
    int GetFacType() const override { return m_facType; }
    void SetFacType(int t) override { m_facType = t; }
    // The log owns its streams; a different stream under the same name deletes the one it
    // replaces, and a null stream is ignored.
    void AddStream(IDataStream* stream) override {
        if (!stream) return;
        IDataStream*& slot = m_streams[stream->GetName()];
        if (slot != stream) delete slot;
        slot = stream;
    }
    std::map<CString, IDataStream*>& GetStreams() override { return m_streams; }
    int GetRowCount() const override { return m_rowCount; }
    void SetRowCount(int c) override { m_rowCount = c; }
    void SetDamage(const LogDamage& damage) override { m_damage = damage; }
    const LogDamage& GetDamage() const override { return m_damage; }

private:
    CString m_path;
    CString m_name;
    LogDamage m_damage;
    int m_version = 0;
    int m_sourceKind = 0;
    int m_outdoor = 1;
    int m_facType = 0;
    int m_rowCount = 0;
    std::map<CString, IDataStream*> m_streams;
};

class CStreamManager : public IStreamManager {
public:
    ~CStreamManager() override { Clear(); }
    // A log already at this path is destroyed along with its streams, so pointers to it no longer
    // hold.
    ILogfile* CreateLogfile(const CString& path) override {
        auto log = std::make_unique<CLogfile>(path);
        ILogfile* raw = log.get();
        m_logs[path] = std::move(log);
        return raw;
    }
    ILogfile* FindLogfile(const CString& path) override {
        auto it = m_logs.find(path);
        return it == m_logs.end() ? nullptr : it->second.get();
    }
    // Erasing destroys the log and every stream it owns.
    bool RemoveLogfile(const CString& path) override { return m_logs.erase(path) > 0; }
    std::map<CString, ILogfile*> GetLogfileNames() override {
        std::map<CString, ILogfile*> names;
        for (auto& [path, log] : m_logs) names[path] = log.get();
        return names;
    }
    IDataStream* CreateStream(const CString& name, int type) override {
        // The caller owns the new stream until it is handed to a log through AddStream.
        return new CDataStream(name, type);
    }
    void Clear() override { m_logs.clear(); }

private:
    std::map<CString, std::unique_ptr<CLogfile>> m_logs;
};

}  // namespace

// Every call returns the same process-wide manager.
IStreamManager* CStreamManagerCreator::CreateStreamManager() {
    static CStreamManager manager;
    return &manager;
}

// Returns a new stream owned by the caller, or null if either input is null; the inputs' rows are
// copied, not moved.
IDataStream* MergeTwoProtocolStream_MsgEvent(IDataStream* tdStream, IDataStream* gsmStream) {
    if (!tdStream || !gsmStream) return nullptr;
    // The merged stream takes the TD-SCDMA stream's name, type and device details.
    auto* merged = new CDataStream(tdStream->GetName(), tdStream->GetType());
    merged->SetProtocol("DOUBLEPROTOCOL");
    merged->SetFilterOperator(tdStream->GetFilterOperator());
    merged->SetDeviceName(tdStream->GetDeviceName());
    merged->SetUENumber(tdStream->GetUENumber());
    merged->SetDeviceClass(tdStream->GetDeviceClass());
    for (const CString& n : tdStream->GetIENames()) merged->AddIEName(n);
    for (const CString& n : gsmStream->GetIENames()) merged->AddIEName(n);

    // Interleave by record time; on equal times the TD-SCDMA row comes first,
    // and each side keeps its own order.
    // Each row keeps where it came from: 1 TD-SCDMA or 2 GSM, and its number there.
    struct Source {
        const CMemDataRow* row;
        int32_t protocol, number;
    };
    std::vector<Source> rows;
    auto& td = tdStream->GetRows();
    auto& gsm = gsmStream->GetRows();
    rows.reserve(td.size() + gsm.size());
    auto a = td.begin(), b = gsm.begin();
    // With TD-SCDMA times 1.0 and 2.0 and GSM times 1.0 and 1.5, the order is TD 1.0, GSM 1.0, GSM
    // 1.5, TD 2.0.
    while (a != td.end() || b != gsm.end()) {
        if (b == gsm.end() ||
            (a != td.end() && a->second->GetRecordTime() <= b->second->GetRecordTime())) {
            rows.push_back({a->second, 1, a->first});
            ++a;
        } else {
            rows.push_back({b->second, 2, b->first});
            ++b;
        }
    }
    auto& out = merged->GetRows();
    int number = 0;
    for (const Source& source : rows) {
        CMemDataRow* copy = source.row->Copy();
        // Merged rows are renumbered from 1, and each copy gets its new number as well.
        copy->SetSynFieldValue(++number);
        // Numbers only increase, so each row is placed at the end of the map.
        out.emplace_hint(out.end(), number, copy);
        merged->SetMergedRowValues(number, source.protocol, source.number);
    }
    merged->SetRowCount(number);
    // CompleteRows derives the start, end and extent from the merged rows because none were set.
    merged->CompleteRows();  // time span and extent from the merged rows
    return merged;
}
