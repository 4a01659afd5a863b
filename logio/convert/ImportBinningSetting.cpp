/*
 * A property page that edits a merge-averaging setting. SetSetting and SetParams load the members
 * before the dialog opens, DoDataExchange moves them to and from the controls, and GetSetting
 * copies them back out. OnInitDialog fills the two parameter lists, selects the stored parameters,
 * then activates the field group of the binning type and applies the enable rules. Clicks on the
 * type radios, the enable check and the two parameter checks only re-enable controls. Validation
 * checks only the active type's lengths, and it requires UE or scanner when merging is on.
 */
#include "logio/convert/ImportBinningSetting.h"

#include <cerrno>
#include <cstdlib>

#include "logio/facade/Message.h"
#include "logio/res/SelectionResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBox.h"

namespace {

// The four field groups: label, unit and edit of time, distance, grid
// height and grid width; the binning type each belongs to.
struct FieldGroup {
    // Dialog control ids; type is the radio index counted from IDC_BINNING_BY_TIME.
    UINT label, unit, edit;
    int type;
};
// Indexed by group number 0..3, the same order as the stored array in EnableGroup. Height and
// width both carry type 2, so the grid type enables two groups.
constexpr FieldGroup kGroups[] = {
    {IDC_BINNING_TIME_LABEL, IDC_BINNING_TIME_UNIT, IDC_BINNING_TIME, 0},
    {IDC_BINNING_DISTANCE_LABEL, IDC_BINNING_DISTANCE_UNIT, IDC_BINNING_DISTANCE, 1},
    {IDC_BINNING_HEIGHT_LABEL, IDC_BINNING_HEIGHT_UNIT, IDC_BINNING_HEIGHT, 2},
    {IDC_BINNING_WIDTH_LABEL, IDC_BINNING_WIDTH_UNIT, IDC_BINNING_WIDTH, 2},
};

constexpr const char* kUeParams[] = {"PBCH_RSRP", "PBCH_RSRQ"};
// Scanner list entries per kind: Cell_BCH_RP_1..32 and Cell_BCH_RP_... give 64 entries in all.
constexpr int kScannerCells = 32;

// One integer as "%d" reads it, nothing else beside blanks.
bool IsIntegerText(const CString& text) {
    const char* s = text.GetString();
    char* end = nullptr;
    errno = 0;
    // strtol skips leading blanks; end == s means no digits were read. "12 " passes, while "12a"
    // and "" fail.
    const long v = std::strtol(s, &end, 10);
    if (end == s || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    while (*end == ' ' || *end == '\t') ++end;
    return *end == '\0';
}

// Anything outside 0..2, such as the -1 of an unchecked radio group, becomes -1 before the enum
// cast.
int TypeIndex(int value) { return value >= 0 && value <= 2 ? value : -1; }

void SelectParam(CComboBox& list, const CString& param) {
    const int found = list.FindStringExact(-1, param);
    // An unknown or empty parameter selects the first entry, e.g. "Cell_BCH_RP_1" for the scanner
    // list.
    list.SetCurSel(found == CB_ERR ? 0 : found);
}

}  // namespace

CImportBinningSetting::CImportBinningSetting() : CPropertyPage(IDD_IMPORT_BINNING) {
    // OnTypeClicked takes the type from the id's offset, so these ids must be consecutive in type
    // order.
    BindCommandRange(BN_CLICKED, IDC_BINNING_BY_TIME, IDC_BINNING_BY_GRID,
                     [this](UINT id) { OnTypeClicked(id); });
    OnClicked(IDC_BINNING_ENABLE, [this] { OnEnableClicked(); });
    OnClicked(IDC_BINNING_UE, [this] { OnUeClicked(); });
    OnClicked(IDC_BINNING_SCANNER, [this] { OnScannerClicked(); });
}

void CImportBinningSetting::SetSetting(const struct_BinningSetting& setting) {
    m_binningType = setting.eBinningType;
    m_valueType = setting.eValueType;
    m_time = setting.nBinningTime;
    m_distance = setting.nBinningDistance;
    m_gridHeight = setting.nGridHeight;
    m_gridWidth = setting.nGridWidth;
    // The checks follow whether the text is non-empty. An empty parameter leaves the member, for
    // example from SetParams, so the list can still show it.
    m_ueEnabled = !setting.strUEParam.IsEmpty();
    if (m_ueEnabled) m_ueParam = setting.strUEParam;
    m_scannerEnabled = !setting.strScannerParam.IsEmpty();
    if (m_scannerEnabled) m_scannerParam = setting.strScannerParam;
}

void CImportBinningSetting::SetParams(const CString& ueParam, const CString& scannerParam) {
    m_ueParam = ueParam;
    m_scannerParam = scannerParam;
}

void CImportBinningSetting::GetSetting(struct_BinningSetting& setting) const {
    if (!m_enabled) return;
    // An unchecked radio group maps to -1 through TypeIndex.
    setting.eBinningType = static_cast<BinningTypeEnum>(TypeIndex(m_binningType));
    setting.eValueType = static_cast<BinningValueTypeEnum>(TypeIndex(m_valueType));
    // A parameter whose check is off goes out empty, which SetSetting reads back as unchecked.
    setting.strUEParam = m_ueEnabled ? m_ueParam : CString();
    setting.strScannerParam = m_scannerEnabled ? m_scannerParam : CString();
    setting.nBinningTime = m_time;
    setting.nBinningDistance = m_distance;
    setting.nGridHeight = m_gridHeight;
    setting.nGridWidth = m_gridWidth;
}

BOOL CImportBinningSetting::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    CComboBox ue, scanner;
    // Local subclassing is used only to fill the lists; DDX_CBString later reads the selected
    // text.
    ue.SubclassDlgItem(IDC_BINNING_UE_PARAM, this);
    scanner.SubclassDlgItem(IDC_BINNING_SCANNER_PARAM, this);
    int at = 0;
    for (const char* name : kUeParams) ue.InsertString(at++, name);
    at = 0;
    // All RP entries come first (positions 0..31), then all RQ entries (32..63).
    for (const char* kind : {"Cell_BCH_RP_%d", "Cell_BCH_RQ_%d"})
        for (int i = 1; i <= kScannerCells; ++i)
            scanner.InsertString(at++, CString::Formatted(kind, i));
    SelectParam(ue, m_ueParam);
    SelectParam(scanner, m_scannerParam);
    // Must run before ApplyEnableRules, which reads the radio that ActivateGroup checks.
    ActivateGroup(m_binningType);
    ApplyEnableRules(m_enabled);
    return TRUE;
}

void CImportBinningSetting::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    // DDX_Radio yields the index within the group, or -1 when none is checked.
    DDX_Radio(dx, IDC_BINNING_BY_TIME, m_binningType);
    DDX_Radio(dx, IDC_BINNING_MAX, m_valueType);
    DDX_Check(dx, IDC_BINNING_ENABLE, m_enabled);
    DDX_Check(dx, IDC_BINNING_UE, m_ueEnabled);
    DDX_Check(dx, IDC_BINNING_SCANNER, m_scannerEnabled);
    DDX_CBString(dx, IDC_BINNING_UE_PARAM, m_ueParam);
    DDX_CBString(dx, IDC_BINNING_SCANNER_PARAM, m_scannerParam);
    DDX_Text(dx, IDC_BINNING_TIME, m_time);
    // Each length is checked right after it is read, against its own type. Both grid fields check
    // against 2.
    CheckLength(dx, m_time, 0);
    DDX_Text(dx, IDC_BINNING_DISTANCE, m_distance);
    CheckLength(dx, m_distance, 1);
    DDX_Text(dx, IDC_BINNING_HEIGHT, m_gridHeight);
    CheckLength(dx, m_gridHeight, 2);
    DDX_Text(dx, IDC_BINNING_WIDTH, m_gridWidth);
    CheckLength(dx, m_gridWidth, 2);
    // Only on save: merging on with neither parameter checked fails the exchange, and focus goes
    // to the UE check.
    if (dx->m_bSaveAndValidate && m_enabled && !m_ueEnabled && !m_scannerEnabled) {
        LogioMessageBox("请至少选择一种处理方式.", MB_OK | MB_ICONEXCLAMATION);
        dx->PrepareCtrl(IDC_BINNING_UE);
        dx->Fail();
    }
}

// Only the lengths of the active type must lie in range; the others are
// kept as typed.
void CImportBinningSetting::CheckLength(CDataExchange* dx, int value, int type) {
    // Nothing is checked on load or for an inactive type; a distance of 0 is kept while the type
    // is time.
    if (!dx->m_bSaveAndValidate || m_binningType != type) return;
    // The range is inclusive: 100000 passes, while 0 and 100001 fail.
    if (value >= kMinLength && value <= kMaxLength) return;
    LogioMessageBox(
        CString::Formatted("请输入一个在%I32d 和%I32d 之间的整数.", kMinLength, kMaxLength),
        MB_OK | MB_ICONEXCLAMATION);
    // Re-activating restores the enabling and resets any non-numeric edit text before the exchange
    // fails.
    ActivateGroup(m_binningType);
    dx->Fail();
}

int CImportBinningSetting::CheckedType() const {
    const int id = GetCheckedRadioButton(IDC_BINNING_BY_TIME, IDC_BINNING_BY_GRID);
    // 0 means no radio is checked. Otherwise the result is the offset, e.g. 1 for the distance
    // radio.
    return id == 0 ? -1 : id - IDC_BINNING_BY_TIME;
}

void CImportBinningSetting::EnableGroup(int group, bool enable) {
    const FieldGroup& g = kGroups[group];
    for (UINT id : {g.label, g.unit, g.edit})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(enable);
    // A text that is no number goes back to the stored value.
    CString text;
    GetDlgItemText(g.edit, text);
    // A non-integer text is replaced by the member in kGroups order. "abc" in the height edit
    // becomes the text of m_gridHeight, by default "100".
    if (IsIntegerText(text)) return;
    const int stored[] = {m_time, m_distance, m_gridHeight, m_gridWidth};
    SetDlgItemText(g.edit, CString::Formatted("%d", stored[group]));
}

void CImportBinningSetting::ActivateGroup(int type) {
    // Clearing first means an out-of-range type leaves no group enabled and no radio checked.
    for (int g = 0; g < 4; ++g) EnableGroup(g, false);
    CheckRadioButton(IDC_BINNING_BY_TIME, IDC_BINNING_BY_GRID, 0);
    if (type < 0 || type > 2) return;
    for (int g = 0; g < 4; ++g)
        if (kGroups[g].type == type) EnableGroup(g, true);
    CheckRadioButton(IDC_BINNING_BY_TIME, IDC_BINNING_BY_GRID, IDC_BINNING_BY_TIME + type);
}

void CImportBinningSetting::ApplyEnableRules(bool enabled) {
    // The type comes from the radios, not m_binningType, so it follows clicks not yet exchanged.
    const int type = CheckedType();
    for (int g = 0; g < 4; ++g) {
        const FieldGroup& fg = kGroups[g];
        for (UINT id : {fg.label, fg.unit, fg.edit})
            if (CWnd* w = GetDlgItem(id)) w->EnableWindow(enabled && fg.type == type);
    }
    for (UINT id : {IDC_BINNING_BY_TIME, IDC_BINNING_BY_DISTANCE, IDC_BINNING_BY_GRID,
                    IDC_BINNING_MAX, IDC_BINNING_MIN, IDC_BINNING_AVERAGE, IDC_BINNING_UE,
                    IDC_BINNING_SCANNER, IDC_BINNING_TYPE_GROUP, IDC_BINNING_VALUE_GROUP})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(enabled);
    // The parameter lists follow their checks, but only while merging is on.
    const bool ue = enabled && IsDlgButtonChecked(IDC_BINNING_UE) == BST_CHECKED;
    const bool scanner = enabled && IsDlgButtonChecked(IDC_BINNING_SCANNER) == BST_CHECKED;
    for (UINT id : {IDC_BINNING_UE_PARAM, IDC_BINNING_UE_LABEL})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(ue);
    for (UINT id : {IDC_BINNING_SCANNER_PARAM, IDC_BINNING_SCANNER_LABEL})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(scanner);
}

void CImportBinningSetting::OnTypeClicked(UINT id) {
    // The ids map to types 0, 1 and 2.
    ActivateGroup(static_cast<int>(id - IDC_BINNING_BY_TIME));
}

void CImportBinningSetting::OnEnableClicked() {
    ApplyEnableRules(IsDlgButtonChecked(IDC_BINNING_ENABLE) == BST_CHECKED);
}

void CImportBinningSetting::OnUeClicked() {
    // Merging isn't tested here, because ApplyEnableRules disables this check while merging is
    // off.
    const bool on = IsDlgButtonChecked(IDC_BINNING_UE) == BST_CHECKED;
    for (UINT id : {IDC_BINNING_UE_PARAM, IDC_BINNING_UE_LABEL})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
}

void CImportBinningSetting::OnScannerClicked() {
    const bool on = IsDlgButtonChecked(IDC_BINNING_SCANNER) == BST_CHECKED;
    for (UINT id : {IDC_BINNING_SCANNER_PARAM, IDC_BINNING_SCANNER_LABEL})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
}
