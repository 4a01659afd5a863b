#include "logio/exchange/TextImporter.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "logio/exchange/ParamTree.h"
#include "logio/exchange/TimeText.h"
#include "logio/facade/Message.h"
#include "logio/host/HostDefs.h"
#include "logio/host/IENumbers.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"
#include "platform/Path.h"
#include "platform/TextFile.h"
#include "platform/ui/ProgressWnd.h"

namespace {

constexpr int kProgressRange = 1000;
constexpr int kProgressStep = 100;  // messages are pumped once per tenth
constexpr int kIndexInterval = 500;
constexpr const char* kRecordTime = "RecordTime";
constexpr int kUnknownFormat = -2;

inline bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline std::string_view Trimmed(std::string_view s) {
    size_t first = 0, last = s.size();
    while (first < last && IsBlank(s[first])) ++first;
    while (last > first && IsBlank(s[last - 1])) --last;
    return first == last ? std::string_view() : s.substr(first, last - first);
}

// The first c in [p, end), or end: eight bytes at a time, then byte by byte.
// The lowest byte flagged by the zero-byte test is always a true match.
const char* FindByte(const char* p, const char* end, char c) {
    static_assert(std::endian::native == std::endian::little, "the first match is the lowest byte");
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    const uint64_t pattern = kOnes * static_cast<unsigned char>(c);
    for (; end - p >= 8; p += 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        w ^= pattern;
        if (const uint64_t hit = (w - kOnes) & ~w & kHighs) return p + std::countr_zero(hit) / 8;
    }
    while (p < end && *p != c) ++p;
    return p;
}

bool Contains(const std::vector<CString>& names, const CString& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

uniFieldValue MissingValue(int type) {
    uniFieldValue v{};
    InitMemTableFieldByType(static_cast<MemTableFieldTypeEnum>(type), v);
    return v;
}

uniFieldValue ConvertField(std::string_view field, int type) {
    switch (type) {
        case MEMTABLE_FIELD_BOOL: {
            const CString text(field);
            return BoolFieldValue(text.CompareNoCase("true") == 0 || text == "1");
        }
        case MEMTABLE_FIELD_TEXT:
            return MakeTextFieldValue(field.data(), field.size());
        case MEMTABLE_FIELD_SHORT:
            return ShortFieldValue(static_cast<int16_t>(
                std::clamp<long long>(LeadingInteger(field), INT16_MIN, INT16_MAX)));
        case MEMTABLE_FIELD_INT:
            return IntFieldValue(static_cast<int32_t>(LeadingInteger(field)));
        case MEMTABLE_FIELD_FLOAT:
            return FloatFieldValue(static_cast<float>(LeadingDouble(field)));
        default:
            return IntFieldValue(0);
    }
}

// Widens [min, max] by v; -255 marks an empty range.
void Widen(double v, double& min, double& max) {
    if (min == kNoValueD || v < min) min = v;
    if (max == kNoValueD || v > max) max = v;
}

}  // namespace

int CTextImporter::DataTypeCode(int streamType) {
    switch (streamType) {
        case TEXT_UPLINK:
            return STREAM_UPLINK;
        case TEXT_SCANNER:
            return STREAM_SCANNER;
        default:
            return STREAM_DOWNLINK;
    }
}

CTextImporter::CTextImporter() {
    m_type = IMPORTER_TEXT;
    // Read quietly now; an import that still finds them empty reports it.
    CMarkupMSXML xml;
    if (LoadParamTree(xml)) ReadProtocolNameLists(xml, m_independentNames, m_gsmNames);
}

CTextImporter::~CTextImporter() = default;

CString CTextImporter::EffectiveSeparator(const CString& separator) {
    if (!separator.IsEmpty() && CString(" -:.").Find(separator[0]) >= 0) return separator + " ";
    return separator;
}

void CTextImporter::SplitLine(std::string_view line, std::string_view sep,
                              std::vector<std::string_view>& fields, bool trim) {
    fields.clear();
    size_t p = 0;
    if (sep.size() == 1) {
        // The usual case, one character: fields are short, so a scan of a
        // word at a time beats a library search per field.
        const char c = sep[0];
        const char* const begin = line.data();
        const char* const end = begin + line.size();
        const char* from = begin;
        for (;;) {
            const char* at = FindByte(from, end, c);
            if (end - at <= 1) {
                std::string_view last(from, static_cast<size_t>(end - from));
                if (last.size() == 1 && last[0] == c) last = {};
                fields.push_back(trim ? Trimmed(last) : last);
                return;
            }
            const std::string_view field(from, static_cast<size_t>(at - from));
            fields.push_back(trim ? Trimmed(field) : field);
            from = at + 1;
        }
    }
    for (;;) {
        const size_t at = sep.empty() ? std::string_view::npos : line.find(sep, p);
        if (at == std::string_view::npos || at + sep.size() == line.size()) {
            std::string_view last = line.substr(std::min(p, line.size()));
            // ",,," ends in an empty field, not in a field holding ",".
            if (!sep.empty() && last == sep) last = {};
            fields.push_back(trim ? Trimmed(last) : last);
            return;
        }
        const std::string_view field = line.substr(p, at - p);
        fields.push_back(trim ? Trimmed(field) : field);
        p = at + sep.size();
    }
}

bool CTextImporter::LoadProtocolLists() {
    CMarkupMSXML xml;
    if (!LoadParamTree(xml)) {
        LogioMessageBox("加载配置文件失败！文本文件不能正常导入！", MB_OK | MB_ICONSTOP);
        return false;
    }
    ReadProtocolNameLists(xml, m_independentNames, m_gsmNames);
    return true;
}

bool CTextImporter::PrepareColumns() {
    if ((m_independentNames.empty() || m_gsmNames.empty()) && !LoadProtocolLists()) return false;
    m_ieList.clear();
    m_columnTypes.clear();
    m_columnIEs.clear();
    m_columns.clear();
    m_timeColumn = kNoValue;
    m_timeCache = TimeTextCache();
    bool gsm = false, td = false;
    for (const auto& [column, name] : m_columnMap) {
        const int ie = g_sysProject.GetIEID(name);
        if (ie == kNoValue || column < 0) continue;
        if (!(gsm && td) && !Contains(m_independentNames, name)) {
            if (Contains(m_gsmNames, name))
                gsm = true;
            else
                td = true;
        }
        const int type = g_sysProject.GetIEMemType(ie);
        if (name == kRecordTime)
            m_timeColumn = column;
        else
            m_ieList.push_back(ie);
        m_columnTypes[column] = type;
        m_columnIEs[column] = ie;
        m_columns.push_back({column, ie, type});
    }
    if (gsm && td)
        m_protocol = "DOUBLEPROTOCOL";
    else if (gsm)
        m_protocol = "GSM";
    else if (td)
        m_protocol = "TD-SCDMA";
    return true;
}

CMemDataRow* CTextImporter::ParseLine(const CString& line, int row, double* timeMin,
                                      double* timeMax) {
    auto* result = new CMemDataRow;
    result->SetSynFieldValue(row);
    result->SetRecordTime(kNoValueD);
    if (m_separatorSource != m_separator || m_effectiveSeparator.IsEmpty()) {
        m_separatorSource = m_separator;
        m_effectiveSeparator = EffectiveSeparator(m_separator);
    }
    if (m_formatSource != m_dateFormat || m_timeFormat == kUnknownFormat) {
        m_formatSource = m_dateFormat;
        m_timeFormat = TimeTextFormatByName(m_dateFormat);
    }
    SplitLine(line.str(), m_effectiveSeparator.str(), m_fields, true);
    const size_t count = m_fields.size();
    // The row's values are gathered first and go into the row in one step.
    m_rowIEs.resize(m_columns.size());
    m_rowValues.resize(m_columns.size());
    int n = 0;
    for (const Column& c : m_columns) {
        const bool present = static_cast<size_t>(c.index) < count;
        if (c.index == m_timeColumn) {
            if (!present) continue;
            const double t = ParseTimeSeconds(m_fields[static_cast<size_t>(c.index)], m_timeFormat,
                                              &m_timeCache);
            result->SetRecordTime(t);
            // A time that does not parse leaves the stream's time span alone.
            if (t != kNoValueD && timeMin && timeMax) Widen(t, *timeMin, *timeMax);
            continue;
        }
        if (!present) {
            m_rowIEs[n] = c.ie;
            m_rowValues[n++] = MissingValue(c.type);
            continue;
        }
        const std::string_view field = m_fields[static_cast<size_t>(c.index)];
        if (field.empty()) continue;
        m_rowIEs[n] = c.ie;
        m_rowValues[n++] = ConvertField(field, c.type);
    }
    result->AppendIEs(m_rowIEs.data(), m_rowValues.data(), n);
    result->InitFilterByIENumber(result->GetIECount(), true);
    return result;
}

void CTextImporter::ClearSettings() {
    m_columnMap.clear();
    m_ieList.clear();
    m_columnTypes.clear();
    m_columnIEs.clear();
    m_columns.clear();
    m_independentNames.clear();
    m_gsmNames.clear();
    m_timeColumn = kNoValue;
}

int CTextImporter::Import(const CString& path, ILogfile** logfile) {
    double timeMin = kNoValueD, timeMax = kNoValueD;
    double lonMin = kNoValueD, lonMax = kNoValueD, latMin = kNoValueD, latMax = kNoValueD;
    int rows = 0, result = 1;
    const CString fileName = platform::PathFileName(path);
    if (logfile) *logfile = nullptr;
    if (m_streamManager->FindLogfile(path)) {
        ClearSettings();
        return -2;
    }
    if (!PrepareColumns()) {
        ClearSettings();
        return 0;
    }
    m_timeCache = TimeTextCache();

    CProgressWnd progress;
    progress.GoModal("导入文本文件进度");
    progress.SetText("导入文本文件：%s", fileName);
    progress.SetRange(0, kProgressRange);

    ILogfile* log = m_streamManager->CreateLogfile(path);
    IDataStream* stream =
        m_streamManager->CreateStream(m_fullStreamName, DataTypeCode(m_streamType));
    log->AddStream(stream);
    auto& rowTable = stream->GetRows();
    auto& indexTable = stream->GetEventRows();

    platform::CTextFileReader file;
    if (!file.Open(path)) {
        LogioMessageBox(CString::Formatted("载入文本文件：%s 失败！", fileName),
                        MB_OK | MB_ICONSTOP);
        result = 0;
    } else {
        const long long length = std::max(file.Size(), 1LL);
        CString line;
        if (m_headLine) file.ReadLine(line);
        int shownTenth = 0;
        bool atEnd = false;
        for (;;) {
            if (progress.Cancelled()) {
                result = -1;
                break;
            }
            if (!file.ReadLine(line)) {
                atEnd = true;
                break;
            }
            // 64-bit positions: a file past 4 GiB still counts right.
            const int perMille = static_cast<int>(file.Position() * kProgressRange / length);
            if (perMille / kProgressStep != shownTenth) {
                shownTenth = perMille / kProgressStep;
                progress.SetPos(shownTenth * kProgressStep);
                progress.PeekAndPump();
            }
            ++rows;
            CMemDataRow* row = ParseLine(line, rows, &timeMin, &timeMax);
            uniFieldValue lon{}, lat{};
            if (row->GetIEValueByID(kIELongitude, lon) && row->GetIEValueByID(kIELatitude, lat)) {
                const double x = lon.fValue, y = lat.fValue;
                if (x >= -180 && x <= 180 && y >= -90 && y <= 90) {
                    if (x != kNoValueD) Widen(x, lonMin, lonMax);
                    if (y != kNoValueD) Widen(y, latMin, latMax);
                }
            }
            rowTable.emplace_hint(rowTable.end(), rows, row);  // rows only grow
            if (rows == 1 || rows % kIndexInterval == 0) indexTable[rows] = row->Copy();
        }
        if (atEnd && result == 1) progress.SetPos(kProgressRange);
        file.Close();
    }

    if (result == 1) {
        stream->SetUENumber(1);
        stream->SetDeviceClass(stream->GetType() == STREAM_SCANNER ? DEVICE_SCANNER
                                                                   : DEVICE_HANDSET);
        stream->SetDeviceName(m_streamName);
        stream->SetProtocol(m_protocol);
        stream->SetRowCount(rows);
        stream->SetStartTime(timeMin);
        stream->SetEndTime(timeMax);
        stream->SetMaxLongitude(lonMax);
        stream->SetMinLongitude(lonMin);
        stream->SetMaxLatitude(latMax);
        stream->SetMinLatitude(latMin);
        stream->SetFilterOperator("AND");
        for (const auto& [column, name] : m_columnMap)
            if (!name.IsEmpty()) stream->AddIEName(name);
        log->SetVersion(0);
        log->SetSourceKind(IMPORTER_TEXT);
        log->SetRowCount(rows);
        log->SetMaxLongitude(lonMax);
        log->SetMinLongitude(lonMin);
        log->SetMaxLatitude(latMax);
        log->SetMinLatitude(latMin);
        if (logfile) *logfile = log;
    } else {
        m_streamManager->RemoveLogfile(path);
    }
    ClearSettings();
    progress.DestroyWindow();
    return result;
}
