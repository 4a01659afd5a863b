// Third step of the text export wizard: separator, title line, units,
// filled values and the output file.
#pragma once

#include "logio/exchange/TextExporter.h"
#include "platform/CString.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PropertySheet.h"

class CTextExportWizPage3 : public CPropertyPage {
public:
    CTextExportWizPage3();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;

    // Path, separator and flags as Finish took them (no limits).
    const struct_TextExportSetting& GetSetting() const { return m_setting; }

private:
    void OnSeparator(UINT id);
    void OnCustomChange();
    void OnTitle();
    void OnBrowse();
    void UpdateButtons();
    // The custom separator as written: one space after a character that
    // could otherwise run into a value.
    static CString CustomSeparator(const CString& text);

    struct_TextExportSetting m_setting;
    CEdit m_custom;
    bool m_settingCustom = false;
};
