// The units the record converter embeds, one per record family. Each is a
// ConverterUnit with its own writer, pointed at the converter's stream, filter
// mode and row before it handles a record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "logio/convert/ConverterUnit.h"

class CTestdataBase;
class CIE_GSM_NCell_Info;
class CIE_GSM_Ded_CH_Info;
class CMemDataRow;
struct ImportStreamState;

// GSM records (network mode 3): the whole row, with the GSM value codes and
// the neighbour IEs selected by their family names.
class GsmUnit : public ConverterUnit {
public:
    void SetIESelection(const ImpIESettingMap* selection) override;
    CMemDataRow* ConvertGsmRecord(CTestdataBase* record, CTestdataBase* cumulative,
                                  ImportStreamState* stream, int filterMode);

    // Names the selection goes by besides IE numbers, one bit each.
    enum NamedSelection : unsigned {
        kNborBCCH,
        kNborBSIC,
        kGsmNcCI,
        kGsmNcLAC,
        kNborRxLev,
        kNborC1,
        kNborC2,
        kNborC31,
        kNborC32,
        kNborRxLevAccessMin,
        kL3,
        kEvent,
        kNamedCount
    };

private:
    // The GSM writers: nothing for the GSM absent code; name < kNamedCount
    // selects by that name instead of the IE number.
    void Write(int ie, int value, unsigned name = kNamedCount);
    void WriteFloat(int ie, float value);
    void WriteText(int ie, const char* bytes, size_t len, unsigned name = kNamedCount);
    bool Selected(int ie, unsigned name) const;
    bool Extended() const { return m_filterMode != 0; }
    void WriteBlocks(const CTestdataBase& record);
    void WriteNeighbours(const CIE_GSM_NCell_Info& block);
    void WriteDedicatedChannel(const CIE_GSM_Ded_CH_Info& block);
    void WriteMessageAndEvent(const CTestdataBase& record);

    CMemDataRow* m_row = nullptr;
    ImportStreamState* m_stream = nullptr;
    int m_filterMode = 0;
    unsigned m_namedSelection = 0;  // bits of NamedSelection in the selection map
};

// TD-SCDMA measurement blocks of a test record (serving cell extras,
// measurement reports, cell lists), handler by handler in a fixed order.
class MeasurementBlockUnit : public ConverterUnit {
public:
    // True when a handler wrote something.
    bool ConvertMeasurementBlocks(CTestdataBase* record, CTestdataBase* cumulative, CMemDataRow* row,
               ImportStreamState* stream, int filterMode);
};

// TD-SCDMA parameter blocks of a test record (HSPA parameters and their
// per-subframe lists).
class ParameterBlockUnit : public ConverterUnit {
public:
    void ConvertParameterBlocks(CTestdataBase* record, CTestdataBase* cumulative, CMemDataRow* row,
               ImportStreamState* stream, int filterMode);
};

// What the two LTE units share: the row frame (header, events and messages,
// segment boundaries), the LTE value rules and the distance to the serving
// site (IE 2382).
class LteUnitBase : public ConverterUnit {
protected:
    LteUnitBase() { m_siteProtocol = PROTOCOL_LTE; }

    // The new row with its header, event and message IEs; the writer points at it.
    CMemDataRow* BeginRow(const CTestdataBase& record, ImportStreamState& stream, int filterMode);
    // Segment completion, shrink.
    CMemDataRow* EndRow(CMemDataRow* row);

    // 16-bit code: 65535 nothing, 65534 -255, else sign-extended.
    void Write16(int ie, uint16_t raw);
    // A byte: 255 nothing, 254 -255.
    void Write8(int ie, uint8_t raw);
    // A 32-bit value: 0xFFFFFFFF nothing.
    void Write32(int ie, uint32_t raw);
    void WriteRsrp(int ie, uint16_t raw);
    void WriteRsrq(int ie, uint16_t raw);
    void WriteMHz(int ie, uint16_t earfcn);
    // Written only when the row holds the IE not yet: a later value would
    // never be read, the first one counts.
    void Write16IfFirst(int ie, uint16_t raw);
    void WriteSiteDistance(uint32_t cellKey, const CTestdataBase& record,
                           ImportStreamState& stream);

private:
    void WriteNumber(int ie, int value);
    std::vector<int> m_segmentBefore;
};

// LTE records of subtype 14.
class LteUeUnit : public LteUnitBase {
public:
    CMemDataRow* ConvertLteUeRecord(CTestdataBase* record, CTestdataBase* cumulative,
                                    ImportStreamState* stream, int filterMode);
};

// LTE records of subtype 15.
class LteSecondUnit : public LteUnitBase {
public:
    CMemDataRow* ConvertLteSecondRecord(CTestdataBase* record, CTestdataBase* cumulative,
                                        ImportStreamState* stream, int filterMode);
};

// Converts nothing: it yields no row and only hands the IE selection on to
// its two inner units.
class LtePlaceholderUnit : public ConverterUnit {
public:
    void SetIESelection(const ImpIESettingMap* selection) override;
    CMemDataRow* Convert(CTestdataBase* record, CTestdataBase* cumulative,
                         ImportStreamState* stream, int filterMode);

private:
    LteUeUnit m_ue;
    LteSecondUnit m_second;
};
