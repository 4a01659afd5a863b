/*
 * Lets the user pick a text file and, optionally, a saved import configuration that finishes the
 * wizard at once. The configuration list keeps a placeholder at index 0, so any index above 0
 * means a configuration is chosen. On Finish the chosen configuration is loaded into a
 * CProjectTxtFile record and copied into the second and third pages. Those pages must be given
 * through SetPages beforehand, or Finish is refused.
 */
#include "logio/exchange/TextImportWizPage1.h"

#include "logio/exchange/TextImportWizPage2.h"
#include "logio/exchange/TextImportWizPage3.h"
#include "logio/facade/Message.h"
#include "logio/host/Factory.h"
#include "logio/host/ProjectRecords.h"
#include "logio/res/ExchangeResources.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FileDialog.h"

namespace {
constexpr const char* kNoConfig = "[无配置]";
}

CTextImportWizPage1::CTextImportWizPage1() : CPropertyPage(IDD_TEXT_IMPORT_PAGE1) {
    OnClicked(IDC_TEXT_BROWSE, [this] { OnBrowse(); });
    OnClicked(IDC_TEXT_CONFIG_BUTTON, [this] { OnBrowseConfig(); });
    BindCommand(CBN_SELCHANGE, IDC_TEXT_CONFIG_LIST, [this] { UpdateButtons(); });
}

void CTextImportWizPage1::SetPages(CTextImportWizPage2* page2, CTextImportWizPage3* page3) {
    m_page2 = page2;
    m_page3 = page3;
}

void CTextImportWizPage1::DoDataExchange(CDataExchange* dx) {
    DDX_Text(dx, IDC_TEXT_PATH, m_path);
    DDX_Control(dx, IDC_TEXT_CONFIG_LIST, m_configList);
}

BOOL CTextImportWizPage1::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_configList.ResetContent();
    m_configList.AddString(kNoConfig);
    m_configList.SetCurSel(0);
    return TRUE;
}

void CTextImportWizPage1::SetButtons(DWORD flags) {
    if (auto* sheet = dynamic_cast<CPropertySheet*>(GetParent())) sheet->SetWizardButtons(flags);
}

// With a configuration chosen, only Finish is offered. Otherwise Next appears once a path is set,
// and the configuration browser stays disabled until then.
void CTextImportWizPage1::UpdateButtons() {
    if (m_configList.GetCurSel() > 0) {
        SetButtons(PSWIZB_FINISH);
    } else {
        SetButtons(m_path.IsEmpty() ? 0 : PSWIZB_NEXT);
    }
    GetDlgItem(IDC_TEXT_CONFIG_BUTTON)->EnableWindow(!m_path.IsEmpty());
}

BOOL CTextImportWizPage1::OnSetActive() {
    CPropertyPage::OnSetActive();
    UpdateButtons();
    return TRUE;
}

void CTextImportWizPage1::OnBrowse() {
    CFileDialog dlg(TRUE, "*.TXT", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                    "TXT file (*.TXT)|*.TXT||", this);
    dlg.m_ofn.lpstrTitle = "选择文本文件";
    if (dlg.DoModal() == IDOK) {
        m_path = dlg.GetPathName();
        SetDlgItemText(IDC_TEXT_PATH, m_path);
    }
    UpdateButtons();
}

void CTextImportWizPage1::OnBrowseConfig() {
    CFileDialog dlg(TRUE, "imcf", "*.imcf", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                    "ImportConf(*.imcf)|*.imcf||", this);
    dlg.m_ofn.lpstrTitle = "选择导入配置文件";
    if (dlg.DoModal() != IDOK) return;
    const CString path = dlg.GetPathName();
    // The search starts at index 1 to skip the placeholder. A path already listed, compared
    // without regard to case, is selected again instead of being added twice.
    int found = -1;
    for (int i = 1; i < m_configList.GetCount() && found < 0; ++i)
        if (m_configList.GetLBText(i).CompareNoCase(path) == 0) found = i;
    if (found < 0) found = m_configList.AddString(path);
    m_configList.SetCurSel(found);
    UpdateButtons();
}

// Returning -1 keeps the wizard on this page while no path is set.
LRESULT CTextImportWizPage1::OnWizardNext() { return m_path.IsEmpty() ? -1 : 0; }

BOOL CTextImportWizPage1::OnWizardFinish() {
    const int selected = m_configList.GetCurSel();
    if (selected <= 0 || !m_page2 || !m_page3) return FALSE;
    CProjectTxtFile record;
    record.SetTxtPath(m_path);
    IDBMapper* mapper = CFactory::Instance()->CreateDBMapper();
    if (!mapper->LoadTxtConfig(m_configList.GetLBText(selected), record, nullptr)) return FALSE;
    // A configuration that maps more columns than the file has titles is rejected; for example,
    // five mapped columns against three titles. When the record has no titles the check is
    // skipped.
    const size_t titles = record.GetColumnTitle().size();
    if (titles > 0 && record.GetColumnMapIE().size() > titles) {
        LogioMessageBox("配置文件与文本文件不匹配，请检查您的配置文件！",
                        MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // ApplyConfig only stores these values in the second page's members.
    m_page2->ApplyConfig(record.GetTxtName(), record.GetDataFormat(), record.GetSeparate(),
                         record.GetHeadLineIsIgnore() ? 1 : 0);
    m_page3->SetColumnMap(record.GetColumnMapIE());
    return TRUE;
}
