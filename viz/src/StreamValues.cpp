/*
 * Resolves IE names or numbers to descriptions of numeric IEs and reads their values out of a
 * stream's rows as columns of doubles, with NaN for absent or no-value entries. FindIE and
 * NumericIEs consult the IE table of g_project, which must be set first. ReadColumns keeps one
 * slot per row, while ReadPresentValues keeps only the values present; both rest on ForEachValue,
 * which walks each row's IEs once and maps them to columns through a table indexed by IE number.
 * ReadTimes and TimeText follow the same no-value convention for record times.
 */
#include "viz/StreamValues.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "host/tables/IETable.h"
#include "logio/host/DTTime.h"
#include "logio/host/HostDefs.h"
#include "logio/host/IENumbers.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"

namespace viz {
namespace {

IERef RefOf(const IEInfo& info) {
    IERef ie;
    ie.number = info.number;
    ie.name = info.name.str();
    // A unit of "-" means none and is stored as empty text.
    ie.unit = info.unit == "-" ? "" : info.unit.str();
    // The range counts only when both ends are set; otherwise DefaultBins falls back to the data's
    // own minimum and maximum.
    ie.hasRange = info.minValue != kNoValueD && info.maxValue != kNoValueD;
    ie.min = info.minValue;
    ie.max = info.maxValue;
    return ie;
}

bool IsNumeric(int memType) {
    return memType == MEMTABLE_FIELD_BOOL || memType == MEMTABLE_FIELD_SHORT ||
           memType == MEMTABLE_FIELD_INT || memType == MEMTABLE_FIELD_FLOAT;
}

double NumberOf(MemTableFieldTypeEnum type, const uniFieldValue& v) {
    double d;
    switch (type) {
    // A bool is 1 or 0 and never missing.
    case MEMTABLE_FIELD_BOOL: return v.bValue ? 1 : 0;
    case MEMTABLE_FIELD_SHORT: d = v.sValue; break;
    case MEMTABLE_FIELD_INT: d = v.iValue; break;
    case MEMTABLE_FIELD_FLOAT: d = v.fValue; break;
    default: return NAN;
    }
    // The no-value marker and infinities become NaN, so callers test for one kind of gap.
    return d == kNoValueD || !std::isfinite(d) ? NAN : d;
}

}  // namespace

bool FindIE(const std::string& text, IERef& ie, std::string& error) {
    const CIETable* table = g_project.GetIETable();
    const IEInfo* info = table ? table->FindByName(text.c_str()) : nullptr;
    // The name is tried first; only then is all-digit text taken as an IE number, e.g. "33358" as
    // number 33358. Fewer than 9 digits keep atoi within int range.
    if (!info && table && !text.empty() && text.find_first_not_of("0123456789") == std::string::npos &&
        text.size() < 9)
        info = table->FindByNumber(std::atoi(text.c_str()));
    if (!info) {
        error = "no IE named " + text + " (logio ie list)";
        return false;
    }
    // The record time IE and IEs of non-numeric types are refused, since they hold nothing to bin
    // or count.
    if (info->number == kIERecordTime || !IsNumeric(info->memType)) {
        error = "IE " + info->name.str() + " holds " +
                (info->number == kIERecordTime ? "the record time" : "texts") +
                ", not values that can be counted";
        return false;
    }
    ie = RefOf(*info);
    return true;
}

bool Carries(const IDataStream& stream, const IERef& ie) {
    // Matching is by exact, case-sensitive name against the stream's IE names.
    for (const CString& n : stream.GetIENames())
        if (n.str() == ie.name) return true;
    return false;
}

std::vector<IERef> NumericIEs(const IDataStream& stream) {
    std::vector<IERef> out;
    const CIETable* table = g_project.GetIETable();
    if (!table) return out;
    for (const CString& n : stream.GetIENames()) {
        const IEInfo* info = table->FindByName(n);
        // IEs the table does not know, the record time and non-numeric IEs are left out.
        if (info && info->number != kIERecordTime && IsNumeric(info->memType))
            out.push_back(RefOf(*info));
    }
    return out;
}

namespace {

// Calls put(k, r, value) for the first value of each of ies[k] in row r, in
// row order; one pass over each row's values. An IE asked for twice is put in
// its first column only (k of its first place).
template <class Put>
void ForEachValue(const std::map<int, CMemDataRow*>& rows, std::span<const int> ies, Put put) {
    // top sizes the lookup table; the smallest lookup table that can hold each IE asked for.
    int top = -1;
    for (int ie : ies) top = std::max(top, ie);
    // IE number -> its column, -1 for IEs not asked for.
    std::vector<int> slot(static_cast<size_t>(top + 1), -1);
    // Filled back to front, so an IE asked for twice ends up mapped to its first position.
    for (size_t k = ies.size(); k-- > 0;)
        if (ies[k] >= 0) slot[static_cast<size_t>(ies[k])] = static_cast<int>(k);
    // Row index at which each column was last filled, so the first value wins.
    std::vector<size_t> filled(ies.size(), SIZE_MAX);
    size_t r = 0;
    // r counts every map entry, null rows included, so row positions follow the map's order; a
    // null row just leaves its slots unput.
    for (const auto& [number, row] : rows) {
        if (row) {
            const int count = row->GetIECount();
            for (int i = 0; i < count; ++i) {
                const int ie = row->GetParamID(i);
                // IE numbers above top have no slot and are skipped before indexing the table.
                if (ie > top || slot[static_cast<size_t>(ie)] < 0) continue;
                const auto k = static_cast<size_t>(slot[static_cast<size_t>(ie)]);
                // A row holding an IE twice supplies only its first value.
                if (filled[k] == r) continue;
                filled[k] = r;
                put(k, r, NumberOf(row->GetParamType(i), row->GetParamValue(i)));
            }
        }
        ++r;
    }
}

// Makes every repeated IE's column a copy of its first column.
void CopyRepeats(std::span<const int> ies, std::vector<std::vector<double>>& columns) {
    // ForEachValue fills only the first column of a repeated IE, so the later columns are copied
    // from it here instead of staying NaN or empty.
    for (size_t k = 0; k < ies.size(); ++k)
        for (size_t j = 0; j < k; ++j)
            if (ies[j] == ies[k]) {
                columns[k] = columns[j];
                break;
            }
}

}  // namespace

std::vector<std::vector<double>> ReadColumns(const std::map<int, CMemDataRow*>& rows,
                                             std::span<const int> ies) {
    // Every cell starts as NaN, so a row lacking an IE reads as missing.
    std::vector<std::vector<double>> columns(ies.size(), std::vector<double>(rows.size(), NAN));
    ForEachValue(rows, ies, [&](size_t k, size_t r, double v) { columns[k][r] = v; });
    CopyRepeats(ies, columns);
    return columns;
}

std::vector<std::vector<double>> ReadPresentValues(const std::map<int, CMemDataRow*>& rows,
                                                   std::span<const int> ies) {
    std::vector<std::vector<double>> columns(ies.size());
    ForEachValue(rows, ies, [&](size_t k, size_t, double v) {
        // Values here lose their row positions, and the columns can differ in length.
        if (!std::isnan(v)) columns[k].push_back(v);
    });
    CopyRepeats(ies, columns);
    return columns;
}

Bins DefaultBins(const IERef& ie, const Summary& s) {
    // The IE's declared range wins over the data; with neither, a single boundary at 0 is used.
    if (ie.hasRange) return Bins::FromRange(ie.min, ie.max);
    if (s.count) return Bins::FromRange(s.min, s.max);
    return Bins({0});
}

std::vector<double> ReadTimes(const std::map<int, CMemDataRow*>& rows) {
    std::vector<double> out;
    out.reserve(rows.size());
    for (const auto& [number, row] : rows) {
        const double t = row ? row->GetRecordTime() : NAN;
        // The no-value marker becomes NaN, as a null row does.
        out.push_back(t == kNoValueD ? NAN : t);
    }
    return out;
}

std::string TimeText(double seconds) {
    if (std::isnan(seconds) || seconds == kNoValueD) return "none";
    // Values under two days are shown as a clock time from zero: 3725.5 gives "01:02:05.500" and
    // 90000 gives "25:00:00.000"; larger values go to CDTTime.
    if (seconds >= 0 && seconds < 86400.0 * 2) {
        // Rounding to whole milliseconds before splitting makes 59.9996 show as 00:01:00.000
        // rather than a field of 1000.
        const long long ms = std::llround(seconds * 1000);
        return CString::Formatted("%02lld:%02lld:%02lld.%03lld", ms / 3600000, ms / 60000 % 60,
                                  ms / 1000 % 60, ms % 1000)
            .str();
    }
    return CDTTime(seconds).ToString().str();
}

}  // namespace viz
