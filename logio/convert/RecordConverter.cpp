#include "logio/convert/RecordConverter.h"

#include <vector>

#include "logio/convert/ImportStreamState.h"
#include "logio/convert/TdValues.h"
#include "logio/host/HostDefs.h"
#include "logio/host/IENumbers.h"
#include "logio/host/Testdata.h"

namespace {

// Header IEs the converter writes beside the well-known ones.
constexpr int kIEServCellDistance = 2387;
constexpr int kIETestServiceType = 26770;

// Stream type of an outdoor handset stream: the one that gets distances.
constexpr int kOutdoorHandsetStream = 1;

// Field types that segment boundary completion fills in.
bool IsCompletedType(MemTableFieldTypeEnum type) {
    return type == MEMTABLE_FIELD_SHORT || type == MEMTABLE_FIELD_INT ||
           type == MEMTABLE_FIELD_FLOAT;
}

}  // namespace

bool RowInt(const CMemDataRow& row, int ie, int& value) {
    uniFieldValue v{};
    if (!row.GetIEValueByID(ie, v)) return false;
    switch (g_memDataType.GetType(ie)) {
    case MEMTABLE_FIELD_SHORT: value = v.sValue; break;
    case MEMTABLE_FIELD_BOOL: value = v.bValue ? 1 : 0; break;
    case MEMTABLE_FIELD_FLOAT: value = static_cast<int>(v.fValue); break;
    default: value = v.iValue; break;
    }
    return true;
}

bool RowFloat(const CMemDataRow& row, int ie, float& value) {
    uniFieldValue v{};
    if (!row.GetIEValueByID(ie, v)) return false;
    switch (g_memDataType.GetType(ie)) {
    case MEMTABLE_FIELD_FLOAT: value = v.fValue; break;
    case MEMTABLE_FIELD_SHORT: value = v.sValue; break;
    default: value = static_cast<float>(v.iValue); break;
    }
    return true;
}

RecordConverter::RecordConverter() = default;
RecordConverter::~RecordConverter() = default;

void RecordConverter::SetIESelection(const ImpIESettingMap* selection) {
    ConverterUnit::SetIESelection(selection);
    m_gsm.SetIESelection(selection);
    m_measurementBlocks.SetIESelection(selection);
    m_parameterBlocks.SetIESelection(selection);
    m_ltePlaceholder.SetIESelection(selection);
    m_lteUe.SetIESelection(selection);
    m_lteSecond.SetIESelection(selection);
}

void RecordConverter::SetTimeSpan(CMemDataRow* row, double t, ImportStreamState& stream) {
    row->SetRecordTime(t);
    if (t < stream.dFirstTime || stream.dFirstTime == kNoValueD)
        stream.dFirstTime = t;
    else if (t > stream.dLastTime)
        stream.dLastTime = t;
}

void RecordConverter::WriteCoordinates(double longitude, double latitude, bool sentinelFix,
                                       ImportStreamState& stream) {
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
    extend(x, stream.dMaxLongitude, stream.dMinLongitude);
    extend(y, stream.dMaxLatitude, stream.dMinLatitude);
}

void RecordConverter::WriteStandardHeader(CMemDataRow* row, const CTestdataBase& record,
                                          const CTestdataBase* cumulative,
                                          ImportStreamState& stream, bool sentinelFix,
                                          bool siteNeedsSelection) {
    row->SetSynFieldValue(stream.nSync);
    m_writer.WriteValue(kIERecordID, IntFieldValue(stream.nSync));
    SetTimeSpan(row, record.m_RecordTime.toSecond() + stream.dTimeOffset, stream);
    WriteCoordinates(record.m_dLongitude, record.m_dLatitude, sentinelFix, stream);
    if (stream.nStreamType == kOutdoorHandsetStream) {
        const double step =
            sentinelFix ? StepDistanceSentinel(record.m_dLongitude, record.m_dLatitude, stream)
                        : StepDistance(record.m_dLongitude, record.m_dLatitude, stream);
        m_writer.WriteValue(kIEDistance, FloatFieldValue(static_cast<float>(step)));
        if (m_siteDistance && cumulative && cumulative->m_pSCellPara &&
            (!siteNeedsSelection || m_writer.IsSelectedId(kIEServCellDistance))) {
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
    if (record.m_nSequenceNumber > 0)
        m_writer.WriteValue(kIESequenceNumber, IntFieldValue(record.m_nSequenceNumber));
    if (record.m_nSubType != 0)
        m_writer.WriteValue(kIEDeviceType, ShortFieldValue(record.m_nSubType));
    m_writer.WriteValue(kIERecordType, IntFieldValue(record.m_nRecordType));
    m_writer.WriteValue(kIENetworkMode, ShortFieldValue(static_cast<int16_t>(record.m_nNetworkMode)));
}

void RecordConverter::WriteShortHeader(CMemDataRow* row, const CTestdataBase& record,
                                       ImportStreamState& stream, bool withTypeAndMode) {
    row->SetSynFieldValue(stream.nSync);
    m_writer.WriteValue(kIERecordID, IntFieldValue(stream.nSync));
    SetTimeSpan(row, record.m_RecordTime.toSecond() + stream.dTimeOffset, stream);
    WriteCoordinates(record.m_dLongitude, record.m_dLatitude, false, stream);
    m_writer.WriteValue(kIETimeStamp, IntFieldValue(record.m_nTimeStamp));
    const double step = StepDistance(record.m_dLongitude, record.m_dLatitude, stream);
    m_writer.WriteValue(kIEDistance, FloatFieldValue(static_cast<float>(step)));
    m_writer.WriteValue(kIEMessageID, IntFieldValue(record.m_nMessageID));
    if (!withTypeAndMode) return;
    m_writer.WriteValue(kIERecordType, IntFieldValue(record.m_nRecordType));
    m_writer.WriteValue(kIENetworkMode, ShortFieldValue(static_cast<int16_t>(record.m_nNetworkMode)));
}

CMemDataRow* RecordConverter::ConvertTestRecord(CTestdataBase* record, CTestdataBase* cumulative,
                                                ImportStreamState* stream, int filterMode) {
    if (!record || !stream) return nullptr;
    // 1. events
    if (record->m_nRecordType == RECORD_EVENT) return ConvertEventRecord(*record, *stream, filterMode);

    // 2. network mode: GSM records go to the GSM unit
    if (record->m_nRecordType == RECORD_TYPE_16)
        m_gsm.SetNetworkMode(NETMODE_TD);
    else if (record->m_nNetworkMode != NETMODE_KEEP && record->m_nNetworkMode != NETMODE_KEEP_1)
        m_gsm.SetNetworkMode(record->m_nNetworkMode);
    if (m_gsm.GetNetworkMode() == NETMODE_GSM)
        return m_gsm.ConvertGsmRecord(record, cumulative, stream, filterMode);

    // 3. a new segment: its first row is completed with every IE the stream had
    const bool boundary = stream->nSync > 1 && record->m_bSegment != 0 &&
                          record->m_nNetworkMode != NETMODE_KEEP_1;
    std::vector<int> before;
    if (boundary) {
        before.assign(stream->ieNumbers.begin(), stream->ieNumbers.end());
        stream->dPrevLongitude = stream->dPrevLatitude = kNoValueD;
    }

    // 4. the row
    auto* row = new CConvertedRow();
    row->Reserve(kReserveTestRow);
    m_writer.SetContext(stream, filterMode, row);

    // 5. header
    const bool sentinelFix = stream->nLogVersion == kSentinelCoordinateVersion;
    WriteStandardHeader(row, *record, cumulative, *stream, sentinelFix, true);
    if (record->m_pServiceState)
        m_writer.WriteCodedIfSelected(CodeTdU8(record->m_pServiceState->n26770),
                                      record->m_pServiceState->n26770, kIETestServiceType);
    WriteMessageIEs(*record, *stream);

    // 6. serving-cell blocks of the cumulative record and the record's inline blocks
    WriteTdBlocks(*record, cumulative, *stream, filterMode);

    // 7. derived IEs, then the converter's lists and the units
    DeriveIEs(record, cumulative, stream, row);
    row->Reserve(row->GetIECount() + td::EstimateListValues(*record));
    m_writer.SetContext(stream, filterMode, row);
    WriteTransportChannels(*record, *stream);
    WriteAllocationList(*record, *stream);
    m_measurementBlocks.ConvertMeasurementBlocks(record, cumulative, row, stream, filterMode);
    m_parameterBlocks.ConvertParameterBlocks(record, cumulative, row, stream, filterMode);

    // 8. segment boundary completion
    for (int ie : before) {
        if (ie == kIERecordID || row->HasIE(ie)) continue;
        const MemTableFieldTypeEnum type = g_memDataType.GetType(ie);
        if (!IsCompletedType(type)) continue;
        uniFieldValue empty{};
        InitMemTableFieldByType(type, empty);
        m_writer.WriteValue(ie, empty);
    }

    // 9.
    row->Shrink();
    return row;
}

CMemDataRow* RecordConverter::ConvertTestRecordAndDerive(CTestdataBase* record,
                                                         CTestdataBase* cumulative,
                                                         ImportStreamState* stream,
                                                         int filterMode) {
    if (!record) return nullptr;
    TakeNetworkMode(*record);
    CMemDataRow* row = ConvertTestRecord(record, cumulative, stream, filterMode);
    if (row) {
        m_writer.SetContext(stream, filterMode, row);
        DeriveIEs(record, cumulative, stream, row);
    }
    return row;
}

CMemDataRow* RecordConverter::ConvertScannerRecord(CTestdataBase*, ImportStreamState*, int) {
    return nullptr;  // rows come with the scanner conversion
}

CMemDataRow* RecordConverter::ConvertGenericRecord(CTestdataBase* record,
                                                   CTestdataBase* cumulative,
                                                   ImportStreamState* stream, int filterMode) {
    if (!record || !stream) return nullptr;
    auto* row = new CConvertedRow();
    row->Reserve(kReserveTestRow);
    m_writer.SetContext(stream, filterMode, row);
    WriteStandardHeader(row, *record, cumulative, *stream, false, false);
    AfterGenericRow(row, record, stream, filterMode);
    row->Shrink();
    return row;
}

// The scanner parts come with the scanner conversion.
void RecordConverter::WriteScannerMeasurements(CMemDataRow*, CTestdataBase*, ImportStreamState*,
                                               int) {}
void RecordConverter::WriteScannerIEList(CMemDataRow*, CTestdataBase*, ImportStreamState*, int) {}
void RecordConverter::WriteScannerSummary(CMemDataRow*, CTestdataBase*, ImportStreamState*, int) {}
void RecordConverter::AfterGenericRow(CMemDataRow*, CTestdataBase*, ImportStreamState*, int) {}

CMemDataRow* RecordConverter::ConvertLteRecord(CTestdataBase* record, CTestdataBase* cumulative,
                                               ImportStreamState* stream, int filterMode) {
    if (!record || !stream) return nullptr;
    if (record->m_nRecordType == RECORD_EVENT) return ConvertEventRecord(*record, *stream, filterMode);
    CMemDataRow* row = nullptr;
    if (record->m_nSubType == 14)
        row = m_lteUe.ConvertLteUeRecord(record, cumulative, stream, filterMode);
    else if (record->m_nSubType == 15)
        row = m_lteSecond.ConvertLteSecondRecord(record, cumulative, stream, filterMode);
    if (row) row->Shrink();
    return row;
}

CMemDataRow* RecordConverter::ConvertLteEventRecord(CTestdataBase* record,
                                                    CTestdataBase* cumulative,
                                                    ImportStreamState* stream, int filterMode) {
    if (!record || !stream) return nullptr;
    if (record->m_nRecordType == RECORD_EVENT) return ConvertEventRecord(*record, *stream, filterMode);
    return m_ltePlaceholder.Convert(record, cumulative, stream, filterMode);
}

void RecordConverter::Reset() {
    m_networkMode = NETMODE_TD;
    m_gsm.SetNetworkMode(NETMODE_TD);
}

bool RecordConverter::TakeNetworkMode(const CTestdataBase& record) {
    if (record.m_nRecordType == RECORD_TYPE_16) {
        m_networkMode = NETMODE_TD;
        return false;
    }
    if (record.m_nNetworkMode != NETMODE_KEEP && record.m_nNetworkMode != NETMODE_KEEP_1)
        m_networkMode = record.m_nNetworkMode;
    return m_networkMode == NETMODE_GSM;
}
