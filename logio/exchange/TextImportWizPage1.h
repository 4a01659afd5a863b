// First step of the text import wizard: the text file, and optionally a
// saved configuration that finishes the wizard at once.
#pragma once

#include "logio/host/UiServices.h"
#include "platform/CString.h"
#include "platform/ui/PropertySheet.h"

class CTextImportWizPage2;
class CTextImportWizPage3;

class CTextImportWizPage1 : public CPropertyPage {
public:
    CTextImportWizPage1();
    // The pages a configuration is copied into.
    void SetPages(CTextImportWizPage2* page2, CTextImportWizPage3* page3);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    BOOL OnWizardFinish() override;

    const CString& GetPath() const { return m_path; }

private:
    void OnBrowse();
    void OnBrowseConfig();
    void UpdateButtons();
    void SetButtons(DWORD flags);

    CString m_path;
    CXTipComboBox m_configList;
    CTextImportWizPage2* m_page2 = nullptr;
    CTextImportWizPage3* m_page3 = nullptr;
};
