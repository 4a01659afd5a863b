/*
 * Gathers the settings of the last wizard step into m_setting: the output path from a save dialog,
 * a separator, and the title, units and fill flags. The separator comes from one of three radio
 * buttons, mapped by offset from the tab button's id, or from a one-character custom edit. Finish
 * is enabled only once a path is set; OnWizardFinish checks both the path and the separator before
 * it reads the check boxes.
 */
#include "logio/exchange/TextExportWizPage3.h"

#include "logio/exchange/TextImportWizPage2.h"
#include "logio/facade/Message.h"
#include "logio/res/TextExportResources.h"
#include "platform/ui/FileDialog.h"

namespace {
constexpr DWORD kNoNetworkButton = 0x00020000;  // OFN_NONETWORKBUTTON
constexpr DWORD kEnableSizing = 0x00800000;     // OFN_ENABLESIZING
}  // namespace

CTextExportWizPage3::CTextExportWizPage3() : CPropertyPage(IDD_TEXT_EXPORT_PAGE3) {
    // kSeparators is indexed by the offset from IDC_EXPORT_SEP_TAB, so these three ids must be
    // consecutive in tab, comma, semicolon order.
    BindCommandRange(BN_CLICKED, IDC_EXPORT_SEP_TAB, IDC_EXPORT_SEP_SEMICOLON,
                     [this](UINT id) { OnSeparator(id); });
    OnClicked(IDC_EXPORT_SEP_CUSTOM, [this] { OnSeparator(IDC_EXPORT_SEP_CUSTOM); });
    BindCommand(EN_CHANGE, IDC_EXPORT_CUSTOM_SEP, [this] { OnCustomChange(); });
    OnClicked(IDC_EXPORT_TITLE, [this] { OnTitle(); });
    OnClicked(IDC_EXPORT_BROWSE, [this] { OnBrowse(); });
}

BOOL CTextExportWizPage3::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_custom.SubclassDlgItem(IDC_EXPORT_CUSTOM_SEP, this);
    CheckRadioButton(IDC_EXPORT_SEP_TAB, IDC_EXPORT_SEP_SEMICOLON, IDC_EXPORT_SEP_TAB);
    CheckDlgButton(IDC_EXPORT_SEP_CUSTOM, 0);
    // The custom separator is limited to a single character.
    m_custom.SetLimitText(1);
    m_custom.EnableWindow(FALSE);
    CheckDlgButton(IDC_EXPORT_TITLE, 1);
    CheckDlgButton(IDC_EXPORT_UNITS, 0);
    GetDlgItem(IDC_EXPORT_UNITS)->EnableWindow(TRUE);
    CheckDlgButton(IDC_EXPORT_FILL, 0);
    return TRUE;
}

void CTextExportWizPage3::UpdateButtons() {
    if (auto* sheet = dynamic_cast<CPropertySheet*>(GetParent()))
        sheet->SetWizardButtons(m_setting.strPath.IsEmpty() ? PSWIZB_BACK | PSWIZB_DISABLEDFINISH
                                                            : PSWIZB_BACK | PSWIZB_FINISH);
}

BOOL CTextExportWizPage3::OnSetActive() {
    CPropertyPage::OnSetActive();
    UpdateButtons();
    return TRUE;
}

void CTextExportWizPage3::OnBrowse() {
    // This is a save dialog that asks before overwriting and appends .txt when no extension is
    // given.
    CFileDialog dlg(FALSE, "txt", nullptr,
                    OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | kNoNetworkButton | kEnableSizing,
                    "Text(*.txt)|*.txt||", this);
    dlg.m_ofn.lpstrTitle = "新建文本文件";
    if (dlg.DoModal() != IDOK) return;
    m_setting.strPath = dlg.GetPathName();
    SetDlgItemText(IDC_EXPORT_PATH, m_setting.strPath);
    // Cancel leaves the earlier path in place.
    if (!m_setting.strPath.IsEmpty()) UpdateButtons();
}

void CTextExportWizPage3::OnSeparator(UINT id) {
    static const char* const kSeparators[] = {"\t", ",", ";"};
    // The custom button lies outside the other three's range.
    CheckDlgButton(IDC_EXPORT_SEP_CUSTOM, id == IDC_EXPORT_SEP_CUSTOM ? 1 : 0);
    // Passing 0 as the button to check clears all three radio buttons.
    if (id != IDC_EXPORT_SEP_CUSTOM)
        CheckRadioButton(IDC_EXPORT_SEP_TAB, IDC_EXPORT_SEP_SEMICOLON, id);
    else
        CheckRadioButton(IDC_EXPORT_SEP_TAB, IDC_EXPORT_SEP_SEMICOLON, 0);
    if (id == IDC_EXPORT_SEP_CUSTOM) {
        m_custom.EnableWindow(TRUE);
        m_custom.SetFocus();
        // The text already in the edit is read again, so switching back to custom brings back the
        // separator typed before.
        m_setting.strSeparator = CustomSeparator(m_custom.GetWindowText());
    } else {
        m_custom.EnableWindow(FALSE);
        // For example, the semicolon button (tab id plus 2) selects ";".
        m_setting.strSeparator = kSeparators[id - IDC_EXPORT_SEP_TAB];
    }
}

CString CTextExportWizPage3::CustomSeparator(const CString& text) {
    // For example, "-" becomes "- " and ":" becomes ": ", while "," is left as it is.
    if (text.GetLength() == 1 && CString(" -:.").Find(text[0]) >= 0) return text + " ";
    return text;
}

void CTextExportWizPage3::OnCustomChange() {
    // Clearing the edit below raises this notice again, and the flag makes that nested call return
    // at once.
    if (m_settingCustom) return;
    const CString text = m_custom.GetWindowText();
    if (text.IsEmpty()) {
        m_setting.strSeparator.Empty();
        return;
    }
    // Only one character that page 2's IsSeparatorChar accepts is taken. Anything else is rejected
    // and cleared, and the separator is emptied so that Finish refuses.
    if (text.GetLength() == 1 &&
        CTextImportWizPage2::IsSeparatorChar(static_cast<unsigned char>(text[0]))) {
        m_setting.strSeparator = CustomSeparator(text);
        return;
    }
    MessageBox("请输入一个符号", kLogioCaption, MB_OK);
    m_settingCustom = true;
    m_custom.SetWindowText("");
    m_settingCustom = false;
    m_setting.strSeparator.Empty();
}

void CTextExportWizPage3::OnTitle() {
    CWnd* units = GetDlgItem(IDC_EXPORT_UNITS);
    if (IsDlgButtonChecked(IDC_EXPORT_TITLE)) {
        units->EnableWindow(TRUE);
    } else {
        CheckDlgButton(IDC_EXPORT_UNITS, 0);
        units->EnableWindow(FALSE);
    }
}

BOOL CTextExportWizPage3::OnWizardFinish() {
    // Returning FALSE keeps the wizard open on this page.
    if (m_setting.strPath.IsEmpty()) {
        LogioMessageBox("请指定输出的文本文件名称！");
        return FALSE;
    }
    if (m_setting.strSeparator.IsEmpty()) {
        LogioMessageBox("请设定文本分隔符！");
        return FALSE;
    }
    m_setting.nTitle = IsDlgButtonChecked(IDC_EXPORT_TITLE) ? 1 : 0;
    // Units count only with the title line; OnTitle also unchecks them when the title is turned
    // off.
    m_setting.nUnit = m_setting.nTitle && IsDlgButtonChecked(IDC_EXPORT_UNITS) ? 1 : 0;
    m_setting.nFill = IsDlgButtonChecked(IDC_EXPORT_FILL) ? 1 : 0;
    return TRUE;
}
