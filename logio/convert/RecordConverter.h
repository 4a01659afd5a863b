// RecordConverter: turns decoded records into rows, one row per record, and
// keeps each stream's IE usage, time span and extent up to date.
#pragma once

#include <cstdint>
#include <list>
#include <set>

#include "logio/convert/ConverterUnits.h"
#include "logio/host/MemDataRow.h"

class CTestdataBase;
class CIE_TD_Code_List;
class CIE_SCell_Para;
class CIE_SCell_Meas;
class CIE_NCell_Meas;
class CIE_Channel_Para;
class CIE_Meas_Res;
class CIE_Layer12_Config_Para;
class CIE_Record_Block;
class IDecoder;
struct NCell_st;
struct ImportStreamState;

// The rows the converter makes: the host's row, nothing added.
class CConvertedRow : public CMemDataRow {
public:
    ~CConvertedRow() override = default;
};

// IE storage reserved before a row is filled.
constexpr int kReserveTestRow = 110;
constexpr int kReserveBlockRow = 50;
constexpr int kReserveShortRow = 10;

// The log version whose logs mark a missing fix by -1 in either coordinate.
constexpr int kSentinelCoordinateVersion = 110;

class RecordConverter : public ConverterUnit {
public:
    RecordConverter();
    ~RecordConverter() override;

    void SetIESelection(const ImpIESettingMap* selection) override;

    virtual CMemDataRow* ConvertTestRecord(CTestdataBase* record, CTestdataBase* cumulative,
                                           ImportStreamState* stream, int filterMode);
    // Rows of "DOUBLEPROTOCOL" streams: the short header and the protocol block.
    virtual CMemDataRow* ConvertDoubleProtocolRecord(CTestdataBase* record,
                                                     ImportStreamState* stream, int filterMode);
    // The short header, then the scanner's measurements, summary or LTE lists.
    virtual CMemDataRow* ConvertScannerRecord(CTestdataBase* record, ImportStreamState* stream,
                                              int filterMode);
    // The standard header only, then AfterGenericRow.
    virtual CMemDataRow* ConvertGenericRecord(CTestdataBase* record, CTestdataBase* cumulative,
                                              ImportStreamState* stream, int filterMode);
    // Rows of record-block records: the short header and the block's statistics.
    virtual CMemDataRow* ConvertBlockRecord(CTestdataBase* record, ImportStreamState* stream,
                                            int filterMode);

    // TD-SCDMA lists, and the blanking of IE groups no longer reported: each
    // Blank operation writes the empty value into the IEs of its group that
    // the stream already has.
    virtual void WriteNeighbourList(int cellCount, const NCell_st* cells, CMemDataRow* row,
                                    ImportStreamState* stream, int filterMode);
    virtual void BlankNeighbour(int index, CMemDataRow* row, ImportStreamState* stream,
                                int filterMode);
    virtual void WriteTimeslotConfig(const CIE_TD_Code_List* codes, CMemDataRow* row,
                                     ImportStreamState* stream, int filterMode);
    virtual void BlankTimeslotConfig(int index, CMemDataRow* row, ImportStreamState* stream);
    virtual void BlankCodeEntry(int index, CMemDataRow* row, ImportStreamState* stream);
    virtual void BlankTransportChannel(int index, CMemDataRow* row, ImportStreamState* stream);
    virtual void BlankMeasurementResultEntry(int index, CMemDataRow* row,
                                             ImportStreamState* stream);
    virtual void BlankShortResultEntry(int index, CMemDataRow* row, ImportStreamState* stream);
    virtual void BlankChannelGroupEntry(int index, CMemDataRow* row, ImportStreamState* stream);
    virtual void BlankConfigListEntry(int index, CMemDataRow* row, ImportStreamState* stream);
    virtual void BlankConfigShortEntry(int index, CMemDataRow* row, ImportStreamState* stream);
    virtual void BlankConfigLongEntry(int index, CMemDataRow* row, ImportStreamState* stream);
    virtual void WriteDoubleProtocolKind01(CMemDataRow* row, CTestdataBase* record,
                                           ImportStreamState* stream, int filterMode);
    virtual void WriteDoubleProtocolKind2(CMemDataRow* row, CTestdataBase* record,
                                          ImportStreamState* stream, int filterMode);
    virtual void WriteDoubleProtocolKind3(CMemDataRow* row, CTestdataBase* record,
                                          ImportStreamState* stream, int filterMode);
    virtual void BlankDoubleProtocolKind01(CMemDataRow* row, ImportStreamState* stream,
                                           int filterMode);
    virtual void BlankDoubleProtocolKind2(CMemDataRow* row, ImportStreamState* stream,
                                          int filterMode);
    virtual void BlankDoubleProtocolKind3(CMemDataRow* row, ImportStreamState* stream,
                                          int filterMode);
    // Scanner parts (ScannerRecords.cpp).
    virtual void WriteScannerMeasurements(CMemDataRow* row, CTestdataBase* record,
                                          ImportStreamState* stream, int filterMode);
    virtual void WriteScannerIEList(CMemDataRow* row, CTestdataBase* record,
                                    ImportStreamState* stream, int filterMode);
    virtual void WriteScannerSummary(CMemDataRow* row, CTestdataBase* record,
                                     ImportStreamState* stream, int filterMode);
    // Called by ConvertGenericRecord on its row; nothing here.
    virtual void AfterGenericRow(CMemDataRow* row, CTestdataBase* record,
                                 ImportStreamState* stream, int filterMode);

    // ConvertTestRecord, then the derived IEs once more on its row.
    CMemDataRow* ConvertTestRecordAndDerive(CTestdataBase* record, CTestdataBase* cumulative,
                                            ImportStreamState* stream, int filterMode);
    // LTE records: events as test records have them, subtypes 14 and 15 to
    // their units, nothing else.
    CMemDataRow* ConvertLteRecord(CTestdataBase* record, CTestdataBase* cumulative,
                                  ImportStreamState* stream, int filterMode);
    CMemDataRow* ConvertLteEventRecord(CTestdataBase* record, CTestdataBase* cumulative,
                                       ImportStreamState* stream, int filterMode);
    // The event row of an event of the whole log (UE 0), which the run copies
    // into every stream; null when events are not selected. It belongs to no
    // stream yet: the run registers its IEs with each stream it goes to.
    CMemDataRow* ConvertBroadcastEventRecord(const CTestdataBase& record, double timeOffset,
                                             int filterMode) {
        m_writer.SetStream(nullptr);
        return MakeEventRow(record, timeOffset, filterMode);
    }
    // The short row of a file mark; no selection applies.
    CMemDataRow* ConvertFileMarkRecord(CTestdataBase* record, double timeOffset);
    // Network mode back to TD-SCDMA, before a log's records flow.
    void Reset();
    // Takes the record's network mode; true when it is GSM now.
    bool TakeNetworkMode(const CTestdataBase& record);

    // The decoder the run hands over (not owned); the detailed decoding of
    // messages uses one decoder of its own.
    void SetDecoder(IDecoder* decoder) { m_decoder = decoder; }

    GsmUnit& Gsm() { return m_gsm; }

    // A row for cell k (from 1) of a row that carries several cells: the
    // stream's sync, the source's time, message ID, fix and network mode, and
    // the cell's values under the base number of each per-cell group.
    CMemDataRow* ExtractCellRow(const CMemDataRow& source, int cellIndex,
                                ImportStreamState* stream, int filterMode);
    // The same for rows of the measurement-block cell list (its two groups).
    CMemDataRow* ExtractMeasurementCellRow(const CMemDataRow& source, int cellIndex,
                                           ImportStreamState* stream, int filterMode);

protected:
    // The short header of double-protocol, block-record and scanner rows.
    void WriteShortHeader(CMemDataRow* row, const CTestdataBase& record,
                          ImportStreamState& stream, bool withTypeAndMode);
    // The event row of an event record; null when "Event" is not selected.
    CMemDataRow* MakeEventRow(const CTestdataBase& record, double timeOffset, int filterMode);
    // Event rows of event records with a handset; the stream's sync and
    // event name set are updated. Null for UE 0.
    CMemDataRow* ConvertEventRecord(const CTestdataBase& record, ImportStreamState& stream,
                                    int filterMode);
    // Message IEs of a test record's row.
    void WriteMessageIEs(const CTestdataBase& record, ImportStreamState& stream);
    // The derived IEs of a TD-SCDMA row.
    void DeriveIEs(CTestdataBase* record, CTestdataBase* cumulative, ImportStreamState* stream,
                   CMemDataRow* row);
    // The transport channels with a CRC, learned from the record's RRC message.
    void LearnCrcChannels(const CTestdataBase& record, ImportStreamState& stream);
    // The serving-cell blocks of the cumulative record and the record's own
    // small blocks and code list, into the writer's row.
    void WriteTdBlocks(const CTestdataBase& record, const CTestdataBase* cumulative,
                       ImportStreamState& stream, int filterMode);
    // The record's transport-channel lists and its allocation list.
    void WriteTransportChannels(const CTestdataBase& record, ImportStreamState& stream);
    void WriteAllocationList(const CTestdataBase& record, ImportStreamState& stream);

private:
    void WriteServingCellPara(const CIE_SCell_Para& b);
    void WriteServingCellMeas(const CIE_SCell_Meas& b, const CIE_NCell_Meas* neighbours,
                              ImportStreamState& stream, int filterMode);
    void WriteChannelPara(const CIE_Channel_Para& b, ImportStreamState& stream);
    void WriteMeasResult(const CIE_Meas_Res& b, ImportStreamState& stream);
    void WriteLayer12Config(const CIE_Layer12_Config_Para& b, ImportStreamState& stream);
    void WriteRecordBlockRange(const CIE_Record_Block& b, int first, int last);
    CMemDataRow* ExtractRow(const CMemDataRow& source, int cellIndex, ImportStreamState* stream,
                            int filterMode, const int* families, int familyCount);

    // The scanner families the selection names, one bit each.
    void CacheScannerSelection();

    uint32_t m_scannerFamilies = 0;
    GsmUnit m_gsm;
    MeasurementBlockUnit m_measurementBlocks;
    ParameterBlockUnit m_parameterBlocks;
    LtePlaceholderUnit m_ltePlaceholder;
    LteUeUnit m_lteUe;
    LteSecondUnit m_lteSecond;
    IDecoder* m_decoder = nullptr;
};

// The row's value of an IE read as a 32-bit integer or a float; false when absent.
bool RowInt(const CMemDataRow& row, int ie, int& value);
bool RowFloat(const CMemDataRow& row, int ie, float& value);
