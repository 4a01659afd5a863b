/*
 * Builds the parts of an imported row shared by every record family: record ID and sync, the
 * record time and the stream's time span, float coordinates and the stream's extent, the step and
 * serving-site distances of outdoor handset streams, and the filling-in at segment boundaries.
 * Each call reads and updates the per-stream state in ImportStreamState: the previous fix, the
 * site position cached for the last cell key, the first and last time and the coordinate bounds.
 * Values go through m_writer, whose context names the row being built. BeginSegment captures the
 * stream's IE list before a segment's first row, and CompleteSegment then gives that finished row
 * the empty value of each listed number IE it lacks.
 */
#include "logio/convert/ConverterUnit.h"

#include "logio/convert/ImportStreamState.h"
#include "logio/host/Factory.h"
#include "logio/host/HostFunctions.h"
#include "logio/host/IENumbers.h"
#include "logio/host/Project.h"
#include "logio/host/Testdata.h"

namespace {
// Cell keys -1 and -2 seen as unsigned: no serving cell.
constexpr unsigned int kFirstNoCellKey = 0xFFFFFFFEu;

// WriteStandardHeader fills this with the metres from the cumulative record's position to the
// serving cell's site, or -255 when either is unknown.
constexpr int kIEServCellDistance = 2387;

// Stream type of an outdoor handset stream: the one that gets distances.
constexpr int kOutdoorHandsetStream = 1;

// Field types that segment boundary completion fills in.
bool IsCompletedType(MemTableFieldTypeEnum type) {
    // Only these three types are filled in by CompleteSegment; an IE of any other type, such as a
    // text or a bool, stays absent from a segment's first row.
    return type == MEMTABLE_FIELD_SHORT || type == MEMTABLE_FIELD_INT ||
           type == MEMTABLE_FIELD_FLOAT;
}
}  // namespace

ConverterUnit::ConverterUnit() { g_sysProject.GetIETable(); }

void ConverterUnit::SetIESelection(const ImpIESettingMap* selection) {
    m_writer.SetSelection(selection);
    // A null selection also counts as empty, so both give a basic-only writer.
    m_writer.SetBasicOnly(!selection || selection->empty());
}

double ConverterUnit::SiteDistance(unsigned int cellKey, double longitude, double latitude,
                                   ImportStreamState& stream) {
    // The mapper is asked again only when the cell changes. Consecutive records on one cell reuse
    // the cached site, even when it is -255, so an unknown cell is not looked up for each record.
    if (static_cast<int>(cellKey) != stream.nCachedSiteKey) {
        stream.nCachedSiteKey = static_cast<int>(cellKey);
        // A cell the mapper does not know has no site, whatever the last one had.
        stream.dCachedSiteLongitude = stream.dCachedSiteLatitude = kNoValueD;
        if (m_mapper)
            m_mapper->GetSitePosition(m_siteProtocol, cellKey, stream.dCachedSiteLongitude,
                                      stream.dCachedSiteLatitude);
    }
    // A site the mapper left at -255 fails the range test because |-255| > 180, so the result is
    // -255 rather than a distance to a bogus point.
    if (!IsGeographic(stream.dCachedSiteLongitude, stream.dCachedSiteLatitude)) return kNoValueD;
    return CalDistance(longitude, latitude, stream.dCachedSiteLongitude,
                       stream.dCachedSiteLatitude);
}

double ConverterUnit::DistanceToSite(unsigned int cellKey, double longitude, double latitude,
                                     ImportStreamState& stream) {
    // Keys -1 and -2 become 0xFFFFFFFF and 0xFFFFFFFE as unsigned, so one comparison rejects both.
    // A fix outside ±180/±90 also gives -255.
    if (cellKey >= kFirstNoCellKey || !IsGeographic(longitude, latitude)) return kNoValueD;
    return SiteDistance(cellKey, longitude, latitude, stream);
}

double ConverterUnit::DistanceToSiteSentinel(unsigned int cellKey, double x, double y,
                                             ImportStreamState& stream) {
    // Only an exact -1 in x or y counts as no fix here; the values are not range-checked.
    if (cellKey >= kFirstNoCellKey || x == kNoFixSentinel || y == kNoFixSentinel) return kNoValueD;
    return SiteDistance(cellKey, x, y, stream);
}

double ConverterUnit::Step(bool valid, double longitude, double latitude,
                           ImportStreamState& stream) {
    // A missing fix clears the previous one, so the next valid fix counts as a first fix and gives
    // 0 instead of a jump across the gap.
    if (!valid) {
        stream.dPrevLongitude = stream.dPrevLatitude = kNoValueD;
        return 0;
    }
    double distance = 0;
    if (stream.dPrevLongitude != kNoValueD && stream.dPrevLatitude != kNoValueD) {
        distance = CalDistance(longitude, latitude, stream.dPrevLongitude, stream.dPrevLatitude);
        // dLastStepDistance changes only when a distance was measured, not on a first or missing
        // fix.
        stream.dLastStepDistance = distance;
    }
    stream.dPrevLongitude = longitude;
    stream.dPrevLatitude = latitude;
    return distance;
}

double ConverterUnit::StepDistance(double longitude, double latitude, ImportStreamState& stream) {
    return Step(IsGeographic(longitude, latitude), longitude, latitude, stream);
}

double ConverterUnit::StepDistanceSentinel(double x, double y, ImportStreamState& stream) {
    return Step(x != kNoFixSentinel && y != kNoFixSentinel, x, y, stream);
}

void ConverterUnit::SetTimeSpan(CMemDataRow* row, double t, ImportStreamState& stream) {
    row->SetRecordTime(t);
    // -255 as the first time means unset. For times 10, 5, 20 the first time goes 10 then 5, and
    // only 20 sets the last time: a time that moves the first time back leaves the last time
    // alone.
    if (t < stream.dFirstTime || stream.dFirstTime == kNoValueD)
        stream.dFirstTime = t;
    else if (t > stream.dLastTime)
        stream.dLastTime = t;
}

void ConverterUnit::WriteCoordinates(double longitude, double latitude, bool sentinelFix,
                                     ImportStreamState& stream) {
    // Each coordinate is judged on its own, so a valid longitude is kept even when the latitude is
    // invalid.
    const bool lonValid = sentinelFix ? longitude != kNoFixSentinel : std::abs(longitude) <= 180;
    const bool latValid = sentinelFix ? latitude != kNoFixSentinel : std::abs(latitude) <= 90;
    const float x = lonValid ? static_cast<float>(longitude) : static_cast<float>(kNoValueD);
    const float y = latValid ? static_cast<float>(latitude) : static_cast<float>(kNoValueD);
    m_writer.WriteValue(kIELongitude, FloatFieldValue(x));
    m_writer.WriteValue(kIELatitude, FloatFieldValue(y));
    // Each valid coordinate widens both bounds (a first one sets both, so a
    // stream moving one way only still gets its minimum); -255 changes none.
    auto extend = [](double v, double& maxV, double& minV) {
        if (v == kNoValueD) return;
        if (v > maxV || maxV == kNoValueD) maxV = v;
        if (v < minV || minV == kNoValueD) minV = v;
    };
    // The bounds take the float-rounded values, so they match what was written to the row.
    extend(x, stream.dMaxLongitude, stream.dMinLongitude);
    extend(y, stream.dMaxLatitude, stream.dMinLatitude);
}

void ConverterUnit::WriteStandardHeader(CMemDataRow* row, const CTestdataBase& record,
                                        const CTestdataBase* cumulative, ImportStreamState& stream,
                                        bool sentinelFix, bool siteNeedsSelection) {
    row->SetSynFieldValue(stream.nSync);
    m_writer.WriteValue(kIERecordID, IntFieldValue(stream.nSync));
    // The stream's time offset is added to the record's seconds before the time span is updated.
    SetTimeSpan(row, record.m_RecordTime.toSecond() + stream.dTimeOffset, stream);
    WriteCoordinates(record.m_dLongitude, record.m_dLatitude, sentinelFix, stream);
    // Only outdoor handset streams get the step distance and the site distance; a first or missing
    // fix writes a step of 0.
    if (stream.nStreamType == kOutdoorHandsetStream) {
        const double step =
            sentinelFix ? StepDistanceSentinel(record.m_dLongitude, record.m_dLatitude, stream)
                        : StepDistance(record.m_dLongitude, record.m_dLatitude, stream);
        m_writer.WriteValue(kIEDistance, FloatFieldValue(static_cast<float>(step)));
        // The site distance needs site distances switched on, a cumulative record with a
        // serving-cell parameter block and, when siteNeedsSelection is set, IE 2387 selected.
        if (m_siteDistance && cumulative && cumulative->m_pSCellPara &&
            (!siteNeedsSelection || m_writer.IsSelectedId(kIEServCellDistance))) {
            // The cell key and the position come from the cumulative record, not from this
            // record's own coordinates.
            const auto key = static_cast<unsigned int>(cumulative->m_pSCellPara->nCellID);
            const double lon = cumulative->m_BasicInfo.dLongitude;
            const double lat = cumulative->m_BasicInfo.dLatitude;
            const double d = sentinelFix ? DistanceToSiteSentinel(key, lon, lat, stream)
                                         : DistanceToSite(key, lon, lat, stream);
            m_writer.WriteValue(kIEServCellDistance, FloatFieldValue(static_cast<float>(d)));
        }
    }
    m_writer.WriteValue(kIETimeStamp, IntFieldValue(record.m_nTimeStamp));
    m_writer.WriteValue(kIEMessageID, IntFieldValue(record.m_nMessageID));
    m_writer.WriteValue(kIERecordText, MakeTextFieldValue(record.m_strRecordText.data(),
                                                          record.m_strRecordText.size()));
    m_writer.WriteValue(kIERecordChannel, ShortFieldValue(record.m_nChannel));
    m_writer.WriteValue(kIERecordStatus, ShortFieldValue(record.m_nStatus));
    // A sequence number of 0 or less, and a subtype of 0, are left out of the row.
    if (record.m_nSequenceNumber > 0)
        m_writer.WriteValue(kIESequenceNumber, IntFieldValue(record.m_nSequenceNumber));
    if (record.m_nSubType != 0)
        m_writer.WriteValue(kIEDeviceType, ShortFieldValue(record.m_nSubType));
    m_writer.WriteValue(kIERecordType, IntFieldValue(record.m_nRecordType));
    m_writer.WriteValue(kIENetworkMode,
                        ShortFieldValue(static_cast<int16_t>(record.m_nNetworkMode)));
}

std::vector<int> ConverterUnit::BeginSegment(const CTestdataBase& record,
                                             ImportStreamState& stream) {
    // No boundary on the stream's first row (sync 1 or less), on a record not marked as a segment,
    // or in network mode NETMODE_KEEP_1.
    if (stream.nSync <= 1 || record.m_bSegment == 0 || record.m_nNetworkMode == NETMODE_KEEP_1)
        return {};
    // Clearing the previous fix makes the segment's first step 0, which works only when this runs
    // before WriteStandardHeader for that row.
    stream.dPrevLongitude = stream.dPrevLatitude = kNoValueD;
    // The result is a copy, so later growth of the stream's list does not change it.
    return {stream.ieNumbers.begin(), stream.ieNumbers.end()};
}

void ConverterUnit::CompleteSegment(CMemDataRow* row, const std::vector<int>& before) {
    for (int ie : before) {
        // The record ID is never completed, and an IE the row already holds keeps its value.
        if (ie == kIERecordID || m_writer.Find(*row, ie) >= 0) continue;
        const MemTableFieldTypeEnum type = g_memDataType.GetType(ie);
        if (!IsCompletedType(type)) continue;
        uniFieldValue empty{};
        InitMemTableFieldByType(type, empty);
        m_writer.WriteValue(ie, empty);
    }
}
