/*
 * Lets the user pick a handset type from a fixed list when a log does not report one, and writes
 * the choice into the shared handset-type globals. OnInitDialog fills the list, preselects the
 * default entry and hides both keep check boxes. OnOK reads the check boxes back through
 * DoDataExchange and maps the chosen list position to a handset type.
 */
#include "logio/importer/FixUEFacDlg.h"

#include "logio/importer/HandsetTypeFix.h"
#include "logio/res/ImportResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"

namespace {

struct Entry {
    const char* text;
    int type;
};
// The last two entries take the types the handset table knows them by.
constexpr Entry kEntries[] = {
    {"Warbly 8110", 2}, {"Warbly 8120", 6}, {"Warbly 8130", 7},        {"Warbly 8142", 9},
    {"LC 5130", 8},     {"DINGXING 188", 10}, {"CYIT TCN860DT", 14},
};
constexpr int kDefaultEntry = 2;  // Warbly 8130

}  // namespace

CFixUEFacDlg::CFixUEFacDlg() : CDialog(IDD_FIX_UE_FAC) {}

// An index outside the list, such as -1 when nothing is selected, falls back to the default
// entry's type 7; index 5 gives 10.
int CFixUEFacDlg::HandsetTypeOfEntry(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kEntries)))
        return kEntries[kDefaultEntry].type;
    return kEntries[index].type;
}

void CFixUEFacDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_FIX_KEEP_FOR_LOG, g_fixKeepForLog);
    DDX_Check(dx, IDC_FIX_KEEP_FOR_ALL, g_fixKeepForAll);
}

BOOL CFixUEFacDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_FIX_UE_FAC_LIST));
    list->ResetContent();
    for (const Entry& e : kEntries) list->AddString(e.text);
    list->SetCurSel(kDefaultEntry);
    // The global holds the default type even if the dialog is closed without OK.
    g_fixFacType = kEntries[kDefaultEntry].type;
    GetDlgItem(IDC_FIX_KEEP_FOR_LOG)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_FIX_KEEP_FOR_ALL)->ShowWindow(SW_HIDE);
    return TRUE;
}

void CFixUEFacDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    const auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_FIX_UE_FAC_LIST));
    g_fixFacType = HandsetTypeOfEntry(list->GetCurSel());
    // Once either keep box is set, g_fixAsk drops to 0, so the dialog is not offered again.
    if (g_fixKeepForLog || g_fixKeepForAll) g_fixAsk = 0;
    EndDialog(IDOK);
}
