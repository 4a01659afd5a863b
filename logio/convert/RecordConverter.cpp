/*
 * Builds one row per decoded record and picks the builder by record type and network mode: event
 * records become event rows, test records in GSM mode go to the GSM unit, LTE subtypes go to their
 * LTE units, and the rest are built here from a header, TD-SCDMA blocks, derived IEs and lists.
 * m_writer is pointed at the stream, filter mode and row with SetContext before values are written
 * through it, and is pointed at the row again after steps that hand the row to other code. The GSM
 * unit's network mode carries over from record to record until Reset. Rows are allocated with new
 * and handed to the caller, and null comes back when the record or stream is missing.
 */
#include "logio/convert/RecordConverter.h"

#include <vector>

#include "logio/convert/ImportStreamState.h"
#include "logio/convert/TdValues.h"
#include "logio/host/HostDefs.h"
#include "logio/host/IENumbers.h"
#include "logio/host/Testdata.h"

namespace {

// Header IE the converter writes beside the well-known ones.
constexpr int kIETestServiceType = 26770;

}  // namespace

// The union member read follows the field type the global type table gives for the IE. A short is
// widened, a bool becomes 0 or 1, and a float is truncated toward zero (3.9 gives 3, -2.7 gives
// -2). On false, value is left as it was.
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

// A float is copied and a short is widened. Every other field type, bool included, is read through
// the integer member.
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

// The base and all six units get the same selection so they filter alike. CacheScannerSelection
// comes last because it rebuilds the scanner family bits from the selection m_writer now reports.
void RecordConverter::SetIESelection(const ImpIESettingMap* selection) {
    ConverterUnit::SetIESelection(selection);
    m_gsm.SetIESelection(selection);
    m_measurementBlocks.SetIESelection(selection);
    m_parameterBlocks.SetIESelection(selection);
    m_ltePlaceholder.SetIESelection(selection);
    m_lteUe.SetIESelection(selection);
    m_lteSecond.SetIESelection(selection);
    CacheScannerSelection();
}

// The stream's sync goes both into the row's sync field and into the record ID IE. The type and
// mode IEs are added only when withTypeAndMode is set, and ConvertScannerRecord passes false.
void RecordConverter::WriteShortHeader(CMemDataRow* row, const CTestdataBase& record,
                                       ImportStreamState& stream, bool withTypeAndMode) {
    row->SetSynFieldValue(stream.nSync);
    m_writer.WriteValue(kIERecordID, IntFieldValue(stream.nSync));
    // The row time is the record's time in seconds plus the stream's offset, so a record at 100 s
    // with an offset of 3600 gives 3700.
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
    // With no record or no stream, nothing is allocated.
    if (!record || !stream) return nullptr;
    // 1. events
    if (record->m_nRecordType == RECORD_EVENT) return ConvertEventRecord(*record, *stream, filterMode);

    // 2. network mode: GSM records go to the GSM unit
    if (record->m_nRecordType == RECORD_TYPE_16)
        m_gsm.SetNetworkMode(NETMODE_TD);
    else if (record->m_nNetworkMode != NETMODE_KEEP && record->m_nNetworkMode != NETMODE_KEEP_1)
        m_gsm.SetNetworkMode(record->m_nNetworkMode);
    // This test runs after the update above. A record naming GSM goes to the GSM unit, and so does
    // a later record whose mode is one of the two keep values. A type 16 record has just forced
    // TD, so it never goes there.
    if (m_gsm.GetNetworkMode() == NETMODE_GSM)
        return m_gsm.ConvertGsmRecord(record, cumulative, stream, filterMode);

    // 3. a new segment: its first row is completed with every IE the stream had
    const std::vector<int> before = BeginSegment(*record, *stream);

    // 4. the row
    auto* row = new CConvertedRow();
    // Reserving up front keeps the row from growing value by value while the header and blocks are
    // written.
    row->Reserve(kReserveTestRow);
    // The writer must target this row and stream before the header, because WriteMessageIEs and
    // WriteTdBlocks write only through m_writer.
    m_writer.SetContext(stream, filterMode, row);

    // 5. header
    const bool sentinelFix = stream->nLogVersion == kSentinelCoordinateVersion;
    // Only logs of kSentinelCoordinateVersion get the -1 coordinate handling.
    WriteStandardHeader(row, *record, cumulative, *stream, sentinelFix, true);
    // The service state block is optional. Its value is written coded under kIETestServiceType,
    // and only when that IE is selected.
    if (record->m_pServiceState)
        m_writer.WriteCodedIfSelected(CodeTdU8(record->m_pServiceState->n26770),
                                      record->m_pServiceState->n26770, kIETestServiceType);
    WriteMessageIEs(*record, *stream);

    // 6. serving-cell blocks of the cumulative record and the record's inline blocks
    WriteTdBlocks(*record, cumulative, *stream, filterMode);

    // 7. derived IEs, then the converter's lists and the units
    DeriveIEs(record, cumulative, stream, row);
    // The second reservation adds the record's estimated list values to what the row already
    // holds.
    row->Reserve(row->GetIECount() + td::EstimateListValues(*record));
    // SetContext is called again so the lists are written into this row and stream whatever
    // DeriveIEs left in the writer.
    m_writer.SetContext(stream, filterMode, row);
    WriteTransportChannels(*record, *stream);
    WriteAllocationList(*record, *stream);
    // These units take the row and stream directly instead of going through m_writer.
    m_measurementBlocks.ConvertMeasurementBlocks(record, cumulative, row, stream, filterMode);
    m_parameterBlocks.ConvertParameterBlocks(record, cumulative, row, stream, filterMode);

    // 8. segment boundary completion
    CompleteSegment(row, before);

    // 9.
    row->Shrink();
    return row;
}

// The derived IEs run twice: once inside ConvertTestRecord, and again here after the writer is
// pointed back at the returned row. This includes rows from the GSM unit and event rows.
// TakeNetworkMode updates m_networkMode, which is separate from the GSM unit's mode that
// ConvertTestRecord sets.
CMemDataRow* RecordConverter::ConvertTestRecordAndDerive(CTestdataBase* record,
                                                         CTestdataBase* cumulative,
                                                         ImportStreamState* stream,
                                                         int filterMode) {
    // Only the record is checked here, because ConvertTestRecord returns null itself when the
    // stream is missing.
    if (!record) return nullptr;
    TakeNetworkMode(*record);
    CMemDataRow* row = ConvertTestRecord(record, cumulative, stream, filterMode);
    if (row) {
        m_writer.SetContext(stream, filterMode, row);
        DeriveIEs(record, cumulative, stream, row);
    }
    return row;
}

CMemDataRow* RecordConverter::ConvertGenericRecord(CTestdataBase* record,
                                                   CTestdataBase* cumulative,
                                                   ImportStreamState* stream, int filterMode) {
    if (!record || !stream) return nullptr;
    auto* row = new CConvertedRow();
    row->Reserve(kReserveTestRow);
    m_writer.SetContext(stream, filterMode, row);
    // No sentinel handling and a false last flag, unlike the test-record header.
    WriteStandardHeader(row, *record, cumulative, *stream, false, false);
    AfterGenericRow(row, record, stream, filterMode);
    row->Shrink();
    return row;
}

// Empty here; as a virtual hook it lets a derived converter add to generic rows before they are
// shrunk.
void RecordConverter::AfterGenericRow(CMemDataRow*, CTestdataBase*, ImportStreamState*, int) {}

CMemDataRow* RecordConverter::ConvertLteRecord(CTestdataBase* record, CTestdataBase* cumulative,
                                               ImportStreamState* stream, int filterMode) {
    if (!record || !stream) return nullptr;
    if (record->m_nRecordType == RECORD_EVENT) return ConvertEventRecord(*record, *stream, filterMode);
    CMemDataRow* row = nullptr;
    // Only subtypes 14 and 15 have units, so every other non-event LTE record yields null.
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

// Both the converter's own mode and the GSM unit's mode return to TD.
void RecordConverter::Reset() {
    m_networkMode = NETMODE_TD;
    m_gsm.SetNetworkMode(NETMODE_TD);
}

// A type 16 record forces TD and returns false. The keep values leave the earlier mode in place,
// so a GSM record followed by a keep record still returns true.
bool RecordConverter::TakeNetworkMode(const CTestdataBase& record) {
    if (record.m_nRecordType == RECORD_TYPE_16) {
        m_networkMode = NETMODE_TD;
        return false;
    }
    if (record.m_nNetworkMode != NETMODE_KEEP && record.m_nNetworkMode != NETMODE_KEEP_1)
        m_networkMode = record.m_nNetworkMode;
    return m_networkMode == NETMODE_GSM;
}
