#include "logio/exchange/TextImporter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
constexpr const char* kLte = "LTE";
constexpr int kUnknownFormat = -2;

inline bool IsBlank(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') < 5; }

inline std::string_view Trimmed(std::string_view s) {
    if (s.empty()) return {};
    // Most fields have nothing to trim.
    if (!IsBlank(s.front()) && !IsBlank(s.back())) return s;
    size_t first = 0, last = s.size();
    while (first < last && IsBlank(s[first])) ++first;
    while (last > first && IsBlank(s[last - 1])) --last;
    return first == last ? std::string_view() : s.substr(first, last - first);
}

// The splitters below write the fields of a line to out, which has room for
// line.size() + 1 of them (no line has more), and return their count.

// Split at the one character c.
size_t SplitAtChar(std::string_view line, char c, std::string_view* out, bool trim) {
    const char* const begin = line.data();
    // A c that ends the line is no split point.
    const size_t scan = line.empty() ? 0 : line.size() - 1;
    const char* from = begin;
    std::string_view* next = out;
    auto split = [&](size_t at) {
        const std::string_view field(from, static_cast<size_t>(begin + at - from));
        *next++ = trim ? Trimmed(field) : field;
        from = begin + at + 1;
    };
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes a step, each split point a bit: fields are short, so
    // this beats a search per field.
    const __m128i pattern = _mm_set1_epi8(c);
    auto matches = [&](const char* p) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, pattern)));
    };
    for (; i + 16 <= scan; i += 16)
        for (uint32_t m = matches(begin + i); m; m &= m - 1) split(i + std::countr_zero(m));
    if (i < scan) {
        // The rest: the sixteen bytes that end at scan, those seen already
        // shifted out; a line too short for that is copied.
        const size_t rest = scan - i;
        uint32_t m;
        if (scan >= 16) {
            m = matches(begin + scan - 16) >> (16 - rest);
        } else {
            char tail[16] = {};
            std::memcpy(tail, begin + i, rest);
            m = matches(tail) & ((1u << rest) - 1);
        }
        for (; m; m &= m - 1) split(i + std::countr_zero(m));
    }
#else
    for (; i < scan; ++i)
        if (begin[i] == c) split(i);
#endif
    std::string_view last(from, static_cast<size_t>(begin + line.size() - from));
    if (last.size() == 1 && last[0] == c) last = {};
    *next++ = trim ? Trimmed(last) : last;
    return static_cast<size_t>(next - out);
}

// Split at any separator.
size_t SplitAt(std::string_view line, std::string_view sep, std::string_view* out, bool trim) {
    if (sep.size() == 1) return SplitAtChar(line, sep[0], out, trim);
    std::string_view* next = out;
    size_t p = 0;
    for (;;) {
        const size_t at = sep.empty() ? std::string_view::npos : line.find(sep, p);
        if (at == std::string_view::npos || at + sep.size() == line.size()) {
            std::string_view last = line.substr(std::min(p, line.size()));
            // ",,," ends in an empty field, not in a field holding ",".
            if (!sep.empty() && last == sep) last = {};
            *next++ = trim ? Trimmed(last) : last;
            return static_cast<size_t>(next - out);
        }
        const std::string_view field = line.substr(p, at - p);
        *next++ = trim ? Trimmed(field) : field;
        p = at + sep.size();
    }
}

bool Contains(const std::vector<CString>& names, const CString& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

using Refused = CTextImporter::RefusalEnum;

// Whether a (trimmed) field reads as a number: a digit after an optional
// sign, or for a fraction also ".5". What follows the number is ignored, as
// the C library's conversions ignore it.
inline bool LeadsWithNumber(std::string_view f, bool fraction) {
    size_t i = 0;
    if (i < f.size() && (f[i] == '+' || f[i] == '-')) ++i;
    if (fraction && i + 1 < f.size() && f[i] == '.') ++i;
    return i < f.size() && static_cast<unsigned char>(f[i] - '0') < 10;
}

// Whether the leading integer of a field fits 32 bits. Only asked when the
// clamped reading lies on a bound, so it may take its time.
bool FitsInt32(std::string_view f) {
    size_t i = 0;
    const bool negative = i < f.size() && f[i] == '-';
    if (i < f.size() && (f[i] == '+' || f[i] == '-')) ++i;
    while (i < f.size() && f[i] == '0') ++i;
    long long value = 0;
    for (int digits = 0; i < f.size() && static_cast<unsigned char>(f[i] - '0') < 10; ++i) {
        if (++digits > 10) return false;
        value = value * 10 + (f[i] - '0');
    }
    return negative ? -value >= INT32_MIN : value <= INT32_MAX;
}

bool EqualsNoCase(std::string_view a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if ((a[i] | 0x20) != b[i]) return false;
    return true;
}

// A field of a line copied with timetext::kPadding bytes after it, read by
// the column's memory type into out; otherwise false with the reason.
bool ConvertField(std::string_view field, int type, uniFieldValue& out, Refused& why) {
    switch (type) {
        case MEMTABLE_FIELD_BOOL:
            if (field == "1" || EqualsNoCase(field, "true")) {
                out = BoolFieldValue(true);
            } else if (field == "0" || EqualsNoCase(field, "false")) {
                out = BoolFieldValue(false);
            } else {
                why = CTextImporter::REFUSED_NOT_A_BOOLEAN;
                return false;
            }
            return true;
        case MEMTABLE_FIELD_TEXT:
            out = MakeTextFieldValue(field.data(), field.size());
            return true;
        case MEMTABLE_FIELD_SHORT:
        case MEMTABLE_FIELD_INT: {
            if (!LeadsWithNumber(field, false)) {
                why = CTextImporter::REFUSED_NOT_A_NUMBER;
                return false;
            }
            const long long v = LeadingIntegerPadded(field);
            const bool fits = type == MEMTABLE_FIELD_SHORT
                                  ? v >= INT16_MIN && v <= INT16_MAX
                                  : (v > INT32_MIN && v < INT32_MAX) || FitsInt32(field);
            if (!fits) {
                why = CTextImporter::REFUSED_OUT_OF_RANGE;
                return false;
            }
            out = type == MEMTABLE_FIELD_SHORT ? ShortFieldValue(static_cast<int16_t>(v))
                                               : IntFieldValue(static_cast<int32_t>(v));
            return true;
        }
        case MEMTABLE_FIELD_FLOAT: {
            if (!LeadsWithNumber(field, true)) {
                why = CTextImporter::REFUSED_NOT_A_NUMBER;
                return false;
            }
            const float v = static_cast<float>(LeadingDoublePadded(field));
            if (!std::isfinite(v)) {
                why = CTextImporter::REFUSED_OUT_OF_RANGE;
                return false;
            }
            out = FloatFieldValue(v);
            return true;
        }
        default:
            out = IntFieldValue(0);
            return true;
    }
}

// Whether a line holds nothing but blanks.
bool IsBlankLine(std::string_view line) {
    for (char c : line)
        if (!IsBlank(c)) return false;
    return true;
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
    if (LoadParamTree(xml)) {
        ReadProtocolNameLists(xml, m_independentNames, m_gsmNames);
        ReadProtocolItemNames(xml, kLte, m_lteNames);
    }
}

CTextImporter::~CTextImporter() = default;

CString CTextImporter::EffectiveSeparator(const CString& separator) {
    if (!separator.IsEmpty() && CString(" -:.").Find(separator[0]) >= 0) return separator + " ";
    return separator;
}

void CTextImporter::SplitLine(std::string_view line, std::string_view sep,
                              std::vector<std::string_view>& fields, bool trim) {
    fields.resize(line.size() + 1);
    fields.resize(SplitAt(line, sep, fields.data(), trim));
}

bool CTextImporter::LoadProtocolLists() {
    CMarkupMSXML xml;
    if (!LoadParamTree(xml)) {
        LogioMessageBox("加载配置文件失败！文本文件不能正常导入！", MB_OK | MB_ICONSTOP);
        return false;
    }
    ReadProtocolNameLists(xml, m_independentNames, m_gsmNames);
    ReadProtocolItemNames(xml, kLte, m_lteNames);
    return true;
}

bool CTextImporter::PrepareColumns() {
    if ((m_independentNames.empty() || m_gsmNames.empty() || m_lteNames.empty()) &&
        !LoadProtocolLists())
        return false;
    m_ieList.clear();
    m_columnTypes.clear();
    m_columnIEs.clear();
    m_columns.clear();
    m_timeColumn = kNoValue;
    m_timeCache = TimeTextCache();
    m_fieldsNeeded = 0;
    m_refusals = Refusals();
    // Mapped IEs by protocol; those of no protocol (time, position) count for none.
    int gsm = 0, td = 0, lte = 0;
    for (const auto& [column, name] : m_columnMap) {
        const int ie = g_sysProject.GetIEID(name);
        if (ie == kNoValue || column < 0) continue;
        if (!Contains(m_independentNames, name)) {
            if (Contains(m_gsmNames, name))
                ++gsm;
            else if (Contains(m_lteNames, name))
                ++lte;
            else
                ++td;
        }
        m_fieldsNeeded = std::max(m_fieldsNeeded, static_cast<size_t>(column) + 1);
        const int type = g_sysProject.GetIEMemType(ie);
        if (name == kRecordTime)
            m_timeColumn = column;
        else
            m_ieList.push_back(ie);
        m_columnTypes[column] = type;
        m_columnIEs[column] = ie;
        const int8_t position = ie == kIELongitude ? 1 : ie == kIELatitude ? 2 : 0;
        m_columns.push_back({column, ie, type, position});
    }
    // The time column gives the row its time, not a value.
    std::erase_if(m_columns, [this](const Column& c) { return c.index == m_timeColumn; });
    // The user's choice; else LTE when most IEs are LTE ones, else TD-SCDMA,
    // GSM or both as their IEs say.
    if (!m_protocolChoice.IsEmpty())
        m_protocol = m_protocolChoice;
    else if (lte > td && lte > gsm)
        m_protocol = kLte;
    else if (gsm && td)
        m_protocol = "DOUBLEPROTOCOL";
    else if (gsm)
        m_protocol = "GSM";
    else if (td)
        m_protocol = "TD-SCDMA";
    return true;
}

void CTextImporter::Refuse(RefusalEnum why, int row, int column, std::string_view text,
                           int fields) {
    (why == REFUSED_TOO_FEW_FIELDS ? m_refusals.lines : m_refusals.fields)++;
    if (m_refusals.first.size() >= Refusals::kKept) return;
    Refusal r;
    r.why = why;
    r.line = m_lineNumber > 0 ? m_lineNumber : row;
    r.column = column;
    if (const auto it = m_titles.find(column); it != m_titles.end()) r.title = it->second;
    if (const auto it = m_columnMap.find(column); it != m_columnMap.end()) r.ie = it->second;
    if (text.size() > Refusals::kTextBytes) {
        // Cut before a character's continuation bytes, not inside it.
        size_t cut = Refusals::kTextBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text = text.substr(0, cut);
    }
    r.text = CString(text);
    r.fields = fields;
    r.needed = static_cast<int>(m_fieldsNeeded);
    m_refusals.first.push_back(std::move(r));
}

void CTextImporter::ReadTitles(const CString& line) {
    m_titles.clear();
    std::vector<std::string_view> fields;
    SplitLine(line.str(), EffectiveSeparator(m_separator).str(), fields, true);
    for (const auto& [column, name] : m_columnMap)
        if (column >= 0 && static_cast<size_t>(column) < fields.size())
            m_titles[column] = CString(fields[column]);
}

void CTextImporter::PrepareLine() {
    if (m_separatorSource != m_separator || m_effectiveSeparator.IsEmpty()) {
        m_separatorSource = m_separator;
        m_effectiveSeparator = EffectiveSeparator(m_separator);
    }
    if (m_formatSource != m_dateFormat || m_timeFormat == kUnknownFormat) {
        m_formatSource = m_dateFormat;
        m_timeFormat = TimeTextFormatByName(m_dateFormat);
    }
    m_rowIEs.resize(m_columns.size());
    m_rowValues.resize(m_columns.size());
}

CMemDataRow* CTextImporter::ParseLine(const CString& line, int row, double* timeMin,
                                      double* timeMax) {
    PrepareLine();
    return ParseFields(line.str(), row, timeMin, timeMax, nullptr);
}

CMemDataRow* CTextImporter::ParseFields(std::string_view line, int row, double* timeMin,
                                        double* timeMax, RowPosition* position) {
    // The line is copied where numbers may be read a word at a time past
    // its end. This room and the fields' only grow: they are not filled
    // again for every line.
    if (m_line.size() < line.size() + timetext::kPadding)
        m_line.resize(line.size() + timetext::kPadding);
    if (!line.empty()) std::memcpy(m_line.data(), line.data(), line.size());
    if (m_fields.size() <= line.size()) m_fields.resize(line.size() + 1);
    const std::string_view* const fields = m_fields.data();
    const std::string_view sep = m_effectiveSeparator.str();
    const size_t count =
        SplitAt(std::string_view(m_line.data(), line.size()), sep, m_fields.data(), true);
    // A separator that ends the line is no split point, but it still ends a
    // field: "1,2," has the three fields a mapping may count on, the last empty.
    const size_t present = count + (!sep.empty() && line.size() >= sep.size() &&
                                    line.substr(line.size() - sep.size()) == sep);
    // A line cut short is no row: its missing fields are no values of the IEs.
    if (present < m_fieldsNeeded) {
        Refuse(REFUSED_TOO_FEW_FIELDS, row, -1, {}, static_cast<int>(present));
        return nullptr;
    }
    auto* result = new CMemDataRow;
    result->SetSynFieldValue(row);
    result->SetRecordTime(kNoValueD);
    // The row's values are gathered first and go into the row in one step.
    int32_t* const ies = m_rowIEs.data();
    uniFieldValue* const values = m_rowValues.data();
    int n = 0;
    RowPosition at;
    if (m_timeColumn >= 0) {
        // Past the last split point: the empty field after a final separator
        // (in the copied line, whose padding may be read).
        const std::string_view field = static_cast<size_t>(m_timeColumn) < count
                                           ? fields[m_timeColumn]
                                           : std::string_view(m_line.data() + line.size(), 0);
        const double t = ParseTimeSeconds(field, m_timeFormat, &m_timeCache);
        result->SetRecordTime(t);
        // A time that does not parse leaves the stream's time span alone.
        if (t != kNoValueD && timeMin && timeMax) Widen(t, *timeMin, *timeMax);
        if (t == kNoValueD) [[unlikely]]
            Refuse(REFUSED_NOT_A_TIME, row, m_timeColumn, field);
    }
    for (const Column& c : m_columns) {
        // A field past the last split point is the empty one after a final separator.
        if (static_cast<size_t>(c.index) >= count) continue;
        const std::string_view field = fields[c.index];
        if (field.empty()) continue;
        RefusalEnum why;
        if (!ConvertField(field, c.type, values[n], why)) [[unlikely]] {
            Refuse(why, row, c.index, field);
            continue;
        }
        ies[n] = c.ie;
        // The row answers for an IE with its first value.
        if (c.position) [[unlikely]] {
            if (c.position == 1 && !at.hasLon) {
                at.hasLon = true;
                at.lon = values[n];
            } else if (c.position == 2 && !at.hasLat) {
                at.hasLat = true;
                at.lat = values[n];
            }
        }
        ++n;
    }
    if (position) *position = at;
    result->AppendIEs(ies, values, n);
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
    m_lteNames.clear();
    m_protocolChoice.Empty();
    m_titles.clear();
    m_lineNumber = 0;
    m_timeColumn = kNoValue;
}

int CTextImporter::Import(const CString& path, ILogfile** logfile) {
    double timeMin = kNoValueD, timeMax = kNoValueD;
    double lonMin = kNoValueD, lonMax = kNoValueD, latMin = kNoValueD, latMax = kNoValueD;
    int rows = 0, result = 1;
    const CString fileName = platform::PathFileName(path);
    if (logfile) *logfile = nullptr;
    m_refusals = Refusals();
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
        m_lineNumber = 0;
        if (m_headLine && file.ReadLine(line)) {
            m_lineNumber = 1;
            ReadTitles(line);
        }
        PrepareLine();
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
            ++m_lineNumber;
            // A blank line carries nothing: no row, nothing to report.
            if (IsBlankLine(line.str())) continue;
            RowPosition at;
            CMemDataRow* row = ParseFields(line.str(), rows + 1, &timeMin, &timeMax, &at);
            if (!row) continue;
            ++rows;
            if (at.hasLon && at.hasLat) {
                const double x = at.lon.fValue, y = at.lat.fValue;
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
