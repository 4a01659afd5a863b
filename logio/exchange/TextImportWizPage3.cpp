/*
 * Maps the columns of the second page's preview to parameter names, kept in m_columnMap as column
 * index to name. Each activation rebuilds the preview and the mapping list, then guesses a mapping
 * from the first preview row's texts. The user then maps, removes or clears columns; both the
 * mapping list and the preview header select the current column. Finish and saving a configuration
 * both require some column mapped to the RecordTime parameter. A saved configuration also carries
 * the second page's separator, date format, title flag and stream name.
 */
#include "logio/exchange/TextImportWizPage3.h"

#include "logio/exchange/ParamDialog.h"
#include "logio/exchange/ParamTree.h"
#include "logio/exchange/TextImportWizPage1.h"
#include "logio/exchange/TextImportWizPage2.h"
#include "logio/exchange/TextPreview.h"
#include "logio/facade/Message.h"
#include "logio/host/Factory.h"
#include "logio/host/IENumbers.h"
#include "logio/host/Project.h"
#include "logio/host/ProjectRecords.h"
#include "logio/res/ExchangeResources.h"
#include "platform/Path.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Styles.h"

namespace {
constexpr const char* kUnmapped = " ...... ";
constexpr const char* kNeedTime = "导入设置无效！请导入时间(RecordTime)。";
}  // namespace

CTextImportWizPage3::CTextImportWizPage3() : CPropertyPage(IDD_TEXT_IMPORT_PAGE3) {
    BindNotify(LVN_ITEMCHANGED, IDC_TEXT_MAPPING,
               [this](NMHDR* h, LRESULT* r) { OnMappingChanged(h, r); });
    BindNotify(NM_DBLCLK, IDC_TEXT_MAPPING, [this](NMHDR*, LRESULT*) { OnMap(); });
    BindNotify(LVN_COLUMNCLICK, IDC_TEXT_PREVIEW3,
               [this](NMHDR* h, LRESULT* r) { OnPreviewHeader(h, r); });
    BindNotify(NM_CUSTOMDRAW, IDC_TEXT_PREVIEW3,
               [this](NMHDR* h, LRESULT* r) { OnPreviewDraw(h, r); });
    OnClicked(IDC_TEXT_MAP, [this] { OnMap(); });
    OnClicked(IDC_TEXT_CLEAR_ALL, [this] { OnClearAll(); });
    OnClicked(IDC_TEXT_REMOVE, [this] { OnRemove(); });
    OnClicked(IDC_TEXT_CONFIG_BUTTON, [this] { OnSaveConfig(); });
}

void CTextImportWizPage3::SetPages(CTextImportWizPage1* page1, CTextImportWizPage2* page2) {
    m_page1 = page1;
    m_page2 = page2;
}

BOOL CTextImportWizPage3::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_mapping.SubclassDlgItem(IDC_TEXT_MAPPING, this);
    m_preview.SubclassDlgItem(IDC_TEXT_PREVIEW3, this);
    m_mapping.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP);
    m_mapping.InsertColumn(0, "列", LVCFMT_LEFT, 100);
    m_mapping.InsertColumn(1, "参数", LVCFMT_LEFT, 200);
    m_preview.InsertColumn(0, "列 1", LVCFMT_LEFT, 1000);
    return TRUE;
}

bool CTextImportWizPage3::HasTimeColumn() const {
    // Any mapped name whose parameter id is kIERecordTime counts, whatever its column.
    for (const auto& [column, name] : m_columnMap)
        if (g_project.GetIEID(name) == kIERecordTime) return true;
    return false;
}

void CTextImportWizPage3::UpdateButtons() {
    // Finish and the save button are enabled only while at least one column is mapped; Back is
    // always offered.
    const bool mapped = !m_columnMap.empty();
    if (auto* sheet = dynamic_cast<CPropertySheet*>(GetParent()))
        sheet->SetWizardButtons(PSWIZB_BACK | (mapped ? PSWIZB_FINISH : PSWIZB_DISABLEDFINISH));
    GetDlgItem(IDC_TEXT_CONFIG_BUTTON)->EnableWindow(mapped);
}

BOOL CTextImportWizPage3::OnSetActive() {
    CPropertyPage::OnSetActive();
    if (m_page1) m_path = m_page1->GetPath();
    // Without preview rows there is nothing to map, and FALSE keeps the wizard from showing this
    // page.
    if (!m_page2 || m_page2->GetPreviewRows().empty()) {
        LogioMessageBox("数据错误，请重试！");
        return FALSE;
    }
    Rebuild();
    UpdateButtons();
    return TRUE;
}

void CTextImportWizPage3::Rebuild() {
    // The mapping starts empty each time the page is shown.
    m_mapping.DeleteAllItems();
    m_columnMap.clear();
    m_selectedColumn = -1;
    const TextPreviewRows& rows = m_page2->GetPreviewRows();
    FillPreviewList(m_preview, rows);
    // The column count is taken from the preview's header after it has been filled.
    const int columns = m_preview.GetHeaderCtrl()->GetItemCount();
    for (int i = 0; i < columns; ++i) {
        const int item = m_mapping.InsertItem(i, CString::Formatted(" 列 %d", i + 1));
        CString title;
        // The first preview row is read as titles, whatever title-line setting was chosen. A title
        // of the form Name(unit), as the text exporter writes with units on, becomes Name before
        // lookup. Only names the system project knows are mapped.
        if (const auto it = rows.front().find(i); it != rows.front().end()) title = it->second;
        if (const int paren = title.Find('('); paren >= 0) title = title.Left(paren);
        title.Trim();
        if (!title.IsEmpty() && g_sysProject.GetIEByName(title)) {
            m_columnMap[i] = title;
            m_mapping.SetItemText(item, 1, title);
        } else {
            m_mapping.SetItemText(item, 1, kUnmapped);
        }
    }
    if (columns > 0)
        m_mapping.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CTextImportWizPage3::SelectColumn(int column) {
    m_selectedColumn = column;
    // Scrolls by the gap between the column's left edge and the current scroll position. For
    // example, an edge at 300 and a position of 100 scroll 200 to the right, bringing the column
    // to the left edge.
    if (column >= 0)
        m_preview.Scroll(CSize(m_preview.GetColumnLeft(column) - m_preview.GetScrollPos(), 0));
}

void CTextImportWizPage3::OnMappingChanged(NMHDR* header, LRESULT* result) {
    *result = 0;
    const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
    // Only a change into the selected state moves the current column, so deselection notices are
    // ignored.
    if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED))
        SelectColumn(change->iItem);
}

// The selected column's cells in the highlight colours, the others black on
// white.
void CTextImportWizPage3::OnPreviewDraw(NMHDR* header, LRESULT* result) {
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    switch (draw->nmcd.dwDrawStage) {
        // Asks for a notice per item and then per subitem so each cell's colours can be set.
        case CDDS_PREPAINT:
            *result = CDRF_NOTIFYITEMDRAW;
            break;
        case CDDS_ITEMPREPAINT:
            *result = CDRF_NOTIFYSUBITEMDRAW;
            break;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
            const bool selected = draw->iSubItem == m_selectedColumn;
            // Returning CDRF_NEWFONT below makes the list draw the cell with these colours.
            draw->clrText = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0);
            draw->clrTextBk = selected ? GetSysColor(COLOR_HIGHLIGHT) : RGB(255, 255, 255);
            *result = CDRF_NEWFONT;
            break;
        }
        default:
            *result = CDRF_DODEFAULT;
    }
}

void CTextImportWizPage3::OnPreviewHeader(NMHDR* header, LRESULT* result) {
    *result = 0;
    const int column = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
    // Clicks on header columns beyond the mapping list's rows are ignored.
    if (column < 0 || column >= m_mapping.GetItemCount()) return;
    // Item -1 clears the selection of every row before the clicked column's row is selected.
    m_mapping.SetItemState(-1, 0, LVIS_SELECTED);
    m_mapping.SetItemState(column, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_mapping.EnsureVisible(column, FALSE);
    SelectColumn(column);
}

void CTextImportWizPage3::OnMap() {
    if (m_selectedColumn >= 0) {
        try {
            // The dialog edits m_columnMap directly at the selected column; the list text is
            // refreshed only when it ends with OK.
            CParamDialog dlg(m_selectedColumn, &m_columnMap, this);
            if (dlg.DoModal() == IDOK)
                m_mapping.SetItemText(m_selectedColumn, 1, m_columnMap[m_selectedColumn]);
        } catch (const CParamTreeError&) {
            // Reported by the dialog; the mapping stays as it was.
        }
    }
    if (!m_columnMap.empty()) UpdateButtons();
}

void CTextImportWizPage3::OnClearAll() {
    for (int i = 0; i < m_mapping.GetItemCount(); ++i) m_mapping.SetItemText(i, 1, kUnmapped);
    m_columnMap.clear();
    UpdateButtons();
}

void CTextImportWizPage3::OnRemove() {
    if (m_selectedColumn < 0) return;
    m_mapping.SetItemText(m_selectedColumn, 1, kUnmapped);
    m_columnMap.erase(m_selectedColumn);
    // The buttons change only when the last mapping goes, since Finish and save stay enabled
    // otherwise.
    if (m_columnMap.empty()) UpdateButtons();
}

void CTextImportWizPage3::OnSaveConfig() {
    if (!HasTimeColumn()) {
        LogioMessageBox(kNeedTime, MB_OK | MB_ICONINFORMATION);
        return;
    }
    CFileDialog dlg(FALSE, "imcf", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                    "ImportConf(*.imcf)|*.imcf||", this);
    dlg.m_ofn.lpstrTitle = "保存导入配置";
    if (dlg.DoModal() != IDOK) return;
    CString path = dlg.GetPathName();
    const int dot = path.ReverseFind('.');
    // Appends the extension unless the name already ends in it, compared without regard to case.
    // For example, "a.txt" becomes "a.txt.imcf" while "b.IMCF" is kept.
    if (dot < 0 || path.Mid(dot + 1).CompareNoCase("imcf") != 0) path += ".imcf";
    // The record carries the column map and the second page's settings, the same fields the first
    // page's Finish reads back from a configuration.
    CProjectTxtFile record;
    record.SetColumnMapIE(m_columnMap);
    record.SetTxtName(m_page2->GetStreamName());
    record.SetSeparate(m_page2->GetSeparator());
    record.SetDataFormat(m_page2->GetDateFormat());
    record.SetHeadLineIsIgnore(m_page2->GetHeadLine() != 0);
    IDBMapper* mapper = CFactory::Instance()->CreateDBMapper();
    LogioMessageBox(mapper->SaveTxtConfig(path, record) ? "配置文件保存成功！"
                                                        : "配置文件保存失败！");
}

BOOL CTextImportWizPage3::OnWizardFinish() {
    // Refusing keeps the wizard open until a column is mapped to RecordTime.
    if (!HasTimeColumn()) {
        LogioMessageBox(kNeedTime, MB_OK | MB_ICONINFORMATION);
        return FALSE;
    }
    return TRUE;
}
