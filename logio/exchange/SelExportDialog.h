// The limit dialog of the export wizard: the accepted range of one parameter,
// inside the range the project knows for it.
#pragma once

#include "logio/exchange/TextExporter.h"
#include "platform/CString.h"
#include "platform/ui/Dialog.h"

class CSelExportDialog : public CDialog {
public:
    // The parameter, its valid range and its current limit (-255 for none).
    CSelExportDialog(const CString& name, double validMin, double validMax,
                     const struct_ExpIELimit& current, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // After IDOK: the name with the chosen bounds.
    const struct_ExpIELimit& GetLimit() const { return m_limit; }

    // "%f", or empty for -255.
    static CString NumberText(double value);

private:
    struct_ExpIELimit m_limit;
    CString m_name;
    CString m_validMin;
    CString m_validMax;
    CString m_min;
    CString m_max;
    double m_validMinValue;
    double m_validMaxValue;
};
