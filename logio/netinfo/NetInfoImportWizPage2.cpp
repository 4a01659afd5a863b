/*
 * Loads the header row of the chosen sheet, maps each column onto an offered parameter or a name
 * of the user's own, and checks the mapping before Finish. OnSetActive takes the first page's
 * choices and refuses neighbour data whose cell tables are absent. It reloads through LoadSheet
 * only when those choices changed or the last load failed. The mapping lives in three vectors kept
 * in step: m_columns holds the sheet header, m_params the parameter name and m_attributes its
 * attribute. Map, Clear and Custom edit them for the selected list row, and the importer reads
 * them after Finish.
 */
#include "logio/netinfo/NetInfoImportWizPage2.h"

#include "logio/exchange/ParamDialog.h"
#include "logio/facade/Message.h"
#include "logio/host/Factory.h"
#include "logio/netinfo/CustomNetInfoDlg.h"
#include "logio/netinfo/NetInfoImportWizPage1.h"
#include "logio/res/NetInfoResources.h"
#include "platform/ui/Notify.h"
#include "platform/ui/Styles.h"

namespace {

// Shown in the second column of a row with no mapping; OnCustom compares against it ignoring case.
constexpr const char* kUnmapped = " ...... ";
constexpr const char* kTdCells = "tbl_Cell";
constexpr const char* kGsmSuffix = "_GSM";

// Returns the position of the first exact match, or -1 when absent; -1 makes RemoveMapping do
// nothing.
int IndexOf(const std::vector<CString>& list, const CString& name) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == name) return static_cast<int>(i);
    return -1;
}

const char* ListTitle(int type) {
    switch (type) {
    case NETINFO_RNC: return "RNC参数";
    case NETINFO_NODEB: return "NodeB参数";
    case NETINFO_CELL: return "小区参数";
    case NETINFO_TD_NEIGHBOUR: return "邻区参数";
    case NETINFO_CUSTOM_CPI_GROUP: return "自定义扰码组参数";
    default: return "网元参数";
    }
}

}  // namespace

CNetInfoImportWizPage2::CNetInfoImportWizPage2()
    : CPropertyPage(IDD_NETINFO_PAGE2), m_mapper(CFactory::Instance()->CreateDBMapper()) {
    OnClicked(IDC_NETINFO_MAP, [this] { OnMap(); });
    OnClicked(IDC_NETINFO_CLEAR, [this] { OnClear(); });
    OnClicked(IDC_NETINFO_CUSTOM, [this] { OnCustom(); });
    BindNotify(NM_DBLCLK, IDC_NETINFO_LIST, [this](NMHDR*, LRESULT*) { OnMap(); });
    BindNotify(LVN_ITEMCHANGED, IDC_NETINFO_LIST,
               [this](NMHDR* h, LRESULT* r) { OnRowChanged(h, r); });
    BindCommand(CBN_SELCHANGE, IDC_NETINFO_SHEET, [this] { OnSheetChanged(); });
}

BOOL CNetInfoImportWizPage2::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_list.SubclassDlgItem(IDC_NETINFO_LIST, this);
    m_sheets.SubclassDlgItem(IDC_NETINFO_SHEET, this);
    m_list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    return TRUE;
}

void CNetInfoImportWizPage2::UpdateButtons() {
    if (auto* sheet = dynamic_cast<CPropertySheet*>(GetParent()))
        sheet->SetWizardButtons(PSWIZB_BACK |
                                (m_params.empty() ? PSWIZB_DISABLEDFINISH : PSWIZB_FINISH));
}

// Only neighbour imports have prerequisites. Under the matching protocol one cell table is enough.
// Any other combination, such as GSM neighbours under TD-SCDMA, needs both tbl_Cell and
// tbl_Cell_GSM.
bool CNetInfoImportWizPage2::PrerequisitesMet() {
    if (m_elementType != NETINFO_TD_NEIGHBOUR && m_elementType != NETINFO_GSM_NEIGHBOUR)
        return true;
    IDBMapper* mapper = CFactory::Instance()->CreateDBMapper();
    const CString gsmCells = CString(kTdCells) + kGsmSuffix;
    const char* refusal = nullptr;
    if (m_protocol == PROTOCOL_TDSCDMA && m_elementType == NETINFO_TD_NEIGHBOUR) {
        if (!mapper->HasTable(kTdCells)) refusal = "在导入TD邻区数据前,请先导入TD小区数据!";
    } else if (m_protocol == PROTOCOL_GSM && m_elementType == NETINFO_GSM_NEIGHBOUR) {
        if (!mapper->HasTable(gsmCells)) refusal = "在导入GSM邻区数据前,请先导入GSM小区数据!";
    } else if (!mapper->HasTable(kTdCells)) {
        refusal = "在导入邻区数据前,请先导入TD小区数据!";
    } else if (!mapper->HasTable(gsmCells)) {
        refusal = "在导入邻区数据前,请先导入GSM小区数据!";
    }
    if (!refusal) return true;
    LogioMessageBox(refusal, MB_OK | MB_ICONWARNING);
    return false;
}

BOOL CNetInfoImportWizPage2::OnSetActive() {
    CPropertyPage::OnSetActive();
    // After Back with the first page unchanged, an earlier successful load is kept together with
    // its mapping edits.
    const bool same = m_page1 && m_path == m_page1->GetPath() &&
                      m_elementType == m_page1->GetElementType() &&
                      m_protocol == m_page1->GetProtocol();
    if (!(same && m_loaded)) {
        if (m_page1) {
            m_path = m_page1->GetPath();
            m_fileKind = m_page1->GetFileKind();
            m_elementType = m_page1->GetElementType();
            m_protocol = m_page1->GetProtocol();
        }
        if (!PrerequisitesMet()) {
            // Come back through the prerequisite test next time.
            m_loaded = false;
            return FALSE;
        }
        m_list.DeleteAllItems();
        while (m_list.GetHeaderCtrl()->GetItemCount() > 0) m_list.DeleteColumn(0);
        m_columns.clear();
        m_params.clear();
        m_attributes.clear();
        m_loaded = false;
        // Only spreadsheets are read; any other file kind leaves m_loaded false and ends in the
        // format error below.
        if (m_fileKind == NETINFO_FILE_SHEET) {
            std::vector<CString> names;
            bool ok = m_mapper->OpenWorkbook(m_path) == 1 && m_mapper->GetSheetNames(names) == 1;
            if (ok) {
                m_sheets.ResetContent();
                // Each name is inserted at the top, so the list is reversed and index 0 holds the
                // last name the mapper returned; that sheet is the one loaded first.
                for (const CString& name : names) m_sheets.InsertString(0, name);
                m_sheets.SetCurSel(0);
                m_sheetName = m_sheets.GetCount() > 0 ? m_sheets.GetLBText(0) : CString();
                ok = LoadSheet(m_mapper, m_sheetName) == 1;
            }
            // The workbook is closed whether or not loading worked; later sheet changes reopen it.
            m_mapper->CloseWorkbook();
            m_loaded = ok;
        }
    }
    if (!m_loaded) {
        AfxMessageBox("导入文件的格式错误，请检查后重新导入！");
        return FALSE;
    }
    UpdateButtons();
    return TRUE;
}

int CNetInfoImportWizPage2::LoadSheet(IDBMapper* mapper, const CString& sheet) {
    m_columns.clear();
    m_params.clear();
    m_attributes.clear();
    m_headers.clear();
    m_headerAttributes.clear();
    m_offered.clear();
    m_offeredAttributes.clear();
    m_list.DeleteAllItems();
    while (m_list.GetHeaderCtrl()->GetItemCount() > 0) m_list.DeleteColumn(0);
    m_selectedRow = -1;
    // With no sheet name the page stays empty and 0 is reported as a failure.
    if (sheet.IsEmpty()) return 0;
    int result = mapper->GetSheetHeaders(sheet, m_headers, m_headerAttributes);
    // Any mapper result other than 1 is handed back unchanged as the failure code.
    if (result != 1) return result;
    result = mapper->GetNetInfoParams(m_elementType, m_protocol, m_offered, m_offeredAttributes);
    if (result != 1) return result;

    m_list.InsertColumn(0, "EXCEL", LVCFMT_LEFT, 180);
    m_list.InsertColumn(1, ListTitle(m_elementType), LVCFMT_LEFT, 180);
    std::vector<CString> unmapped;
    // A header equal to an offered parameter name is mapped to it at once; for example, a column
    // titled MCC maps to MCC. Every other header waits for the user.
    for (const CString& header : m_headers) {
        const int offered = IndexOf(m_offered, header);
        if (offered < 0) {
            unmapped.push_back(header);
            continue;
        }
        m_columns.push_back(header);
        m_params.push_back(header);
        m_attributes.push_back(m_offeredAttributes[static_cast<size_t>(offered)]);
    }
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const int item = m_list.InsertItem(static_cast<int>(i), m_columns[i]);
        m_list.SetItemText(item, 1, m_params[i]);
    }
    const int mapped = static_cast<int>(m_columns.size());
    // Each unmapped header is inserted at the same index after the mapped rows, so later ones push
    // earlier ones down: unmapped A then B show as B, A.
    for (const CString& header : unmapped) {
        const int item = m_list.InsertItem(mapped, header);
        m_list.SetItemText(item, 1, kUnmapped);
    }
    if (m_list.GetItemCount() > 0) {
        m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_list.EnsureVisible(0, FALSE);
    }
    return 1;
}

void CNetInfoImportWizPage2::OnSheetChanged() {
    const int selected = m_sheets.GetCurSel();
    const CString sheet = selected >= 0 ? m_sheets.GetLBText(selected) : CString();
    if (sheet.IsEmpty()) return;
    // If the workbook cannot be reopened, the box goes back to the sheet still loaded and the
    // mapping is kept.
    if (m_mapper->OpenWorkbook(m_path) != 1) {
        m_sheets.SetCurSel(m_sheets.FindStringExact(-1, m_sheetName));
        return;
    }
    m_sheetName = sheet;
    // The new sheet replaces every mapping, including names of the user's own.
    LoadSheet(m_mapper, m_sheetName);
    m_mapper->CloseWorkbook();
    UpdateButtons();
}

void CNetInfoImportWizPage2::OnRowChanged(NMHDR* header, LRESULT* result) {
    *result = 0;
    const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
    // Only a row becoming selected is recorded; deselecting a row does not reset m_selectedRow.
    if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED))
        m_selectedRow = change->iItem;
}

// Erases the same position from all three mapping vectors so they stay in step; an index of -1
// does nothing.
void CNetInfoImportWizPage2::RemoveMapping(int index) {
    if (index < 0) return;
    const auto at = static_cast<size_t>(index);
    m_columns.erase(m_columns.begin() + static_cast<std::ptrdiff_t>(at));
    m_params.erase(m_params.begin() + static_cast<std::ptrdiff_t>(at));
    m_attributes.erase(m_attributes.begin() + static_cast<std::ptrdiff_t>(at));
}

void CNetInfoImportWizPage2::OnMap() {
    const int row = m_selectedRow;
    if (row >= 0 && row < m_list.GetItemCount()) {
        CParamDialog dlg(m_elementType, m_protocol, &m_offered, &m_params, this);
        if (dlg.DoModal() == IDOK) {
            const CString chosen = dlg.GetSelectedName();
            const CString header = m_list.GetItemText(row, 0);
            // The row's old mapping is found by the parameter name shown in the list; for an
            // unmapped row the placeholder matches nothing. New entries are appended, so the
            // vectors follow the order of mapping, not the order of the list.
            RemoveMapping(IndexOf(m_params, m_list.GetItemText(row, 1)));
            m_list.SetItemText(row, 1, chosen);
            const int offered = IndexOf(m_offered, chosen);
            // A chosen name outside the offered list is shown in the row but added to no vector.
            if (offered >= 0) {
                m_columns.push_back(header);
                m_params.push_back(chosen);
                m_attributes.push_back(m_offeredAttributes[static_cast<size_t>(offered)]);
            }
        }
    }
    if (!m_params.empty()) UpdateButtons();
}

void CNetInfoImportWizPage2::OnClear() {
    const int row = m_selectedRow;
    if (row < 0 || row >= m_list.GetItemCount()) return;
    m_list.SetItemText(row, 1, kUnmapped);
    // The mapping is found by the sheet header in the first column, so the first entry for that
    // header is the one removed.
    RemoveMapping(IndexOf(m_columns, m_list.GetItemText(row, 0)));
    // Finish becomes disabled once the last mapping is cleared.
    if (m_params.empty()) UpdateButtons();
}

void CNetInfoImportWizPage2::OnCustom() {
    const int row = m_selectedRow;
    if (row < 0 || row >= m_list.GetItemCount()) return;
    const CString header = m_list.GetItemText(row, 0);
    const auto it = m_headerAttributes.find(header);
    // Only a header that has a non-empty attribute from the sheet can take a name of the user's
    // own; for any other header nothing happens.
    if (it == m_headerAttributes.end() || it->second.IsEmpty()) return;
    const CString current = m_list.GetItemText(row, 1);
    // A row that is already mapped offers its current name as the start value; an unmapped row
    // starts empty.
    const CString initial = current.CompareNoCase(kUnmapped) != 0 ? current : CString();
    // The current parameter names serve as the used list, so the dialog refuses any name that is
    // already mapped.
    CCustomNetInfoDlg dlg(m_params, header, initial, this);
    if (dlg.DoModal() == IDOK) {
        RemoveMapping(IndexOf(m_params, current));
        m_columns.push_back(header);
        m_params.push_back(dlg.GetName());
        // The attribute comes from the sheet header, not from the offered parameters.
        m_attributes.push_back(it->second);
        m_list.SetItemText(row, 1, dlg.GetName());
    }
    if (!m_params.empty()) UpdateButtons();
}

CString CNetInfoImportWizPage2::MissingParameter(int type, int protocol,
                                                 const std::vector<CString>& params) {
    std::vector<const char*> required;
    // Required names are built per element type. A cell adds CI, CellName and SiteName for
    // TD-SCDMA and GSM. It then adds UARFCN and CellParameterID for TD-SCDMA, or LAC, BCCH and
    // BSIC for GSM. An LTE cell therefore needs only MCC, MNC, Longitude and Latitude.
    switch (type) {
    case NETINFO_RNC:
        required = {"MCC", "MNC", "RNCID"};
        break;
    case NETINFO_NODEB:
        required = {"MCC", "MNC", "NodeBID", "RNCID"};
        break;
    case NETINFO_CELL:
        required = {"MCC", "MNC", "Longitude", "Latitude"};
        if (protocol == PROTOCOL_TDSCDMA || protocol == PROTOCOL_GSM)
            required.insert(required.end(), {"CI", "CellName", "SiteName"});
        if (protocol == PROTOCOL_TDSCDMA)
            required.insert(required.end(), {"UARFCN", "CellParameterID"});
        if (protocol == PROTOCOL_GSM) required.insert(required.end(), {"LAC", "BCCH", "BSIC"});
        break;
    case NETINFO_TD_NEIGHBOUR:
        required = {"ServCellMCC", "ServCellMNC", "ServCellCI",
                    "NborCellMCC", "NborCellMNC", "NborCellCI"};
        break;
    case NETINFO_GSM_NEIGHBOUR:
        required = {"ServCellMCC", "ServCellMNC", "ServCellCI"};
        // ServCellLAC is required only under GSM, while the neighbour's LAC is required under
        // every protocol.
        if (protocol == PROTOCOL_GSM) required.push_back("ServCellLAC");
        required.insert(required.end(), {"NborCellMCC", "NborCellMNC", "NborCellCI", "NborCellLAC"});
        break;
    case NETINFO_CUSTOM_CPI_GROUP:
        required = {"CustomCPIGroupID", "CellParameterID"};
        break;
    default:
        break;
    }
    // Every name placed in required has an entry here, so at() below always finds it.
    static const std::map<CString, const char*> kMessages{
        {"MCC", "请选择MCC映射参数!"},
        {"MNC", "请选择MNC映射参数!"},
        {"RNCID", "请选择RNCID映射参数!"},
        {"NodeBID", "请选择NodeBID映射参数!"},
        {"Longitude", "请选择经度映射参数!"},
        {"Latitude", "请选择纬度映射参数!"},
        {"CI", "请选择CI映射参数！"},
        {"CellName", "请选择CellName映射参数！"},
        {"SiteName", "请选择SiteName映射参数！"},
        {"UARFCN", "请选择UARFCN映射参数！"},
        {"CellParameterID", "请选择CellParameterID映射参数！"},
        {"LAC", "请选择LAC映射参数！"},
        {"BCCH", "请选择BCCH映射参数！"},
        {"BSIC", "请选择BSIC映射参数！"},
        {"ServCellMCC", "请选择服务小区MCC映射参数!"},
        {"ServCellMNC", "请选择服务小区MNC映射参数!"},
        {"ServCellCI", "请选择服务小区CI映射参数!"},
        {"ServCellLAC", "请选择服务小区LAC映射参数!"},
        {"NborCellMCC", "请选择邻区MCC映射参数!"},
        {"NborCellMNC", "请选择邻区MNC映射参数!"},
        {"NborCellCI", "请选择邻区CI映射参数!"},
        {"NborCellLAC", "请选择邻区LAC映射参数!"},
        {"CustomCPIGroupID", "请选择CustomCPIGroupID映射参数!"},
    };
    // Names are checked in the order of required and the first missing one is reported; an unknown
    // type requires nothing and returns empty.
    for (const char* name : required) {
        if (IndexOf(params, name) >= 0) continue;
        // For the custom code group a missing CellParameterID gets its own message rather than the
        // map's.
        if (type == NETINFO_CUSTOM_CPI_GROUP && CString(name) == "CellParameterID")
            return "请选择CellParameterID映射参数!";
        return kMessages.at(name);
    }
    return "";
}

CString CNetInfoImportWizPage2::FinishRefusal(int type, int protocol,
                                              const std::vector<CString>& columns,
                                              const std::vector<CString>& params,
                                              const std::vector<CString>& attributes,
                                              const CString& sheet) {
    // Checked in this order: nothing mapped, then no sheet name, then the first missing required
    // parameter.
    if (columns.empty() || params.empty() || attributes.empty()) return "请选择映射参数！";
    if (sheet.IsEmpty()) return "数据页名称无效，请重选！";
    return MissingParameter(type, protocol, params);
}

BOOL CNetInfoImportWizPage2::OnWizardFinish() {
    const CString refusal =
        FinishRefusal(m_elementType, m_protocol, m_columns, m_params, m_attributes, m_sheetName);
    // TRUE lets the wizard finish; FALSE keeps it on this page after the warning.
    if (refusal.IsEmpty()) return TRUE;
    LogioMessageBox(refusal, MB_OK | MB_ICONWARNING);
    return FALSE;
}
