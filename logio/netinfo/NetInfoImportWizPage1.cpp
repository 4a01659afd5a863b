/*
 * Collects the protocol, the kind of network-element data and the source spreadsheet for the
 * import wizard, and checks them before Next. The combo boxes and the path edit exchange text with
 * m_protocolText, m_typeText and m_path through DoDataExchange. Browse sets m_path and derives
 * m_fileKind from its extension. On Next, DeriveCodes turns the chosen texts into the protocol and
 * element codes that the second page reads through the getters.
 */
#include "logio/netinfo/NetInfoImportWizPage1.h"

#include "logio/facade/Message.h"
#include "logio/res/NetInfoResources.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Notify.h"

namespace {

struct Named {
    const char* text;
    int code;
};

// DeriveCodes matches the combo texts against these strings, so they must stay equal to the
// literals used in OnProtocolChanged and OnTypeChanged.
constexpr Named kProtocols[] = {{"TD-SCDMA", PROTOCOL_TDSCDMA}, {"GSM", PROTOCOL_GSM}, {"LTE", PROTOCOL_LTE}};
constexpr Named kTypes[] = {{"小区", NETINFO_CELL},
                            {"TD邻区", NETINFO_TD_NEIGHBOUR},
                            {"GSM邻区", NETINFO_GSM_NEIGHBOUR},
                            {"自定义扰码组", NETINFO_CUSTOM_CPI_GROUP}};

}  // namespace

CNetInfoImportWizPage1::CNetInfoImportWizPage1() : CPropertyPage(IDD_NETINFO_PAGE1) {
    OnClicked(IDC_NETINFO_BROWSE, [this] { OnBrowse(); });
    BindCommand(CBN_SELCHANGE, IDC_NETINFO_PROTOCOL, [this] { OnProtocolChanged(); });
    BindCommand(CBN_SELCHANGE, IDC_NETINFO_TYPE, [this] { OnTypeChanged(); });
}

void CNetInfoImportWizPage1::DoDataExchange(CDataExchange* dx) {
    DDX_CBStringExact(dx, IDC_NETINFO_PROTOCOL, m_protocolText);
    DDX_CBStringExact(dx, IDC_NETINFO_TYPE, m_typeText);
    DDX_Text(dx, IDC_NETINFO_PATH, m_path);
}

BOOL CNetInfoImportWizPage1::OnInitDialog() {
    // The boxes are subclassed and filled before the base OnInitDialog, whose data exchange then
    // selects the entries equal to the default texts.
    m_protocolBox.SubclassDlgItem(IDC_NETINFO_PROTOCOL, this);
    m_typeBox.SubclassDlgItem(IDC_NETINFO_TYPE, this);
    m_protocolBox.ResetContent();
    for (const Named& p : kProtocols) m_protocolBox.AddString(p.text);
    m_typeBox.ResetContent();
    for (const Named& t : kTypes) m_typeBox.AddString(t.text);
    CPropertyPage::OnInitDialog();
    return TRUE;
}

void CNetInfoImportWizPage1::SetButtons(DWORD flags) {
    if (auto* sheet = dynamic_cast<CPropertySheet*>(GetParent())) sheet->SetWizardButtons(flags);
}

BOOL CNetInfoImportWizPage1::OnSetActive() {
    CPropertyPage::OnSetActive();
    SetButtons(m_path.IsEmpty() ? 0 : PSWIZB_NEXT);
    return TRUE;
}

int CNetInfoImportWizPage1::FileKindOf(const CString& path) {
    const int dot = path.ReverseFind('.');
    if (dot < 0) return NETINFO_FILE_UNKNOWN;
    const CString extension = path.Mid(dot + 1);
    if (extension == "xls" || extension == "xlsx") return NETINFO_FILE_SHEET;
    if (extension == "txt") return NETINFO_FILE_TEXT;
    return NETINFO_FILE_UNKNOWN;
}

void CNetInfoImportWizPage1::OnBrowse() {
    UpdateData(TRUE);
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                    "Excel file (*.xls)|*.xls|Excel 2007 file (*.xlsx)|*.xlsx||", this);
    static const char* const kTitles[] = {nullptr,
                                          "选择RNC数据文件",
                                          "选择NodeB数据文件",
                                          "选择小区数据文件",
                                          "选择邻区数据文件",
                                          nullptr,
                                          "选择自定义扰码组数据文件"};
    // The title is picked by the element type code when it lies in 1 to 6 and has an entry;
    // otherwise the dialog keeps its default title. That code is the one set by the last Next,
    // because DeriveCodes does not run here.
    if (m_elementType >= 1 && m_elementType <= 6 && kTitles[m_elementType])
        dlg.m_ofn.lpstrTitle = kTitles[m_elementType];
    if (dlg.DoModal() == IDOK) {
        m_path = dlg.GetPathName();
        m_fileKind = FileKindOf(m_path);
        SetDlgItemText(IDC_NETINFO_PATH, m_path);
    }
    // A cancelled dialog keeps any earlier path, and that path still enables Next.
    if (!m_path.IsEmpty()) SetButtons(PSWIZB_NEXT);
}

void CNetInfoImportWizPage1::OnProtocolChanged() {
    const int selected = m_protocolBox.GetCurSel();
    const CString protocol = selected >= 0 ? m_protocolBox.GetLBText(selected) : CString();
    m_typeBox.ResetContent();
    // Each entry goes to the top, so the list shows them in reverse.
    if (protocol == "TD-SCDMA") {
        // For TD-SCDMA the list shows 自定义扰码组, GSM邻区, TD邻区, 小区 in that order, and the selection
        // below lands on the top entry.
        for (const char* t : {"小区", "TD邻区", "GSM邻区", "自定义扰码组"}) m_typeBox.InsertString(0, t);
    } else if (protocol == "GSM") {
        for (const char* t : {"小区", "GSM邻区"}) m_typeBox.InsertString(0, t);
    } else if (protocol == "LTE") {
        m_typeBox.InsertString(0, "小区");
    }
    // ResetContent clears the selection, so this selects the first shown entry whenever the list
    // is not empty.
    if (m_typeBox.GetCurSel() < 0) m_typeBox.SetCurSel(0);
}

void CNetInfoImportWizPage1::OnTypeChanged() {
    const int selected = m_typeBox.GetCurSel();
    const CString type = selected >= 0 ? m_typeBox.GetLBText(selected) : CString();
    // These two types exist only for TD-SCDMA, so the protocol is switched to match; the type list
    // itself is not rebuilt.
    if (type == "TD邻区" || type == "自定义扰码组")
        m_protocolBox.SetCurSel(m_protocolBox.FindStringExact(-1, "TD-SCDMA"));
}

void CNetInfoImportWizPage1::DeriveCodes() {
    for (const Named& t : kTypes)
        if (m_typeText == t.text) m_elementType = t.code;
    for (const Named& p : kProtocols)
        if (m_protocolText == p.text) m_protocol = p.code;
}

const char* CNetInfoImportWizPage1::NextRefusal(const CString& path, int fileKind,
                                                int elementType) {
    if (path.IsEmpty()) return "请选择要导入的数据文件!";
    if (fileKind == NETINFO_FILE_UNKNOWN) return "文件类型错误,请重选!";
    if (elementType == NETINFO_NONE) return "请选择要导入的网元数据类型!";
    return nullptr;
}

LRESULT CNetInfoImportWizPage1::OnWizardNext() {
    UpdateData(TRUE);
    DeriveCodes();
    // Returning -1 keeps the wizard on this page; returning 0 lets it move to the second page.
    if (const char* refusal = NextRefusal(m_path, m_fileKind, m_elementType)) {
        LogioMessageBox(refusal, MB_OK | MB_ICONWARNING);
        return -1;
    }
    return 0;
}
