#include "logio/convert/ConverterUnits.h"

CMemDataRow* GsmUnit::ConvertGsmRecord(CTestdataBase*, CTestdataBase*, ImportStreamState* stream,
                              int filterMode) {
    m_writer.SetContext(stream, filterMode, nullptr);
    return nullptr;  // GSM rows come with the GSM conversion
}

bool MeasurementBlockUnit::ConvertMeasurementBlocks(CTestdataBase*, CTestdataBase*, CMemDataRow* row,
                                 ImportStreamState* stream, int filterMode) {
    m_writer.SetContext(stream, filterMode, row);  // block IEs come with the TD-SCDMA blocks
    return false;
}

void ParameterBlockUnit::Write(CTestdataBase*, CTestdataBase*, CMemDataRow* row,
                               ImportStreamState* stream, int filterMode) {
    m_writer.SetContext(stream, filterMode, row);  // block IEs come with the TD-SCDMA blocks
}

CMemDataRow* LteUeUnit::ConvertLteUeRecord(CTestdataBase*, CTestdataBase*, ImportStreamState* stream,
                                int filterMode) {
    m_writer.SetContext(stream, filterMode, nullptr);
    return nullptr;  // LTE rows come with the LTE conversion
}

CMemDataRow* LteSecondUnit::ConvertLteSecondRecord(CTestdataBase*, CTestdataBase*, ImportStreamState* stream,
                                    int filterMode) {
    m_writer.SetContext(stream, filterMode, nullptr);
    return nullptr;  // LTE rows come with the LTE conversion
}

void LtePlaceholderUnit::SetIESelection(const ImpIESettingMap* selection) {
    ConverterUnit::SetIESelection(selection);
    m_ue.SetIESelection(selection);
    m_second.SetIESelection(selection);
}

CMemDataRow* LtePlaceholderUnit::Convert(CTestdataBase*, CTestdataBase*, ImportStreamState*,
                                         int) {
    return nullptr;
}
