/*
 * Asks for a name of the user's own for one sheet column and rolls any edit that breaks the naming
 * rules back to the last accepted text. OnInitDialog fills the edit box while m_restoring is set,
 * so the change notification this causes is ignored. OnNameChanged keeps m_previous as the last
 * text that passed and enables OK only for non-empty text. OnOK refuses a name already in the used
 * list before it stores the name in m_name.
 */
#include "logio/netinfo/CustomNetInfoDlg.h"

#include <cstring>

#include "logio/facade/Message.h"
#include "logio/res/NetInfoResources.h"
#include "platform/Encoding.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Notify.h"

namespace {
// Names become database column names; they are counted in code page 936.
constexpr int kMaxNameBytes = 10;
// Any one of these characters breaks the rule that BrokenRule checks last.
constexpr const char* kSpecial = "`~!@#$%^&*()-+={}|/\\:;<>,?\"'";
}  // namespace

CCustomNetInfoDlg::CCustomNetInfoDlg(std::vector<CString> used, CString header, CString initial,
                                     CWnd* parent)
    : CDialog(IDD_CUSTOM_NETINFO, parent),
      m_used(std::move(used)),
      m_header(std::move(header)),
      m_name(std::move(initial)) {
    BindCommand(EN_CHANGE, IDC_CUSTOM_NAME, [this] { OnNameChanged(); });
}

CString CCustomNetInfoDlg::BrokenRule(const CString& name) {
    const std::string& s = name.str();
    // The rules are tried in this order and the first broken one wins: a name that is both too
    // long and contains a space reports only the length.
    if (platform::GbkByteCount(s) > kMaxNameBytes) return "名称字符数不能超过10，请缩减名称！";
    if (s.find_first_of(" \t") != std::string::npos) return "名称中不能含有空格，请修改名称！";
    if (s.find('.') != std::string::npos) return "名称中不能含有'.'，请修改名称！";
    if (s.find_first_of("[]") != std::string::npos) return "名称中不能含有'[]'，请修改名称！";
    if (s.find_first_of(kSpecial) != std::string::npos) return "名称中含有特殊字符，请修改名称！";
    return "";
}

BOOL CCustomNetInfoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_restoring = true;
    SetDlgItemText(IDC_CUSTOM_HEADER, m_header);
    SetDlgItemText(IDC_CUSTOM_NAME, m_name);
    m_restoring = false;
    m_previous = m_name;
    GetDlgItem(IDOK)->EnableWindow(!m_name.IsEmpty());
    GetDlgItem(IDC_CUSTOM_NAME)->SetFocus();
    return FALSE;  // the focus is set
}

void CCustomNetInfoDlg::OnNameChanged() {
    if (m_restoring) return;
    CString text;
    GetDlgItemText(IDC_CUSTOM_NAME, text);
    // An empty box breaks no rule; it only leaves OK disabled below.
    const CString broken = text.IsEmpty() ? CString() : BrokenRule(text);
    if (!broken.IsEmpty()) {
        LogioMessageBox(broken, MB_OK | MB_ICONINFORMATION);
        // The flag keeps the restoring SetDlgItemText from re-entering this handler through its
        // own change notification.
        m_restoring = true;
        SetDlgItemText(IDC_CUSTOM_NAME, m_previous);
        m_restoring = false;
        if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_CUSTOM_NAME))) edit->SetSel(0, -1);
        text = m_previous;
    } else {
        m_previous = text;
    }
    GetDlgItem(IDOK)->EnableWindow(!text.IsEmpty());
}

void CCustomNetInfoDlg::OnOK() {
    CString name;
    GetDlgItemText(IDC_CUSTOM_NAME, name);
    // The dialog stays open on an empty name and on one already in the used list; m_name changes
    // only when the dialog closes with OK.
    if (name.IsEmpty()) return;
    for (const CString& used : m_used)
        if (used == name) {
            LogioMessageBox("名称重复，请修改名称！", MB_OK | MB_ICONINFORMATION);
            return;
        }
    m_name = name;
    CDialog::OnOK();
}
