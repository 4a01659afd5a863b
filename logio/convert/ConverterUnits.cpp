#include "logio/convert/ConverterUnits.h"

CMemDataRow* GsmUnit::ConvertGsmRecord(CTestdataBase*, CTestdataBase*, ImportStreamState* stream,
                              int filterMode) {
    m_writer.SetContext(stream, filterMode, nullptr);
    return nullptr;  // GSM rows come with the GSM conversion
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
