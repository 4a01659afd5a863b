// The units the record converter embeds, one per record family. Each is a
// ConverterUnit with its own writer, pointed at the converter's stream, filter
// mode and row before it handles a record.
#pragma once

#include "logio/convert/ConverterUnit.h"

class CTestdataBase;
class CMemDataRow;
struct ImportStreamState;

// GSM records (network mode 3). Rows of GSM records come with the GSM
// conversion; until then Convert yields no row.
class GsmUnit : public ConverterUnit {
public:
    CMemDataRow* ConvertGsmRecord(CTestdataBase* record, CTestdataBase* cumulative,
                         ImportStreamState* stream, int filterMode);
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

// LTE records of subtype 14. Rows come with the LTE conversion; until then
// Convert yields no row.
class LteUeUnit : public ConverterUnit {
public:
    CMemDataRow* ConvertLteUeRecord(CTestdataBase* record, CTestdataBase* cumulative,
                         ImportStreamState* stream, int filterMode);
};

// LTE records of subtype 15. Rows come with the LTE conversion; until then
// Convert yields no row.
class LteSecondUnit : public ConverterUnit {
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
