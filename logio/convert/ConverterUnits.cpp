/*
 * Passes the IE selection to this unit's own writer and to both inner LTE units; Convert yields no
 * row.
 */
#include "logio/convert/ConverterUnits.h"

void LtePlaceholderUnit::SetIESelection(const ImpIESettingMap* selection) {
    ConverterUnit::SetIESelection(selection);
    m_ue.SetIESelection(selection);
    m_second.SetIESelection(selection);
}

CMemDataRow* LtePlaceholderUnit::Convert(CTestdataBase*, CTestdataBase*, ImportStreamState*,
                                         int) {
    return nullptr;
}
